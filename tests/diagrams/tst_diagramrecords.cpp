// Diagram records on a real repository: vertex and edge rows, finds by id, the
// deletions and their edge rows, the table filter, and the stored diagram of a
// submodel: round trip, empty, missing, damaged (never overwritten without Yes), a
// save over someone else's save, and a save that fails.
#include "Session.h"

#include "catalogue/DMRelations.h"
#include "diagrams/DiagramRecords.h"
#include "diagrams/StoredDiagram.h"
#include "diagrams/TableShapes.h"
#include "platform/diagram/DiagramBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompts.h"
#include "repository/DMIbMaster.h"

#include <QtTest>

using namespace testsupport;
using namespace dc;

namespace {

const char* kTarget = R"(
CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));
CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, A_ID INTEGER, CONSTRAINT FK_B_A FOREIGN KEY (A_ID) REFERENCES A (ID));
CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, B_ID INTEGER NOT NULL, CONSTRAINT FK_C_B FOREIGN KEY (B_ID) REFERENCES B (ID));
)";

// A repository with model "M" and the submodels "Main" and "Other".
struct Repo {
    Session session{QString::fromLatin1(kTarget)};
    int model = 0;
    Repo()
    {
        model = session.addModel(QStringLiteral("M"), QStringLiteral("SYSDBA"), 10);
        IbMasterDM->OpenSubmodelQueries();
        for (const char* name : {"Main", "Other"}) {
            IbMasterDM->Submodell->Insert();
            IbMasterDM->Submodell->FieldByName(QStringLiteral("SUBMODELLNAME"))->setAsString(QLatin1String(name));
            IbMasterDM->Submodell->Post();
        }
    }
    int count(const QString& sql) const { return CountIn(session.repositoryPath, sql); }
};

QStringList rows(data::TSqlQuery* q, const char* column)
{
    QStringList out;
    const int c = q->FieldByName(QLatin1String(column))->Index();
    for (int r = 0; r < q->RecordCount(); ++r)
        out << q->rowValue(r, c).toString();
    out.sort();
    return out;
}

// A small picture: two tables and a reference.
void draw(TDCDiagramBox& box)
{
    // draw always installs the shared table template as the box's style library, so every saved
    // picture carries it and storedDiagramRoundTrip can compare the loaded library with
    // *TabellenTemplate.
    box.setStyleLibrary(*TabellenTemplate);
    // Box A gets the title "A" and two entries in its Felder item; storedDiagramRoundTrip expects
    // exactly these entries back on the object with id 1, so A is the first object added.
    auto* a = new TTableVertex(QPointF(100, 100));
    a->StyleItem(QStringLiteral("Felder"))->text = QStringLiteral("A");
    a->StyleItem(QStringLiteral("Felder"))->data = QStringList{"ID=0", "NAME=-1"};
    // StyleChanged is called after both Felder edits, so the vertex is told about its new text and
    // data only once they are complete.
    a->StyleChanged();
    // B keeps the default style, so only A's box has field entries to survive a save and load.
    auto* b = new TTableVertex(QPointF(400, 100));
    box.AddObject(a);
    box.AddObject(b);
    // The reference edge runs from b to a, which makes three objects in all; several tests check
    // ObjectCount() against that 3 after a load.
    box.AddObject(NewReferenceEdge(b, a, {}, {}));
}

// storedDiagramRoundTrip uses this both ways: false while the two boxes hand out different next
// ids, true once ReserveIds has brought them level.
bool sameDocument(const TDCDiagramBox& x, const TDCDiagramBox& y)
{
    // Equal bytes under one stamp: same objects, ids, styles, options, library.
    return x.SaveToStream(TabellenTemplate, QUuid()) == y.SaveToStream(TabellenTemplate, QUuid());
}

} // namespace

// Every slot builds its own Repo, so no repository rows pass from one test to the next; only the
// table style library, made in initTestCase and freed in cleanupTestCase, is shared by all slots.
class TestDiagramRecords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void vertexRows();
    void edgeRows();
    void manyEdgeRowsAllOrNone();
    void manyRowsDeletedAtOnce();
    void findWithTwoRowsOfOneIdFails();
    void vertexTakesItsEdgeRowsAlong();
    void droppedTableLosesItsEdgeRowsEverywhere();
    void highestRecordId();
    void addingAVertexReevaluatesTheTableFilter();
    void storedDiagramRoundTrip();
    void emptyAndMissingSubmodels();
    void damagedDiagramIsNeverOverwrittenSilently_data();
    void damagedDiagramIsNeverOverwrittenSilently();
    void saveOverAnotherUsersSaveAsksFirst();
    void failedSaveKeepsThePicture();
};

