// In-memory tables: events, master link, filters, close discards.
#include "platform/data/MemTable.h"
#include "platform/ui/Prompts.h"

#include <QtTest>

using data::FieldType;
using data::TMemTable;

namespace {
// Appends one row, setting fields by position in the order of values; fields beyond the list keep
// their new-record values.
void addRow(TMemTable& t, const QVariantList& values)
{
    t.Append();
    // Fields(i) addresses fields in the order addField created them.
    for (int i = 0; i < values.size(); ++i)
        t.Fields(i)->setAsVariant(values[i]);
    t.Post();
}

// Reads each row with rowValue instead of moving the cursor, so the current record stays put;
// RecordCount counts only rows visible through a filter or master link.
QStringList names(TMemTable& t, const QString& field)
{
    QStringList out;
    for (int i = 0; i < t.RecordCount(); ++i)
        out << t.rowValue(i, t.FieldByName(field)->Index()).toString();
    return out;
}
} // namespace

// Each slot builds its own table, so the tests share no state.
class TestMemTable : public QObject {
    Q_OBJECT
private slots:
    void typedFieldsAndOrder();
    void eventsInOrder();
    void masterLinkByFieldNames();
    void filterFollowsEvent();
    void closeDiscardsRows();
    void deleteEventsCanCascadeAndAbort();
};

void TestMemTable::typedFieldsAndOrder()
{
    TMemTable t(QStringLiteral("T"));
    // NAME keeps at most 5 characters: "b-longer-than-five" is stored as "b-lon".
    t.addField(QStringLiteral("NAME"), FieldType::String, 5);
    t.addField(QStringLiteral("TYPE"), FieldType::Integer);
    t.addField(QStringLiteral("TEXT"), FieldType::Memo);
    t.addField(QStringLiteral("FLAG"), FieldType::Boolean);
    t.Open();
    // A memo takes CR/LF text, and the Boolean takes a true value.
    addRow(t, {QStringLiteral("b-longer-than-five"), 2, QStringLiteral("x\r\ny"), true});
    addRow(t, {QStringLiteral("a"), QVariant(), QVariant(), QVariant()});
    addRow(t, {QStringLiteral("b-longer-than-five"), 2, QVariant(), false}); // duplicates are fine
    // The lowercase "name" still finds NAME: field lookup ignores case.
    QCOMPARE(names(t, QStringLiteral("name")), (QStringList{QStringLiteral("b-lon"), QStringLiteral("a"), QStringLiteral("b-lon")}));
    t.First();
    // The second row is the "a" row whose other fields were set to null.
    t.Next();
    QCOMPARE(t.FieldByName(QStringLiteral("Type"))->AsInteger(), 0); // empty integer reads 0
    QVERIFY(t.FieldByName(QStringLiteral("TYPE"))->IsNull());
    // A null Boolean reads as false.
    QCOMPARE(t.FieldByName(QStringLiteral("flag"))->AsBoolean(), false);
    // Insert in the middle still appends: rows keep the order in which they were added.
    t.Insert();
    t.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("z"));
    t.Post();
    QCOMPARE(names(t, QStringLiteral("NAME")).last(), QStringLiteral("z"));
    QCOMPARE(t.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("z"));
    // An unknown field name throws at once instead of returning null.
    QVERIFY_THROWS_EXCEPTION(data::DataSetError, t.FieldByName(QStringLiteral("nope")));
    // After Post the table browses, so a field write without Edit or Insert throws.
    QVERIFY_THROWS_EXCEPTION(data::DataSetError, t.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("q")));
}

void TestMemTable::eventsInOrder()
{
    // Attaches every event handler, each recording its own name, and checks the whole sequence
    // from Open to Close.
    TMemTable t;
    t.addField(QStringLiteral("N"), FieldType::Integer);
    QStringList log;
    // The inner lambda copies the literal's pointer, which lives for the whole program, and holds
    // log by reference.
    auto note = [&](const char* what) { return [&log, what](data::TDataSet&) { log << QString::fromLatin1(what); }; };
    t.BeforeOpen = note("BeforeOpen");
    t.AfterOpen = note("AfterOpen");
    t.BeforeInsert = note("BeforeInsert");
    // OnNewRecord fills a default, and the check below shows it is visible before Post.
    t.OnNewRecord = [&](data::TDataSet& ds) {
        log << QStringLiteral("OnNewRecord");
        ds.FieldByName(QStringLiteral("N"))->setAsInteger(7);
    };
    t.AfterInsert = note("AfterInsert");
    t.BeforePost = note("BeforePost");
    t.AfterPost = note("AfterPost");
    t.BeforeDelete = note("BeforeDelete");
    t.AfterDelete = note("AfterDelete");
    t.BeforeClose = note("BeforeClose");
    t.AfterClose = note("AfterClose");
    t.Open();
    t.Insert();
    QCOMPARE(t.FieldByName(QStringLiteral("N"))->AsInteger(), 7);
    t.Post();
    t.Delete();
    t.Close();
    QCOMPARE(log, (QStringList{QStringLiteral("BeforeOpen"), QStringLiteral("AfterOpen"), QStringLiteral("BeforeInsert"),
                               QStringLiteral("OnNewRecord"), QStringLiteral("AfterInsert"), QStringLiteral("BeforePost"),
                               QStringLiteral("AfterPost"), QStringLiteral("BeforeDelete"), QStringLiteral("AfterDelete"),
                               QStringLiteral("BeforeClose"), QStringLiteral("AfterClose")}));
}

