// The schema's DDL texts that depend on codes only the catalogue knows (trigger types,
// array bounds), the SET TERM rendering, and the dependency order with its circles.
#include "schema/DdlWriter.h"
#include "schema/DependencyGraph.h"
#include "schema/SchemaScript.h"

#include <QtTest>

using namespace ddl;
using Bounds = QList<QPair<int, int>>;

// Runs each slot through QtTest, where each `_data` slot fills a table and its partner slot runs
// once per row, fetching that row's columns by name and type.
class TestSchemaWriter : public QObject {
    Q_OBJECT
private slots:
    void triggerEvents_data();
    void triggerEvents();
    void arrayTypes_data();
    void arrayTypes();
    void terminatorAvoidsBodies();
    void circlesAndOrder();
};

void TestSchemaWriter::triggerEvents_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<QString>("text");
    // Values as Firebird 3 stores them for each declaration.
    QTest::newRow("before insert") << qint64(1) << "BEFORE INSERT";
    QTest::newRow("after insert") << qint64(2) << "AFTER INSERT";
    QTest::newRow("before update") << qint64(3) << "BEFORE UPDATE";
    QTest::newRow("after delete") << qint64(6) << "AFTER DELETE";
    QTest::newRow("before insert or update") << qint64(17) << "BEFORE INSERT OR UPDATE";
    QTest::newRow("after insert or update or delete") << qint64(114) << "AFTER INSERT OR UPDATE OR DELETE";
    QTest::newRow("before delete or insert") << qint64(13) << "BEFORE DELETE OR INSERT";
    QTest::newRow("connect") << qint64(8192) << "ON CONNECT";
    QTest::newRow("disconnect") << qint64(8193) << "ON DISCONNECT";
    QTest::newRow("transaction start") << qint64(8194) << "ON TRANSACTION START";
    QTest::newRow("transaction commit") << qint64(8195) << "ON TRANSACTION COMMIT";
    QTest::newRow("transaction rollback") << qint64(8196) << "ON TRANSACTION ROLLBACK";
    QTest::newRow("ddl two events") << qint64(16390) << "BEFORE CREATE TABLE OR ALTER TABLE";
    // The code is built as a sum here, so the expected value can be read off as the sum of its
    // three terms.
    QTest::newRow("ddl after exception") << qint64(16384 + 1 + 65536) << "AFTER CREATE EXCEPTION";
    // The shift is done on a qint64 because shifting an int by 47 would overflow; the sum is
    // formed in 64 bits before streaming.
    QTest::newRow("ddl drop mapping") << qint64(16384) + (qint64(1) << 47) << "BEFORE DROP MAPPING";
    // This code and the next differ only by one, yet one must render AFTER and the other BEFORE.
    QTest::newRow("ddl any after") << qint64(9223372036854767615LL) << "AFTER ANY DDL STATEMENT";
    QTest::newRow("ddl any before") << qint64(9223372036854767614LL) << "BEFORE ANY DDL STATEMENT";
}

void TestSchemaWriter::triggerEvents()
{
    QFETCH(qint64, type);
    QFETCH(QString, text);
    QCOMPARE(TriggerEventText(type), text);
}

void TestSchemaWriter::arrayTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("charset");
    QTest::addColumn<Bounds>("bounds");
    QTest::addColumn<QString>("text");
    // A bound of 1:4 must print as `[4]`, while the 0:3 and -2:2 bounds in the next rows keep both
    // ends.
    QTest::newRow("integer[4]") << 8 << 4 << -1 << Bounds{{1, 4}} << "INTEGER[4]";
    // Charset 0 is registered as NONE below, yet no CHARACTER SET clause is expected for it here,
    // just as for -1.
    QTest::newRow("char(2)[1:5, 0:3]") << 14 << 2 << 0 << Bounds{{1, 5}, {0, 3}} << "CHAR(2)[5, 0:3]";
    QTest::newRow("varchar in another set") << 37 << 10 << 21 << Bounds{{-2, 2}}
                                            << "VARCHAR(10)[-2:2] CHARACTER SET ISO8859_1";
    // Empty bounds give zero dimensions below, so the text must be the plain type with no
    // brackets.
    QTest::newRow("no array") << 16 << 8 << -1 << Bounds{} << "BIGINT";
}

