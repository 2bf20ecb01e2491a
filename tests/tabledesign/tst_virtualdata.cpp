// The working copy's rules: defaults, details following their masters, cascades,
// refused column deletes, column validation and the table dialog's notifications.
#include "WorkingCopy.h"

#include "platform/ui/Prompts.h"
#include "tabledesign/DMVirtualData.h"

#include <QtTest>
#include <memory>

using namespace workingcopy;

namespace {

// Test double for the table dialog: each notification appends a fixed label to calls, so a test
// can compare the exact order and number of notifications the data module sends.
struct RecordingDialog : ITableDialog {
    // One entry per notification, in the order received; duplicates are kept so repeated
    // notifications can be counted.
    QStringList calls;
    void EnableFieldButtons() override { calls << QStringLiteral("enable Add/Delete"); }
    void EnableIndexAndCheckButtons() override { calls << QStringLiteral("enable Indexes/Checks"); }
    void DisableIndexAndTableCheckButtons() override { calls << QStringLiteral("disable Indexes/table Check"); }
};

// Reads one field of every row the table currently exposes, so the result reflects the table's
// filter and master link. It reads row values by row number through rowValue rather than stepping
// with First and Next.
QStringList Column(data::TDataSet* table, const QString& field)
{
    QStringList values;
    // The field's position is looked up once and reused for every row.
    const int f = table->FieldByName(field)->Index();
    for (int row = 0; row < table->RecordCount(); ++row)
        values << table->rowValue(row, f).toString();
    return values;
}

// Every row, whatever filter the table has on.
QStringList AllRows(data::TDataSet* table, const QString& field)
{
    // Saves the caller's filter flag and restores it after reading, so a test can inspect hidden
    // rows without changing what later Column calls see.
    const bool filtered = table->Filtered();
    table->setFiltered(false);
    QStringList values = Column(table, field);
    table->setFiltered(filtered);
    return values;
}

// Every column gets type 7, which passes validation with no length or precision (see the "integer
// loses both" row), so adding columns never triggers the length refusal.
void AddColumns(TVirtualDataDM* v, const QStringList& names)
{
    for (const QString& name : names)
        AddRow(v->RelationFields, {{"NAME", name}, {"TYPE", 7}});
}

} // namespace

// Tests for the data module's in-memory tables: which tables open at creation, master and detail
// links, default values, cascades, refused column deletes, validation on post, and table dialog
// notifications.
class TestVirtualData : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so each test starts from a freshly built module with no
    // rows.
    void init();
    // Runs after every test function and undoes init.
    void cleanup();

    void openTablesAtCreation();
    void checkTablesOpenAndCloseTogether();
    void indexFieldsHasAMasterOnlyWhileOpen();
    void checkNameRule_data();
    void checkNameRule();
    void checkRowDefaultsNeedOpenColumns();
    void checkRowsFollowTheCurrentColumn();
    void pairsFollowTheCurrentForeignKey();
    void cascadingDeletes();
    void renamedKeyAndIndexTakeTheirRows();
    void deletingIndexWithClosedIndexFields();
    void columnDeleteRefusals_data();
    void columnDeleteRefusals();
    void columnCanBeDeletedOnceItsIndexIsGone();
    void validationOnPost_data();
    void validationOnPost();
    void notifications_data();
    void notifications();

private:
    // Owns the module under test; init sets the global VirtualDataDM to point at it.
    std::unique_ptr<TVirtualDataDM> m_dm;
    // Captures prompt messages; tests check its messages list after a refused delete or post.
    std::unique_ptr<ui::ScriptedPrompts> m_prompts;
};

void TestVirtualData::init()
{
    m_prompts = std::make_unique<ui::ScriptedPrompts>();
    m_dm = std::make_unique<TVirtualDataDM>();
    // Points the global VirtualDataDM at this test's module, so code that reaches the module
    // through the global works on the same instance.
    VirtualDataDM = m_dm.get();
}

void TestVirtualData::cleanup()
{
    // Clears the global before the module is destroyed, so it never holds a pointer to a deleted
    // module between tests.
    VirtualDataDM = nullptr;
    m_dm.reset();
    m_prompts.reset();
}

