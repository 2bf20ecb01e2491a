// Scripts and connections when the server goes away: a private server of the
// test's own is killed (SIGKILL) in the middle of a script and started again.
#include "PrivateServer.h"
#include "catalogue/DMRelations.h"
#include "mainwindow/Startup.h"
#include "platform/fb/FbStatement.h"
#include "repository/AppSettings.h"
#include "repository/DMIbMaster.h"
#include "repository/RepositoryCreator.h"

#include <QtTest>

#include <csignal>
#include <thread>

using namespace testsupport;

namespace {

// Each test starts a private server, builds a target from kTarget (NT, LOG and CHILD with a
// foreign key to NT, then two NT rows), creates a repository in a temporary folder, connects the
// default database to the target and opens the catalogues. The tests then SIGKILL the server,
// either from a helper thread while RunScript waits on a row lock or right before a call. They
// restart it and check what RunScript answers, which errors are kept, which connections end closed
// or reconnected, and what reached the target. count() reads results on a connection of its own,
// apart from the data modules.
const char* kTarget = "CREATE TABLE NT (ID INTEGER NOT NULL PRIMARY KEY, NOPE INTEGER);\n"
                      "CREATE TABLE LOG (ID INTEGER);\n"
                      "CREATE TABLE CHILD (ID INTEGER NOT NULL PRIMARY KEY, NT_ID INTEGER,\n"
                      "  CONSTRAINT FK_CHILD_NT FOREIGN KEY (NT_ID) REFERENCES NT (ID));\n"
                      "COMMIT;\n"
                      "INSERT INTO NT VALUES (1, 1);\n"
                      "INSERT INTO NT VALUES (2, 2);\n";

// Opens a new connection for each call and answers the first column of the first row as int, or -1
// when no row comes back; "select nope from nt where id = 1" gives 1 on an untouched target.
int count(const PrivateServer& server, const QString& path, const QString& sql)
{
    auto c = ServerConnection(server.settings(), path);
    fb::Statement st(c.get(), c->defaultTransaction());
    st.prepare(sql);
    st.execute();
    return st.fetch() ? st.value(0).toInt() : -1;
}

} // namespace

// QtTest runs init before and cleanup after each slot, so every test gets a fresh server, target
// and repository.
class TestServerFaults : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lostServerMidScriptAnswersMinusOne();
    void committedScriptAnswersZeroAfterRestart();
    void disconnectReleasesADeadTarget();

private:
    std::unique_ptr<PrivateServer> m_server;
    // Server-side path of the target, used both for direct connections and, through
    // databaseName(), for the default database.
    QString m_target;
    std::unique_ptr<TempFolder> m_folder;
};

void TestServerFaults::init()
{
    m_server = std::make_unique<PrivateServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    m_target = m_server->file(QStringLiteral("target.fdb"));
    // The target script commits its tables before the inserts, so NT row 1 starts with NOPE 1, the
    // value later checks compare against.
    CreateServerDatabase(m_server->settings(), m_target, QString::fromLatin1(kTarget));

    m_folder = std::make_unique<TempFolder>();
    const QString repository = m_folder->file(QStringLiteral("repo.gdb"));
    repository::CreateRepository(repository, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    // The repository is created and its path stored before the data modules exist, so the modell
    // connection opened next has a database to attach to.
    settings::SetRepositoryPath(repository);
    CreateDataModules();
    IbMasterDM->IBModellConnection->connect();
    auto* db = IbMasterDM->DefaultDatabase;
    db->setDatabaseName(m_server->databaseName(m_target));
    db->setParam(fb::Connection::UserNameParam, QStringLiteral("SYSDBA"));
    db->setParam(fb::Connection::PasswordParam, m_server->password());
    db->connect();
    IbMasterDM->OpenAllCatalogues();
    // Baseline: the catalogue sees CHILD before any fault, so later Locate calls show it came
    // back.
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("CHILD")));
}

void TestServerFaults::cleanup()
{
    // The data modules go first, before the server and the folder holding the repository are
    // reset.
    DestroyDataModules();
    m_server.reset();
    m_folder.reset();
}

