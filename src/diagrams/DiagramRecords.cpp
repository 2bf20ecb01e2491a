/*
 * Keeps a submodel's diagram rows in the repository: one vertex row per table box, one edge row
 * per reference line, and the stored diagram bytes on the submodel's own row. Nearly every
 * function first positions the shared Submodell query on the submodel by name with LocateSubmodel.
 * The ModellVertices and ModellEdges queries are then read as that submodel's rows, and the
 * helpers below scan them by column index. Single rows are added or removed through those dataset
 * queries. Batches are inserted or deleted with prepared statements in one transaction, and the
 * queries are refreshed afterwards.
 */
#include "DiagramRecords.h"

#include "catalogue/DMRelations.h"
#include "platform/data/FieldAccess.h"
#include "platform/fb/FbStatement.h"
#include "repository/DMIbMaster.h"

#include <QSet>
#include <QVariantList>

using data::TSqlQuery;

namespace {

const QString kSubmodelName = QStringLiteral("SUBMODELLNAME");
const QString kModelId = QStringLiteral("MODELLID");

// Reads a field of the query's current row. The Submodell query's model id and name are read this
// way, so the value depends on where that query is positioned.
QVariant value(TSqlQuery* q, const char* field) { return q->FieldByName(QLatin1String(field))->AsVariant(); }

// Rows of the query (the current submodel's) whose integer column equals id.
QList<int> rowsWithId(TSqlQuery* q, const char* idColumn, int id)
{
    // Scans the loaded rows by index without moving the cursor. A closed query gives no rows, and
    // a null id never matches, not even id 0.
    QList<int> rows;
    if (!q->Active())
        return rows;
    const int column = q->FieldByName(QLatin1String(idColumn))->Index();
    for (int row = 0; row < q->RecordCount(); ++row) {
        const QVariant v = q->rowValue(row, column);
        if (!v.isNull() && v.toInt() == id)
            rows << row;
    }
    return rows;
}

// Positions on the single row with the id; more than one is a fault and finds nothing.
bool findById(const QString& submodel, TSqlQuery* q, const char* idColumn, int id)
{
    if (!LocateSubmodel(submodel))
        return false;
    const QList<int> rows = rowsWithId(q, idColumn, id);
    // Zero rows or duplicates return false and leave the cursor where it was: two rows with id 7
    // give false, not the first of them.
    if (rows.size() != 1)
        return false;
    q->setRecNo(rows.first());
    return true;
}

void cancelInsert(TSqlQuery* q)
{
    // Any error while cancelling is swallowed, so the caller's own failure return still goes
    // through.
    try {
        if (q->State() == data::DataSetState::Insert || q->State() == data::DataSetState::Edit)
            q->Cancel();
    } catch (...) {
    }
}

} // namespace

bool LocateSubmodel(const QString& submodel)
{
    // False without the repository module or with a closed Submodell query. Callers then do
    // nothing, because every later step reads the row this positions.
    if (!IbMasterDM)
        return false;
    TSqlQuery* s = IbMasterDM->Submodell;
    if (!s->Active())
        return false;
    // An exact, case-sensitive search.
    return s->Locate(kSubmodelName, submodel);
}

bool AddVertexRecord(const QString& submodel, const QString& table, int kind, int id)
{
    if (!LocateSubmodel(submodel))
        return false;
    TSqlQuery* v = IbMasterDM->ModellVertices;
    try {
        // Sets only the table name, kind and id. On any std::exception the pending insert is
        // cancelled and false returned, so no half-filled row stays in the dataset.
        v->Insert();
        v->FieldByName(QStringLiteral("RELATION_NAME"))->setAsString(table);
        v->FieldByName(QStringLiteral("VERTICE_TYPE"))->setAsInteger(kind);
        v->FieldByName(QStringLiteral("VERTICES_ID"))->setAsInteger(id);
        v->Post();
    } catch (const std::exception&) {
        cancelInsert(v);
        return false;
    }
    // The navigator's "used" / "unused" list looks at the vertex rows when filtered.
    if (RelationsDM && RelationsDM->Relations->Active() && RelationsDM->Relations->Filtered()) {
        // Switching the filter off and on again makes it look at the vertex rows afresh, the new
        // one included.
        RelationsDM->Relations->setFiltered(false);
        RelationsDM->Relations->setFiltered(true);
    }
    return true;
}

