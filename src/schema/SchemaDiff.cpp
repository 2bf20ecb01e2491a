#include "SchemaDiff.h"

namespace ddl {

QStringList DiffResult::hazardLines() const
{
    QStringList lines;
    for (const Hazard& h : plan.hazards)
        lines << QStringLiteral("%1: %2").arg(h.object, h.reason);
    return lines;
}

DiffResult DiffSides(const QString& older, const QString& newer, const DiffOptions& options)
{
    DiffResult result;
    const SidePair sides = LoadSides(older, newer, options.side);
    const SideResult& oldSide = sides.older;
    const SideResult& newSide = sides.newer;
    if (!oldSide.ok) {
        result.error = QStringLiteral("OLD: %1").arg(oldSide.error);
        return result;
    }
    if (!newSide.ok) {
        result.error = QStringLiteral("NEW: %1").arg(newSide.error);
        return result;
    }
    if (options.side.progress && !options.side.progress(QStringLiteral("Comparing"))) {
        result.error = QStringLiteral("Cancelled");
        return result;
    }
    result.plan = PlanMigration(oldSide.schema, newSide.schema);
    result.older = oldSide.schema;
    result.newer = newSide.schema;
    if (result.plan.empty())
        result.outcome = DiffOutcome::Same;
    else if (!result.plan.hazards.isEmpty() && !options.allowDataLoss)
        result.outcome = DiffOutcome::Hazards;
    else
        result.outcome = DiffOutcome::Differences;
    return result;
}

} // namespace ddl
