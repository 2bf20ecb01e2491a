// The master data module: scripts, backup availability, versions, script errors.
#include "Session.h"
#include "catalogue/DMRelations.h"
#include "mainwindow/Startup.h"
#include "repository/AppSettings.h"
#include "repository/DMIbMaster.h"
#include "repository/RepositoryCreator.h"
#include "repository/WindowCalls.h"

#include <QtTest>

using namespace testsupport;

namespace {
// Two tables joined by a single-column foreign key; several tests drop this constraint and add it
// back.
const char* kTarget = "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40));\n"
                      "CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, CUSTOMER_ID INTEGER,\n"
                      "  CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER (ID));\n";

// Turns C string literals into a script list, with one element per script line. Error positions
// therefore count these elements as lines.
QStringList script(std::initializer_list<const char*> l)
{
    QStringList out;
    for (const char* s : l)
        out << QString::fromLatin1(s);
    return out;
}

// Table NT with two rows, plus sequence G, which starts at 0. Tests treat "still two rows" and "G
// still 0" as proof that a script changed nothing. The COMMIT puts the table creation in a
// transaction of its own before the inserts use the table.
const char* kRows = "CREATE TABLE NT (ID INTEGER, NOPE INTEGER);\nCOMMIT;\n"
                    "INSERT INTO NT VALUES (1, 1);\nINSERT INTO NT VALUES (2, 2);\n"
                    "CREATE SEQUENCE G;\n";

// Counts rdb$relations rows in the target whose name matches exactly, so the result is 0 or 1. The
// name is pasted into the query text, so only plain upper-case names are passed in.
int tables(const Session& s, const char* name)
{
    return CountIn(s.targetPath, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = '%1'")
                                     .arg(QString::fromLatin1(name)));
}
} // namespace

// Tests for the master data module: running scripts, check-only mode, error reporting, model
// rights, versions and teardown order.
class TestMasterDM : public QObject {
    Q_OBJECT
private slots:
    void checkOnlyCommitsNothing();
    void failingMiddleStatementRollsBackAll();
    void closeTargetWithAndWithoutReopen();
    void scriptErrorsGoToTheEditorWhileAsked();
    void readOnlyUserCannotChangeTheSchema();
    void scriptsRunOnTheOpenModel_data();
    void scriptsRunOnTheOpenModel();
    void gbakAvailability_data();
    void gbakAvailability();
    void maxRevisionAndVersionPosting();
    void recordChangeWritesOneProtocolRow();
    void nulCharacterRunsNothing();
    void checkNeverChangesTheDatabase();
    void oddTerminatorIsAnError_data();
    void oddTerminatorIsAnError();
    void readOnlyUserCannotMoveSequences_data();
    void readOnlyUserCannotMoveSequences();
    void disconnectAfterPostingModelRows();
    void transactionsGoBeforeTheirConnections();
};

// With checkOnly, the statements run but nothing is committed, and the script connection is left
// disconnected afterwards.
void TestMasterDM::checkOnlyCommitsNothing()
{
    Session s(QString::fromLatin1(kTarget));
    const QStringList sql = script({"CREATE TABLE CHECKED (ID INTEGER);", "CREATE INDEX IX_CHECKED ON CHECKED (ID);"});
    QCOMPARE(IbMasterDM->RunScript(&sql, {.checkOnly = true}), 0);
    QCOMPARE(tables(s, "CHECKED"), 0);
    // The catalogue is not asked to reopen, yet the located row below shows that a committed
    // script makes the new table visible.
    QVERIFY(!IbMasterDM->ScriptConnection->connected());
    // Without checkOnly the same script is committed, and the catalogue sees it.
    QCOMPARE(IbMasterDM->RunScript(&sql), 0);
    QCOMPARE(tables(s, "CHECKED"), 1);
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("CHECKED")));
    // No script given: the executor's text runs again (and fails now: the table exists).
    QCOMPARE(IbMasterDM->RunScript(nullptr), -1);
}

