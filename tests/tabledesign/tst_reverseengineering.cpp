// Reverse engineering on real databases: loading catalogue tables, columns and keys
// into the working copy, and the statement texts that re-create them; the
// orders example end to end, and a round trip of a realistic schema.
#include "FullSchema.h"
#include "Session.h"
#include "ShopSchema.h"
#include "WorkingCopy.h"

#include "catalogue/DMRelations.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/SqlNames.h"
#include "platform/fb/FbTransaction.h"
#include "platform/fb/ScriptExecutor.h"
#include "platform/ui/Prompts.h"
#include "repository/DMIbMaster.h"
#include "repository/DemoDatabase.h"
#include "tabledesign/DMVirtualData.h"
#include "tabledesign/ReverseEngineering.h"

#include <QtTest>

using namespace testsupport;
using namespace workingcopy;

namespace {

// Exercises the reverse-engineering functions against embedded Firebird databases. They read a
// table, column, key or index from the catalogue into the working copy, or write statement text
// that re-creates it. Each test first positions the RelationsDM catalogue datasets with Locate,
// then calls one function. It then checks what that function put into the VirtualDataDM memory
// tables or a script list, and many tests run that text back and compare catalogue rows or an isql
// extract taken before and after. Only one Session exists at a time because the data modules are
// single instances. kChildren is the schema shared by the read-only tests: a domain, composite and
// single-column foreign keys, a unique and a check constraint, four indexes, and one column of
// each type the loader reads.
const char* kChildren = R"(
CREATE DOMAIN D_QTY AS INTEGER DEFAULT 1 NOT NULL CHECK (VALUE > 0);
CREATE TABLE PARENT (A INTEGER NOT NULL, B VARCHAR(20) NOT NULL, CONSTRAINT PK_PARENT PRIMARY KEY (A, B));
CREATE TABLE CHILD (
  ID INTEGER NOT NULL, PA INTEGER, PB VARCHAR(20), QTY D_QTY, NAME VARCHAR(20) DEFAULT 'x' NOT NULL, CODE CHAR(3),
  PRICE NUMERIC(9,2), TOTAL NUMERIC(15,2), SMALL NUMERIC(4,1), DUE DATE, AT_TIME TIME, STAMP TIMESTAMP, BIG BIGINT,
  FLAG BOOLEAN, MEMO BLOB SUB_TYPE 1, RAW BLOB, RATE DOUBLE PRECISION, RATIO FLOAT, DOUBLE_QTY COMPUTED BY (QTY * 2),
  CONSTRAINT PK_CHILD PRIMARY KEY (ID),
  CONSTRAINT FK_CHILD_PARENT FOREIGN KEY (PA, PB) REFERENCES PARENT (A, B) ON UPDATE CASCADE ON DELETE SET NULL,
  CONSTRAINT UQ_CHILD_NAME UNIQUE (NAME),
  CONSTRAINT CK_CHILD_QTY CHECK (QTY < 100));
CREATE TABLE GRANDCHILD (ID INTEGER NOT NULL PRIMARY KEY, CHILD_ID INTEGER DEFAULT 0,
  CONSTRAINT FK_GRANDCHILD_CHILD FOREIGN KEY (CHILD_ID) REFERENCES CHILD (ID) ON DELETE SET DEFAULT);
CREATE UNIQUE INDEX IX_CHILD_CODE ON CHILD (CODE, DUE);
CREATE DESCENDING INDEX IX_CHILD_DUE ON CHILD (DUE);
CREATE UNIQUE DESCENDING INDEX IX_CHILD_STAMP ON CHILD (STAMP, ID);
CREATE INDEX IX_CHILD_LOWER ON CHILD COMPUTED BY (LOWER(NAME));
)";

// Reads from the dataset's current record, so the caller must have positioned the cursor first.
QString Str(data::TDataSet* ds, const char* field) { return ds->FieldByName(QLatin1String(field))->AsString(); }

// Collects one field of every row by position through rowValue instead of walking First/Next; an
// empty table gives an empty list.
QStringList Column(data::TDataSet* table, const QString& field)
{
    QStringList values;
    // The field index is looked up once, outside the row loop.
    const int f = table->FieldByName(field)->Index();
    for (int row = 0; row < table->RecordCount(); ++row)
        values << table->rowValue(row, f).toString();
    return values;
}

// QVERIFY2 inside a helper returns only from the helper, so a failed Locate is reported with the
// table's name while the calling test goes on from wherever the cursor was left.
void GoToTable(const QString& table)
{
    QVERIFY2(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), table), qPrintable(table));
}

// Every test calls this after GoToTable, so the column is searched among the fields listed for
// that table.
void GoToColumn(const QString& column)
{
    QVERIFY2(RelationsDM->RelationFields->Locate(QStringLiteral("RDB$FIELD_NAME"), column), qPrintable(column));
}

// Kind 0 is the selection under which this file locates primary, foreign, unique, check and
// not-null rows alike, so the search is not narrowed to one kind.
void GoToConstraint(const QString& field, const QString& value)
{
    RelationsDM->SelectConstraintKind(0);
    QVERIFY2(RelationsDM->RelationConstraints->Locate(field, value), qPrintable(value));
}

// Rows of a query on a connection of its own, each row's values joined by blanks.
QStringList Rows(fb::Connection* c, const QString& sql, const QString& table)
{
    // Runs in the given connection's default transaction. The caller chooses whether that is the
    // session's connection or one opened on a separate file.
    fb::Statement st(c, c->defaultTransaction());
    st.prepare(sql);
    // Every query passed here must have a :T parameter; it carries a table name, or an index name
    // in catalogueIndexStatement.
    st.setParam(QStringLiteral("T"), table);
    st.execute();
    QStringList rows;
    while (st.fetch()) {
        QStringList values;
        for (int i = 0; i < st.columnCount(); ++i)
            values << st.value(i).toString().trimmed();
        // Values are joined by single blanks, and Shape splits a column row on blanks again to
        // read its parts.
        rows << values.join(QLatin1Char(' '));
    }
    return rows;
}

