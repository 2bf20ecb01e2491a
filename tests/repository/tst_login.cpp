// The model login driven through its controls, offscreen, on a repository
// Modell.gdb in the working directory (so backup and restore are offered) with
// real target databases and a real gbak.
#include "Pilot.h"
#include "Session.h"
#include "TestSupport.h"
#include "catalogue/DMRelations.h"
#include "mainwindow/Startup.h"
#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbStatement.h"
#include "platform/ui/Application.h"
#include "platform/ui/Process.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/ButtonEdit.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBRadioGroup.h"
#include "repository/AppSettings.h"
#include "repository/DMIbMaster.h"
#include "repository/MDLoginFrm.h"
#include "repository/MDPropFrm.h"
#include "repository/RepositoryCreator.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace testsupport;

namespace {

// Compared verbatim with what the login asks, including the \r breaks and the spelling, so any
// change to the dialog's wording must be copied here. kQuestion1 comes before the backup of the
// current version, kQuestion2 after that backup and before the restore.
const QString kQuestion1 = QStringLiteral(
    "! Warning ! Restoring an other then the current Version may be conflict \r with undo / upgrade protocol. "
    "Better you use the undo \r capability to grade down. Process restoring ??");
const QString kQuestion2 = QStringLiteral(
    "After restoring the Modell will be changed in such a manner \rthat the current version and revision will be "
    "equaly to the \rrestored Version. Information will be lost and it is possible \rthat the undo / upgrade "
    "functions did not work properly. \rRealy change current modell ? ");

// A version/revision pair, used both for a model's current state and for its version rows.
struct Version {
    int version;
    int revision;
};

// A folder that is the working directory for the test: Modell.gdb, a target
// database target.gdb with one table and a backup folder.
class Workspace {
public:
    // The order matters. Remember the old working directory, switch to the temp folder, create and
    // grant the repository, create the target and the backup folder, set the repository path as
    // the relative "Modell.gdb", and create the data modules last so they resolve that name inside
    // this folder.
    Workspace()
    {
        m_previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        repository = folder.file(QStringLiteral("Modell.gdb"));
        repository::CreateRepository(repository, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        // Model users log in to the repository under their own names.
        auto c = EmbeddedConnection(repository);
        c->connect();
        QString grants;
        // Each listed repository table gets GRANT ALL to PUBLIC, and MODELLIDGEN gets usage, so
        // users other than the creator (OTHER, READER, WRITER, ADMIN in the tests) can read and
        // change the model rows.
        for (const char* table : {"TIBMODELL", "MODELLUSER", "MODELVERSION", "MODELLCHANGE", "SUBMODELL",
                                  "MODELLVERTICES", "MODELLEDGES", "MAKROS", "SNIPPETS"})
            grants += QStringLiteral("GRANT ALL ON %1 TO PUBLIC;\n").arg(QString::fromLatin1(table));
        grants += QStringLiteral("GRANT USAGE ON GENERATOR MODELLIDGEN TO PUBLIC;\n");
        RunSql(*c, grants);
        c->disconnect();
        // target.gdb starts with the single table T_OLD. Tests add T_NEW after taking a backup, so
        // a restore shows as T_OLD present and T_NEW gone.
        target = folder.file(QStringLiteral("target.gdb"));
        CreateDatabase(target, QStringLiteral("CREATE TABLE T_OLD (ID INTEGER NOT NULL PRIMARY KEY);"));
        // backups ends in '/' because BackupFileName joins the save path and the file name without
        // adding a separator, as the "no separator added" row shows.
        backups = folder.file(QStringLiteral("Backup")) + QLatin1Char('/');
        QDir().mkpath(backups);
        settings::SetRepositoryPath(QStringLiteral("Modell.gdb"));
        CreateDataModules();
    }

    // Waits for gbak runs that go on without a dialog before the data modules and session go away.
    // m_previous is restored in the body, so the working directory has left the folder before the
    // TempFolder member is destroyed, since members are destroyed after the destructor body.
    ~Workspace()
    {
        TProcess::WaitForUnwatched();
        DestroyDataModules();
        ResetSession();
        QDir::setCurrent(m_previous);
    }

    // A model row on target.gdb with its users and version rows, at `current`.
    int addModel(const QString& name, const QList<QPair<QString, int>>& users, const QList<Version>& versions,
                 Version current)
    {
        // Takes the new id from MODELLIDGEN and runs all inserts in one transaction, committed
        // once, so a model is added either whole or not at all. For example, addModel("Sales",
        // {{"SYSDBA",10}}, {{0,0},{1,0}}, {1,0}) gives one TIBMODELL row at 1/0, one MODELLUSER
        // row with ADMINR 10 and two MODELVERSION rows.
        auto c = EmbeddedConnection(repository);
        c->connect();
        fb::Transaction tr(c.get());
        fb::Statement id(c.get(), &tr);
        id.prepare(QStringLiteral("select gen_id(MODELLIDGEN, 1) from rdb$database"));
        id.execute();
        id.fetch();
        const int modelId = id.value(0).toInt();
        // The generator cursor is closed before the same transaction runs the inserts.
        id.closeCursor();
        auto run = [&](const QString& sql, const QVariantList& values) {
            fb::Statement st(c.get(), &tr);
            st.prepare(sql, false);
            for (int i = 0; i < values.size(); ++i)
                st.setParam(i, values[i]);
            st.execute();
        };
        // The model row points DBPATH at target.gdb and SAVEPATH at the backup folder. SERVER is
        // empty and IBPROTOCOL and IBVERSION are 0.
        run(QStringLiteral("insert into TIBMODELL (MODELLID, MODELLNAME, VERSION, REVISION, DBPATH, SAVEPATH, SERVER, "
                           "IBPROTOCOL, IBVERSION) values (?, ?, ?, ?, ?, ?, '', 0, 0)"),
            {modelId, name, current.version, current.revision, target, backups});
        // Each pair gives the user name and the integer stored in ADMINR. ROLESTRING is left
        // empty.
        for (const auto& user : users)
            run(QStringLiteral("insert into MODELLUSER (MODELLID, USRNAME, ROLESTRING, ADMINR) values (?, ?, '', ?)"),
                {modelId, user.first, user.second});
        for (const Version& v : versions)
            run(QStringLiteral("insert into MODELVERSION (MODELLID, VERSION, REVISION) values (?, ?, ?)"),
                {modelId, v.version, v.revision});
        tr.commit();
        c->disconnect();
        return modelId;
    }

    // Runs a count query against the repository, used to check which rows an action left behind.
    int count(const QString& sql) const { return CountIn(repository, sql); }
    int tables(const QString& name) const
    {
        // Returns 1 when the target has a table of that exact stored name and 0 when it does not.
        // Unquoted names such as T_NEW are stored in upper case, so the name passed must be upper
        // case too.
        return CountIn(target, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = '%1'").arg(name));
    }
    // The model row's version and revision as stored.
    QString modelVersion(int id) const
    {
        auto c = EmbeddedConnection(repository);
        c->connect();
        fb::Statement st(c.get(), c->defaultTransaction());
        st.prepare(QStringLiteral("select version, revision from tibmodell where modellid = %1").arg(id));
        st.execute();
        // The result is text such as "1/0", or "none" when the row is gone, so a QCOMPARE failure
        // prints something readable.
        const QString v = st.fetch() ? QStringLiteral("%1/%2").arg(st.value(0).toInt()).arg(st.value(1).toInt())
                                     : QStringLiteral("none");
        st.closeCursor();
        c->disconnect();
        return v;
    }

    TempFolder folder;
    QString repository;
    QString target;
    QString backups;

private:
    QString m_previous;
};

// Runs gbak -b synchronously, waiting at most 60 seconds. A timeout or a non-zero exit fails the
// test, though the QVERIFY only returns from this helper.
void gbakBackup(const QString& database, const QString& backup)
{
    QProcess p;
    p.start(fb::FindUtility(QStringLiteral("gbak")), {QStringLiteral("-b"), database, backup});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
}

// Used after a backup, so the target then differs from that backup by one table.
void addTable(const QString& database, const QString& name)
{
    auto c = EmbeddedConnection(database);
    c->connect();
    RunSql(*c, QStringLiteral("CREATE TABLE %1 (ID INTEGER);").arg(name));
    c->disconnect();
}

// A login dialog, shown, connected as `user`.
std::unique_ptr<TFrmLoginMD> connectedLogin(const QString& user)
{
    // The password is always masterkey; only the user varies. The dialog is connected but no model
    // is opened. The returned pointer keeps the shown dialog alive for the test.
    auto login = std::make_unique<TFrmLoginMD>();
    login->show();
    QTest::keyClicks(login->UserNameEdit, user);
    QTest::keyClicks(login->PasswordEdit, QStringLiteral("masterkey"));
    QTest::mouseClick(login->ConnectModellBtn, Qt::LeftButton);
    return login;
}

void clickRow(widgets::DBGrid* grid, int row)
{
    // Clicks the centre of the row's first column in the viewport, which moves the grid's current
    // record as a user's click would. The tests then read the selected VERSION and REVISION from
    // the data module.
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

void click(QWidget* window, const char* name)
{
    // Looks the button up by object name. A missing button fails with that name as the message and
    // returns without clicking.
    auto* b = window->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The backup and restore dialogs are confirmed as they come; the wait window is
// closed once the tool has ended.
void pilotBackupAndRestore(ModalPilot& pilot, QString* waitText = nullptr)
{
    // A handler returns true when it has dealt with the window. The wait handler below returns
    // false while EndButton is still disabled, so that window is offered to it again until the
    // tool has ended.
    pilot.on(QStringLiteral("IBBackupForm"), [](QWidget* w) {
        click(w, "BitBtn1");
        return true;
    });
    pilot.on(QStringLiteral("IBRestoreForm"), [](QWidget* w) {
        click(w, "BitBtn1");
        return true;
    });
    // The messages are read before End is clicked, while the window still shows them.
    pilot.on(QStringLiteral("WaitRestoreFormular"), [waitText](QWidget* w) {
        auto* end = child<QPushButton>(w, "EndButton");
        if (!end->isEnabled())
            return false;
        if (waitText)
            *waitText = child<QPlainTextEdit>(w, "Messages")->toPlainText();
        QTest::mouseClick(end, Qt::LeftButton);
        return true;
    });
}

// True only when all six model buttons are enabled; a single disabled one gives false.
bool modelButtonsEnabled(TFrmLoginMD& login)
{
    for (QPushButton* b : {login.OpenButton, login.NewButton, login.NewVersionButton, login.NewRevButton,
                           login.DeleteButton, login.EditModellButton})
        if (!b->isEnabled())
            return false;
    return true;
}

} // namespace

// Each test builds its own ScriptedPrompts and then its own Workspace as locals. Locals are
// destroyed in reverse order, so the workspace is torn down while the prompts still exist.
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void backupFileName_data();
    void backupFileName();
    void connectListsTheUsersModels();
    void openSameVersionConnectsWithoutQuestion();
    void openOlderVersionBacksUpAndRestores_data();
    void openOlderVersionBacksUpAndRestores();
    void answeringNoStops_data();
    void answeringNoStops();
    void failedRestoreKeepsTheModelRow();
    void noBackupNoRestore_data();
    void noBackupNoRestore();
    void unknownUserStops_data();
    void unknownUserStops();
    void newModel_data();
    void newModel();
    void newVersionBacksUpUnderTheNameRule();
    void newRevisionIsFiledUnderTheSelectedVersion();
    void deleteRemovesTheModelRow();
    void deleteNeedsTheRightToChangeTheModel();
    void newVersionIsListedFirst();
    void rightsDecideTheTargetLogin_data();
    void rightsDecideTheTargetLogin();
    void editPropertiesUsesTheLoggedInUsersRights();
    void showModelLogin_data();
    void showModelLogin();
};

void TestLogin::backupFileName_data()
{
    QTest::addColumn<QString>("savePath");
    QTest::addColumn<QString>("dbPath");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("expected");
    // The name rule as the rows give it: save path + database file name without directory, server
    // prefix, drive and ".gdb"/".fdb" + "_version_revision.gbk". "C:\DB\Sales.gdb" at 2/0 gives
    // "Sales_2_0.gbk" under the Windows backup folder.
    QTest::newRow("windows paths") << "C:\\DB\\Backup\\" << "C:\\DB\\Sales.gdb" << 2 << 0 << "C:\\DB\\Backup\\Sales_2_0.gbk";
    // Only the first ".gdb" in the name is cut out, so "my.gdbfile.gdb" becomes "myfile.gdb" and
    // the file is "myfile.gdb_1_3.gbk".
    QTest::newRow("extension text inside the name") << "/db/Backup/" << "/db/my.gdbfile.gdb" << 1 << 3
                                                    << "/db/Backup/myfile.gdb_1_3.gbk";
    QTest::newRow("unix paths") << "/srv/db/Backup/" << "/srv/db/Sales.gdb" << 10 << 12 << "/srv/db/Backup/Sales_10_12.gbk";
    // The "dbhost:" server prefix is dropped along with the directory.
    QTest::newRow("server name") << "/b/" << "dbhost:/srv/Sales.fdb" << 0 << 0 << "/b/Sales_0_0.gbk";
    // An empty save path yields just the file name, and the "C:" drive is dropped.
    QTest::newRow("drive only") << "" << "C:Sales.gdb" << 0 << 1 << "Sales_0_1.gbk";
    QTest::newRow("no extension") << "/b/" << "/srv/Sales" << 1 << 0 << "/b/Sales_1_0.gbk";
    // The save path is prepended as it is, so "/b/prefix-" gives "/b/prefix-Sales_1_0.gbk".
    QTest::newRow("no separator added") << "/b/prefix-" << "Sales.gdb" << 1 << 0 << "/b/prefix-Sales_1_0.gbk";
}

void TestLogin::backupFileName()
{
    QFETCH(QString, savePath);
    QFETCH(QString, dbPath);
    QFETCH(int, version);
    QFETCH(int, revision);
    QFETCH(QString, expected);
    QCOMPARE(BackupFileName(savePath, dbPath, version, revision), expected);
}

// Of two models, only the one with a MODELLUSER row for the typed user may be listed.
void TestLogin::connectListsTheUsersModels()
{
    ui::ScriptedPrompts prompts;
    Workspace ws;
    ws.addModel(QStringLiteral("Mine"), {{"SYSDBA", 10}}, {{0, 0}}, {0, 0});
    ws.addModel(QStringLiteral("Somebody else's"), {{"OTHER", 10}}, {{0, 0}}, {0, 0});
    // The dialog starts with every connection closed.
    IbMasterDM->IBModellConnection->connect();
    TFrmLoginMD login;
    // The repository connection opened just before is closed by the dialog's constructor.
    QVERIFY(!IbMasterDM->IBModellConnection->connected());
    login.show();
    QVERIFY(login.LoginPanel->isEnabled());
    QVERIFY(!login.OpenButton->isEnabled());
    QVERIFY(!login.okBtn->isEnabled());
    QCOMPARE(login.windowTitle(), QStringLiteral("Model login"));
    QCOMPARE(login.OpenButton->property("helpContext").toInt(), 90);

    QTest::keyClicks(login.UserNameEdit, QStringLiteral("SYSDBA"));
    QTest::keyClicks(login.PasswordEdit, QStringLiteral("masterkey"));
    QTest::mouseClick(login.ConnectModellBtn, Qt::LeftButton);
    // After Connect, the password is kept in LoginPassword, the login panel is locked, and the
    // model buttons come on. OK stays off until a model is opened.
    QCOMPARE(LoginPassword, QStringLiteral("masterkey"));
    QVERIFY(!login.LoginPanel->isEnabled());
    QVERIFY(modelButtonsEnabled(login));
    QVERIFY(!login.okBtn->isEnabled());
    QCOMPARE(login.wwDBGrid1->model()->rowCount(), 1);
    QCOMPARE(login.wwDBGrid1->model()->index(0, 0).data().toString(), QStringLiteral("Mine"));
    // The version grid holds the single version row of the listed model.
    QCOMPARE(login.ModellVersionGrid->model()->rowCount(), 1);
    QVERIFY(prompts.messages.isEmpty());
}

void TestLogin::openSameVersionConnectsWithoutQuestion()
{
    ui::ScriptedPrompts prompts;
    Workspace ws;
    // Requires gbak on this machine and, after connecting, the login's GbakAvailable flag. The
    // same-version open must still ask nothing and show no backup or restore dialog.
    QVERIFY(!fb::FindUtility(QStringLiteral("gbak")).isEmpty());
    ws.addModel(QStringLiteral("Sales"), {{"SYSDBA", 10}}, {{0, 0}}, {0, 0});
    auto login = connectedLogin(QStringLiteral("SYSDBA"));
    QVERIFY(GbakAvailable);
    ModalPilot pilot;
    QTest::mouseClick(login->OpenButton, Qt::LeftButton);
    QVERIFY(prompts.questions.isEmpty());
    QVERIFY(pilot.seen.isEmpty());
    // Opening connects the target as the typed user and takes CurrentRights from the user's
    // ADMINR, 10 here. The relations module then lists T_OLD from the target.
    QVERIFY(IbMasterDM->DefaultDatabase->connected());
    QCOMPARE(IbMasterDM->DefaultDatabase->param(fb::Connection::UserNameParam), QStringLiteral("SYSDBA"));
    QCOMPARE(CurrentUser, QStringLiteral("SYSDBA"));
    QCOMPARE(CurrentRights, 10);
    QVERIFY(login->okBtn->isEnabled());
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("T_OLD")));
    QVERIFY(IbMasterDM->Submodell->Active());
}

void TestLogin::openOlderVersionBacksUpAndRestores_data()
{
    // Both rows have current 1/1 and versions 0/0, 1/0, 1/1. "older version" selects 0/0 at grid
    // row 2; "older revision of the same version" selects 1/0 at grid row 1.
    QTest::addColumn<int>("currentRevision");
    QTest::addColumn<int>("selectedVersion");
    QTest::addColumn<int>("selectedRevision");
    // Rows newest first: 1/1, 1/0, 0/0 (the current one is the first).
    QTest::newRow("older version") << 1 << 0 << 0;
    QTest::newRow("older revision of the same version") << 1 << 1 << 0;
}

void TestLogin::openOlderVersionBacksUpAndRestores()
{
    QFETCH(int, currentRevision);
    QFETCH(int, selectedVersion);
    QFETCH(int, selectedRevision);
    ui::ScriptedPrompts prompts;
    Workspace ws;
    const int id = ws.addModel(QStringLiteral("Sales"), {{"SYSDBA", 10}}, {{0, 0}, {1, 0}, {1, 1}}, {1, currentRevision});
    // The selected version's backup is made under the name rule, for example target_0_0.gbk. Then
    // T_NEW is added, so the live target no longer matches it.
    gbakBackup(ws.target, BackupFileName(ws.backups, ws.target, selectedVersion, selectedRevision));
    addTable(ws.target, QStringLiteral("T_NEW"));

    auto login = connectedLogin(QStringLiteral("SYSDBA"));
    // Row 0 is the current 1/1, so version 0 is two rows down and 1/0 one row down.
    clickRow(login->ModellVersionGrid, selectedVersion == 0 ? 2 : 1);
    QCOMPARE(IbMasterDM->ModellVersion->FieldByName(QStringLiteral("VERSION"))->AsInteger(), selectedVersion);
    QCOMPARE(IbMasterDM->ModellVersion->FieldByName(QStringLiteral("REVISION"))->AsInteger(), selectedRevision);

    // Yes to both questions. Yes to the first leads to the backup form, and yes to the second,
    // asked after that backup, leads to the restore form and the wait window.
    prompts.confirmAnswers = {true, true};
    ModalPilot pilot;
    QString waitText;
    pilotBackupAndRestore(pilot, &waitText);
    QTest::mouseClick(login->OpenButton, Qt::LeftButton);

    QCOMPARE(prompts.questions, (QStringList{kQuestion1, kQuestion2}));
    // The pilot records windows in the order they appear: backup, then restore, then the wait
    // window.
    QCOMPARE(pilot.seen, (QStringList{"IBBackupForm", "IBRestoreForm", "WaitRestoreFormular"}));
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join('\n')));
    // The current version was backed up first, under the name rule...
    QVERIFY(QFileInfo(ws.backups + QStringLiteral("target_1_%1.gbk").arg(currentRevision)).size() > 0);
    // ...then the selected one restored over the target.
    QVERIFY2(waitText.contains(QStringLiteral("Process endet at")), qPrintable(waitText));
    // The restore is shown by the target's tables and by the model row moving to the selected
    // pair, for example "0/0". The wait text is matched as the window spells it.
    QCOMPARE(ws.tables(QStringLiteral("T_OLD")), 1);
    QCOMPARE(ws.tables(QStringLiteral("T_NEW")), 0);
    QCOMPARE(ws.modelVersion(id), QStringLiteral("%1/%2").arg(selectedVersion).arg(selectedRevision));
    QVERIFY(IbMasterDM->DefaultDatabase->connected());
    QVERIFY(login->okBtn->isEnabled());
    QVERIFY(!RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("T_NEW")));
}

