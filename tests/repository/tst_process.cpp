// The process runner and the backup, restore and wait windows with a real gbak on
// real databases.
#include "Pilot.h"
#include "TestSupport.h"
#include "mainwindow/Startup.h"
#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbStatement.h"
#include "platform/ui/Application.h"
#include "platform/ui/Process.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/ButtonEdit.h"
#include "repository/BackupInterbaseFrm.h"
#include "repository/DMIbMaster.h"
#include "repository/MDLoginFrm.h"
#include "repository/RestoreInterbaseFrm.h"
#include "repository/WaitRestore.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace testsupport;

namespace {

// Counts the rdb$relations rows with that exact name: 1 if the table exists, 0 if not, -1 if the
// query returns no row. Firebird stores unquoted table names in upper case, so callers pass
// upper-case names.
int tableCount(const QString& path, const QString& table)
{
    auto c = EmbeddedConnection(path);
    c->connect();
    fb::Statement st(c.get(), c->defaultTransaction());
    st.prepare(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = '%1'").arg(table));
    st.execute();
    const int n = st.fetch() ? st.value(0).toInt() : -1;
    st.closeCursor();
    c->disconnect();
    return n;
}

// Makes a backup with gbak directly through QProcess, apart from TProcess. The restore test needs
// a known file, and this waits up to 60 seconds and expects exit code 0.
void gbakBackup(const QString& database, const QString& backup)
{
    QProcess p;
    p.start(fb::FindUtility(QStringLiteral("gbak")), {QStringLiteral("-b"), database, backup});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
}

// Clicks OK in the wait window once the tool has ended and keeps what it showed.
void pilotWaitWindow(ModalPilot& pilot, QString& shown)
{
    // Until EndButton is enabled the handler does nothing and returns false.
    pilot.on(QStringLiteral("WaitRestoreFormular"), [&shown](QWidget* w) {
        auto* end = child<QPushButton>(w, "EndButton");
        if (!end->isEnabled())
            return false;
        // The message text is read before the End click, which closes the window.
        shown = child<QPlainTextEdit>(w, "Messages")->toPlainText();
        QTest::mouseClick(end, Qt::LeftButton);
        return true;
    });
}

} // namespace

class TestProcess : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void reportsExitCodeAndOutput_data();
    void reportsExitCodeAndOutput();
    void argumentsKeepBlanksAndEnvironmentArrives();
    void programThatCannotStartIsReported();
    void watchedProcessIgnoresChangesAndStopKillsIt();
    void unwatchedProcessRunsOn();
    void unwatchedFailureIsShown();

    void backupRunsGbak_data();
    void backupRunsGbak();
    void credentialsTravelInTheEnvironment();
    void missingFileNames_data();
    void missingFileNames();
    void backupThatCannotStartDoesNotWait();
    void waitingBackupThatFailsSaysSo();
    void restoreSwitches();
    void restoreReplacesTheDatabase();
    void restoreThatFailsShowsTheToolsOutput();
    void restoreThatCannotStartEndsTheWait();

private:
    // A fresh temporary folder for each test function, created in init and removed in cleanup.
    std::unique_ptr<TempFolder> m_folder;
};

void TestProcess::init()
{
    m_folder = std::make_unique<TempFolder>();
    // Clears the global session state left by the previous test.
    ResetSession();
}

void TestProcess::cleanup()
{
    // Waits for processes still running after their component was destroyed before the folder is
    // removed. unwatchedProcessRunsOn, for one, writes a file into the folder after its component
    // is gone.
    TProcess::WaitForUnwatched();
    m_folder.reset();
}

void TestProcess::reportsExitCodeAndOutput_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("success") << "echo started; exit 0" << 0;
    // One row writes to standard output and the other to standard error. Output() must hold
    // either, so it collects both streams.
    QTest::newRow("failure") << "echo broken >&2; exit 3" << 3;
}

void TestProcess::reportsExitCodeAndOutput()
{
    QFETCH(QString, script);
    QFETCH(int, exitCode);
    TProcess process;
    process.setAppName(QStringLiteral("/bin/sh"));
    process.setArguments({QStringLiteral("-c"), script});
    // With poNoteExit the component follows the process: Active stays true while it runs and
    // OnFinished reports the exit code.
    process.setWaitOptions(poNoteExit);
    QList<int> codes;
    int idle = 0;
    process.OnFinished = [&](TProcess* sender, int code) {
        QCOMPARE(sender, &process);
        codes << code;
    };
    process.OnIdle = [&](TProcess*) { ++idle; };
    process.Start();
    QVERIFY(process.Active());
    // OnIdle has already run once when Start returns, so it is called during Start and not later
    // from the event loop.
    QCOMPARE(idle, 1);
    QVERIFY(process.Idle());
    // QTRY_COMPARE keeps the event loop running until the exit is noticed, up to five seconds by
    // default.
    QTRY_COMPARE(codes.size(), 1);
    QCOMPARE(codes.first(), exitCode);
    QVERIFY(!process.Active());
    QVERIFY(process.Output().contains(exitCode == 0 ? QStringLiteral("started") : QStringLiteral("broken")));
}