// Five tables are active and empty at construction; the relation, index-field and foreign-key
// tables stay closed until opened.
void TestVirtualData::openTablesAtCreation()
{
    TVirtualDataDM* v = m_dm.get();
    for (data::TMemTable* t : {v->RelationFields, v->CheckPropsStandard, v->CheckPropListValues, v->CheckPropValues,
                               v->IndexProps}) {
        // The table's Name is passed as the failure message, so a failure names the table that is
        // not active.
        QVERIFY2(t->Active(), qPrintable(t->Name));
        QVERIFY(t->IsEmpty());
    }
    // The relation, index-field, foreign-key and key-pair tables start closed.
    for (data::TMemTable* t : {v->RelationProps, v->IndexFields, v->FKeyProps, v->FKeyFieldProps})
        QVERIFY2(!t->Active(), qPrintable(t->Name));
    // A closed table reads as empty.
    QCOMPARE(v->RelationProps->FieldByName(QStringLiteral("RELATION_NAME"))->AsString(), QString());
    // The data sources are already bound to their tables at construction.
    QCOMPARE(v->RFieldsSrc->DataSet(), v->RelationFields);
    QCOMPARE(v->FKeyFieldPropSrc->DataSet(), v->FKeyFieldProps);
}

// Closing CheckPropsStandard also closes its two detail tables, and reopening it brings all three
// back empty, so closing the standard check table discards every check row entered before.
void TestVirtualData::checkTablesOpenAndCloseTogether()
{
    TVirtualDataDM* v = m_dm.get();
    AddColumns(v, {"A"});
    AddRow(v->CheckPropsStandard, {});
    AddRow(v->CheckPropListValues, {{"VALUE", "1"}});
    AddRow(v->CheckPropValues, {{"OPERATOR", 1}, {"VALUE", "2"}});
    // The standard check table is closed while all three check tables hold a row.
    v->CheckPropsStandard->Close();
    QVERIFY(!v->CheckPropListValues->Active());
    QVERIFY(!v->CheckPropValues->Active());
    v->CheckPropsStandard->Open();
    // Reopened, each detail table is active again but has lost its row.
    QVERIFY(v->CheckPropListValues->Active() && v->CheckPropListValues->IsEmpty());
    QVERIFY(v->CheckPropValues->Active() && v->CheckPropValues->IsEmpty());
}

// IndexFields is linked to IndexPropsSrc only while it is open; the link is set on Open and
// removed on Close.
void TestVirtualData::indexFieldsHasAMasterOnlyWhileOpen()
{
    TVirtualDataDM* v = m_dm.get();
    QVERIFY(!v->IndexFields->MasterSource());
    v->IndexFields->Open();
    QCOMPARE(v->IndexFields->MasterSource(), v->IndexPropsSrc);
    AddRow(v->IndexProps, {{"NAME", "IX_A"}});
    AddRow(v->IndexFields, {{"FIELDNAME", "A"}});
    // A new index-field row takes INDEXNAME from the current IndexProps row.
    QCOMPARE(v->IndexFields->FieldByName(QStringLiteral("INDEXNAME"))->AsString(), QStringLiteral("IX_A"));
    AddRow(v->IndexProps, {{"NAME", "IX_B"}});
    // Adding IX_B makes it the current index, and the master link hides IX_A's field row, so the
    // table reads as empty.
    QVERIFY(v->IndexFields->IsEmpty());
    v->IndexFields->Close();
    QVERIFY(!v->IndexFields->MasterSource());
}

// Expected check names are "CK_", the upper-cased table name cut to at most six characters, "_",
// and the upper-cased column. For example, "customers" becomes CUSTOM and "zip" becomes ZIP,
// giving CK_CUSTOM_ZIP.
void TestVirtualData::checkNameRule_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("name");
    // The table name here is exactly six characters, so it is kept whole.
    QTest::newRow("six characters") << "orders" << "qty" << "CK_ORDERS_QTY";
    // "customers" has nine characters, so only the first six are kept.
    QTest::newRow("longer table cut to six") << "customers" << "zip" << "CK_CUSTOM_ZIP";
    // A name shorter than six characters is not padded.
    QTest::newRow("shorter table taken whole") << "ab" << "id" << "CK_AB_ID";
}