void TestLogin::answeringNoStops_data()
{
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("dialogs");
    // No to the first question stops before any window. No to the second comes after the backup
    // form, so the current version is already saved as target_1_0.gbk but nothing is restored.
    QTest::newRow("no to the first question") << QList<bool>{false} << QStringList{};
    QTest::newRow("no to the second question") << QList<bool>{true, false} << QStringList{"IBBackupForm"};
}

void TestLogin::answeringNoStops()
{
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, dialogs);
    ui::ScriptedPrompts prompts;
    Workspace ws;
    const int id = ws.addModel(QStringLiteral("Sales"), {{"SYSDBA", 10}}, {{0, 0}, {1, 0}}, {1, 0});
    gbakBackup(ws.target, ws.backups + QStringLiteral("target_0_0.gbk"));
    addTable(ws.target, QStringLiteral("T_NEW"));
    auto login = connectedLogin(QStringLiteral("SYSDBA"));
    clickRow(login->ModellVersionGrid, 1);
    prompts.confirmAnswers = answers;
    ModalPilot pilot;
    pilotBackupAndRestore(pilot);
    QTest::mouseClick(login->OpenButton, Qt::LeftButton);
    QCOMPARE(prompts.questions.size(), answers.size());
    QCOMPARE(pilot.seen, dialogs);
    // The current version's backup file exists exactly when the backup form appeared.
    QCOMPARE(QFileInfo::exists(ws.backups + QStringLiteral("target_1_0.gbk")), dialogs.contains("IBBackupForm"));
    QCOMPARE(ws.tables(QStringLiteral("T_NEW")), 1);
    QCOMPARE(ws.modelVersion(id), QStringLiteral("1/0"));
    // In both rows the target keeps T_NEW, the model row stays 1/0, and the login is left without
    // an open target.
    QVERIFY(!IbMasterDM->DefaultDatabase->connected());
    QVERIFY(!login->okBtn->isEnabled());
}