void TestProcess::argumentsKeepBlanksAndEnvironmentArrives()
{
    TProcess process;
    process.setAppName(QStringLiteral("/bin/sh"));
    // With sh -c, "sh" fills $0, so "$@" is exactly the two arguments after it. Each is printed
    // followed by '|', then PROBE, so the output shows whether the blank-containing name stayed
    // one argument.
    process.setArguments({QStringLiteral("-c"), QStringLiteral("printf '%s|' \"$@\"; printf '%s' \"$PROBE\""),
                          QStringLiteral("sh"), QStringLiteral("a file with blanks.gdb"), QStringLiteral("-NT")});
    process.setEnvironment({{QStringLiteral("PROBE"), QStringLiteral("from the environment")}});
    process.setWaitOptions(poNoteExit);
    bool finished = false;
    process.OnFinished = [&](TProcess*, int) { finished = true; };
    process.Start();
    QTRY_VERIFY(finished);
    QCOMPARE(process.Output(), QStringLiteral("a file with blanks.gdb|-NT|from the environment"));
}

void TestProcess::programThatCannotStartIsReported()
{
    TProcess process;
    // A path in the empty test folder, so the program cannot be started.
    process.setAppName(m_folder->file(QStringLiteral("no-such-tool")));
    process.setWaitOptions(poNoteExit);
    QString reason;
    bool finished = false;
    process.OnStartError = [&](TProcess*, const QString& text) { reason = text; };
    process.OnFinished = [&](TProcess*, int) { finished = true; };
    process.Start();
    // OnStartError runs during Start itself, with a text that names the program.
    QVERIFY(reason.contains(QStringLiteral("no-such-tool")));
    QVERIFY(!process.Active());
    QVERIFY(!process.Idle());
    QCoreApplication::processEvents();
    // A start failure does not also raise OnFinished, even after pending events are processed.
    QVERIFY(!finished);
}

void TestProcess::watchedProcessIgnoresChangesAndStopKillsIt()
{
    const QString marker = m_folder->file(QStringLiteral("still-running"));
    TProcess process;
    process.setAppName(QStringLiteral("/bin/sh"));
    // The 30-second sleep keeps the process running for the whole test; it only ends by being
    // killed.
    process.setArguments({QStringLiteral("-c"), QStringLiteral("sleep 30; touch '%1'").arg(marker)});
    process.setWaitOptions(poNoteExit | poForceExit);
    bool finished = false;
    process.OnFinished = [&](TProcess*, int) { finished = true; };
    process.Start();
    QVERIFY(process.Active());
    // While the process is active, each setter is ignored: the command line stays empty, and the
    // program and options keep their values.
    process.setCommandLine(QStringLiteral("changed"));
    process.setAppName(QStringLiteral("/bin/false"));
    process.setWaitOptions({});
    QCOMPARE(process.CommandLine(), QString());
    QCOMPARE(process.AppName(), QStringLiteral("/bin/sh"));
    QCOMPARE(process.WaitOptions(), TProcessOptions(poNoteExit | poForceExit));
    // With poForceExit, Stop kills the process instead of leaving it running unwatched, and
    // OnFinished does not fire.
    process.Stop();
    QVERIFY(!process.Active());
    QCOMPARE(TProcess::UnwatchedCount(), 0); // killed, not left running
    QCoreApplication::processEvents();
    QVERIFY(!finished);
    // Idle again: the settings can be changed.
    process.setCommandLine(QStringLiteral("changed"));
    QCOMPARE(process.CommandLine(), QStringLiteral("changed"));
}

void TestProcess::unwatchedProcessRunsOn()
{
    const QString marker = m_folder->file(QStringLiteral("written later"));
    {
        TProcess process;
        process.setAppName(QStringLiteral("/bin/sh"));
        // Without wait options Start does not follow the process: Active is false but Idle is
        // true. Destroying the component leaves the process running, counted as unwatched.
        process.setArguments({QStringLiteral("-c"), QStringLiteral("sleep 1; echo done > \"$1\""), QStringLiteral("sh"), marker});
        process.Start();
        QVERIFY(!process.Active());
        QVERIFY(process.Idle());
    } // the component is gone; the process is not
    QCOMPARE(TProcess::UnwatchedCount(), 1);
    // Returns once every unwatched process has ended; the marker written after the one-second
    // sleep shows it waited.
    TProcess::WaitForUnwatched();
    QCOMPARE(TProcess::UnwatchedCount(), 0);
    QVERIFY(QFileInfo::exists(marker));
}