void TestVirtualData::checkNameRule()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, name);
    TVirtualDataDM* v = m_dm.get();
    OpenAll(v);
    SetTable(v, table);
    // Columns are added before and after the target, so the test shows the default comes from the
    // current column, not from the first or last row.
    AddColumns(v, {QStringLiteral("other"), column, QStringLiteral("last")});
    // Locate makes the target column current; the check defaults read from it.
    QVERIFY(v->RelationFields->Locate(QStringLiteral("NAME"), column));
    // The defaults are filled in during Insert, before any value is set or the row is posted.
    v->CheckPropsStandard->Insert();
    QCOMPARE(v->CheckPropsStandard->FieldByName(QStringLiteral("FIELDNAME"))->AsString(), column);
    QCOMPARE(v->CheckPropsStandard->FieldByName(QStringLiteral("CNNAME"))->AsString(), name);
    v->CheckPropsStandard->Post();
    // The list values and conditions of the new check take its column.
    AddRow(v->CheckPropListValues, {{"VALUE", "1"}});
    AddRow(v->CheckPropValues, {{"VALUE", "2"}});
    QCOMPARE(v->CheckPropListValues->FieldByName(QStringLiteral("FIELDNAME"))->AsString(), column);
    QCOMPARE(v->CheckPropValues->FieldByName(QStringLiteral("FIELDNAME"))->AsString(), column);
}

// With RelationFields closed there is no current column, so a new check row keeps FIELDNAME and
// CNNAME null instead of failing.
void TestVirtualData::checkRowDefaultsNeedOpenColumns()
{
    TVirtualDataDM* v = m_dm.get();
    OpenAll(v);
    SetTable(v, QStringLiteral("T"));
    AddColumns(v, {"A"});
    // Closing the columns table while the check tables stay open makes the defaults unavailable.
    v->RelationFields->Close();
    AddRow(v->CheckPropsStandard, {});
    QVERIFY(v->CheckPropsStandard->FieldByName(QStringLiteral("FIELDNAME"))->IsNull());
    QVERIFY(v->CheckPropsStandard->FieldByName(QStringLiteral("CNNAME"))->IsNull());
}

// The three check tables show only the rows of the current column. Moving the column cursor
// changes what they expose, and each detail table lands on its first row.
void TestVirtualData::checkRowsFollowTheCurrentColumn()
{
    TVirtualDataDM* v = m_dm.get();
    OpenAll(v);
    SetTable(v, QStringLiteral("T"));
    AddColumns(v, {"A"});
    AddRow(v->CheckPropsStandard, {{"MINIMUM", "1"}});
    AddRow(v->CheckPropListValues, {{"VALUE", "a1"}});
    AddRow(v->CheckPropValues, {{"VALUE", "a2"}});
    // After these appends the current column is C, so the following check rows belong to C and
    // none belong to B.
    AddColumns(v, {"B", "C"});
    AddRow(v->CheckPropsStandard, {{"MINIMUM", "3"}});
    AddRow(v->CheckPropListValues, {{"VALUE", "c1"}});
    AddRow(v->CheckPropListValues, {{"VALUE", "c2"}});
    AddRow(v->CheckPropValues, {{"VALUE", "c3"}});

    // Back on column A, only A's rows are visible in all three tables.
    v->RelationFields->First();
    QCOMPARE(Column(v->CheckPropsStandard, QStringLiteral("FIELDNAME")), QStringList{"A"});
    QCOMPARE(Column(v->CheckPropListValues, QStringLiteral("VALUE")), QStringList{"a1"});
    QCOMPARE(Column(v->CheckPropValues, QStringLiteral("VALUE")), QStringList{"a2"});
    v->RelationFields->Next();
    // Column B has no check row, so the table reads as empty.
    QVERIFY(v->CheckPropsStandard->IsEmpty());
    v->RelationFields->Next();
    QCOMPARE(Column(v->CheckPropsStandard, QStringLiteral("FIELDNAME")), QStringList{"C"});
    QCOMPARE(Column(v->CheckPropListValues, QStringLiteral("VALUE")), (QStringList{"c1", "c2"}));
    // After the column moves, the list-value table is on its first row, not on the row last added.
    QCOMPARE(v->CheckPropListValues->RecNo(), 0);
    QCOMPARE(Column(v->CheckPropValues, QStringLiteral("VALUE")), QStringList{"c3"});
    // Without open columns the check rows are not restricted.
    v->RelationFields->Close();
    v->CheckPropsStandard->setFiltered(true);
    QCOMPARE(Column(v->CheckPropsStandard, QStringLiteral("FIELDNAME")), (QStringList{"A", "C"}));
}

