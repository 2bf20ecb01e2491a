/*
 * Builds a tool dialog that edits the current submodel row's name through an edit bound to the
 * repository's submodel source. OK closes the dialog only after NameIsUsable passes. That check
 * first pushes the typed text into the row, then tests it for emptiness, length and characters,
 * and finally asks the repository whether the model already has that name.
 */
#include "SubModelPropFrm.h"

#include "platform/data/FieldAccess.h"
#include "platform/fb/FbStatement.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DialogKit.h"
#include "platform/widgets/KeyFilter.h"
#include "repository/DMIbMaster.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmSubmodelPrp::TFrmSubmodelPrp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSubmodelPrp"));
    setWindowTitle(QStringLiteral("Submodel properties"));
    setWindowFlag(Qt::Tool);
    setProperty("helpFile", QStringLiteral("SubModelPropFrm"));

    // Bound to SUBMODELLNAME, so the edit shows and writes the submodel query's current row;
    // typing is limited to name characters and MaxNameLength.
    DBEdit1 = widgets::Bound<widgets::DBEdit>(this, "DBEdit1", IbMasterDM->SubmodellSrc, "SUBMODELLNAME");
    DBEdit1->setKeyFilter(widgets::CharSet::Name);
    DBEdit1->setMaxLength(MaxNameLength);
    Label1 = widgets::Label(this, QStringLiteral("Name "), DBEdit1, "Label1");

    // OK checks the name before the dialog closes.
    const widgets::ButtonRow buttons = widgets::MakeButtonRow(this, {.ok = "OKBtn",
                                                                     .cancel = "AbortBtn",
                                                                     .help = "HelpBtn",
                                                                     .cancelCaption = QStringLiteral("Abort"),
                                                                     .okAccepts = false});
    OKBtn = buttons.ok;
    AbortBtn = buttons.cancel;
    HelpBtn = buttons.help;
    connect(OKBtn, &QPushButton::clicked, this, &TFrmSubmodelPrp::OKBtnClick);

    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(DBEdit1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons.layout);
    resize(360, 60);
}

TFrmSubmodelPrp::~TFrmSubmodelPrp() = default;

bool TFrmSubmodelPrp::NameIsUsable()
{
    // Writes the edit's text into the row first, so the checks below read what was typed.
    DBEdit1->updateRecord();
    data::TDataSet* row = IbMasterDM->Submodell;
    const QString name = data::Str(row, "SUBMODELLNAME");
    // A name of only spaces is refused as empty; the length check counts the untrimmed text.
    if (name.trimmed().isEmpty()) {
        ui::ShowMessage(QStringLiteral("Please enter a name for the submodel."));
        return false;
    }
    if (name.size() > MaxNameLength) {
        ui::ShowMessage(QStringLiteral("A submodel name has at most %1 characters.").arg(MaxNameLength));
        return false;
    }
    // Compares the whole value with its filtered form, so any character outside the name set
    // fails, whatever way it got into the row.
    if (widgets::KeyFilter::filtered(widgets::CharSet::Name, name) != name) {
        ui::ShowMessage(QStringLiteral("A submodel name may contain only the letters A to Z and a to z, the digits "
                                       "and the underscore."));
        return false;
    }
    // Asked of the repository, not of the list: another user may have added it since.
    fb::Statement used(IbMasterDM->IBModellConnection, IbMasterDM->IbModellTransaction);
    // Counts the rows of the same model that carry this name; any count above zero refuses it.
    used.prepare(QStringLiteral("SELECT COUNT(*) FROM SUBMODELL WHERE MODELLID = :MODELLID AND SUBMODELLNAME = :NAME"));
    used.setParam(QStringLiteral("MODELLID"), row->FieldByName(QStringLiteral("MODELLID"))->AsVariant());
    used.setParam(QStringLiteral("NAME"), name);
    used.execute();
    // No fetched row counts as free.
    const bool taken = used.fetch() && used.value(0).toInt() > 0;
    used.closeCursor();
    if (taken) {
        ui::ShowMessage(QStringLiteral("The model already has a submodel named %1.").arg(name));
        return false;
    }
    return true;
}

void TFrmSubmodelPrp::OKBtnClick()
{
    // On failure the dialog stays open, and the row keeps the text that was written into it.
    if (NameIsUsable())
        accept();
}
