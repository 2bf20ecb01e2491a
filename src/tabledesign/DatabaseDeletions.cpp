/*
 * Drops a table or a foreign key through the catalogue actions, then removes the diagram rows that
 * showed it; it also deletes whole submodels. The drop functions first place the catalogue
 * navigator on the object with TableLocated, which lifts a hiding filter and puts it back when it
 * goes out of scope. They then run the drop action and delete the repository rows in one
 * transaction through runInOneTransaction. Afterwards the vertex and edge queries are run again
 * and the open diagram windows drop their orphans. A failed row deletion is reported but does not
 * undo the drop.
 */
#include "DatabaseDeletions.h"

#include "catalogue/DMRelations.h"
#include "diagrams/DiagramWindowIntf.h"
#include "platform/fb/FbError.h"
#include "platform/fb/FbStatement.h"
#include "platform/ui/Prompts.h"
#include "repository/AppSettings.h"
#include "repository/DMIbMaster.h"
#include "tabledesign/SchemaActions.h"

#include <QStringList>

// Vertex rows of one type for one relation in one model; runInOneTransaction joins the lines with
// newlines and binds VTXTYPE, RELATION_NAME and MODELLID.
const QStringList RelVertexDeleterSql = {
    QStringLiteral("DELETE FROM MODELLVERTICES"),
    QStringLiteral("WHERE   ( VERTICE_TYPE  =:VTXTYPE       ) AND"),
    QStringLiteral("                 ( RELATION_NAME =:RELATION_NAME ) AND"),
    QStringLiteral("                 ( MODELLID=:MODELLID)")};

// Edge rows of one name in one model, bound by EDGENAME and MODELLID.
const QStringList RelEdgeDeleterSql = {
    QStringLiteral("DELETE FROM MODELLEDGES"),
    QStringLiteral("WHERE   ( EDGENAME=:EDGENAME )  AND"),
    QStringLiteral("                 ( MODELLID =:MODELLID   ) ")};

