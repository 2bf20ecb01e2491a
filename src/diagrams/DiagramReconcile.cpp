#include "DiagramFrm.h"

#include "DiagramRecords.h"
#include "DiagramRows.h"
#include "TableShapes.h"
#include "platform/diagram/DiagramBox.h"
#include "platform/diagram/EdgeRouter.h"
#include "platform/ui/Prompts.h"

#include <QHash>
#include <QSet>

// The diagram window's reconciliation: the picture brought up to date with the
// submodel's rows and the target database. Tables and keys that are gone leave with
// their rows; keys between drawn tables that have no line get one.

using dc::TDCEdge;
using dc::TDCObject;
using dc::TDCVertex;
using namespace diagramrows;

namespace {

// New lines go around the boxes in their way.
void RouteAroundBoxes(dc::TDCDiagramBox* box, const QList<int>& lines)
{
    if (lines.isEmpty())
        return;
    const dc::TDCEdgeRouter router(box);
    for (int id : lines)
        if (auto* e = dynamic_cast<TDCEdge*>(box->FindObject(id)))
            router.Route(e);
}

} // namespace

void TFrmDiagram::RemoveOrphanVertices()
{
    if (!LocateSubmodel(name()))
        return; // never wipe the picture for a submodel that cannot be found
    QSet<int> rows;
    for (const VertexRow& r : vertexRows())
        rows.insert(r.id);
    QList<TDCVertex*> orphans;
    for (TDCVertex* v : DiagramBox->Vertices())
        if (!rows.contains(v->Id()))
            orphans.append(v);
    for (TDCVertex* v : orphans) {
        LastUpdateChanges << QStringLiteral("Removed the box %1 without a row").arg(v->Id());
        DiagramBox->RemoveObject(v);
    }
    DiagramBox->Redraw();
}

void TFrmDiagram::RemoveOrphanEdges()
{
    if (!LocateSubmodel(name()))
        return;
    QSet<int> rows;
    for (const EdgeRow& r : edgeRows())
        rows.insert(r.id);
    QList<TDCEdge*> orphans;
    for (TDCEdge* e : DiagramBox->Edges())
        if (!rows.contains(e->Id()))
            orphans.append(e);
    for (TDCEdge* e : orphans) {
        LastUpdateChanges << QStringLiteral("Removed the reference %1 without a row").arg(e->Id());
        DiagramBox->RemoveObject(e);
    }
    DiagramBox->Redraw();
}

void TFrmDiagram::UpdateGraphics()
{
    QString error;
    // A failure after changes is among the changes listed.
    if (!Reconcile(error) && LastUpdateChanges.isEmpty()) {
        ui::ShowMessage(error);
        return;
    }
    if (LastUpdateChanges.isEmpty()) {
        ui::ShowMessage(QStringLiteral("Submodel %1 is up to date: nothing changed.").arg(name()));
        return;
    }
    // A message box of thousands of lines helps nobody: the first ones and a count.
    constexpr int shown = 25;
    QStringList lines = LastUpdateChanges.mid(0, shown);
    if (LastUpdateChanges.size() > shown)
        lines << QStringLiteral("... and %1 more changes").arg(LastUpdateChanges.size() - shown);
    const QString summary = LastUpdateSummary();
    ui::ShowMessage(QStringLiteral("Submodel %1 was brought up to date%2:\n\n%3")
                        .arg(name(), summary.isEmpty() ? QString() : QStringLiteral(" (") + summary + QLatin1Char(')'),
                             lines.join(QLatin1Char('\n'))));
}

void TFrmDiagram::FollowDatabase()
{
    if (m_ownChange > 0)
        return;
    QString error;
    // A picture that cannot follow now is brought up to date by the next Update, which says why.
    Reconcile(error);
}

QString TFrmDiagram::LastUpdateSummary() const
{
    QStringList parts;
    const auto count = [&](int n, const char* one, const char* many, const char* what) {
        if (n > 0)
            parts << QStringLiteral("%1 %2 %3").arg(n).arg(QLatin1String(n == 1 ? one : many), QLatin1String(what));
    };
    count(m_lastUpdate.tablesChanged, "table", "tables", "changed");
    count(m_lastUpdate.tablesRemoved, "table", "tables", "removed");
    count(m_lastUpdate.referencesAdded, "reference", "references", "added");
    count(m_lastUpdate.referencesRemoved, "reference", "references", "removed");
    count(m_lastUpdate.referencesRedrawn, "reference", "references", "redrawn");
    return parts.join(QStringLiteral(", "));
}

int TFrmDiagram::RefreshColumns()
{
    if (!LocateSubmodel(name()))
        return 0;
    const QHash<QString, QList<TableColumn>> columns = targetColumns();
    int changed = 0;
    for (const VertexRow& r : vertexRows()) {
        const auto table = columns.constFind(r.table);
        auto* v = dynamic_cast<TDCVertex*>(DiagramBox->FindObject(r.id));
        if (table == columns.cend() || !isTableVertex(v) || !SetTableColumns(v, TableColumnEntries(*table)))
            continue;
        ++changed;
        LastUpdateChanges << QStringLiteral("Brought the columns of %1 up to date").arg(r.table);
    }
    if (changed > 0)
        DiagramBox->Redraw();
    return changed;
}