// A failure anywhere rolls back the whole script, including the statement that came before it. The
// error, naming the bad type INTEGR, stays available from LastScriptError, and the target stays
// connected.
void TestMasterDM::failingMiddleStatementRollsBackAll()
{
    Session s(QString::fromLatin1(kTarget));
    const QStringList sql = script({"CREATE TABLE FIRST_ONE (ID INTEGER);", "CREATE TABLE BROKEN (ID INTEGR);",
                                    "CREATE TABLE LAST_ONE (ID INTEGER);"});
    QCOMPARE(IbMasterDM->RunScript(&sql, {.reopenCatalogue = true}), -1);
    QCOMPARE(tables(s, "FIRST_ONE"), 0);
    QCOMPARE(tables(s, "LAST_ONE"), 0);
    QVERIFY(IbMasterDM->LastScriptError().has_value());
    QVERIFY(IbMasterDM->LastScriptError()->text().contains(QStringLiteral("INTEGR")));
    QVERIFY(IbMasterDM->DefaultDatabase->connected());
}

// closeTarget alone leaves both the target and the catalogue closed. Adding reopenCatalogue
// reconnects the target and reopens the catalogue, so the restored foreign key can be read back
// through kind 2.
void TestMasterDM::closeTargetWithAndWithoutReopen()
{
    Session s(QString::fromLatin1(kTarget));
    const QStringList drop = script({"ALTER TABLE ORDERS DROP CONSTRAINT FK_ORDERS_CUSTOMER;"});
    QCOMPARE(IbMasterDM->RunScript(&drop, {.closeTarget = true}), 0);
    QVERIFY(!IbMasterDM->DefaultDatabase->connected());
    QVERIFY(!RelationsDM->Relations->Active());

    const QStringList add = script({"ALTER TABLE ORDERS ADD CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) "
                                    "REFERENCES CUSTOMER (ID);"});
    QCOMPARE(IbMasterDM->RunScript(&add, {.closeTarget = true, .reopenCatalogue = true}), 0);
    QVERIFY(IbMasterDM->DefaultDatabase->connected());
    QVERIFY(RelationsDM->Relations->Active());
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("ORDERS")));
    RelationsDM->SelectConstraintKind(2);
    QCOMPARE(RelationsDM->RelationConstraints->FieldByName(QStringLiteral("RDB$CONSTRAINT_NAME"))->AsString(),
             QStringLiteral("FK_ORDERS_CUSTOMER"));
}

void TestMasterDM::scriptErrorsGoToTheEditorWhileAsked()
{
    Session s(QString::fromLatin1(kTarget));
    ScriptedWindowCalls windows;
    const QStringList sql = script({"CREATE TABLE OK_ONE (ID INTEGER);", "", "SELEC 1 FROM RDB$DATABASE;"});
    ScriptErrorToEditor = true;
    QCOMPARE(IbMasterDM->RunScript(&sql, {.checkOnly = true}), -1);
    // The flag is global, so it is cleared right away to keep later calls from sending their
    // errors to the editor.
    ScriptErrorToEditor = false;
    QVERIFY(!windows.scriptErrors.isEmpty());
    for (const fb::Error& e : windows.scriptErrors)
        QVERIFY(!e.errorCodeLines().isEmpty());
    const fb::Error& error = windows.scriptErrors.last();
    const QStringList messages = error.messages();
    QVERIFY2(messages.join(QLatin1Char('|')).contains(QStringLiteral("line 3, column 1")), qPrintable(messages.join(QLatin1Char('|'))));
    QVERIFY(!error.sqlMessages().isEmpty());
    // The SQL text reported by the error has no trailing semicolon.
    QCOMPARE(error.sqlText(), QStringLiteral("SELEC 1 FROM RDB$DATABASE"));
    // OK_ONE is never created, because checkOnly commits nothing even for the statements that
    // succeeded.
    QCOMPARE(tables(s, "OK_ONE"), 0);
    // Not asked: the editor hears nothing and the script still answers -1.
    windows.scriptErrors.clear();
    QCOMPARE(IbMasterDM->RunScript(&sql, {.checkOnly = true}), -1);
    QVERIFY(windows.scriptErrors.isEmpty());
}

