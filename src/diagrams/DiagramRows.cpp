/*
 * Reads what the diagram window needs from the target database's system tables and from the
 * repository's vertex and edge queries. Each catalogue read opens a statement on the default
 * database, bound to the transaction of a fresh read-committed CurrentRead; it prepares, executes,
 * fetches every row into a container and closes the cursor. The row readers go through the current
 * submodel's already-fetched records by index, so they leave both queries' positions where they
 * were, and they return an empty list while a query is inactive.
 */
#include "DiagramRows.h"

#include "TableShapes.h"
#include "schema/SchemaKinds.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/FbTransaction.h"
#include "repository/DMIbMaster.h"

using dc::TDCObject;

namespace {

// A transaction of its own that sees what is committed now: the target's default
// transaction may be older than a change made on the script connection (an undo).
struct CurrentRead {
    // A member, so the transaction lives as long as the CurrentRead. Each reader declares its
    // statement after the CurrentRead, so the statement is destroyed before the transaction.
    fb::Transaction transaction{IbMasterDM->DefaultDatabase};
    CurrentRead() { transaction.setIsolation(fb::Transaction::Isolation::ReadCommitted); }
};

} // namespace

namespace diagramrows {

// A null object, an object of the wrong category, or one of another class all give false; both the
// category flag and the dynamic type must match.
bool isTableVertex(const TDCObject* o) { return o && o->IsVertex() && dynamic_cast<const TTableVertex*>(o); }
bool isReference(const TDCObject* o) { return o && o->IsEdge() && dynamic_cast<const TReferenceEdge*>(o); }

// The foreign keys of the target database, read from its system tables directly:
// the navigator's filter and current table play no part.
QList<ForeignKey> targetForeignKeys(const QString& only)
{
    QList<ForeignKey> keys;
    CurrentRead read;
    fb::Statement st(IbMasterDM->DefaultDatabase, &read.transaction);
    QString sql = QStringLiteral(
        "SELECT TRIM(RC.RDB$CONSTRAINT_NAME), TRIM(RC.RDB$RELATION_NAME), TRIM(PK.RDB$RELATION_NAME)"
        " FROM RDB$RELATION_CONSTRAINTS RC"
        " JOIN RDB$REF_CONSTRAINTS RF ON RF.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME"
        " JOIN RDB$RELATION_CONSTRAINTS PK ON PK.RDB$CONSTRAINT_NAME = RF.RDB$CONST_NAME_UQ"
        " WHERE RC.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'");
    // The clause and its parameter (below) are added under the same test, so NAME is bound only
    // when the placeholder exists. An empty `only` returns every foreign key.
    if (!only.isEmpty())
        sql += QStringLiteral(" AND RC.RDB$CONSTRAINT_NAME = :NAME");
    // Sorts by the referencing table, then by constraint name.
    sql += QStringLiteral(" ORDER BY 2, 1");
    st.prepare(sql);
    if (!only.isEmpty())
        st.setParam(QStringLiteral("NAME"), only);
    st.execute();
    while (st.fetch())
        keys.append({st.value(0).toString(), st.value(1).toString(), st.value(2).toString()});
    st.closeCursor();
    return keys;
}

QSet<QString> targetTables()
{
    QSet<QString> tables;
    CurrentRead read;
    fb::Statement st(IbMasterDM->DefaultDatabase, &read.transaction);
    // Only user tables: the system flag is 0 or null, and rows with view BLR (views) are left out.
    st.prepare(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS"
                              " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"));
    st.execute();
    while (st.fetch())
        tables.insert(st.value(0).toString());
    st.closeCursor();
    return tables;
}

QHash<QString, QList<TableColumn>> targetColumns()
{
    QHash<QString, QList<TableColumn>> columns;
    CurrentRead read;
    fb::Statement st(IbMasterDM->DefaultDatabase, &read.transaction);
    st.prepare(QStringLiteral("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), COALESCE(RF.RDB$NULL_FLAG, 0)"
                              " FROM RDB$RELATION_FIELDS RF"
                              " JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME"
                              " WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL"
                              " ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"),
               false);
    st.execute();
    while (st.fetch())
        columns[st.value(0).toString()].append({st.value(1).toString(), false, false, false, st.value(2).toInt() != 0});
    st.closeCursor();
    // Lists each column of every primary, foreign or unique constraint through its index segments.
    // A composite key marks each of its columns, and a column that belongs to several constraints
    // collects several flags.
    st.prepare(QStringLiteral("SELECT TRIM(RC.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME), TRIM(RC.RDB$CONSTRAINT_TYPE)"
                              " FROM RDB$RELATION_CONSTRAINTS RC"
                              " JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME"
                              " WHERE RC.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'FOREIGN KEY', 'UNIQUE')"),
               false);
    st.execute();
    while (st.fetch()) {
        const auto table = columns.find(st.value(0).toString());
        // Constraints on tables the first query did not return are skipped, so no entry is created
        // for them.
        if (table == columns.end())
            continue;
        const QString column = st.value(1).toString();
        // An unrecognised type string gives an empty optional. That compares unequal to all three
        // types, so no flag is set for it.
        const std::optional<ddl::ConstraintType> type = ddl::ConstraintTypeOf(st.value(2).toString());
        for (TableColumn& c : *table) {
            if (c.name != column)
                continue;
            c.primary |= type == ddl::ConstraintType::PrimaryKey;
            c.foreign |= type == ddl::ConstraintType::ForeignKey;
            c.unique |= type == ddl::ConstraintType::Unique;
        }
    }
    st.closeCursor();
    return columns;
}

// Looks the key up by name, then checks that it still joins the same two tables. For example, FK_X
// from ORDERS to CUSTOMERS that now points at CLIENTS counts as missing.
bool foreignKeyExists(const QString& name, const QString& source, const QString& target)
{
    for (const ForeignKey& k : targetForeignKeys(name))
        if (k.name == name && k.source == source && k.target == target)
            return true;
    return false;
}

// The current submodel's rows, read without moving the queries.
QList<VertexRow> vertexRows()
{
    QList<VertexRow> rows;
    data::TSqlQuery* v = IbMasterDM->ModellVertices;
    if (!v->Active())
        return rows;
    const int t = v->FieldByName(QStringLiteral("RELATION_NAME"))->Index();
    const int i = v->FieldByName(QStringLiteral("VERTICES_ID"))->Index();
    // rowValue reads by record index, so the query's current row does not move.
    for (int row = 0; row < v->RecordCount(); ++row)
        rows.append({v->rowValue(row, t).toString(), v->rowValue(row, i).toInt()});
    return rows;
}

QList<EdgeRow> edgeRows()
{
    QList<EdgeRow> rows;
    data::TSqlQuery* e = IbMasterDM->ModellEdges;
    if (!e->Active())
        return rows;
    const int n = e->FieldByName(QStringLiteral("EDGENAME"))->Index();
    const int s = e->FieldByName(QStringLiteral("SOURCE_RELATION"))->Index();
    const int t = e->FieldByName(QStringLiteral("TARGET_RELATION"))->Index();
    const int i = e->FieldByName(QStringLiteral("EDGE_ID"))->Index();
    for (int row = 0; row < e->RecordCount(); ++row)
        rows.append({e->rowValue(row, n).toString(), e->rowValue(row, s).toString(), e->rowValue(row, t).toString(),
                     e->rowValue(row, i).toInt()});
    return rows;
}

} // namespace diagramrows
