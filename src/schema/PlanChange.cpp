/*
 * Plans one schema change from start to verdict. PlanChange builds the dependency graph of the
 * current schema, applies the change through SchemaWithChange, and stops on trouble or refusals
 * before anything is planned. Otherwise the migration planner writes the script from the schema as
 * it is to the changed one. When InPlaceStatement finds a single Firebird statement for the
 * change, that statement replaces the planned script and its hazards and data checks are dropped.
 * PlanChangeOn parses the statement, reads the database, plans, and on a database side runs the
 * data checks, refusing on any finding.
 */
#include "PlanChange.h"

#include "DdlObjectWriter.h"
#include "DdlWriter.h"
#include "SchemaGraph.h"
#include "SchemaScript.h"
#include "TypeFamilies.h"
#include "platform/fb/FbError.h"

#include <algorithm>

namespace ddl {

namespace {

// Whether a key, unique or foreign key constraint is among `keys`: Firebird changes no
// type of a column such a constraint uses.
bool HasKeyConstraint(const Schema& s, const QStringList& keys)
{
    for (const QString& key : keys) {
        // Keys of other kinds are skipped here rather than ending the search.
        if (!IsGraphKeyOf(key, ObjectKind::Constraint))
            continue;
        // Each constraint key is matched against every table's constraints through ConstraintKey;
        // a CHECK constraint never counts, so a column read only by a check still passes.
        for (const Table& t : s.tables)
            for (const Constraint& c : t.constraints)
                if (ConstraintKey(t.name, c.name) == key && c.type != ConstraintType::Check)
                    return true;
    }
    return false;
}

// Whether every key in `keys` is an index with neither an expression nor a constraint behind it.
// Any key of another kind returns false, and an empty set returns true, so a column nothing
// depends on can be renamed in place.
bool OnlyPlainIndexes(const Schema& s, const QSet<QString>& keys)
{
    for (const QString& key : keys) {
        if (!IsGraphKeyOf(key, ObjectKind::Index))
            return false;
        for (const Table& t : s.tables)
            for (const Index& i : t.indexes)
                if (IndexKey(i.name) == key && (!i.expression.isEmpty() || !i.constraint.isEmpty()))
                    return false;
    }
    return true;
}

// Firebird's own statement where it makes the change in place; empty where it refuses
// it (or where its statement is what the planner writes anyway).
QString InPlaceStatement(const Schema& current, const DependencyGraph& graph, const SchemaChange& change,
                         const Schema& changed)
{
    // Used as a map from a key to the keys that read it directly.
    const QHash<QString, QStringList> readers = graph.reverseEdges();
    if (change.kind == ChangeKind::RenameColumn) {
        const QString key = ColumnKey(change.object, change.column);
        // No dependents at all also passes, and the rename is then one ALTER ... TO.
        return OnlyPlainIndexes(current, DependentsOf(graph, {key}))
                   ? RenameColumnText(change.object, change.column, change.newName)
                   : QString();
    }
    if (change.kind == ChangeKind::ColumnType) {
        const QString key = ColumnKey(change.object, change.column);
        // Both dereferences take it that the table and column exist in the current and the changed
        // schema alike.
        const Column& c = *current.table(change.object)->column(change.column);
        const Column& n = *changed.table(change.object)->column(change.column);
        const QStringList direct = readers.value(key);
        // A column or index reading this column directly is enough to rule out the in-place
        // statement.
        const bool computedReaders = std::any_of(direct.cbegin(), direct.cend(), [](const QString& d) {
            return IsGraphKeyOf(d, ObjectKind::Column) || IsGraphKeyOf(d, ObjectKind::Index);
        });
        // Any one of these sends the change to the planner: a user domain on either side, a
        // computed column, a computed reader, a key constraint on the column, or a type change
        // InPlaceType does not accept.
        if (c.userDomain || n.userDomain || !c.computed.isEmpty() || computedReaders || HasKeyConstraint(current, direct)
            || !InPlaceType(current, c.type, changed, n.type))
            return QString();
        return AlterColumnTypeText(change.object, change.column, ExplicitTypeText(changed, n.type));
    }
    if (change.kind == ChangeKind::DomainType) {
        const Domain& d = current.domains[change.object];
        const Domain& n = changed.domains[change.object];
        QStringList uses;
        // A domain's readers are its columns; their own readers are gathered, so a key constraint
        // on any column of the domain refuses the in-place change.
        for (const QString& column : readers.value(GraphKey(ObjectKind::Domain, change.object)))
            uses << readers.value(column);
        if (HasKeyConstraint(current, uses) || !InPlaceType(current, d.type, changed, n.type))
            return QString();
        return AlterDomainTypeText(change.object, ExplicitTypeText(changed, n.type));
    }
    // Every other kind of change is left to the planner.
    return QString();
}

} // namespace

QStringList ChangePlan::hazardLines() const
{
    QStringList lines;
    // Example: "COLUMN T.C: array values are not carried over".
    for (const Hazard& h : hazards)
        lines << QStringLiteral("%1: %2").arg(h.object, h.reason);
    return lines;
}

ChangePlan PlanChange(const Schema& current, const SchemaChange& change, const ChangeOptions& options)
{
    ChangePlan plan;
    const DependencyGraph graph = SchemaGraph(current);
    ChangedSchema changed = SchemaWithChange(current, graph, change, options);
    plan.impact = changed.impact;
    // Sorted by object name, so the impact list reads the same whatever order SchemaWithChange
    // produced.
    std::sort(plan.impact.begin(), plan.impact.end(),
              [](const ImpactItem& x, const ImpactItem& y) { return x.object < y.object; });
    // The outcome stays at its default, Trouble, and the plan carries no changed schema.
    if (!changed.trouble.isEmpty()) {
        plan.reasons << changed.trouble;
        return plan;
    }
    plan.changed = std::move(changed.schema);
    plan.hints.renames = changed.renames;
    // The changed schema and the rename hints are already on the plan, so a refused plan can still
    // show them.
    if (!changed.refusals.isEmpty()) {
        plan.outcome = ChangeOutcome::Refused;
        plan.reasons = changed.refusals;
        return plan;
    }
    const MigrationPlan m = PlanMigration(current, plan.changed, plan.hints);
    if (m.empty()) {
        plan.outcome = ChangeOutcome::Nothing;
        return plan;
    }
    plan.hazards = m.hazards;
    plan.undoHazards = m.undoHazards;
    plan.dataChecks = m.dataChecks;
    plan.undoDataChecks = m.undoDataChecks;
    // A rename keeps every value: the checks and keys made again hold on the same rows
    // (and their queries, written with the new name, cannot run before the rename).
    if (change.kind == ChangeKind::RenameColumn) {
        plan.dataChecks.clear();
        plan.undoDataChecks.clear();
    }
    // The undo script always comes from the planner, even when the change itself is in place.
    plan.undoScript = m.undoScript();
    const QString own = InPlaceStatement(current, graph, change, plan.changed);
    plan.inPlace = !own.isEmpty();
    plan.script = plan.inPlace ? ForIsql(RenderScript({ScriptStatement{own, false, QString()}})) : m.script();
    // The undo hazards and undo data checks are kept here; only the forward ones are cleared.
    if (plan.inPlace) {
        // Firebird keeps every value of an in-place change: nothing is lost, nothing to check.
        plan.hazards.clear();
        plan.dataChecks.clear();
        for (ImpactItem& item : plan.impact)
            item.effect = QStringLiteral("stays as it is (Firebird makes the change in place)");
    }
    // Hazards left over refuse the plan unless data loss was allowed; each becomes one reason
    // line.
    if (!plan.hazards.isEmpty() && !options.allowDataLoss) {
        plan.outcome = ChangeOutcome::Refused;
        plan.reasons = plan.hazardLines();
        return plan;
    }
    plan.outcome = ChangeOutcome::Planned;
    return plan;
}

ChangePlan PlanChangeOn(const QString& database, const QString& statement, const SideOptions& side,
                        const ChangeOptions& options)
{
    ChangePlan plan;
    QString error;
    const std::optional<SchemaChange> change = ParseChangeStatement(statement, error);
    // An unparsed statement leaves the outcome at Trouble.
    if (!change) {
        plan.reasons << QStringLiteral("The statement is not taken: %1.").arg(error);
        return plan;
    }
    const SideResult read = LoadSide(database, side);
    if (!read.ok) {
        plan.reasons << read.error;
        return plan;
    }
    plan = PlanChange(read.schema, *change, options);
    // Data checks run only on a planned change that has them, and only on a database side, since a
    // script has no rows.
    if (plan.outcome != ChangeOutcome::Planned || plan.dataChecks.isEmpty() || SideKindOf(database) != SideKind::Database)
        return plan;
    try {
        plan.findings = RunDataChecks(database, side.user, side.password, plan.dataChecks);
    } catch (const fb::Error& e) {
        // A failure while querying turns the verdict into Trouble rather than a refusal.
        plan.outcome = ChangeOutcome::Trouble;
        plan.reasons << e.text();
        return plan;
    }
    // Every finding with rows or with an error adds its own reason; the findings stay on the plan
    // either way.
    for (const DataFinding& f : plan.findings)
        if (f.rows > 0 || !f.error.isEmpty()) {
            plan.outcome = ChangeOutcome::Refused;
            plan.reasons << f.text();
        }
    return plan;
}

} // namespace ddl
