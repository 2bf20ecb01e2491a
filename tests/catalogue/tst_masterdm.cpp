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
const char* kTarget = "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40));\n"
                      "CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, CUSTOMER_ID INTEGER,\n"
                      "  CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER (ID));\n";

QStringList script(std::initializer_list<const char*> l)
{
    QStringList out;
    for (const char* s : l)
        out << QString::fromLatin1(s);
    return out;
}

int tables(const Session& s, const char* name)
{
    return CountIn(s.targetPath, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = '%1'")
                                     .arg(QString::fromLatin1(name)));
}
} // namespace

class TestMasterDM : public QObject {
    Q_OBJECT
private slots:
    void checkOnlyCommitsNothing();
    void failingMiddleStatementRollsBackAll();
    void closeTargetWithAndWithoutReopen();
    void scriptErrorsGoToTheEditorWhileAsked();
    void readOnlyUserCannotChangeTheSchema();
    void gbakAvailability_data();
    void gbakAvailability();
    void maxRevisionAndVersionPosting();
    void recordChangeWritesOneProtocolRow();
};

void TestMasterDM::checkOnlyCommitsNothing()
{
    Session s(QString::fromLatin1(kTarget));
    const QStringList sql = script({"CREATE TABLE CHECKED (ID INTEGER);", "CREATE INDEX IX_CHECKED ON CHECKED (ID);"});
    QCOMPARE(IbMasterDM->RunScript(&sql, true, false, false), 0);
    QCOMPARE(tables(s, "CHECKED"), 0);
    QVERIFY(!IbMasterDM->ScriptConnection->connected());
    // Without checkOnly the same script is committed, and the catalogue sees it.
    QCOMPARE(IbMasterDM->RunScript(&sql, false, false, false), 0);
    QCOMPARE(tables(s, "CHECKED"), 1);
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("CHECKED")));
    // No script given: the executor's text runs again (and fails now: the table exists).
    QCOMPARE(IbMasterDM->RunScript(nullptr, false, false, false), -1);
}

void TestMasterDM::failingMiddleStatementRollsBackAll()
{
    Session s(QString::fromLatin1(kTarget));
    const QStringList sql = script({"CREATE TABLE FIRST_ONE (ID INTEGER);", "CREATE TABLE BROKEN (ID INTEGR);",
                                    "CREATE TABLE LAST_ONE (ID INTEGER);"});
    QCOMPARE(IbMasterDM->RunScript(&sql, false, false, true), -1);
    QCOMPARE(tables(s, "FIRST_ONE"), 0);
    QCOMPARE(tables(s, "LAST_ONE"), 0);
    QVERIFY(IbMasterDM->LastScriptError().has_value());
    QVERIFY(IbMasterDM->LastScriptError()->text().contains(QStringLiteral("INTEGR")));
    QVERIFY(IbMasterDM->DefaultDatabase->connected());
}

void TestMasterDM::closeTargetWithAndWithoutReopen()
{
    Session s(QString::fromLatin1(kTarget));
    const QStringList drop = script({"ALTER TABLE ORDERS DROP CONSTRAINT FK_ORDERS_CUSTOMER;"});
    QCOMPARE(IbMasterDM->RunScript(&drop, false, true, false), 0);
    QVERIFY(!IbMasterDM->DefaultDatabase->connected());
    QVERIFY(!RelationsDM->Relations->Active());

    const QStringList add = script({"ALTER TABLE ORDERS ADD CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) "
                                    "REFERENCES CUSTOMER (ID);"});
    QCOMPARE(IbMasterDM->RunScript(&add, false, true, true), 0);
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
    QCOMPARE(IbMasterDM->RunScript(&sql, true, false, false), -1);
    ScriptErrorToEditor = false;
    QVERIFY(!windows.scriptErrors.isEmpty());
    for (const fb::Error& e : windows.scriptErrors)
        QVERIFY(!e.errorCodeLines().isEmpty());
    const fb::Error& error = windows.scriptErrors.last();
    const QStringList messages = error.messages();
    QVERIFY2(messages.join(QLatin1Char('|')).contains(QStringLiteral("line 3, column 1")), qPrintable(messages.join(QLatin1Char('|'))));
    QVERIFY(!error.sqlMessages().isEmpty());
    QCOMPARE(error.sqlText(), QStringLiteral("SELEC 1 FROM RDB$DATABASE"));
    QCOMPARE(tables(s, "OK_ONE"), 0);
    // Not asked: the editor hears nothing and the script still answers -1.
    windows.scriptErrors.clear();
    QCOMPARE(IbMasterDM->RunScript(&sql, true, false, false), -1);
    QVERIFY(windows.scriptErrors.isEmpty());
}

void TestMasterDM::readOnlyUserCannotChangeTheSchema()
{
    Session s(QString::fromLatin1(kTarget), false);
    IbMasterDM->ScriptConnection->disconnect();
    s.connectTarget(QStringLiteral("READER"), 4);
    const QStringList sql = script({"CREATE TABLE NOT_ALLOWED (ID INTEGER);"});
    QCOMPARE(IbMasterDM->RunScript(&sql, false, false, false), -1);
    QCOMPARE(tables(s, "NOT_ALLOWED"), 0);
}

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
        IbMasterDM->IBModellConnectionAfterConnect();
    } else {
        c->connect();
    }
    QCOMPARE(GbakAvailable, available);
    DestroyDataModules();
    QDir::setCurrent(previous);
}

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
    m->ModellVersion->Insert();
    QCOMPARE(m->ModellVersion->FieldByName(QStringLiteral("MODELLID"))->AsInteger(),
             m->tibModell->FieldByName(QStringLiteral("MODELLID"))->AsInteger());
    m->ModellVersion->FieldByName(QStringLiteral("VERSION"))->setAsInteger(1);
    m->ModellVersion->FieldByName(QStringLiteral("REVISION"))->setAsInteger(3);
    m->ModellVersion->Post();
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

void TestMasterDM::recordChangeWritesOneProtocolRow()
{
    Session s(QString::fromLatin1(kTarget), false);
    s.addModel(QStringLiteral("M"), QStringLiteral("ADMIN"), 10);
    CurrentUser = QStringLiteral("ADMIN");
    IbMasterDM->RecordChange(120, QStringLiteral("ORDERS"), QStringLiteral("FK_X"), QString(),
                             QStringLiteral("ALTER TABLE ORDERS ADD ...\r\n"), QStringLiteral("ALTER TABLE ORDERS DROP CONSTRAINT FK_X"));
    QCOMPARE(CountIn(s.repositoryPath,
                     QStringLiteral("select count(*) from modellchange where aktion = 120 and version = 0 and revision = 0 "
                                    "and usrname = 'ADMIN' and aenderung is not null and fieldrel = 'FK_X'")),
             1);
    QCOMPARE(IbMasterDM->ModellChangen->RecordCount(), 1);
}

QTEST_GUILESS_MAIN(TestMasterDM)
#include "tst_masterdm.moc"