void TestLogin::failedRestoreKeepsTheModelRow()
{
    ui::ScriptedPrompts prompts;
    Workspace ws;
    // No backup of version 0/0 exists: gbak fails.
    const int id = ws.addModel(QStringLiteral("Sales"), {{"SYSDBA", 10}}, {{0, 0}, {1, 0}}, {1, 0});
    // With no target_0_0.gbk on disk, gbak fails inside the wait window. Its output then contains
    // "ERROR", and neither the model row nor the target changes.
    auto login = connectedLogin(QStringLiteral("SYSDBA"));
    clickRow(login->ModellVersionGrid, 1);
    prompts.confirmAnswers = {true, true};
    ModalPilot pilot;
    QString waitText;
    pilotBackupAndRestore(pilot, &waitText);
    QTest::mouseClick(login->OpenButton, Qt::LeftButton);
    QCOMPARE(pilot.seen, (QStringList{"IBBackupForm", "IBRestoreForm", "WaitRestoreFormular"}));
    QVERIFY2(waitText.contains(QStringLiteral("ERROR")), qPrintable(waitText));
    QCOMPARE(ws.modelVersion(id), QStringLiteral("1/0"));
    QCOMPARE(ws.tables(QStringLiteral("T_OLD")), 1);
    QVERIFY(!IbMasterDM->DefaultDatabase->connected());
    QVERIFY(!login->okBtn->isEnabled());
}