// Key pairs take KEYNAME from the current foreign key when added, and the pair table shows only
// the current key's pairs, positioned on the first one.
void TestVirtualData::pairsFollowTheCurrentForeignKey()
{
    TVirtualDataDM* v = m_dm.get();
    OpenAll(v);
    AddRow(v->FKeyProps, {{"KEYNAME", "FK_1"}, {"PARENTTABLE", "P"}});
    AddRow(v->FKeyFieldProps, {{"CFIELDNAME", "A"}, {"PFIELDNAME", "X"}});
    AddRow(v->FKeyFieldProps, {{"CFIELDNAME", "B"}, {"PFIELDNAME", "Y"}});
    AddRow(v->FKeyProps, {{"KEYNAME", "FK_2"}, {"PARENTTABLE", "Q"}});
    AddRow(v->FKeyFieldProps, {{"CFIELDNAME", "C"}, {"PFIELDNAME", "Z"}});
    // AllRows lifts the filter, so all three pairs show the key that was current when each was
    // added.
    QCOMPARE(AllRows(v->FKeyFieldProps, QStringLiteral("KEYNAME")), (QStringList{"FK_1", "FK_1", "FK_2"}));

    v->FKeyProps->First();
    QCOMPARE(Column(v->FKeyFieldProps, QStringLiteral("CFIELDNAME")), (QStringList{"A", "B"}));
    // Moving the key cursor leaves the pair table on its first row.
    QCOMPARE(v->FKeyFieldProps->RecNo(), 0);
    v->FKeyProps->Next();
    QCOMPARE(Column(v->FKeyFieldProps, QStringLiteral("CFIELDNAME")), QStringList{"C"});
    // The filter can be turned off to walk every pair.
    v->FKeyFieldProps->setFiltered(false);
    QCOMPARE(v->FKeyFieldProps->RecordCount(), 3);
}

// Deletes cascade. Deleting a check row removes that column's list values and conditions, deleting
// an index removes its field rows, and deleting a foreign key removes its pairs. Rows belonging to
// other columns, indexes or keys stay.
void TestVirtualData::cascadingDeletes()
{
    TVirtualDataDM* v = m_dm.get();
    OpenAll(v);
    SetTable(v, QStringLiteral("T"));
    AddColumns(v, {"A"});
    AddRow(v->CheckPropsStandard, {{"MINIMUM", "1"}});
    AddRow(v->CheckPropListValues, {{"VALUE", "1"}});
    AddRow(v->CheckPropListValues, {{"VALUE", "2"}});
    AddRow(v->CheckPropValues, {{"VALUE", "3"}});
    AddColumns(v, {"B"});
    AddRow(v->CheckPropsStandard, {{"MINIMUM", "1"}});
    AddRow(v->CheckPropListValues, {{"VALUE", "4"}});
    AddRow(v->CheckPropValues, {{"VALUE", "5"}});
    v->RelationFields->First();
    // A is the current column, so this deletes A's check row; values "1", "2" and "3" go with it.
    v->CheckPropsStandard->Delete();
    // AllRows is used here so the assertions are not limited to the current column.
    QCOMPARE(AllRows(v->CheckPropsStandard, QStringLiteral("FIELDNAME")), QStringList{"B"});
    QCOMPARE(AllRows(v->CheckPropListValues, QStringLiteral("VALUE")), QStringList{"4"});
    QCOMPARE(AllRows(v->CheckPropValues, QStringLiteral("VALUE")), QStringList{"5"});

    AddRow(v->IndexProps, {{"NAME", "IX_1"}});
    AddRow(v->IndexFields, {{"FIELDNAME", "A"}});
    AddRow(v->IndexFields, {{"FIELDNAME", "B"}});
    AddRow(v->IndexProps, {{"NAME", "IX_2"}});
    AddRow(v->IndexFields, {{"FIELDNAME", "B"}});
    v->IndexProps->First();
    v->IndexProps->Delete();
    QCOMPARE(Column(v->IndexProps, QStringLiteral("NAME")), QStringList{"IX_2"});
    // The master link is removed so all surviving index-field rows are visible: IX_1's two rows
    // are gone and IX_2's one row remains.
    v->IndexFields->clearMasterLink();
    QCOMPARE(Column(v->IndexFields, QStringLiteral("INDEXNAME")), QStringList{"IX_2"});

    AddRow(v->FKeyProps, {{"KEYNAME", "FK_1"}});
    AddRow(v->FKeyFieldProps, {{"CFIELDNAME", "A"}});
    AddRow(v->FKeyFieldProps, {{"CFIELDNAME", "B"}});
    AddRow(v->FKeyProps, {{"KEYNAME", "FK_2"}});
    AddRow(v->FKeyFieldProps, {{"CFIELDNAME", "B"}});
    v->FKeyProps->First();
    v->FKeyFieldProps->setFiltered(false); // the cascade does not depend on the filter
    // FK_1 and both of its pairs are deleted; FK_2's single pair is left.
    v->FKeyProps->Delete();
    QCOMPARE(AllRows(v->FKeyFieldProps, QStringLiteral("KEYNAME")), QStringList{"FK_2"});
}

