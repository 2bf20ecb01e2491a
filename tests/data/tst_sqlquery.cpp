// Live queries on a real database: master-detail, positions, posts, blobs, events.
#include "TestSupport.h"
#include "platform/data/DataModule.h"
#include "platform/data/SqlQuery.h"
#include "platform/ui/Prompts.h"

#include <QtTest>

using namespace testsupport;
using data::TSqlQuery;

namespace {
// Three rows in A; B has BID 10 and 11 under ID 1 and BID 20 under ID 2, and none under ID 3; C
// hangs under B the same way. LOG has no key, and GEN_A has not been used yet.
const char* kSchema = R"(
CREATE GENERATOR GEN_A;
CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));
CREATE TABLE B (BID INTEGER NOT NULL PRIMARY KEY, ID INTEGER, LABEL VARCHAR(20));
CREATE TABLE C (CID INTEGER NOT NULL PRIMARY KEY, BID INTEGER, NOTE BLOB SUB_TYPE TEXT, PIC BLOB SUB_TYPE BINARY);
CREATE TABLE LOG (WHO VARCHAR(10), WHAT VARCHAR(10));
COMMIT;
INSERT INTO A VALUES (1, 'one');
INSERT INTO A VALUES (2, 'two');
INSERT INTO A VALUES (3, 'three');
INSERT INTO B VALUES (10, 1, 'b10');
INSERT INTO B VALUES (11, 1, 'b11');
INSERT INTO B VALUES (20, 2, 'b20');
INSERT INTO C VALUES (100, 10, 'c100', NULL);
INSERT INTO C VALUES (101, 11, 'c101', NULL);
INSERT INTO C VALUES (102, 11, 'c102', NULL);
INSERT INTO C VALUES (200, 20, 'c200', NULL);
)";

// Returns nothing for a closed data set; otherwise reads the visible rows by index without moving
// the cursor.
QStringList column(data::TDataSet& ds, const QString& field)
{
    QStringList values;
    if (!ds.Active())
        return values;
    // keep is taken but not used.
    const int keep = ds.RecNo();
    for (int i = 0; i < ds.RecordCount(); ++i)
        values << ds.rowValue(i, ds.FieldByName(field)->Index()).toString();
    Q_UNUSED(keep);
    return values;
}
} // namespace

// init and cleanup run around every slot, so each test works on a freshly created database.
class TestSqlQuery : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void threeLevelTreeFollowsMaster();
    void positionsSurviveCloseAndReopen();
    void generatorKeyInsertUpdateDelete();
    void blobsWriteAndReadBack();
    void beforePostAbortKeepsEditState();
    void filterEventAndLocate();
    void readOnlyQueriesRefuseEdits();
    void tableWithoutKeysUsesAllColumns();
    void queriesCloseWithTheirConnection();
    void dataModuleOwnsQueriesAndSources();

private:
    // Owns the temporary folder that holds the database file.
    std::unique_ptr<TempFolder> m_dir;
    std::unique_ptr<fb::Connection> m_db;
    // One auto-commit transaction shared by all queries of a test.
    std::unique_ptr<fb::Transaction> m_tr;
    QString m_path;
    // Builds an unopened query; keys become its key links, which identify rows for updates and
    // positions.
    std::unique_ptr<TSqlQuery> query(const QString& sql, const QStringList& keys = {});
    // Returns the first column of the first row, read through a separate connection.
    int count(const QString& sql);
};

// Creating the database from kSchema each time keeps every test independent of the others' edits.
void TestSqlQuery::init()
{
    m_dir = std::make_unique<TempFolder>();
    m_path = m_dir->file(QStringLiteral("ds.fdb"));
    CreateDatabase(m_path, QString::fromLatin1(kSchema));
    m_db = EmbeddedConnection(m_path);
    m_tr = std::make_unique<fb::Transaction>(m_db.get());
    // Auto-commit lets count's separate connection see each post immediately.
    m_tr->setAutoCommit(true);
}

