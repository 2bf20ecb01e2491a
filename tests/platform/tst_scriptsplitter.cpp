/*
 * Tests fb::SplitScript: each _data method fills rows of scripts with what the split must give,
 * and the matching slot splits the script, compares the result and then runs checkInvariants on
 * it. The four pairs cover statement texts, start positions, very large or random input, and
 * errors for SET TERM arguments that cannot serve as terminators. The texts and positions helpers
 * flatten the statements into string lists, so one QCOMPARE shows a whole split at once.
 */
#include "platform/fb/ScriptSplitter.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QtTest>

using fb::ScriptStatement;
using fb::SplitScript;

namespace {

// Gathers the text of each statement in split order, so a whole split compares against one
// expected list.
QStringList texts(const QList<ScriptStatement>& statements)
{
    QStringList result;
    for (const ScriptStatement& st : statements)
        result << st.text;
    return result;
}

QStringList positions(const QList<ScriptStatement>& statements)
{
    QStringList result;
    for (const ScriptStatement& st : statements)
        result << QStringLiteral("%1:%2:%3").arg(st.line).arg(st.column).arg(st.offset);
    return result;
}

// Properties every split must have, whatever the input: each statement is a
// trimmed, non-empty slice of the script found at its offset, in script order.
void checkInvariants(const QString& script, const QList<ScriptStatement>& statements)
{
    // Starts below zero so a first statement at offset 0 still passes the strict greater-than
    // check.
    int previousOffset = -1;
    int previousLine = 1;
    int previousColumn = 0;
    for (const ScriptStatement& st : statements) {
        QVERIFY(!st.text.isEmpty());
        QVERIFY(!st.text.front().isSpace());
        QVERIFY(!st.text.back().isSpace());
        QVERIFY(st.offset > previousOffset);
        // The offset is added as qsizetype, the type of size(), before it is compared with the
        // script length.
        QVERIFY(qsizetype(st.offset) + st.text.size() <= script.size());
        // The text must be the script's own characters at that offset, so kept comments and line
        // breaks are not rewritten.
        QVERIFY(QStringView(script).mid(st.offset, st.text.size()) == st.text);
        QVERIFY(st.column >= 1);
        // Start positions must strictly advance: a later line, or the same line with a greater
        // column.
        QVERIFY(st.line > previousLine || (st.line == previousLine && st.column > previousColumn));
        previousOffset = st.offset;
        previousLine = st.line;
        previousColumn = st.column;
    }
}

} // namespace

class TestScriptSplitter : public QObject {
    Q_OBJECT

private slots:
    void splitsStatements_data();
    void splitsStatements();
    void reportsStartPositions_data();
    void reportsStartPositions();
    void survivesDegenerateInput_data();
    void survivesDegenerateInput();
    void refusesUnusableTerminators_data();
    void refusesUnusableTerminators();
};