void TestServerFaults::lostServerMidScriptAnswersMinusOne()
{
    // Another user holds row 1, so the script waits on it when the server dies.
    auto holder = ServerConnection(m_server->settings(), m_target);
    // The holder's own transaction updates row 1 and never commits, so the script's UPDATE of that
    // row blocks on the lock.
    fb::Transaction held(holder.get());
    fb::Statement hold(holder.get(), &held);
    QVERIFY(hold.prepare(QStringLiteral("update nt set nope = 10 where id = 1")));
    QVERIFY(hold.execute());

    const pid_t pid = m_server->pid();
    // After 1.5 s the kill lands while RunScript is waiting on the lock, after the LOG insert has
    // already run inside the script.
    std::thread killer([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ::kill(pid, SIGKILL);
    });
    const QStringList sql{QStringLiteral("INSERT INTO LOG VALUES (1);"),
                          QStringLiteral("UPDATE NT SET NOPE = 3 WHERE ID = 1;")};
    int result = 0;
    try {
        result = IbMasterDM->RunScript(&sql, {.reopenCatalogue = true});
    } catch (const std::exception& e) {
        // The thread is joined before QFAIL returns from the function; destroying a joinable
        // std::thread would call std::terminate.
        killer.join();
        QFAIL(qPrintable(QStringLiteral("RunScript threw: ") + QString::fromUtf8(e.what())));
    }
    killer.join();
    // A lost server must come back as -1, not an exception, leaving an error to read and the
    // script connection closed.
    QCOMPARE(result, -1);
    QVERIFY(IbMasterDM->LastScriptError().has_value());
    QVERIFY(!IbMasterDM->ScriptConnection->connected());

    m_server->kill();
    // The restart gives a live server for the checks below; the data modules still hold
    // attachments from before the kill.
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    // The holder's attachment died with the server; letting it go is quiet.
    hold.unprepare();
    held.end();
    holder.reset();
    // Nothing of the killed script arrived.
    QCOMPARE(count(*m_server, m_target, QStringLiteral("select count(*) from log")), 0);
    // NOPE is still 1: neither the holder's uncommitted 10 nor the script's 3 survived.
    QCOMPARE(count(*m_server, m_target, QStringLiteral("select nope from nt where id = 1")), 1);
    // The next script runs, and brings the catalogue back.
    const QStringList next{QStringLiteral("INSERT INTO LOG VALUES (2);")};
    // With reopenCatalogue the next script reconnects the default database and reopens the
    // catalogue, which the following checks confirm.
    QCOMPARE(IbMasterDM->RunScript(&next, {.reopenCatalogue = true}), 0);
    QVERIFY(IbMasterDM->DefaultDatabase->connected());
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("CHILD")));
    QCOMPARE(count(*m_server, m_target, QStringLiteral("select count(*) from log")), 1);
}

void TestServerFaults::committedScriptAnswersZeroAfterRestart()
{
    m_server->kill();
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    // The target connection still holds the dead attachment: the script itself
    // commits on a fresh one, and its answer says so.
    const QStringList create{QStringLiteral("INSERT INTO LOG VALUES (7);")};
    // Starts at -2, a value RunScript is not expected to answer, so the check shows a real result
    // was assigned.
    int result = -2;
    try {
        result = IbMasterDM->RunScript(&create);
    } catch (const std::exception& e) {
        QFAIL(qPrintable(QStringLiteral("RunScript threw: ") + QString::fromUtf8(e.what())));
    }
    QVERIFY2(result == 0, IbMasterDM->LastScriptError() ? qPrintable(IbMasterDM->LastScriptError()->text()) : "");
    // The answer is 0 and a refresh error is still kept, so success of the script and trouble
    // afterwards are reported separately.
    QVERIFY(IbMasterDM->LastRefreshError().has_value());
    QCOMPARE(count(*m_server, m_target, QStringLiteral("select count(*) from log where id = 7")), 1);
    // The catalogue is back on a live attachment.
    QVERIFY(IbMasterDM->DefaultDatabase->connected());
    QVERIFY(RelationsDM->Relations->Active());
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("CHILD")));
    const QStringList next{QStringLiteral("INSERT INTO LOG VALUES (2);")};
    QCOMPARE(IbMasterDM->RunScript(&next), 0);
    // A second, untroubled script clears the refresh error left by the first.
    QVERIFY(!IbMasterDM->LastRefreshError().has_value());
}

void TestServerFaults::disconnectReleasesADeadTarget()
{
    auto* db = IbMasterDM->DefaultDatabase;
    // Details of details hang off the table catalogue; none may run again while
    // the dead connection closes.
    QVERIFY(RelationsDM->RelationConstraints->Active());
    // The kill comes while the detail datasets are open, so disconnect has to close them over a
    // dead attachment without throwing.
    m_server->kill();
    try {
        db->disconnect();
    } catch (const std::exception& e) {
        QFAIL(qPrintable(QStringLiteral("disconnect threw: ") + QString::fromUtf8(e.what())));
    }
    QVERIFY(!db->connected());
    QVERIFY(!db->connected());
    // The whole catalogue is closed along with the connection, not only the detail datasets.
    QVERIFY(!RelationsDM->Relations->Active());
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    db->connect();
    IbMasterDM->OpenAllCatalogues();
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("CHILD")));
    // After reconnecting and reopening, the detail dataset answers again for CHILD and finds its
    // foreign key.
    RelationsDM->SelectConstraintKind(2);
    QCOMPARE(RelationsDM->RelationConstraints->FieldByName(QStringLiteral("RDB$CONSTRAINT_NAME"))->AsString(),
             QStringLiteral("FK_CHILD_NT"));
}

QTEST_GUILESS_MAIN(TestServerFaults)
#include "tst_serverfaults.moc"