void TestDiagramRecords::initTestCase()
{
    // Runs once before any slot, so every TTableVertex made by draw and every load can find its
    // shape.
    RegisterTableShapes();
    // The library built here is the global TabellenTemplate that draw, sameDocument and the
    // stored-diagram slots all use.
    CreateTableStyleLibrary(KeyMarkerImages());
}

// Freed only after the last slot, so TabellenTemplate stays valid for every save and load in
// between.
void TestDiagramRecords::cleanupTestCase() { DestroyTableStyleLibrary(); }

void TestDiagramRecords::vertexRows()
{
    Repo r;
    // The last argument is the vertex id, kept per submodel as VERTICES_ID; the count below finds
    // B's row with VERTICE_TYPE 1 and id 2, so VertexKindTable is stored as 1.
    QVERIFY(AddVertexRecord(QStringLiteral("Main"), QStringLiteral("A"), VertexKindTable, 1));
    QVERIFY(AddVertexRecord(QStringLiteral("Main"), QStringLiteral("B"), VertexKindTable, 2));
    // The same table twice in one submodel: refused, quietly, and nothing is left pending.
    QVERIFY(!AddVertexRecord(QStringLiteral("Main"), QStringLiteral("A"), VertexKindTable, 3));
    // The Browse state shows that the refused insert was cancelled, so the next Insert on
    // ModellVertices starts cleanly.
    QCOMPARE(IbMasterDM->ModellVertices->State(), data::DataSetState::Browse);
    // The same table in another submodel: its own row with an unrelated id.
    QVERIFY(AddVertexRecord(QStringLiteral("Other"), QStringLiteral("A"), VertexKindTable, 7));
    // Unknown submodel (the search is exact and case-sensitive).
    QVERIFY(!AddVertexRecord(QStringLiteral("main"), QStringLiteral("C"), VertexKindTable, 4));
    // The three rows are Main/A, Main/B and Other/A; the duplicate A in Main and the "main"
    // attempt added nothing.
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM MODELLVERTICES")), 3);
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM MODELLVERTICES WHERE SUBMODELLNAME = 'Main' AND "
                                    "RELATION_NAME = 'B' AND VERTICE_TYPE = 1 AND VERTICES_ID = 2 AND MODELLID = %1")
                         .arg(r.model)),
             1);

    QString table;
    // FindVertexRecord returns RELATION_NAME through table and leaves ModellVertices on the row it
    // found, which the VERTICES_ID check relies on.
    QVERIFY(FindVertexRecord(QStringLiteral("Main"), 2, table));
    QCOMPARE(table, QStringLiteral("B"));
    QCOMPARE(IbMasterDM->ModellVertices->FieldByName(QStringLiteral("VERTICES_ID"))->AsInteger(), 2);
    QVERIFY(FindVertexRecord(QStringLiteral("Other"), 7, table));
    QCOMPARE(table, QStringLiteral("A"));
    // Ids are looked up within one submodel: Other holds only id 7, so Main's id 1 is not found
    // there.
    QVERIFY(!FindVertexRecord(QStringLiteral("Other"), 1, table));
    QVERIFY(!FindVertexRecord(QStringLiteral("Nowhere"), 1, table));

    DeleteVertexRecord(QStringLiteral("Main"), 99); // nothing there: nothing happens
    DeleteVertexRecord(QStringLiteral("Nowhere"), 1);
    // Only Main's row with id 1 (table A) goes; Other's A under id 7 stays, so the table drops
    // from 3 rows to 2.
    DeleteVertexRecord(QStringLiteral("Main"), 1);
    QVERIFY(!FindVertexRecord(QStringLiteral("Main"), 1, table));
    QVERIFY(FindVertexRecord(QStringLiteral("Other"), 7, table));
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM MODELLVERTICES")), 2);
}