void TestMasterDM::readOnlyUserCannotChangeTheSchema()
{
    Session s(QString::fromLatin1(kTarget), false);
    // Disconnecting first makes the next script connect again, this time with the READER login set
    // below.
    IbMasterDM->ScriptConnection->disconnect();
    s.connectTarget(QStringLiteral("READER"), 4);
    const QStringList sql = script({"CREATE TABLE NOT_ALLOWED (ID INTEGER);"});
    QCOMPARE(IbMasterDM->RunScript(&sql), -1);
    QCOMPARE(tables(s, "NOT_ALLOWED"), 0);
}

// Each row decides whether a script runs on database A before the session switches to database B.
void TestMasterDM::scriptsRunOnTheOpenModel_data()
{
    QTest::addColumn<bool>("scriptFirst");
    // A script on A first leaves nothing behind; opening the catalogues alone already
    // holds the script connection open (a constraint query reads through it).
    QTest::newRow("catalogues only on A") << false;
    QTest::newRow("a script on A first") << true;
}

// Open on model A, then on model B in the same session: every script after that
// changes B, never A.
void TestMasterDM::scriptsRunOnTheOpenModel()
{
    // The second database gets a table, ELSEWHERE, that A does not have, so the reopened catalogue
    // shows which database is current.
    QFETCH(bool, scriptFirst);
    Session s(QString::fromLatin1(kTarget));
    const QString other = s.folder.file(QStringLiteral("other.fdb"));
    CreateDatabase(other, QStringLiteral("CREATE TABLE ELSEWHERE (ID INTEGER);"));
    // Opening the catalogues alone has already connected the script connection.
    QVERIFY(IbMasterDM->ScriptConnection->connected());
    if (scriptFirst) {
        const QStringList onA = script({"CREATE TABLE ON_A (ID INTEGER);"});
        QCOMPARE(IbMasterDM->RunScript(&onA), 0);
        QCOMPARE(tables(s, "ON_A"), 1);
    }

    fb::Connection* target = IbMasterDM->DefaultDatabase;
    target->disconnect();
    // The script connection let go of A with the target.
    QVERIFY(!IbMasterDM->ScriptConnection->connected());
    // Only the target's path changes; the script connection is not set up here and must pick up
    // the new path itself.
    target->setParam(fb::Connection::PathParam, other);
    target->connect();
    IbMasterDM->OpenAllCatalogues();
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("ELSEWHERE")));

    const QStringList sql = script({"CREATE TABLE NEW_ONE (ID INTEGER);"});
    // The script lands in the other database and leaves A untouched, and the script connection now
    // carries the other database's path.
    QCOMPARE(IbMasterDM->RunScript(&sql, {.reopenCatalogue = true}), 0);
    QCOMPARE(CountIn(other, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'NEW_ONE'")), 1);
    QCOMPARE(tables(s, "NEW_ONE"), 0);
    QCOMPARE(IbMasterDM->ScriptConnection->param(fb::Connection::PathParam), other);

    // Parameters changed while both stay connected: the next script follows them too.
    target->setParam(fb::Connection::PathParam, s.targetPath);
    const QStringList back = script({"CREATE TABLE BACK_ON_A (ID INTEGER);"});
    QCOMPARE(IbMasterDM->RunScript(&back), 0);
    // BACK_ON_A appears in A and not in the other database, although neither connection was closed
    // by hand.
    QCOMPARE(tables(s, "BACK_ON_A"), 1);
    QCOMPARE(CountIn(other, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'BACK_ON_A'")), 0);
}

// Each row gives the repository path, whether access goes through a server, and whether gbak
// should be available. Only the exact file name with local access counts as available.
void TestMasterDM::gbakAvailability_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("available");
    QTest::newRow("exact name") << "Modell.gdb" << false << true;
    QTest::newRow("other case") << "modell.gdb" << false << false;
    QTest::newRow("with a folder") << "./Modell.gdb" << false << false;
    QTest::newRow("through a server") << "Modell.gdb" << true << false;
}

// Two repository files whose names differ only in case are created in a temporary folder that
// becomes the current directory, so relative paths resolve there. GbakAvailable is set to the
// opposite of the expected value first, so the check proves the connect step wrote it. The old
// current directory is restored at the end.
void TestMasterDM::gbakAvailability()
{
    QFETCH(QString, path);
    QFETCH(bool, server);
    QFETCH(bool, available);
    TempFolder dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    repository::CreateRepository(dir.file(QStringLiteral("Modell.gdb")), QStringLiteral("SYSDBA"), QStringLiteral("x"));
    repository::CreateRepository(dir.file(QStringLiteral("modell.gdb")), QStringLiteral("SYSDBA"), QStringLiteral("x"));
    settings::SetRepositoryPath(path);
    CreateDataModules();
    auto* c = IbMasterDM->IBModellConnection;
    GbakAvailable = !available;
    if (server) {
        // A server resolves names itself; the rule looks only at protocol and PATH.
        c->setProtocol(fb::Protocol::TcpIp);
        c->setParam(fb::Connection::ServerParam, QStringLiteral("localhost"));
        // For the server row nothing actually connects; the after-connect handler is called
        // directly to apply the rule.
        IbMasterDM->IBModellConnectionAfterConnect();
    } else {
        c->connect();
    }
    QCOMPARE(GbakAvailable, available);
    DestroyDataModules();
    QDir::setCurrent(previous);
}

// A new model has version 0 with its single revision 0. A version that has no revision rows also
// gives a maximum revision of 0.
void TestMasterDM::maxRevisionAndVersionPosting()
{
    Session s(QString::fromLatin1(kTarget), false);
    s.addModel(QStringLiteral("M"), QStringLiteral("ADMIN"), 10);
    auto* m = IbMasterDM;
    QCOMPARE(m->GetMaxRevision(), 0); // version 0 has the one revision 0
    // A version without revision rows.
    m->tibModell->Edit();
    m->tibModell->FieldByName(QStringLiteral("VERSION"))->setAsInteger(5);
    m->tibModell->Post();
    QCOMPARE(m->GetMaxRevision(), 0);

    // Posting a version while the model row is in edit: values set, model row not posted.
    m->tibModell->Edit();
    m->tibModell->FieldByName(QStringLiteral("MODELLNAME"))->setAsString(QStringLiteral("Renamed"));
    // A new version row takes its MODELLID from the current model row.
    m->ModellVersion->Insert();
    QCOMPARE(m->ModellVersion->FieldByName(QStringLiteral("MODELLID"))->AsInteger(),
             m->tibModell->FieldByName(QStringLiteral("MODELLID"))->AsInteger());
    m->ModellVersion->FieldByName(QStringLiteral("VERSION"))->setAsInteger(1);
    m->ModellVersion->FieldByName(QStringLiteral("REVISION"))->setAsInteger(3);
    m->ModellVersion->Post();
    // Posting a version while the model row is in edit copies VERSION and REVISION into the edit
    // buffer only. The rename and the new version reach the repository together when the model row
    // itself is posted.
    QCOMPARE(m->tibModell->State(), data::DataSetState::Edit);
    QCOMPARE(m->tibModell->FieldByName(QStringLiteral("REVISION"))->AsInteger(), 3);
    QCOMPARE(CountIn(s.repositoryPath, QStringLiteral("select count(*) from tibmodell where modellname = 'Renamed'")), 0);
    m->tibModell->Post();
    QCOMPARE(CountIn(s.repositoryPath,
                     QStringLiteral("select count(*) from tibmodell where modellname = 'Renamed' and version = 1 and revision = 3")),
             1);
    QCOMPARE(m->GetMaxRevision(), 3);
    // In browse state a posted version is written to the model row at once.
    m->ModellVersion->Insert();
    m->ModellVersion->FieldByName(QStringLiteral("VERSION"))->setAsInteger(2);
    m->ModellVersion->FieldByName(QStringLiteral("REVISION"))->setAsInteger(0);
    m->ModellVersion->Post();
    QCOMPARE(CountIn(s.repositoryPath, QStringLiteral("select count(*) from tibmodell where version = 2 and revision = 0")), 1);
    QCOMPARE(m->ModellVersion->FieldByName(QStringLiteral("VERSION"))->AsInteger(), 2); // newest first
}

// One RecordChange call writes exactly one modellchange row. The query expects CreateForeignKey to
// be stored as action 120, along with the new model's version and revision 0, CurrentUser as the
// user name, and the object name in fieldrel.
void TestMasterDM::recordChangeWritesOneProtocolRow()
{
    Session s(QString::fromLatin1(kTarget), false);
    s.addModel(QStringLiteral("M"), QStringLiteral("ADMIN"), 10);
    CurrentUser = QStringLiteral("ADMIN");
    IbMasterDM->RecordChange(ActionCode::CreateForeignKey, QStringLiteral("ORDERS"), QStringLiteral("FK_X"), QString(),
                             QStringLiteral("ALTER TABLE ORDERS ADD ...\r\n"), QStringLiteral("ALTER TABLE ORDERS DROP CONSTRAINT FK_X"));
    QCOMPARE(CountIn(s.repositoryPath,
                     QStringLiteral("select count(*) from modellchange where aktion = 120 and version = 0 and revision = 0 "
                                    "and usrname = 'ADMIN' and aenderung is not null and fieldrel = 'FK_X'")),
             1);
    QCOMPARE(IbMasterDM->ModellChangen->RecordCount(), 1);
}

void TestMasterDM::nulCharacterRunsNothing()
{
    Session s(QString::fromLatin1(kRows));
    // The NUL character sits in the middle of the statement. The script is rejected as a whole, so
    // NT keeps both of its rows.
    const QStringList sql{QStringLiteral("DELETE FROM NT") + QChar(0) + QStringLiteral(" WHERE NOPE = 2;")};
    QCOMPARE(IbMasterDM->RunScript(&sql), -1);
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from nt")), 2);
    QVERIFY(IbMasterDM->LastScriptError().has_value());
    QVERIFY(IbMasterDM->LastScriptError()->text().contains(QStringLiteral("NUL")));
}

// Under checkOnly even an explicit COMMIT inside the script commits nothing: neither table appears
// and the DELETE is undone. The real run then deletes both NT rows.
void TestMasterDM::checkNeverChangesTheDatabase()
{
    Session s(QString::fromLatin1(kRows));
    const QStringList sql = script({"CREATE TABLE CK_A (ID INTEGER);", "DELETE FROM NT;", "COMMIT;",
                                    "CREATE TABLE CK_B (ID INTEGER);"});
    QCOMPARE(IbMasterDM->RunScript(&sql, {.checkOnly = true}), 0);
    QCOMPARE(tables(s, "CK_A"), 0);
    QCOMPARE(tables(s, "CK_B"), 0);
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from nt")), 2);
    // The same script run for real commits as it says.
    QCOMPARE(IbMasterDM->RunScript(&sql), 0);
    QCOMPARE(tables(s, "CK_A"), 1);
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from nt")), 0);
}

void TestMasterDM::oddTerminatorIsAnError_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QString>("position");
    QTest::newRow("quote") << QStringList{"SET TERM ' ;", "CREATE TABLE BAD_1 (ID INTEGER)'"}
                           << QStringLiteral("line 1, column 10");
    QTest::newRow("comment") << QStringList{"SET TERM -- ;", "DELETE FROM NT;", "CREATE TABLE BAD_2 (ID INTEGER);"}
                             << QStringLiteral("line 1, column 10");
}

void TestMasterDM::oddTerminatorIsAnError()
{
    QFETCH(QStringList, sql);
    QFETCH(QString, position);
    Session s(QString::fromLatin1(kRows));
    QCOMPARE(IbMasterDM->RunScript(&sql), -1);
    QVERIFY(IbMasterDM->LastScriptError().has_value());
    QVERIFY2(IbMasterDM->LastScriptError()->text().contains(position),
             qPrintable(IbMasterDM->LastScriptError()->text()));
    // Neither table exists and NT still has two rows, so nothing after the rejected SET TERM ran,
    // not even the DELETE.
    QCOMPARE(tables(s, "BAD_1") + tables(s, "BAD_2"), 0);
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from nt")), 2);
}

// Statements that move G, whether directly, through a GEN_ID step (including the computed step 76
// + 1), through NEXT VALUE, inside a block or through dynamic SQL, are refused, and so is DDL. A
// zero-step GEN_ID and SQL text inside a string literal are allowed.
void TestMasterDM::readOnlyUserCannotMoveSequences_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("result");
    QTest::newRow("SET GENERATOR") << "SET GENERATOR G TO 77;" << -1;
    QTest::newRow("ALTER SEQUENCE") << "ALTER SEQUENCE G RESTART WITH 77;" << -1;
    QTest::newRow("GEN_ID step") << "SELECT GEN_ID(G, 76 + 1) FROM RDB$DATABASE;" << -1;
    QTest::newRow("NEXT VALUE FOR") << "SELECT NEXT VALUE FOR G FROM RDB$DATABASE;" << -1;
    QTest::newRow("in a block") << "EXECUTE BLOCK AS DECLARE X BIGINT; BEGIN X = GEN_ID(G, 77); END;" << -1;
    QTest::newRow("dynamic SQL") << "EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT 'SET GENERATOR G TO 77'; END;" << -1;
    QTest::newRow("DDL") << "COMMENT ON TABLE NT IS 'x';" << -1;
    // Reading is what a read-only user may do.
    QTest::newRow("GEN_ID read") << "SELECT GEN_ID(G, 0) FROM RDB$DATABASE;" << 0;
    QTest::newRow("a name in a string") << "SELECT 'SET GENERATOR G TO 77' FROM RDB$DATABASE;" << 0;
}

