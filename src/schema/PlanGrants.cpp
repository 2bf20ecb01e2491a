/*
 * Works out which rights to revoke and which to grant by comparing the old side's privileges with
 * the new side's, each keyed so that a right granted the same way on both sides produces no
 * statement. WhatWent collects what the script drops or makes again. A right whose object or
 * grantee is among those counts as already gone: it is never revoked, and it is granted again if
 * the new side still has it. RevokeRights must run before GrantRights, because it fills
 * ctx.grants, which GrantRights writes against the new side.
 */
#include "PlanGrants.h"

#include "SchemaKinds.h"
#include "DdlWriter.h"
#include "SchemaGraph.h"

namespace ddl {

namespace {

// A right as one key: the same right granted on both sides stays.
struct PrivilegeKey {
    static QString of(const Privilege& p)
    {
        // Every field that tells one right from another goes into the key, joined by a separator
        // so neighbouring fields cannot run together. Two rights that differ only in grant option
        // give two keys, so the old one is revoked and the new one granted.
        return QStringList{p.user, QString::number(int(p.userType)), QString(p.privilege), QString::number(p.grantOption),
                           p.object, p.field, QString::number(int(p.objectType))}
            .join(QChar(1));
    }
};

// What the script dropped, which takes its rights with it, granted on it or to it.
struct Gone {
    QSet<QString> relations;
    QSet<QString> routines;
    QSet<QString> packages;
    QSet<QString> triggers;
    QSet<QString> others;
    QSet<QString> columns;

    bool object(const Privilege& p) const
    {
        // A right on a relation also goes with a column that goes or changes. For example, a right
        // on column C of T (field set) is gone when "T.C" is in columns, even though T stays.
        switch (p.objectType) {
        case CatalogueType::Relation:
        case CatalogueType::View:
            if (relations.contains(p.object))
                return true;
            return !p.field.isEmpty() && columns.contains(p.object + QLatin1Char('.') + p.field);
        case CatalogueType::Procedure:
        case CatalogueType::Function: return routines.contains(p.object);
        case CatalogueType::PackageHeader: return packages.contains(p.object);
        default: return others.contains(p.object);
        }
    }

    bool grantee(const Privilege& p) const
    {
        // Any grantee kind the switch does not name, such as a user, is never counted as gone
        // here.
        switch (p.userType) {
        case CatalogueType::View: return relations.contains(p.user);
        case CatalogueType::Procedure:
        case CatalogueType::Function: return routines.contains(p.user);
        case CatalogueType::PackageHeader: return packages.contains(p.user);
        case CatalogueType::Trigger: return triggers.contains(p.user);
        case CatalogueType::Role: return others.contains(p.user);
        default: return false;
        }
    }
};

Gone WhatWent(const PlanContext& ctx)
{
    const Schema& a = ctx.a;
    const Schema& b = ctx.b;
    Gone g;
    // Tables among the roots are dropped or made again, and either way they take their rights with
    // them.
    for (const Table& t : a.tables)
        if (ctx.roots.contains(TableKey(t.name)))
            g.relations.insert(t.name);
    for (const QString& key : ctx.going) {
        if (IsGraphKeyOf(key, ObjectKind::View))
            g.relations.insert(NameOfGraphKey(key));
        else if (IsGraphKeyOf(key, ObjectKind::Package))
            g.packages.insert(NameOfGraphKey(key));
    }
    for (const QString& key : ctx.droppedRoutines)
        g.routines.insert(NameOfGraphKey(key));
    for (const QString& name : ctx.droppedTriggers)
        g.triggers.insert(name);
    for (const Sequence& s : a.sequences)
        if (!ctx.sequence(b, s.name))
            g.others.insert(s.name);
    for (const DbException& e : a.exceptions)
        if (!ctx.exception(b, e.name))
            g.others.insert(e.name);
    for (const Role& r : a.roles)
        if (!ctx.role(b, r.name))
            g.others.insert(r.name);
    // An external function goes when it is absent on the new side or its declaration changes,
    // since it is then dropped and declared again.
    for (const Routine& r : a.routines)
        if (r.legacy && (!b.routine(r.kind, r.name) || ctx.changedLegacy.contains(r.name)))
            g.routines.insert(r.name);
    for (const QString& key : ctx.droppedColumns)
        g.columns.insert(NameOfGraphKey(key));
    // Keys are taken less their first two characters so they compare with the "object.field" text
    // that object() builds. Rebuilt, converted and renamed columns lose their rights like dropped
    // ones.
    for (auto it = ctx.columnPlans.cbegin(); it != ctx.columnPlans.cend(); ++it)
        if (it->change == ColumnChange::Rebuild || it->change == ColumnChange::ComputedToStored
            || it->change == ColumnChange::StoredToComputed || it->change == ColumnChange::Renamed)
            g.columns.insert(it.key().mid(2));
    for (const QString& key : ctx.goneComputed)
        g.columns.insert(NameOfGraphKey(key));
    return g;
}

} // namespace

void RevokeRights(PlanContext& ctx)
{
    const Gone gone = WhatWent(ctx);
    QHash<QString, const Privilege*> kept;
    for (const Privilege& p : ctx.a.privileges)
        if (!gone.object(p) && !gone.grantee(p))
            kept.insert(PrivilegeKey::of(p), &p);
    QSet<QString> wanted;
    // Cleared first so that running the phase again does not grant twice.
    ctx.grants.clear();
    for (const Privilege& p : ctx.b.privileges) {
        wanted.insert(PrivilegeKey::of(p));
        // New rights are granted, and so are rights whose object or grantee the script made again.
        // For example, SELECT on a table in recreatedTables is missing from kept, so it is granted
        // again although both sides have it.
        if (!kept.contains(PrivilegeKey::of(p)))
            ctx.grants << &p;
    }
    QList<const Privilege*> revokes;
    // Only rights that survive the script and that the new side lacks are revoked; rights on
    // dropped objects already went with the drop.
    for (const Privilege& p : ctx.a.privileges)
        if (kept.contains(PrivilegeKey::of(p)) && !wanted.contains(PrivilegeKey::of(p)))
            revokes << &p;
    for (const QString& g : GrantStatements(ctx.a, revokes))
        ctx.plain(RevokeText(g));
}

void RevokeColumnRights(PlanContext& ctx, const QString& table, const QString& column)
{
    QList<const Privilege*> rights;
    // Matches on object name and field only, so every right on that column is revoked, whatever
    // its grantee.
    for (const Privilege& p : ctx.a.privileges)
        if (p.object == table && p.field == column)
            rights << &p;
    for (const QString& g : GrantStatements(ctx.a, rights))
        ctx.plain(RevokeText(g));
}

void GrantRights(PlanContext& ctx)
{
    for (const QString& g : GrantStatements(ctx.b, ctx.grants))
        ctx.plain(g);
}

} // namespace ddl
