// The table catalogue and the other catalogue modules on a real target database.
#include "Session.h"
#include "catalogue/DMConstraints.h"
#include "catalogue/DMDependencies.h"
#include "catalogue/DMIndexes.h"
#include "catalogue/DMMixed.h"
#include "catalogue/DMProcedures.h"
#include "catalogue/DMRelations.h"
#include "catalogue/DMTriggers.h"
#include "catalogue/DMUserData.h"
#include "catalogue/DMViews.h"
#include "repository/DMIbMaster.h"

#include <QtTest>

using namespace testsupport;

namespace {
// Target schema that every test here builds on. It has two tables joined by a two-column foreign
// key with cascade delete, a check constraint, an index, two tables whose names differ only in
// case, a view, an exception, a generator, and a role granted to a user. The procedure and trigger
// bodies contain semicolons, so the terminator is switched to ^ around them. The counts the tests
// expect, such as five relations and four CUSTOMER constraints, come from this script, so any
// change here must be matched in those checks.
const char* kTarget = R"(
CREATE DOMAIN D_NAME AS VARCHAR(40);
CREATE DOMAIN A_FIRST AS INTEGER;
CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, CODE INTEGER NOT NULL, NAME D_NAME,
  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID, CODE), CONSTRAINT UQ_CUSTOMER_NAME UNIQUE (NAME));
CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, CUST_ID INTEGER, CUST_CODE INTEGER, QTY A_FIRST,
  CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUST_ID, CUST_CODE) REFERENCES CUSTOMER (ID, CODE) ON DELETE CASCADE,
  CONSTRAINT CK_ORDERS_QTY CHECK (QTY > 0));
CREATE INDEX IX_ORDERS_QTY ON ORDERS (QTY);
CREATE TABLE "Mixed" (X INTEGER);
CREATE TABLE MIXED (X INTEGER);
CREATE VIEW V_ORDERS AS SELECT ID, QTY FROM ORDERS;
CREATE EXCEPTION E_BAD 'bad';
CREATE GENERATOR G_ONE;
CREATE ROLE R_READ;
GRANT SELECT ON CUSTOMER TO ROLE R_READ;
GRANT R_READ TO SOMEONE;
SET TERM ^ ;
CREATE PROCEDURE P_ONE (A INTEGER) RETURNS (B INTEGER) AS BEGIN B = A; SUSPEND; END^
CREATE TRIGGER T_ORDERS FOR ORDERS BEFORE INSERT AS BEGIN NEW.QTY = COALESCE(NEW.QTY, 1); END^
SET TERM ; ^
)";

// Returns one column of every row of the dataset as text, in the dataset's own order. The field
// index is looked up once by name and then reused for each row.
QStringList values(data::TDataSet* ds, const QString& field)
{
    QStringList out;
    const int f = ds->FieldByName(field)->Index();
    for (int i = 0; i < ds->RecordCount(); ++i)
        out << ds->rowValue(i, f).toString();
    return out;
}

// Inserts and posts one ModellVertices row for the given relation name, with fixed id and type
// values of 1. The used/unused filter tests match relations against these rows.
void addVertex(const QString& relation)
{
    auto* v = IbMasterDM->ModellVertices;
    v->Insert();
    v->FieldByName(QStringLiteral("RELATION_NAME"))->setAsString(relation);
    v->FieldByName(QStringLiteral("VERTICES_ID"))->setAsInteger(1);
    v->FieldByName(QStringLiteral("VERTICE_TYPE"))->setAsInteger(1);
    v->Post();
}
} // namespace

// Tests for the relation catalogue and the other catalogue modules, each run against a target
// database built from kTarget.
class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void treeDescribesTheCurrentTable();
    void usedAndUnusedFilter();
    void constraintKindSwitching();
    void positionsAfterRefreshAndDrop();
    void emptyDatabaseOpensEveryModule();
    void otherModulesReadTheirObjects();
};

