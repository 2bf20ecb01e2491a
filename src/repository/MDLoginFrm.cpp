/*
 * Model login dialog. The user first connects to the repository with name, password and optional
 * role, which opens the model, version, user and change lists of IbMasterDM; the model buttons are
 * enabled only after that. Open, New Version and New Revision drop any target connection and check
 * the typed user against the model's user list. They then connect the target with that user's
 * role, read only below rights 5. Opening a version other than the model's current one first backs
 * up the current state and restores the chosen version's backup. OK is enabled once a target is
 * connected.
 */
#include "MDLoginFrm.h"

#include "DMIbMaster.h"
#include "FrmModSrvOptions.h"
#include "MDPropFrm.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DialogKit.h"
#include "platform/data/FieldAccess.h"

#include <QApplication>
#include <QFormLayout>
#include <algorithm>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Name of the dynamic property in which each widget keeps its help topic number.
const char* const kHelpContext = "helpContext";
// Rights from which a model user changes the target and the model (below: read only).
constexpr int kChangeRights = 5;

// A button of the login with the number of its help topic.
QPushButton* button(QWidget* parent, const char* name, const char* caption, int helpContext)
{
    QPushButton* b = widgets::Button(parent, name, QString::fromLatin1(caption));
    b->setProperty(kHelpContext, helpContext);
    return b;
}

} // namespace