void TestMasterDM::readOnlyUserCannotMoveSequences()
{
    QFETCH(QString, statement);
    QFETCH(int, result);
    Session s(QString::fromLatin1(kRows), false);
    // The server would let this user do all of it: only the model's rights say no.
    s.connectTarget(QStringLiteral("SYSDBA"), 4);
    const QStringList sql{statement};
    QCOMPARE(IbMasterDM->RunScript(&sql), result);
    if (result != 0)
        QVERIFY2(IbMasterDM->LastScriptError()->text().startsWith(QStringLiteral("A read-only user")),
                 qPrintable(IbMasterDM->LastScriptError()->text()));
    // In every row G is still 0 afterwards, whether the statement was refused or allowed.
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select gen_id(g, 0) from rdb$database")), 0);
}

void TestMasterDM::disconnectAfterPostingModelRows()
{
    // What the login's New does, then Connect again: the posts leave write
    // statements behind that die with their queries while the repository closes.
    Session s(QString::fromLatin1(kTarget), false);
    // Adding the model posts rows to the repository. After disconnecting, tibModell is closed, and
    // after reconnecting it reads back the one model row.
    s.addModel(QStringLiteral("M"), QStringLiteral("ADMIN"), 10);
    IbMasterDM->IBModellConnection->disconnect();
    QVERIFY(!IbMasterDM->IBModellConnection->connected());
    QVERIFY(!IbMasterDM->tibModell->Active());
    IbMasterDM->IBModellConnection->connect();
    IbMasterDM->tibModell->Open();
    QCOMPARE(IbMasterDM->tibModell->RecordCount(), 1);
}