void TestSchemaWriter::arrayTypes()
{
    QFETCH(int, type);
    QFETCH(int, length);
    QFETCH(int, charset);
    QFETCH(Bounds, bounds);
    QFETCH(QString, text);
    Schema schema;
    // Only ids 0 and 21 are known to the schema, so these are the only charset names `TypeText`
    // can look up.
    schema.charsets.insert(0, QStringLiteral("NONE"));
    schema.charsets.insert(21, QStringLiteral("ISO8859_1"));
    FieldType t;
    t.type = type;
    t.length = length;
    t.charsetId = charset;
    t.bounds = bounds;
    // The dimension count is taken from the bounds list so the two fields always agree in every
    // row.
    t.dimensions = static_cast<int>(bounds.size());
    QCOMPARE(TypeText(schema, t), text);
}

void TestSchemaWriter::terminatorAvoidsBodies()
{
    // The second field marks statements that carry a body, and only those may be ended with the
    // switched terminator.
    const QList<ScriptStatement> statements{
        {QStringLiteral("CREATE TABLE T (A INTEGER);"), false},
        {QStringLiteral("CREATE PROCEDURE P\nAS\nBEGIN\n  EXECUTE STATEMENT 'SELECT 2^3 FROM RDB$DATABASE';\nEND"), true},
        {QStringLiteral("CREATE PROCEDURE Q\nAS\nBEGIN\nEND"), true},
        {QStringLiteral("COMMENT ON TABLE T IS 'x';"), false},
    };
    // `RenderScript` returns lines; joining them lets the checks search the whole script at once.
    const QStringList lines = RenderScript(statements);
    const QString text = lines.join(QLatin1Char('\n'));
    // "^" is in a body: another terminator, the same for the whole run.
    QVERIFY2(text.contains(QStringLiteral("SET TERM !! ;")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("END!!")));
    QVERIFY(text.indexOf(QStringLiteral("SET TERM ; !!")) < text.indexOf(QStringLiteral("COMMENT ON")));
    // Exactly two SET TERM lines means one switch before the first body and one switch back after
    // the second, not a pair per body.
    QCOMPARE(text.count(QStringLiteral("SET TERM")), 2);
}

void TestSchemaWriter::circlesAndOrder()
{
    DependencyGraph g;
    // V2 reads V1 reads P; P and Q call each other; R calls itself; S stands alone.
    for (const char* key : {"V:V2", "V:V1", "P:P", "P:Q", "P:R", "P:S"})
        g.addNode(QLatin1String(key));
    // An edge runs from the object to what it reads or calls, so V2 must come after V1.
    g.addEdge(QStringLiteral("V:V2"), QStringLiteral("V:V1"));
    g.addEdge(QStringLiteral("V:V1"), QStringLiteral("P:P"));
    g.addEdge(QStringLiteral("P:P"), QStringLiteral("P:Q"));
    g.addEdge(QStringLiteral("P:Q"), QStringLiteral("P:P"));
    g.addEdge(QStringLiteral("P:R"), QStringLiteral("P:R"));
    // Each entry is one group of nodes that reach each other; singletons like S still form their
    // own group.
    const QList<QStringList> components = g.orderedComponents();
    QStringList flat;
    for (const QStringList& c : components)
        flat << c.join(QLatin1Char('+'));
    // P and Q must share one group, joined in the order P then Q.
    QVERIFY2(flat.contains(QStringLiteral("P:P+P:Q")), qPrintable(flat.join(QLatin1Char(' '))));
    QVERIFY(flat.indexOf(QStringLiteral("P:P+P:Q")) < flat.indexOf(QStringLiteral("V:V1")));
    QVERIFY(flat.indexOf(QStringLiteral("V:V1")) < flat.indexOf(QStringLiteral("V:V2")));
    QVERIFY(g.dependsOnItself(QStringLiteral("P:R")));
    QVERIFY(!g.dependsOnItself(QStringLiteral("P:S")));
    // Inside a circle, ignoring the stand-ins leaves an order that runs.
    // P stands in: Q is made against the stand-in, P's full body comes after.
    QCOMPARE(g.order({QStringLiteral("P:P"), QStringLiteral("P:Q")}, {QStringLiteral("P:P")}),
             (QStringList{QStringLiteral("P:Q"), QStringLiteral("P:P")}));
}

// A GUI-less main is enough because these tests create no widgets.
QTEST_GUILESS_MAIN(TestSchemaWriter)
#include "tst_schemawriter.moc"
