// Statement texts generated from the working copy: column lines, checks, foreign
// keys, indexes and the new-table script, piece by piece and blank by blank.
#include "WorkingCopy.h"

#include "platform/ui/Prompts.h"
#include "tabledesign/DMVirtualData.h"

#include <QtTest>
#include <memory>

using namespace workingcopy;

// Each test fills the memory tables of a fresh TVirtualDataDM through AddRow and EditRow, calls
// one Build method and compares its output with exact strings, so every blank and every line break
// in the generated text is part of what is checked.
class TestDdlGeneration : public QObject {
    Q_OBJECT
private slots:
    // Points the global VirtualDataDM at this test's module, so code that reaches the working copy
    // through the global works on the same tables the test fills; a new module per test function
    // means no rows carry over from one test to the next.
    void init();
    void cleanup();

    void ordersTable();
    void columnLine_data();
    void columnLine();
    void tableLayout_data();
    void tableLayout();
    void columnCheck_data();
    void columnCheck();
    void domainCheckUsesTheGivenSubject();
    void foreignKeyClauses();
    void indexStatements();

private:
    TVirtualDataDM* v() { return m_dm.get(); }
    // Owns the module; the global VirtualDataDM only borrows it between init and cleanup.
    std::unique_ptr<TVirtualDataDM> m_dm;
    std::unique_ptr<ui::ScriptedPrompts> m_prompts;
};

void TestDdlGeneration::init()
{
    // The tests compare the messages list of this ScriptedPrompts with the prompts they expect.
    m_prompts = std::make_unique<ui::ScriptedPrompts>();
    m_dm = std::make_unique<TVirtualDataDM>();
    VirtualDataDM = m_dm.get();
}

void TestDdlGeneration::cleanup()
{
    // The global is cleared before the module is destroyed, so it never names a freed object
    // between tests.
    VirtualDataDM = nullptr;
    m_dm.reset();
    m_prompts.reset();
}

void TestDdlGeneration::ordersTable()
{
    FillOrdersExample(v());
    const QStringList script = v()->BuildCreateTableScript();
    // The text from ScriptText ends in CRLF, so splitting it on CRLF leaves one empty string after
    // the last line; the expected lines get a QString() appended for it.
    const QStringList expected = OrdersExampleLines();
    // Line by line as the text reads, and the whole text byte by byte.
    QCOMPARE(ScriptText(script).split(QStringLiteral("\r\n")), expected + QStringList{QString()});
    QCOMPARE(ScriptText(script).toUtf8(), TextOf(expected).toUtf8());
    // The column with the check is one line of the script, holding the line breaks.
    QCOMPARE(script.size(), expected.size() - 4);
    // Entry 5 is the QTY column: name, type and default, then the named check over four more
    // lines, and the comma that separates it from the next column after the closing parenthesis.
    QCOMPARE(script.at(5), QStringLiteral("       QTY SMALLINT  DEFAULT 1  \r\n CONSTRAINT CK_ORDERS_QTY CHECK (\r\n"
                                          " (QTY>= 1) AND (QTY<= 99) \r\n)\r\n,"));
    // Building the script shows no prompt.
    QVERIFY(m_prompts->messages.isEmpty());
}

