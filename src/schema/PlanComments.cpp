/*
 * Plans a migration's comment statements by comparing, target by target, the COMMENT ON statements
 * each schema would produce. A target whose statement is new or changed, or whose object the
 * script made again, gets its statement. A target that vanishes is set to NULL only where the new
 * side can still carry it, its object was not made again and it is not on a new table. It reads
 * what earlier phases left in ctx (recreated keys and triggers, column plans, domains and roots),
 * so it must run after them.
 */
#include "PlanComments.h"

#include "SchemaKinds.h"
#include "DdlWriter.h"
#include "SchemaGraph.h"
#include "platform/fb/SqlNames.h"

#include <QMap>

namespace ddl {

using fb::QuoteName;

namespace {

// The 11 skipped characters are "COMMENT ON ", and the target runs to the first " IS ", so COMMENT
// ON TABLE X IS 'y' gives TABLE X.
QString CommentTarget(const QString& statement)
{
    const qsizetype is = statement.indexOf(QStringLiteral(" IS "));
    return statement.mid(11, is - 11);
}

// Every comment a schema could carry, by target: the schema with a comment on everything.
QSet<QString> CommentTargets(Schema schema)
{
    // The schema is a copy, so giving every object a placeholder description leaves the caller's
    // schema unchanged, while the statements built below name every target the new side could
    // carry.
    const QString any = QStringLiteral("x");
    schema.description = any;
    for (Table& t : schema.tables) {
        t.description = any;
        for (Column& c : t.columns)
            c.description = any;
        for (Index& i : t.indexes)
            i.description = any;
    }
    for (Role& r : schema.roles)
        r.description = any;
    for (CharsetSetting& c : schema.charsetSettings)
        c.description = any;
    for (Collation& c : schema.userCollations)
        c.description = any;
    for (BlobFilter& f : schema.filters)
        f.description = any;
    for (Domain& d : schema.domains)
        d.description = any;
    for (Sequence& s : schema.sequences)
        s.description = any;
    for (DbException& e : schema.exceptions)
        e.description = any;
    for (View& v : schema.views) {
        v.description = any;
        for (Column& c : v.columns)
            c.description = any;
    }
    for (Package& p : schema.packages)
        p.description = any;
    for (Routine& r : schema.routines) {
        r.description = any;
        for (Parameter& p : r.inputs)
            p.description = any;
        for (Parameter& p : r.outputs)
            p.description = any;
    }
    for (Trigger& t : schema.triggers)
        t.description = any;
    QSet<QString> out;
    QStringList all;
    for (const Table& t : schema.tables)
        all << CommentStatements(t);
    all << OtherCommentStatements(schema);
    for (const Trigger& t : schema.triggers)
        all << TriggerCommentStatements(t);
    for (const QString& s : all)
        out.insert(CommentTarget(s));
    return out;
}

// QMap keeps targets sorted, so SetComments emits statements in target order; a second statement
// for the same target replaces the first.
QMap<QString, QString> Comments(const Schema& schema)
{
    QStringList all;
    for (const Table& t : schema.tables)
        all << CommentStatements(t);
    all << OtherCommentStatements(schema);
    for (const Trigger& t : schema.triggers)
        all << TriggerCommentStatements(t);
    QMap<QString, QString> out;
    for (const QString& s : all)
        out.insert(CommentTarget(s), s);
    return out;
}

// The comment targets of a routine's parameters, and of the routine itself.
void RoutineTargets(const Routine& r, bool withRoutine, QSet<QString>& targets)
{
    // A packaged routine is named by the quoted package, a dot and the quoted routine, so routine
    // F of package P gives FUNCTION P.F and PARAMETER P.F.X, each part quoted.
    QString name = QuoteName(r.name);
    if (!r.package.isEmpty())
        name = QuoteName(r.package) + QLatin1Char('.') + name;
    if (withRoutine)
        targets.insert((r.kind == RoutineKind::Procedure ? QStringLiteral("PROCEDURE ") : QStringLiteral("FUNCTION ")) + name);
    for (const QList<Parameter>* list : {&r.inputs, &r.outputs})
        for (const Parameter& p : *list)
            targets.insert(QStringLiteral("PARAMETER %1.%2").arg(name, QuoteName(p.name)));
}

// The comment targets of objects the script made again, which took their comments with them.
QSet<QString> RemadeTargets(const PlanContext& ctx)
{
    const Schema& b = ctx.b;
    QSet<QString> remade;
    // ctx.recreated is filled by CreateDependents, so this must run after that phase.
    for (const QString& key : ctx.recreated) {
        const std::optional<ObjectKind> kind = KindOfGraphKey(key);
        const QString name = NameOfGraphKey(key);
        if (kind == ObjectKind::View) {
            remade.insert(QStringLiteral("VIEW ") + QuoteName(name));
            if (const View* v = b.view(name))
                for (const Column& c : v->columns)
                    remade.insert(QStringLiteral("COLUMN %1.%2").arg(QuoteName(name), QuoteName(c.name)));
        } else if (kind == ObjectKind::Procedure || kind == ObjectKind::Function) {
            if (const Routine* r = ctx.routineByKey(b, key))
                RoutineTargets(*r, true, remade);
        } else if (kind == ObjectKind::Package) {
            remade.insert(QStringLiteral("PACKAGE ") + QuoteName(name));
            for (const Routine& r : b.routines)
                if (r.package == name)
                    RoutineTargets(r, true, remade);
        } else if (kind == ObjectKind::Index) {
            remade.insert(QStringLiteral("INDEX ") + QuoteName(name));
        } else if (kind == ObjectKind::Column) {
            // Table names may hold dots: for C:A.B.X where A.B is a table, tableDot returns the
            // second dot, giving COLUMN A.B.X with A.B and X quoted separately.
            const qsizetype dot = ctx.tableDot(key);
            remade.insert(QStringLiteral("COLUMN %1.%2").arg(QuoteName(key.mid(2, dot - 2)), QuoteName(key.mid(dot + 1))));
        }
    }
    // Routines altered in place lose their parameters' comments with the parameters.
    for (const QSet<QString>* keys : {&ctx.standIns, &ctx.bodyChanged})
        for (const QString& key : *keys)
            if (const Routine* r = ctx.routineByKey(b, key))
                RoutineTargets(*r, false, remade);
    for (const QString& name : ctx.recreatedTriggers)
        remade.insert(QStringLiteral("TRIGGER ") + QuoteName(name));
    for (const Table& t : b.tables)
        for (const Column& c : t.columns) {
            const ColumnChange change = ctx.columnPlans.value(ColumnKey(t.name, c.name)).change;
            // These three changes make the column anew, so its comment is set again even when its
            // text is unchanged.
            if (change == ColumnChange::Rebuild || change == ColumnChange::ComputedToStored
                || change == ColumnChange::StoredToComputed)
                remade.insert(QStringLiteral("COLUMN %1.%2").arg(QuoteName(t.name), QuoteName(c.name)));
        }
    for (const Domain& d : b.domains)
        if (ctx.domainRecreated(d.name))
            remade.insert(QStringLiteral("DOMAIN ") + QuoteName(d.name));
    for (const Collation& c : b.userCollations)
        if (ctx.roots.contains(GraphKey(ObjectKind::Collation, c.name)))
            remade.insert(QStringLiteral("COLLATION ") + QuoteName(c.name));
    return remade;
}

// A target that names an object made new by the script (a new table's column...).
bool NewObjectTarget(const PlanContext& ctx, const QString& target)
{
    // The trailing dot ends the match at the table name, so table T does not claim the columns of
    // a table whose name begins with T.
    for (const QString& t : ctx.newTables)
        if (target == QStringLiteral("TABLE ") + QuoteName(t) || target.startsWith(QStringLiteral("COLUMN ") + QuoteName(t) + QLatin1Char('.')))
            return true;
    return false;
}

} // namespace

void SetComments(PlanContext& ctx)
{
    const QMap<QString, QString> before = Comments(ctx.a);
    const QMap<QString, QString> after = Comments(ctx.b);
    // Which objects of the new side could carry a comment: asked only when a comment goes.
    bool commentGoes = false;
    // CommentTargets copies and walks the whole new schema, so it is built only when some comment
    // of a is missing from b.
    for (auto it = before.cbegin(); it != before.cend() && !commentGoes; ++it)
        commentGoes = !after.contains(it.key());
    const QSet<QString> targets = commentGoes ? CommentTargets(ctx.b) : QSet<QString>();
    const QSet<QString> remade = RemadeTargets(ctx);
    // A target absent from before yields an empty QString, which equals no statement, so new
    // comments are written here too.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value() || remade.contains(it.key()))
            ctx.plain(it.value());
    // Example: TABLE T has a comment in a and none in b. If T is still in b, its target is in
    // targets and the comment is set to NULL; if T is gone, nothing is written.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()) && targets.contains(it.key()) && !remade.contains(it.key())
            && !NewObjectTarget(ctx, it.key()))
            ctx.plain(DropCommentText(it.key()));
}
} // namespace ddl