// What must survive a round trip: the columns with their types, the key, the
// foreign keys with their rules and the checks. Exact numerics are compared by
// scale: the loader derives their digits from the storage size, which may change
// how many bytes they take; blobs come back without their sub type.
QStringList Shape(fb::Connection* c, const QString& table)
{
    QStringList shape;
    // One row per column in field position order: name, type code, scale and character length. The
    // length is empty for types without one.
    const QStringList columns = Rows(
        c,
        QStringLiteral("SELECT RF.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, F.RDB$FIELD_SCALE, F.RDB$CHARACTER_LENGTH "
                       "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = :T ORDER BY RF.RDB$FIELD_POSITION"),
        table);
    for (const QString& row : columns) {
        // value() returns 0 or an empty string for an index past the end, so a row without a
        // length still converts.
        const QStringList v = row.split(QLatin1Char(' '));
        const int type = v.value(1).toInt();
        const int scale = v.value(2).toInt();
        // Scale is tested before type, so a scaled number is described by its scale alone. For
        // example, NUMERIC(9,2) stored with scale -2 gives "PRICE exact numeric, scale -2"
        // whatever storage type carries it.
        if (scale != 0)
            shape << QStringLiteral("%1 exact numeric, scale %2").arg(v[0]).arg(scale);
        else if (type == 261)
            shape << QStringLiteral("%1 blob").arg(v[0]);
        else if (type == 14 || type == 37)
            shape << QStringLiteral("%1 type %2 (%3)").arg(v[0]).arg(type).arg(v.value(3));
        else
            shape << QStringLiteral("%1 type %2").arg(v[0]).arg(type);
    }
    // Key columns are joined by commas in segment order, e.g. "key: A,B" for PARENT; a table
    // without a primary key gives "key: ".
    shape << QStringLiteral("key: ")
                 + Rows(c,
                        QStringLiteral("SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C "
                                       "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                                       "WHERE C.RDB$RELATION_NAME = :T AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                       "ORDER BY S.RDB$FIELD_POSITION"),
                        table)
                       .join(QLatin1Char(','));
    // RESTRICT is what Firebird stores for a rule left out; the same as NO ACTION.
    shape << Rows(c,
                  QStringLiteral("SELECT C.RDB$CONSTRAINT_NAME, "
                                 "IIF(R.RDB$UPDATE_RULE = 'RESTRICT', 'NO ACTION', R.RDB$UPDATE_RULE), "
                                 "IIF(R.RDB$DELETE_RULE = 'RESTRICT', 'NO ACTION', R.RDB$DELETE_RULE) "
                                 "FROM RDB$RELATION_CONSTRAINTS C "
                                 "JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                                 "WHERE C.RDB$RELATION_NAME = :T ORDER BY 1"),
                  table);
    // Only check constraint names are compared, sorted, not their condition text.
    shape << Rows(c,
                  QStringLiteral("SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS "
                                 "WHERE RDB$RELATION_NAME = :T AND RDB$CONSTRAINT_TYPE = 'CHECK' ORDER BY 1"),
                  table);
    // The list runs columns, key, foreign keys with rules, then checks, so a difference anywhere
    // fails one QCOMPARE of the whole list.
    return shape;
}

// Opens an embedded connection of its own on the file at path and runs the script in one
// transaction. Callers wrap it in a try/catch for std::exception to turn a failing statement into
// a test failure that prints the script.
void RunIn(const QString& path, const QStringList& script)
{
    auto c = EmbeddedConnection(path);
    c->connect();
    {
        // The inner block ends the transaction and executor before the connection is disconnected.
        fb::Transaction tr(c.get());
        fb::ScriptExecutor executor(c.get(), &tr);
        executor.setSql(script);
        executor.execute();
        tr.commit();
    }
    c->disconnect();
}

// The tables of a database (no views), each after the tables its foreign keys refer to.
QStringList CreationOrderOf(fb::Connection* c)
{
    // pending holds the user tables in name order; that order decides the result whenever several
    // tables are ready in the same pass.
    QStringList pending;
    QMultiMap<QString, QString> refersTo;
    fb::Statement tables(c, c->defaultTransaction());
    // RDB$SYSTEM_FLAG may be null for user tables, hence COALESCE; a null RDB$VIEW_BLR leaves
    // views out.
    tables.prepare(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                  "AND RDB$VIEW_BLR IS NULL ORDER BY RDB$RELATION_NAME"));
    tables.execute();
    while (tables.fetch())
        pending << tables.value(0).toString();
    fb::Statement refs(c, c->defaultTransaction());
    // Each row pairs a foreign key's table with the table whose primary or unique constraint it
    // references through RDB$CONST_NAME_UQ.
    refs.prepare(QStringLiteral("SELECT CHILD.RDB$RELATION_NAME, PARENT.RDB$RELATION_NAME "
                                "FROM RDB$RELATION_CONSTRAINTS CHILD "
                                "JOIN RDB$REF_CONSTRAINTS REF ON REF.RDB$CONSTRAINT_NAME = CHILD.RDB$CONSTRAINT_NAME "
                                "JOIN RDB$RELATION_CONSTRAINTS PARENT ON PARENT.RDB$CONSTRAINT_NAME = REF.RDB$CONST_NAME_UQ"));
    refs.execute();
    // Self-references are skipped; otherwise a table that refers to itself could never be ready,
    // since it is not in order yet.
    while (refs.fetch())
        if (refs.value(0) != refs.value(1))
            refersTo.insert(refs.value(0).toString(), refs.value(1).toString());
    QStringList order;
    // Each pass moves every table whose referenced tables are all placed. With CHILD→PARENT and
    // GRANDCHILD→CHILD, pass one places PARENT. Pass two places CHILD and then, in the same pass,
    // GRANDCHILD, giving PARENT, CHILD, GRANDCHILD.
    while (!pending.isEmpty()) {
        const qsizetype before = pending.size();
        // Iterates over a copy because removeOne shrinks pending inside the loop.
        for (const QString& t : QStringList(pending)) {
            bool ready = true;
            for (const QString& parent : refersTo.values(t))
                ready = ready && order.contains(parent);
            if (ready) {
                order << t;
                pending.removeOne(t);
            }
        }
        // A pass that places nothing cannot be followed by one that does, so the loop stops
        // instead of spinning.
        if (pending.size() == before) // a cycle: keep the rest as they are
            return order + pending;
    }
    return order;
}
} // namespace

// QTest runs the private slots in declaration order. Each *_data slot supplies the rows its
// namesake is run once per, and cleanup runs after every row.
class TestReverseEngineering : public QObject {
    Q_OBJECT
private slots:
    // Replaces the working copy after each test function and data row.
    void cleanup();
    // Closes whichever shared session is still open once every test has run.
    void cleanupTestCase() { dropSessions(); }

    void mapCatalogueType_data();
    void mapCatalogueType();
    void catalogueTypeText_data();
    void catalogueTypeText();

    void ordersTableOnARealDatabase();
    void catalogueColumnText_data();
    void catalogueColumnText();
    void loadColumnDefinition_data();
    void loadColumnDefinition();
    void loadTableDefinition();
    void workingCopyKeepsEveryType();
    void dialect1DateAndNumeric();
    void loadForeignKey_data();
    void loadForeignKey();
    void loadKeyMarksColumns();
    void foreignKeyColumnMismatch_data();
    void foreignKeyColumnMismatch();
    void constraintScript_data();
    void constraintScript();
    void catalogueTableScriptOpenedHere();
    void catalogueIndexStatement_data();
    void catalogueIndexStatement();
    void tableRecreateScript();
    void columnRecreateText_data();
    void columnRecreateText();
    void droppedColumnScript_data();
    void droppedColumnScript();
    void namesThatNeedQuotes();
    void roundTripOfARealisticSchema_data();
    void roundTripOfARealisticSchema();

private:
    // One database with the parent, child and grandchild tables serves the tests that
    // only read it; each test gets a fresh working copy.
    void children()
    {
        // Built on first use and reused by later tests. A test that makes its own Session calls
        // dropSessions, so the next children() call builds this database again.
        if (!m_children) {
            // m_full must be gone before the new Session exists, since only one may live at a
            // time.
            dropSessions();
            m_children = std::make_unique<Session>(QString::fromLatin1(kChildren));
        }
    }
    // One session at a time: the data modules are single instances.
    void dropSessions()
    {
        // Both are reset, because a test may have left either one behind.
        m_full.reset();
        m_children.reset();
    }
    // The kChildren session, shared by the read-only tests.
    std::unique_ptr<Session> m_children;
    std::unique_ptr<Session> m_full; // the schema of every kind of column, read only
};

void TestReverseEngineering::cleanup()
{
    // Without a shared session there is no working copy to replace.
    if (!m_children && !m_full)
        return;
    // A new instance starts with its memory tables closed and empty. loadColumnDefinition and
    // loadTableDefinition rely on that to see their opened flag set.
    delete VirtualDataDM;
    VirtualDataDM = new TVirtualDataDM();
}

void TestReverseEngineering::mapCatalogueType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("dialect");
    QTest::addColumn<int>("code");
    // Pairs of catalogue type and expected working-copy code in dialect 3. For example 8 maps to
    // 7, the TYPE loadColumnDefinition expects for the INTEGER column ID. 27 maps to 5 like RATE,
    // and 40 and 0 give -1 for types that are not mapped.
    const QList<QPair<int, int>> cases = {{7, 8},   {8, 7},   {9, 5},   {10, 6},  {11, 5},  {12, 3},  {13, 11},
                                          {14, 2},  {16, 12}, {23, 13}, {27, 5},  {37, 9},  {261, 1}, {40, -1},
                                          {0, -1}};
    // Each row is named by the catalogue type number alone, e.g. "8".
    for (const auto& c : cases)
        QTest::addRow("%d", c.first) << c.first << 3 << c.second;
    // Only type 35 depends on the dialect: Timestamp in dialect 3, Date in dialect 1.
    QTest::newRow("35, dialect 3: timestamp") << 35 << 3 << int(typecode::Timestamp);
    QTest::newRow("35, dialect 1: date") << 35 << 1 << int(typecode::Date);
}

void TestReverseEngineering::mapCatalogueType()
{
    QFETCH(int, type);
    QFETCH(int, dialect);
    QFETCH(int, code);
    QCOMPARE(MapCatalogueType(type, dialect), code);
}