// Each row gives the field values of one column named C, the column line expected from
// BuildColumnLine and what that call is expected to append to the key list.
void TestDdlGeneration::columnLine_data()
{
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("keyList");
    // The TYPE numbers are read back through the expected texts: for example 7 gives INTEGER, 8
    // SMALLINT and 9 VARCHAR in these rows.
    QTest::newRow("blob") << QVariantMap{{"TYPE", 1}} << "       C BLOB " << "";
    QTest::newRow("char without length") << QVariantMap{{"TYPE", 2}} << "       C CHAR " << "";
    QTest::newRow("char with length") << QVariantMap{{"TYPE", 2}, {"LENGTH", 10}} << "       C CHAR (10) " << "";
    QTest::newRow("date") << QVariantMap{{"TYPE", 3}} << "       C DATE " << "";
    QTest::newRow("decimal") << QVariantMap{{"TYPE", 4}, {"LENGTH", 9}} << "       C DECIMAL (9) " << "";
    QTest::newRow("decimal with precision") << QVariantMap{{"TYPE", 4}, {"LENGTH", 15}, {"PRECISION", 2}}
                                            << "       C DECIMAL (15,2) " << "";
    QTest::newRow("double") << QVariantMap{{"TYPE", 5}} << "       C DOUBLE PRECISION " << "";
    QTest::newRow("float") << QVariantMap{{"TYPE", 6}} << "       C FLOAT " << "";
    // MANDANTORY 1 replaces the trailing blank with "not null", as the plain rows ending in a
    // blank show.
    QTest::newRow("smallint, not null") << QVariantMap{{"TYPE", 8}, {"MANDANTORY", 1}} << "       C SMALLINT not null"
                                        << "";
    QTest::newRow("timestamp") << QVariantMap{{"TYPE", 10}} << "       C TIMESTAMP " << "";
    QTest::newRow("time") << QVariantMap{{"TYPE", 11}} << "       C TIME " << "";
    QTest::newRow("bigint") << QVariantMap{{"TYPE", 12}} << "       C BIGINT " << "";
    QTest::newRow("boolean, not null") << QVariantMap{{"TYPE", 13}, {"MANDANTORY", 1}} << "       C BOOLEAN not null"
                                       << "";
    // A VARCHAR with length 0 gets no parentheses at all, like CHAR without a length.
    QTest::newRow("varchar without length") << QVariantMap{{"TYPE", 9}, {"LENGTH", 0}} << "       C VARCHAR " << "";
    // With no TYPE the line holds only the name and the default.
    QTest::newRow("no type") << QVariantMap{{"DEFAULT", "'x'"}} << "       C DEFAULT 'x' " << "";
    // PRIMARY 1 forces "not null" without MANDANTORY and appends ",C" to the key list; no other
    // row changes the list.
    QTest::newRow("key column") << QVariantMap{{"TYPE", 7}, {"PRIMARY", 1}} << "       C INTEGER not null" << ",C";
    // A domain takes the place of type and length; the default follows it after two blanks, then
    // "not null".
    QTest::newRow("domain replaces the type")
        << QVariantMap{{"TYPE", 9}, {"LENGTH", 20}, {"DOMAIN", "D_NAME"}, {"DEFAULT", "'none'"}, {"MANDANTORY", 1}}
        << "       C D_NAME  DEFAULT 'none' not null" << "";
}

void TestDdlGeneration::columnLine()
{
    QFETCH(QVariantMap, fields);
    QFETCH(QString, line);
    QFETCH(QString, keyList);
    // Every row names its column C, so the data rows only set the other fields.
    fields.insert(QStringLiteral("NAME"), QStringLiteral("C"));
    AddRow(v()->RelationFields, fields);
    // The key list starts as ",K" and the text as "old": the comparisons below show that
    // BuildColumnLine appends to the key list but overwrites the line text.
    QString keys = QStringLiteral(",K");
    QString text = QStringLiteral("old");
    v()->BuildColumnLine(keys, text);
    QCOMPARE(text, line);
    QCOMPARE(keys, QStringLiteral(",K") + keyList);
}

void TestDdlGeneration::tableLayout_data()
{
    QTest::addColumn<bool>("key");
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<QString>("checkName");
    QTest::addColumn<QStringList>("body"); // lines between CREATE TABLE and ");"
    // No key column and no check name: only the two column lines, the last without a comma.
    QTest::newRow("no key, no table check")
        << false << "" << "" << QStringList{"       A INTEGER  ,", "       B VARCHAR (10)  "};
    // A key column without a key name gives a plain "primary key (A)" after the columns.
    QTest::newRow("unnamed key")
        << true << "" << "" << QStringList{"       A INTEGER not null ,", "       B VARCHAR (10)  ,", "primary key (A)"};
    // PK_T is named but no column has PRIMARY set, so no key clause appears, only the named table
    // check.
    QTest::newRow("table check without key")
        << false << "PK_T" << "CK_T"
        << QStringList{"       A INTEGER  ,", "       B VARCHAR (10)  ,", "constraint CK_T check ( A > B)"};
    // With both a key and a table check, the named key goes first, before the columns, and the
    // check closes the body.
    QTest::newRow("table check with key")
        << true << "PK_T" << "CK_T"
        << QStringList{"constraint PK_T primary key (A),", "       A INTEGER not null ,", "       B VARCHAR (10)  ,",
                       "constraint CK_T check ( A > B)"};
    // The condition "A > B" is set in every row; without CNNAME it is left out, and the named key
    // then goes last.
    QTest::newRow("check condition without a name is no check")
        << true << "PK_T" << ""
        << QStringList{"       A INTEGER not null ,", "       B VARCHAR (10)  ,", "constraint PK_T primary key (A)"};
}