namespace {

// Edges whose either end is a dropped table: their foreign keys went with it.
const QStringList kTableEdgeDeleterSql = {
    QStringLiteral("DELETE FROM MODELLEDGES"),
    QStringLiteral("WHERE ( MODELLID =:MODELLID ) AND"),
    QStringLiteral("      ( SOURCE_RELATION =:RELATION_NAME OR TARGET_RELATION =:RELATION_NAME )")};

const QString kRelationName = QStringLiteral("RDB$RELATION_NAME");

// Without a registered host the id is -1, and the delete statements run with MODELLID -1.
int openModellId()
{
    IDiagramHost* host = DiagramHost();
    return host ? host->OpenModellId() : -1;
}

QList<IDiagramWindow*> openWindows()
{
    IDiagramHost* host = DiagramHost();
    return host ? host->DiagramWindows() : QList<IDiagramWindow*>();
}

// Counts matching rows in the target database itself, so the answer does not depend on what the
// navigator's query shows.
bool tableExists(const QString& table)
{
    fb::Statement st(IbMasterDM->DefaultDatabase, IbMasterDM->DefaultDatabase->defaultTransaction());
    st.prepare(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"));
    st.setParam(QStringLiteral("NAME"), table);
    st.execute();
    const bool found = st.fetch() && st.value(0).toInt() > 0;
    st.closeCursor();
    return found;
}

// Puts the table catalogue on a table. A navigator filter that hides it is lifted
// for the operation and put back on every way out.
class TableLocated {
public:
    TableLocated() = default;
    // Puts back the used or unused filter according to RelationsDM->FUsedOnly, but only if on()
    // lifted it.
    ~TableLocated()
    {
        if (!m_lifted)
            return;
        if (RelationsDM->FUsedOnly)
            RelationsDM->ShowUsedRelations();
        else
            RelationsDM->ShowUnusedRelations();
    }
    TableLocated(const TableLocated&) = delete;
    TableLocated& operator=(const TableLocated&) = delete;

    bool on(const QString& table)
    {
        data::TSqlQuery* relations = RelationsDM->Relations;
        if (!relations->Active())
            return false;
        // A visible table is found without touching the filter.
        if (relations->Locate(kRelationName, table))
            return true;
        // The filter is lifted only when it is set and the table really exists, so an unknown name
        // leaves the view as it was.
        if (!relations->Filtered() || !tableExists(table))
            return false;
        RelationsDM->ShowAllRelations();
        m_lifted = true;
        return relations->Locate(kRelationName, table);
    }

private:
    bool m_lifted = false;
};

// Runs the statements with their parameters in one repository transaction.
// Empty on success, else the error text (nothing was changed then).
QString runInOneTransaction(const QList<QPair<QStringList, QVariantMap>>& statements)
{
    fb::Transaction transaction(IbMasterDM->IBModellConnection);
    transaction.setLockTimeout(settings::ScriptLockTimeout());
    try {
        transaction.start();
        // Statements run in list order; the first error skips the rest and lands in the handler.
        for (const auto& [sql, params] : statements) {
            fb::Statement st(IbMasterDM->IBModellConnection, &transaction);
            st.prepare(sql.join(QLatin1Char('\n')));
            for (auto it = params.cbegin(); it != params.cend(); ++it)
                st.setParam(it.key(), it.value());
            st.execute();
        }
        transaction.commit();
        return QString();
    } catch (const fb::Error& e) {
        // The rollback is tried only while a transaction is open. Its own error is swallowed, so
        // the caller sees the error that caused it.
        if (transaction.inTransaction()) {
            try {
                transaction.rollback();
            } catch (const fb::Error&) {
            }
        }
        return e.text();
    }
}

// The repository queries of the open submodel are stale after rows were deleted
// by statements of their own: run them again before any window looks at them.
void refreshDiagramQueries()
{
    for (data::TSqlQuery* q : {IbMasterDM->ModellVertices, IbMasterDM->ModellEdges})
        if (q->Active())
            q->Refresh();
}

// The object was dropped (and recorded, or the action said why not); only the
// diagram rows may be left to tell about.
void reportRowsFailure(const QString& what, const QString& rowsFailure)
{
    if (!rowsFailure.isEmpty())
        ui::ShowMessage(QStringLiteral("%1 was dropped, but its diagram rows could not be deleted:\n%2")
                            .arg(what, rowsFailure));
}

} // namespace

void RemoveOrphansInAllDiagrams()
{
    // Queries are refreshed first, so each window compares its objects against the rows left after
    // the deletion.
    refreshDiagramQueries();
    for (IDiagramWindow* window : openWindows()) {
        window->RemoveOrphanEdges();
        window->RemoveOrphanVertices();
    }
    ReselectActiveSubmodel();
}

bool DeleteRelationFromDataBase(const QString& table)
{
    const QString what = QStringLiteral("Table %1").arg(table);
    TableLocated located;
    if (!located.on(table)) {
        ui::ShowMessage(QStringLiteral("Table %1 was not found in the database.").arg(table));
        return false;
    }
    // Rows are deleted for the name the action reports, not for the argument.
    QString dropped;
    {
        CataloguePositionsKept positions;
        // When the action drops nothing, the return leaves positions undismissed.
        if (!DropTableAction(dropped))
            return false;
        positions.Dismiss(); // the table is gone: no position to go back to
    }
    QString rowsFailure;
    {
        data::ControlsDisabled quiet(IbMasterDM->ModellVertices);
        // Vertex and edge rows go together or not at all; a failure text is kept and shown only
        // after the windows are updated.
        rowsFailure = runInOneTransaction(
            {{RelVertexDeleterSql,
              {{QStringLiteral("RELATION_NAME"), dropped},
               {QStringLiteral("VTXTYPE"), 1},
               {QStringLiteral("MODELLID"), openModellId()}}},
             {kTableEdgeDeleterSql,
              {{QStringLiteral("RELATION_NAME"), dropped}, {QStringLiteral("MODELLID"), openModellId()}}}});
    }
    RemoveOrphansInAllDiagrams();
    reportRowsFailure(what, rowsFailure);
    // True even when the rows could not be deleted, since the table itself is gone.
    return true;
}

bool DeleteForeignKeyFromDataBase(const QString& table, const QString& constraint)
{
    const QString what = QStringLiteral("Foreign key %1 of table %2").arg(constraint, table);
    TableLocated located;
    bool found = located.on(table);
    if (found) {
        // The constraint list must show foreign keys before the key can be located by name; a
        // missing table and a missing key end in the same message.
        RelationsDM->SelectConstraintKind(constraintkind::ForeignKey);
        found = RelationsDM->RelationConstraints->Locate(QStringLiteral("RDB$CONSTRAINT_NAME"), constraint);
    }
    if (!found) {
        ui::ShowMessage(QStringLiteral("%1 was not found in the database.").arg(what));
        return false;
    }
    // The action keeps the catalogue positions when it drops nothing.
    QString droppedTable;
    QString droppedKey;
    if (!DropConstraintAction(droppedTable, droppedKey))
        return false;
    QString rowsFailure;
    {
        data::ControlsDisabled quiet(IbMasterDM->ModellEdges);
        // The edge rows are matched by the key name the action reports.
        rowsFailure = runInOneTransaction(
            {{RelEdgeDeleterSql,
              {{QStringLiteral("EDGENAME"), droppedKey}, {QStringLiteral("MODELLID"), openModellId()}}}});
    }
    refreshDiagramQueries();
    // Dropping a key can only orphan edges, so vertices are not checked.
    for (IDiagramWindow* window : openWindows())
        window->RemoveOrphanEdges();
    ReselectActiveSubmodel();
    reportRowsFailure(what, rowsFailure);
    return true;
}

bool DeleteSubmodel(int modellId, const QString& submodel)
{
    const QVariantMap params{{QStringLiteral("MODELLID"), modellId}, {QStringLiteral("NAME"), submodel}};
    // Edges, vertices and the submodel row are deleted in one transaction, so a failure leaves all
    // three in place.
    const QString failure = runInOneTransaction(
        {{{QStringLiteral("DELETE FROM MODELLEDGES WHERE MODELLID = :MODELLID AND SUBMODELLNAME = :NAME")}, params},
         {{QStringLiteral("DELETE FROM MODELLVERTICES WHERE MODELLID = :MODELLID AND SUBMODELLNAME = :NAME")}, params},
         {{QStringLiteral("DELETE FROM SUBMODELL WHERE MODELLID = :MODELLID AND SUBMODELLNAME = :NAME")}, params}});
    if (!failure.isEmpty()) {
        ui::ShowMessage(QStringLiteral("Could not delete the submodel %1:\n\n%2").arg(submodel, failure));
        return false;
    }
    data::TSqlQuery* submodels = IbMasterDM->Submodell;
    // Stand on the neighbour of the deleted row afterwards, as a delete in the list would.
    const int row = submodels->RecNo();
    submodels->Refresh();
    if (!submodels->IsEmpty())
        submodels->setRecNo(qMin(row, submodels->RecordCount() - 1));
    return true;
}