// Released in reverse order of creation: transaction, then connection, then the folder holding the
// file.
void TestSqlQuery::cleanup()
{
    m_tr.reset();
    m_db.reset();
    m_dir.reset();
}

std::unique_ptr<TSqlQuery> TestSqlQuery::query(const QString& sql, const QStringList& keys)
{
    // The third argument is the fourth blank-separated word of the SQL: for "SELECT * FROM A ORDER
    // BY ID" it is A. The SQL is handed over line by line.
    auto q = std::make_unique<TSqlQuery>(m_db.get(), m_tr.get(), sql.section(QLatin1Char(' '), 3, 3));
    q->setSQL(sql.split(QLatin1Char('\n')));
    q->setKeyLinks(keys);
    return q;
}

int TestSqlQuery::count(const QString& sql)
{
    // A fresh embedded connection sees only committed data, so the counts show what reached the
    // database. It returns -1 when there is no row.
    auto other = EmbeddedConnection(m_path);
    fb::Statement st(other.get(), other->defaultTransaction());
    st.prepare(sql);
    st.execute();
    return st.fetch() ? st.value(0).toInt() : -1;
}

// B takes :ID from A's current ID, and C takes :BID from B's current BID, through data sources.
void TestSqlQuery::threeLevelTreeFollowsMaster()
{
    auto a = query(QStringLiteral("SELECT * FROM A ORDER BY ID"), {QStringLiteral("ID")});
    auto b = query(QStringLiteral("SELECT * FROM B\nWHERE ID = :ID ORDER BY BID"), {QStringLiteral("BID")});
    auto c = query(QStringLiteral("SELECT * FROM C WHERE BID=:BID ORDER BY CID"), {QStringLiteral("CID")});
    data::TDataSource aSrc(a.get()), bSrc(b.get());
    b->setMasterSource(&aSrc);
    c->setMasterSource(&bSrc);
    int cScrolls = 0;
    // Counts scrolls of the lowest level, which follow its masters' moves.
    c->AfterScroll = [&](data::TDataSet&) { ++cScrolls; };
    a->Open();
    b->Open();
    c->Open();
    // A on ID 1 gives B 10 and 11; C follows B's first row, 10, and gives 100.
    QCOMPARE(column(*b, QStringLiteral("BID")), (QStringList{QStringLiteral("10"), QStringLiteral("11")}));
    QCOMPARE(column(*c, QStringLiteral("CID")), QStringList{QStringLiteral("100")});
    // Moving B to 11 re-runs C with BID 11.
    b->Next();
    QCOMPARE(column(*c, QStringLiteral("CID")), (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
    // Moving A to 2 re-runs B, and C follows B's new first row, 20.
    a->Next();
    QCOMPARE(column(*b, QStringLiteral("BID")), QStringList{QStringLiteral("20")});
    QCOMPARE(column(*c, QStringLiteral("CID")), QStringList{QStringLiteral("200")});
    // A master row without details: both levels below are empty, not stale.
    a->Next();
    QCOMPARE(a->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    QVERIFY(b->IsEmpty());
    QVERIFY(c->IsEmpty());
    // An empty detail reads its fields as null.
    QVERIFY(b->FieldByName(QStringLiteral("BID"))->IsNull());
    // Back again, and re-opening the master re-runs the details too.
    a->First();
    QCOMPARE(column(*c, QStringLiteral("CID")), QStringList{QStringLiteral("100")});
    a->Close();
    a->Open();
    a->Last();
    // Last is ID 3, which has no B rows.
    QVERIFY(b->IsEmpty());
    // Every re-run reused the prepared statements.
    QCOMPARE(b->PrepareCount(), 1);
    QCOMPARE(c->PrepareCount(), 1);
    QVERIFY(cScrolls > 0);
}

// A position is a string from GetPosition; SetPosition finds that row again after the query was
// closed and reopened.
void TestSqlQuery::positionsSurviveCloseAndReopen()
{
    auto a = query(QStringLiteral("SELECT * FROM A ORDER BY ID"), {QStringLiteral("ID")});
    auto b = query(QStringLiteral("SELECT * FROM B WHERE ID = :ID ORDER BY BID"), {QStringLiteral("BID")});
    data::TDataSource aSrc(a.get());
    b->setMasterSource(&aSrc);
    a->Open();
    b->Open();
    b->Next();
    // A stands on ID 1 and B on BID 11.
    const QString aPos = a->GetPosition();
    const QString bPos = b->GetPosition();
    QVERIFY(!aPos.isEmpty());
    a->Close();
    b->Close();
    a->Open();
    b->Open();
    QVERIFY(a->SetPosition(aPos));
    // B is re-run for A's restored row before its own position is set.
    QVERIFY(b->SetPosition(bPos));
    QCOMPARE(b->FieldByName(QStringLiteral("BID"))->AsInteger(), 11);

    // Positions with awkward values: blanks, '&', '=', NULL.
    auto l = query(QStringLiteral("SELECT * FROM LOG"), {QStringLiteral("WHO"), QStringLiteral("WHAT")});
    l->Open();
    for (const auto& [who, what] : {std::pair<QVariant, QVariant>{QStringLiteral("a&b=c"), QStringLiteral(" x ")},
                                    std::pair<QVariant, QVariant>{QStringLiteral("n"), QVariant()}}) {
        l->Append();
        l->FieldByName(QStringLiteral("WHO"))->setAsVariant(who);
        l->FieldByName(QStringLiteral("WHAT"))->setAsVariant(what);
        l->Post();
    }
    l->First();
    const QString first = l->GetPosition();
    l->Last();
    const QString last = l->GetPosition();
    l->Close();
    l->Open();
    QVERIFY(l->SetPosition(last));
    QCOMPARE(l->FieldByName(QStringLiteral("WHO"))->AsString(), QStringLiteral("n"));
    QVERIFY(l->SetPosition(first));
    QCOMPARE(l->FieldByName(QStringLiteral("WHAT"))->AsString(), QStringLiteral(" x "));

    // The row of a position was deleted meanwhile: no error, the query stays usable.
    a->Locate(QStringLiteral("ID"), 3);
    const QString gone = a->GetPosition();
    a->Delete();
    a->Close();
    a->Open();
    // A lost row makes SetPosition return false rather than throw.
    QVERIFY(!a->SetPosition(gone));
    // IDs 1 and 2 remain.
    QCOMPARE(a->RecordCount(), 2);
}

// The generator link fills ID on Insert; Cancel does not give the drawn value back.
void TestSqlQuery::generatorKeyInsertUpdateDelete()
{
    auto a = query(QStringLiteral("SELECT * FROM A ORDER BY ID"), {QStringLiteral("ID")});
    // The link is written as field=generator.
    a->setGeneratorLink(QStringLiteral("ID=GEN_A"));
    a->Open();
    a->Insert();
    const int id = a->FieldByName(QStringLiteral("ID"))->AsInteger();
    QCOMPARE(id, 1); // the generator's first value, before anything is posted
    // GEN_A has given 1, so the next Insert draws 2, and 2 + 100 is the 102 checked below.
    a->Cancel();
    a->Insert();
    a->FieldByName(QStringLiteral("ID"))->setAsInteger(a->FieldByName(QStringLiteral("ID"))->AsInteger() + 100);
    a->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("new"));
    a->Post();
    // A successful Post returns to browsing.
    QCOMPARE(a->State(), data::DataSetState::Browse);
    QCOMPARE(count(QStringLiteral("select count(*) from a where id = 102 and name = 'new'")), 1);

    // The row of ID 2 is edited and then deleted, so the table ends with 1, 3 and 102, that is 3
    // rows.
    QVERIFY(a->Locate(QStringLiteral("ID"), 2));
    a->Edit();
    a->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("TWO"));
    a->Post();
    QCOMPARE(count(QStringLiteral("select count(*) from a where name = 'TWO'")), 1);
    a->Delete();
    QCOMPARE(count(QStringLiteral("select count(*) from a where id = 2")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from a")), 3);

    // A detail's new row takes the master's link column.
    auto b = query(QStringLiteral("SELECT * FROM B WHERE ID = :ID"), {QStringLiteral("BID")});
    data::TDataSource aSrc(a.get());
    b->setMasterSource(&aSrc);
    b->Open();
    QVERIFY(a->Locate(QStringLiteral("ID"), 3));
    b->Insert();
    // The new detail row took ID 3 from the master's current row.
    QCOMPARE(b->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    b->FieldByName(QStringLiteral("BID"))->setAsInteger(30);
    b->Post();
    QCOMPARE(count(QStringLiteral("select count(*) from b where bid = 30 and id = 3")), 1);
}

void TestSqlQuery::blobsWriteAndReadBack()
{
    auto c = query(QStringLiteral("SELECT * FROM C ORDER BY CID"), {QStringLiteral("CID")});
    c->Open();
    QCOMPARE(c->FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("c100"));
    QCOMPARE(c->FieldByName(QStringLiteral("NOTE"))->DataType(), data::FieldType::Memo);
    // A large text blob with CR/LF and a non-ASCII letter.
    const QString text = QStringLiteral("Zeile 1\r\nZeile ä\r\n").repeated(5000);
    // 70000 bytes cycling through 0 to 250, zeros included, so no byte value can end the read
    // early.
    QByteArray bytes(70000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 251);
    c->Edit();
    c->FieldByName(QStringLiteral("NOTE"))->setAsString(text);
    c->FieldByName(QStringLiteral("PIC"))->setAsVariant(bytes);
    c->Post();
    // Closing and reopening forces both blobs to be read back from the database.
    c->Close();
    c->Open();
    QCOMPARE(c->FieldByName(QStringLiteral("NOTE"))->AsString(), text);
    QCOMPARE(c->FieldByName(QStringLiteral("PIC"))->AsVariant().toByteArray(), bytes);
    // An edit of another column leaves the blob alone.
    c->Edit();
    c->FieldByName(QStringLiteral("BID"))->setAsInteger(99);
    c->Post();
    // Refresh re-reads the row, so a blob that the BID update had overwritten would show here.
    c->Refresh();
    QCOMPARE(c->FieldByName(QStringLiteral("PIC"))->AsVariant().toByteArray(), bytes);
}

void TestSqlQuery::beforePostAbortKeepsEditState()
{
    // Collects messages instead of showing dialogs, which lets the test read what ShowMessage
    // said.
    ui::ScriptedPrompts prompts;
    auto a = query(QStringLiteral("SELECT * FROM A ORDER BY ID"), {QStringLiteral("ID")});
    QStringList events;
    a->BeforePost = [&](data::TDataSet& ds) {
        events << QStringLiteral("before post");
        if (ds.FieldByName(QStringLiteral("NAME"))->AsString().isEmpty()) {
            ui::ShowMessage(QStringLiteral("A name is needed"));
            // SilentAbort stops the post after the message has already been shown.
            throw ui::SilentAbort();
        }
    };
    a->AfterPost = [&](data::TDataSet&) { events << QStringLiteral("after post"); };
    a->Open();
    a->Edit();
    a->FieldByName(QStringLiteral("NAME"))->Clear();
    QVERIFY_THROWS_EXCEPTION(ui::SilentAbort, a->Post());
    // The failed post leaves the row in Edit, so the value can be fixed and posted again.
    QCOMPARE(a->State(), data::DataSetState::Edit);
    QCOMPARE(prompts.messages, QStringList{QStringLiteral("A name is needed")});
    // Nothing was written during the failed post.
    QCOMPARE(count(QStringLiteral("select count(*) from a where name is null")), 0);
    a->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("fixed"));
    a->Post();
    // BeforePost ran for both attempts, AfterPost only for the one that succeeded.
    QCOMPARE(events, (QStringList{QStringLiteral("before post"), QStringLiteral("before post"), QStringLiteral("after post")}));
    QCOMPARE(count(QStringLiteral("select count(*) from a where name = 'fixed'")), 1);
}

void TestSqlQuery::filterEventAndLocate()
{
    auto a = query(QStringLiteral("SELECT * FROM A ORDER BY ID"), {QStringLiteral("ID")});
    int calls = 0;
    // Counts calls to show when the event is asked, and accepts names starting with a lowercase t.
    a->OnFilterRecord = [&](data::TDataSet& ds, bool& accept) {
        ++calls;
        accept = ds.FieldByName(QStringLiteral("NAME"))->AsString().startsWith(QLatin1Char('t'));
    };
    a->Open();
    QCOMPARE(calls, 0); // filter off: the event is not asked
    a->setFiltered(true);
    // Switching on evaluates each of the three rows once.
    QCOMPARE(calls, 3);
    QCOMPARE(column(*a, QStringLiteral("NAME")), (QStringList{QStringLiteral("two"), QStringLiteral("three")}));
    // Locate searches only the rows the filter lets through.
    QVERIFY(!a->Locate(QStringLiteral("NAME"), QStringLiteral("one"))); // filtered away
    a->setFiltered(false);
    QCOMPARE(a->RecordCount(), 3);

    // By default the match is exact and case-sensitive, so TWO does not find two.
    QVERIFY(!a->Locate(QStringLiteral("NAME"), QStringLiteral("TWO")));
    QCOMPARE(a->FieldByName(QStringLiteral("ID"))->AsInteger(), 1); // a failed locate does not move
    // Judging by the results, the first option ignores case and the second allows a prefix: {true,
    // false} finds "two".
    QVERIFY(a->Locate(QStringLiteral("NAME"), QStringLiteral("TWO"), {true, false}));
    QCOMPARE(a->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    // Both options together find "three" from "Thr".
    QVERIFY(a->Locate(QStringLiteral("NAME"), QStringLiteral("Thr"), {true, true}));
    QCOMPARE(a->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    // Prefix matching alone, with case, misses "three".
    QVERIFY(!a->Locate(QStringLiteral("NAME"), QStringLiteral("Thr"), {false, true}));
    // Several fields are joined with ';' and take one value each.
    QVERIFY(a->Locate(QStringLiteral("ID;NAME"), {1, QStringLiteral("one")}));
}

void TestSqlQuery::readOnlyQueriesRefuseEdits()
{
    // A join without key links cannot be written back.
    auto j = query(QStringLiteral("SELECT A.ID, B.BID FROM A JOIN B ON B.ID = A.ID"));
    j->Open();
    QVERIFY(!j->CanModify());
    QVERIFY_THROWS_EXCEPTION(data::DataSetError, j->Edit());
    auto a = query(QStringLiteral("SELECT * FROM A"), {QStringLiteral("ID")});
    // With the flag set, even a keyed query refuses deletes and field writes.
    a->setReadOnly(true);
    a->Open();
    QVERIFY_THROWS_EXCEPTION(data::DataSetError, a->Delete());
    QVERIFY_THROWS_EXCEPTION(data::DataSetError, a->FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("x")));
    // All three rows are still there.
    QCOMPARE(count(QStringLiteral("select count(*) from a")), 3);
}

// Without key links a row is found by all its column values.
void TestSqlQuery::tableWithoutKeysUsesAllColumns()
{
    auto l = query(QStringLiteral("SELECT * FROM LOG"));
    l->Open();
    for (int i = 0; i < 2; ++i) { // two equal rows: a delete removes only one
        l->Append();
        l->FieldByName(QStringLiteral("WHO"))->setAsString(QStringLiteral("me"));
        l->Post();
    }
    l->First();
    // Only one of the two equal rows is deleted.
    l->Delete();
    QCOMPARE(count(QStringLiteral("select count(*) from log")), 1);
    // The remaining row is still identified by its values and can be updated.
    l->Edit();
    l->FieldByName(QStringLiteral("WHAT"))->setAsString(QStringLiteral("x"));
    l->Post();
    QCOMPARE(count(QStringLiteral("select count(*) from log where who = 'me' and what = 'x'")), 1);
}

// Disconnecting closes every query on the connection and fires AfterClose.
void TestSqlQuery::queriesCloseWithTheirConnection()
{
    auto a = query(QStringLiteral("SELECT * FROM A"), {QStringLiteral("ID")});
    bool closed = false;
    a->AfterClose = [&](data::TDataSet&) { closed = true; };
    a->Open();
    m_db->disconnect();
    QVERIFY(closed);
    QVERIFY(!a->Active());
    a->Open(); // opening connects again
    QVERIFY(m_db->connected());
    // The reopened query sees all three rows again.
    QCOMPARE(a->RecordCount(), 3);
}

namespace {
// A module as the data modules build themselves: specs in, masters bound once all exist.
class TreeModule : public data::TDataModule {
public:
    using TDataModule::TDataModule;
    using TDataModule::addQuery;
    using TDataModule::linkMasters;
};

// A spec with only name, source and master set; every other field keeps its default.
data::QuerySpec bare(const QString& name, const QString& source, const QString& master = {})
{
    data::QuerySpec spec;
    spec.name = name;
    spec.source = source;
    spec.master = master;
    return spec;
}
} // namespace

// The module creates the queries and their sources from specs, and binds masters by source name
// only in linkMasters.
void TestSqlQuery::dataModuleOwnsQueriesAndSources()
{
    {
        TreeModule module(QStringLiteral("TreeDM"), m_db.get(), m_tr.get());
        // Listed detail first: the masters are bound only once every source exists.
        data::TSqlQuery* c = module.addQuery({QStringLiteral("C"), {}, QStringLiteral("BSrc"), {QStringLiteral("CID")},
                                              {QStringLiteral("SELECT * FROM C WHERE BID=:BID ORDER BY CID")}});
        data::TSqlQuery* b = module.addQuery({QStringLiteral("B"), QStringLiteral("BSrc"), QStringLiteral("ASrc"),
                                              {QStringLiteral("BID")},
                                              {QStringLiteral("SELECT * FROM B"), QStringLiteral("WHERE ID = :ID ORDER BY BID")},
                                              true});
        // An empty source name becomes the query name plus "Src", as the checks on ASrc and CSrc
        // show.
        data::TSqlQuery* a = module.addQuery({QStringLiteral("A"), {}, {}, {QStringLiteral("ID")},
                                              {QStringLiteral("SELECT * FROM A ORDER BY ID")}});
        module.linkMasters();
        QCOMPARE(module.query(QStringLiteral("B")), b);
        QCOMPARE(module.sourceOf(a), module.source(QStringLiteral("ASrc")));
        QCOMPARE(module.sourceOf(c)->objectName(), QStringLiteral("CSrc"));
        QCOMPARE(c->MasterSource(), module.source(QStringLiteral("BSrc")));
        // As the checks show, a query is read-only unless its spec sets the last flag, as B's
        // does.
        QVERIFY(a->ReadOnly());
        QVERIFY(!b->ReadOnly());

        // A name or source twice, and a master that is not there, are the module's faults.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, module.addQuery(bare(QStringLiteral("A"), QStringLiteral("A2Src"))));
        // A source name that already exists is refused too.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, module.addQuery(bare(QStringLiteral("A2"), QStringLiteral("BSrc"))));
        // An unknown master is accepted here; only linkMasters notices it.
        module.addQuery(bare(QStringLiteral("D"), {}, QStringLiteral("NoSuchSrc")));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, module.linkMasters());

        a->Open();
        b->Open();
        c->Open();
        b->Next();
        // B on 11 gives C 101 and 102, the same chain as the hand-built tree.
        QCOMPARE(column(*c, QStringLiteral("CID")), (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
        // The module goes with all three open, masters made after their details.
    }
    // Nothing of the module's holds a statement on the connection any more.
    m_db->disconnect();
    QVERIFY(!m_db->connected());
}

// A main without a GUI; ScriptedPrompts stands in for every dialog.
QTEST_GUILESS_MAIN(TestSqlQuery)
#include "tst_sqlquery.moc"