void TestDdlGeneration::tableLayout()
{
    QFETCH(bool, key);
    QFETCH(QString, keyName);
    QFETCH(QString, checkName);
    QFETCH(QStringList, body);
    OpenAll(v());
    // Only the key and check names differ between rows; the table name and the condition stay the
    // same.
    EditRow(v()->RelationProps, {{"RELATION_NAME", "T"}, {"PRIMARY_KEY_CONSTR", keyName}, {"CNNAME", checkName},
                                 {"CHECK", "A > B"}});
    AddRow(v()->RelationFields, {{"NAME", "A"}, {"TYPE", 7}, {"PRIMARY", key ? 1 : 0}});
    AddRow(v()->RelationFields, {{"NAME", "B"}, {"TYPE", 9}, {"LENGTH", 10}});
    // The frame around the body: a terminator switch, the CREATE TABLE head, the closing ");", the
    // "#" terminator, the switch back and two empty lines.
    const QStringList expected = QStringList{"SET TERM #;", "", "CREATE TABLE T ( "} + body
                               + QStringList{");", "", "#", "SET TERM ;#", "", ""};
    QCOMPARE(v()->BuildCreateTableScript(), expected);
}

void TestDdlGeneration::columnCheck_data()
{
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<QVariantList>("conditions"); // link, operator, value triples
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("modifier");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("messages");
    const QStringList none;
    const QVariantList noConditions;
    // A range with only a maximum; the given name gives the CONSTRAINT header.
    QTest::newRow("maximum only") << "" << "99" << noConditions << none << 0 << "CK_T_C"
                                  << QStringList{"", " CONSTRAINT CK_T_C CHECK (", " (C<= 99) ", ")"} << none;
    // Without a name the header is the unnamed " CHECK ( ".
    QTest::newRow("unnamed") << "1" << "" << noConditions << none << 0 << ""
                             << QStringList{"", " CHECK ( ", " (C>= 1) ", ")"} << none;
    // Per the expected text, link 2 joins with OR, 3 with AND NOT and 4 with OR NOT; the first
    // condition's link is not written.
    QTest::newRow("conditions")
        << "" << "" << QVariantList{0, 3, "0", 2, 11, "", 3, 10, "'x%'", 7, 9, "5", 4, 99, "1"} << none << 0 << "N"
        << QStringList{"", " CONSTRAINT N CHECK (",
                       " (C > 0 )  OR (C IS NULL  )  AND NOT (C LIKE 'x%' )  AND (C <> 5 )  OR NOT (C1 ) ", ")"}
        << none;
    // A first condition with link None still gets AND when a range comes before it.
    QTest::newRow("first condition after a range") << "1" << "" << QVariantList{0, 1, "7"} << none << 0 << "N"
                                                   << QStringList{"", " CONSTRAINT N CHECK (", " (C>= 1) ", " AND (C = 7 ) ", ")"}
                                                   << none;
    // A list on its own is written without a leading blank or link word.
    QTest::newRow("list alone") << "" << "" << noConditions << QStringList{"'a'", "'b'"} << 0 << "N"
                                << QStringList{"", " CONSTRAINT N CHECK (", "C IN ('a','b')", ")"} << none;
    // Modifier 1 makes the list NOT IN.
    QTest::newRow("not in, alone") << "" << "" << noConditions << QStringList{"1"} << 1 << "N"
                                   << QStringList{"", " CONSTRAINT N CHECK (", "C NOT IN (1)", ")"} << none;
    // After a range the list is joined with AND.
    QTest::newRow("in after a range") << "1" << "9" << noConditions << QStringList{"1", "2"} << 0 << "N"
                                      << QStringList{"", " CONSTRAINT N CHECK (", " (C>= 1) AND (C<= 9) ",
                                                     " AND C IN (1,2)", ")"}
                                      << none;
    // Modifier 2 joins the list with OR after a condition.
    QTest::newRow("or in after a condition") << "" << "" << QVariantList{0, 2, "0"} << QStringList{"5"} << 2 << "N"
                                             << QStringList{"", " CONSTRAINT N CHECK (", " (C < 0 ) ", " OR C IN (5)", ")"}
                                             << none;
    // Modifier 3 gives OR NOT IN after a range.
    QTest::newRow("or not in after a range") << "1" << "" << noConditions << QStringList{"5"} << 3 << "N"
                                             << QStringList{"", " CONSTRAINT N CHECK (", " (C>= 1) ", " OR C NOT IN (5)", ")"}
                                             << none;
    // OR and OR NOT need something before them: alone they add no lines at all, even though a name
    // is given, and show this warning.
    QTest::newRow("or in alone") << "" << "" << noConditions << QStringList{"5"} << 2 << "N" << none
                                 << QStringList{"Warning : Could not link list values with >> OR << if no other "
                                                "condition is specified "};
    QTest::newRow("or not in alone")
        << "" << "" << noConditions << QStringList{"5", "6"} << 3 << "N" << none
        << QStringList{"Warning : Could not link list values with >> OR NOT << if no other condition is specified "};
    // Nothing entered: no lines are written, not even the leading empty line or a header.
    QTest::newRow("nothing") << "" << "" << noConditions << none << 0 << "N" << none << none;
}

