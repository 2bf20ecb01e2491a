/*
 * Writes the statements for roles, collations, character set defaults, sequences, exceptions, blob
 * filters, external functions and domains. Each phase compares the old side (ctx.a) with the new
 * (ctx.b) and writes through ctx.plain, ctx.psql and ctx.commit. An object whose definition
 * changes is handled as a pair of phases, a drop and a later create or declare. Which domains,
 * collations and external functions are made again comes from the sets the matching phases filled:
 * roots, changedLegacy, alteredDomainTypes and domainRecreated.
 */
#include "PlanObjects.h"

#include "SchemaKinds.h"
#include "DdlWriter.h"
#include "PlanDataChecks.h"
#include "TypeFamilies.h"
#include "platform/fb/SqlNames.h"

namespace ddl {

using fb::QuoteName;

namespace {

void AlterDomain(PlanContext& ctx, const Domain& old, const Domain& d)
{
    // Data checks for the new definition are queued before any ALTER is written.
    DomainChecks(ctx, old, d);
    // A type change is written here only when the matching phase judged it possible in place, and
    // the type is written explicitly from the new side.
    if (ctx.alteredDomainTypes.contains(d.name))
        ctx.plain(AlterDomainTypeText(d.name, ExplicitTypeText(ctx.b, d.type)));
    if (old.defaultSource != d.defaultSource)
        ctx.plain(AlterDomainDefaultText(d));
    // The old check is dropped before the new one is added; when a check is only added or only
    // removed, a single statement is written.
    if (old.check != d.check) {
        if (!old.check.isEmpty())
            ctx.plain(DropDomainCheckText(d.name));
        if (!d.check.isEmpty())
            ctx.plain(AddDomainCheckText(d.name, d.check));
    }
    if (old.notNull != d.notNull)
        ctx.plain(AlterDomainNotNullText(d.name, d.notNull));
}

// CREATE DOMAIN without the comment: comments come in their own phase.
void CreateDomain(PlanContext& ctx, const Domain& d)
{
    Domain plainDomain = d;
    // The description is cleared on a copy, so the caller's domain is left as it was.
    plainDomain.description.clear();
    for (const QString& s : DomainStatements(ctx.b, plainDomain))
        ctx.plain(s);
}

} // namespace

void CreateRoles(PlanContext& ctx)
{
    for (const Role& r : ctx.b.roles)
        if (!ctx.role(ctx.a, r.name))
            ctx.plain(RoleStatement(r));
}

void DropChangedCollations(PlanContext& ctx)
{
    // Only collations still present on the new side are dropped here; removed ones wait for
    // DropCollations.
    for (const Collation& c : ctx.a.userCollations)
        if (ctx.roots.contains(GraphKey(ObjectKind::Collation, c.name)) && ctx.collation(ctx.b, c.name))
            ctx.plain(DropCollationText(c.name));
}

void CreateCollations(PlanContext& ctx)
{
    for (const Collation& c : ctx.b.userCollations)
        if (!ctx.collation(ctx.a, c.name) || ctx.roots.contains(GraphKey(ObjectKind::Collation, c.name)))
            ctx.plain(CollationStatement(ctx.b, c));
}

void AlterCharsets(PlanContext& ctx)
{
    for (const CharsetSetting& c : ctx.b.charsetSettings) {
        const CharsetSetting* old = ctx.charsetSetting(ctx.a, c.name);
        // A charset missing on the old side counts as having no default collation, so a new
        // setting is written when it names one.
        if ((old ? old->defaultCollation : QString()) != c.defaultCollation)
            ctx.plain(c.defaultCollation.isEmpty() ? CharsetOwnDefaultText(c.name) : CharsetStatement(c));
    }
    // A setting that is gone from the new side, but had a default collation, is reset to the
    // charset's own default.
    for (const CharsetSetting& c : ctx.a.charsetSettings)
        if (!c.defaultCollation.isEmpty() && !ctx.charsetSetting(ctx.b, c.name))
            ctx.plain(CharsetOwnDefaultText(c.name));
}

void CreateOrAlterSequences(PlanContext& ctx)
{
    for (const Sequence& s : ctx.b.sequences) {
        const Sequence* old = ctx.sequence(ctx.a, s.name);
        if (!old) {
            ctx.plain(SequenceStatement(s));
            continue;
        }
        if (old->increment != s.increment)
            ctx.plain(AlterSequenceIncrementText(s));
        if (old->initialValue != s.initialValue) {
            // The restart block is set apart by a commit on each side of it.
            ctx.commit();
            // RESTART WITH sets the start value and the current one: the current value stays.
            ctx.psql(RestartSequenceKeepingValueBlock(s));
            ctx.commit();
        }
    }
}

void CreateOrAlterExceptions(PlanContext& ctx)
{
    for (const DbException& e : ctx.b.exceptions) {
        const DbException* old = ctx.exception(ctx.a, e.name);
        if (!old)
            ctx.plain(ExceptionStatement(e));
        else if (old->message != e.message)
            ctx.plain(AlterExceptionText(e));
    }
}

void DropChangedFilters(PlanContext& ctx)
{
    for (const BlobFilter& f : ctx.a.filters) {
        const BlobFilter* n = ctx.filter(ctx.b, f.name);
        if (n && FilterStatement(*n) != FilterStatement(f))
            ctx.plain(DropFilterText(f.name));
    }
}

void DeclareFilters(PlanContext& ctx)
{
    for (const BlobFilter& f : ctx.b.filters) {
        const BlobFilter* old = ctx.filter(ctx.a, f.name);
        // New filters are declared, and so are the changed ones that DropChangedFilters dropped.
        if (!old || FilterStatement(*old) != FilterStatement(f))
            ctx.plain(FilterStatement(f));
    }
}

void DeclareExternalFunctions(PlanContext& ctx)
{
    for (const Routine& r : ctx.b.routines)
        if (r.legacy) {
            const Routine* old = ctx.a.routine(r.kind, r.name);
            // changedLegacy covers functions whose declaration differs, so they are declared again
            // here.
            if (!old || ctx.changedLegacy.contains(r.name))
                ctx.plain(RoutineStatement(ctx.b, r, RoutineForm::Create));
        }
}

void CreateOrAlterDomains(PlanContext& ctx)
{
    for (const Domain& d : ctx.b.domains) {
        const auto old = ctx.a.domains.constFind(d.name);
        // A domain absent on the old side is created. One present and not made again is altered,
        // which writes nothing when no part of it differs. One made again is left to
        // DropChangedDomains and CreateChangedDomains.
        if (old == ctx.a.domains.cend())
            CreateDomain(ctx, d);
        else if (!ctx.domainRecreated(d.name))
            AlterDomain(ctx, *old, d);
    }
}

void DropChangedDomains(PlanContext& ctx)
{
    for (const Domain& d : ctx.a.domains)
        if (ctx.domainRecreated(d.name))
            ctx.plain(DropDomainText(d.name));
}

void CreateChangedDomains(PlanContext& ctx)
{
    for (const Domain& d : ctx.b.domains)
        if (ctx.domainRecreated(d.name))
            CreateDomain(ctx, d);
}

void DropSequences(PlanContext& ctx)
{
    for (const Sequence& s : ctx.a.sequences)
        if (!ctx.sequence(ctx.b, s.name)) {
            // Recorded as a hazard because the current value cannot be carried over.
            ctx.hazard(QStringLiteral("SEQUENCE %1").arg(QuoteName(s.name)), QStringLiteral("the sequence's value is lost"));
            ctx.plain(DropSequenceText(s.name));
        }
}

void DropExceptions(PlanContext& ctx)
{
    for (const DbException& e : ctx.a.exceptions)
        if (!ctx.exception(ctx.b, e.name))
            ctx.plain(DropExceptionText(e.name));
}

void DropExternalFunctions(PlanContext& ctx)
{
    for (const Routine& r : ctx.a.routines)
        if (r.legacy && !ctx.b.routine(r.kind, r.name) && !ctx.changedLegacy.contains(r.name))
            ctx.plain(DropRoutineText(r));
}

void DropFilters(PlanContext& ctx)
{
    for (const BlobFilter& f : ctx.a.filters)
        if (!ctx.filter(ctx.b, f.name))
            ctx.plain(DropFilterText(f.name));
}

void DropDomains(PlanContext& ctx)
{
    for (const Domain& d : ctx.a.domains)
        if (!ctx.b.domains.contains(d.name))
            ctx.plain(DropDomainText(d.name));
}

void DropCollations(PlanContext& ctx)
{
    for (const Collation& c : ctx.a.userCollations)
        if (!ctx.collation(ctx.b, c.name))
            ctx.plain(DropCollationText(c.name));
}

void DropRoles(PlanContext& ctx)
{
    for (const Role& r : ctx.a.roles)
        if (!ctx.role(ctx.b, r.name))
            ctx.plain(DropRoleText(r.name));
}

} // namespace ddl