void TestLogin::noBackupNoRestore_data()
{
    QTest::addColumn<bool>("cancel");
    // Two ways the current version's backup can fail: the backup folder is gone so gbak cannot
    // write, or the folder exists and the backup form is cancelled.
    QTest::newRow("backup path cannot be written") << false;
    QTest::newRow("backup cancelled") << true;
}

// Without a backup of the current version, the only copy of its state is the target
// itself: Open stops before the second question and restores nothing.
void TestLogin::noBackupNoRestore()
{
    QFETCH(bool, cancel);
    ui::ScriptedPrompts prompts;
    Workspace ws;
    const int id = ws.addModel(QStringLiteral("Sales"), {{"SYSDBA", 10}}, {{0, 0}, {1, 0}}, {1, 0});
    gbakBackup(ws.target, ws.backups + QStringLiteral("target_0_0.gbk"));
    addTable(ws.target, QStringLiteral("T_NEW"));
    // gbak cannot write into a folder that is not there.
    const QString older = ws.folder.file(QStringLiteral("older.gbk"));
    // The older backup is moved out before the folder is removed. In the cancel row the folder and
    // that backup are put back, so only the cancel itself stops the backup.
    QVERIFY(QFile::rename(ws.backups + QStringLiteral("target_0_0.gbk"), older));
    QVERIFY(QDir(ws.backups).removeRecursively());
    if (cancel) {
        QVERIFY(QDir().mkpath(ws.backups));
        QVERIFY(QFile::copy(older, ws.backups + QStringLiteral("target_0_0.gbk")));
    }
    auto login = connectedLogin(QStringLiteral("SYSDBA"));
    clickRow(login->ModellVersionGrid, 1);
    prompts.confirmAnswers = {true, true};
    ModalPilot pilot;
    pilotBackupAndRestore(pilot);
    if (cancel) {
        // For the cancel row, BitBtn2 is clicked on the backup form instead of the confirming
        // BitBtn1 registered just above.
        pilot.on(QStringLiteral("IBBackupForm"), [](QWidget* w) {
            click(w, "BitBtn2");
            return true;
        });
    }
    QTest::mouseClick(login->OpenButton, Qt::LeftButton);

    const QString backupFile = ws.backups + QStringLiteral("target_1_0.gbk");
    QCOMPARE(prompts.questions, QStringList{kQuestion1});
    QCOMPARE(pilot.seen, QStringList{"IBBackupForm"});
    // Exactly one message, and it names the backup file that was not made. Only when gbak failed
    // does it also carry gbak's own words.
    QCOMPARE(prompts.messages.size(), 1);
    QVERIFY2(prompts.messages.first().contains(backupFile), qPrintable(prompts.messages.first()));
    if (!cancel) // gbak's own words
        QVERIFY2(prompts.messages.first().contains(QStringLiteral("gbak")), qPrintable(prompts.messages.first()));
    QCOMPARE(ws.tables(QStringLiteral("T_NEW")), 1);
    QCOMPARE(ws.modelVersion(id), QStringLiteral("1/0"));
    QVERIFY(!IbMasterDM->DefaultDatabase->connected());
    QVERIFY(!login->okBtn->isEnabled());
}