void TestDdlGeneration::columnCheck()
{
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    QFETCH(QVariantList, conditions);
    QFETCH(QStringList, list);
    QFETCH(int, modifier);
    QFETCH(QString, name);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, messages);
    OpenAll(v());
    SetTable(v(), QStringLiteral("T"));
    AddRow(v()->RelationFields, {{"NAME", "C"}, {"TYPE", 7}});
    AddRow(v()->CheckPropsStandard,
           {{"CNNAME", name}, {"MINIMUM", minimum}, {"MAXIMUM", maximum}, {"LISTFIELDMODIFIER", modifier}});
    // The flat list is read as link, operator and value triples; the bound i + 2 < size leaves out
    // a trailing incomplete triple.
    for (int i = 0; i + 2 < conditions.size(); i += 3)
        AddRow(v()->CheckPropValues,
               {{"LINKOPERATOR", conditions[i]}, {"OPERATOR", conditions[i + 1]}, {"VALUE", conditions[i + 2]}});
    for (const QString& value : list)
        AddRow(v()->CheckPropListValues, {{"VALUE", value}});
    // Another column's check does not reach this one.
    AddRow(v()->RelationFields, {{"NAME", "D"}, {"TYPE", 7}});
    // These rows are added while D is the current column; if they reached C's check, a minimum of
    // 0, a condition on 0 and a list value 0 would show up in C's lines.
    AddRow(v()->CheckPropsStandard, {{"MINIMUM", "0"}});
    AddRow(v()->CheckPropValues, {{"OPERATOR", 1}, {"VALUE", "0"}});
    AddRow(v()->CheckPropListValues, {{"VALUE", "0"}});
    // Back to C, the first column, as the current row whose check is built.
    v()->RelationFields->First();

    // Starting with "before" shows that the check lines are appended after what the list already
    // holds.
    QStringList script{QStringLiteral("before")};
    v()->BuildColumnCheck(script);
    QCOMPARE(script, QStringList{"before"} + lines);
    QCOMPARE(m_prompts->messages, messages);
}

void TestDdlGeneration::domainCheckUsesTheGivenSubject()
{
    OpenAll(v());
    SetTable(v(), QStringLiteral("T"));
    AddRow(v()->RelationFields, {{"NAME", "C"}, {"TYPE", 7}});
    AddRow(v()->CheckPropsStandard, {{"MINIMUM", "1"}});
    // Link 2 joins with OR and operator 11 gives IS NULL, which takes no value.
    AddRow(v()->CheckPropValues, {{"LINKOPERATOR", 2}, {"OPERATOR", 11}});
    AddRow(v()->CheckPropListValues, {{"VALUE", "7"}});
    QStringList script;
    // The subject passed in, VALUE, takes the column's place in every part: range, condition and
    // list.
    v()->BuildDomainCheck(QStringLiteral("VALUE"), script);
    // No constraint name is set, so the header is the unnamed " CHECK ( "; the list, with no
    // modifier set, is joined with AND.
    QCOMPARE(script, (QStringList{"", " CHECK ( ", " (VALUE>= 1) ", " OR (VALUE IS NULL  ) ", " AND VALUE IN (7)", ")"}));
}