// Renaming a foreign key or an index, before or after posting, carries its detail rows to the new
// name. Those rows then appear under the new name in the generated SQL and in column-delete
// refusals.
void TestVirtualData::renamedKeyAndIndexTakeTheirRows()
{
    TVirtualDataDM* v = m_dm.get();
    OpenAll(v);
    SetTable(v, QStringLiteral("ORDERS"));
    AddColumns(v, {QStringLiteral("ID"), QStringLiteral("CUSTNO"), QStringLiteral("NOTE")});
    AddRow(v->FKeyProps, {{"KEYNAME", "ORDERS_REF_CUSTOMER"}, {"PARENTTABLE", "CUSTOMER"}});
    AddRow(v->FKeyFieldProps, {{"PFIELDNAME", "ID"}, {"CFIELDNAME", "CUSTNO"}});
    AddRow(v->FKeyProps, {{"KEYNAME", "OTHER"}, {"PARENTTABLE", "CUSTOMER"}});
    AddRow(v->FKeyFieldProps, {{"PFIELDNAME", "ID"}, {"CFIELDNAME", "ID"}});
    AddRow(v->IndexProps, {{"NAME", "IX_A"}});
    AddRow(v->IndexFields, {{"FIELDNAME", "NOTE"}});
    AddRow(v->IndexFields, {{"FIELDNAME", "ID"}});

    // Renamed after the pair and the columns were entered: they follow.
    QVERIFY(v->FKeyProps->Locate(QStringLiteral("KEYNAME"), QStringLiteral("ORDERS_REF_CUSTOMER")));
    // The rename rewrites KEYNAME on the one pair that belonged to the old name; the OTHER pair
    // keeps its key.
    EditRow(v->FKeyProps, {{"KEYNAME", "FK_ORDERS_CUSTOMER"}});
    QCOMPARE(AllRows(v->FKeyFieldProps, QStringLiteral("KEYNAME")),
             (QStringList{QStringLiteral("FK_ORDERS_CUSTOMER"), QStringLiteral("OTHER")}));
    // The pair filter follows the renamed current key, so only CUSTNO's pair is shown.
    QCOMPARE(Column(v->FKeyFieldProps, QStringLiteral("CFIELDNAME")), QStringList{QStringLiteral("CUSTNO")});
    // IX_A is still the current index, so this renames it, and its two field rows follow.
    EditRow(v->IndexProps, {{"NAME", "IX_ORDERS_NOTE"}});
    // Field order stays as entered (NOTE before ID), not alphabetical.
    QCOMPARE(Column(v->IndexFields, QStringLiteral("FIELDNAME")),
             (QStringList{QStringLiteral("NOTE"), QStringLiteral("ID")}));

    // So both still reach the statements, under their new names.
    QStringList clauses;
    QString last;
    // Only clauses is checked here; last is passed but not asserted. The expected text is compared
    // as a substring, exactly as produced, including its spacing.
    v->BuildForeignKeyClauses(clauses, last);
    QCOMPARE(clauses.size(), 2);
    QVERIFY2(clauses.at(0).contains(QStringLiteral("constraint FK_ORDERS_CUSTOMER foreign key  (CUSTNO)")),
             qPrintable(clauses.at(0)));
    QStringList indexes;
    v->BuildIndexStatements(indexes);
    // Entry 1 of the statement list is compared in full; index columns appear in the order their
    // rows were entered.
    QCOMPARE(indexes.value(1), QStringLiteral("CREATE ASCENDING INDEX IX_ORDERS_NOTE ON ORDERS(NOTE,ID);"));
    v->IndexProps->First();
    // Named, given columns and renamed before it was ever posted: the same.
    v->IndexProps->Append();
    v->IndexProps->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("IX_DRAFT"));
    AddRow(v->IndexFields, {{"FIELDNAME", "CUSTNO"}});
    // The rename happens while the row is still being appended.
    v->IndexProps->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("IX_CUSTNO"));
    v->IndexProps->Post();
    // After the post, the field row added under IX_DRAFT is still listed under IX_CUSTNO.
    QCOMPARE(Column(v->IndexFields, QStringLiteral("FIELDNAME")), QStringList{QStringLiteral("CUSTNO")});

    // And the old name refuses no column delete any more than the new one would.
    QVERIFY(v->RelationFields->Locate(QStringLiteral("NAME"), QStringLiteral("NOTE")));
    // A refused delete shows a message through the prompts and then throws SilentAbort.
    QVERIFY_THROWS_EXCEPTION(ui::SilentAbort, v->RelationFields->Delete());
    // The refusal names the index by its current name, so the renamed field rows are what the
    // check finds.
    QCOMPARE(m_prompts->messages.value(0),
             QStringLiteral("You must delete dependent index IX_ORDERS_NOTE before you delete this Field "));
}