void TestDiagramRecords::edgeRows()
{
    Repo r;
    // The arguments are submodel, edge name, source table, id, kind and target table; the count
    // below finds EdgeKindReference stored as EDGETYPE 1, B as SOURCE_RELATION and A as
    // TARGET_RELATION.
    QVERIFY(AddEdgeRecord(QStringLiteral("Main"), QStringLiteral("FK_B_A"), QStringLiteral("B"), 3, EdgeKindReference,
                          QStringLiteral("A")));
    // A second FK_B_A in Main is refused even under a new id 4, so edge names are unique per
    // submodel whatever the id.
    QVERIFY(!AddEdgeRecord(QStringLiteral("Main"), QStringLiteral("FK_B_A"), QStringLiteral("B"), 4, 1,
                           QStringLiteral("A")));
    // As with vertices, the refused insert must not leave ModellEdges in an editing state.
    QCOMPARE(IbMasterDM->ModellEdges->State(), data::DataSetState::Browse);
    // An unknown submodel is refused before any row is written.
    QVERIFY(!AddEdgeRecord(QStringLiteral("Gone"), QStringLiteral("FK_C_B"), QStringLiteral("C"), 4, 1,
                           QStringLiteral("B")));
    // Another submodel may hold the same edge name under its own id.
    QVERIFY(AddEdgeRecord(QStringLiteral("Other"), QStringLiteral("FK_B_A"), QStringLiteral("B"), 9, 1,
                          QStringLiteral("A")));
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM MODELLEDGES WHERE SUBMODELLNAME = 'Main' AND EDGENAME = "
                                    "'FK_B_A' AND EDGETYPE = 1 AND EDGE_ID = 3 AND SOURCE_RELATION = 'B' AND "
                                    "TARGET_RELATION = 'A' AND MODELLID = %1")
                         .arg(r.model)),
             1);
    QString name;
    QVERIFY(FindEdgeRecord(QStringLiteral("Main"), 3, name));
    QCOMPARE(name, QStringLiteral("FK_B_A"));
    // The query stands on the found row: its owning table can be read.
    QCOMPARE(IbMasterDM->ModellEdges->FieldByName(QStringLiteral("SOURCE_RELATION"))->AsString(), QStringLiteral("B"));
    // Id 9 exists only in Other, so the search in Main fails.
    QVERIFY(!FindEdgeRecord(QStringLiteral("Main"), 9, name));
    DeleteEdgeRecord(QStringLiteral("Main"), 3);
    QVERIFY(!FindEdgeRecord(QStringLiteral("Main"), 3, name));
    QVERIFY(FindEdgeRecord(QStringLiteral("Other"), 9, name));
    // Only Other's row is left once Main's id 3 has been deleted.
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM MODELLEDGES")), 1);
}

void TestDiagramRecords::manyEdgeRowsAllOrNone()
{
    Repo r;
    QString error;
    // Each tuple is name, source table, target table and id; both rows go in together, and error
    // is only filled on failure.
    QVERIFY(AddEdgeRecords(QStringLiteral("Main"), {{"FK_B_A", "B", "A", 3}, {"FK_C_B", "C", "B", 4}}, error));
    // After locating Main, ModellEdges lists that submodel's edge rows, which rows() collects as
    // sorted names.
    QVERIFY(LocateSubmodel(QStringLiteral("Main")));
    QCOMPARE(rows(IbMasterDM->ModellEdges, "EDGENAME"), QStringList({"FK_B_A", "FK_C_B"}));
    QString name;
    QVERIFY(FindEdgeRecord(QStringLiteral("Main"), 4, name));
    // Finding by id 4 puts the query on FK_C_B's row, whose source table is C.
    QCOMPARE(IbMasterDM->ModellEdges->FieldByName(QStringLiteral("SOURCE_RELATION"))->AsString(), QStringLiteral("C"));
    // The third row repeats a name: none of them is written.
    QVERIFY(!AddEdgeRecords(QStringLiteral("Main"),
                            {{"FK_D_A", "D", "A", 5}, {"FK_E_A", "E", "A", 6}, {"FK_B_A", "B", "A", 7}}, error));
    // A refused batch explains itself through error.
    QVERIFY(!error.isEmpty());
    // Still 2 rows: FK_D_A and FK_E_A came before the repeated name, yet neither was kept, so the
    // batch is written as a whole or not at all.
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM MODELLEDGES")), 2);
    // An unknown submodel fails the whole batch, and the count stays 2.
    QVERIFY(!AddEdgeRecords(QStringLiteral("Gone"), {{"FK_D_A", "D", "A", 5}}, error));
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM MODELLEDGES")), 2);
}