void TestReverseEngineering::catalogueTypeText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("subType");
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("text");
    // Columns are type, byte length, scale, sub type and dialect; the expected text keeps its
    // leading and trailing blanks.
    QTest::newRow("smallint") << 7 << 2 << 0 << 0 << 3 << " SMALLINT ";
    QTest::newRow("scaled smallint") << 7 << 2 << 1 << 0 << 3 << " DECIMAL (2,1) ";
    QTest::newRow("integer") << 8 << 4 << 0 << 0 << 3 << " INTEGER ";
    // The digits are the byte length, so a 4-byte integer with scale 2 reads DECIMAL (4,2), not
    // the declared precision.
    QTest::newRow("scaled integer: bytes as digits") << 8 << 4 << 2 << 0 << 3 << " DECIMAL (4,2) ";
    QTest::newRow("float") << 10 << 4 << 0 << 0 << 3 << " FLOAT ";
    QTest::newRow("date, dialect 3") << 12 << 4 << 0 << 0 << 3 << " DATE ";
    QTest::newRow("time") << 13 << 4 << 0 << 0 << 3 << " TIME ";
    // Character types take two blanks before the parenthesis, and a length of 0 drops the
    // parenthesis altogether.
    QTest::newRow("char") << 14 << 10 << 0 << 0 << 3 << " CHAR  (10) ";
    QTest::newRow("char without length") << 14 << 0 << 0 << 0 << 3 << " CHAR ";
    QTest::newRow("bigint") << 16 << 8 << 0 << 0 << 3 << " BIGINT ";
    QTest::newRow("scaled bigint") << 16 << 8 << 2 << 0 << 3 << " DECIMAL (8,2) ";
    QTest::newRow("boolean") << 23 << 1 << 0 << 0 << 3 << " BOOLEAN ";
    QTest::newRow("double") << 27 << 8 << 0 << 0 << 3 << " DOUBLE PRECISION ";
    // A double with a scale in dialect 1 also becomes DECIMAL, digits again from its 8 bytes.
    QTest::newRow("scaled double") << 27 << 8 << 2 << 0 << 1 << " DECIMAL (8,2) ";
    QTest::newRow("timestamp, dialect 3") << 35 << 8 << 0 << 0 << 3 << " TIMESTAMP ";
    QTest::newRow("date, dialect 1") << 35 << 8 << 0 << 0 << 1 << " DATE ";
    QTest::newRow("varchar") << 37 << 20 << 0 << 0 << 3 << " VARCHAR  (20) ";
    QTest::newRow("varchar without length") << 37 << 0 << 0 << 0 << 3 << " VARCHAR ";
    QTest::newRow("binary blob") << 261 << 8 << 0 << 0 << 3 << " BLOB ";
    // The text blob ends on its sub type without a trailing blank, unlike every other row.
    QTest::newRow("text blob") << 261 << 8 << 0 << 1 << 3 << " BLOB  SUB_TYPE 1";
    // Type 9 gives an empty text, although MapCatalogueType maps 9 to code 5.
    QTest::newRow("unknown") << 9 << 8 << 0 << 0 << 3 << "";
}

void TestReverseEngineering::catalogueTypeText()
{
    QFETCH(int, type);
    QFETCH(int, length);
    QFETCH(int, scale);
    QFETCH(int, subType);
    QFETCH(int, dialect);
    QFETCH(QString, text);
    QCOMPARE(CatalogueTypeText(type, length, scale, subType, dialect), text);
}

void TestReverseEngineering::ordersTableOnARealDatabase()
{
    // This test builds its own database with a CUSTOMER table for the example's foreign key to
    // refer to.
    dropSessions();
    // NO is a reserved word in Firebird 3: it names a column only when quoted.
    Session s(QStringLiteral("CREATE TABLE CUSTOMER (\"NO\" INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40));"));
    // Prompts are recorded rather than shown; the list is checked empty at the end.
    ui::ScriptedPrompts prompts;
    TVirtualDataDM* v = VirtualDataDM;
    // Fills the working copy with the orders example; the generated script must match the expected
    // example lines exactly.
    FillOrdersExample(v);
    QStringList script = v->BuildCreateTableScript();
    QCOMPARE(ScriptText(script), TextOf(OrdersExampleLines()));
    // The working tables are closed so the reverse engineering below opens its own, empty tables
    // instead of adding to the example still loaded in them.
    for (data::TMemTable* t : {v->FKeyProps, v->FKeyFieldProps, v->RelationProps, v->RelationFields, v->IndexProps,
                               v->IndexFields, v->CheckPropsStandard})
        t->Close();

    // As the table dialog runs it: target closed during the run, catalogue reopened.
    QCOMPARE(IbMasterDM->RunScript(&script, {.closeTarget = true, .reopenCatalogue = true}), 0);
    // RunScript reopened the catalogue, so the freshly created ORDERS can be located.
    GoToTable(QStringLiteral("ORDERS"));
    // ORD_NOTE is the example's index; finding it shows the whole script ran, not only the CREATE
    // TABLE.
    QVERIFY(Column(RelationsDM->RelationIndexes, QStringLiteral("RDB$INDEX_NAME")).contains(QStringLiteral("ORD_NOTE")));

    // Kind 2 narrows the constraints to foreign keys, so ConstraintScript writes the one foreign
    // key even with keys not allowed.
    RelationsDM->SelectConstraintKind(2);
    QStringList foreignKey;
    QCOMPARE(ConstraintScript(foreignKey, false), 0);
    // The referenced column "NO" stays quoted, and the update rule left out reads as NO ACTION.
    const QStringList foreignKeyLines{"ALTER TABLE ORDERS", "   ADD CONSTRAINT FK_ORDERS_REF_CUSTOMER",
                                      "     foreign key  (CUSTNO)",
                                      "references CUSTOMER(\"NO\")  on update NO ACTION on delete CASCADE;"};
    QCOMPARE(foreignKey, foreignKeyLines);

    QStringList table;
    CatalogueTableScript(table);
    // Columns keep only their own not-null mark, and the key becomes a primary key line inside
    // CREATE TABLE, between SET TERM lines.
    const QStringList head{"SET TERM #;",
                           "",
                           "CREATE TABLE ORDERS ( ",
                           "       ID INTEGER not null,",
                           "       CUSTNO INTEGER ,",
                           "       QTY SMALLINT ,",
                           "       NOTE VARCHAR (40) ,",
                           "primary key (ID)",
                           ");",
                           "",
                           "#",
                           "SET TERM ;#",
                           ""};
    // The check is written from the example's minimum and maximum, with CR LF inside the
    // parentheses.
    const QStringList checkLines{"ALTER TABLE ORDERS", "ADD constraint CK_ORDERS_QTY",
                                 "CHECK (\r\n (QTY>= 1) AND (QTY<= 99) \r\n);"};
    // The two constraint scripts follow in the order the catalogue returns them.
    QStringList order;
    // Walks the constraints under kind 0, to which CatalogueTableScript has set the selection, as
    // checked below.
    for (RelationsDM->RelationConstraints->First(); !RelationsDM->RelationConstraints->Eof();
         RelationsDM->RelationConstraints->Next())
        order << Str(RelationsDM->RelationConstraints, "RDB$CONSTRAINT_NAME");
    // The catalogue decides the order of the two ALTER TABLE blocks, so the expected list is built
    // to follow it.
    const bool foreignKeyFirst =
        order.indexOf(QStringLiteral("FK_ORDERS_REF_CUSTOMER")) < order.indexOf(QStringLiteral("CK_ORDERS_QTY"));
    const QStringList expected =
        head + (foreignKeyFirst ? foreignKeyLines + checkLines : checkLines + foreignKeyLines);
    QCOMPARE(table, expected);
    // Comparing the UTF-8 bytes of the joined text also covers the CR LF inside the check.
    QCOMPARE(ScriptText(table).toUtf8(), ScriptText(expected).toUtf8());
    // Whatever kind was selected before, CatalogueTableScript leaves kind 0.
    QCOMPARE(RelationsDM->FConstraintKind, quint8(0));
    QVERIFY(prompts.messages.isEmpty());
}