void TestScriptSplitter::splitsStatements_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");

    // ";;" and segments holding only blanks, tabs or newlines produce no statement.
    QTest::newRow("empty and blank statements")
        << QStringLiteral("CREATE TABLE A (X INT);;\n  ;\t\nCREATE TABLE B (Y INT);")
        << QStringList{"CREATE TABLE A (X INT)", "CREATE TABLE B (Y INT)"};

    // Under "^" the semicolons inside the procedure body do not split it; neither SET TERM
    // statement is returned, and "END^" loses its terminator.
    QTest::newRow("procedure body under SET TERM, then switched back")
        << QStringLiteral("SET TERM ^ ;\n"
                          "CREATE PROCEDURE P RETURNS (R INT) AS\n"
                          "BEGIN\n"
                          "  R = 1;\n"
                          "  SUSPEND;\n"
                          "END^\n"
                          "SET TERM ; ^\n"
                          "COMMIT;\n"
                          "SELECT 1 FROM RDB$DATABASE;")
        << QStringList{"CREATE PROCEDURE P RETURNS (R INT) AS\nBEGIN\n  R = 1;\n  SUSPEND;\nEND",
                       "COMMIT", "SELECT 1 FROM RDB$DATABASE"};

    // Keywords match in any case, and any whitespace may separate them, including \r\n and \f; the
    // second SET TERM's argument ";" is followed by a newline before the current "!!".
    QTest::newRow("SET TERM in lower/mixed case with odd spacing")
        << QStringLiteral("set\tterm   !!\r\n;\n"
                          "execute block as begin exit; end!!\n"
                          "  SeT  TeRm\f;\n!!"
                          "select 1 from rdb$database;")
        << QStringList{"execute block as begin exit; end", "select 1 from rdb$database"};

    // The argument may touch the current terminator with no space: "#;" sets "#", and later ";#"
    // sets ";" again.
    QTest::newRow("SET TERM argument touching the old terminator")
        << QStringLiteral("SET TERM #;\nSELECT 1 FROM T#\nSET TERM ;#\nSELECT 2 FROM T;")
        << QStringList{"SELECT 1 FROM T", "SELECT 2 FROM T"};

    // TERMINATOR is taken as well as TERM, so "SELECT 1; SELECT 2" stays one statement.
    QTest::newRow("SET TERMINATOR spelled out")
        << QStringLiteral("SET TERMINATOR ^;\nSELECT 1; SELECT 2^")
        << QStringList{"SELECT 1; SELECT 2"};

    // A block comment before SET TERM does not hide it, and the ";" inside that comment ends
    // nothing.
    QTest::newRow("SET TERM after a comment")
        << QStringLiteral("/* switch; */ SET TERM ^ ;\n-- go\nSET TERM ## ^\nSELECT 1; SELECT 2##")
        << QStringList{"SELECT 1; SELECT 2"};

    // With "!!" as terminator, the single "!" of "!=" does not split, '!!' inside a string is
    // ignored, and the blank before the final "!!" is trimmed.
    QTest::newRow("part of a multi-character terminator")
        << QStringLiteral("SET TERM !! ;\nSELECT 1 FROM T WHERE A != 2!!SELECT '!!' FROM T !!")
        << QStringList{"SELECT 1 FROM T WHERE A != 2", "SELECT '!!' FROM T"};

    // A SET TERM with no argument and the word TERMS come back as ordinary statements, and the
    // terminator stays ";".
    QTest::newRow("incomplete SET TERM is passed on")
        << QStringLiteral("SET TERM ;\nSET TERMS ^;\nSELECT 1 FROM T;")
        << QStringList{"SET TERM", "SET TERMS ^", "SELECT 1 FROM T"};

    // Doubled quotes ('' and "") inside strings and quoted identifiers do not close them.
    QTest::newRow("terminator in strings and quoted identifiers")
        << QStringLiteral("INSERT INTO \"A;B\" VALUES ('it''s; fine', \"x\"\";\");SELECT 1 FROM T;")
        << QStringList{"INSERT INTO \"A;B\" VALUES ('it''s; fine', \"x\"\";\")", "SELECT 1 FROM T"};

    // The new terminator inside a string, written ''^'', does not end the procedure.
    QTest::newRow("new terminator in a string inside a procedure")
        << QStringLiteral("SET TERM ^ ;\n"
                          "CREATE PROCEDURE P AS BEGIN EXECUTE STATEMENT 'SELECT ''^'' FROM T'; END^\n"
                          "SET TERM ; ^")
        << QStringList{"CREATE PROCEDURE P AS BEGIN EXECUTE STATEMENT 'SELECT ''^'' FROM T'; END"};

    // In q'{a;b}' the string closes at "}'" and in Q'!x;'!' at "!'", so the lone quote after "x;"
    // does not end it.
    QTest::newRow("alternative quoting")
        << QStringLiteral("SELECT q'{a;b}', Q'!x;'!' FROM T;SELECT 2 FROM T;")
        << QStringList{"SELECT q'{a;b}', Q'!x;'!' FROM T", "SELECT 2 FROM T"};

    // Comments inside a statement stay in its text, along with any terminator inside them.
    QTest::newRow("comments inside a statement are kept")
        << QStringLiteral("SELECT 1 -- one; two\nFROM /* ; */ T;")
        << QStringList{"SELECT 1 -- one; two\nFROM /* ; */ T"};

    // A lone \r ends a line comment, so the ";" after "FROM T" still splits.
    QTest::newRow("line comment ends at a lone CR")
        << QStringLiteral("SELECT 1 -- x\rFROM T;SELECT 2 FROM T;")
        << QStringList{"SELECT 1 -- x\rFROM T", "SELECT 2 FROM T"};

    // Statements made only of comments are dropped, a leading comment is not part of the text, and
    // a comment after the last terminator yields nothing.
    QTest::newRow("comment-only statements and leading comments dropped")
        << QStringLiteral("-- header;\n/* block; comment */ ;\n/* lead */ SELECT 1 FROM T; -- note;\n")
        << QStringList{"SELECT 1 FROM T"};

    // \f, \v and a lone \r count as whitespace, so every segment except the SELECT is blank.
    QTest::newRow("form feed, vertical tab and lone CR only")
        << QStringLiteral("\f;\r;\v\r\n\t;SELECT 1 FROM T;\f\r;\r")
        << QStringList{"SELECT 1 FROM T"};

    // The last statement needs no terminator; its trailing line comment is kept and the blank
    // lines after it are trimmed.
    QTest::newRow("trailing statement without terminator")
        << QStringLiteral("SELECT 1 FROM T;\nSELECT 2 FROM T -- last\n\n")
        << QStringList{"SELECT 1 FROM T", "SELECT 2 FROM T -- last"};

    // An unterminated string runs to the end of the script, so everything after its quote stays in
    // one statement.
    QTest::newRow("unterminated string")
        << QStringLiteral("SELECT 1 FROM T;\nSELECT 'abc; FROM T;\nSELECT 3;\n")
        << QStringList{"SELECT 1 FROM T", "SELECT 'abc; FROM T;\nSELECT 3;"};

    // An unterminated block comment likewise keeps the rest of the script in one statement.
    QTest::newRow("unterminated block comment")
        << QStringLiteral("SELECT 1 FROM T /* note; SELECT 2;")
        << QStringList{"SELECT 1 FROM T /* note; SELECT 2;"};
}