void TestDiagramRecords::manyRowsDeletedAtOnce()
{
    Repo r;
    for (const char* sub : {"Main", "Other"}) {
        const QString s = QLatin1String(sub);
        // Both submodels get the same tables under the same ids 1 to 3, so a deletion that ignored
        // the submodel would show in Other's counts below.
        QVERIFY(AddVertexRecord(s, QStringLiteral("A"), 1, 1));
        QVERIFY(AddVertexRecord(s, QStringLiteral("B"), 1, 2));
        QVERIFY(AddVertexRecord(s, QStringLiteral("C"), 1, 3));
        QString error;
        // Four edge rows per submodel, ids 4 to 7, including FK_A_C whose source is A.
        QVERIFY(AddEdgeRecords(s, {{"FK_B_A", "B", "A", 4}, {"FK_C_B", "C", "B", 5}, {"FK_C_A", "C", "A", 6},
                                   {"FK_A_C", "A", "C", 7}},
                               error));
    }
    QString error;
    // B goes with the references from and to it; FK_A_C goes by its id.
    QVERIFY(DeleteRecords(QStringLiteral("Main"), {2}, {7}, error));
    QVERIFY(LocateSubmodel(QStringLiteral("Main")));
    QCOMPARE(rows(IbMasterDM->ModellVertices, "RELATION_NAME"), QStringList({"A", "C"}));
    QCOMPARE(rows(IbMasterDM->ModellEdges, "EDGENAME"), QStringList({"FK_C_A"}));
    // Other still has all 3 vertex rows and 4 edge rows, so the ids given to DeleteRecords count
    // only within Main.
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM MODELLVERTICES WHERE SUBMODELLNAME = 'Other'")), 3);
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM MODELLEDGES WHERE SUBMODELLNAME = 'Other'")), 4);
    // Empty id lists succeed and change nothing.
    QVERIFY(DeleteRecords(QStringLiteral("Main"), {}, {}, error));
    // An unknown submodel fails even for a single id.
    QVERIFY(!DeleteRecords(QStringLiteral("Gone"), {1}, {}, error));
    // 2 vertex rows left in Main plus 3 in Other gives 5.
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM MODELLVERTICES")), 5);
}

void TestDiagramRecords::findWithTwoRowsOfOneIdFails()
{
    Repo r;
    // AddVertexRecord refuses a repeated table, not a repeated id, so two rows can share id 5.
    QVERIFY(AddVertexRecord(QStringLiteral("Main"), QStringLiteral("A"), 1, 5));
    QVERIFY(AddVertexRecord(QStringLiteral("Main"), QStringLiteral("B"), 1, 5));
    QString table;
    // The search needs exactly one row with the id; two matches count as not found.
    QVERIFY(!FindVertexRecord(QStringLiteral("Main"), 5, table));
    // And deleting by that id deletes neither.
    DeleteVertexRecord(QStringLiteral("Main"), 5);
    // Both rows with id 5 are still there.
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM MODELLVERTICES")), 2);
    QVERIFY(AddEdgeRecord(QStringLiteral("Main"), QStringLiteral("E1"), QStringLiteral("A"), 6, 1, QStringLiteral("B")));
    // Two edge rows with different names may also share id 6, and the edge search then fails in
    // the same way.
    QVERIFY(AddEdgeRecord(QStringLiteral("Main"), QStringLiteral("E2"), QStringLiteral("A"), 6, 1, QStringLiteral("B")));
    QVERIFY(!FindEdgeRecord(QStringLiteral("Main"), 6, table));
}

