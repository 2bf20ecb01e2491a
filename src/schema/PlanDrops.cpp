#include "PlanDrops.h"

#include "SchemaKinds.h"
#include "DdlWriter.h"
#include "SchemaGraph.h"

namespace ddl {

namespace {

// A table that goes for good takes its checks and computed columns with it, but
// while one of them reads another table or calls a routine that goes too, Firebird
// refuses to drop that one first ("there are N dependencies"): such a check or
// column (`key`) is dropped on its own beforehand.
bool GoesBeforeItsTable(const PlanContext& ctx, const QString& key, const QString& table)
{
    if (ctx.b.table(table))
        return false;
    for (const QString& need : ctx.ga.dependenciesOf(key)) {
        if (need == TableKey(table) || (IsGraphKeyOf(need, ObjectKind::Column) && need.mid(2, ctx.tableDot(need) - 2) == table))
            continue;
        if (IsGraphKeyOf(need, ObjectKind::Table) || IsGraphKeyOf(need, ObjectKind::Column) || IsGraphKeyOf(need, ObjectKind::View)
            || IsGraphKeyOf(need, ObjectKind::Procedure) || IsGraphKeyOf(need, ObjectKind::Function) || IsGraphKeyOf(need, ObjectKind::Package))
            return true;
    }
    return false;
}

// A constraint whose name Firebird made up is found by what it is: the copy the
// script runs on may have other made-up names.
void DropConstraint(PlanContext& ctx, const Table& t, const Constraint& c)
{
    if (!IsGeneratedConstraintName(c.name)) {
        ctx.plain(DropConstraintText(t, c));
        return;
    }
    // What the block does must not meet uncommitted changes to the same table.
    ctx.commit();
    ctx.psql(DropConstraintByIdentityBlock(t, c));
    ctx.commit();
}

// The constraints of one kind that go; a table that goes takes its own with it,
// but not its references to others.
void DropConstraints(PlanContext& ctx, ConstraintType type)
{
    for (const Table& t : ctx.a.tables) {
        const bool tableGoes = ctx.roots.contains(TableKey(t.name));
        for (const Constraint& c : t.constraints)
            if (c.type == type && ctx.going.contains(ConstraintKey(t.name, c.name))
                && (!tableGoes || c.type == ConstraintType::ForeignKey))
                DropConstraint(ctx, t, c);
    }
}

void DropOwnIndex(PlanContext& ctx, const QString& name)
{
    const Schema& a = ctx.a;
    for (const Table& t : a.tables) {
        const Index* i = ctx.index(t, name);
        if (i && i->constraint.isEmpty() && !ctx.roots.contains(TableKey(t.name)))
            ctx.plain(DropIndexText(name));
    }
}

// A computed column that becomes stored keeps its values through a rebuild.
void DropComputed(PlanContext& ctx, const QString& key)
{
    const qsizetype dot = ctx.tableDot(key);
    const QString table = key.mid(2, dot - 2);
    const Table* t = ctx.a.table(table);
    const Column* c = t ? t->column(key.mid(dot + 1)) : nullptr;
    if (!c || c->computed.isEmpty() || (ctx.roots.contains(TableKey(table)) && !GoesBeforeItsTable(ctx, key, table))
        || ctx.columnPlans.value(key).change == ColumnChange::ComputedToStored)
        return;
    ctx.dropColumn(table, c->name);
    ctx.goneComputed.insert(key);
}

} // namespace

void OrderWhatGoes(PlanContext& ctx)
{
    // What goes is closed under "depends on": ordering it alone orders it as the whole.
    QStringList touched;
    for (const QString& key : ctx.ga.keys())
        if (ctx.going.contains(key) || ctx.bodyChanged.contains(key))
            touched << key;
    ctx.dropOrder = ctx.ga.order(touched, {});
}

void DropTriggers(PlanContext& ctx)
{
    for (const Trigger& t : ctx.a.triggers)
        if (ctx.droppedTriggers.contains(t.name))
            ctx.plain(DropTriggerText(t.name));
}

// Each dependent before what it needs: views dropped, routines made stand-ins
// (they then need nothing), checks, indexes and computed columns dropped,
// package bodies dropped.
void DropDependents(PlanContext& ctx)
{
    const Schema& a = ctx.a;
    const QStringList& order = ctx.dropOrder;
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        const QString& key = *it;
        const bool going = ctx.going.contains(key);
        if (IsGraphKeyOf(key, ObjectKind::View) && going) {
            ctx.plain(DropViewText(NameOfGraphKey(key)));
        } else if ((IsGraphKeyOf(key, ObjectKind::Procedure) || IsGraphKeyOf(key, ObjectKind::Function)) && going) {
            const Routine* r = ctx.routineByKey(a, key);
            if (!r || r->legacy)
                continue;
            if (!ctx.droppedRoutines.contains(key))
                ctx.standIns.insert(key);
            ctx.psql(RoutineStatement(a, *r, RoutineForm::AlterStandIn));
        } else if (IsGraphKeyOf(key, ObjectKind::PackageBody) && (going || ctx.bodyChanged.contains(key)
                                                            || ctx.going.contains(GraphKey(ObjectKind::Package, NameOfGraphKey(key))))) {
            ctx.plain(DropPackageBodyText(NameOfGraphKey(key)));
        } else if (IsGraphKeyOf(key, ObjectKind::Constraint) && going) {
            const auto [t, c] = ctx.constraintByKey(key);
            if (c && c->type == ConstraintType::Check
                && (!ctx.roots.contains(TableKey(t->name)) || GoesBeforeItsTable(ctx, key, t->name)))
                DropConstraint(ctx, *t, *c);
        } else if (IsGraphKeyOf(key, ObjectKind::Index) && going) {
            DropOwnIndex(ctx, NameOfGraphKey(key));
        } else if (IsGraphKeyOf(key, ObjectKind::Column) && going) {
            DropComputed(ctx, key);
        }
    }
}

void DropForeignKeys(PlanContext& ctx) { DropConstraints(ctx, ConstraintType::ForeignKey); }

void DropUniqueConstraints(PlanContext& ctx) { DropConstraints(ctx, ConstraintType::Unique); }

void DropPrimaryKeys(PlanContext& ctx) { DropConstraints(ctx, ConstraintType::PrimaryKey); }

void DropRoutines(PlanContext& ctx)
{
    const QStringList& order = ctx.dropOrder;
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        if (ctx.droppedRoutines.contains(*it))
            ctx.plain(DropRoutineText(*ctx.routineByKey(ctx.a, *it)));
}

void DropPackages(PlanContext& ctx)
{
    const QStringList& order = ctx.dropOrder;
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        if (IsGraphKeyOf(*it, ObjectKind::Package) && ctx.going.contains(*it))
            ctx.plain(DropPackageText(it->mid(2)));
}

void DropChangedExternalFunctions(PlanContext& ctx)
{
    for (const Routine& r : ctx.a.routines)
        if (r.legacy && ctx.changedLegacy.contains(r.name))
            ctx.plain(DropRoutineText(r));
}

} // namespace ddl