void TestDdlGeneration::foreignKeyClauses()
{
    OpenAll(v());
    SetTable(v(), QStringLiteral("T"));
    // Each pair row added after a key row belongs to that key: A,B to FK_TWO and C to FK_UPD. Rule
    // codes as the expected clauses show: 1 CASCADE, 2 SET DEFAULT, 3 SET NULL.
    AddRow(v()->FKeyProps, {{"KEYNAME", "FK_TWO"}, {"PARENTTABLE", "P"}, {"UPDATERULE", 3}, {"DELETERULE", 2}});
    AddRow(v()->FKeyFieldProps, {{"CFIELDNAME", "A"}, {"PFIELDNAME", "X"}});
    AddRow(v()->FKeyFieldProps, {{"CFIELDNAME", "B"}, {"PFIELDNAME", "Y"}});
    AddRow(v()->FKeyProps, {{"KEYNAME", "FK_UPD"}, {"PARENTTABLE", "Q"}, {"UPDATERULE", 1}, {"DELETERULE", 3}});
    AddRow(v()->FKeyFieldProps, {{"CFIELDNAME", "C"}, {"PFIELDNAME", "Z"}});
    // A key without pairs writes no clause.
    AddRow(v()->FKeyProps, {{"KEYNAME", "FK_EMPTY"}, {"PARENTTABLE", "R"}});

    QStringList clauses;
    QString keyName;
    v()->BuildForeignKeyClauses(clauses, keyName);
    QCOMPARE(clauses, (QStringList{
                          "         constraint FK_TWO foreign key  (A,B) references P (X,Y) ON UPDATE SET NULL  ON "
                          "DELETE SET DEFAULT ;",
                          "         constraint FK_UPD foreign key  (C) references Q (Z) ON UPDATE CASCADE  ON DELETE "
                          "SET NULL ;"}));
    QCOMPARE(keyName, QStringLiteral("FK_EMPTY")); // the last key processed, even one left out

    // In the new-table script the key without pairs loses its "alter table" line too.
    AddRow(v()->RelationFields, {{"NAME", "A"}, {"TYPE", 7}});
    // One column gives the table a body, so the whole new-table script is built, foreign keys
    // included.
    const QStringList script = v()->BuildCreateTableScript();
    // One "alter table T add " entry per written clause: two for three keys.
    QCOMPARE(script.count(QStringLiteral("alter table T add ")), 2);
    QVERIFY(!ScriptText(script).contains(QStringLiteral("FK_EMPTY")));
}

void TestDdlGeneration::indexStatements()
{
    OpenAll(v());
    SetTable(v(), QStringLiteral("T"));
    // SORT 1 gives DESCENDING and UNIQUE 1 gives UNIQUE; IX_PLAIN, with neither set, becomes an
    // ASCENDING index.
    AddRow(v()->IndexProps, {{"NAME", "IX_UD"}, {"UNIQUE", 1}, {"SORT", 1}});
    AddRow(v()->IndexFields, {{"FIELDNAME", "A"}});
    AddRow(v()->IndexFields, {{"FIELDNAME", "B"}});
    // IX_NONE has no columns and is left out of both the creates and the drops.
    AddRow(v()->IndexProps, {{"NAME", "IX_NONE"}, {"UNIQUE", 1}});
    AddRow(v()->IndexProps, {{"NAME", "IX_PLAIN"}});
    AddRow(v()->IndexFields, {{"FIELDNAME", "C"}});

    QStringList script{QStringLiteral("before")};
    QStringList drops;
    // Each create follows an empty line, and the drops come in the same order as the creates.
    v()->BuildIndexStatements(script, &drops);
    QCOMPARE(script, (QStringList{"before", "", "CREATE UNIQUE DESCENDING INDEX IX_UD ON T(A,B);", "",
                                  "CREATE ASCENDING INDEX IX_PLAIN ON T(C);"}));
    QCOMPARE(drops, (QStringList{"DROP INDEX IX_UD;", "DROP INDEX IX_PLAIN;"}));
    QStringList again;
    v()->BuildIndexStatements(again); // no drop script
    // Without a drop list the create lines are the same, minus the "before" the first call started
    // from.
    QCOMPARE(again, script.mid(1));
}

// A GUI-less main: these tests build text only and show no widgets.
QTEST_GUILESS_MAIN(TestDdlGeneration)
#include "tst_ddlgeneration.moc"