// An index can be deleted while IndexFields is closed; the delete neither fails nor opens the
// field table.
void TestVirtualData::deletingIndexWithClosedIndexFields()
{
    TVirtualDataDM* v = m_dm.get();
    AddRow(v->IndexProps, {{"NAME", "IX_1"}});
    AddRow(v->IndexProps, {{"NAME", "IX_2"}});
    v->IndexProps->First();
    v->IndexProps->Delete();
    QCOMPARE(Column(v->IndexProps, QStringLiteral("NAME")), QStringList{"IX_2"});
    QVERIFY(!v->IndexFields->Active());
}

// The expected refusal text is compared word for word, including its spacing and trailing space.
// When a column is in both an index and a key, only the index is named. An empty message means the
// delete must go through.
void TestVirtualData::columnDeleteRefusals_data()
{
    QTest::addColumn<bool>("inIndex");
    QTest::addColumn<bool>("inForeignKey");
    QTest::addColumn<QString>("message");
    QTest::newRow("index") << true << false << "You must delete dependent index IX_A before you delete this Field ";
    QTest::newRow("foreign key") << false << true
                                 << "You must delete dependent foreign key  FK_A before you delete this Field ";
    QTest::newRow("both: the index is named") << true << true
                                              << "You must delete dependent index IX_A before you delete this Field ";
    QTest::newRow("neither") << false << false << QString();
}

void TestVirtualData::columnDeleteRefusals()
{
    QFETCH(bool, inIndex);
    QFETCH(bool, inForeignKey);
    QFETCH(QString, message);
    TVirtualDataDM* v = m_dm.get();
    OpenAll(v);
    SetTable(v, QStringLiteral("T"));
    AddColumns(v, {"A"});
    // A gets a check row so the "neither" case can show that this row is not deleted along with
    // the column.
    AddRow(v->CheckPropsStandard, {{"MAXIMUM", "9"}});
    AddColumns(v, {"B"});
    if (inIndex) {
        AddRow(v->IndexProps, {{"NAME", "IX_A"}});
        AddRow(v->IndexFields, {{"FIELDNAME", "B"}});
        // A is the second field of IX_A, so the refusal check must look past an index's first
        // field.
        AddRow(v->IndexFields, {{"FIELDNAME", "A"}});
    }
    if (inForeignKey) {
        AddRow(v->FKeyProps, {{"KEYNAME", "FK_A"}});
        AddRow(v->FKeyFieldProps, {{"CFIELDNAME", "A"}, {"PFIELDNAME", "X"}});
    }
    // The users of A are not the current index or key: every row counts, not what is shown.
    AddRow(v->IndexProps, {{"NAME", "IX_LAST"}});
    AddRow(v->IndexFields, {{"FIELDNAME", "B"}});
    AddRow(v->FKeyProps, {{"KEYNAME", "FK_LAST"}});
    AddRow(v->FKeyFieldProps, {{"CFIELDNAME", "B"}, {"PFIELDNAME", "Y"}});
    // A's name as the parent column of a key does not hold the column.
    AddRow(v->FKeyFieldProps, {{"CFIELDNAME", "B"}, {"PFIELDNAME", "A"}});

    // Makes A the current column, so Delete targets A.
    QVERIFY(v->RelationFields->Locate(QStringLiteral("NAME"), QStringLiteral("A")));
    if (message.isEmpty()) {
        v->RelationFields->Delete();
        QCOMPARE(Column(v->RelationFields, QStringLiteral("NAME")), QStringList{"B"});
        QVERIFY(m_prompts->messages.isEmpty());
        // The column's check row stays.
        QCOMPARE(AllRows(v->CheckPropsStandard, QStringLiteral("FIELDNAME")), QStringList{"A"});
    } else {
        // The refused delete shows exactly one message and throws SilentAbort.
        QVERIFY_THROWS_EXCEPTION(ui::SilentAbort, v->RelationFields->Delete());
        QCOMPARE(m_prompts->messages, QStringList{message});
        // After the refusal both columns remain, the table is back in Browse, and the cursor is
        // still on A.
        QCOMPARE(Column(v->RelationFields, QStringLiteral("NAME")), (QStringList{"A", "B"}));
        QCOMPARE(v->RelationFields->State(), data::DataSetState::Browse);
        QCOMPARE(v->RelationFields->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("A"));
    }
}