// Records each object's name in the order the objects are destroyed. A script runs first so that
// the script connection and transaction are in use. indexOf gives -1 for a name that is missing,
// which would still pass the order checks, so the count of five confirms that every object was
// destroyed.
void TestMasterDM::transactionsGoBeforeTheirConnections()
{
    Session s(QString::fromLatin1(kTarget));
    QStringList gone;
    for (QObject* o : std::initializer_list<QObject*>{IbMasterDM->IBModellConnection, IbMasterDM->IbModellTransaction,
                                                      IbMasterDM->ScriptConnection, IbMasterDM->ScriptTransaction,
                                                      IbMasterDM->DefaultDatabase})
        QObject::connect(o, &QObject::destroyed, [&gone, name = o->objectName()] { gone << name; });
    const QStringList sql = script({"CREATE TABLE T1 (ID INTEGER);"});
    QCOMPARE(IbMasterDM->RunScript(&sql), 0);
    DestroyDataModules();
    QVERIFY(gone.indexOf(QStringLiteral("IbModellTransaction")) < gone.indexOf(QStringLiteral("IBModellConnection")));
    QVERIFY(gone.indexOf(QStringLiteral("ScriptTransaction")) < gone.indexOf(QStringLiteral("ScriptConnection")));
    QCOMPARE(gone.size(), 5);
}

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestMasterDM)
#include "tst_masterdm.moc"