void TestScriptSplitter::splitsStatements()
{
    QFETCH(QString, script);
    QFETCH(QStringList, expected);

    const QList<ScriptStatement> statements = SplitScript(script);
    QCOMPARE(texts(statements), expected);
    checkInvariants(script, statements);
}

void TestScriptSplitter::reportsStartPositions_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected"); // line:column:offset per statement

    QTest::newRow("after multi-line comments")
        << QStringLiteral("/* first\n   second; */\n  SELECT 1 FROM T;\n/*\n*/ SELECT 2 FROM T;")
        << QStringList{"3:3:25", "5:4:48"};

    QTest::newRow("CRLF")
        << QStringLiteral("SELECT 1 FROM T;\r\n\r\nSELECT 2\r\nFROM T;\r\n  SELECT 3 FROM T;")
        << QStringList{"1:1:0", "3:1:20", "5:3:41"};

    QTest::newRow("lone CR, LF CR and CRLF mixed")
        << QStringLiteral("SELECT 1;\rSELECT 2;\n\r\r\nSELECT 3;")
        << QStringList{"1:1:0", "2:1:10", "5:1:23"};

    QTest::newRow("after a SET TERM block")
        << QStringLiteral("SET TERM ^ ;\nCREATE PROCEDURE P AS\nBEGIN\n  EXIT;\nEND^\nSET TERM ; ^\n\tCOMMIT;")
        << QStringList{"2:1:13", "7:2:68"};

    // A comment after a terminator is not attached to the next statement: "SELECT 1 FROM T; --
    // note\n" is 25 characters.
    QTest::newRow("after a comment following the terminator")
        << QStringLiteral("SELECT 1 FROM T; -- note\nSELECT 2 FROM T;")
        << QStringList{"1:1:0", "2:1:25"};
}

void TestScriptSplitter::reportsStartPositions()
{
    QFETCH(QString, script);
    QFETCH(QStringList, expected);

    const QList<ScriptStatement> statements = SplitScript(script);
    QCOMPARE(positions(statements), expected);
    checkInvariants(script, statements);
}

void TestScriptSplitter::survivesDegenerateInput_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("expectedCount"); // -1: only the invariants matter

    // The rows push the splitter with millions of characters; most name an exact statement count.
    QTest::newRow("many statements")
        << QStringLiteral("INSERT INTO T VALUES (1);\n").repeated(200000) << 200000;
    QTest::newRow("only terminators") << QStringLiteral(";").repeated(4 << 20) << 0;
    // An odd number of quotes: the first opens a string and the remaining 4<<20 form doubled-quote
    // pairs, so the string never closes and one statement results.
    QTest::newRow("only quotes") << QStringLiteral("'").repeated((4 << 20) + 1) << 1;
    QTest::newRow("unterminated string")
        << QStringLiteral("SELECT '") + QStringLiteral("x;").repeated(2 << 20) << 1;
    QTest::newRow("comment openers")
        << QStringLiteral("SELECT 1 ") + QStringLiteral("/*").repeated(2 << 20) << 1;
    QTest::newRow("line comments") << QStringLiteral("--;\n").repeated(1 << 20) << 0;
    // Each of the 50000 blocks switches to "^" and back, giving one SELECT per block.
    QTest::newRow("SET TERM churn")
        << QStringLiteral("SET TERM ^ ;\nSELECT 1^\nSET TERM ; ^\n").repeated(50000) << 50000;
    // The argument is 2^20 + 1 characters, far over the length limit, so only the invariants are
    // checked.
    QTest::newRow("huge SET TERM argument")
        << QStringLiteral("SET TERM ") + QStringLiteral("ab").repeated(1 << 19) + QStringLiteral("c ;\n")
            + QStringLiteral("ab").repeated(1 << 20) + QStringLiteral(";")
        << -1;

    // Random mixes of the lexically interesting fragments, plus NUL and
    // unpaired surrogates.
    const QStringList fragments{
        "SET TERM ^ ;", "SET TERM ; ^", "set term !! ^", "'", "''", "\"", "--", "/*", "*/",
        ";", "^", "!!", "q'{", "}'", "q'", "\r", "\n", "\r\n", "\f", "\v", " ", "x",
        QString(QChar(0)), QString(QChar(0xD800)), QString(QChar(0xDC00))};
    // Fixed seeds make each random script the same on every run, so a failure can be repeated.
    for (quint32 seed = 1; seed <= 4; ++seed) {
        QRandomGenerator random(seed);
        QString script;
        for (int i = 0; i < 200000; ++i)
            script += fragments.at(random.bounded(int(fragments.size())));
        QTest::addRow("random fragments, seed %u", seed) << script << -1;
    }
}

