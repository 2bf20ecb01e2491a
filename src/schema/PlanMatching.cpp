/*
 * Decides, before any statement is written, which objects of the old side are kept, changed or
 * removed, and fills the shared PlanContext sets that later phases read. MatchObjects runs first:
 * it records the tables made again and pairs constraints across the sides, and ClassifyColumns and
 * FindRoots consult both. ClassifyColumns classifies domains, then plans each column of a kept
 * table and adds changed columns to the roots with their hazards and data checks. FindRoots adds
 * the other changed or removed objects, widens the roots through the old side's graph into going,
 * and picks the routines and triggers to drop.
 */
#include "PlanMatching.h"

#include "SchemaKinds.h"
#include "DdlWriter.h"
#include "PlanDataChecks.h"
#include "SchemaCompare.h"
#include "SchemaGraph.h"
#include "TypeFamilies.h"
#include "platform/fb/SqlNames.h"

namespace ddl {

using fb::QuoteName;

namespace {

void ClassifyDomains(PlanContext& ctx)
{
    const Schema& a = ctx.a;
    const Schema& b = ctx.b;
    for (const Domain& d : a.domains) {
        const auto other = b.domains.constFind(d.name);
        if (other == b.domains.cend())
            continue;
        // When both type and collation are unchanged the domain needs nothing here; a change in
        // its default, check or NOT NULL alone is left to AlterDomain.
        const bool typeSame = TypeText(a, d.type) == TypeText(b, other->type)
                           && CollationText(a, d.type.charsetId, d.type.collationId)
                                  == CollationText(b, other->type.charsetId, other->type.collationId);
        if (typeSame)
            continue;
        const bool collationSame = CollationText(a, d.type.charsetId, d.type.collationId)
                                == CollationText(b, other->type.charsetId, other->type.collationId);
        // A domain whose collation changes is always made again; one whose type alone changes is
        // altered only when InPlaceType allows the conversion.
        if (collationSame && InPlaceType(a, d.type, b, other->type))
            ctx.alteredDomainTypes.insert(d.name);
        else
            ctx.recreatedDomains.insert(d.name);
    }
}

ColumnPlan PlanColumn(PlanContext& ctx, const Table& t, const Column& c, const Column& n)
{
    const Schema& a = ctx.a;
    const Schema& b = ctx.b;
    ColumnPlan p;
    const QString object = QStringLiteral("COLUMN %1.%2").arg(QuoteName(t.name), QuoteName(n.name));
    // Computed columns are decided by their expression alone and return early, so no type or data
    // check applies to them. Two equal expressions leave change unset.
    if (!c.computed.isEmpty() || !n.computed.isEmpty()) {
        if (!c.computed.isEmpty() && !n.computed.isEmpty()) {
            if (c.computed != n.computed)
                p.change = ColumnChange::ComputedChanged;
        } else if (!c.computed.isEmpty()) {
            p.change = ColumnChange::ComputedToStored;
            // The stored values are carried through a temporary column whose name the context
            // chooses.
            p.temporary = ctx.temporaryName(t);
        } else {
            p.change = ColumnChange::StoredToComputed;
            p.hazard = true;
            ctx.hazard(object, QStringLiteral("the stored values are replaced by the computed expression"));
        }
        return p;
    }
    // A switch is a change between a user domain and none, or between two different user domains.
    const bool domainSwitch = c.userDomain != n.userDomain || (n.userDomain && c.source != n.source);
    const bool typeDiffers = TypeText(a, c.type) != TypeText(b, n.type);
    const bool collationDiffers = CollationText(a, c.type.charsetId, EffectiveCollation(c))
                               != CollationText(b, n.type.charsetId, EffectiveCollation(n));
    const bool identityDiffers = c.identity != n.identity || (n.identity && c.identityStart != n.identityStart);
    // Only a NOT NULL constraint with a name the user gave, which the old column did not carry
    // under that name, counts. Generated names are ignored.
    const bool namedNotNull = n.notNullConstraint && !n.notNullName.isEmpty() && !IsGeneratedConstraintName(n.notNullName)
                           && !(c.notNullConstraint && c.notNullName == n.notNullName);
    const bool inRecreatedDomain = (n.userDomain && ctx.domainRecreated(n.source)) || (c.userDomain && ctx.domainRecreated(c.source));
    const bool inAlteredDomain = n.userDomain && !domainSwitch && ctx.alteredDomainTypes.contains(n.source);
    if (!domainSwitch && !typeDiffers && !collationDiffers && !identityDiffers && !namedNotNull && !inRecreatedDomain)
        return p;
    // A column in a domain whose type is altered follows it even though its own type text differs.
    // If identity, collation or a named NOT NULL also changes, the column goes on to the tests
    // below.
    if (inAlteredDomain && !identityDiffers && !namedNotNull && !collationDiffers) {
        // ALTER DOMAIN changes the column with it; its dependents are made again.
        p.change = ColumnChange::DomainFollows;
        return p;
    }
    // A recreated domain, or a changed identity, collation or named NOT NULL, rules out InPlace
    // even when the type itself could be converted.
    if (!identityDiffers && !namedNotNull && !collationDiffers && !inRecreatedDomain
        && InPlaceType(a, c.type, b, n.type)) {
        p.change = ColumnChange::InPlace;
        return p;
    }
    // Worked case: a column whose collation alone changes fails both tests above because
    // collationDiffers is true, so it is rebuilt through a temporary column; LosslessType then
    // decides whether a hazard is raised.
    p.change = ColumnChange::Rebuild;
    p.temporary = ctx.temporaryName(t);
    if (!LosslessType(a, c.type, b, n.type)) {
        p.hazard = true;
        ctx.hazard(object, QStringLiteral("%1 to %2: values that do not fit are cut or fail")
                               .arg(TypeText(a, c.type), TypeText(b, n.type)));
        TypeChecks(ctx, t, c, n);
    }
    const QString column = QStringLiteral("%1.%2").arg(QuoteName(t.name), QuoteName(c.name));
    // Becoming NOT NULL adds a data check for rows whose value is NULL; an identity column gets
    // IdentityCheck instead.
    if (NotNull(n) && !NotNull(c) && !n.identity)
        ctx.checks << datachecks::Where(t, column + QStringLiteral(" NOT NULL"), QStringLiteral("are NULL"),
                                        QuoteName(c.name) + QStringLiteral(" IS NULL"));
    if (n.identity)
        IdentityCheck(ctx, t, column);
    return p;
}

bool SignatureNeedsGoing(const PlanContext& ctx, const Routine& r)
{
    for (const QList<Parameter>* list : {&r.inputs, &r.outputs})
        for (const Parameter& p : *list) {
            // A parameter typed by a domain that goes or is made again ties the routine's
            // signature to that domain.
            if (p.userDomain && ctx.roots.contains(GraphKey(ObjectKind::Domain, p.source)))
                return true;
            // TYPE OF COLUMN of a column that goes or changes.
            if (!p.relationName.isEmpty()) {
                const QString column = ColumnKey(p.relationName, p.fieldName);
                // Any planned change of the column counts, even InPlace or DomainFollows.
                if (ctx.droppedColumns.contains(column) || ctx.roots.contains(TableKey(p.relationName))
                    || ctx.columnPlans.contains(column))
                    return true;
            }
        }
    return false;
}

// The signature alone: a routine whose signature stays is altered, not dropped.
QString Signature(const Schema& s, const Routine& r)
{
    // The body and all comments are cleared, so two routines that differ only in those give equal
    // text. For example, a procedure whose body alone changed goes to bodyChanged rather than the
    // roots.
    Routine x = r;
    x.source.clear();
    x.description.clear();
    for (Parameter& p : x.inputs)
        p.description.clear();
    for (Parameter& p : x.outputs)
        p.description.clear();
    return RoutineStatement(s, x, RoutineForm::StandIn);
}

// Tables, views, routines and packages removed or changed on the old side.
void CodeAndTableRoots(PlanContext& ctx)
{
    const Schema& a = ctx.a;
    const Schema& b = ctx.b;
    // Reads recreatedTables, so MatchObjects must have run first.
    for (const Table& t : a.tables)
        if (!b.table(t.name) || ctx.recreatedTables.contains(t.name))
            ctx.roots.insert(TableKey(t.name));
    for (const View& v : a.views) {
        const View* n = b.view(v.name);
        if (!n || ViewStatement(*n) != ViewStatement(v))
            ctx.roots.insert(ctx.viewKey(v.name));
    }
    for (const Routine& r : a.routines) {
        // Packaged routines are judged through their package's header and body below; external
        // functions have their own loop.
        if (r.legacy || !r.package.isEmpty())
            continue;
        const Routine* n = b.routine(r.kind, r.name);
        // A routine that is gone, has become an external function or has a changed signature is a
        // root; one with the same signature but a different full text only has its body changed.
        if (!n || n->legacy || Signature(a, r) != Signature(b, *n))
            ctx.roots.insert(r.key());
        else if (RoutineStatement(a, r, RoutineForm::Create) != RoutineStatement(b, *n, RoutineForm::Create))
            ctx.bodyChanged.insert(r.key());
    }
    for (const Routine& r : a.routines)
        if (r.legacy) {
            const Routine* n = b.routine(r.kind, r.name);
            // changedLegacy holds plain names, not graph keys. It gets a legacy routine that is
            // gone, is no longer legacy, or is declared differently.
            if (!n || !n->legacy
                || RoutineStatement(a, r, RoutineForm::Create) != RoutineStatement(b, *n, RoutineForm::Create))
                ctx.changedLegacy.insert(r.name);
        }
    for (const Package& p : a.packages) {
        const Package* n = ctx.package(b, p.name);
        // A changed or missing header makes the package a root; a changed body alone is recorded
        // under the PackageBody key.
        if (!n || PackageHeaderStatement(*n) != PackageHeaderStatement(p))
            ctx.roots.insert(GraphKey(ObjectKind::Package, p.name));
        else if (p.body != n->body)
            ctx.bodyChanged.insert(GraphKey(ObjectKind::PackageBody, p.name));
    }
}

// Constraints not matched on the new side; own indexes that go or change, or whose
// state alone changes.
void ConstraintAndIndexRoots(PlanContext& ctx)
{
    const Schema& a = ctx.a;
    const Schema& b = ctx.b;
    for (const Table& t : a.tables) {
        const Table* n = b.table(t.name);
        // Constraints that MatchObjects paired are not roots here, and a changed one was already
        // rooted there. Without MatchObjects running first, every constraint would be taken as a
        // root.
        for (const Constraint& c : t.constraints)
            if (!ctx.constraintTo.contains(ConstraintKey(t.name, c.name)))
                ctx.roots.insert(ConstraintKey(t.name, c.name));
        for (const Index& i : t.indexes) {
            if (!i.constraint.isEmpty())
                continue;
            // An index is a root when its table is gone or made again (no counterpart), or when
            // its name now belongs to a constraint's index.
            const Index* other = n && !ctx.recreatedTables.contains(t.name) ? ctx.index(*n, i.name) : nullptr;
            if (!other || !other->constraint.isEmpty()) {
                ctx.roots.insert(IndexKey(i.name));
                continue;
            }
            Index x = i, y = *other;
            // State and comment are cleared before comparing, so a difference in them alone does
            // not make the index a root; an index that differs only in being inactive goes to
            // activation instead.
            x.inactive = y.inactive = false;
            x.description = y.description = QString();
            if (IndexStatements(t, x) != IndexStatements(*n, y))
                ctx.roots.insert(IndexKey(i.name));
            else if (i.inactive != other->inactive)
                ctx.activation.insert(i.name);
        }
    }
}

void OtherRoots(PlanContext& ctx)
{
    const Schema& a = ctx.a;
    const Schema& b = ctx.b;
    // Copying a column with UPDATE fires every check of its table, and a check that
    // reads another table may refuse rows it let in long ago: they go and come back.
    for (const Table& t : a.tables)
        if (ctx.copiesColumns(t))
            for (const Constraint& c : t.constraints)
                if (c.type == ConstraintType::Check)
                    ctx.roots.insert(ConstraintKey(t.name, c.name));
    // A domain that is removed or made again is a root, so whatever uses it goes before it.
    for (const Domain& d : a.domains)
        if (!b.domains.contains(d.name) || ctx.domainRecreated(d.name))
            ctx.roots.insert(GraphKey(ObjectKind::Domain, d.name));
    for (const Sequence& s : a.sequences)
        if (!ctx.sequence(b, s.name))
            ctx.roots.insert(GraphKey(ObjectKind::Sequence, s.name));
    for (const DbException& e : a.exceptions)
        if (!ctx.exception(b, e.name))
            ctx.roots.insert(GraphKey(ObjectKind::Exception, e.name));
    // A collation is a root when it is gone or its CREATE text differs on the new side.
    for (const Collation& c : a.userCollations) {
        const Collation* n = ctx.collation(b, c.name);
        if (!n || CollationStatement(a, c) != CollationStatement(b, *n))
            ctx.roots.insert(GraphKey(ObjectKind::Collation, c.name));
    }
}

} // namespace

void MatchObjects(PlanContext& ctx)
{
    const Schema& a = ctx.a;
    const Schema& b = ctx.b;
    for (const Table& t : b.tables) {
        const Table* old = a.table(t.name);
        // A table whose head differs is made again as a whole, so its constraints are not matched
        // below.
        if (old && TableHead(*old) != TableHead(t))
            ctx.recreatedTables.insert(t.name);
    }
    // Constraints by identity: the key in the old graph -> the key in the new one.
    for (const Table& t : a.tables) {
        const Table* other = b.table(t.name);
        if (!other || ctx.recreatedTables.contains(t.name))
            continue;
        QHash<QString, const Constraint*> byIdentity;
        for (const Constraint& c : other->constraints)
            byIdentity.insert(ConstraintIdentity(c), &c);
        for (const Constraint& c : t.constraints) {
            const Constraint* match = byIdentity.value(ConstraintIdentity(c));
            if (!match)
                continue;
            // Kept in both directions, old key to new and new key to old; the two names may
            // differ, since only the identity has to match.
            ctx.constraintTo.insert(ConstraintKey(t.name, c.name), ConstraintKey(t.name, match->name));
            ctx.constraintFrom.insert(ConstraintKey(t.name, match->name), ConstraintKey(t.name, c.name));
            // A matched constraint whose statement differs is both a root and recorded in
            // changedConstraints.
            if (ConstraintStatement(t, c) != ConstraintStatement(*other, *match)) {
                ctx.roots.insert(ConstraintKey(t.name, c.name));
                ctx.changedConstraints.insert(ConstraintKey(t.name, c.name));
            }
        }
    }
}

void ClassifyColumns(PlanContext& ctx)
{
    const Schema& a = ctx.a;
    const Schema& b = ctx.b;
    // Domains are classified first because PlanColumn reads alteredDomainTypes and the recreated
    // domains.
    ClassifyDomains(ctx);
    for (const Table& t : a.tables) {
        if (!ctx.tableKept(t.name))
            continue;
        // Relies on a kept table existing on the new side.
        const Table& nt = *b.table(t.name);
        for (const Column& c : t.columns) {
            const QString key = ColumnKey(t.name, c.name);
            const auto renamed = ctx.renamedTo.constFind(key);
            // A rename maps the old column's key to its new name; without one, the column is
            // looked up under its own name.
            const Column* n = nt.column(renamed == ctx.renamedTo.cend() ? c.name : *renamed);
            // A rename whose new name is missing on the new side falls through and is treated as a
            // drop.
            if (n && renamed != ctx.renamedTo.cend()) {
                // What reads it goes and comes back with the new name in its text.
                ctx.roots.insert(key);
                ctx.columnPlans.insert(key, ColumnPlan{ColumnChange::Renamed, QString(), false});
                continue;
            }
            if (!n) {
                ctx.roots.insert(key);
                ctx.droppedColumns.insert(key);
                // Dropping a computed column loses no stored values, so only a stored one raises a
                // hazard.
                if (c.computed.isEmpty())
                    ctx.hazard(QStringLiteral("COLUMN %1.%2").arg(QuoteName(t.name), QuoteName(c.name)),
                               QStringLiteral("the column is dropped with its values"));
                continue;
            }
            ColumnPlan p = PlanColumn(ctx, t, c, *n);
            if (p.change == ColumnChange::None)
                continue;
            ctx.roots.insert(key);
            ctx.columnPlans.insert(key, p);
        }
    }
}

void FindRoots(PlanContext& ctx)
{
    const Schema& a = ctx.a;
    const Schema& b = ctx.b;
    // Objects removed or changed on the old side; what depends on them goes too.
    CodeAndTableRoots(ctx);
    ConstraintAndIndexRoots(ctx);
    OtherRoots(ctx);
    // Routines whose parameters are of a domain made again or of a column that goes
    // cannot stay as stand-ins: they are dropped.
    const QSet<QString> dependents = DependentsOf(ctx.ga, ctx.roots);
    // going is the roots plus everything that depends on them in the old graph; of the routines in
    // it, only those picked below are dropped.
    ctx.going = ctx.roots;
    ctx.going.unite(dependents);
    for (const Routine& r : a.routines) {
        if (r.legacy || !r.package.isEmpty() || !ctx.going.contains(r.key()))
            continue;
        // A routine that merely depends on something going, and whose own signature is untouched,
        // is not dropped here.
        if (ctx.roots.contains(r.key()) || SignatureNeedsGoing(ctx, r))
            ctx.droppedRoutines.insert(r.key());
    }
    for (const Trigger& t : a.triggers) {
        const Trigger* n = ctx.trigger(b, t.name);
        // A trigger is dropped when it is removed, changed, or depends on something going.
        if (!n || TriggerStatement(*n) != TriggerStatement(t) || ctx.going.contains(TriggerKey(t.name)))
            ctx.droppedTriggers.insert(t.name);
    }
}

} // namespace ddl