TFrmLoginMD::TFrmLoginMD(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmLoginMD"));
    setWindowTitle(QStringLiteral("Model login"));
    setProperty("helpFile", QStringLiteral("LoginDlg"));

    LoginPanel = new QGroupBox(QStringLiteral("User"), this);
    LoginPanel->setObjectName(QStringLiteral("LoginPanel"));
    UserNameEdit = new QLineEdit(LoginPanel);
    UserNameEdit->setObjectName(QStringLiteral("UserNameEdit"));
    UserNameEdit->setProperty(kHelpContext, 20);
    PasswordEdit = new QLineEdit(LoginPanel);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordEdit->setProperty(kHelpContext, 30);
    RoleEdit = new QLineEdit(LoginPanel);
    RoleEdit->setObjectName(QStringLiteral("RoleEdit"));
    RoleEdit->setProperty(kHelpContext, 40);
    ConnectModellBtn = button(LoginPanel, "ConnectModellBtn", "Connect", 50);
    // Connect is the default button, so Enter in the login fields connects; the bottom row's OK is
    // explicitly not the default.
    ConnectModellBtn->setDefault(true);
    SrvOptBtn = button(LoginPanel, "SrvOptBtn", "Server options ( model )", 60);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("User "), UserNameEdit);
    fields->addRow(QStringLiteral("Password"), PasswordEdit);
    fields->addRow(QStringLiteral("Role"), RoleEdit);
    auto* loginLayout = new QHBoxLayout(LoginPanel);
    loginLayout->addLayout(fields, 1);
    loginLayout->addSpacing(12);
    loginLayout->addLayout(widgets::ButtonColumn({ConnectModellBtn, SrvOptBtn}));

    using widgets::GridColumn;
    wwDBGrid1 = widgets::MakeGrid(this, "wwDBGrid1", IbMasterDM->tibModellSrc,
                                  {GridColumn::Text(QStringLiteral("MODELLNAME"), QStringLiteral("Name"), 60)},
                                  widgets::GridUse::List);
    wwDBGrid1->setProperty(kHelpContext, 70);
    ModellVersionGrid = widgets::MakeGrid(this, "ModellVersionGrid", IbMasterDM->ModellVersionSrc,
                                          {GridColumn::Text(QStringLiteral("VERSION"), QStringLiteral("Version"), 10),
                                           GridColumn::Text(QStringLiteral("REVISION"), QStringLiteral("Revision"), 10)},
                                          widgets::GridUse::List);
    ModellVersionGrid->setProperty(kHelpContext, 80);
    for (widgets::DBGrid* grid : {wwDBGrid1, ModellVersionGrid})
        grid->applyColumnWidths();
    wwDBGrid1->setMinimumWidth(wwDBGrid1->columnWidthFor(40, QStringLiteral("Name")) + 4);
    ModellVersionGrid->setMinimumWidth(ModellVersionGrid->columnWidthFor(10, QStringLiteral("Version"))
                                       + ModellVersionGrid->columnWidthFor(10, QStringLiteral("Revision")) + 4);

    OpenButton = button(this, "OpenButton", "Open", 90);
    NewButton = button(this, "NewButton", "New", 100);
    NewVersionButton = button(this, "NewVersionButton", "New Version", 120);
    NewRevButton = button(this, "NewRevButton", "New Revision", 110);
    DeleteButton = button(this, "DeleteButton", "Delete", 130);
    EditModellButton = button(this, "EditModellButton", "Edit Model Properties", 140);
    // Enter connects (the default); OK opens the chosen model.
    const widgets::ButtonRow buttons =
        widgets::MakeButtonRow(this, {.ok = "okBtn", .cancel = "AbortBtn", .help = "helpBtn", .okDefault = false});
    okBtn = buttons.ok;
    AbortBtn = buttons.cancel;
    helpBtn = buttons.help;
    helpBtn->setProperty(kHelpContext, 10);


    auto* lists = new QGridLayout;
    lists->addWidget(widgets::Label(this, QStringLiteral("Modell"), wwDBGrid1), 0, 0);
    lists->addWidget(widgets::Label(this, QStringLiteral("Versions / Revisions"), ModellVersionGrid), 0, 1);
    lists->addWidget(wwDBGrid1, 1, 0);
    lists->addWidget(ModellVersionGrid, 1, 1);
    lists->addLayout(
        widgets::ButtonColumn({OpenButton, NewButton, NewVersionButton, NewRevButton, DeleteButton, EditModellButton}),
        1, 2);
    lists->setColumnStretch(0, 3);
    lists->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LoginPanel);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons.layout);
    resize(720, 460);

    connect(ConnectModellBtn, &QPushButton::clicked, this, &TFrmLoginMD::ConnectModellBtnClick);
    connect(SrvOptBtn, &QPushButton::clicked, this, &TFrmLoginMD::SrvOptBtnClick);
    connect(OpenButton, &QPushButton::clicked, this, &TFrmLoginMD::OpenButtonClick);
    connect(NewButton, &QPushButton::clicked, this, &TFrmLoginMD::NewButtonClick);
    connect(NewVersionButton, &QPushButton::clicked, this, &TFrmLoginMD::NewVersionButtonClick);
    connect(NewRevButton, &QPushButton::clicked, this, &TFrmLoginMD::NewRevButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TFrmLoginMD::DeleteButtonClick);
    connect(EditModellButton, &QPushButton::clicked, this, &TFrmLoginMD::EditModellButtonClick);

    // Until a repository connection exists, only the login panel works: the model buttons and OK
    // start disabled.
    SetModelButtons(false);
    okBtn->setEnabled(false);
    // Disconnects the target, script and repository connections of IbMasterDM, so each login
    // dialog starts with no open connection, even after an earlier login in the same run.
    FormCreate();
}

TFrmLoginMD::~TFrmLoginMD() = default;

void TFrmLoginMD::SetModelButtons(bool enabled)
{
    for (QPushButton* b : {OpenButton, NewButton, NewVersionButton, NewRevButton, DeleteButton, EditModellButton})
        b->setEnabled(enabled);
}

void TFrmLoginMD::FormCreate()
{
    for (fb::Connection* c : {IbMasterDM->DefaultDatabase, IbMasterDM->ScriptConnection, IbMasterDM->IBModellConnection})
        if (c->connected())
            c->disconnect();
}

void TFrmLoginMD::DisconnectTarget()
{
    if (IbMasterDM->DefaultDatabase->connected())
        IbMasterDM->DefaultDatabase->disconnect();
}

// Backup file for the current model row's own version and revision in its SAVEPATH folder. For the
// demo row that is version 0/0 under its Backup folder.
QString TFrmLoginMD::CurrentBackupFile() const
{
    data::TDataSet* model = IbMasterDM->tibModell;
    return BackupFileName(data::Str(model, "SAVEPATH"), data::Str(model, "DBPATH"), data::Int(model, "VERSION"),
                          data::Int(model, "REVISION"));
}