bool AddEdgeRecord(const QString& submodel, const QString& edgeName, const QString& sourceTable, int id, int kind,
                   const QString& targetTable)
{
    if (!LocateSubmodel(submodel))
        return false;
    TSqlQuery* e = IbMasterDM->ModellEdges;
    try {
        // A failed insert is cancelled, leaving the edge query as it was before the call.
        e->Insert();
        // The edge query's new rows carry the current submodel's keys.
        e->FieldByName(kModelId)->setAsVariant(value(IbMasterDM->Submodell, "MODELLID"));
        e->FieldByName(kSubmodelName)->setAsVariant(value(IbMasterDM->Submodell, "SUBMODELLNAME"));
        e->FieldByName(QStringLiteral("EDGENAME"))->setAsString(edgeName);
        e->FieldByName(QStringLiteral("EDGETYPE"))->setAsInteger(kind);
        e->FieldByName(QStringLiteral("EDGE_ID"))->setAsInteger(id);
        e->FieldByName(QStringLiteral("SOURCE_RELATION"))->setAsString(sourceTable);
        e->FieldByName(QStringLiteral("TARGET_RELATION"))->setAsString(targetTable);
        e->Post();
    } catch (const std::exception&) {
        cancelInsert(e);
        return false;
    }
    return true;
}