// Checks that the relation list and its detail datasets describe the table that is current, using
// the fixed objects created by kTarget.
void TestCatalogue::treeDescribesTheCurrentTable()
{
    Session s(QString::fromLatin1(kTarget));
    auto* r = RelationsDM;
    // The list holds user tables and the view, sorted by exact byte order. "MIXED" comes before
    // "Mixed" because 'I' (0x49) sorts below 'i' (0x69).
    const QStringList names = values(r->Relations, QStringLiteral("RDB$RELATION_NAME"));
    QCOMPARE(names, (QStringList{QStringLiteral("CUSTOMER"), QStringLiteral("MIXED"), QStringLiteral("Mixed"),
                                 QStringLiteral("ORDERS"), QStringLiteral("V_ORDERS")}));
    // Locating ORDERS makes RelationFields follow it and list the columns in their declared order.
    QVERIFY(r->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("ORDERS")));
    QCOMPARE(values(r->RelationFields, QStringLiteral("RDB$FIELD_NAME")),
             (QStringList{QStringLiteral("ID"), QStringLiteral("CUST_ID"), QStringLiteral("CUST_CODE"), QStringLiteral("QTY")}));
    // QTY is the last column, and Fields then shows its domain A_FIRST, so Fields follows the
    // current RelationFields row.
    r->RelationFields->Last();
    QCOMPARE(r->Fields->FieldByName(QStringLiteral("RDB$FIELD_NAME"))->AsString(), QStringLiteral("A_FIRST"));
    // Foreign keys: child and parent columns pair up by position.
    r->SelectConstraintKind(2);
    QCOMPARE(r->RelationConstraints->RecordCount(), 1);
    // The index behind the foreign key points to the parent table, not to ORDERS.
    QCOMPARE(r->RefConstInd->FieldByName(QStringLiteral("RDB$RELATION_NAME"))->AsString(), QStringLiteral("CUSTOMER"));
    QCOMPARE(values(r->RelConstIndexSegInformation, QStringLiteral("RDB$FIELD_NAME")),
             (QStringList{QStringLiteral("CUST_ID"), QStringLiteral("CUST_CODE")}));
    QCOMPARE(values(r->RefConstIndexSegment, QStringLiteral("RDB$FIELD_NAME")),
             (QStringList{QStringLiteral("ID"), QStringLiteral("CODE")}));
    QCOMPARE(r->RefConstraints->FieldByName(QStringLiteral("RDB$DELETE_RULE"))->AsString(), QStringLiteral("CASCADE"));
    // Kind 4 selects check constraints, whose trigger source holds the check expression.
    r->SelectConstraintKind(4);
    QVERIFY(r->RelConstraintTrigger->FieldByName(QStringLiteral("RDB$TRIGGER_SOURCE"))->AsString().contains(QStringLiteral("QTY > 0")));
    r->SelectConstraintKind(0);
    QVERIFY(values(r->RelationIndexes, QStringLiteral("RDB$INDEX_NAME")).contains(QStringLiteral("IX_ORDERS_QTY")));
    // System relations, whose names start with RDB$, are kept out of the list.
    QVERIFY(!names.join(QLatin1Char(' ')).contains(QStringLiteral("RDB$")));
}