void TestDiagramRecords::vertexTakesItsEdgeRowsAlong()
{
    Repo r;
    // A, B and C get ids 1, 2 and 3; the vertex kind is given as 1.
    for (const auto& [t, id] : {std::pair{"A", 1}, std::pair{"B", 2}, std::pair{"C", 3}})
        QVERIFY(AddVertexRecord(QStringLiteral("Main"), QLatin1String(t), 1, id));
    QVERIFY(AddEdgeRecord(QStringLiteral("Main"), QStringLiteral("FK_B_A"), QStringLiteral("B"), 4, 1, QStringLiteral("A")));
    QVERIFY(AddEdgeRecord(QStringLiteral("Main"), QStringLiteral("FK_C_B"), QStringLiteral("C"), 5, 1, QStringLiteral("B")));
    QVERIFY(AddEdgeRecord(QStringLiteral("Main"), QStringLiteral("FK_C_A"), QStringLiteral("C"), 6, 1, QStringLiteral("A")));
    // Other holds an edge row with no vertex rows at all, so an edge row does not need its tables
    // drawn in the same submodel.
    QVERIFY(AddEdgeRecord(QStringLiteral("Other"), QStringLiteral("FK_B_A"), QStringLiteral("B"), 1, 1, QStringLiteral("A")));
    // Removing B (id 2) also takes FK_B_A and FK_C_B, the two Main edges with B at either end,
    // leaving only FK_C_A.
    DeleteVertexRecord(QStringLiteral("Main"), 2);
    QVERIFY(LocateSubmodel(QStringLiteral("Main")));
    QCOMPARE(rows(IbMasterDM->ModellVertices, "RELATION_NAME"), QStringList({"A", "C"}));
    QCOMPARE(rows(IbMasterDM->ModellEdges, "EDGENAME"), QStringList({"FK_C_A"}));
    // Other submodels keep theirs.
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM MODELLEDGES WHERE SUBMODELLNAME = 'Other'")), 1);
}

void TestDiagramRecords::droppedTableLosesItsEdgeRowsEverywhere()
{
    Repo r;
    for (const char* s : {"Main", "Other"}) {
        // Only edge rows are added here, three per submodel and six in all.
        QVERIFY(AddEdgeRecord(QLatin1String(s), QStringLiteral("FK_B_A"), QStringLiteral("B"), 4, 1, QStringLiteral("A")));
        QVERIFY(AddEdgeRecord(QLatin1String(s), QStringLiteral("FK_C_B"), QStringLiteral("C"), 5, 1, QStringLiteral("B")));
        QVERIFY(AddEdgeRecord(QLatin1String(s), QStringLiteral("FK_C_A"), QStringLiteral("C"), 6, 1, QStringLiteral("A")));
    }
    // DeleteTableEdgeRecords takes a table name with no submodel: the FK_B_A and FK_C_B rows,
    // which name B as source or target, go from both submodels, 6 rows down to 2.
    DeleteTableEdgeRecords(QStringLiteral("B"));
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM MODELLEDGES")), 2);
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM MODELLEDGES WHERE EDGENAME = 'FK_C_A'")), 2);
    QVERIFY(LocateSubmodel(QStringLiteral("Other")));
    // Other is left with FK_C_A alone.
    QCOMPARE(rows(IbMasterDM->ModellEdges, "EDGENAME"), QStringList({"FK_C_A"}));
}

void TestDiagramRecords::highestRecordId()
{
    Repo r;
    // A submodel without rows gives 0.
    QCOMPARE(HighestRecordId(QStringLiteral("Main")), 0);
    QVERIFY(AddVertexRecord(QStringLiteral("Main"), QStringLiteral("A"), 1, 12));
    QVERIFY(AddEdgeRecord(QStringLiteral("Main"), QStringLiteral("X"), QStringLiteral("A"), 30, 1, QStringLiteral("A")));
    QVERIFY(AddVertexRecord(QStringLiteral("Other"), QStringLiteral("A"), 1, 99));
    // The highest id over Main's vertex and edge rows: max(12, 30) = 30; Other's 99 is not
    // counted.
    QCOMPARE(HighestRecordId(QStringLiteral("Main")), 30);
}

