/*
 * Dialog for the table-level check of the working copy: its edits are bound through
 * VirtualDataDM's RPropSrc source to the RelationProps fields RELATION_NAME, CNNAME and CHECK. OK
 * posts any pending edit and then closes through done, which closes only when FormCloseQuery
 * accepts, so name and condition must be given together or both left empty. Cancel, Escape and the
 * close button cancel the pending edit instead; QDialog::reject ends in done, so the same check
 * runs on the values left after cancelling.
 */
#include "CheckConstTblFrm.h"

#include "DMVirtualData.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBMemo.h"
#include "platform/widgets/DialogKit.h"
#include "platform/data/FieldAccess.h"

#include <QApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

using data::Str;
namespace {

bool Editing(const data::TDataSet* table)
{
    // Only a dataset in edit or insert state has something to post or cancel.
    return table->State() == data::DataSetState::Edit || table->State() == data::DataSetState::Insert;
}

} // namespace

TFrmTRCheck::TFrmTRCheck(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FrmTRCheck"));
    setWindowTitle(QStringLiteral("Edit table related check constraint"));
    setModal(true);
    data::TDataSource* source = VirtualDataDM->RPropSrc;

    using widgets::Bound;
    RelationNameEdit = Bound<widgets::DBEdit>(this, "RelationNameEdit", source, "RELATION_NAME");
    RelationNameEdit->setEnabled(false);
    CheckNameEdit = Bound<widgets::DBEdit>(this, "CheckNameEdit", source, "CNNAME");
    CheckNameEdit->setKeyFilter(widgets::CharSet::Name);
    CheckNameEdit->setUpperCase(true);
    CheckMemo = Bound<widgets::DBMemo>(this, "CheckMemo", source, "CHECK");
    CheckMemo->setTabChangesFocus(true);
    // Room for about 26 wide characters and six lines of condition.
    CheckMemo->setMinimumSize(fontMetrics().horizontalAdvance(QLatin1Char('W')) * 26, fontMetrics().lineSpacing() * 6);

    QGridLayout* grid = widgets::LabelledGrid(
        this, {{QStringLiteral("Related to Table"), RelationNameEdit, "RelationNameLabel"},
               {QStringLiteral("Constraint Name"), CheckNameEdit, "CheckNameLabel"},
               {QStringLiteral("Check"), CheckMemo, "CheckLabel", false, Qt::AlignTop}});
    // The check memo's row takes any extra height.
    grid->setRowStretch(2, 1);

    // OK posts what was typed and checks it before the window closes.
    const widgets::ButtonRow row = widgets::MakeButtonRow(this, {.okAccepts = false});
    BitBtn1 = row.ok;
    BitBtn2 = row.cancel;
    BitBtn3 = row.help;
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmTRCheck::BitBtn1Click);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(row.layout);
    setTabOrder(CheckNameEdit, CheckMemo);
    setTabOrder(CheckMemo, BitBtn1);
}

TFrmTRCheck::~TFrmTRCheck() = default;

bool TFrmTRCheck::FormCloseQuery()
{
    const data::TDataSet* props = VirtualDataDM->RelationProps;
    const QString check = Str(props, "CHECK");
    const QString name = Str(props, "CNNAME");
    // A condition without a name, or a name without a condition, keeps the window open; both empty
    // is allowed.
    if (!check.isEmpty() && name.isEmpty()) {
        ui::ShowMessage(QStringLiteral("Name for Check Constraint is missing"));
        return false;
    }
    if (!name.isEmpty() && check.isEmpty()) {
        ui::ShowMessage(QStringLiteral("No Check defined"));
        return false;
    }
    return true;
}

void TFrmTRCheck::BitBtn1Click()
{
    if (Editing(VirtualDataDM->RelationProps))
        VirtualDataDM->RelationProps->Post();
    // When done refuses, the posted values stay and the dialog stays open.
    done(QDialog::Accepted);
}

void TFrmTRCheck::BitBtn2Click()
{
    if (Editing(VirtualDataDM->RelationProps))
        VirtualDataDM->RelationProps->Cancel();
    QDialog::reject();
}

void TFrmTRCheck::reject()
{
    // Escape and the window's close button go the way of "Cancel".
    BitBtn2Click();
}

void TFrmTRCheck::done(int result)
{
    if (FormCloseQuery())
        QDialog::done(result);
}

bool ShowTableCheckDialog()
{
    // Parented to the active window so the modal tool window stays above it.
    TFrmTRCheck dialog(QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}