// The used filter keeps relations that have a vertex row with the same name, and the unused filter
// keeps the rest. The session is opened by hand here so that a model and a submodel exist before
// the filters are applied.
void TestCatalogue::usedAndUnusedFilter()
{
    Session s(QString::fromLatin1(kTarget), false);
    s.addModel(QStringLiteral("M"), QStringLiteral("ADMIN"), 10);
    s.connectTarget(QStringLiteral("ADMIN"), 10);
    auto* m = IbMasterDM;
    m->Submodell->Insert();
    m->Submodell->FieldByName(QStringLiteral("SUBMODELLNAME"))->setAsString(QStringLiteral("Main"));
    m->Submodell->Post();
    RelationsDM->ShowUsedRelations();
    QVERIFY(RelationsDM->Relations->IsEmpty()); // no vertex yet
    RelationsDM->ShowUnusedRelations();
    // With no vertices at all, every one of the five relations counts as unused.
    QCOMPARE(RelationsDM->Relations->RecordCount(), 5);

    addVertex(QStringLiteral("Mixed"));
    addVertex(QStringLiteral("ORDERS"));
    RelationsDM->ShowUsedRelations();
    // "MIXED" differs from the vertex "Mixed" in case only: not used.
    QCOMPARE(values(RelationsDM->Relations, QStringLiteral("RDB$RELATION_NAME")),
             (QStringList{QStringLiteral("Mixed"), QStringLiteral("ORDERS")}));
    RelationsDM->ShowUnusedRelations();
    QCOMPARE(values(RelationsDM->Relations, QStringLiteral("RDB$RELATION_NAME")),
             (QStringList{QStringLiteral("CUSTOMER"), QStringLiteral("MIXED"), QStringLiteral("V_ORDERS")}));
    // A new vertex is seen when the list is evaluated again (filter off and on).
    addVertex(QStringLiteral("CUSTOMER"));
    // Posting a vertex alone does not change the filtered list: it still shows three rows, because
    // CUSTOMER has not been filtered out yet.
    QCOMPARE(RelationsDM->Relations->RecordCount(), 3);
    RelationsDM->Relations->setFiltered(false);
    RelationsDM->Relations->setFiltered(true);
    // Toggling the filter applies it again: CUSTOMER now has a vertex, so 3 becomes 2.
    QCOMPARE(RelationsDM->Relations->RecordCount(), 2);
    // Removing the filter brings back all five relations.
    RelationsDM->ShowAllRelations();
    QCOMPARE(RelationsDM->Relations->RecordCount(), 5);
}

// Checks that choosing a constraint kind rewrites or prepares the SQL only when needed. The data
// module starts at kind 6 before anything is open. The target path has to be set before
// OpenAllCatalogues can connect.
void TestCatalogue::constraintKindSwitching()
{
    Session s(QString::fromLatin1(kTarget), false);
    IbMasterDM->DefaultDatabase->setParam(fb::Connection::PathParam, s.targetPath);
    auto* r = RelationsDM;
    auto* q = r->RelationConstraints;
    QCOMPARE(r->FConstraintKind, 6);
    IbMasterDM->OpenAllCatalogues();
    QCOMPARE(r->FConstraintKind, 0); // the first open selects "all kinds"
    QCOMPARE(q->SQL(), TRelationsDM::ConstraintsAllKinds);
    QVERIFY(!r->FKindConditionActive);
    r->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("CUSTOMER"));
    QCOMPARE(q->RecordCount(), 4); // primary key, unique and two not-null constraints

    // PrepareCount counts statement preparations and Generation counts executions, so the checks
    // below can tell a re-prepare apart from a re-run.
    const int prepared = q->PrepareCount();
    r->SelectConstraintKind(0); // already selected: nothing runs
    QCOMPARE(q->PrepareCount(), prepared);
    r->SelectConstraintKind(2); // the text changes: prepared anew
    QCOMPARE(q->SQL(), TRelationsDM::ConstraintsWithKind);
    QCOMPARE(q->PrepareCount(), prepared + 1);
    // CUSTOMER has no foreign key of its own, so kind 2 returns nothing.
    QVERIFY(q->IsEmpty());
    quint64 generation = q->Generation();
    r->SelectConstraintKind(1); // only the parameter changes: re-run, not prepared
    QCOMPARE(q->PrepareCount(), prepared + 1);
    QVERIFY(q->Generation() > generation);
    QCOMPARE(values(q, QStringLiteral("RDB$CONSTRAINT_NAME")), QStringList{QStringLiteral("PK_CUSTOMER")});
    // The segment list follows the selected constraint: PK_CUSTOMER covers ID and CODE.
    QCOMPARE(values(r->RelConstIndexSegInformation, QStringLiteral("RDB$FIELD_NAME")),
             (QStringList{QStringLiteral("ID"), QStringLiteral("CODE")}));
    generation = q->Generation();
    r->SelectConstraintKind(1); // the same kind again: no re-run
    QCOMPARE(q->Generation(), generation);
    r->SelectConstraintKind(3);
    QCOMPARE(values(q, QStringLiteral("RDB$CONSTRAINT_NAME")), QStringList{QStringLiteral("UQ_CUSTOMER_NAME")});
    r->SelectConstraintKind(0); // back to all kinds: the text is rewritten
    QCOMPARE(q->SQL(), TRelationsDM::ConstraintsAllKinds);
    // Two preparations in total: one when switching to the kind text, and one when switching back
    // to all kinds.
    QCOMPARE(q->PrepareCount(), prepared + 2);
    QCOMPARE(q->RecordCount(), 4);
    r->SelectConstraintKind(9); // outside 0..5: an empty list
    QVERIFY(q->IsEmpty());
}

