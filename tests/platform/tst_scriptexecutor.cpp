// Running multi-statement scripts in one transaction on a real database.
#include "TestSupport.h"
#include "platform/fb/ScriptExecutor.h"

#include <QtTest>

using namespace testsupport;

// Each test gets a fresh database file in its own temporary folder, with one embedded connection
// already connected.
class TestScriptExecutor : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after every test function, so no test sees the tables
    // of another.
    void init();
    void cleanup();
    void runsTermBlocksCommentsAndStrings();
    void failingMiddleStatementCanBeRolledBack();
    void errorPositionIsScriptRelative();
    void swallowedErrorStopsTheRun();
    void quietRunNeverThrows();
    void lockConflictBecomesAnError();
    void refusedScriptSendsNothing_data();
    void refusedScriptSendsNothing();
    void checkKeepsOneTransaction();
    void checkRefusesWhatNoRollbackUndoes_data();
    void checkRefusesWhatNoRollbackUndoes();
    void unterminatedLiteralKeepsItsMessage();
    void translatesOnlyPositionsInsideTheStatement_data();
    void translatesOnlyPositionsInsideTheStatement();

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
    // The connection is released before the folder, so the database file is closed before the
    // folder holding it is removed.
    m_connection.reset();
    m_dir.reset();
}

// Returns the first column of the first row as an int, or -1 when the query yields no row at all.
int TestScriptExecutor::count(const QString& sql)
{
    m_connection->refresh(true);
    fb::Statement st(m_connection.get(), m_connection->defaultTransaction());
    st.prepare(sql);
    st.execute();
    return st.fetch() ? st.value(0).toInt() : -1;
}

// The script mixes comments and strings that contain terminators, a form-feed line, a SET TERM
// switch around a procedure body, a COMMIT in the middle and a quoted table name; all of it must
// split into the right statements.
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
    // The second row's ID comes from P(21), where Y = X * 2 = 42.
    QCOMPARE(count(QStringLiteral("select id from t where txt = '/* no comment */'")), 42);
}

void TestScriptExecutor::failingMiddleStatementCanBeRolledBack()
{
    fb::Transaction tr(m_connection.get());
    fb::ScriptExecutor script(m_connection.get(), &tr);
    script.setSql({QStringLiteral("CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY);"),
                   QStringLiteral("CREATE TABLE B (ID INTEGR);"),
                   QStringLiteral("CREATE TABLE C (ID INTEGER);")});
    // The typo INTEGR makes the statement at index 1 fail, counted from 0: A has already run and C
    // is never sent.
    QVERIFY_THROWS_EXCEPTION(fb::Error, script.execute());
    QCOMPARE(script.failedStatement(), 1);
    QVERIFY(script.lastError().has_value());
    QVERIFY(script.lastError()->text().contains(QStringLiteral("INTEGR")));
    // The kept SQL text is the statement without its terminating semicolon.
    QCOMPARE(script.lastError()->sqlText(), QStringLiteral("CREATE TABLE B (ID INTEGR)"));
    // The executor leaves the transaction open after the failure, so the caller chooses; the
    // rollback then removes A as well, leaving none of the three tables.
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
    // The handler swallows the error by setting raise to false; execute then returns false instead
    // of throwing.
    m_connection->onError = [&](const fb::Error& e, bool& raise) {
        seen << e.sqlText();
        raise = false;
    };
    fb::Transaction tr(m_connection.get());
    fb::ScriptExecutor script(m_connection.get(), &tr);
    script.setSql({QStringLiteral("CREATE TABLE X1 (ID INTEGR);"), QStringLiteral("CREATE TABLE X2 (ID INTEGER);")});
    QVERIFY(!script.execute());
    QCOMPARE(seen, QStringList{QStringLiteral("CREATE TABLE X1 (ID INTEGR)")});
    // The run stops at the first statement, so X2 is never sent, and the commit below cannot bring
    // it into existence.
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
    // executeQuietly reports failure through its result and lastError instead of throwing.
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
    // The short lock timeout makes the update give up on the row held by the other attachment
    // instead of waiting for it.
    tr.setLockTimeout(1);
    fb::ScriptExecutor script(m_connection.get(), &tr);
    script.setSql({QStringLiteral("UPDATE E SET ID = 3;")});
    QVERIFY(!script.executeQuietly());
    QVERIFY2(script.lastError()->text().contains(QStringLiteral("lock")), qPrintable(script.lastError()->text()));
    tr.rollback();
    // The holder is rolled back last, releasing its row before cleanup closes the connections.
    holder.rollback();
}