bool TFrmDiagram::Reconcile(QString& error)
{
    LastUpdateChanges.clear();
    m_lastUpdate = {};
    if (!LocateSubmodel(name())) {
        error = QStringLiteral("Error, could not locate Submodel ") + name();
        return false;
    }
    QSet<QString> tables;
    QList<ForeignKey> keys;
    try {
        tables = targetTables();
        keys = targetForeignKeys();
    } catch (const std::exception& e) {
        error = QStringLiteral("The diagram could not be updated: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    QSet<QString> keyIds;
    for (const ForeignKey& k : keys)
        keyIds.insert(k.name + QLatin1Char('\n') + k.source + QLatin1Char('\n') + k.target);

    // Tables that are gone from the database: their rows and boxes go, and the rows
    // of their references with them.
    QList<int> goneVertices;
    QSet<QString> goneTables;
    for (const VertexRow& r : vertexRows()) {
        if (tables.contains(r.table))
            continue;
        goneVertices << r.id;
        goneTables.insert(r.table);
        ++m_lastUpdate.tablesRemoved;
        LastUpdateChanges << QStringLiteral("Removed table %1, which is no longer in the database").arg(r.table);
    }
    // Edge rows whose key is gone, or whose edge is no longer in the picture: the
    // row goes; a key still there is drawn again below.
    QList<int> staleEdges;
    for (const EdgeRow& r : edgeRows()) {
        if (goneTables.contains(r.source) || goneTables.contains(r.target))
            continue;
        TDCObject* o = DiagramBox->FindObject(r.id);
        const bool keyThere = keyIds.contains(r.name + QLatin1Char('\n') + r.source + QLatin1Char('\n') + r.target);
        if (keyThere && isReference(o))
            continue;
        staleEdges << r.id;
        ++(keyThere ? m_lastUpdate.referencesRedrawn : m_lastUpdate.referencesRemoved);
        LastUpdateChanges << (keyThere ? QStringLiteral("Redrew reference %1, whose row was stale").arg(r.name)
                                       : QStringLiteral("Removed reference %1, which is no longer in the database")
                                             .arg(r.name));
    }
    // All rows in one go: row by row, each commit waits for the disk.
    if (!DeleteRecords(name(), goneVertices, staleEdges, error)) {
        error = QStringLiteral("The diagram could not be updated: %1").arg(error);
        LastUpdateChanges.clear();
        return false;
    }
    RemoveOrphanEdges();
    RemoveOrphanVertices();

    // Every key between two tables of the submodel without an edge row is drawn.
    if (!LocateSubmodel(name())) {
        error = QStringLiteral("Error, could not locate Submodel ") + name();
        return false;
    }
    QHash<QString, TDCVertex*> vertexOf;
    for (const VertexRow& r : vertexRows())
        if (auto* v = dynamic_cast<TDCVertex*>(DiagramBox->FindObject(r.id)))
            vertexOf.insert(r.table, v);
    QSet<QString> drawn;
    QList<int> added;
    m_reconciledRows.clear();
    for (const EdgeRow& r : edgeRows())
        drawn.insert(r.name + QLatin1Char('\n') + r.source);
    for (const ForeignKey& k : keys) {
        TDCVertex* source = vertexOf.value(k.source);
        TDCVertex* target = vertexOf.value(k.target);
        if (!source || !target || drawn.contains(k.name + QLatin1Char('\n') + k.source))
            continue;
        const QPointF from = source->ConnectionPointTowards(target->ConnectionRect().center());
        const QPointF to = target->ConnectionPointTowards(source->ConnectionRect().center());
        TReferenceEdge* edge = NewReferenceEdge(source, target, from, to, {k.name, k.source, k.target, true});
        if (DiagramBox->AddObject(edge)) {
            added << edge->Id();
            drawn.insert(k.name + QLatin1Char('\n') + k.source);
            ++m_lastUpdate.referencesAdded;
            LastUpdateChanges << QStringLiteral("Drew reference %1 from %2 to %3").arg(k.name, k.source, k.target);
        }
    }
    bool recorded = true;
    if (!AddEdgeRecords(name(), m_reconciledRows, error)) {
        // Without their rows the new lines would be orphans: they go again.
        for (const EdgeRecord& r : std::as_const(m_reconciledRows))
            if (TDCObject* o = DiagramBox->FindObject(r.id))
                DiagramBox->RemoveObject(o);
        error = QStringLiteral("The %1 references drawn could not be recorded and were taken out again: %2")
                    .arg(m_reconciledRows.size())
                    .arg(error);
        LastUpdateChanges << error;
        m_lastUpdate.referencesAdded = 0;
        added.clear();
        recorded = false;
    }
    m_reconciledRows.clear();
    RouteAroundBoxes(DiagramBox, added);
    // The boxes show the columns the database holds now.
    try {
        m_lastUpdate.tablesChanged = RefreshColumns();
    } catch (const std::exception& e) {
        error = QStringLiteral("The columns could not be read: %1").arg(QString::fromUtf8(e.what()));
        LastUpdateChanges << error;
        recorded = false;
    }
    // Walking may have moved the submodel query: the active window's submodel is current again.
    ReselectActiveSubmodel();
    DiagramBox->Redraw();
    return recorded;
}