void TestProcess::unwatchedFailureIsShown()
{
    // Nobody waits for it, but a failure must not go unnoticed.
    ui::ScriptedPrompts prompts;
    {
        TProcess process;
        process.setAppName(QStringLiteral("/bin/sh"));
        process.setArguments({QStringLiteral("-c"), QStringLiteral("echo cannot write the backup; exit 2")});
        process.Start();
    }
    // The failure surfaces as a message only once the unwatched process has ended, which is why
    // the count is checked after waiting.
    TProcess::WaitForUnwatched();
    QCOMPARE(prompts.messages.size(), 1);
    QVERIFY(prompts.messages.first().contains(QStringLiteral("exit code 2")));
    QVERIFY(prompts.messages.first().contains(QStringLiteral("cannot write the backup")));
}

void TestProcess::backupRunsGbak_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("switches");
    QTest::newRow("no box") << QStringList{} << " -NT";
    // The switches come out in the form's own order, not in the order the boxes were checked:
    // Verbose before Transportable still gives " -T -V". With no box checked, the switches are "
    // -NT".
    QTest::newRow("transportable and verbose") << QStringList{"CheckVerbose", "CheckTransportable"} << " -T -V";
    QTest::newRow("every box") << QStringList{"CheckTransportable", "CheckMetadata", "CheckGarbage", "CheckLibo",
                                              "CheckChecksum", "CheckVerbose"}
                               << " -T -M -G -L -IG -V";
}

void TestProcess::backupRunsGbak()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, switches);
    ui::ScriptedPrompts prompts;
    // Blanks in both paths: each stays one argument.
    QDir().mkpath(m_folder->file(QStringLiteral("Back up")));
    const QString database = m_folder->file(QStringLiteral("my data.gdb"));
    const QString backup = m_folder->file(QStringLiteral("Back up/my data_1_0.gbk"));
    CreateDatabase(database, QStringLiteral("CREATE TABLE KEPT (ID INTEGER);"));

    TIBBackupForm form;
    form.AutoBtnEdit1->setText(database);
    form.AutoBtnEdit2->setText(backup);
    form.Process->setWaitOptions(poNoteExit);
    // With Waiting set, the click returns only after gbak has ended; the checks on ExitCode and
    // the backup file rely on that.
    form.Waiting = true;
    for (const QString& name : boxes)
        form.findChild<QCheckBox*>(name)->setChecked(true);
    form.show();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);

    QCOMPARE(form.Switches(), switches);
    // Switches() starts with a blank, so the command line has two blanks before the first switch,
    // for example "…my data_1_0.gbk  -NT".
    QCOMPARE(form.Process->CommandLine(), database + " " + backup + " " + switches);
    if (boxes.isEmpty())
        QVERIFY(form.Process->CommandLine().endsWith(backup + "  -NT"));
    // The arguments keep each path whole and split only the switches, dropping the empty piece the
    // leading blank leaves.
    QCOMPARE(form.Process->ProgramArguments(),
             QStringList({database, backup}) + switches.split(' ', Qt::SkipEmptyParts));
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(!form.Waiting);
    QCOMPARE(form.ExitCode, 0);
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join('\n')));
    QVERIFY(QFileInfo(backup).size() > 0);
    if (boxes.contains("CheckVerbose"))
        QVERIFY(form.Output->toPlainText().contains(QStringLiteral("gbak:")));
}

void TestProcess::credentialsTravelInTheEnvironment()
{
    ui::ScriptedPrompts prompts;
    const QString database = m_folder->file(QStringLiteral("a.gdb"));
    CreateDatabase(database);
    // The password goes to gbak as ISC_PASSWORD in the process environment; the checks below
    // confirm it appears neither on the command line nor in any argument.
    LoginPassword = QStringLiteral("s3cret-pw");
    TIBBackupForm form;
    form.AutoBtnEdit1->setText(database);
    form.AutoBtnEdit2->setText(m_folder->file(QStringLiteral("a_0_0.gbk")));
    form.Process->setWaitOptions(poNoteExit);
    form.Waiting = true;
    form.show();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(form.Process->Environment().value(QStringLiteral("ISC_PASSWORD")), LoginPassword);
    QVERIFY(!form.Process->CommandLine().contains(LoginPassword));
    for (const QString& argument : form.Process->ProgramArguments())
        QVERIFY(!argument.contains(LoginPassword));
    QCOMPARE(form.ExitCode, 0);
}