void TestScriptExecutor::refusedScriptSendsNothing_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error");
    // Every script starts with a statement that would be visible after a commit.
    const QString first = QStringLiteral("CREATE TABLE RAN (ID INTEGER);\n");
    QTest::newRow("NUL") << first + QStringLiteral("DELETE FROM NT") + QChar(0) + QStringLiteral(" WHERE NOPE = 2;")
                         << QStringLiteral("The statement holds a NUL character - line 2, column 15");
    // "SET TERM " is 9 characters, so the quote chosen as a terminator is at column 10.
    QTest::newRow("quote as terminator") << first + QStringLiteral("SET TERM ' ;\nCREATE TABLE BAD_1 (ID INTEGER)'")
                                         << QStringLiteral("must not start a comment or a string - line 2, column 10");
    QTest::newRow("comment as terminator")
        << first + QStringLiteral("SET TERM -- ;\nDELETE FROM NT;\nCREATE TABLE BAD_2 (ID INTEGER);")
        << QStringLiteral("must not start a comment or a string - line 2, column 10");
    // "SELECT " takes 7 columns, so the first opening parenthesis is at column 8 and the 1001st at
    // column 8 + 1000 = 1008.
    QTest::newRow("deep nesting") << first + QStringLiteral("SELECT ") + QString(1001, QLatin1Char('(')) + QStringLiteral("1")
            + QString(1001, QLatin1Char(')')) + QStringLiteral(" FROM RDB$DATABASE;")
                                  << QStringLiteral("nested more than 1000 levels deep - line 2, column 1008");
    QTest::newRow("SET TRANSACTION") << first + QStringLiteral("SET TRANSACTION READ WRITE;")
                                     << QStringLiteral("SET TRANSACTION is not allowed - line 2, column 1");
}

void TestScriptExecutor::refusedScriptSendsNothing()
{
    QFETCH(QString, script);
    QFETCH(QString, error);
    RunSql(*m_connection, QStringLiteral("CREATE TABLE NT (ID INTEGER, NOPE INTEGER);\nCOMMIT;\n"
                                         "INSERT INTO NT VALUES (1, 1);\nINSERT INTO NT VALUES (2, 2);"));
    fb::Transaction tr(m_connection.get());
    fb::ScriptExecutor executor(m_connection.get(), &tr);
    // Splitting on newlines gives one list entry per script line, matching the line numbers
    // expected in the error texts.
    executor.setSql(script.split(QLatin1Char('\n')));
    QVERIFY(!executor.executeQuietly());
    QVERIFY(executor.lastError().has_value());
    QVERIFY2(executor.lastError()->text().contains(error), qPrintable(executor.lastError()->text()));
    // The refused statement is the second one, yet the checks below show the first, CREATE TABLE
    // RAN, was not sent either: the whole script is refused before anything reaches the server.
    QCOMPARE(executor.failedStatement(), 1);
    // Had anything been sent, the commit would show it.
    if (tr.inTransaction())
        QVERIFY(tr.commit());
    QCOMPARE(count(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name starting with 'RAN' "
                                  "or rdb$relation_name starting with 'BAD_'")),
             0);
    // Both NT rows remain, so the DELETE in the NUL row never ran.
    QCOMPARE(count(QStringLiteral("select count(*) from nt")), 2);
}