void TestScriptSplitter::survivesDegenerateInput()
{
    QFETCH(QString, script);
    QFETCH(int, expectedCount);

    const QList<ScriptStatement> statements = SplitScript(script);
    // A count of -1 skips the size check.
    if (expectedCount >= 0)
        QCOMPARE(statements.size(), expectedCount);
    checkInvariants(script, statements);
}

void TestScriptSplitter::refusesUnusableTerminators_data()
{
    QTest::addColumn<QString>("script");
    // Index of the one statement that must carry the error text; every other statement must have
    // none.
    QTest::addColumn<int>("statement"); // which statement carries the error
    QTest::addColumn<QString>("error");
    // A quote as terminator would turn the rest of the script into one string.
    QTest::newRow("quote") << QStringLiteral("SET TERM ' ;\nCREATE TABLE BAD_1 (ID INTEGER)'") << 0
                           << QStringLiteral("A terminator must not start a comment or a string - line 1, column 10");
    // A comment as terminator would swallow the DELETE.
    QTest::newRow("line comment") << QStringLiteral("SET TERM -- ;\nDELETE FROM NT;\nCREATE TABLE X (ID INTEGER);") << 0
                                  << QStringLiteral("A terminator must not start a comment or a string - line 1, column 10");
    QTest::newRow("block comment") << QStringLiteral("SELECT 1 FROM T;\n  SET TERM /* ;\n*/ SELECT 2;") << 1
                                   << QStringLiteral("A terminator must not start a comment or a string - line 2, column 12");
    QTest::newRow("double quote") << QStringLiteral("SET TERM \"x ;\nSELECT 1\";") << 0
                                  << QStringLiteral("A terminator must not start a comment or a string - line 1, column 10");
    QTest::newRow("empty") << QStringLiteral("SELECT 1 FROM T;\nSET TERM ;\nSELECT 2 FROM T;") << 1
                           << QStringLiteral("SET TERM needs a terminator - line 2, column 9");
    // The error points at "DELETE": "SET TERM ^ " is 11 characters, so column 12.
    QTest::newRow("words after the terminator") << QStringLiteral("SET TERM ^ DELETE FROM NT;\nSELECT 1^") << 0
                                                << QStringLiteral("Expected end of statement - line 1, column 12");
    // Forty '#' characters exceed the 32-character limit; the column points at the argument, just
    // after "SET TERM ".
    QTest::newRow("too long") << QStringLiteral("SET TERM ") + QString(40, QLatin1Char('#')) + QStringLiteral(";") << 0
                              << QStringLiteral("The terminator is longer than 32 characters - line 1, column 10");
}

void TestScriptSplitter::refusesUnusableTerminators()
{
    QFETCH(QString, script);
    QFETCH(int, statement);
    QFETCH(QString, error);
    const QList<ScriptStatement> statements = SplitScript(script);
    // The invariants must hold even for statements that carry errors.
    checkInvariants(script, statements);
    // Guards the index before the error is read.
    QVERIFY(statement < statements.size());
    QCOMPARE(statements[statement].error, error);
    for (int i = 0; i < statements.size(); ++i)
        if (i != statement)
            QVERIFY2(statements[i].error.isEmpty(), qPrintable(statements[i].error));
}

// Runs the tests under a Qt application object that has no GUI.
QTEST_GUILESS_MAIN(TestScriptSplitter)
#include "tst_scriptsplitter.moc"