void TFrmLoginMD::ConnectModellBtnClick()
{
    // The role is cleared first, so a failing connect leaves no role from an earlier login in
    // CurrentRole.
    CurrentRole.clear();
    fb::Connection* repository = IbMasterDM->IBModellConnection;
    if (repository->connected())
        repository->disconnect();
    repository->setParam(fb::Connection::UserNameParam, UserNameEdit->text());
    repository->setParam(fb::Connection::PasswordParam, PasswordEdit->text());
    // An empty role edit leaves any role parameter set earlier on the connection unchanged.
    if (!RoleEdit->text().isEmpty())
        repository->setParam(fb::Connection::RoleParam, RoleEdit->text());
    // The password is kept in LoginPassword for the target connection and for gbak's environment.
    LoginPassword = PasswordEdit->text();
    repository->connect();

    // The query receives the user name the connection actually carries, set before Open.
    IbMasterDM->tibModell->setParam(QStringLiteral("user"), repository->param(fb::Connection::UserNameParam));
    IbMasterDM->tibModell->Open();
    IbMasterDM->ModellVersion->Open();
    IbMasterDM->ModellUser->Open();
    IbMasterDM->ModellChangen->Open();
    // This role comes from whichever ModellUser row is current after opening. OpenTargetDatabase
    // reads it again from the located user's row.
    CurrentRole = data::Str(IbMasterDM->ModellUser, "ROLESTRING");

    // Nothing in this dialog enables the login panel again; another login needs a new dialog.
    LoginPanel->setEnabled(false);
    SetModelButtons(true);
}

bool TFrmLoginMD::IdentifyModelUser()
{
    data::TSqlQuery* users = IbMasterDM->ModellUser;
    // Locate matches the name typed in the login panel and moves ModellUser onto that row. The
    // reads below and OpenTargetDatabase's role and rights use that row.
    if (!users->Locate(QStringLiteral("USRNAME"), UserNameEdit->text())) {
        ui::ShowMessage(QStringLiteral(" User unknown "));
        return false;
    }
    IbMasterDM->ModellChangen->Open();
    CurrentUser = data::Str(users, "USRNAME");
    CurrentRights = data::Int(users, "ADMINR");
    return true;
}

void TFrmLoginMD::OpenTargetDatabase()
{
    // Relies on IdentifyModelUser, or the inserts in NewButtonClick, having set CurrentUser and
    // the current ModellUser row.
    fb::Connection* target = IbMasterDM->DefaultDatabase;
    data::TSqlQuery* users = IbMasterDM->ModellUser;
    target->setParam(fb::Connection::UserNameParam, CurrentUser);
    target->setParam(fb::Connection::PasswordParam, LoginPassword);
    CurrentRole = data::Str(users, "ROLESTRING");
    if (!CurrentRole.isEmpty())
        target->setParam(fb::Connection::RoleParam, CurrentRole);
    // For example, ADMINR 4 gives a read-only target, while 5 or the creator's 10 gives a writable
    // one.
    target->setReadOnly(data::Int(users, "ADMINR") < kChangeRights);
    // Points the target at the current model row's database before it connects.
    AssignModelDatabase(target, IbMasterDM->tibModell);
    target->connect();
    IbMasterDM->OpenAllCatalogues();
    IbMasterDM->AfterModelConnect(0);
    okBtn->setEnabled(true);
    EditModellButton->setEnabled(true);
}

