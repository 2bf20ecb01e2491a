// The rename rewrite on texts alone: a table of cases, hostile ones among them (the name
// in a string, a comment, a quoted identifier, a longer name that holds it, an alias, a
// subquery on another table with a column of the same name), each rewritten exactly or
// refused with its reason.
#include "schema/RenameRewrite.h"

#include <QtTest>

namespace {

ddl::Table Tab(const QString& name)
{
    ddl::Table t;
    t.name = name;
    return t;
}

ddl::Column Col(const QString& name)
{
    ddl::Column c;
    c.name = name;
    return c;
}

// T (ID, C, X), U (ID, C), W (ID, Y); view V (A, B); procedure SP with output C.
ddl::Schema Fixture()
{
    ddl::Schema s;
    ddl::Table t = Tab(QStringLiteral("T"));
    t.columns = {Col(QStringLiteral("ID")), Col(QStringLiteral("C")), Col(QStringLiteral("X"))};
    ddl::Table u = Tab(QStringLiteral("U"));
    u.columns = {Col(QStringLiteral("ID")), Col(QStringLiteral("C"))};
    ddl::Table w = Tab(QStringLiteral("W"));
    w.columns = {Col(QStringLiteral("ID")), Col(QStringLiteral("Y"))};
    s.tables = {t, u, w};
    ddl::View v;
    v.name = QStringLiteral("V");
    v.columns = {Col(QStringLiteral("A")), Col(QStringLiteral("B"))};
    s.views = {v};
    ddl::Routine p;
    p.name = QStringLiteral("SP");
    ddl::Parameter out;
    out.name = QStringLiteral("C");
    out.output = true;
    p.outputs = {out};
    s.routines = {p};
    s.index();
    return s;
}

} // namespace

Q_DECLARE_METATYPE(ddl::RewriteKind)

class TestRenameRewrite : public QObject {
    Q_OBJECT
private slots:
    void cases_data();
    void cases();
    void dynamicSql();
};