void TestDiagramRecords::addingAVertexReevaluatesTheTableFilter()
{
    Repo r;
    // RelationsDM's filter is global and is used here only with Main located as the current
    // submodel.
    RelationsDM->ShowUnusedRelations();
    QVERIFY(LocateSubmodel(QStringLiteral("Main")));
    // With the unused filter on, A is listed before it is drawn.
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("A")));
    QVERIFY(AddVertexRecord(QStringLiteral("Main"), QStringLiteral("A"), 1, 1));
    // Right after AddVertexRecord, A is no longer listed while B still is, so adding a row applies
    // the filter again without an explicit refresh.
    QVERIFY(!RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("A")));
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("B")));
    RelationsDM->ShowUsedRelations();
    // With the used filter, only A, the one table drawn in Main, is listed.
    QCOMPARE(RelationsDM->Relations->RecordCount(), 1);
    QVERIFY(AddVertexRecord(QStringLiteral("Main"), QStringLiteral("C"), 1, 2));
    // C's new row shows up at once: 2 used tables.
    QCOMPARE(RelationsDM->Relations->RecordCount(), 2);
    // RelationsDM outlives this test's Repo, so it is left showing all relations again.
    RelationsDM->ShowAllRelations();
}

void TestDiagramRecords::storedDiagramRoundTrip()
{
    Repo r;
    ui::ScriptedPrompts prompts;
    TDCDiagramBox box;
    draw(box);
    // The options are set away from their defaults, so an equal Options() after a load shows they
    // were stored rather than defaulted.
    TDCBoxOptions o = box.Options();
    o.Color = QColor(0, 128, 128);
    o.Scale = 80;
    o.GridStep = 50;
    box.setOptions(o);
    // ScriptedPrompts gathers any message the save shows; a clean save shows none.
    QVERIFY(SaveSubmodelDiagram(&box, QStringLiteral("Main")));
    QVERIFY(prompts.messages.isEmpty());
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM SUBMODELL WHERE SUBMODELLNAME = 'Main' AND DIAGRAM IS NOT NULL")), 1);
    // Only Main's row carries a diagram; Other stays without one.
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM SUBMODELL WHERE DIAGRAM IS NOT NULL")), 1);

    // A row elsewhere already carries id 40: new objects go above it.
    QVERIFY(AddVertexRecord(QStringLiteral("Main"), QStringLiteral("C"), 1, 40));
    // The load into a fresh box must go through without a message, just like the save.
    TDCDiagramBox loaded;
    QVERIFY(LoadSubmodelDiagram(&loaded, QStringLiteral("Main")));
    QVERIFY(prompts.messages.isEmpty());
    QVERIFY(sameDocument(loaded, box) == false); // next ids differ now
    // With a row already holding id 40, the loaded picture hands out ids from 40 + 1 = 41.
    QCOMPARE(loaded.NextId(), 41);
    QCOMPARE(loaded.Vertices().size(), 2);
    QCOMPARE(loaded.Edges().size(), 1);
    // Options and style library come back equal to what was saved.
    QVERIFY(loaded.Options() == box.Options());
    QVERIFY(loaded.StyleLibrary() == *TabellenTemplate);
    // Reserving up to 40 brings the original box's next id to 41 too, so both documents then
    // serialise to equal bytes.
    box.ReserveIds(40);
    QVERIFY(sameDocument(loaded, box));
    // Object 1 is A: it comes back as a table vertex with its Felder data unchanged.
    QVERIFY(dynamic_cast<TTableVertex*>(loaded.FindObject(1)));
    QCOMPARE(static_cast<TDCVertex*>(loaded.FindObject(1))->Style().item(QStringLiteral("Felder"))->data,
             QStringList({"ID=0", "NAME=-1"}));
    // Saved again from the loaded picture: no question, it is the same save.
    QVERIFY(SaveSubmodelDiagram(&loaded, QStringLiteral("Main")));
    // No question is asked, because the loaded picture stems from the save that is still stored.
    QVERIFY(prompts.questions.isEmpty());
}

void TestDiagramRecords::emptyAndMissingSubmodels()
{
    Repo r;
    ui::ScriptedPrompts prompts;
    TDCDiagramBox box;
    draw(box);
    // Nothing stored: an empty picture, without a word.
    QVERIFY(LoadSubmodelDiagram(&box, QStringLiteral("Other")));
    // The load replaces the box's contents: the three drawn objects are gone and nothing takes
    // their place.
    QCOMPARE(box.ObjectCount(), 0);
    QVERIFY(prompts.messages.isEmpty());
    draw(box);
    // The lookup is case-sensitive, so "other" fails and shows an error.
    QVERIFY(!LoadSubmodelDiagram(&box, QStringLiteral("other")));
    QVERIFY(!SaveSubmodelDiagram(&box, QStringLiteral("Missing")));
    // One message per failure, in call order, each naming the submodel as it was given.
    QCOMPARE(prompts.messages, QStringList({"Error, could not locate Submodel other",
                                            "Error, could not locate Submodel Missing"}));
    // The failed load left the redrawn picture alone: still 3 objects.
    QCOMPARE(box.ObjectCount(), 3);
    // The failed save stored nothing anywhere.
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM SUBMODELL WHERE DIAGRAM IS NOT NULL")), 0);
}