void TestReverseEngineering::catalogueColumnText_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    // Names are left-justified to 31 characters, so the definition always starts at index 31;
    // catalogueColumnText relies on that.
    auto padded = [](const char* name, const char* rest) {
        return QString::fromLatin1(name).leftJustified(31, QLatin1Char(' ')) + QString::fromLatin1(rest);
    };
    // Characters, not bytes, in a UTF8 database; two blanks before the parenthesis.
    QTest::newRow("varchar") << "NAME" << "NAME                            VARCHAR  (20) ";
    QTest::newRow("char") << "CODE" << padded("CODE", " CHAR  (3) ");
    // Default, not-null flag and check come from the domain row only.
    QTest::newRow("domain") << "QTY" << padded("QTY", " INTEGER  DEFAULT 1  NOT NULL  CHECK (VALUE > 0) ");
    // ID is declared NOT NULL on the column itself, yet the text carries no NOT NULL.
    QTest::newRow("not null of the column is not read") << "ID" << padded("ID", " INTEGER ");
    // Digits come from the storage size: NUMERIC(9,2) in 4 bytes reads DECIMAL (4,2), TOTAL in 8
    // bytes (8,2), SMALL in 2 bytes (2,1).
    QTest::newRow("numeric in an integer") << "PRICE" << padded("PRICE", " DECIMAL (4,2) ");
    QTest::newRow("numeric in a bigint") << "TOTAL" << padded("TOTAL", " DECIMAL (8,2) ");
    QTest::newRow("numeric in a smallint") << "SMALL" << padded("SMALL", " DECIMAL (2,1) ");
    QTest::newRow("date") << "DUE" << padded("DUE", " DATE ");
    QTest::newRow("time") << "AT_TIME" << padded("AT_TIME", " TIME ");
    QTest::newRow("timestamp") << "STAMP" << padded("STAMP", " TIMESTAMP ");
    QTest::newRow("bigint") << "BIG" << padded("BIG", " BIGINT ");
    QTest::newRow("boolean") << "FLAG" << padded("FLAG", " BOOLEAN ");
    QTest::newRow("text blob") << "MEMO" << padded("MEMO", " BLOB  SUB_TYPE 1");
    QTest::newRow("blob") << "RAW" << padded("RAW", " BLOB ");
    QTest::newRow("double") << "RATE" << padded("RATE", " DOUBLE PRECISION ");
    QTest::newRow("float") << "RATIO" << padded("RATIO", " FLOAT ");
    // A computed column takes the type the catalogue gives its expression, then its COMPUTED BY
    // text, with no trailing blank.
    QTest::newRow("computed") << "DOUBLE_QTY" << padded("DOUBLE_QTY", " BIGINT  COMPUTED BY (QTY * 2)");
}

void TestReverseEngineering::catalogueColumnText()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    children();
    GoToTable(QStringLiteral("CHILD"));
    GoToColumn(column);
    // Starts non-empty to show that the function replaces the text rather than appending to it.
    QString actual = QStringLiteral("old");
    CatalogueColumnText(actual);
    QCOMPARE(actual, text);
    // The definition is one the database takes for a new column (a domain's check, for a new domain).
    const QString definition = actual.mid(31) + QLatin1Char(';');
    // A definition containing VALUE holds a domain's check, which is valid only in CREATE DOMAIN;
    // any other definition is tried as a new column of CHILD.
    const QStringList add{definition.contains(QStringLiteral("VALUE")) ? QStringLiteral("CREATE DOMAIN D_NEW AS ") + definition
                                                                      : QStringLiteral("ALTER TABLE CHILD ADD NEW_COLUMN ") + definition};
    // checkOnly is used because CHILD belongs to the shared session that later tests read; 0 means
    // the database accepted the text.
    QCOMPARE(IbMasterDM->RunScript(&add, {.checkOnly = true}), 0);
}

void TestReverseEngineering::loadColumnDefinition_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("length");
    QTest::addColumn<QVariant>("precision");
    // An invalid QVariant stands for a null field in the working copy.
    const QVariant none;
    QTest::newRow("integer") << "ID" << 7 << QVariant(4) << none;
    // NAME is loaded as 20, its declared length in characters, not its size in bytes.
    QTest::newRow("varchar in characters") << "NAME" << 9 << QVariant(20) << none;
    QTest::newRow("char in characters") << "CODE" << 2 << QVariant(3) << none;
    // QTY takes its domain's base type; the domain itself, its default and its not-null flag stay
    // null, as checked below.
    QTest::newRow("domain") << "QTY" << 7 << QVariant(4) << none;
    // Scaled numbers keep their declared digits.
    QTest::newRow("numeric in an integer") << "PRICE" << 4 << QVariant(9) << QVariant(2);
    QTest::newRow("numeric in a bigint") << "TOTAL" << 4 << QVariant(15) << QVariant(2);
    QTest::newRow("numeric in a smallint") << "SMALL" << 4 << QVariant(4) << QVariant(1);
    QTest::newRow("date") << "DUE" << 3 << QVariant(4) << none;
    QTest::newRow("time") << "AT_TIME" << 11 << QVariant(4) << none;
    QTest::newRow("timestamp") << "STAMP" << 10 << QVariant(8) << none;
    QTest::newRow("double") << "RATE" << 5 << QVariant(8) << none;
    QTest::newRow("float") << "RATIO" << 6 << QVariant(4) << none;
    // MEMO is a text blob, but its sub type is not loaded.
    QTest::newRow("blob") << "MEMO" << 1 << QVariant(8) << none;
    QTest::newRow("bigint") << "BIG" << 12 << QVariant(8) << none;
    QTest::newRow("boolean") << "FLAG" << 13 << QVariant(1) << none;
}

void TestReverseEngineering::loadColumnDefinition()
{
    QFETCH(QString, column);
    QFETCH(int, type);
    QFETCH(QVariant, length);
    QFETCH(QVariant, precision);
    children();
    TVirtualDataDM* v = VirtualDataDM;
    GoToTable(QStringLiteral("CHILD"));
    GoToColumn(column);
    bool opened = false;
    // The name argument names the working-copy table; THE_TABLE differs from CHILD to show the
    // name comes from the argument, not the catalogue.
    LoadColumnDefinition(QStringLiteral("THE_TABLE"), opened);
    QVERIFY(opened); // RelationProps was closed
    QCOMPARE(Str(v->RelationProps, "RELATION_NAME"), QStringLiteral("THE_TABLE"));
    QCOMPARE(v->RelationFields->RecordCount(), 1);
    QCOMPARE(Str(v->RelationFields, "NAME"), column);
    QCOMPARE(v->RelationFields->FieldByName(QStringLiteral("TYPE"))->AsInteger(), type);
    QCOMPARE(v->RelationFields->FieldByName(QStringLiteral("LENGTH"))->AsVariant(), length);
    QCOMPARE(v->RelationFields->FieldByName(QStringLiteral("PRECISION"))->AsVariant(), precision);
    // None of these is filled, even for QTY with its domain default and for ID declared not null.
    for (const char* f : {"SUBTYPE", "DOMAIN", "DEFAULT", "MANDANTORY", "PRIMARY"})
        QVERIFY2(v->RelationFields->FieldByName(QLatin1String(f))->IsNull(), f);
    // A second column joins the same working copy and flags nothing.
    bool again = false;
    LoadColumnDefinition(QStringLiteral("OTHER"), again);
    QVERIFY(!again);
    QCOMPARE(v->RelationFields->RecordCount(), 2);
    // Once RelationProps has its row, the name passed on a later call is not written.
    QCOMPARE(Str(v->RelationProps, "RELATION_NAME"), QStringLiteral("THE_TABLE"));
}

void TestReverseEngineering::loadTableDefinition()
{
    children();
    TVirtualDataDM* v = VirtualDataDM;
    GoToTable(QStringLiteral("PARENT"));
    bool opened = false;
    // Columns arrive in field position order, A then B.
    LoadTableDefinition(opened);
    QVERIFY(opened);
    QCOMPARE(Str(v->RelationProps, "RELATION_NAME"), QStringLiteral("PARENT"));
    QCOMPARE(Column(v->RelationFields, QStringLiteral("NAME")), (QStringList{"A", "B"}));
    // With both tables open the flag stays down and the columns are added.
    GoToTable(QStringLiteral("GRANDCHILD"));
    // The second table's columns are appended after PARENT's, so a working copy mixes tables
    // unless the caller starts from a fresh one.
    LoadTableDefinition(opened);
    QVERIFY(!opened);
    // RelationProps keeps one row and its name is overwritten, not appended.
    QCOMPARE(v->RelationProps->RecordCount(), 1);
    QCOMPARE(Str(v->RelationProps, "RELATION_NAME"), QStringLiteral("GRANDCHILD"));
    QCOMPARE(Column(v->RelationFields, QStringLiteral("NAME")), (QStringList{"A", "B", "ID", "CHILD_ID"}));
}

