#include "SchemaDiff.h"

#include "platform/fb/FbError.h"

namespace ddl {

QStringList DiffResult::hazardLines() const
{
    QStringList lines;
    for (const Hazard& h : plan.hazards)
        lines << QStringLiteral("%1: %2").arg(h.object, h.reason);
    return lines;
}

QStringList DiffResult::findingLines() const
{
    QStringList lines;
    for (const DataFinding& f : findings)
        lines << f.text();
    return lines;
}

bool DiffResult::refusedByData() const
{
    for (const DataFinding& f : findings)
        if (f.rows > 0)
            return true;
    return false;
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
    if (result.plan.empty()) {
        result.outcome = DiffOutcome::Same;
        return result;
    }
    if (options.dataChecks && SideKindOf(older) == SideKind::Database && !result.plan.dataChecks.isEmpty()) {
        if (options.side.progress && !options.side.progress(QStringLiteral("Checking the rows of OLD"))) {
            result.error = QStringLiteral("Cancelled");
            return result;
        }
        try {
            result.findings = RunDataChecks(older, options.side.user, options.side.password, result.plan.dataChecks);
        } catch (const fb::Error& e) {
            result.error = QStringLiteral("OLD: cannot check the rows of %1:\n%2").arg(older, e.text());
            return result;
        }
    }
    if ((!result.plan.hazards.isEmpty() && !options.allowDataLoss) || result.refusedByData())
        result.outcome = DiffOutcome::Hazards;
    else
        result.outcome = DiffOutcome::Differences;
    return result;
}

} // namespace ddl