void TestDiagramRecords::damagedDiagramIsNeverOverwrittenSilently_data()
{
    // Each row gives a kind of damage and the word that both the load message and the overwrite
    // question must contain.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("truncated") << "truncated" << "truncated";
    QTest::newRow("one byte flipped") << "flipped" << "checksum";
    QTest::newRow("foreign bytes") << "foreign" << "not a diagram";
    QTest::newRow("newer version") << "newer" << "newer version";
}

void TestDiagramRecords::damagedDiagramIsNeverOverwrittenSilently()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    Repo r;
    TDCDiagramBox original;
    draw(original);
    // The bytes start out as a real save of the drawn picture and are then damaged as the row
    // asks.
    QByteArray bytes = original.SaveToStream(TabellenTemplate);
    if (damage == QLatin1String("truncated"))
        bytes.chop(bytes.size() / 3);
    else if (damage == QLatin1String("flipped"))
        bytes[bytes.size() - 20] = char(bytes[bytes.size() - 20] ^ 0x04);
    else if (damage == QLatin1String("foreign"))
        bytes = QByteArray("TPF0\x0bTDCDiagram\x00\x01\x02 an old stream of some other program", 50);
    else
        bytes[9] = char(DiagramFormatVersion + 3);
    QString error;
    // WriteStoredDiagram accepts the damaged bytes as they are, which puts the repository into the
    // state under test.
    QVERIFY(WriteStoredDiagram(QStringLiteral("Main"), bytes, error));

    ui::ScriptedPrompts prompts;
    TDCDiagramBox box;
    draw(box);
    // The load fails with a single message that names the submodel and gives the row's reason.
    QVERIFY(!LoadSubmodelDiagram(&box, QStringLiteral("Main")));
    QCOMPARE(prompts.messages.size(), 1);
    QVERIFY2(prompts.messages[0].contains(QLatin1String("Main")) && prompts.messages[0].contains(reason),
             qPrintable(prompts.messages[0]));
    QCOMPARE(box.ObjectCount(), 0); // shows nothing

    // The user draws something and saves: asked first; No keeps the stored bytes.
    draw(box);
    // confirmAnswers answers the questions in order; false is No.
    prompts.confirmAnswers = {false};
    // With No the save returns false and the question names the same reason as the load message
    // did.
    QVERIFY(!SaveSubmodelDiagram(&box, QStringLiteral("Main")));
    QCOMPARE(prompts.questions.size(), 1);
    QVERIFY(prompts.questions[0].contains(reason));
    QByteArray stored;
    QVERIFY(ReadStoredDiagram(QStringLiteral("Main"), stored));
    // The stored bytes are exactly the damaged ones written above.
    QCOMPARE(stored, bytes);
    // Yes replaces it.
    prompts.confirmAnswers = {true};
    // With Yes the new picture replaces the damaged bytes, and a fresh load shows its 3 objects.
    QVERIFY(SaveSubmodelDiagram(&box, QStringLiteral("Main")));
    QVERIFY(ReadStoredDiagram(QStringLiteral("Main"), stored));
    TDCDiagramBox check;
    QVERIFY(LoadSubmodelDiagram(&check, QStringLiteral("Main")));
    QCOMPARE(check.ObjectCount(), 3);
}