void TestProcess::missingFileNames_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("emptyDatabase");
    QTest::newRow("backup without backup file") << false << false;
    QTest::newRow("backup without database") << false << true;
    QTest::newRow("restore without backup file") << true << false;
    QTest::newRow("restore without database") << true << true;
}

void TestProcess::missingFileNames()
{
    QFETCH(bool, restore);
    QFETCH(bool, emptyDatabase);
    ui::ScriptedPrompts prompts;
    // The two rows swap which name is empty: without the database flag, the backup name is empty
    // and the database name is set.
    const QString database = emptyDatabase ? QString() : m_folder->file(QStringLiteral("x.gdb"));
    const QString backup = emptyDatabase ? m_folder->file(QStringLiteral("x.gbk")) : QString();
    std::unique_ptr<QDialog> form;
    TProcess* process = nullptr;
    QPushButton* ok = nullptr;
    if (restore) {
        auto* f = new TIBRestoreForm;
        f->DataFileEdit->setText(database);
        f->BackupFileEdit->setText(backup);
        process = f->Process;
        ok = f->BitBtn1;
        form.reset(f);
    } else {
        auto* f = new TIBBackupForm;
        f->AutoBtnEdit1->setText(database);
        f->AutoBtnEdit2->setText(backup);
        process = f->Process;
        ok = f->BitBtn1;
        form.reset(f);
    }
    form->show();
    QTest::mouseClick(ok, Qt::LeftButton);
    // Both forms report the same text word for word, leading blank included.
    QCOMPARE(prompts.messages, QStringList{QStringLiteral(" Need Data File and Backup File to perform restore")});
    QVERIFY(form->isVisible());
    QCOMPARE(form->result(), 0);
    // Idle() false and no unwatched process show that nothing was started.
    QVERIFY(!process->Idle()); // nothing was started
    QCOMPARE(TProcess::UnwatchedCount(), 0);
}

void TestProcess::backupThatCannotStartDoesNotWait()
{
    ui::ScriptedPrompts prompts;
    TIBBackupForm form;
    // ToolName points at a program that does not exist. The click returns at once, clears Waiting,
    // sets ExitCode to -1 and shows one message.
    form.ToolName = m_folder->file(QStringLiteral("no-such-gbak"));
    form.AutoBtnEdit1->setText(m_folder->file(QStringLiteral("x.gdb")));
    form.AutoBtnEdit2->setText(m_folder->file(QStringLiteral("x.gbk")));
    form.Process->setWaitOptions(poNoteExit);
    form.Waiting = true;
    form.show();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton); // returns: nothing to wait for
    QVERIFY(!form.Waiting);
    QCOMPARE(form.ExitCode, -1);
    QCOMPARE(prompts.messages.size(), 1);
    QVERIFY(prompts.messages.first().contains(QStringLiteral("could not be started")));
}

void TestProcess::waitingBackupThatFailsSaysSo()
{
    ui::ScriptedPrompts prompts;
    TIBBackupForm form;
    // missing.gdb is never created, so gbak fails with a positive exit code. The one message must
    // start with "The backup failed" and name the database.
    form.AutoBtnEdit1->setText(m_folder->file(QStringLiteral("missing.gdb")));
    form.AutoBtnEdit2->setText(m_folder->file(QStringLiteral("missing_0_0.gbk")));
    form.Process->setWaitOptions(poNoteExit);
    form.Waiting = true;
    form.show();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QVERIFY(form.ExitCode > 0);
    QCOMPARE(prompts.messages.size(), 1);
    QVERIFY2(prompts.messages.first().startsWith(QStringLiteral("The backup failed")), qPrintable(prompts.messages.first()));
    QVERIFY2(prompts.messages.first().contains(QStringLiteral("missing.gdb")), qPrintable(prompts.messages.first()));
}

void TestProcess::restoreSwitches()
{
    TIBRestoreForm form;
    // Every switch is followed by a blank, and "-C -REP " is the default.
    QCOMPARE(form.Switches(), QStringLiteral("-C -REP "));
    for (QCheckBox* box : form.OptionsGroup->findChildren<QCheckBox*>())
        box->setChecked(true);
    QCOMPARE(form.Switches(), QStringLiteral("-C -REP -O -K -I -NO -V "));
    form.CheckReplace->setChecked(false);
    form.CheckCommit->setChecked(false);
    // Unchecking Replace and Commit removes -REP and -O; every other checked box keeps its switch.
    QCOMPARE(form.Switches(), QStringLiteral("-C -K -I -NO -V "));
}