void TestLogin::unknownUserStops_data()
{
    QTest::addColumn<QString>("button");
    // Each of these buttons must check the user against the model's user rows again, not rely on
    // the list read at Connect.
    QTest::newRow("Open") << "OpenButton";
    QTest::newRow("New Version") << "NewVersionButton";
    QTest::newRow("New Revision") << "NewRevButton";
}

void TestLogin::unknownUserStops()
{
    QFETCH(QString, button);
    ui::ScriptedPrompts prompts;
    Workspace ws;
    const int id = ws.addModel(QStringLiteral("Sales"), {{"SYSDBA", 10}}, {{0, 0}}, {0, 0});
    auto login = connectedLogin(QStringLiteral("SYSDBA"));
    // The user is taken off the model's list after the model list was read.
    QVERIFY(IbMasterDM->ModellUser->Locate(QStringLiteral("USRNAME"), QStringLiteral("SYSDBA")));
    // Deletes the user's row through the data module after the model list is already shown.
    IbMasterDM->ModellUser->Delete();
    ModalPilot pilot;
    QTest::mouseClick(login->findChild<QPushButton*>(button), Qt::LeftButton);
    // The text is matched with its surrounding spaces. No target is connected, no window appears,
    // and no version row is added.
    QCOMPARE(prompts.messages, QStringList{QStringLiteral(" User unknown ")});
    QVERIFY(!IbMasterDM->DefaultDatabase->connected());
    QVERIFY(!login->okBtn->isEnabled());
    QVERIFY(pilot.seen.isEmpty());
    QCOMPARE(ws.count(QStringLiteral("select count(*) from modelversion where modellid = %1").arg(id)), 1);
}

