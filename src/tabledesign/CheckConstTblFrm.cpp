#include "CheckConstTblFrm.h"

#include "DMVirtualData.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBMemo.h"
#include "platform/data/FieldAccess.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using data::Str;
namespace {

bool Editing(const data::TDataSet* table)
{
    return table->State() == data::DataSetState::Edit || table->State() == data::DataSetState::Insert;
}

} // namespace

TFrmTRCheck::TFrmTRCheck(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FrmTRCheck"));
    setWindowTitle(QStringLiteral("Edit table related check constraint"));
    setModal(true);
    data::TDataSource* source = VirtualDataDM->RPropSrc;

    RelationNameEdit = new widgets::DBEdit(this);
    RelationNameEdit->setObjectName(QStringLiteral("RelationNameEdit"));
    RelationNameEdit->setDataSource(source);
    RelationNameEdit->setDataField(QStringLiteral("RELATION_NAME"));
    RelationNameEdit->setEnabled(false);
    CheckNameEdit = new widgets::DBEdit(this);
    CheckNameEdit->setObjectName(QStringLiteral("CheckNameEdit"));
    CheckNameEdit->setDataSource(source);
    CheckNameEdit->setDataField(QStringLiteral("CNNAME"));
    CheckNameEdit->setKeyFilter(widgets::CharSet::Name);
    CheckNameEdit->setUpperCase(true);
    CheckMemo = new widgets::DBMemo(this);
    CheckMemo->setObjectName(QStringLiteral("CheckMemo"));
    CheckMemo->setDataSource(source);
    CheckMemo->setDataField(QStringLiteral("CHECK"));
    CheckMemo->setTabChangesFocus(true);
    CheckMemo->setMinimumSize(fontMetrics().horizontalAdvance(QLatin1Char('W')) * 26, fontMetrics().lineSpacing() * 6);

    auto label = [this](const QString& text, const char* name, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setBuddy(buddy);
        return l;
    };
    auto* grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("Related to Table"), "RelationNameLabel", RelationNameEdit), 0, 0);
    grid->addWidget(RelationNameEdit, 0, 1);
    grid->addWidget(label(QStringLiteral("Constraint Name"), "CheckNameLabel", CheckNameEdit), 1, 0);
    grid->addWidget(CheckNameEdit, 1, 1);
    grid->addWidget(label(QStringLiteral("Check"), "CheckLabel", CheckMemo), 2, 0, Qt::AlignTop);
    grid->addWidget(CheckMemo, 2, 1);
    grid->setRowStretch(2, 1);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    BitBtn3 = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton), QStringLiteral("Help"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);

    setTabOrder(CheckNameEdit, CheckMemo);
    setTabOrder(CheckMemo, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);

    connect(BitBtn1, &QPushButton::clicked, this, &TFrmTRCheck::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmTRCheck::BitBtn2Click);
}

TFrmTRCheck::~TFrmTRCheck() = default;

bool TFrmTRCheck::FormCloseQuery()
{
    const data::TDataSet* props = VirtualDataDM->RelationProps;
    const QString check = Str(props, "CHECK");
    const QString name = Str(props, "CNNAME");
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
    TFrmTRCheck dialog(QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}