// A table loaded into the working copy and written out again under another name
// keeps every column's type, and scaled numbers their declared digits.
void TestReverseEngineering::workingCopyKeepsEveryType()
{
    children();
    TVirtualDataDM* v = VirtualDataDM;
    GoToTable(QStringLiteral("CHILD"));
    bool opened = false;
    LoadTableDefinition(opened);
    // Renaming lets the generated script create a second table beside CHILD in the same database.
    v->RelationProps->Edit();
    v->RelationProps->FieldByName(QStringLiteral("RELATION_NAME"))->setAsString(QStringLiteral("CHILD_COPY"));
    v->RelationProps->Post();
    const QStringList script = v->BuildCreateTableScript();
    QCOMPARE(IbMasterDM->RunScript(&script), 0);

    // Each row is "NAME P<precision>,<scale>" for scaled numbers, "NAME BLOB" for blobs, or "NAME
    // <type>/<character length>" for other types. For example "TOTAL P15,2" and "STAMP 35/0".
    const QString sql = QStringLiteral(
        "SELECT RF.RDB$FIELD_NAME, IIF(F.RDB$FIELD_SCALE < 0, 'P' || F.RDB$FIELD_PRECISION || ',' || -F.RDB$FIELD_SCALE, "
        "IIF(F.RDB$FIELD_TYPE = 261, 'BLOB', F.RDB$FIELD_TYPE || '/' || COALESCE(F.RDB$CHARACTER_LENGTH, 0))) "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME = :T ORDER BY RF.RDB$FIELD_POSITION");
    const QStringList original = Rows(IbMasterDM->DefaultDatabase, sql, QStringLiteral("CHILD"));
    // These two anchors make sure the query really read CHILD's columns, so an empty or wrong
    // result cannot pass the final comparison.
    QVERIFY(original.contains(QStringLiteral("STAMP 35/0")));
    QVERIFY(original.contains(QStringLiteral("TOTAL P15,2")));
    QCOMPARE(Rows(IbMasterDM->DefaultDatabase, sql, QStringLiteral("CHILD_COPY")), original);
    // Tables are closed only if LoadTableDefinition opened them.
    if (opened) {
        v->RelationProps->Close();
        v->RelationFields->Close();
    }
}

// In dialect 1 type 35 is the DATE (with its time), and a NUMERIC(15,2) is kept in a
// double: a date and a decimal.
void TestReverseEngineering::dialect1DateAndNumeric()
{
    dropSessions();
    // An empty session supplies the folder and the data modules; the database under test is a
    // separate dialect 1 file.
    Session s{QString()};
    const QString old = s.folder.file(QStringLiteral("dialect1.fdb"));
    // The last argument creates the file in dialect 1, which the dialect() check below confirms.
    CreateDatabase(old, QStringLiteral("CREATE TABLE OLD_T (D DATE, M NUMERIC(15,2));"), 1);
    fb::Connection* target = IbMasterDM->DefaultDatabase;
    // The default connection is repointed at the dialect 1 file, and the catalogues are reopened
    // so Relations lists OLD_T.
    target->disconnect();
    target->setParam(fb::Connection::PathParam, old);
    target->connect();
    IbMasterDM->OpenAllCatalogues();
    QCOMPARE(target->dialect(), 1);
    GoToTable(QStringLiteral("OLD_T"));
    bool opened = false;
    LoadTableDefinition(opened);
    TVirtualDataDM* v = VirtualDataDM;
    QStringList loaded;
    // Each column becomes "NAME TYPE LENGTH,PRECISION". D loads as type 3 with 8 bytes and no
    // precision. M is stored in 8 bytes with scale 2, giving 8 − 2 = 6 digits: "M 4 6,2".
    for (v->RelationFields->First(); !v->RelationFields->Eof(); v->RelationFields->Next())
        loaded << Str(v->RelationFields, "NAME") + QLatin1Char(' ') + Str(v->RelationFields, "TYPE") + QLatin1Char(' ')
                      + Str(v->RelationFields, "LENGTH") + QLatin1Char(',') + Str(v->RelationFields, "PRECISION");
    // Dialect 1 records no precision: the storage size decides, 8 bytes less the scale.
    QCOMPARE(loaded, (QStringList{"D 3 8,", "M 4 6,2"}));
}

void TestReverseEngineering::loadForeignKey_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("updateRule");
    QTest::addColumn<int>("deleteRule");
    QTest::addColumn<QStringList>("pairs");
    // Rule codes as these rows show them: CASCADE 1, SET DEFAULT 2, SET NULL 3, and 0 for an
    // update rule left out. Pairs read "child column>referenced column" in segment order.
    QTest::newRow("two columns, cascade and set null")
        << "CHILD" << "FK_CHILD_PARENT" << "PARENT" << 1 << 3 << QStringList{"PA>A", "PB>B"};
    QTest::newRow("restrict and set default") << "GRANDCHILD" << "FK_GRANDCHILD_CHILD" << "CHILD" << 0 << 2
                                              << QStringList{"CHILD_ID>ID"};
}

void TestReverseEngineering::loadForeignKey()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, parent);
    QFETCH(int, updateRule);
    QFETCH(int, deleteRule);
    QFETCH(QStringList, pairs);
    children();
    TVirtualDataDM* v = VirtualDataDM;
    GoToTable(table);
    // Kind 2 lists the table's foreign keys; each of these tables has exactly one.
    RelationsDM->SelectConstraintKind(2);
    bool opened = false;
    // 0 reports success.
    QCOMPARE(LoadConstraintKey(opened, ForeignKeyMode), 0);
    QVERIFY(opened);
    QCOMPARE(v->FKeyProps->RecordCount(), 1);
    QCOMPARE(Str(v->FKeyProps, "KEYNAME"), key);
    QCOMPARE(Str(v->FKeyProps, "PARENTTABLE"), parent);
    QCOMPARE(v->FKeyProps->FieldByName(QStringLiteral("UPDATERULE"))->AsInteger(), updateRule);
    QCOMPARE(v->FKeyProps->FieldByName(QStringLiteral("DELETERULE"))->AsInteger(), deleteRule);
    QStringList loaded;
    // Every field row carries the key's name, linking it to its FKeyProps row.
    for (v->FKeyFieldProps->First(); !v->FKeyFieldProps->Eof(); v->FKeyFieldProps->Next()) {
        QCOMPARE(Str(v->FKeyFieldProps, "KEYNAME"), key);
        loaded << Str(v->FKeyFieldProps, "CFIELDNAME") + QLatin1Char('>') + Str(v->FKeyFieldProps, "PFIELDNAME");
    }
    QCOMPARE(loaded, pairs);
}

void TestReverseEngineering::loadKeyMarksColumns()
{
    children();
    TVirtualDataDM* v = VirtualDataDM;
    GoToTable(QStringLiteral("PARENT"));
    bool tableOpened = false;
    LoadTableDefinition(tableOpened);
    // EXTRA is not in the catalogue, so its unmarked row shows only key columns get marked.
    AddRow(v->RelationFields, {{"NAME", "EXTRA"}, {"TYPE", 7}});
    // Kind 1 selects the primary key.
    RelationsDM->SelectConstraintKind(1);
    bool opened = false;
    QCOMPARE(LoadConstraintKey(opened, KeyMode), 0);
    QVERIFY(opened); // FKeyProps was closed, even in key mode
    QVERIFY(v->FKeyProps->IsEmpty());
    QStringList marks;
    // Each mark reads NAME, a blank, then PRIMARY and MANDANTORY run together. "A 11" means both
    // set; EXTRA's two fields stay empty.
    for (v->RelationFields->First(); !v->RelationFields->Eof(); v->RelationFields->Next())
        marks << Str(v->RelationFields, "NAME") + QLatin1Char(' ') + Str(v->RelationFields, "PRIMARY")
                     + Str(v->RelationFields, "MANDANTORY");
    QCOMPARE(marks, (QStringList{"A 11", "B 11", "EXTRA "}));
}

void TestReverseEngineering::foreignKeyColumnMismatch_data()
{
    QTest::addColumn<bool>("tablesOpen");
    QTest::newRow("tables opened for it") << false;
    QTest::newRow("tables already open") << true;
}