void TestLogin::newModel_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestLogin::newModel()
{
    QFETCH(bool, ok);
    ui::ScriptedPrompts prompts;
    Workspace ws;
    auto login = connectedLogin(QStringLiteral("SYSDBA"));
    // The repository starts without models.
    QCOMPARE(login->wwDBGrid1->model()->rowCount(), 0);
    const QString database = ws.folder.file(QStringLiteral("new model.gdb"));

    ModalPilot pilot;
    pilotBackupAndRestore(pilot);
    // Replaces the location, types the backup folder, and appends " Two" to the preset name,
    // giving "New Modell Two" in the repository. It also replaces the version with 3. OK first
    // creates the database with NewDatabaseBtn; the Cancel row aborts instead.
    pilot.on(QStringLiteral("ModellPropFrm"), [&](QWidget* w) {
        auto* location = child<widgets::ButtonEdit>(w, "AutoDBBtnEdit1");
        location->selectAll();
        QTest::keyClicks(location, database);
        QTest::keyClicks(child<widgets::ButtonEdit>(w, "AutoDBBtnEdit2"), ws.backups);
        QTest::keyClicks(child<widgets::DBEdit>(w, "DBEdit1"), QStringLiteral(" Two"));
        // An initial version typed here becomes the model's; its first version row stays 0/0.
        auto* version = child<widgets::DBEdit>(w, "VersionEdit");
        version->selectAll();
        QTest::keyClicks(version, QStringLiteral("3"));
        if (ok) {
            click(w, "NewDatabaseBtn");
            click(w, "OkBtn");
        } else {
            click(w, "AbortBtn");
        }
        return true;
    });
    QTest::mouseClick(login->NewButton, Qt::LeftButton);
    // The same single reminder is shown whether the properties were confirmed or aborted.
    QCOMPARE(prompts.messages.value(0), QStringLiteral("Dont forget to complete your User-data"));
    QCOMPARE(prompts.messages.size(), 1);

    // The user and version rows stay whatever became of the model row.
    QCOMPARE(ws.count(QStringLiteral("select count(*) from modelluser where usrname = 'SYSDBA' and adminr = 10")), 1);
    // The version row stays at 0/0 even when the model row is created at version 3.
    QCOMPARE(ws.count(QStringLiteral("select count(*) from modelversion where version = 0 and revision = 0")), 1);
    if (ok) {
        // Confirming leads on to the backup form. The new database is then connected and its
        // backup is named from the file name with its space kept: "new model_3_0.gbk".
        QCOMPARE(pilot.seen, (QStringList{"ModellPropFrm", "IBBackupForm"}));
        QCOMPARE(ws.count(QStringLiteral("select count(*) from tibmodell where modellname = 'New Modell Two' "
                                         "and version = 3 and revision = 0")),
                 1);
        QVERIFY(IbMasterDM->DefaultDatabase->connected());
        QCOMPARE(IbMasterDM->DefaultDatabase->param(fb::Connection::PathParam), database);
        QVERIFY(login->okBtn->isEnabled());
        // The backup goes on after the form, so the test waits for it before checking the file.
        TProcess::WaitForUnwatched();
        QVERIFY(QFileInfo(ws.backups + QStringLiteral("new model_3_0.gbk")).size() > 0);
    } else {
        // Aborting leaves no model row and no connection.
        QCOMPARE(pilot.seen, QStringList{"ModellPropFrm"});
        QCOMPARE(ws.count(QStringLiteral("select count(*) from tibmodell")), 0);
        QVERIFY(!IbMasterDM->DefaultDatabase->connected());
        QVERIFY(!login->okBtn->isEnabled());
    }
}

void TestLogin::newVersionBacksUpUnderTheNameRule()
{
    ui::ScriptedPrompts prompts;
    Workspace ws;
    // The current version is 0/1. New Version moves the model row to 1/0, adds a 1/0 version row
    // and makes it the grid's current record.
    const int id = ws.addModel(QStringLiteral("Sales"), {{"SYSDBA", 10}}, {{0, 0}, {0, 1}}, {0, 1});
    auto login = connectedLogin(QStringLiteral("SYSDBA"));
    ModalPilot pilot;
    pilotBackupAndRestore(pilot);
    QTest::mouseClick(login->NewVersionButton, Qt::LeftButton);
    QCOMPARE(pilot.seen, QStringList{"IBBackupForm"});
    QCOMPARE(ws.modelVersion(id), QStringLiteral("1/0"));
    QCOMPARE(ws.count(QStringLiteral("select count(*) from modelversion where version = 1 and revision = 0")), 1);
    QVERIFY(IbMasterDM->DefaultDatabase->connected());
    QVERIFY(login->okBtn->isEnabled());
    QCOMPARE(IbMasterDM->ModellVersion->FieldByName(QStringLiteral("VERSION"))->AsInteger(), 1);
    // The backup runs on without the dialog; it is the version it replaces.
    TProcess::WaitForUnwatched();
    // The backup carries the replaced version's numbers, so 0/1 gives target_0_1.gbk.
    const QString backup = ws.backups + QStringLiteral("target_0_1.gbk");
    QVERIFY(QFileInfo(backup).size() > 0);
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join('\n')));
}