void TestMemTable::masterLinkByFieldNames()
{
    // Links a detail table to its master by field names: the detail shows only the rows whose
    // INDEXNAME equals the master's current NAME.
    TMemTable indexes(QStringLiteral("IndexProps"));
    indexes.addField(QStringLiteral("NAME"), FieldType::String, 31);
    TMemTable fields(QStringLiteral("IndexFields"));
    fields.addField(QStringLiteral("FIELDNAME"), FieldType::String, 31);
    fields.addField(QStringLiteral("INDEXNAME"), FieldType::String, 31);
    // The link reads the master through a data source, not through the table itself.
    data::TDataSource src(&indexes);
    indexes.Open();
    fields.Open();
    // The link is set after both are open; the arguments are the master field first, then the
    // detail field.
    fields.setMasterLink(&src, QStringLiteral("NAME"), QStringLiteral("INDEXNAME"));
    addRow(indexes, {QStringLiteral("IX_A")});
    fields.Append(); // the link fills INDEXNAME
    fields.FieldByName(QStringLiteral("FIELDNAME"))->setAsString(QStringLiteral("A1"));
    fields.Post();
    // This row sets INDEXNAME itself instead of relying on the link.
    addRow(fields, {QStringLiteral("A2"), QStringLiteral("IX_A")});
    // Appending IX_B makes it the master's current row.
    addRow(indexes, {QStringLiteral("IX_B")});
    QVERIFY(fields.IsEmpty()); // follows the new current index
    addRow(fields, {QStringLiteral("B1"), QStringLiteral("IX_B")});
    indexes.First();
    QCOMPARE(names(fields, QStringLiteral("FIELDNAME")), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    // The detail's cursor stands on a row that carries the master's key.
    QCOMPARE(fields.FieldByName(QStringLiteral("INDEXNAME"))->AsString(), QStringLiteral("IX_A"));
    indexes.Last();
    QCOMPARE(names(fields, QStringLiteral("FIELDNAME")), QStringList{QStringLiteral("B1")});
    // Without the link every row shows again.
    fields.clearMasterLink();
    // All three rows exist: the link only hid them.
    QCOMPARE(fields.RecordCount(), 3);
}

void TestMemTable::filterFollowsEvent()
{
    // The handler reads wanted by reference, but a new value takes effect only when filtering is
    // switched on again.
    TMemTable t;
    t.addField(QStringLiteral("KEYNAME"), FieldType::String, 31);
    QString wanted = QStringLiteral("FK1");
    t.OnFilterRecord = [&](data::TDataSet& ds, bool& accept) {
        accept = ds.FieldByName(QStringLiteral("KEYNAME"))->AsString() == wanted;
    };
    t.Open();
    // "fk1" never passes: the handler's comparison is case-sensitive.
    for (const char* k : {"FK1", "FK2", "FK1", "fk1"})
        addRow(t, {QString::fromLatin1(k)});
    t.setFiltered(true);
    // Two rows hold exactly FK1.
    QCOMPARE(t.RecordCount(), 2);
    wanted = QStringLiteral("FK2");
    t.setFiltered(true); // switching on again evaluates again
    QCOMPARE(t.RecordCount(), 1);
    t.setFiltered(false);
    QCOMPARE(t.RecordCount(), 4);
}

void TestMemTable::closeDiscardsRows()
{
    // Checks that Close drops every row, while Open on an already open table keeps them.
    TMemTable t;
    t.addField(QStringLiteral("N"), FieldType::Integer);
    t.Open();
    addRow(t, {1});
    addRow(t, {2});
    t.Close();
    QVERIFY(!t.Active());
    t.Open();
    QVERIFY(t.IsEmpty());
    // An empty open table is both at its end and at its start.
    QVERIFY(t.Eof() && t.Bof());
    t.Open(); // opening an open table changes nothing
    addRow(t, {3});
    t.Open();
    // The single row survived the second Open.
    QCOMPARE(t.RecordCount(), 1);
}

// A master's BeforeDelete removes matching detail rows, and throwing from it stops the master's
// own delete.
void TestMemTable::deleteEventsCanCascadeAndAbort()
{
    TMemTable master, detail;
    master.addField(QStringLiteral("NAME"), FieldType::String, 31);
    detail.addField(QStringLiteral("NAME"), FieldType::String, 31);
    master.Open();
    detail.Open();
    addRow(master, {QStringLiteral("keep")});
    addRow(master, {QStringLiteral("drop")});
    for (const char* n : {"drop", "keep", "drop"})
        addRow(detail, {QString::fromLatin1(n)});
    // Throwing SilentAbort for "keep" leaves both tables untouched.
    master.BeforeDelete = [&](data::TDataSet& ds) {
        const QString name = ds.FieldByName(QStringLiteral("NAME"))->AsString();
        if (name == QLatin1String("keep"))
            throw ui::SilentAbort();
        // Locate both finds and moves to the next match, so the loop ends when no "drop" row is
        // left.
        while (detail.Locate(QStringLiteral("NAME"), name))
            detail.Delete();
    };
    // The first master row is "keep", so this delete is refused.
    master.First();
    // The handler's exception comes straight out of Delete.
    QVERIFY_THROWS_EXCEPTION(ui::SilentAbort, master.Delete());
    QCOMPARE(master.RecordCount(), 2);
    // The last master row is "drop"; both detail "drop" rows go before it.
    master.Last();
    master.Delete();
    QCOMPARE(master.RecordCount(), 1);
    QCOMPARE(names(detail, QStringLiteral("NAME")), QStringList{QStringLiteral("keep")});
}

QTEST_GUILESS_MAIN(TestMemTable)
#include "tst_memtable.moc"