void TestScriptExecutor::checkKeepsOneTransaction()
{
    RunSql(*m_connection,
           QStringLiteral("CREATE TABLE NT (ID INTEGER);\nCREATE SEQUENCE G;\nCOMMIT;\nINSERT INTO NT VALUES (1);"));
    fb::Transaction tr(m_connection.get());
    fb::ScriptExecutor executor(m_connection.get(), &tr);
    // In check-only mode, the script's COMMIT statements do not end tr; it is still open after the
    // run, so one rollback undoes everything the check did.
    executor.setCheckOnly(true);
    // A ROLLBACK goes back to where the check began, as it would in a real run:
    // CK_C can be created again after it. A sequence named in a trigger body is
    // only written down, not stepped: that definition is checked like any other.
    executor.setSql({QStringLiteral("CREATE TABLE CK_A (ID INTEGER);"), QStringLiteral("DELETE FROM NT;"),
                     QStringLiteral("COMMIT;"), QStringLiteral("CREATE TABLE CK_B (ID INTEGER);"),
                     QStringLiteral("commit work -- keep it"), QStringLiteral(";"),
                     QStringLiteral("CREATE TABLE CK_C (ID INTEGER);"), QStringLiteral("ROLLBACK;"),
                     QStringLiteral("CREATE TABLE CK_C (ID INTEGER);"), QStringLiteral("SET TERM ^ ;"),
                     QStringLiteral("CREATE TRIGGER CK_T FOR NT BEFORE INSERT AS BEGIN NEW.ID = GEN_ID(G, 1); END^"),
                     QStringLiteral("SET TERM ; ^")});
    // The run succeeds, although CK_C is created twice, because the ROLLBACK in the script removes
    // the first CK_C.
    QVERIFY(executor.execute());
    QVERIFY(tr.inTransaction());
    QVERIFY(tr.rollback());
    QCOMPARE(count(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name starting with 'CK_'")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from rdb$triggers where rdb$trigger_name = 'CK_T'")), 0);
    // After the rollback, the DELETE is undone, so NT keeps its row, and G stays at 0 because the
    // trigger body was only defined, never fired.
    QCOMPARE(count(QStringLiteral("select count(*) from nt")), 1);
    QCOMPARE(count(QStringLiteral("select gen_id(g, 0) from rdb$database")), 0);
}

// Each row changes a sequence or works in an autonomous transaction, effects that a rollback of tr
// would not undo, so check-only mode must refuse them.
void TestScriptExecutor::checkRefusesWhatNoRollbackUndoes_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("SET GENERATOR") << QStringLiteral("SET GENERATOR G TO 77;");
    QTest::newRow("ALTER SEQUENCE") << QStringLiteral("ALTER SEQUENCE G RESTART WITH 77;");
    QTest::newRow("GEN_ID in a query") << QStringLiteral("SELECT GEN_ID(G, 1) FROM RDB$DATABASE;");
    QTest::newRow("NEXT VALUE FOR in an insert") << QStringLiteral("INSERT INTO NT VALUES (NEXT VALUE FOR G);");
    QTest::newRow("GEN_ID in a block")
        << QStringLiteral("SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE X BIGINT; BEGIN X = GEN_ID(G, 5); END^\nSET TERM ; ^");
    QTest::newRow("autonomous transaction")
        << QStringLiteral("SET TERM ^ ;\nEXECUTE BLOCK AS BEGIN IN AUTONOMOUS TRANSACTION DO DELETE FROM NT; END^\n"
                          "SET TERM ; ^");
}