// Saved catalogue positions are restored by value, not by row number. AAA_FIRST sorts before
// ORDERS, so restoring ORDERS's old index 3 would now land on "MIXED"; the check expects ORDERS
// instead.
void TestCatalogue::positionsAfterRefreshAndDrop()
{
    Session s(QString::fromLatin1(kTarget));
    auto* r = RelationsDM;
    r->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("ORDERS"));
    r->RelationFields->Locate(QStringLiteral("RDB$FIELD_NAME"), QStringLiteral("CUST_CODE"));
    r->RelationIndexes->Locate(QStringLiteral("RDB$INDEX_NAME"), QStringLiteral("IX_ORDERS_QTY"));
    MixedDM->Domains->Locate(QStringLiteral("RDB$FIELD_NAME"), QStringLiteral("D_NAME"));
    IbMasterDM->SaveCataloguePositions(10);
    const QStringList sql = {QStringLiteral("CREATE TABLE AAA_FIRST (ID INTEGER);")};
    // The script closes the target and reopens the catalogue, so every dataset is refetched
    // between save and restore. A result of 0 means success.
    QCOMPARE(IbMasterDM->RunScript(&sql, {.closeTarget = true, .reopenCatalogue = true}), 0);
    IbMasterDM->RestoreCataloguePositions(10);
    QCOMPARE(r->Relations->FieldByName(QStringLiteral("RDB$RELATION_NAME"))->AsString(), QStringLiteral("ORDERS"));
    QCOMPARE(r->RelationFields->FieldByName(QStringLiteral("RDB$FIELD_NAME"))->AsString(), QStringLiteral("CUST_CODE"));
    QCOMPARE(r->RelationIndexes->FieldByName(QStringLiteral("RDB$INDEX_NAME"))->AsString(), QStringLiteral("IX_ORDERS_QTY"));
    QCOMPARE(MixedDM->Domains->FieldByName(QStringLiteral("RDB$FIELD_NAME"))->AsString(), QStringLiteral("D_NAME"));

    // The current table is dropped: restoring finds nothing and says nothing.
    r->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("MIXED"));
    IbMasterDM->SaveCataloguePositions(0);
    const QStringList drop = {QStringLiteral("DROP TABLE MIXED;")};
    QCOMPARE(IbMasterDM->RunScript(&drop, {.closeTarget = true, .reopenCatalogue = true}), 0);
    // When the saved relation no longer exists, the restore leaves the list open and raises no
    // error.
    IbMasterDM->RestoreCataloguePositions(positionkind::Relations);
    QVERIFY(r->Relations->Active());
    QVERIFY(!values(r->Relations, QStringLiteral("RDB$RELATION_NAME")).contains(QStringLiteral("MIXED")));
}