void TestLogin::newRevisionIsFiledUnderTheSelectedVersion()
{
    ui::ScriptedPrompts prompts;
    Workspace ws;
    // Rows newest first are 2/2, 2/1, 2/0, 1/0, so 1/0 is grid row 3.
    const int id = ws.addModel(QStringLiteral("Sales"), {{"SYSDBA", 10}}, {{1, 0}, {2, 0}, {2, 1}, {2, 2}}, {2, 2});
    auto login = connectedLogin(QStringLiteral("SYSDBA"));
    clickRow(login->ModellVersionGrid, 3); // 1/0
    ModalPilot pilot;
    QTest::mouseClick(login->NewRevButton, Qt::LeftButton);
    QVERIFY(pilot.seen.isEmpty()); // no backup
    QCOMPARE(ws.count(QStringLiteral("select count(*) from modelversion where version = 1 and revision = 3")), 1);
    // With 2/2 current and 1/0 selected, the new revision row and the model row are both 1/3. No
    // backup is taken, so the backup folder stays empty.
    QCOMPARE(ws.modelVersion(id), QStringLiteral("1/3"));
    QVERIFY(IbMasterDM->DefaultDatabase->connected());
    QVERIFY(login->okBtn->isEnabled());
    QVERIFY(QDir(ws.backups).isEmpty());
}

void TestLogin::deleteRemovesTheModelRow()
{
    ui::ScriptedPrompts prompts;
    Workspace ws;
    const int first = ws.addModel(QStringLiteral("A first"), {{"SYSDBA", 10}}, {{0, 0}}, {0, 0});
    ws.addModel(QStringLiteral("B second"), {{"SYSDBA", 10}}, {{0, 0}}, {0, 0});
    auto login = connectedLogin(QStringLiteral("SYSDBA"));
    // The first model is opened before deleting, so the test can check that deleting closes the
    // target.
    QTest::mouseClick(login->OpenButton, Qt::LeftButton);
    QVERIFY(login->okBtn->isEnabled());
    // "A first" is expected at grid row 0.
    clickRow(login->wwDBGrid1, 0);
    // Asked first, naming the model; No keeps it and the open target.
    prompts.confirmAnswers = {false};
    QTest::mouseClick(login->DeleteButton, Qt::LeftButton);
    // The warning names the model. Answering No keeps both rows and the open target.
    QCOMPARE(prompts.warnings,
             QStringList{QStringLiteral("Delete the model A first with its versions, users, change protocol, "
                                        "submodels and diagrams? This cannot be undone.")});
    QCOMPARE(ws.count(QStringLiteral("select count(*) from tibmodell")), 2);
    QVERIFY(IbMasterDM->DefaultDatabase->connected());
    prompts.confirmAnswers = {true};
    QTest::mouseClick(login->DeleteButton, Qt::LeftButton);
    QCOMPARE(ws.count(QStringLiteral("select count(*) from tibmodell where modellid = %1").arg(first)), 0);
    QCOMPARE(ws.count(QStringLiteral("select count(*) from tibmodell")), 1);
    QCOMPARE(login->wwDBGrid1->model()->rowCount(), 1);
    // After the delete, the grid lists only the other model and the target is closed. OK and Edit
    // are off, while Open stays available for the remaining model.
    QVERIFY(!IbMasterDM->DefaultDatabase->connected());
    QVERIFY(!login->okBtn->isEnabled());
    QVERIFY(!login->EditModellButton->isEnabled());
    QVERIFY(login->OpenButton->isEnabled());
}

void TestLogin::deleteNeedsTheRightToChangeTheModel()
{
    ui::ScriptedPrompts prompts;
    Workspace ws;
    // The rights value 4 is what the refusal message calls read only. The other model belongs to
    // SOMEONE and is not listed for SYSDBA.
    ws.addModel(QStringLiteral("Read"), {{"SYSDBA", 4}}, {{0, 0}}, {0, 0});
    ws.addModel(QStringLiteral("Theirs"), {{"SOMEONE", 10}}, {{0, 0}}, {0, 0});
    auto login = connectedLogin(QStringLiteral("SYSDBA"));
    // The login lists only the user's own models: the read-only one.
    QCOMPARE(login->wwDBGrid1->model()->rowCount(), 1);
    prompts.confirmAnswers = {true};
    QTest::mouseClick(login->DeleteButton, Qt::LeftButton);
    // Delete is refused with a message before any question is asked, and both model rows stay.
    QCOMPARE(prompts.messages,
             QStringList{QStringLiteral("SYSDBA may not delete the model Read: the user's rights are read only.")});
    QVERIFY(prompts.questions.isEmpty());
    QCOMPARE(ws.count(QStringLiteral("select count(*) from tibmodell")), 2);
}

void TestLogin::newVersionIsListedFirst()
{
    ui::ScriptedPrompts prompts;
    Workspace ws;
    ws.addModel(QStringLiteral("Sales"), {{"SYSDBA", 10}}, {{0, 0}}, {0, 0});
    auto login = connectedLogin(QStringLiteral("SYSDBA"));
    ModalPilot pilot;
    pilotBackupAndRestore(pilot);
    // New Version starts a backup that runs on, which is waited for before New Revision adds 1/1.
    // The grid then lists the newest first, with row 0 current.
    QTest::mouseClick(login->NewVersionButton, Qt::LeftButton);
    TProcess::WaitForUnwatched();
    QTest::mouseClick(login->NewRevButton, Qt::LeftButton);
    QAbstractItemModel* rows = login->ModellVersionGrid->model();
    QStringList listed;
    for (int r = 0; r < rows->rowCount(); ++r)
        listed << rows->index(r, 0).data().toString() + QLatin1Char('/') + rows->index(r, 1).data().toString();
    QCOMPARE(listed, (QStringList{QStringLiteral("1/1"), QStringLiteral("1/0"), QStringLiteral("0/0")}));
    QCOMPARE(login->ModellVersionGrid->currentIndex().row(), 0);
}

void TestLogin::rightsDecideTheTargetLogin_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("rights");
    QTest::addColumn<int>("scriptResult");
    // Rights below 5 open the target read only, so READER's script fails with -1 and WRITER's
    // succeeds with 0.
    QTest::newRow("read only") << "READER" << 4 << -1;
    QTest::newRow("normal") << "WRITER" << 7 << 0;
}