void TestReverseEngineering::foreignKeyColumnMismatch()
{
    QFETCH(bool, tablesOpen);
    children();
    ui::ScriptedPrompts prompts;
    TVirtualDataDM* v = VirtualDataDM;
    // The second row opens both tables first, to check that a failure leaves tables the caller
    // opened still open.
    if (tablesOpen) {
        v->FKeyFieldProps->Open();
        v->FKeyProps->Open();
    }
    GoToTable(QStringLiteral("CHILD"));
    RelationsDM->SelectConstraintKind(2);
    // Firebird keeps both indexes the same size; hiding one of the key's own columns
    // makes the referenced key the longer one.
    data::TSqlQuery* own = RelationsDM->RelConstIndexSegInformation;
    // Hiding PB leaves one segment in CHILD's own key index against two in the referenced key
    // PARENT(A, B), the mismatch under test.
    own->OnFilterRecord = [](data::TDataSet& ds, bool& accept) {
        accept = ds.FieldByName(QStringLiteral("RDB$FIELD_NAME"))->AsString() != QLatin1String("PB");
    };
    own->setFiltered(true);
    QCOMPARE(own->RecordCount(), 1);
    QCOMPARE(RelationsDM->RefConstIndexSegment->RecordCount(), 2);
    // opened starts true, so the check below shows the function sets it false when the tables were
    // already open.
    bool opened = true;
    // The failure returns -1 with a single message. When the function opened the tables itself, it
    // reports opened but has closed them again.
    QCOMPARE(LoadConstraintKey(opened, ForeignKeyMode), -1);
    QCOMPARE(prompts.messages, QStringList{QStringLiteral("Error reverse engeneering an Foreign Key")});
    QCOMPARE(opened, !tablesOpen);
    QCOMPARE(v->FKeyProps->Active(), tablesOpen);
    QCOMPARE(v->FKeyFieldProps->Active(), tablesOpen);
    // The filter is removed because later tests read the same shared session's key segments.
    own->setFiltered(false);
    own->OnFilterRecord = nullptr;
}

void TestReverseEngineering::constraintScript_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("keyAllowed");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("lines");
    // Most rows locate the constraint by name; the not-null row locates by type instead.
    const QString name = QStringLiteral("RDB$CONSTRAINT_NAME");
    QTest::newRow("foreign key") << name << "FK_CHILD_PARENT" << false << 0
                                 << QStringList{"ALTER TABLE CHILD", "   ADD CONSTRAINT FK_CHILD_PARENT",
                                                "     foreign key  (PA,PB)",
                                                "references PARENT(A,B)  on update CASCADE on delete SET NULL;"};
    // keyAllowed does not change foreign keys; the update rule left out on GRANDCHILD reads NO
    // ACTION.
    QTest::newRow("restrict reads no action")
        << name << "FK_GRANDCHILD_CHILD" << true << 0
        << QStringList{"ALTER TABLE GRANDCHILD", "   ADD CONSTRAINT FK_GRANDCHILD_CHILD", "     foreign key  (CHILD_ID)",
                       "references CHILD(ID)  on update NO ACTION on delete SET DEFAULT;"};
    // An allowed primary key ends with a lone ";" line.
    QTest::newRow("primary key allowed") << name << "PK_CHILD" << true << 0
                                         << QStringList{"ALTER TABLE CHILD", "   ADD CONSTRAINT PK_CHILD",
                                                        "     primary key  (ID)", ";"};
    // A refused key gives -1 and appends nothing.
    QTest::newRow("primary key not allowed") << name << "PK_CHILD" << false << -1 << QStringList{};
    QTest::newRow("check") << name << "CK_CHILD_QTY" << false << 0
                           << QStringList{"ALTER TABLE CHILD", "ADD constraint CK_CHILD_QTY", "CHECK (QTY < 100);"};
    // Unique and not-null constraints give -1 even with keys allowed.
    QTest::newRow("unique") << name << "UQ_CHILD_NAME" << true << -1 << QStringList{};
    QTest::newRow("not null") << "RDB$CONSTRAINT_TYPE" << "NOT NULL" << true << -1 << QStringList{};
}

void TestReverseEngineering::constraintScript()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, keyAllowed);
    QFETCH(int, result);
    QFETCH(QStringList, lines);
    children();
    // Only the GRANDCHILD foreign key's name contains "GRANDCHILD"; every other row belongs to
    // CHILD.
    GoToTable(value.contains(QStringLiteral("GRANDCHILD")) ? QStringLiteral("GRANDCHILD") : QStringLiteral("CHILD"));
    GoToConstraint(field, value);
    // "kept" shows that lines are appended after existing content, and that content is left alone
    // on -1.
    QStringList script{QStringLiteral("kept")};
    QCOMPARE(ConstraintScript(script, keyAllowed), result);
    QCOMPARE(script, QStringList{"kept"} + lines);
}

void TestReverseEngineering::catalogueTableScriptOpenedHere()
{
    children();
    TVirtualDataDM* v = VirtualDataDM;
    GoToTable(QStringLiteral("PARENT"));
    // Kind 1 is selected beforehand to show the function sets kind 0 on its own.
    RelationsDM->SelectConstraintKind(1);
    QStringList script;
    CatalogueTableScript(script);
    QVERIFY(script.contains(QStringLiteral("primary key (A,B)")));
    QCOMPARE(RelationsDM->FConstraintKind, quint8(0));
    // It opened these tables itself and closed them again.
    for (data::TMemTable* t : {v->RelationProps, v->RelationFields, v->FKeyProps, v->FKeyFieldProps})
        QVERIFY2(!t->Active(), qPrintable(t->Name));

    // Tables the caller opened stay open, with what was loaded.
    for (data::TMemTable* t : {v->RelationProps, v->RelationFields, v->FKeyFieldProps, v->FKeyProps})
        t->Open();
    // The second call runs with the caller's tables open, set up just above.
    script.clear();
    CatalogueTableScript(script);
    // Both PARENT key columns are marked primary in the caller's tables, and the loaded rows stay
    // there.
    QCOMPARE(Column(v->RelationFields, QStringLiteral("PRIMARY")), (QStringList{"1", "1"}));
    QVERIFY(v->FKeyProps->Active());

    // The constraint's details describe the constraint the walk ended on.
    GoToTable(QStringLiteral("CHILD"));
    script.clear();
    // CHILD has primary, foreign, unique and check constraints. Only the foreign key and the check
    // give ALTER TABLE blocks, since the key goes inside CREATE TABLE and a unique constraint is
    // refused, as in constraintScript.
    CatalogueTableScript(script);
    QCOMPARE(script.filter(QStringLiteral("ALTER TABLE CHILD")).size(), 2);
    // After the walk, the segment dataset belongs to the constraint row the cursor ended on.
    QCOMPARE(Str(RelationsDM->RelConstIndexSegInformation, "RDB$INDEX_NAME"),
             Str(RelationsDM->RelationConstraints, "RDB$INDEX_NAME"));
    // Controls are enabled again after the walk over the constraints.
    QVERIFY(!RelationsDM->RelationConstraints->ControlsDisabled());
}

void TestReverseEngineering::catalogueIndexStatement_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("statement");
    // Index columns are joined by commas without blanks.
    QTest::newRow("unique, two columns") << "IX_CHILD_CODE" << "CREATE UNIQUE INDEX IX_CHILD_CODE ON CHILD (CODE,DUE);";
    QTest::newRow("descending") << "IX_CHILD_DUE" << "CREATE DESCENDING INDEX IX_CHILD_DUE ON CHILD (DUE);";
    QTest::newRow("unique descending")
        << "IX_CHILD_STAMP" << "CREATE UNIQUE DESCENDING INDEX IX_CHILD_STAMP ON CHILD (STAMP,ID);";
    QTest::newRow("expression") << "IX_CHILD_LOWER" << "CREATE INDEX IX_CHILD_LOWER ON CHILD COMPUTED BY (LOWER(NAME));";
}