// The refusal is not remembered: once the blocking index is deleted, the same column deletes
// normally.
void TestVirtualData::columnCanBeDeletedOnceItsIndexIsGone()
{
    TVirtualDataDM* v = m_dm.get();
    OpenAll(v);
    SetTable(v, QStringLiteral("T"));
    AddColumns(v, {"A", "B"});
    AddRow(v->IndexProps, {{"NAME", "IX_A"}});
    AddRow(v->IndexFields, {{"FIELDNAME", "A"}});
    QVERIFY(v->RelationFields->Locate(QStringLiteral("NAME"), QStringLiteral("A")));
    // The first attempt is refused because IX_A uses A.
    QVERIFY_THROWS_EXCEPTION(ui::SilentAbort, v->RelationFields->Delete());
    QVERIFY(v->IndexProps->Locate(QStringLiteral("NAME"), QStringLiteral("IX_A")));
    v->IndexProps->Delete();
    // A is located again before the second attempt.
    QVERIFY(v->RelationFields->Locate(QStringLiteral("NAME"), QStringLiteral("A")));
    v->RelationFields->Delete();
    QCOMPARE(Column(v->RelationFields, QStringLiteral("NAME")), QStringList{"B"});
}

// Type codes used here: 9 is varchar, 4 decimal, 7 integer, 3 date, 2 char and 1 blob. The rules
// only apply when a table dialog is registered and no domain is set. Varchar or decimal with a
// null or 0 length is refused. Integer, date, timestamp, time, bigint and boolean lose both length
// and precision; char keeps only its length; varchar, decimal and blob keep both.
void TestVirtualData::validationOnPost_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("length");
    QTest::addColumn<QVariant>("precision");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QVariant>("storedLength");
    QTest::addColumn<QVariant>("storedPrecision");
    // A default QVariant is null; it stands for an unset field or an expected null.
    const QVariant none;
    QTest::newRow("varchar without length") << true << "" << 9 << none << none << true << none << none;
    // A length of 0 counts as missing, just like null.
    QTest::newRow("decimal with length 0") << true << "" << 4 << QVariant(0) << QVariant(2) << true << none << none;
    // A domain skips the rule, so a varchar with no length posts.
    QTest::newRow("varchar on a domain") << true << "D_NAME" << 9 << none << none << false << none << none;
    QTest::newRow("no dialog, no rule") << false << "" << 9 << none << none << false << none << none;
    QTest::newRow("integer loses both") << true << "" << 7 << QVariant(10) << QVariant(2) << false << none << none;
    QTest::newRow("date loses both") << true << "" << 3 << QVariant(4) << QVariant(1) << false << none << none;
    QTest::newRow("timestamp loses both") << true << "" << int(typecode::Timestamp) << QVariant(8) << QVariant(1) << false
                                          << none << none;
    QTest::newRow("time loses both") << true << "" << int(typecode::Time) << QVariant(4) << QVariant(1) << false << none
                                     << none;
    QTest::newRow("bigint loses both") << true << "" << int(typecode::BigInt) << QVariant(8) << QVariant(2) << false
                                       << none << none;
    QTest::newRow("boolean loses both") << true << "" << int(typecode::Boolean) << QVariant(1) << QVariant(1) << false
                                        << none << none;
    // Char keeps its length but loses its precision.
    QTest::newRow("char keeps its length") << true << "" << 2 << QVariant(10) << QVariant(2) << false << QVariant(10)
                                           << none;
    QTest::newRow("varchar keeps both") << true << "" << 9 << QVariant(20) << QVariant(3) << false << QVariant(20)
                                        << QVariant(3);
    QTest::newRow("decimal keeps both") << true << "" << 4 << QVariant(9) << QVariant(2) << false << QVariant(9)
                                        << QVariant(2);
    QTest::newRow("blob untouched") << true << "" << 1 << QVariant(10) << QVariant(2) << false << QVariant(10)
                                    << QVariant(2);
    QTest::newRow("integer on a domain untouched") << true << "D_QTY" << 7 << QVariant(10) << QVariant(2) << false
                                                   << QVariant(10) << QVariant(2);
    QTest::newRow("integer without dialog untouched") << false << "" << 7 << QVariant(10) << QVariant(2) << false
                                                      << QVariant(10) << QVariant(2);
}