void TFrmLoginMD::OpenButtonClick()
{
    DisconnectTarget();
    // Only a user on the model's list may open it.
    if (!IdentifyModelUser())
        return;
    data::TSqlQuery* model = IbMasterDM->tibModell;
    data::TSqlQuery* versions = IbMasterDM->ModellVersion;
    // The version grid's current row is compared with the model row's own version and revision; an
    // equal pair opens without any restore.
    const int version = data::Int(versions, "VERSION");
    const int revision = data::Int(versions, "REVISION");
    if (version != data::Int(model, "VERSION") || revision != data::Int(model, "REVISION")) {
        if (!ui::Confirm(QStringLiteral("! Warning ! Restoring an other then the current Version may be conflict \r"
                                        " with undo / upgrade protocol. Better you use the undo \r capability to grade "
                                        "down. Process restoring ??")))
            return;
        const QString database = data::Str(model, "DBPATH");
        // The backup is the only copy of the current state: without it nothing is
        // restored over the target. A failure was reported with gbak's output.
        const QString backupFile = CurrentBackupFile();
        const BackupResult backup = StartBackup(database, backupFile, true);
        // A cancel is the only outcome announced here; any result other than Done then returns
        // without restoring.
        if (backup == BackupResult::Cancelled)
            ui::ShowMessage(QStringLiteral("The backup to %1 was cancelled: no other version is restored.").arg(backupFile));
        if (backup != BackupResult::Done)
            return;
        if (!ui::Confirm(QStringLiteral("After restoring the Modell will be changed in such a manner \rthat the current "
                                        "version and revision will be equaly to the \rrestored Version. Information "
                                        "will be lost and it is possible \rthat the undo / upgrade functions did not "
                                        "work properly. \rRealy change current modell ? ")))
            return;
        // A failed restore leaves the model on its version; the wait window said why.
        if (!StartRestore(database, BackupFileName(data::Str(model, "SAVEPATH"), database, version, revision)))
            return;
        // The model row takes the restored version. For example, a model at 2/1 with 1/0 chosen
        // now reads 1/0, so opening it again needs no restore.
        model->Edit();
        model->FieldByName(QStringLiteral("VERSION"))->setAsInteger(version);
        model->FieldByName(QStringLiteral("REVISION"))->setAsInteger(revision);
        model->Post();
    }
    // Both paths, the current version and a restored one, end by connecting the target.
    OpenTargetDatabase();
}

void TFrmLoginMD::NewButtonClick()
{
    DisconnectTarget();
    data::TSqlQuery* model = IbMasterDM->tibModell;
    data::TSqlQuery* users = IbMasterDM->ModellUser;
    data::TSqlQuery* versions = IbMasterDM->ModellVersion;
    // A new model row with a placeholder name and DBPATH "<unknown>" is posted at once, before its
    // user and version rows are inserted.
    model->Insert();
    model->FieldByName(QStringLiteral("MODELLNAME"))->setAsString(QStringLiteral("New Modell"));
    model->FieldByName(QStringLiteral("DBPATH"))->setAsString(QStringLiteral("<unknown>"));
    model->Post();
    users->Insert();
    users->FieldByName(QStringLiteral("USRNAME"))->setAsString(UserNameEdit->text());
    // The creator gets ADMINR 10, the same rights CreateDemo gives the demo's user.
    users->FieldByName(QStringLiteral("ADMINR"))->setAsInteger(10);
    users->Post();
    versions->Insert();
    versions->FieldByName(QStringLiteral("VERSION"))->setAsInteger(0);
    versions->FieldByName(QStringLiteral("REVISION"))->setAsInteger(0);
    versions->Post();
    CurrentUser = data::Str(users, "USRNAME");
    CurrentRights = data::Int(users, "ADMINR");

    // The posted row is reopened for the properties dialog. Accepting posts the changes and
    // connects; cancelling discards them and deletes the whole new row.
    model->Edit();
    ui::ShowMessage(QStringLiteral("Dont forget to complete your User-data"));
    TModellPropFrm properties(this, false);
    if (properties.exec() == QDialog::Accepted) {
        model->Post();
        OpenTargetDatabase();
        // The first backup follows the target connect, and its result is not checked.
        StartBackup(data::Str(model, "DBPATH"), CurrentBackupFile(), false);
    } else {
        model->Cancel();
        model->Delete();
    }
}