void TestDiagramRecords::saveOverAnotherUsersSaveAsksFirst()
{
    Repo r;
    ui::ScriptedPrompts prompts;
    TDCDiagramBox mine;
    TDCDiagramBox theirs;
    // Both boxes load Main while nothing is stored yet, so both start from the same empty save.
    QVERIFY(LoadSubmodelDiagram(&mine, QStringLiteral("Main")));
    QVERIFY(LoadSubmodelDiagram(&theirs, QStringLiteral("Main")));
    draw(theirs);
    // Theirs saves first, so mine now stands on a save that is no longer the stored one.
    QVERIFY(SaveSubmodelDiagram(&theirs, QStringLiteral("Main")));
    QByteArray theirBytes;
    QVERIFY(ReadStoredDiagram(QStringLiteral("Main"), theirBytes));

    auto* v = new TTableVertex(QPointF(600, 600));
    mine.AddObject(v);
    // No, and no reload: nothing written, my picture stays.
    prompts.confirmAnswers = {false, false};
    // The first answer turns down the overwrite, the second turns down reloading their picture.
    QVERIFY(!SaveSubmodelDiagram(&mine, QStringLiteral("Main")));
    QCOMPARE(prompts.questions.size(), 2);
    // The overwrite question names another user as the one who saved.
    QVERIFY(prompts.questions[0].contains(QLatin1String("another user")));
    QByteArray stored;
    QVERIFY(ReadStoredDiagram(QStringLiteral("Main"), stored));
    // Their bytes are untouched.
    QCOMPARE(stored, theirBytes);
    // Mine keeps its one unsaved vertex.
    QCOMPARE(mine.ObjectCount(), 1);
    // No, then reload: their picture is shown.
    prompts.confirmAnswers = {false, true};
    // Declining the overwrite but accepting the reload: the save still returns false, but mine now
    // holds their 3 objects.
    QVERIFY(!SaveSubmodelDiagram(&mine, QStringLiteral("Main")));
    QCOMPARE(mine.ObjectCount(), 3);
    // Having loaded their save, mine goes through without a question.
    prompts.questions.clear();
    // A fourth object is added on top of their three before saving.
    mine.AddObject(new TTableVertex(QPointF(700, 700)));
    QVERIFY(SaveSubmodelDiagram(&mine, QStringLiteral("Main")));
    QVERIFY(prompts.questions.isEmpty());
    // Now theirs is the stale one: Yes overwrites.
    prompts.confirmAnswers = {true};
    // Theirs was loaded before mine's last save, so it is stale and one question is asked; Yes
    // writes it.
    QVERIFY(SaveSubmodelDiagram(&theirs, QStringLiteral("Main")));
    QCOMPARE(prompts.questions.size(), 1);
    TDCDiagramBox check;
    QVERIFY(LoadSubmodelDiagram(&check, QStringLiteral("Main")));
    // The stored picture is theirs with 3 objects, not mine with 4.
    QCOMPARE(check.ObjectCount(), 3);
}

void TestDiagramRecords::failedSaveKeepsThePicture()
{
    Repo r;
    ui::ScriptedPrompts prompts;
    TDCDiagramBox box;
    draw(box);
    // The repository refuses every change of the submodel row.
    {
        // A separate connection to the repository file puts the lock in place; it is closed again
        // before the save runs.
        auto c = EmbeddedConnection(r.session.repositoryPath);
        c->connect();
        // SET TERM switches the statement end to ^, so the semicolon inside the trigger body does
        // not end the CREATE TRIGGER early.
        RunSql(*c, QStringLiteral("CREATE EXCEPTION E_LOCKED 'submodel rows are locked';\n"
                                  "SET TERM ^ ;\n"
                                  "CREATE TRIGGER SUBMODELL_LOCK FOR SUBMODELL BEFORE UPDATE AS\n"
                                  "BEGIN EXCEPTION E_LOCKED; END^\n"
                                  "SET TERM ; ^"));
        c->disconnect();
    }
    // The trigger rejects the UPDATE, so the save fails with one message.
    QVERIFY(!SaveSubmodelDiagram(&box, QStringLiteral("Main")));
    QCOMPARE(prompts.messages.size(), 1);
    QVERIFY2(prompts.messages[0].contains(QLatin1String("could not be saved")), qPrintable(prompts.messages[0]));
    // The submodel dataset is back in Browse, so the failed edit was cancelled rather than left
    // open.
    QCOMPARE(IbMasterDM->Submodell->State(), data::DataSetState::Browse);
    // The picture keeps its 3 objects, and no diagram reached the repository.
    QCOMPARE(box.ObjectCount(), 3);
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM SUBMODELL WHERE DIAGRAM IS NOT NULL")), 0);
}

int main(int argc, char** argv)
{
    // The application object exists before the test object and lives through the whole qExec run.
    ui::Application app(argc, argv);
    TestDiagramRecords test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_diagramrecords.moc"