void TestLogin::rightsDecideTheTargetLogin()
{
    QFETCH(QString, user);
    QFETCH(int, rights);
    QFETCH(int, scriptResult);
    ui::ScriptedPrompts prompts;
    Workspace ws;
    ws.addModel(QStringLiteral("Sales"), {{user, rights}}, {{0, 0}}, {0, 0});
    {
        // Both may create tables: what stops the reader is the read-only login.
        auto c = EmbeddedConnection(ws.target);
        c->connect();
        RunSql(*c, QStringLiteral("GRANT CREATE TABLE TO PUBLIC;"));
        c->disconnect();
    }
    auto login = connectedLogin(user);
    QTest::mouseClick(login->OpenButton, Qt::LeftButton);
    QVERIFY(IbMasterDM->DefaultDatabase->connected());
    // The read-only flag of the target connection follows rights < 5, and CurrentRights takes the
    // listed user's value.
    QCOMPARE(IbMasterDM->DefaultDatabase->readOnly(), rights < 5);
    QCOMPARE(CurrentRights, rights);
    const QStringList sql{QStringLiteral("CREATE TABLE CHANGED_BY_%1 (ID INTEGER);").arg(user)};
    const int result = IbMasterDM->RunScript(&sql);
    // LastScriptError may be null after a successful script; the error text is then empty.
    const QString error = IbMasterDM->LastScriptError() ? IbMasterDM->LastScriptError()->text() : QString();
    QVERIFY2(result == scriptResult, qPrintable(error));
    if (result != 0)
        QVERIFY2(error.contains(QStringLiteral("read-only")), qPrintable(error));
    // The table CHANGED_BY_<user> is found only when the script returned 0, so CHANGED_BY_WRITER
    // exists and CHANGED_BY_READER does not.
    QCOMPARE(ws.tables(QStringLiteral("CHANGED_BY_%1").arg(user)), scriptResult == 0 ? 1 : 0);
}

void TestLogin::editPropertiesUsesTheLoggedInUsersRights()
{
    ui::ScriptedPrompts prompts;
    Workspace ws;
    // ADMIN has rights 10 but SYSDBA logs in with 4, so the dialogs must use the logged-in user's
    // row, not the first one.
    ws.addModel(QStringLiteral("Sales"), {{"ADMIN", 10}, {"SYSDBA", 4}}, {{0, 0}}, {0, 0});
    auto login = connectedLogin(QStringLiteral("SYSDBA"));
    ModalPilot pilot;
    bool versionReadOnly = false;
    bool rightsEnabled = true;
    int visits = 0;
    pilot.on(QStringLiteral("ModellPropFrm"), [&](QWidget* w) {
        // On the first visit, the version and revision edits are read and User is clicked. The
        // pilot offers the properties window again after the user administration closes, and the
        // second visit aborts.
        if (visits++ == 0) {
            versionReadOnly = child<widgets::DBEdit>(w, "VersionEdit")->isReadOnly()
                && child<widgets::DBEdit>(w, "RevisionEdit")->isReadOnly();
            click(w, "UserBtn");
            return false; // back here once the user administration closed
        }
        click(w, "AbortBtn");
        return true;
    });
    pilot.on(QStringLiteral("FrmUserAdmin"), [&](QWidget* w) {
        rightsEnabled = child<widgets::DBRadioGroup>(w, "MdAdminCheck")->isEnabled();
        click(w, "BitBtn1");
        return true;
    });
    QTest::mouseClick(login->EditModellButton, Qt::LeftButton);
    // The properties window is seen twice around the user administration. CurrentRights is 4, the
    // rights group was disabled, and after the abort tibModell is back in Browse state.
    QCOMPARE(pilot.seen, (QStringList{"ModellPropFrm", "FrmUserAdmin", "ModellPropFrm"}));
    QVERIFY(versionReadOnly);
    QCOMPARE(CurrentRights, 4);
    QVERIFY(!rightsEnabled);
    QCOMPARE(IbMasterDM->tibModell->State(), data::DataSetState::Browse);
}

void TestLogin::showModelLogin_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("cancel") << false;
    QTest::newRow("open and OK") << true;
}

void TestLogin::showModelLogin()
{
    QFETCH(bool, open);
    ui::ScriptedPrompts prompts;
    Workspace ws;
    ws.addModel(QStringLiteral("Sales"), {{"SYSDBA", 10}}, {{0, 0}}, {0, 0});
    // The repository connection is opened before the modal login. The cancel row shows it closed
    // afterwards, together with the target and the relations.
    IbMasterDM->IBModellConnection->connect();
    ModalPilot pilot;
    // The open path types only the user name, then Connect, Open and OK inside the modal dialog.
    pilot.on(QStringLiteral("FrmLoginMD"), [open](QWidget* w) {
        if (!open) {
            click(w, "AbortBtn");
            return true;
        }
        QTest::keyClicks(child<QLineEdit>(w, "UserNameEdit"), QStringLiteral("SYSDBA"));
        click(w, "ConnectModellBtn");
        click(w, "OpenButton");
        click(w, "okBtn");
        return true;
    });
    // ShowModelLogin returns true only when a model was opened and OK clicked. The target
    // connection, the repository connection and the relations are then all active; after a cancel,
    // all three are closed.
    QCOMPARE(ShowModelLogin(), open);
    QCOMPARE(IbMasterDM->DefaultDatabase->connected(), open);
    QCOMPARE(IbMasterDM->IBModellConnection->connected(), open);
    QCOMPARE(RelationsDM->Relations->Active(), open);
}

int main(int argc, char** argv)
{
    // The application object must exist before any widget is created. The exit code is non-zero
    // when any check failed.
    ui::Application app(argc, argv);
    TestLogin test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_login.moc"