// The statement re-creates the index as it was: dropped and created again from it,
// the catalogue holds the same definition.
void TestReverseEngineering::catalogueIndexStatement()
{
    QFETCH(QString, index);
    QFETCH(QString, statement);
    children();
    GoToTable(QStringLiteral("CHILD"));
    // The index is searched among the indexes listed for the current table, here CHILD.
    QVERIFY(RelationsDM->RelationIndexes->Locate(QStringLiteral("RDB$INDEX_NAME"), index));
    QString text;
    CatalogueIndexStatement(text);
    QCOMPARE(text, statement);

    // Reads the unique flag, index type, expression text and segment list, so the comparison
    // covers uniqueness, direction, expression and columns.
    const QString definition = QStringLiteral(
        "SELECT I.RDB$UNIQUE_FLAG, I.RDB$INDEX_TYPE, CAST(I.RDB$EXPRESSION_SOURCE AS VARCHAR(200)), "
        "(SELECT LIST(S.RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = I.RDB$INDEX_NAME) "
        "FROM RDB$INDICES I WHERE I.RDB$INDEX_NAME = :T");
    const QStringList before = Rows(IbMasterDM->DefaultDatabase, definition, index);
    QCOMPARE(before.size(), 1);
    // Drop and re-create run as one script, and the catalogue is reopened afterwards.
    const QStringList again{QStringLiteral("DROP INDEX ") + index + QLatin1Char(';'), text};
    QCOMPARE(IbMasterDM->RunScript(&again, {.closeTarget = true, .reopenCatalogue = true}), 0);
    // The re-created index must read back exactly as before.
    QCOMPARE(Rows(IbMasterDM->DefaultDatabase, definition, index), before);
}

// Dropping a table and running what CatalogueTableRecreateScript wrote for it gives
// back the same schema, as isql-fb -x sees it, for every table of a schema that uses
// everything a table can carry.
void TestReverseEngineering::tableRecreateScript()
{
    dropSessions();
    Session s(QString::fromUtf8(fullschema::Script()));
    // The isql extract of the untouched database is the baseline for the final comparison.
    const QString before = IsqlExtract(s.targetPath);
    QVERIFY(before.contains(QStringLiteral("CREATE TABLE")));
    // Children before parents when dropping, parents first when re-creating.
    const QStringList order{"KINDS", "PARENTS", "ALL_TYPES", "CHILD_RULES", "order lines"};
    QMap<QString, QStringList> scripts;
    for (const QString& table : order) {
        GoToTable(table);
        // Every script is written before anything is dropped, while the catalogue still holds all
        // five tables.
        CatalogueTableRecreateScript(scripts[table]);
        QVERIFY(!scripts[table].isEmpty());
    }
    QStringList drop;
    // Dropped in reverse order, children first, with names quoted through fb::QuoteName.
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        drop << QStringLiteral("DROP TABLE %1;").arg(fb::QuoteName(*it));
    QCOMPARE(IbMasterDM->RunScript(&drop, {.closeTarget = true, .reopenCatalogue = true}), 0);
    // Each table is re-created in order with the catalogue reopened; a failure prints the script
    // and the last script error.
    for (const QString& table : order)
        QVERIFY2(IbMasterDM->RunScript(&scripts[table], {.closeTarget = true, .reopenCatalogue = true}) == 0,
                 qPrintable(table + QStringLiteral(":\n") + scripts[table].join(QLatin1Char('\n'))
                            + (IbMasterDM->LastScriptError() ? IbMasterDM->LastScriptError()->text() : QString())));
    // The default connection is closed before the extract, as droppedColumnScript also does before
    // each of its extracts.
    IbMasterDM->DefaultDatabase->disconnect();
    QCOMPARE(IsqlExtract(s.targetPath), before);
}

void TestReverseEngineering::columnRecreateText_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    // Unlike CatalogueColumnText: single blanks, the column's own NOT NULL, and the declared
    // digits such as NUMERIC(9,3).
    QTest::newRow("bigint, not null") << "ALL_TYPES" << "ID" << "ID BIGINT NOT NULL";
    QTest::newRow("numeric with its digits and default") << "ALL_TYPES" << "N9" << "N9 NUMERIC(9,3) DEFAULT 1.5";
    QTest::newRow("decimal") << "ALL_TYPES" << "D15" << "D15 DECIMAL(15,2)";
    QTest::newRow("timestamp") << "ALL_TYPES" << "TS" << "TS TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL";
    QTest::newRow("time") << "ALL_TYPES" << "T" << "T TIME";
    QTest::newRow("boolean") << "ALL_TYPES" << "B" << "B BOOLEAN DEFAULT TRUE";
    QTest::newRow("other character set") << "ALL_TYPES" << "VC_LATIN" << "VC_LATIN VARCHAR(30) CHARACTER SET ISO8859_1";
    QTest::newRow("collation") << "ALL_TYPES" << "VC_CI" << "VC_CI VARCHAR(30) COLLATE UNICODE_CI";
    QTest::newRow("text blob") << "ALL_TYPES" << "TXT" << "TXT BLOB SUB_TYPE 1 SEGMENT SIZE 80";
    QTest::newRow("binary blob") << "ALL_TYPES" << "BIN" << "BIN BLOB SUB_TYPE 0 SEGMENT SIZE 4096";
    // A domain column names only its domain; a default or not-null of the column's own follows the
    // domain name.
    QTest::newRow("domain alone") << "ALL_TYPES" << "AMOUNT" << "AMOUNT D_AMOUNT";
    QTest::newRow("domain, own default and not null") << "ALL_TYPES" << "TOTAL" << "TOTAL D_AMOUNT DEFAULT 10 NOT NULL";
    // Reserved words and lower-case names are quoted; a computed column carries no type.
    QTest::newRow("reserved word") << "ALL_TYPES" << "VALUE" << "\"VALUE\" VARCHAR(10)";
    QTest::newRow("computed") << "ALL_TYPES" << "TWICE" << "TWICE COMPUTED BY (I * 2)";
    QTest::newRow("lower case") << "order lines" << "line no" << "\"line no\" INTEGER NOT NULL";
}

void TestReverseEngineering::columnRecreateText()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, text);
    // The full schema session is built once and reused by every row; dropSessions removes
    // m_children first.
    if (!m_full) {
        dropSessions();
        m_full = std::make_unique<Session>(QString::fromUtf8(fullschema::Script()));
    }
    GoToTable(table);
    GoToColumn(column);
    QString actual;
    CatalogueColumnRecreateText(actual);
    QCOMPARE(actual, text);
}

void TestReverseEngineering::droppedColumnScript_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("goesWithIt");
    // goesWithIt must appear in the extract beforehand and in the generated script; it is empty
    // when there is nothing extra to look for.
    QTest::newRow("foreign key, default, not null") << "ALL_TYPES" << "KIND" << "FK_ALL_TYPES_KIND";
    QTest::newRow("named check") << "ALL_TYPES" << "N4" << "CK_ALL_TYPES_N4";
    QTest::newRow("domain with a default of its own") << "ALL_TYPES" << "TOTAL" << "";
    QTest::newRow("reserved word") << "ALL_TYPES" << "VALUE" << "";
    QTest::newRow("comment") << "ALL_TYPES" << "TS_COPY" << "";
    // The unnamed check is matched by its condition text, since its generated name is not fixed.
    QTest::newRow("unnamed check") << "order lines" << "QTY" << "CHECK (QTY > 0)";
    QTest::newRow("lower-case names, primary key") << "order lines" << "line no" << "pk order lines";
}

// Dropping a column and running CatalogueDroppedColumnScript's text gives back the
// same schema, as isql-fb -x sees it: the column at its place, and what Firebird
// dropped with it.
void TestReverseEngineering::droppedColumnScript()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, goesWithIt);
    dropSessions();
    // TS_COPY gets a comment whose text contains a quote, written doubled in the SQL.
    Session s(QString::fromUtf8(fullschema::Script())
              + QStringLiteral("ALTER TABLE ALL_TYPES ADD TS_COPY TIMESTAMP;\n"
                               "COMMENT ON COLUMN ALL_TYPES.TS_COPY IS 'It''s a copy';\n"));
    // Disconnected for the extract, then reconnected with the catalogues reopened so the column
    // can be located.
    IbMasterDM->DefaultDatabase->disconnect();
    const QString before = IsqlExtract(s.targetPath);
    // The expected object must exist before the drop, or finding it in the script would prove
    // nothing.
    if (!goesWithIt.isEmpty())
        QVERIFY(before.contains(goesWithIt));
    IbMasterDM->DefaultDatabase->connect();
    IbMasterDM->OpenAllCatalogues();
    GoToTable(table);
    GoToColumn(column);
    QStringList script;
    // The script is written before the column is dropped, while the catalogue still describes it.
    CatalogueDroppedColumnScript(script);
    if (!goesWithIt.isEmpty())
        QVERIFY2(script.join(QLatin1Char('\n')).contains(goesWithIt), qPrintable(script.join(QLatin1Char('\n'))));
    // Table and column names are quoted for the lower-case and reserved-word rows.
    const QStringList drop{QStringLiteral("ALTER TABLE %1 DROP %2;").arg(fb::QuoteName(table), fb::QuoteName(column))};
    QCOMPARE(IbMasterDM->RunScript(&drop, {.closeTarget = true, .reopenCatalogue = true}), 0);
    QVERIFY2(IbMasterDM->RunScript(&script, {.closeTarget = true, .reopenCatalogue = true}) == 0, qPrintable(script.join(QLatin1Char('\n'))));
    IbMasterDM->DefaultDatabase->disconnect();
    // The extract must match exactly: the column back at its position, with its constraints,
    // default and comment.
    QCOMPARE(IsqlExtract(s.targetPath), before);
}

