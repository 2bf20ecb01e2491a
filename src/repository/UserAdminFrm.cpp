/*
 * Edits the model's users through a grid, a navigator, two bound edits and a rights radio group,
 * all on IbMasterDM->ModellUserSrc, so moving in any of them moves the row all of them show.
 * FormCreate, run at the end of the constructor, reads CurrentRights and leaves only browsing to
 * anyone below 10. OK goes through BitBtn1Click, which writes a pending edit into the row before
 * the dialog closes.
 */
#include "UserAdminFrm.h"

#include "DMIbMaster.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DBRadioGroup.h"
#include "platform/widgets/DialogKit.h"
#include "platform/widgets/DataLink.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmUserAdmin::TFrmUserAdmin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmUserAdmin"));
    setWindowTitle(QStringLiteral("User"));
    data::TDataSource* source = IbMasterDM->ModellUserSrc;

    wwDBGrid1 = widgets::MakeGrid(this, "wwDBGrid1", source,
                                  {widgets::GridColumn::Text(QStringLiteral("USRNAME"), QStringLiteral("User"), 45)},
                                  widgets::GridUse::List);
    wwDBGrid1->applyColumnWidths();
    // Wide enough for 30 characters under the "User" header.
    wwDBGrid1->setMinimumWidth(wwDBGrid1->columnWidthFor(30, QStringLiteral("User")));

    UsrNav = new widgets::DBNavigator(this);
    UsrNav->setObjectName(QStringLiteral("UsrNav"));
    UsrNav->setDataSource(source);

    DBEdit1 = widgets::Bound<widgets::DBEdit>(this, "DBEdit1", source, "USRNAME");
    DBEdit2 = widgets::Bound<widgets::DBEdit>(this, "DBEdit2", source, "ROLESTRING");

    MdAdminCheck = new widgets::DBRadioGroup(QStringLiteral("Access Control"), this);
    MdAdminCheck->setObjectName(QStringLiteral("MdAdminCheck"));
    // The items store 10, 7 and 4 in ADMINR; 10 is the value FormCreate's admin check requires.
    MdAdminCheck->setItems({QStringLiteral("Admin"), QStringLiteral("Normal"), QStringLiteral("Read only")}, {10, 7, 4});
    MdAdminCheck->setColumns(3);
    MdAdminCheck->setDataSource(source);
    MdAdminCheck->setDataField(QStringLiteral("ADMINR"));

    // OK posts the user's row before the dialog closes.
    const widgets::ButtonRow buttons =
        widgets::MakeButtonRow(this, {.cancel = nullptr, .okAccepts = false, .leading = {UsrNav}});
    BitBtn1 = buttons.ok;
    BitBtn3 = buttons.help;
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmUserAdmin::BitBtn1Click);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Username"), DBEdit1);
    form->addRow(QStringLiteral("Connect with Role"), DBEdit2);
    auto* details = new QVBoxLayout;
    details->addLayout(form);
    details->addWidget(MdAdminCheck);
    details->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(wwDBGrid1, 1);
    top->addLayout(details, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons.layout);
    resize(600, 300);

    FormCreate();
}

TFrmUserAdmin::~TFrmUserAdmin() = default;

void TFrmUserAdmin::FormCreate()
{
    using B = widgets::DBNavigator::Button;
    // Any rights of 10 or more count as admin; e.g. 7 (Normal) gets the browse-only navigator, a
    // disabled radio group and read-only edits.
    const bool admin = CurrentRights >= 10;
    MdAdminCheck->setEnabled(admin);
    if (admin)
        UsrNav->setVisibleButtons(widgets::DBNavigator::AllButtons);
    else
        UsrNav->setVisibleButtons({B::First, B::Prior, B::Next, B::Last, B::Refresh});
    // Without the right to change users the edits only show them: typing would
    // otherwise put a row into edit state that the next move posts.
    DBEdit1->setReadOnly(!admin);
    DBEdit2->setReadOnly(!admin);
}

void TFrmUserAdmin::BitBtn1Click()
{
    // OK keeps a change that was typed but not posted yet.
    data::TDataSet* users = IbMasterDM->ModellUser;
    // The edits' pending text goes into the record first, then CheckBrowseMode leaves edit state;
    // accept comes last, so the dialog closes only after both.
    widgets::DataLink::UpdateRecord(users);
    users->CheckBrowseMode();
    accept();
}