// An empty script gives a target with no user objects. Generators and Roles are checked only for
// being open, not for being empty.
void TestCatalogue::emptyDatabaseOpensEveryModule()
{
    Session s{QString()};
    QVERIFY(RelationsDM->Relations->IsEmpty());
    QVERIFY(RelationsDM->RelationFields->IsEmpty());
    QVERIFY(RelationsDM->RelationConstraints->IsEmpty());
    QVERIFY(ViewsDM->Views->IsEmpty());
    QVERIFY(ProceduresDM->Procedures->IsEmpty());
    QVERIFY(MixedDM->Domains->IsEmpty());
    QVERIFY(MixedDM->Exceptions->IsEmpty());
    QVERIFY(MixedDM->Generators->Active());
    QVERIFY(UserDataDM->Roles->Active());
    QVERIFY(DependenciesDM->Dependencies->IsEmpty());
}

// Checks that each of the other catalogue modules lists the objects kTarget created, and that
// their detail datasets follow their master rows.
void TestCatalogue::otherModulesReadTheirObjects()
{
    Session s(QString::fromLatin1(kTarget));
    QCOMPARE(values(MixedDM->Domains, QStringLiteral("RDB$FIELD_NAME")),
             (QStringList{QStringLiteral("A_FIRST"), QStringLiteral("D_NAME")}));
    QCOMPARE(values(ViewsDM->Views, QStringLiteral("RDB$VIEW_NAME")), QStringList{QStringLiteral("V_ORDERS")});
    // View lists the relations the current view reads from, here just ORDERS.
    QCOMPARE(values(ViewsDM->View, QStringLiteral("RDB$RELATION_NAME")), QStringList{QStringLiteral("ORDERS")});
    QCOMPARE(values(ProceduresDM->Procedures, QStringLiteral("RDB$PROCEDURE_NAME")), QStringList{QStringLiteral("P_ONE")});
    // P_ONE has one input parameter, A, and one output parameter, B.
    QCOMPARE(ProceduresDM->ProcedureParameters->RecordCount(), 2);
    QVERIFY(values(TriggerDM->Trigger, QStringLiteral("RDB$TRIGGER_NAME")).contains(QStringLiteral("T_ORDERS")));
    QVERIFY(values(MixedDM->Exceptions, QStringLiteral("RDB$EXCEPTION_NAME")).contains(QStringLiteral("E_BAD")));
    QVERIFY(values(MixedDM->Generators, QStringLiteral("RDB$GENERATOR_NAME")).contains(QStringLiteral("G_ONE")));
    QVERIFY(values(UserDataDM->Roles, QStringLiteral("RDB$ROLE_NAME")).contains(QStringLiteral("R_READ")));
    QVERIFY(UserDataDM->Roles->Locate(QStringLiteral("RDB$ROLE_NAME"), QStringLiteral("R_READ")));
    // MembersOf follows the located role and shows the grant to SOMEONE.
    QCOMPARE(values(UserDataDM->MembersOf, QStringLiteral("RDB$USER")), QStringList{QStringLiteral("SOMEONE")});
    QVERIFY(ConstraintsDM->Constraints->Locate(QStringLiteral("RDB$CONSTRAINT_NAME"), QStringLiteral("FK_ORDERS_CUSTOMER")));
    // FK_ORDERS_CUSTOMER references two columns, ID and CODE.
    QCOMPARE(values(ConstraintsDM->RefCnIndexFields, QStringLiteral("RDB$FIELD_NAME")).size(), 2);
    QVERIFY(IndexesDM->Indexes->Locate(QStringLiteral("RDB$INDEX_NAME"), QStringLiteral("IX_ORDERS_QTY")));
    QCOMPARE(values(IndexesDM->IndexSegments, QStringLiteral("RDB$FIELD_NAME")), QStringList{QStringLiteral("QTY")});
    // Dependencies follow the current table once opened.
    QCOMPARE(DependenciesDM->FDependencyKind, 1);
    RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("ORDERS"));
    // V_ORDERS selects from ORDERS, so it appears among the objects that depend on ORDERS.
    QVERIFY(values(DependenciesDM->Dependencies, QStringLiteral("RDB$DEPENDENT_NAME")).contains(QStringLiteral("V_ORDERS")));
}

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