void TestScriptExecutor::checkRefusesWhatNoRollbackUndoes()
{
    QFETCH(QString, statement);
    RunSql(*m_connection, QStringLiteral("CREATE TABLE NT (ID INTEGER);\nCREATE SEQUENCE G;\nCOMMIT;\n"
                                         "INSERT INTO NT VALUES (1);"));
    fb::Transaction tr(m_connection.get());
    fb::ScriptExecutor executor(m_connection.get(), &tr);
    executor.setCheckOnly(true);
    executor.setSql(statement.split(QLatin1Char('\n')));
    QVERIFY(!executor.executeQuietly());
    QVERIFY2(executor.lastError()->text().startsWith(QStringLiteral("A check cannot undo")),
             qPrintable(executor.lastError()->text()));
    if (tr.inTransaction())
        tr.rollback();
    // The refused statement left no trace: NT keeps its row and G is still 0.
    QCOMPARE(count(QStringLiteral("select count(*) from nt")), 1);
    QCOMPARE(count(QStringLiteral("select gen_id(g, 0) from rdb$database")), 0);
    // The same statement in a real run is the user's to make.
    executor.setCheckOnly(false);
    QVERIFY(executor.executeQuietly());
    QVERIFY(tr.commit());
}

void TestScriptExecutor::unterminatedLiteralKeepsItsMessage()
{
    fb::Transaction tr(m_connection.get());
    fb::ScriptExecutor script(m_connection.get(), &tr);
    // The second statement's string literal is never closed.
    script.setSql({QStringLiteral("SELECT 1 FROM RDB$DATABASE;"), QStringLiteral("SELECT 'abc FROM RDB$DATABASE;")});
    QVERIFY(!script.executeQuietly());
    const QString text = script.lastError()->text();
    // The server's position is garbage here: the message stays, without it.
    QVERIFY2(text.contains(QStringLiteral("Unexpected end of command")), qPrintable(text));
    // The message has no line or column text, showing that the position part was removed rather
    // than translated.
    QVERIFY2(!text.contains(QStringLiteral("line")), qPrintable(text));
    tr.rollback();
}

void TestScriptExecutor::translatesOnlyPositionsInsideTheStatement_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // The statement starts at line 5, column 3 and has two lines: "SELECT 'x'," and "  FROM T".
    QTest::newRow("first line") << "Token unknown - line 1, column 8" << "Token unknown - line 5, column 10";
    // Later lines keep their column and only the line moves: 5 + 2 - 1 = 6.
    QTest::newRow("second line") << "Token unknown - line 2, column 3" << "Token unknown - line 6, column 3";
    // "  FROM T" is 8 characters, so column 9 is just past its end and still counts as inside the
    // text.
    QTest::newRow("end of the text") << "Unexpected end of command - line 2, column 9"
                                     << "Unexpected end of command - line 6, column 9";
    // A position outside the statement is dropped along with its " - line ..." suffix, instead of
    // being shown wrong.
    QTest::newRow("huge line") << "Unexpected end of command - line 2443018160, column 32767"
                               << "Unexpected end of command";
    QTest::newRow("line beyond the text") << "Unexpected end of command - line 3, column 0"
                                          << "Unexpected end of command";
    QTest::newRow("negative") << "Unexpected end of command - line -7, column 4" << "Unexpected end of command";
    // Column 40 lies beyond the 8 characters of the second line, so it is dropped.
    QTest::newRow("column beyond the line") << "Token unknown - line 2, column 40" << "Token unknown";
    QTest::newRow("no position") << "Table unknown" << "Table unknown";
}

void TestScriptExecutor::translatesOnlyPositionsInsideTheStatement()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    fb::ScriptStatement statement{QStringLiteral("SELECT 'x',\r\n  FROM T"), 5, 3, 40, QString()};
    // Only the second message carries a position; the first checks that the other messages pass
    // through unchanged.
    const fb::Error error({QStringLiteral("Dynamic SQL Error"), message}, {335544569}, -104, {}, QString());
    const fb::Error translated = fb::TranslateErrorPosition(error, statement);
    QCOMPARE(translated.messages().value(1), shown);
    QCOMPARE(translated.messages().value(0), QStringLiteral("Dynamic SQL Error"));
}

// The executor tests need no widgets, so the test runs under a GUI-less application.
QTEST_GUILESS_MAIN(TestScriptExecutor)
#include "tst_scriptexecutor.moc"
