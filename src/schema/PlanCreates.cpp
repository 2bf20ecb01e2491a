/*
 * Emits the statements that make again what went and make what is new and depends on other
 * objects, then the triggers. WantedDependents gathers the new side's keys and the routines to
 * alter rather than create. DependentStatements orders them by the new side's graph. The keys then
 * become ctx.recreated, which the comments phase reads, and they also feed the column order and
 * the data checks.
 */
#include "PlanCreates.h"

#include "SchemaKinds.h"
#include "DdlWriter.h"
#include "PlanDataChecks.h"
#include "SchemaGraph.h"

#include <QMap>

namespace ddl {

namespace {

// What the dependents' phase makes, by the new side's keys; `existing` gets the
// routines there already (as stand-ins or with their old body), which are altered.
QSet<QString> WantedDependents(const PlanContext& ctx, QSet<QString>& existing)
{
    const Schema& a = ctx.a;
    const Schema& b = ctx.b;
    QSet<QString> keys;
    // What went and is on the new side, under its new key.
    for (const QString& key : ctx.going) {
        // Constraints matched by identity move to their new key; a going constraint without a
        // match is not on the new side and is skipped.
        const QString mapped = ctx.constraintTo.value(key, key);
        if (IsGraphKeyOf(key, ObjectKind::Constraint) && !ctx.constraintTo.contains(key))
            continue; // gone for good
        keys.insert(mapped);
    }
    for (const QString& key : ctx.bodyChanged) {
        keys.insert(key);
        if (!IsGraphKeyOf(key, ObjectKind::PackageBody) && !ctx.droppedRoutines.contains(key))
            existing.insert(key);
    }
    for (const QString& key : ctx.standIns)
        existing.insert(key);
    keys.unite(ctx.createdComputed);
    for (const View& v : b.views)
        if (!a.view(v.name))
            keys.insert(ctx.viewKey(v.name));
    for (const Routine& r : b.routines)
        if (!r.legacy && r.package.isEmpty() && !a.routine(r.kind, r.name))
            keys.insert(r.key());
    for (const Package& p : b.packages) {
        if (!ctx.package(a, p.name))
            keys.insert(GraphKey(ObjectKind::Package, p.name));
        // A body is made for a new package or for one already wanted, which needs the going keys
        // added above first.
        if (!p.body.isEmpty() && (!ctx.package(a, p.name) || keys.contains(GraphKey(ObjectKind::Package, p.name))))
            keys.insert(GraphKey(ObjectKind::PackageBody, p.name));
    }
    for (const Table& t : b.tables) {
        for (const Constraint& c : t.constraints) {
            const QString key = ConstraintKey(t.name, c.name);
            if (ctx.newTables.contains(t.name) || !ctx.constraintFrom.contains(key))
                keys.insert(key);
        }
        for (const Index& i : t.indexes) {
            if (!i.constraint.isEmpty())
                continue;
            const Table* old = a.table(t.name);
            // An own index is made unless the old table had an own index of that name; one that
            // used to back a constraint counts as new.
            if (ctx.newTables.contains(t.name) || !old || !ctx.index(*old, i.name) || !ctx.index(*old, i.name)->constraint.isEmpty())
                keys.insert(IndexKey(i.name));
        }
    }
    // Keep only what the new side has.
    QSet<QString> wanted;
    for (const QString& key : keys)
        if (ctx.gb.hasNode(key) && !IsGraphKeyOf(key, ObjectKind::Trigger))
            wanted.insert(key);
    return wanted;
}

// Computed columns the dependents' statements made, in the order they were made.
void ComputedColumnsAdded(PlanContext& ctx, const QList<ScriptStatement>& statements, const QSet<QString>& keys)
{
    QHash<QString, qsizetype> at;
    // Statements are matched by exact text, so a computed column whose ADD statement is not among
    // them stays out of the order.
    for (qsizetype i = 0; i < statements.size(); ++i)
        if (statements[i].text.startsWith(QLatin1String("ALTER TABLE ")))
            at.insert(statements[i].text, i);
    QMap<qsizetype, QPair<QString, QString>> added;
    for (const Table& t : ctx.b.tables)
        for (const Column& c : t.columns)
            if (!c.computed.isEmpty() && keys.contains(ColumnKey(t.name, c.name))) {
                const auto found = at.constFind(AddColumnText(t.name, ColumnDefinition(ctx.b, c)));
                if (found != at.cend())
                    added.insert(*found, qMakePair(t.name, c.name));
            }
    // QMap sorts by statement position, so columns join ctx.order in the order the script adds
    // them.
    for (const auto& [table, column] : added)
        ctx.order[table] << column;
}

// Table triggers (`database` false) or database and DDL triggers that are new or were dropped.
void CreateTriggers(PlanContext& ctx, bool database)
{
    for (const Trigger& t : ctx.b.triggers) {
        if (t.relation.isEmpty() != database)
            continue;
        // New triggers and those dropped earlier are recorded so the comments phase sets their
        // comments again.
        if (!ctx.trigger(ctx.a, t.name) || ctx.droppedTriggers.contains(t.name)) {
            ctx.psql(TriggerStatement(t));
            ctx.recreatedTriggers.insert(t.name);
        }
    }
}

} // namespace

void CreateDependents(PlanContext& ctx)
{
    QSet<QString> existing;
    const QSet<QString> wanted = WantedDependents(ctx, existing);
    const QList<ScriptStatement> dependents = DependentStatements(ctx.b, ctx.gb, wanted, existing, false);
    ctx.add(dependents);
    ComputedColumnsAdded(ctx, dependents, wanted);
    // SetComments reads this set, so the comments phase must come after this one.
    ctx.recreated = wanted;
    ConstraintChecks(ctx, wanted);
}

void AlterIndexActivity(PlanContext& ctx)
{
    // Indexes come from the old side and are picked by name from ctx.activation.
    for (const Index& i : ctx.allIndexes(ctx.a))
        if (ctx.activation.contains(i.name))
            ctx.plain(IndexActivationText(i.name, i.inactive));
}

void CreateTableTriggers(PlanContext& ctx) { CreateTriggers(ctx, false); }

void CreateDatabaseTriggers(PlanContext& ctx) { CreateTriggers(ctx, true); }

} // namespace ddl