void TestRenameRewrite::cases_data()
{
    QTest::addColumn<ddl::RewriteKind>("kind");
    QTest::addColumn<QString>("ownTable");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // the rewritten text, or "refused: <part of the reason>"
    using K = ddl::RewriteKind;
    const QString t = QStringLiteral("T");
    QTest::newRow("qualified by the table") << K::View << QString() << "SELECT T.ID, T.C FROM T"
                                            << "SELECT T.ID, T.N AS C FROM T";
    QTest::newRow("unqualified, one table") << K::View << QString() << "SELECT ID, C FROM T WHERE C > 0"
                                            << "SELECT ID, N AS C FROM T WHERE N > 0";
    QTest::newRow("already aliased") << K::View << QString() << "SELECT C AS K FROM T" << "SELECT N AS K FROM T";
    QTest::newRow("an expression keeps its alias") << K::View << QString() << "SELECT C + 1 AS K, X FROM T"
                                                   << "SELECT N + 1 AS K, X FROM T";
    QTest::newRow("alias of the table") << K::View << QString() << "SELECT a.C, b.C AS D FROM T a JOIN U b ON a.ID = b.ID"
                                        << "SELECT a.N AS C, b.C AS D FROM T a JOIN U b ON a.ID = b.ID";
    QTest::newRow("alias with AS") << K::View << QString() << "SELECT q.X FROM T AS q WHERE q.C = 1"
                                   << "SELECT q.X FROM T AS q WHERE q.N = 1";
    QTest::newRow("in a string and a comment") << K::View << QString()
                                               << "SELECT 'C' AS S, C /* C */ FROM T -- C\n"
                                               << "SELECT 'C' AS S, N AS C /* C */ FROM T -- C\n";
    QTest::newRow("a longer name that holds it") << K::View << QString() << "SELECT CX, C_1, X FROM W, T"
                                                 << "SELECT CX, C_1, X FROM W, T";
    QTest::newRow("quoted, exact") << K::View << QString() << "SELECT \"C\", \"c\" FROM T"
                                   << "SELECT N AS C, \"c\" FROM T";
    QTest::newRow("lower case unquoted") << K::View << QString() << "select c from t" << "select N AS C from t";
    QTest::newRow("subquery on another table, qualified")
        << K::View << QString() << "SELECT C FROM T WHERE EXISTS (SELECT 1 FROM U WHERE U.C = T.C)"
        << "SELECT N AS C FROM T WHERE EXISTS (SELECT 1 FROM U WHERE U.C = T.N)";
    QTest::newRow("subquery on another table, unqualified")
        << K::View << QString() << "SELECT X FROM T WHERE EXISTS (SELECT 1 FROM U WHERE C = 1)"
        << "refused: could be a column of U";
    QTest::newRow("two tables with the column") << K::View << QString() << "SELECT C FROM T, U"
                                                << "refused: could be a column of U";
    QTest::newRow("another table only") << K::View << QString() << "SELECT C FROM U UNION SELECT X FROM T"
                                        << "SELECT C FROM U UNION SELECT X FROM T";
    QTest::newRow("union branches") << K::View << QString() << "SELECT C FROM T UNION SELECT C FROM U"
                                    << "SELECT N AS C FROM T UNION SELECT C FROM U";
    QTest::newRow("self join") << K::View << QString() << "SELECT a.C FROM T a JOIN T b ON b.C = a.C"
                               << "SELECT a.N AS C FROM T a JOIN T b ON b.N = a.N";
    QTest::newRow("self join unqualified") << K::View << QString() << "SELECT a.X FROM T a JOIN T b ON C = 1"
                                           << "refused: either of two";
    QTest::newRow("derived table") << K::View << QString() << "SELECT D.C FROM (SELECT C FROM T) D"
                                   << "refused: derived table";
    QTest::newRow("procedure output of the name") << K::View << QString() << "SELECT C FROM SP, T"
                                                  << "refused: could be a column of SP";
    QTest::newRow("view of other names") << K::View << QString() << "SELECT A, C FROM V JOIN T ON T.ID = V.A"
                                         << "SELECT A, N AS C FROM V JOIN T ON T.ID = V.A";
    QTest::newRow("join using") << K::View << QString() << "SELECT X FROM T JOIN U USING (C)" << "refused: could be a column of U";
    QTest::newRow("join using, the other table without it") << K::View << QString() << "SELECT X FROM T JOIN W USING (C)"
                                                            << "refused: USING";
    QTest::newRow("check of its table") << K::Check << t << "CHECK (C > 0 AND X < C)" << "CHECK (N > 0 AND X < N)";
    QTest::newRow("check with a subquery on its table")
        << K::Check << t << "CHECK (C IN (SELECT ID FROM W WHERE W.Y = 1))" << "CHECK (N IN (SELECT ID FROM W WHERE W.Y = 1))";
    QTest::newRow("check with a subquery on another table of the name")
        << K::Check << t << "CHECK (EXISTS (SELECT 1 FROM U WHERE C = 2))" << "refused: could be a column of U";
    QTest::newRow("check of another table") << K::Check << QStringLiteral("U")
                                            << "CHECK (C > (SELECT MAX(C) FROM T))" << "CHECK (C > (SELECT MAX(N) FROM T))";
    QTest::newRow("computed column") << K::Computed << t << "(C * 2 + X)" << "(N * 2 + X)";
    QTest::newRow("expression index") << K::ExpressionIndex << t << "UPPER(C)" << "UPPER(N)";
    QTest::newRow("trigger NEW and OLD") << K::Trigger << t
                                         << "AS BEGIN IF (NEW.C IS NULL) THEN NEW.C = OLD.C; C = 1; END"
                                         << "AS BEGIN IF (NEW.N IS NULL) THEN NEW.N = OLD.N; C = 1; END";
    QTest::newRow("trigger of another table") << K::Trigger << QStringLiteral("U")
                                              << "AS BEGIN NEW.C = 1; UPDATE T SET C = NEW.C WHERE ID = NEW.ID; END"
                                              << "AS BEGIN NEW.C = 1; UPDATE T SET N = NEW.C WHERE ID = NEW.ID; END";
    QTest::newRow("procedure variables and INTO")
        << K::Routine << QString()
        << "DECLARE VARIABLE K INTEGER; BEGIN FOR SELECT C FROM T WHERE X = :K INTO :K DO BEGIN K = K + 1; END "
           "SELECT MAX(C) FROM T INTO K; END"
        << "DECLARE VARIABLE K INTEGER; BEGIN FOR SELECT N FROM T WHERE X = :K INTO :K DO BEGIN K = K + 1; END "
           "SELECT MAX(N) FROM T INTO K; END";
    QTest::newRow("procedure variable of the name")
        << K::Routine << QString() << "DECLARE VARIABLE C INTEGER; BEGIN SELECT X FROM T WHERE C = 1 INTO :C; END"
        << "refused: parameter or variable";
    QTest::newRow("insert and update") << K::Routine << QString()
                                       << "BEGIN INSERT INTO T (ID, C) VALUES (1, 2); UPDATE T SET C = C + 1 WHERE ID = 1; END"
                                       << "BEGIN INSERT INTO T (ID, N) VALUES (1, 2); UPDATE T SET N = N + 1 WHERE ID = 1; END";
    QTest::newRow("execute statement") << K::Routine << QString()
                                       << "BEGIN EXECUTE STATEMENT 'UPDATE T SET C = 1'; UPDATE T SET C = 2; END"
                                       << "refused: EXECUTE STATEMENT";
    QTest::newRow("qualifier it cannot resolve") << K::Routine << QString()
                                                 << "BEGIN SELECT Z.C FROM T INTO :K; END" << "refused: cannot tell";
    QTest::newRow("q-string") << K::View << QString() << "SELECT q'{it's C}' AS S, C FROM T"
                              << "SELECT q'{it's C}' AS S, N AS C FROM T";
}

void TestRenameRewrite::cases()
{
    QFETCH(ddl::RewriteKind, kind);
    QFETCH(QString, ownTable);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const ddl::Schema schema = Fixture();
    ddl::RewriteInput input;
    input.kind = kind;
    input.text = text;
    input.ownTable = ownTable;
    const ddl::RewriteOutcome out =
        ddl::RewriteRename(schema, ddl::ColumnRename{QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("N")}, input);
    if (expected.startsWith(QLatin1String("refused: "))) {
        QVERIFY2(!out.ok(), qPrintable(QStringLiteral("rewritten: ") + out.text));
        QVERIFY2(out.refusal.contains(expected.mid(9)), qPrintable(out.refusal));
        QCOMPARE(out.text, text);
    } else {
        QVERIFY2(out.ok(), qPrintable(out.refusal));
        QCOMPARE(out.text, expected);
    }
}

void TestRenameRewrite::dynamicSql()
{
    QVERIFY(ddl::DynamicSqlMayName(QStringLiteral("BEGIN EXECUTE STATEMENT 'SELECT c FROM T' INTO :K; END"), QStringLiteral("C")));
    QVERIFY(!ddl::DynamicSqlMayName(QStringLiteral("BEGIN EXECUTE STATEMENT 'SELECT X FROM T' INTO :K; END"), QStringLiteral("C")));
    QVERIFY(!ddl::DynamicSqlMayName(QStringLiteral("BEGIN SELECT C FROM T INTO :K; END"), QStringLiteral("C")));
}

QTEST_GUILESS_MAIN(TestRenameRewrite)
#include "tst_renamerewrite.moc"