void TestProcess::restoreReplacesTheDatabase()
{
    ui::ScriptedPrompts prompts;
    const QString database = m_folder->file(QStringLiteral("target db.gdb"));
    const QString backup = m_folder->file(QStringLiteral("target db_0_0.gbk"));
    CreateDatabase(database, QStringLiteral("CREATE TABLE OLD_ONE (ID INTEGER);"));
    // The backup holds only OLD_ONE. NEW_ONE is added to the database afterwards, so after a
    // replacing restore it must be gone.
    gbakBackup(database, backup);
    {
        auto c = EmbeddedConnection(database);
        c->connect();
        RunSql(*c, QStringLiteral("CREATE TABLE NEW_ONE (ID INTEGER);"));
        c->disconnect();
    }
    // The program's own target connection holds the file open: the restore lets go of it.
    CreateDataModules();
    // The connection opened here holds the file the restore will replace.
    IbMasterDM->DefaultDatabase->setParam(fb::Connection::PathParam, database);
    IbMasterDM->DefaultDatabase->connect();

    ModalPilot pilot;
    QString shown;
    pilotWaitWindow(pilot, shown);
    TIBRestoreForm form;
    form.BackupFileEdit->setText(backup);
    form.DataFileEdit->setText(database);
    form.show();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);

    // A restore passes the backup file first, then the database, then the switches; the command
    // line keeps the trailing blank from Switches().
    QCOMPARE(form.Process->ProgramArguments(), (QStringList{backup, database, "-C", "-REP"}));
    QCOMPARE(form.Process->CommandLine(), backup + " " + database + " -C -REP ");
    QCOMPARE(pilot.seen, QStringList{QStringLiteral("WaitRestoreFormular")});
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY2(!form.Failed, qPrintable(shown));
    // The restore disconnected the program's own target connection.
    QVERIFY(!IbMasterDM->DefaultDatabase->connected());
    const QStringList lines = shown.split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.first().startsWith(QStringLiteral("Process started at ")));
    // The wait window frames gbak's output with a start line and an end line, "endet" spelled as
    // the code writes it.
    QVERIFY(lines.last().startsWith(QStringLiteral("Process endet at ")));
    QCOMPARE(tableCount(database, QStringLiteral("OLD_ONE")), 1);
    QCOMPARE(tableCount(database, QStringLiteral("NEW_ONE")), 0);
    QVERIFY(prompts.messages.isEmpty());
    DestroyDataModules();
}

void TestProcess::restoreThatFailsShowsTheToolsOutput()
{
    const QString database = m_folder->file(QStringLiteral("kept.gdb"));
    // STILL_HERE must survive the failed restore, showing the existing database is left untouched
    // when the backup file is missing.
    CreateDatabase(database, QStringLiteral("CREATE TABLE STILL_HERE (ID INTEGER);"));
    ModalPilot pilot;
    QString shown;
    pilotWaitWindow(pilot, shown);
    TIBRestoreForm form;
    form.BackupFileEdit->setText(m_folder->file(QStringLiteral("missing_0_0.gbk")));
    form.DataFileEdit->setText(database);
    form.show();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QVERIFY(form.Failed);
    // The wait window shows gbak's own error output and still writes the end line.
    QVERIFY2(shown.contains(QStringLiteral("gbak")) && shown.contains(QStringLiteral("ERROR")), qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("Process endet at ")));
    QCOMPARE(tableCount(database, QStringLiteral("STILL_HERE")), 1);
}

void TestProcess::restoreThatCannotStartEndsTheWait()
{
    ModalPilot pilot;
    QString shown;
    pilotWaitWindow(pilot, shown);
    TIBRestoreForm form;
    // Even when the tool cannot start, the wait window opens and must be closed by the pilot. It
    // shows the start error and no start line.
    form.ToolName = m_folder->file(QStringLiteral("no-such-gbak"));
    form.BackupFileEdit->setText(m_folder->file(QStringLiteral("x.gbk")));
    form.DataFileEdit->setText(m_folder->file(QStringLiteral("x.gdb")));
    form.show();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton); // returns once the window was closed
    QVERIFY(form.Failed);
    QVERIFY2(shown.contains(QStringLiteral("could not be started")), qPrintable(shown));
    QVERIFY(!shown.contains(QStringLiteral("Process started at")));
}

int main(int argc, char** argv)
{
    // Set before any test, so child processes that inherit this environment, such as the direct
    // gbak run in gbakBackup, get this user name.
    qputenv("ISC_USER", "SYSDBA");
    ui::Application app(argc, argv);
    TestProcess test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_process.moc"