void TestVirtualData::validationOnPost()
{
    QFETCH(bool, dialog);
    QFETCH(QString, domain);
    QFETCH(int, type);
    QFETCH(QVariant, length);
    QFETCH(QVariant, precision);
    QFETCH(bool, refused);
    QFETCH(QVariant, storedLength);
    QFETCH(QVariant, storedPrecision);
    TVirtualDataDM* v = m_dm.get();
    // Lives on the stack; SetTableDialog registers its address with the module.
    RecordingDialog table;
    // The rule depends on the dialog's existence, not on its open flag.
    if (dialog)
        v->SetTableDialog(&table);
    data::TDataSet* f = v->RelationFields;
    f->Insert();
    f->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("C"));
    f->FieldByName(QStringLiteral("TYPE"))->setAsInteger(type);
    f->FieldByName(QStringLiteral("LENGTH"))->setAsVariant(length);
    f->FieldByName(QStringLiteral("PRECISION"))->setAsVariant(precision);
    f->FieldByName(QStringLiteral("DOMAIN"))->setAsString(domain);
    if (refused) {
        // The post is refused with one exact message, compared as written.
        QVERIFY_THROWS_EXCEPTION(ui::SilentAbort, f->Post());
        QCOMPARE(m_prompts->messages,
                 QStringList{QStringLiteral("Error : Length needet for a Varchar or a Decimal definition.")});
        // The refused row stays in Insert state, so its values can be corrected and posted again.
        QCOMPARE(f->State(), data::DataSetState::Insert);
        // Corrected, the same row posts.
        f->FieldByName(QStringLiteral("LENGTH"))->setAsInteger(5);
        f->Post();
        QCOMPARE(f->RecordCount(), 1);
        return;
    }
    f->Post();
    QVERIFY(m_prompts->messages.isEmpty());
    // Whether each field is null is compared first; values are compared only where a value is
    // expected.
    QCOMPARE(f->FieldByName(QStringLiteral("LENGTH"))->IsNull(), storedLength.isNull());
    QCOMPARE(f->FieldByName(QStringLiteral("PRECISION"))->IsNull(), storedPrecision.isNull());
    if (!storedLength.isNull())
        QCOMPARE(f->FieldByName(QStringLiteral("LENGTH"))->AsInteger(), storedLength.toInt());
    if (!storedPrecision.isNull())
        QCOMPARE(f->FieldByName(QStringLiteral("PRECISION"))->AsInteger(), storedPrecision.toInt());
    // The stack dialog is unregistered before it goes out of scope.
    v->SetTableDialog(nullptr);
}

// With the dialog registered and marked open, four notifications are expected, in this order.
// Registered but marked closed, none are sent.
void TestVirtualData::notifications_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("open dialog") << true << true
                                 << QStringList{"enable Add/Delete", "enable Indexes/Checks", "enable Indexes/Checks",
                                                "disable Indexes/table Check"};
    QTest::newRow("closed, not yet freed") << true << false << QStringList{};
}

void TestVirtualData::notifications()
{
    QFETCH(bool, registered);
    QFETCH(bool, open);
    QFETCH(QStringList, calls);
    TVirtualDataDM* v = m_dm.get();
    RecordingDialog dialog;
    if (registered)
        v->SetTableDialog(&dialog);
    // The open flag is what gates the notifications; registration alone is not enough.
    v->SetTableDialogOpen(open);
    OpenAll(v);
    SetTable(v, QStringLiteral("T")); // editing the empty table inserts its row
    AddColumns(v, {"A", "B"});
    // Per the expected lists, no notification comes from this delete.
    v->RelationFields->Delete(); // one column is left: nothing to say
    // Deleting the last column sends the final expected notification, "disable Indexes/table
    // Check".
    v->RelationFields->Delete();
    // Compares the whole sequence, so an extra, missing or reordered call fails the test.
    QCOMPARE(dialog.calls, calls);
    // Clears the open flag and the registration before the stack dialog is destroyed.
    v->SetTableDialogOpen(false);
    v->SetTableDialog(nullptr);
}

QTEST_GUILESS_MAIN(TestVirtualData)
#include "tst_virtualdata.moc"