bool AddEdgeRecords(const QString& submodel, const QList<EdgeRecord>& rows, QString& error)
{
    // The submodel must be found even for an empty list, whose result is then true. Every row is
    // written with the reference kind and the submodel's model id and name, read once before the
    // loop.
    if (!LocateSubmodel(submodel)) {
        error = QStringLiteral("the submodel cannot be found");
        return false;
    }
    if (rows.isEmpty())
        return true;
    // One commit for all: a commit per row costs a disk flush each.
    fb::Transaction transaction(IbMasterDM->IBModellConnection);
    try {
        transaction.start();
        fb::Statement st(IbMasterDM->IBModellConnection, &transaction);
        st.prepare(QStringLiteral("INSERT INTO MODELLEDGES (MODELLID, SUBMODELLNAME, EDGENAME, EDGETYPE, EDGE_ID,"
                                  " SOURCE_RELATION, TARGET_RELATION) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   false);
        const QVariant model = value(IbMasterDM->Submodell, "MODELLID");
        const QVariant name = value(IbMasterDM->Submodell, "SUBMODELLNAME");
        for (const EdgeRecord& r : rows) {
            st.setParam(0, model);
            st.setParam(1, name);
            st.setParam(2, r.name);
            st.setParam(3, EdgeKindReference);
            st.setParam(4, r.id);
            st.setParam(5, r.source);
            st.setParam(6, r.target);
            st.execute();
        }
        // Commit only after every insert succeeded. Any fb::Error rolls the whole batch back, so
        // either all rows exist or none do.
        transaction.commit();
    } catch (const fb::Error& e) {
        if (transaction.inTransaction()) {
            try {
                // A failing rollback is ignored so that `error` carries the insert's own message.
                transaction.rollback();
            } catch (const fb::Error&) {
            }
        }
        error = e.text();
        return false;
    }
    // The dataset query does not see rows written by the statement until it is refreshed.
    if (IbMasterDM->ModellEdges->Active())
        IbMasterDM->ModellEdges->Refresh();
    return true;
}

bool FindVertexRecord(const QString& submodel, int id, QString& table)
{
    TSqlQuery* v = IbMasterDM ? IbMasterDM->ModellVertices : nullptr;
    // On success ModellVertices stays positioned on the found row, which DeleteVertexRecord relies
    // on when it calls Delete.
    if (!v || !findById(submodel, v, "VERTICES_ID", id))
        return false;
    table = data::Str(v, "RELATION_NAME");
    return true;
}

bool FindEdgeRecord(const QString& submodel, int id, QString& edgeName)
{
    TSqlQuery* e = IbMasterDM ? IbMasterDM->ModellEdges : nullptr;
    if (!e || !findById(submodel, e, "EDGE_ID", id))
        return false;
    edgeName = data::Str(e, "EDGENAME");
    return true;
}

void DeleteVertexRecord(const QString& submodel, int id)
{
    QString table;
    if (!FindVertexRecord(submodel, id, table))
        return;
    IbMasterDM->ModellVertices->Delete();
    DeleteEdgeRecordsOfTable(submodel, table);
}

void DeleteEdgeRecord(const QString& submodel, int id)
{
    QString name;
    // The cursor is on the row only when FindEdgeRecord succeeded; otherwise nothing is deleted.
    if (FindEdgeRecord(submodel, id, name))
        IbMasterDM->ModellEdges->Delete();
}

bool DeleteRecords(const QString& submodel, const QList<int>& vertexIds, const QList<int>& edgeIds, QString& error)
{
    if (!LocateSubmodel(submodel)) {
        error = QStringLiteral("the submodel cannot be found");
        return false;
    }
    // The keys are gathered from the loaded rows before the transaction starts. An id with no
    // loaded row is skipped without an error.
    if (vertexIds.isEmpty() && edgeIds.isEmpty())
        return true;
    // The rows' keys from the rows the queries hold, so that every delete finds its
    // row by the primary key instead of searching the submodel's rows.
    TSqlQuery* v = IbMasterDM->ModellVertices;
    TSqlQuery* e = IbMasterDM->ModellEdges;
    QList<QPair<QString, int>> vertices; // table, id
    QSet<QString> tables;
    const int tableColumn = v->FieldByName(QStringLiteral("RELATION_NAME"))->Index();
    for (int id : vertexIds)
        for (int row : rowsWithId(v, "VERTICES_ID", id)) {
            vertices.append({v->rowValue(row, tableColumn).toString(), id});
            tables.insert(vertices.last().first);
        }
    QSet<int> edgeIdSet(edgeIds.cbegin(), edgeIds.cend());
    QList<QPair<QString, QVariant>> edges; // name, id
    if (e->Active()) {
        const int n = e->FieldByName(QStringLiteral("EDGENAME"))->Index();
        const int src = e->FieldByName(QStringLiteral("SOURCE_RELATION"))->Index();
        const int dst = e->FieldByName(QStringLiteral("TARGET_RELATION"))->Index();
        const int i = e->FieldByName(QStringLiteral("EDGE_ID"))->Index();
        for (int row = 0; row < e->RecordCount(); ++row) {
            const QVariant id = e->rowValue(row, i);
            // Edge rows are collected by their own id and also when either end is a table being
            // removed. Deleting the ORDERS vertex takes ORDERS' lines with it even when `edgeIds`
            // is empty.
            if ((!id.isNull() && edgeIdSet.contains(id.toInt())) || tables.contains(e->rowValue(row, src).toString())
                || tables.contains(e->rowValue(row, dst).toString()))
                edges.append({e->rowValue(row, n).toString(), id});
        }
    }
    const QVariant model = value(IbMasterDM->Submodell, "MODELLID");
    const QVariant name = value(IbMasterDM->Submodell, "SUBMODELLNAME");
    // One commit for all: a commit per row costs a disk flush each.
    fb::Transaction transaction(IbMasterDM->IBModellConnection);
    try {
        transaction.start();
        fb::Statement vertex(IbMasterDM->IBModellConnection, &transaction);
        vertex.prepare(QStringLiteral("DELETE FROM MODELLVERTICES WHERE MODELLID = ? AND SUBMODELLNAME = ?"
                                      " AND RELATION_NAME = ? AND VERTICES_ID = ?"),
                       false);
        for (const auto& [table, id] : std::as_const(vertices)) {
            vertex.setParam(0, model);
            vertex.setParam(1, name);
            vertex.setParam(2, table);
            vertex.setParam(3, id);
            vertex.execute();
        }
        fb::Statement edge(IbMasterDM->IBModellConnection, &transaction);
        // Edge rows are matched by model, submodel and edge name only, so every row of the
        // submodel with that name is removed.
        edge.prepare(QStringLiteral("DELETE FROM MODELLEDGES WHERE MODELLID = ? AND SUBMODELLNAME = ? AND EDGENAME = ?"),
                     false);
        for (const auto& [edgeName, id] : std::as_const(edges)) {
            edge.setParam(0, model);
            edge.setParam(1, name);
            edge.setParam(2, edgeName);
            edge.execute();
        }
        transaction.commit();
    } catch (const fb::Error& ex) {
        if (transaction.inTransaction()) {
            try {
                transaction.rollback();
            } catch (const fb::Error&) {
            }
        }
        error = ex.text();
        return false;
    }
    // Refreshed only after the commit, so a failed batch leaves the loaded rows as they were.
    for (TSqlQuery* q : {v, e})
        if (q->Active())
            q->Refresh();
    // The navigator's "used" / "unused" list looks at the vertex rows when filtered.
    if (!vertexIds.isEmpty() && RelationsDM && RelationsDM->Relations->Active() && RelationsDM->Relations->Filtered()) {
        RelationsDM->Relations->setFiltered(false);
        RelationsDM->Relations->setFiltered(true);
    }
    return true;
}

void DeleteEdgeRecordsOfTable(const QString& submodel, const QString& table)
{
    if (!LocateSubmodel(submodel))
        return;
    TSqlQuery* e = IbMasterDM->ModellEdges;
    const int source = e->FieldByName(QStringLiteral("SOURCE_RELATION"))->Index();
    const int target = e->FieldByName(QStringLiteral("TARGET_RELATION"))->Index();
    // From the last row down, so the rows still to look at keep their places.
    for (int row = e->RecordCount() - 1; row >= 0; --row) {
        if (e->rowValue(row, source).toString() == table || e->rowValue(row, target).toString() == table) {
            e->setRecNo(row);
            // Each match is deleted through the dataset, one row at a time.
            e->Delete();
        }
    }
}

void DeleteTableEdgeRecords(const QString& table)
{
    // Unlike the submodel functions this works on the whole model on tibModell's current row, so
    // the table's reference rows go from every submodel of that model. Nothing happens without a
    // current model.
    if (!IbMasterDM || !IbMasterDM->tibModell->Active() || IbMasterDM->tibModell->IsEmpty())
        return;
    const QVariant model = value(IbMasterDM->tibModell, "MODELLID");
    fb::Statement st(IbMasterDM->IBModellConnection, IbMasterDM->IbModellTransaction);
    st.prepare(QStringLiteral("DELETE FROM MODELLEDGES WHERE ( MODELLID = :MODELLID ) AND"
                              " ( SOURCE_RELATION = :TABLENAME OR TARGET_RELATION = :TABLENAME )"));
    st.setParam(QStringLiteral("MODELLID"), model);
    st.setParam(QStringLiteral("TABLENAME"), table);
    st.execute(); // the repository's transaction commits every write
    if (IbMasterDM->ModellEdges->Active())
        IbMasterDM->ModellEdges->Refresh();
}

int HighestRecordId(const QString& submodel)
{
    if (!LocateSubmodel(submodel))
        return 0;
    int highest = 0;
    // Scans both queries so that an id one above the result is unused by vertices and edges alike:
    // vertex ids 3 and 8 with edge id 5 give 8. The result is 0 when the submodel is not found or
    // has no rows, and null ids count as 0.
    const auto scan = [&highest](TSqlQuery* q, const char* column) {
        if (!q->Active())
            return;
        const int c = q->FieldByName(QLatin1String(column))->Index();
        for (int row = 0; row < q->RecordCount(); ++row)
            highest = qMax(highest, q->rowValue(row, c).toInt());
    };
    scan(IbMasterDM->ModellVertices, "VERTICES_ID");
    scan(IbMasterDM->ModellEdges, "EDGE_ID");
    return highest;
}

bool ReadStoredDiagram(const QString& submodel, QByteArray& bytes)
{
    if (!LocateSubmodel(submodel))
        return false;
    fb::Statement st(IbMasterDM->IBModellConnection, IbMasterDM->IbModellTransaction);
    // Reads the column with its own statement, keyed by the located row's model id and the given
    // name, instead of reading the Submodell query's field.
    st.prepare(QStringLiteral("SELECT DIAGRAM FROM SUBMODELL WHERE ( MODELLID = :MODELLID ) AND"
                              " ( SUBMODELLNAME = :SUBMODELLNAME )"));
    st.setParam(kModelId, value(IbMasterDM->Submodell, "MODELLID"));
    st.setParam(kSubmodelName, submodel);
    st.execute();
    if (!st.fetch())
        return false;
    const QVariant v = st.value(0);
    // A NULL column gives empty bytes and true. False means no such submodel row was fetched.
    bytes = v.isNull() ? QByteArray() : v.toByteArray();
    st.closeCursor();
    return true;
}

bool WriteStoredDiagram(const QString& submodel, const QByteArray& bytes, QString& error)
{
    if (!LocateSubmodel(submodel)) {
        error = QStringLiteral("the submodel cannot be found");
        return false;
    }
    TSqlQuery* s = IbMasterDM->Submodell;
    // An edit or insert already open on the row is reused rather than started again. Any failure
    // cancels the pending edit or insert.
    const bool editing = s->State() == data::DataSetState::Edit || s->State() == data::DataSetState::Insert;
    try {
        if (!editing)
            s->Edit();
        // Empty bytes are stored as NULL, which ReadStoredDiagram turns back into empty bytes.
        s->FieldByName(QStringLiteral("DIAGRAM"))->setAsVariant(bytes.isEmpty() ? QVariant() : QVariant(bytes));
        s->Post();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        cancelInsert(s);
        return false;
    }
    return true;
}
