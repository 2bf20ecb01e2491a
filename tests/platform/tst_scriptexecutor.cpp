// Running multi-statement scripts in one transaction on a real database.
#include "TestSupport.h"
#include "platform/fb/ScriptExecutor.h"

#include <QtTest>

using namespace testsupport;

class TestScriptExecutor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void runsTermBlocksCommentsAndStrings();
    void failingMiddleStatementCanBeRolledBack();
    void errorPositionIsScriptRelative();
    void swallowedErrorStopsTheRun();
    void quietRunNeverThrows();
    void lockConflictBecomesAnError();

private:
    int count(const QString& sql);
    std::unique_ptr<TempFolder> m_dir;
    std::unique_ptr<fb::Connection> m_connection;
    QString m_path;
};

void TestScriptExecutor::init()
{
    m_dir = std::make_unique<TempFolder>();
    m_path = m_dir->file(QStringLiteral("script.fdb"));
    CreateDatabase(m_path);
    m_connection = EmbeddedConnection(m_path);
    m_connection->connect();
}

void TestScriptExecutor::cleanup()
{
    m_connection.reset();
    m_dir.reset();
}

int TestScriptExecutor::count(const QString& sql)
{
    m_connection->refresh(true);
    fb::Statement st(m_connection.get(), m_connection->defaultTransaction());
    st.prepare(sql);
    st.execute();
    return st.fetch() ? st.value(0).toInt() : -1;
}

void TestScriptExecutor::runsTermBlocksCommentsAndStrings()
{
    fb::Transaction tr(m_connection.get());
    fb::ScriptExecutor script(m_connection.get(), &tr);
    script.setSql({
        QStringLiteral("SET SQL DIALECT 3;"),
        QStringLiteral("/* a comment; with a terminator */"),
        QStringLiteral("CREATE TABLE T (ID INTEGER, TXT VARCHAR(40)); -- trailing; comment"),
        QStringLiteral("\f"),
        QStringLiteral("SET TERM #;"),
        QStringLiteral("CREATE PROCEDURE P (X INTEGER) RETURNS (Y INTEGER) AS"),
        QStringLiteral("BEGIN"),
        QStringLiteral("  Y = X * 2;"),
        QStringLiteral("  SUSPEND;"),
        QStringLiteral("END#"),
        QStringLiteral("SET TERM ;#"),
        QStringLiteral("COMMIT;"),
        QStringLiteral("INSERT INTO T VALUES (1, 'a;b -- not a comment');"),
        QStringLiteral("INSERT INTO \"T\" VALUES ((SELECT Y FROM P(21)), '/* no comment */');"),
    });
    QVERIFY(script.execute());
    QVERIFY(tr.commit());
    QCOMPARE(count(QStringLiteral("select count(*) from t where txt = 'a;b -- not a comment'")), 1);
    QCOMPARE(count(QStringLiteral("select id from t where txt = '/* no comment */'")), 42);
}

void TestScriptExecutor::failingMiddleStatementCanBeRolledBack()
{
    fb::Transaction tr(m_connection.get());
    fb::ScriptExecutor script(m_connection.get(), &tr);
    script.setSql({QStringLiteral("CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY);"),
                   QStringLiteral("CREATE TABLE B (ID INTEGR);"),
                   QStringLiteral("CREATE TABLE C (ID INTEGER);")});
    QVERIFY_THROWS_EXCEPTION(fb::Error, script.execute());
    QCOMPARE(script.failedStatement(), 1);
    QVERIFY(script.lastError().has_value());
    QVERIFY(script.lastError()->text().contains(QStringLiteral("INTEGR")));
    QCOMPARE(script.lastError()->sqlText(), QStringLiteral("CREATE TABLE B (ID INTEGR)"));
    QVERIFY(tr.inTransaction());
    tr.rollback();
    QCOMPARE(count(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name in ('A','B','C')")), 0);
}

void TestScriptExecutor::errorPositionIsScriptRelative()
{
    fb::Transaction tr(m_connection.get());
    fb::ScriptExecutor script(m_connection.get(), &tr);
    // The second statement starts on line 3, column 3; its token error is at its line 1, column 8.
    script.setSql({QStringLiteral("SELECT 1 FROM RDB$DATABASE;"), QString(),
                   QStringLiteral("  SELECT FROM RDB$DATABASE;")});
    QVERIFY(!script.executeQuietly());
    const QString text = script.lastError()->messages().join(QLatin1Char('\n'));
    QVERIFY2(text.contains(QStringLiteral("line 3, column 10")), qPrintable(text));
    tr.rollback();
}

void TestScriptExecutor::swallowedErrorStopsTheRun()
{
    QStringList seen;
    m_connection->onError = [&](const fb::Error& e, bool& raise) {
        seen << e.sqlText();
        raise = false;
    };
    fb::Transaction tr(m_connection.get());
    fb::ScriptExecutor script(m_connection.get(), &tr);
    script.setSql({QStringLiteral("CREATE TABLE X1 (ID INTEGR);"), QStringLiteral("CREATE TABLE X2 (ID INTEGER);")});
    QVERIFY(!script.execute());
    QCOMPARE(seen, QStringList{QStringLiteral("CREATE TABLE X1 (ID INTEGR)")});
    QCOMPARE(script.failedStatement(), 0);
    tr.commit();
    QCOMPARE(count(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'X2'")), 0);
    QVERIFY(m_connection->onError); // the caller's handler is back in place
}

void TestScriptExecutor::quietRunNeverThrows()
{
    fb::Transaction tr(m_connection.get());
    fb::ScriptExecutor script(m_connection.get(), &tr);
    script.setSql({QStringLiteral("DROP TABLE NOT_THERE;")});
    QVERIFY(!script.executeQuietly());
    QVERIFY(script.lastError().has_value());
}

void TestScriptExecutor::lockConflictBecomesAnError()
{
    RunSql(*m_connection, QStringLiteral("CREATE TABLE E (ID INTEGER);\nCOMMIT;\nINSERT INTO E VALUES (1);"));
    // A second attachment holds the row in an open transaction.
    auto other = EmbeddedConnection(m_path);
    other->connect();
    fb::Transaction holder(other.get());
    fb::Statement hold(other.get(), &holder);
    hold.prepare(QStringLiteral("update e set id = 2"));
    hold.execute();

    fb::Transaction tr(m_connection.get());
    tr.setLockTimeout(1);
    fb::ScriptExecutor script(m_connection.get(), &tr);
    script.setSql({QStringLiteral("UPDATE E SET ID = 3;")});
    QVERIFY(!script.executeQuietly());
    QVERIFY2(script.lastError()->text().contains(QStringLiteral("lock")), qPrintable(script.lastError()->text()));
    tr.rollback();
    holder.rollback();
}

QTEST_GUILESS_MAIN(TestScriptExecutor)
#include "tst_scriptexecutor.moc"