// Names that are not plain upper-case identifiers, or are reserved words, are quoted
// in generated and reverse-engineered statements alike; they run and name the right objects.
void TestReverseEngineering::namesThatNeedQuotes()
{
    dropSessions();
    // The parent table and its key column have mixed-case names, so both need quotes.
    Session s(QStringLiteral("CREATE TABLE \"Kinds\" (\"Id\" INTEGER NOT NULL PRIMARY KEY);"));
    ui::ScriptedPrompts prompts;
    TVirtualDataDM* v = VirtualDataDM;
    // SetTable gives the new table and its primary key names with blanks in them.
    OpenAll(v);
    SetTable(v, QStringLiteral("line items"), QStringLiteral("pk line items"));
    // The columns cover an upper-case name, a mixed-case name and a lower-case name. The check
    // takes only a minimum of 1.
    AddRow(v->RelationFields, {{"NAME", "POSITION"}, {"TYPE", 7}, {"PRIMARY", 1}});
    AddRow(v->RelationFields, {{"NAME", "Qty"}, {"TYPE", 8}});
    AddRow(v->CheckPropsStandard, {{"CNNAME", "ck qty"}, {"MINIMUM", "1"}});
    AddRow(v->RelationFields, {{"NAME", "kind"}, {"TYPE", 7}});
    AddRow(v->FKeyProps, {{"KEYNAME", "fk kind"}, {"PARENTTABLE", "Kinds"}, {"DELETERULE", 1}});
    // The single field pair belongs to the only foreign key row.
    AddRow(v->FKeyFieldProps, {{"PFIELDNAME", "Id"}, {"CFIELDNAME", "kind"}});
    // SORT 1 makes the index descending, as the expected CREATE DESCENDING INDEX below shows.
    AddRow(v->IndexProps, {{"NAME", "ix qty"}, {"SORT", 1}});
    AddRow(v->IndexFields, {{"FIELDNAME", "Qty"}});
    const QStringList script = v->BuildCreateTableScript();
    // On failure the whole generated script is printed.
    QVERIFY2(IbMasterDM->RunScript(&script, {.closeTarget = true, .reopenCatalogue = true}) == 0, qPrintable(ScriptText(script)));
    // The tables are closed so the reverse engineering below opens its own, empty ones.
    for (data::TMemTable* t : {v->FKeyProps, v->FKeyFieldProps, v->RelationProps, v->RelationFields, v->IndexProps,
                               v->IndexFields, v->CheckPropsStandard})
        t->Close();
    const QString table = QStringLiteral("line items");
    // The names are stored exactly as written, which holds only if the script quoted them.
    QCOMPARE(Rows(IbMasterDM->DefaultDatabase,
                  QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T "
                                 "ORDER BY RDB$FIELD_POSITION"),
                  table),
             (QStringList{"POSITION", "Qty", "kind"}));
    // Not-null constraints carry generated names, so they are left out of the comparison.
    QCOMPARE(Rows(IbMasterDM->DefaultDatabase,
                  QStringLiteral("SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = :T "
                                 "AND RDB$CONSTRAINT_TYPE <> 'NOT NULL' ORDER BY 1"),
                  table),
             (QStringList{"ck qty", "fk kind", "pk line items"}));

    // Reverse engineered, every statement runs in a copy of the database.
    GoToTable(table);
    QStringList tableScript;
    // Both the table script and the re-create script are produced and then run in fresh copies.
    CatalogueTableScript(tableScript);
    QVERIFY(tableScript.contains(QStringLiteral("CREATE TABLE \"line items\" ( ")));
    QStringList recreate;
    CatalogueTableRecreateScript(recreate);
    QString index;
    QVERIFY(RelationsDM->RelationIndexes->Locate(QStringLiteral("RDB$INDEX_NAME"), QStringLiteral("ix qty")));
    CatalogueIndexStatement(index);
    QCOMPARE(index, QStringLiteral("CREATE DESCENDING INDEX \"ix qty\" ON \"line items\" (\"Qty\");"));
    for (const QStringList& copyScript : {tableScript, recreate}) {
        // Each copy file is named from a hash of its script, so the two scripts run in separate
        // databases.
        const QString copy = s.folder.file(QStringLiteral("copy%1.fdb").arg(qHash(copyScript.join(QString()))));
        // Every copy first gets "Kinds", so the foreign key has its parent.
        CreateDatabase(copy, QStringLiteral("CREATE TABLE \"Kinds\" (\"Id\" INTEGER NOT NULL PRIMARY KEY);"));
        try {
            // A thrown error fails the test with the message and the script that caused it.
            RunIn(copy, copyScript);
        } catch (const std::exception& e) {
            QFAIL(qPrintable(QString::fromUtf8(e.what()) + QStringLiteral("\n") + ScriptText(copyScript)));
        }
    }
    QVERIFY(prompts.messages.isEmpty());
}

void TestReverseEngineering::roundTripOfARealisticSchema_data()
{
    QTest::addColumn<QString>("schema");
    QTest::newRow("shop") << QString::fromLatin1(shopschema::Script());
    QTest::newRow("demo") << repository::DemoDefinition();
}

void TestReverseEngineering::roundTripOfARealisticSchema()
{
    QFETCH(QString, schema);
    dropSessions();
    Session s(schema);
    ui::ScriptedPrompts prompts;
    // Tables come parent first, so the scripts can run one by one in a copy.
    const QStringList tables = CreationOrderOf(IbMasterDM->DefaultDatabase);
    // At least 12 tables guards against a query that found nothing.
    QVERIFY(tables.size() >= 12);
    // Every table from the creation order must also be listed in the catalogue module.
    const QStringList listed = Column(RelationsDM->Relations, QStringLiteral("RDB$RELATION_NAME"));
    for (const QString& table : tables)
        QVERIFY2(listed.contains(table), qPrintable(table));

    QMap<QString, QStringList> scripts;
    // All scripts are written from the original database before the copy is built.
    for (const QString& table : tables) {
        GoToTable(table);
        CatalogueTableScript(scripts[table]);
    }
    const QString copy = s.folder.file(QStringLiteral("copy.fdb"));
    // The copy starts as an empty database.
    CreateDatabase(copy);
    // Scripts run in creation order, so each foreign key's parent already exists.
    for (const QString& table : tables) {
        try {
            RunIn(copy, scripts[table]);
        } catch (const std::exception& e) {
            QFAIL(qPrintable(table + QStringLiteral(": ") + QString::fromUtf8(e.what()) + QStringLiteral("\n")
                             + ScriptText(scripts[table])));
        }
    }

    // Separate embedded connections read both files side by side.
    auto original = EmbeddedConnection(s.targetPath);
    auto recreated = EmbeddedConnection(copy);
    original->connect();
    recreated->connect();
    for (const QString& table : tables) {
        const QStringList before = Shape(original.get(), table);
        // With one column and its key line the shape has two entries, so more than two rules out a
        // table that was read almost empty.
        QVERIFY2(before.size() > 2, qPrintable(table));
        QCOMPARE(Shape(recreated.get(), table), before);
    }
    QVERIFY(prompts.messages.isEmpty());
}

// QTEST_MAIN supplies main for this class. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TestReverseEngineering)
#include "tst_reverseengineering.moc"
