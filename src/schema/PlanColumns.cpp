/*
 * Runs the planner's column and table phases, each adding statements, hazards and data checks to
 * the shared PlanContext. A column rebuilt (Rebuild or ComputedToStored) spans three phases:
 * CopyRebuiltColumnsAside adds a temporary column and copies the values into it with the table's
 * triggers resting, DropColumns drops the original, and CopyRebuiltColumnsBack renames the
 * temporary or adds the column whole and copies back. ctx.order follows each table's column order
 * as the script leaves it, from StartColumnOrder on, for PlaceColumns. DropColumns sets a table's
 * last column aside in lastColumnDrops until DropLastColumns, after AddColumns.
 */
#include "PlanColumns.h"
#include "PlanGrants.h"

#include "DdlWriter.h"
#include "PlanDataChecks.h"
#include "SchemaGraph.h"
#include "TypeFamilies.h"
#include "platform/fb/SqlNames.h"

#include <algorithm>

namespace ddl {

using fb::QuoteName;

namespace {

// The type a rebuild's temporary column takes: the new column's, without its domain.
QString RawType(const Schema& b, const Column& n)
{
    // The type text of the new column in b, plus its effective collation when CollationText gives
    // one; the column's domain, default and NOT NULL are not part of it.
    QString text = TypeText(b, n.type);
    const QString collate = CollationText(b, n.type.charsetId, EffectiveCollation(n));
    if (!collate.isEmpty())
        text += QLatin1Char(' ') + collate;
    return text;
}

void RestartIdentity(PlanContext& ctx, const QString& table, const QString& column)
{
    // The values copied in are beyond the new identity's start: it goes on after them.
    ctx.commit();
    // The commits on both sides keep the restart block in a transaction of its own, after the
    // copied rows are committed.
    ctx.psql(RestartIdentityAfterRowsBlock(table, column));
    ctx.commit();
}

// NOT NULL on a column that may hold NULLs: its default fills them first.
void SetNotNull(PlanContext& ctx, const QString& table, const Column& n)
{
    // A column through a user domain with no default of its own is filled with the domain's
    // default; any other column with its own.
    const QString fill = DefaultValue(n.userDomain && n.columnDefault.isEmpty() ? n.sourceDefault : OwnDefault(n));
    // With nothing to fill them, rows of the old table where the column is NULL would stop SET NOT
    // NULL, so a data check looks for them; a table new to the script has none to check.
    if (fill.isEmpty())
        if (const Table* old = ctx.a.table(table))
            ctx.checks << datachecks::Where(*old, QStringLiteral("%1.%2 NOT NULL").arg(QuoteName(table), QuoteName(n.name)),
                                            QStringLiteral("are NULL"), QuoteName(n.name) + QStringLiteral(" IS NULL"));
    if (!fill.isEmpty()) {
        // The fill is committed on its own before NOT NULL goes on.
        ctx.commit();
        ctx.plain(FillNullsText(table, n.name, fill));
        ctx.commit();
    }
    // NOT NULL is set whether a fill ran or not.
    ctx.plain(SetColumnNotNullText(table, n.name));
}

void CreateTable(PlanContext& ctx, const Table& t)
{
    // Computed columns stay out of CREATE TABLE and are recorded in createdComputed; example:
    // columns A and computed B give a table of A alone, with B to follow.
    QStringList computed;
    for (const Column& c : t.columns)
        if (!c.computed.isEmpty())
            computed << c.name;
    // A table needs a column of its own; computed ones come with their dependents.
    if (computed.size() == t.columns.size())
        computed.clear();
    for (const QString& c : computed)
        ctx.createdComputed.insert(ColumnKey(t.name, c));
    // The table is created without its constraints.
    Table bare = t;
    bare.constraints.clear();
    ctx.plain(CreateTableStatement(ctx.b, bare, computed).join(QLatin1Char('\n')));
    ctx.newTables.insert(t.name);
    // The order starts again from the stored columns the statement created.
    QStringList& order = ctx.order[t.name];
    order.clear();
    for (const Column& c : t.columns)
        if (!computed.contains(c.name))
            order << c.name;
}

} // namespace

void StartColumnOrder(PlanContext& ctx)
{
    // Only tables kept get an order here; new and recreated ones get theirs in CreateTable.
    for (const Table& t : ctx.a.tables)
        if (ctx.tableKept(t.name))
            for (const Column& c : t.columns)
                ctx.order[t.name] << c.name;
}

// Rebuilt columns, first half: the values go to a temporary column.
void CopyRebuiltColumnsAside(PlanContext& ctx)
{
    const Schema& a = ctx.a;
    const Schema& b = ctx.b;
    bool copied = false;
    // The copying UPDATE must not run the table's own triggers (a trigger that stamps
    // or logs would change the rows it only moves): they rest until it is done.
    QStringList resting;
    // Only active triggers of tables that copy columns rest, and a trigger the plan drops anyway
    // is left alone.
    for (const Table& t : a.tables) {
        if (!ctx.copiesColumns(t))
            continue;
        for (const Trigger& tr : a.triggers)
            if (tr.relation == t.name && !tr.inactive && !ctx.droppedTriggers.contains(tr.name)) {
                ctx.plain(TriggerActivationText(tr.name, false));
                resting << tr.name;
            }
    }
    for (const Table& t : a.tables) {
        for (const Column& c : t.columns) {
            const QString key = ColumnKey(t.name, c.name);
            const auto p = ctx.columnPlans.constFind(key);
            if (p == ctx.columnPlans.cend()
                || (p->change != ColumnChange::Rebuild && p->change != ColumnChange::ComputedToStored))
                continue;
            const Column& n = *b.table(t.name)->column(c.name);
            // The temporary column goes to the end of the table, and the order follows it.
            ctx.plain(AddColumnText(t.name, QuoteName(p->temporary) + QLatin1Char(' ') + RawType(b, n)));
            ctx.order[t.name] << p->temporary;
            // An array column gets its temporary column but no copy; the values are recorded as a
            // hazard instead.
            if (c.type.dimensions > 0 || n.type.dimensions > 0) {
                ctx.hazard(QStringLiteral("COLUMN %1.%2").arg(QuoteName(t.name), QuoteName(c.name)),
                           QStringLiteral("array values are not carried over"));
                continue;
            }
            // The commit before each copy lets the UPDATE use the column just added.
            ctx.commit();
            ctx.plain(CopyIntoColumnText(t.name, p->temporary, CopyExpression(a, b, QuoteName(c.name), c, n)));
            copied = true;
        }
    }
    // One commit after the last copy, and only when something was copied.
    if (copied)
        ctx.commit();
    // The triggers come back only after that commit, so the copies ran without them.
    for (const QString& name : resting)
        ctx.plain(TriggerActivationText(name, true));
}

void DropColumns(PlanContext& ctx)
{
    const Schema& a = ctx.a;
    for (const Table& t : a.tables)
        for (const Column& c : t.columns) {
            const QString key = ColumnKey(t.name, c.name);
            const ColumnChange change = ctx.columnPlans.value(key).change;
            // The originals of rebuilt columns, and stored columns turning computed, go first.
            if (change == ColumnChange::Rebuild || change == ColumnChange::ComputedToStored
                || change == ColumnChange::StoredToComputed)
                ctx.dropColumn(t.name, c.name);
        }
    // Stored columns that go. Firebird keeps a table from losing its last column: when
    // none of the old ones stays, the last goes once the new ones are in
    // (DropLastColumns).
    for (const Table& t : a.tables) {
        if (!ctx.tableKept(t.name))
            continue;
        // Counts the columns the table still has after the drops: a rebuilt column counts for its
        // temporary one, a column turning computed does not.
        qsizetype left = 0;
        for (const Column& c : t.columns) {
            const QString key = ColumnKey(t.name, c.name);
            const ColumnChange change = ctx.columnPlans.value(key).change;
            if (change == ColumnChange::Rebuild || change == ColumnChange::ComputedToStored)
                ++left; // its temporary column
            else if (change != ColumnChange::StoredToComputed && !ctx.droppedColumns.contains(key)
                     && !ctx.goneComputed.contains(key))
                ++left;
        }
        QStringList going;
        for (const Column& c : t.columns)
            if (ctx.droppedColumns.contains(ColumnKey(t.name, c.name)) && !ctx.goneComputed.contains(ColumnKey(t.name, c.name)))
                going << c.name;
        // Example: columns A and B both dropped and nothing rebuilt leaves 0, so B waits in
        // lastColumnDrops and A is dropped now.
        if (left == 0 && !going.isEmpty())
            ctx.lastColumnDrops << qMakePair(t.name, going.takeLast());
        for (const QString& column : going)
            ctx.dropColumn(t.name, column);
    }
}

void AlterColumnTypes(PlanContext& ctx)
{
    const Schema& a = ctx.a;
    const Schema& b = ctx.b;
    for (const Table& t : a.tables)
        for (const Column& c : t.columns) {
            const auto p = ctx.columnPlans.constFind(ColumnKey(t.name, c.name));
            if (p == ctx.columnPlans.cend() || p->change != ColumnChange::InPlace)
                continue;
            const Column& n = *b.table(t.name)->column(c.name);
            // A column through a user domain takes the domain's name as its new type; any other
            // takes the explicit type.
            ctx.plain(AlterColumnTypeText(t.name, c.name, n.userDomain ? QuoteName(n.source) : ExplicitTypeText(b, n.type)));
        }
}

void RenameColumns(PlanContext& ctx)
{
    for (const Table& t : ctx.a.tables)
        for (const Column& c : t.columns) {
            const QString key = ColumnKey(t.name, c.name);
            if (ctx.columnPlans.value(key).change != ColumnChange::Renamed)
                continue;
            // The target name comes from renamedTo, filled before this phase.
            const QString to = ctx.renamedTo.value(key);
            // Firebird keeps a NOT NULL constraint's column by its old name: it is
            // dropped before the rename and set again after it.
            if (c.notNullConstraint)
                ctx.plain(DropColumnNotNullText(t.name, c.name));
            // The column's rights are revoked before it changes name.
            RevokeColumnRights(ctx, t.name, c.name);
            ctx.plain(RenameColumnText(t.name, c.name, to));
            if (c.notNullConstraint)
                ctx.plain(SetColumnNotNullText(t.name, to));
            // The order entry is renamed where it stands, so the column keeps its place.
            QStringList& order = ctx.order[t.name];
            const qsizetype at = order.indexOf(c.name);
            if (at >= 0)
                order[at] = to;
        }
}

// Rebuilt columns, second half: the column comes back with the values.
void CopyRebuiltColumnsBack(PlanContext& ctx)
{
    const Schema& a = ctx.a;
    const Schema& b = ctx.b;
    for (const Table& t : a.tables)
        for (const Column& c : t.columns) {
            const QString key = ColumnKey(t.name, c.name);
            const auto p = ctx.columnPlans.constFind(key);
            if (p == ctx.columnPlans.cend()
                || (p->change != ColumnChange::Rebuild && p->change != ColumnChange::ComputedToStored))
                continue;
            const Column& n = *b.table(t.name)->column(c.name);
            // A plain column is one with no user domain, no identity, and no NOT NULL under a name
            // of its own; a generated constraint name does not count as its own.
            const bool plainColumn = !n.userDomain && !n.identity
                                  && !(n.notNullConstraint && !n.notNullName.isEmpty() && !IsGeneratedConstraintName(n.notNullName));
            if (plainColumn) {
                // A plain column only takes back its name; its default and NOT NULL follow in
                // AlterDefaultsAndNotNull through plainRebuilt.
                ctx.plain(RenameColumnText(t.name, p->temporary, n.name));
                QStringList& order = ctx.order[t.name];
                // The temporary column's entry in the order becomes the column's.
                order[order.indexOf(p->temporary)] = n.name;
                ctx.plainRebuilt.insert(key);
                continue;
            }
            // NOT NULL, named as it may be, only comes with ADD: a default the rows
            // take first, replaced by the values, then dropped when it was ours.
            Column added = n;
            // NOT NULL of the column or of its domain: either refuses the rows there are.
            const bool stopGap = (n.notNullConstraint || (n.userDomain && n.sourceNotNull)) && OwnDefault(n).isEmpty()
                              && !n.identity;
            if (stopGap)
                added.columnDefault = QStringLiteral("DEFAULT ") + StopGapValue(n.type);
            ctx.plain(AddColumnText(t.name, ColumnDefinition(b, added)));
            // Added again, the column goes to the end of the order.
            ctx.order[t.name] << n.name;
            ctx.commit();
            ctx.plain(CopyIntoColumnText(t.name, n.name, QuoteName(p->temporary)));
            ctx.commit();
            ctx.dropColumn(t.name, p->temporary);
            // The stop-gap default is dropped only after the values are copied over it.
            if (stopGap)
                ctx.plain(DropColumnDefaultText(t.name, n.name));
            // The restart moves the identity past the values copied in.
            if (n.identity) {
                ctx.hazard(QStringLiteral("COLUMN %1.%2").arg(QuoteName(t.name), QuoteName(n.name)),
                           QStringLiteral("Firebird 3 adds an identity column to an empty table only: the script stops "
                                          "there when the table has rows"));
                RestartIdentity(ctx, t.name, n.name);
            }
        }
}

void DropChangedTables(PlanContext& ctx)
{
    // Only tables that are roots of the plan and recreated are dropped here, and each loses its
    // rows.
    for (const Table& t : ctx.a.tables)
        if (ctx.roots.contains(TableKey(t.name)) && ctx.recreatedTables.contains(t.name)) {
            ctx.hazard(QStringLiteral("TABLE %1").arg(QuoteName(t.name)), QStringLiteral("the table is made again: its rows are lost"));
            ctx.plain(DropTableText(t.name));
        }
}

void CreateTables(PlanContext& ctx)
{
    // Creates tables new to b and tables recreated.
    for (const Table& t : ctx.b.tables)
        if (!ctx.a.table(t.name) || ctx.recreatedTables.contains(t.name))
            CreateTable(ctx, t);
}

void AddColumns(PlanContext& ctx)
{
    const Schema& a = ctx.a;
    const Schema& b = ctx.b;
    for (const Table& t : b.tables) {
        if (!ctx.tableKept(t.name))
            continue;
        const Table& old = *a.table(t.name);
        for (const Column& c : t.columns) {
            // Columns already there, or that are the new name of a renamed column, are not added.
            if (old.column(c.name) || ctx.renamedFrom.contains(ColumnKey(t.name, c.name)))
                continue;
            // A new computed column is left for later through createdComputed.
            if (!c.computed.isEmpty()) {
                ctx.createdComputed.insert(ColumnKey(t.name, c.name));
                continue;
            }
            // With NOT NULL and a default, Firebird gives the rows there are the
            // default; without a default it refuses NOT NULL on a table with rows.
            const QString column = QStringLiteral("%1.%2").arg(QuoteName(t.name), QuoteName(c.name));
            // An identity column gets IdentityCheck; a NOT NULL column without its own or its
            // domain's default gets a check whose 1 = 1 matches every row, so any row in the old
            // table flags it.
            if (c.identity)
                IdentityCheck(ctx, old, column);
            else if (NotNull(c) && OwnDefault(c).isEmpty() && (!c.userDomain || c.sourceDefault.isEmpty()))
                ctx.checks << datachecks::Where(old, column + QStringLiteral(" NOT NULL without a default"),
                                                QStringLiteral("would be NULL"), QStringLiteral("1 = 1"));
            ctx.plain(AddColumnText(t.name, ColumnDefinition(b, c)));
            ctx.order[t.name] << c.name;
        }
    }
}

void DropLastColumns(PlanContext& ctx)
{
    // Runs after AddColumns, so each table has a new column before its last old one goes.
    for (const auto& [table, column] : ctx.lastColumnDrops)
        ctx.dropColumn(table, column);
}

void AlterDefaultsAndNotNull(PlanContext& ctx)
{
    const Schema& a = ctx.a;
    const Schema& b = ctx.b;
    for (const Table& t : b.tables) {
        if (!ctx.tableKept(t.name))
            continue;
        const Table& old = *a.table(t.name);
        for (const Column& n : t.columns) {
            const Column* c = old.column(n.name);
            const QString key = ColumnKey(t.name, n.name);
            // New columns and computed ones are skipped.
            if (!c || !n.computed.isEmpty())
                continue;
            const ColumnChange change = ctx.columnPlans.value(key).change;
            const bool readded = change == ColumnChange::Rebuild || change == ColumnChange::ComputedToStored;
            // A rebuilt column that came back by ADD already has its whole definition; a plain
            // rebuilt one starts from the temporary column, with no default and no NOT NULL.
            if (readded && !ctx.plainRebuilt.contains(key))
                continue; // came back with its whole definition
            // A column that was computed had no default of its own to compare with.
            const QString before = readded || !c->computed.isEmpty() ? QString() : OwnDefault(*c);
            const QString after = OwnDefault(n);
            const bool wasNotNull = readded ? false : c->notNullConstraint;
            // NOT NULL no longer wanted is dropped before the default changes.
            if (wasNotNull && !n.notNullConstraint)
                ctx.plain(DropColumnNotNullText(t.name, n.name));
            if (before != after)
                ctx.plain(after.isEmpty() ? DropColumnDefaultText(t.name, n.name) : SetColumnDefaultText(t.name, n.name, after));
            // NOT NULL under another name is dropped and set again; two generated names count as
            // the same, so no statement is written for them.
            if (wasNotNull && n.notNullConstraint && c->notNullName != n.notNullName
                && !(IsGeneratedConstraintName(c->notNullName) && IsGeneratedConstraintName(n.notNullName))) {
                ctx.plain(DropColumnNotNullText(t.name, n.name));
                SetNotNull(ctx, t.name, n);
            } else if (!wasNotNull && n.notNullConstraint) {
                SetNotNull(ctx, t.name, n);
            }
        }
    }
}

void DropTables(PlanContext& ctx)
{
    // Tables missing from b are dropped, rows and all.
    for (const Table& t : ctx.a.tables)
        if (!ctx.b.table(t.name)) {
            ctx.hazard(QStringLiteral("TABLE %1").arg(QuoteName(t.name)), QStringLiteral("the table is dropped with its rows"));
            ctx.plain(DropTableText(t.name));
        }
}

// Each column the script left out of place is moved where the new side has it;
// ALTER ... POSITION shifts the others, as the walk here does.
void PlaceColumns(PlanContext& ctx)
{
    for (const Table& t : ctx.b.tables) {
        QStringList wanted;
        for (const Column& c : t.columns)
            wanted << c.name;
        QStringList current = ctx.order.value(t.name);
        // Known when the order holds exactly the wanted names; otherwise every column gets a
        // position statement.
        const bool known = current.size() == wanted.size()
                        && std::is_permutation(current.cbegin(), current.cend(), wanted.cbegin());
        // Example: current A, C, B and wanted A, B, C: B moves to position 2, current becomes A,
        // B, C, and C needs no statement.
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            if (known && current[i] == wanted[i])
                continue;
            ctx.plain(ColumnPositionText(t.name, wanted[i], i + 1));
            if (known)
                current.move(current.indexOf(wanted[i]), i);
        }
    }
}

} // namespace ddl