void TFrmLoginMD::NewVersionButtonClick()
{
    DisconnectTarget();
    if (!IdentifyModelUser())
        return;
    data::TSqlQuery* model = IbMasterDM->tibModell;
    data::TSqlQuery* versions = IbMasterDM->ModellVersion;
    // The current state is backed up under the model's present version, and the result is not
    // checked. The new row takes the model's VERSION plus one at revision 0, e.g. a model at 3
    // gets row 4/0; the model row itself is not changed.
    StartBackup(data::Str(model, "DBPATH"), CurrentBackupFile(), false);
    const int next = data::Int(model, "VERSION") + 1;
    versions->Insert();
    versions->FieldByName(QStringLiteral("VERSION"))->setAsInteger(next);
    versions->FieldByName(QStringLiteral("REVISION"))->setAsInteger(0);
    versions->Post();
    versions->Refresh(); // newest first at once, with the new row current
    OpenTargetDatabase();
}

void TFrmLoginMD::NewRevButtonClick()
{
    DisconnectTarget();
    // Only a user on the model's list may open it.
    if (!IdentifyModelUser())
        return;
    data::TSqlQuery* versions = IbMasterDM->ModellVersion;
    // The new revision is IbMasterDM's highest revision plus one, paired with the selected version
    // row's VERSION. For example, version 2 with highest 3 gives 2/4.
    const int highest = IbMasterDM->GetMaxRevision();
    const int version = data::Int(versions, "VERSION");
    versions->Insert();
    versions->FieldByName(QStringLiteral("VERSION"))->setAsInteger(version);
    versions->FieldByName(QStringLiteral("REVISION"))->setAsInteger(highest + 1);
    versions->Post();
    versions->Refresh(); // newest first at once, with the new row current
    OpenTargetDatabase();
}

void TFrmLoginMD::DeleteButtonClick()
{
    data::TSqlQuery* model = IbMasterDM->tibModell;
    // With no models there is nothing to delete, and no message is shown.
    if (model->IsEmpty())
        return;
    const QString name = data::Str(model, "MODELLNAME");
    // The model row takes its versions, users, protocol, submodels and diagrams with it:
    // only a user of the model who may change it deletes it, and only when asked.
    if (!IdentifyModelUser())
        return;
    // For example, ADMINR 4 refuses the deletion, while 5 or above may proceed after confirming.
    if (CurrentRights < kChangeRights) {
        ui::ShowMessage(QStringLiteral("%1 may not delete the model %2: the user's rights are read only.")
                            .arg(CurrentUser, name));
        return;
    }
    if (!ui::ConfirmWarning(QStringLiteral("Delete the model %1 with its versions, users, change protocol, submodels "
                                           "and diagrams? This cannot be undone.")
                                .arg(name)))
        return;
    // The target is dropped only after the user confirms, just before the row is deleted.
    DisconnectTarget();
    model->Delete();
    // With the row gone no model is open, so Edit and OK stay disabled until another model is
    // opened.
    EditModellButton->setEnabled(false);
    okBtn->setEnabled(false);
}

void TFrmLoginMD::EditModellButtonClick()
{
    // The rights are the logged-in user's own, not those of whichever user row
    // happens to be current.
    data::TSqlQuery* users = IbMasterDM->ModellUser;
    if (!users->Locate(QStringLiteral("USRNAME"), UserNameEdit->text())) {
        ui::ShowMessage(QStringLiteral(" User unknown "));
        return;
    }
    CurrentUser = data::Str(users, "USRNAME");
    CurrentRights = data::Int(users, "ADMINR");
    data::TSqlQuery* model = IbMasterDM->tibModell;
    model->Edit();
    // The dialog edits the row put into edit mode above; only Accepted posts it, and any other end
    // cancels.
    TModellPropFrm properties(this, true);
    if (properties.exec() == QDialog::Accepted)
        model->Post();
    else
        model->Cancel();
}

void TFrmLoginMD::SrvOptBtnClick()
{
    TModSrvOptionsFrm options(this);
    options.exec();
}

bool ShowModelLogin()
{
    // Returns true only when the dialog ends Accepted.
    TFrmLoginMD login(QApplication::activeWindow());
    return login.exec() == QDialog::Accepted;
}
