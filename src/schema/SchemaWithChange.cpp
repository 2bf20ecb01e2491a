/*
 * Works out the schema as it would stand after one change: a column renamed, dropped, retyped,
 * made NOT NULL or nullable, or given or stripped of a default, a domain retyped, or an object
 * dropped. It also works out what that change reaches. SchemaWithChange copies the current schema
 * into a ChangedSchema, checks that the target exists, and hands off to one planner. Each planner
 * reads names and the dependency graph from `current` and edits only `out.schema`. Into the result
 * it puts roots (the changed objects' keys), impact (each dependent and what happens to it),
 * refusals (reasons, gathered rather than stopping at the first) and trouble (a single error that
 * ends the plan). The lists are edited in place, so the lookups are rebuilt at the end.
 */
#include "SchemaWithChange.h"

#include "DdlWriter.h"
#include "RenameRewrite.h"
#include "SchemaGraph.h"
#include "platform/fb/SqlNames.h"

namespace ddl {

using fb::QuoteName;

namespace {

// A mutable scan, because Schema::table hands back only const pointers.
Table* MutableTable(Schema& s, const QString& name)
{
    for (Table& t : s.tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

Column* MutableColumn(Table& t, const QString& name)
{
    for (Column& c : t.columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

// The table and the column of a column's or a constraint's key (a table's name may hold dots).
QPair<QString, QString> SplitKey(const Schema& s, const QString& key)
{
    // Tries each dot from left to right, and the first prefix naming a table wins. For a column
    // key over "A.B.C" with a table "A.B", "A" is no table but "A.B" is, giving ("A.B", "C").
    // Without any such table, the first dot splits.
    const QString rest = NameOfGraphKey(key);
    for (qsizetype dot = rest.indexOf(QLatin1Char('.')); dot >= 0; dot = rest.indexOf(QLatin1Char('.'), dot + 1))
        if (s.table(rest.left(dot)))
            return {rest.left(dot), rest.mid(dot + 1)};
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    return {rest.left(dot), rest.mid(dot + 1)};
}

// Replaces every matching entry, so a name listed twice is renamed twice.
void Rename(QStringList& names, const QString& from, const QString& to)
{
    for (QString& n : names)
        if (n == from)
            n = to;
}

// The column under its new name wherever the structure names it.
void RenameInStructure(Schema& s, const ColumnRename& r)
{
    // The caller has already checked that the table and the column exist, so both pointers are
    // used unchecked.
    Table* t = MutableTable(s, r.table);
    MutableColumn(*t, r.from)->name = r.to;
    for (Table& other : s.tables) {
        // Foreign keys in any table that point at the renamed table get their referenced columns
        // renamed, a self-reference included. Only the own table's key and check column lists are
        // touched.
        for (Constraint& c : other.constraints) {
            if (other.name == r.table) {
                Rename(c.columns, r.from, r.to);
                Rename(c.checkColumns, r.from, r.to);
            }
            if (c.refTable == r.table)
                Rename(c.refColumns, r.from, r.to);
        }
        if (other.name == r.table)
            for (Index& i : other.indexes)
                Rename(i.columns, r.from, r.to);
    }
    // TYPE OF COLUMN parameters, column grants and recorded dependencies name the column by table
    // and field, so each follows the new name.
    for (Routine& routine : s.routines)
        for (QList<Parameter>* list : {&routine.inputs, &routine.outputs})
            for (Parameter& p : *list)
                if (p.relationName == r.table && p.fieldName == r.from)
                    p.fieldName = r.to;
    for (Privilege& p : s.privileges)
        if (p.object == r.table && p.field == r.from)
            p.field = r.to;
    for (Dependency& d : s.dependencies)
        if (d.dependedOn == r.table && d.field == r.from)
            d.field = r.to;
}

// Inputs first, then outputs; the rewrite receives them as input.locals.
QStringList ParameterNames(const Routine& r)
{
    QStringList names;
    for (const QList<Parameter>* list : {&r.inputs, &r.outputs})
        for (const Parameter& p : *list)
            names << p.name;
    return names;
}

// The text of one dependent in the changed schema, or null where it has none to rewrite.
QString* DependentText(Schema& s, const QString& key, RewriteInput& input)
{
    // An unknown kind falls to Database and so to the default case, giving null. The pointer
    // points into s, so it must be used before s's lists change. Each comma expression records the
    // rewrite kind and then returns the text.
    const std::optional<ObjectKind> kind = KindOfGraphKey(key);
    const QString name = NameOfGraphKey(key);
    switch (kind.value_or(ObjectKind::Database)) {
    case ObjectKind::View:
        for (View& v : s.views)
            if (v.name == name)
                return input.kind = RewriteKind::View, &v.source;
        break;
    case ObjectKind::Procedure:
    case ObjectKind::Function:
        for (Routine& r : s.routines)
            if (r.key() == key) {
                input.kind = RewriteKind::Routine;
                input.locals = ParameterNames(r);
                return &r.source;
            }
        break;
    case ObjectKind::PackageBody:
        for (Package& p : s.packages)
            if (p.name == name)
                return input.kind = RewriteKind::PackageBody, &p.body;
        break;
    case ObjectKind::Trigger:
        for (Trigger& t : s.triggers)
            if (t.name == name) {
                input.kind = RewriteKind::Trigger;
                input.ownTable = t.relation;
                return &t.source;
            }
        break;
    case ObjectKind::Domain:
        // A domain's text is its check; the same RewriteKind serves table check constraints below.
        if (s.domains.contains(name))
            return input.kind = RewriteKind::Check, &s.domains[name].check;
        break;
    case ObjectKind::Constraint: {
        const auto [table, constraint] = SplitKey(s, key);
        if (Table* t = MutableTable(s, table))
            for (Constraint& c : t->constraints)
                if (c.name == constraint && c.type == ConstraintType::Check) {
                    input.kind = RewriteKind::Check;
                    input.ownTable = table;
                    return &c.checkSource;
                }
        break;
    }
    case ObjectKind::Column: {
        const auto [table, column] = SplitKey(s, key);
        Table* t = MutableTable(s, table);
        Column* c = t ? MutableColumn(*t, column) : nullptr;
        // Only a computed column has text; a plain one has nothing to rewrite.
        if (c && !c->computed.isEmpty()) {
            input.kind = RewriteKind::Computed;
            input.ownTable = table;
            return &c->computed;
        }
        break;
    }
    case ObjectKind::Index:
        for (Table& t : s.tables)
            for (Index& i : t.indexes)
                if (i.name == name && !i.expression.isEmpty()) {
                    input.kind = RewriteKind::ExpressionIndex;
                    input.ownTable = t.name;
                    return &i.expression;
                }
        break;
    default: break;
    }
    return nullptr;
}

// True for a column-list index and for any non-check constraint. These name columns only in the
// structure lists, which RenameInStructure already updates, so they need no text rewrite. Any
// other key is false.
bool IsStructural(const Schema& s, const QString& key)
{
    if (IsGraphKeyOf(key, ObjectKind::Index)) {
        for (const Table& t : s.tables)
            for (const Index& i : t.indexes)
                if (i.name == NameOfGraphKey(key))
                    return i.expression.isEmpty();
    }
    if (IsGraphKeyOf(key, ObjectKind::Constraint)) {
        const auto [table, name] = SplitKey(s, key);
        if (const Table* t = s.table(table))
            for (const Constraint& c : t->constraints)
                if (c.name == name)
                    return c.type != ConstraintType::Check;
    }
    return false;
}

// Routines get their own wording, and everything else is dropped and made again. `rewritten` adds
// that the text changed too.
QString EffectOf(const QString& key, bool rewritten)
{
    QString effect;
    if (IsGraphKeyOf(key, ObjectKind::Procedure) || IsGraphKeyOf(key, ObjectKind::Function))
        effect = QStringLiteral("made a stand-in, then given its body back");
    else
        effect = QStringLiteral("dropped and made again");
    return rewritten ? effect + QStringLiteral(", its text rewritten") : effect;
}

void PlanRename(const Schema& current, const DependencyGraph& graph, const SchemaChange& change, ChangedSchema& out)
{
    const ColumnRename rename{change.object, change.column, change.newName};
    const Table* t = current.table(change.object);
    // A clash with an existing column ends the plan through trouble before anything is edited.
    if (t->column(change.newName)) {
        out.trouble = QStringLiteral("%1 has a column %2 already").arg(QuoteName(t->name), QuoteName(change.newName));
        return;
    }
    const QString key = ColumnKey(rename.table, rename.from);
    out.roots.insert(key);
    // reverseEdges gives only the direct readers of the column. They are the ones whose text must
    // change, while the full impact list below uses DependentsOf.
    const QStringList direct = graph.reverseEdges().value(key);
    // A refusal, not trouble, so the plan goes on and every other reason is reported too.
    if (!t->column(rename.from)->computed.isEmpty() && !direct.isEmpty())
        out.refusals << QStringLiteral("%1: a computed column that others read is not renamed this way").arg(ObjectOfKey(current, key));
    // The structure is renamed before the texts, so the texts are read out of out.schema while the
    // rewrite itself is given `current`.
    RenameInStructure(out.schema, rename);
    out.renames << rename;
    for (const QString& d : direct) {
        RewriteInput input;
        QString* text = DependentText(out.schema, d, input);
        if (!text) {
            // Structural dependents were already renamed in place and are passed over silently;
            // any other dependent without text cannot follow the rename.
            if (!IsStructural(current, d))
                out.refusals << QStringLiteral("%1: its text cannot be rewritten").arg(ObjectOfKey(current, d));
            continue;
        }
        input.text = *text;
        const RewriteOutcome rewritten = RewriteRename(current, rename, input);
        // A failed rewrite leaves the old text in place and records the rewriter's own reason.
        if (!rewritten.ok()) {
            out.refusals << QStringLiteral("%1: %2").arg(ObjectOfKey(current, d), rewritten.refusal);
            continue;
        }
        *text = rewritten.text;
    }
    // Texts that reach the column through dynamic SQL carry no recorded dependency.
    auto dynamic = [&](const QString& object, const QString& text) {
        if (DynamicSqlMayName(text, rename.from))
            out.refusals << QStringLiteral("%1: it runs dynamic SQL (EXECUTE STATEMENT) that may name %2")
                                .arg(object, QuoteName(rename.from));
    };
    // Every routine, trigger and package body of `current` is scanned, whether or not the graph
    // links it to the column.
    for (const Routine& r : current.routines)
        dynamic(ObjectOfKey(current, r.key()), r.source);
    for (const Trigger& tr : current.triggers)
        dynamic(ObjectOfKey(current, TriggerKey(tr.name)), tr.source);
    for (const Package& p : current.packages)
        dynamic(ObjectOfKey(current, GraphKey(ObjectKind::PackageBody, p.name)), p.body);
    for (const QString& d : DependentsOf(graph, {key}))
        out.impact << ImpactItem{d, ObjectOfKey(current, d), EffectOf(d, direct.contains(d) && !IsStructural(current, d))};
}

// Removes the objects of `keys` from `s`, with what is part of them.
void RemoveKeys(Schema& s, const QSet<QString>& keys)
{
    // Order matters here. Tables go first, and then the columns and constraints of the tables that
    // stay. The index filter builds its set only after constraints were removed, so an index owned
    // by a dropped constraint goes too, while a standalone index goes only when named.
    auto gone = [&](ObjectKind kind, const QString& name) { return keys.contains(GraphKey(kind, name)); };
    s.tables.removeIf([&](const Table& t) { return gone(ObjectKind::Table, t.name); });
    for (Table& t : s.tables) {
        t.columns.removeIf([&](const Column& c) { return keys.contains(ColumnKey(t.name, c.name)); });
        t.constraints.removeIf([&](const Constraint& c) { return keys.contains(ConstraintKey(t.name, c.name)); });
        QSet<QString> constraintIndexes;
        for (const Constraint& c : t.constraints)
            constraintIndexes.insert(c.index);
        t.indexes.removeIf([&](const Index& i) {
            return gone(ObjectKind::Index, i.name) || (!i.constraint.isEmpty() && !constraintIndexes.contains(i.name));
        });
    }
    s.views.removeIf([&](const View& v) { return gone(ObjectKind::View, v.name); });
    // Routines of a dropped package go with it even when their own keys were not listed.
    s.routines.removeIf([&](const Routine& r) {
        return keys.contains(r.key()) || (!r.package.isEmpty() && gone(ObjectKind::Package, r.package));
    });
    // Refreshes the lookups before the trigger filter below calls s.table and s.view.
    s.index();
    s.packages.removeIf([&](const Package& p) { return gone(ObjectKind::Package, p.name); });
    for (Package& p : s.packages)
        if (gone(ObjectKind::PackageBody, p.name))
            p.body.clear();
    s.triggers.removeIf([&](const Trigger& t) {
        // Besides named triggers, table triggers whose relation is now neither a table nor a view
        // go as well.
        return gone(ObjectKind::Trigger, t.name) || (!t.relation.isEmpty() && !s.table(t.relation) && !s.view(t.relation));
    });
    for (auto it = s.domains.begin(); it != s.domains.end();)
        it = gone(ObjectKind::Domain, it.key()) ? s.domains.erase(it) : std::next(it);
    s.sequences.removeIf([&](const Sequence& q) { return gone(ObjectKind::Sequence, q.name); });
    s.exceptions.removeIf([&](const DbException& e) { return gone(ObjectKind::Exception, e.name); });
    s.userCollations.removeIf([&](const Collation& c) { return gone(ObjectKind::Collation, c.name); });
    // Privileges are checked against the lookups, which must reflect every removal above.
    s.index();
    // Rights on what went.
    s.privileges.removeIf([&](const Privilege& p) {
        // A column grant goes when its table still exists but the column does not.
        if (!p.field.isEmpty() && s.table(p.object) && !s.table(p.object)->column(p.field))
            return true;
        // Rights granted to what went.
        switch (p.userType) {
        case CatalogueType::Procedure: if (!s.routine(RoutineKind::Procedure, p.user)) return true; break;
        case CatalogueType::Function: if (!s.routine(RoutineKind::Function, p.user)) return true; break;
        // A grantee recorded as a view is kept while either a view or a table of that name
        // remains.
        case CatalogueType::View: if (!s.view(p.user) && !s.table(p.user)) return true; break;
        case CatalogueType::Trigger:
            if (std::none_of(s.triggers.cbegin(), s.triggers.cend(), [&](const Trigger& t) { return t.name == p.user; }))
                return true;
            break;
        case CatalogueType::PackageHeader:
            if (std::none_of(s.packages.cbegin(), s.packages.cend(), [&](const Package& k) { return k.name == p.user; }))
                return true;
            break;
        default: break;
        }
        // Otherwise a grant survives only while its object is a table, view, unpackaged procedure
        // or function, domain, sequence, exception, package or role that remains.
        return !s.table(p.object) && !s.view(p.object) && !s.routine(RoutineKind::Procedure, p.object)
            && !s.routine(RoutineKind::Function, p.object) && !s.domains.contains(p.object)
            && std::none_of(s.sequences.cbegin(), s.sequences.cend(), [&](const Sequence& q) { return q.name == p.object; })
            && std::none_of(s.exceptions.cbegin(), s.exceptions.cend(), [&](const DbException& e) { return e.name == p.object; })
            && std::none_of(s.packages.cbegin(), s.packages.cend(), [&](const Package& k) { return k.name == p.object; })
            && std::none_of(s.roles.cbegin(), s.roles.cend(), [&](const Role& r) { return r.name == p.object; });
    });
}

// What belongs to the dropped object and goes with it without being asked: a table's
// columns, keys, indexes and triggers; a column's own keys and indexes.
bool PartOf(const Schema& s, const QString& key, const QString& root)
{
    // For a table root, the table has been found by DroppedKey, so s.table(table) below is not
    // null.
    if (IsGraphKeyOf(root, ObjectKind::Table)) {
        const QString table = NameOfGraphKey(root);
        if (IsGraphKeyOf(key, ObjectKind::Column) || IsGraphKeyOf(key, ObjectKind::Constraint))
            return SplitKey(s, key).first == table;
        if (IsGraphKeyOf(key, ObjectKind::Trigger)) {
            for (const Trigger& t : s.triggers)
                if (t.name == NameOfGraphKey(key))
                    return t.relation == table;
        }
        if (IsGraphKeyOf(key, ObjectKind::Index))
            for (const Index& i : s.table(table)->indexes)
                if (i.name == NameOfGraphKey(key))
                    return true;
        return false;
    }
    // For a column root, a key, unique or foreign key on the same table counts as a part, and so
    // does any column-list index among the column's dependents. Check constraints and expression
    // indexes are readers, not parts.
    if (IsGraphKeyOf(root, ObjectKind::Column)) {
        const QString table = SplitKey(s, root).first;
        if (IsGraphKeyOf(key, ObjectKind::Constraint))
            return SplitKey(s, key).first == table && IsStructural(s, key);
        if (IsGraphKeyOf(key, ObjectKind::Index))
            return IsStructural(s, key);
    }
    // Dropping a package takes its body with it.
    if (IsGraphKeyOf(root, ObjectKind::Package))
        return key == GraphKey(ObjectKind::PackageBody, NameOfGraphKey(root));
    return false;
}

void PlanDrop(const Schema& current, const DependencyGraph& graph, const QString& root, const ChangeOptions& options,
              ChangedSchema& out)
{
    out.roots.insert(root);
    QSet<QString> parts, readers;
    // Parts first: what needs only a part (a foreign key on the key of a dropped column) is a reader.
    const QSet<QString> all = DependentsOf(graph, {root});
    for (const QString& d : all)
        if (PartOf(current, d, root))
            parts.insert(d);
    for (const QString& d : all)
        if (!parts.contains(d))
            readers.insert(d);
    // Everything in `all` is removed from the resulting schema, so it shows the full drop even
    // while a refusal blocks it.
    QSet<QString> removed = parts + readers;
    removed.insert(root);
    // One refusal lists every reader, sorted, so the message is stable from run to run.
    if (!readers.isEmpty() && !options.dropDependents) {
        QStringList names;
        for (const QString& d : readers)
            names << ObjectOfKey(current, d);
        names.sort();
        out.refusals << QStringLiteral("%1 is used by %2; they go only when asked to go with it")
                            .arg(ObjectOfKey(current, root), names.join(QStringLiteral(", ")));
    }
    // Impact covers every dependent, including readers dropped only because they read the root.
    for (const QString& d : all)
        out.impact << ImpactItem{d, ObjectOfKey(current, d),
                                 parts.contains(d) ? QStringLiteral("dropped with it") : QStringLiteral("dropped (reads it)")};
    RemoveKeys(out.schema, removed);
}

QString DomainOrTypeError(const Schema& current, const SchemaChange& change, const Column& c, Column& n)
{
    // A domain name wins over a type. The column moves onto the domain and takes its type, default
    // and NOT NULL, and keeps its own column default.
    if (current.domains.contains(change.type)) {
        const Domain& d = current.domains[change.type];
        n.userDomain = true;
        n.source = d.name;
        n.type = d.type;
        n.sourceDefault = d.defaultSource;
        n.sourceNotNull = d.notNull;
        return QString();
    }
    QString error;
    // The type text is parsed with the column's character set, or the database default when none
    // is recorded.
    const int charset = c.type.charsetId >= 0 ? c.type.charsetId : current.defaultCharsetId;
    const std::optional<FieldType> type = ParseTypeText(current, change.type, charset, error);
    if (!type)
        return error;
    n.type = *type;
    // When the character set stays the same, the column's recorded collation is carried over.
    if (n.type.charsetId == c.type.charsetId && c.type.collationId >= 0)
        n.type.collationId = c.type.collationId;
    // Leaving a domain for a plain type drops what the column took from the domain's default and
    // NOT NULL.
    if (n.userDomain) {
        n.userDomain = false;
        n.sourceDefault.clear();
        n.sourceNotNull = false;
    }
    return QString();
}

// Firebird keeps a foreign key only between columns of one type: a new type for a
// column on either end of one is refused while the other end keeps its type.
void CheckForeignKeyPartners(const Schema& s, const QString& table, const Column& n, ChangedSchema& out)
{
    // Runs on out.schema, where `n` already has its new type, and compares type texts, so two
    // types that print alike pass. Positions pair up: columns[i] refers to refColumns[i]. As the
    // referenced end, the partner is t's referencing column; as the referencing end, it is the
    // column in refTable.
    const QString type = TypeText(s, n.type);
    for (const Table& t : s.tables)
        for (const Constraint& c : t.constraints) {
            if (c.type != ConstraintType::ForeignKey)
                continue;
            for (qsizetype i = 0; i < c.columns.size() && i < c.refColumns.size(); ++i) {
                const bool referenced = c.refTable == table && c.refColumns[i] == n.name;
                const bool referencing = t.name == table && c.columns[i] == n.name;
                const Table* other = s.table(referenced ? t.name : c.refTable);
                const Column* partner = !other ? nullptr : other->column(referenced ? c.columns[i] : c.refColumns[i]);
                if ((referenced || referencing) && partner && TypeText(s, partner->type) != type)
                    out.refusals << QStringLiteral("%1: it joins %2.%3 of type %4 to the column, which would be %5; "
                                                   "Firebird keeps a foreign key between columns of one type")
                                        .arg(ObjectOfKey(s, ConstraintKey(t.name, c.name)), QuoteName(other->name),
                                             QuoteName(partner->name), TypeText(s, partner->type), type);
            }
        }
}

void ChangeColumn(const Schema& current, const DependencyGraph& graph, const SchemaChange& change, ChangedSchema& out)
{
    const QString key = ColumnKey(change.object, change.column);
    // Both exist: SchemaWithChange checked the table and column before dispatching here.
    const Column& c = *current.table(change.object)->column(change.column);
    Column& n = *MutableColumn(*MutableTable(out.schema, change.object), change.column);
    switch (change.kind) {
    case ChangeKind::ColumnType:
        out.trouble = DomainOrTypeError(current, change, c, n);
        if (out.trouble.isEmpty())
            CheckForeignKeyPartners(out.schema, change.object, n, out);
        break;
    case ChangeKind::SetNotNull:
        // Sets both flags together. notNullName stays as it was, and DropNotNull clears it along
        // with the flags.
        n.notNullConstraint = n.columnNotNull = true;
        break;
    case ChangeKind::DropNotNull:
        n.notNullConstraint = n.columnNotNull = false;
        n.notNullName.clear();
        break;
    // Stored in the catalogue's own form, so a value of 0 becomes "DEFAULT 0".
    case ChangeKind::SetDefault: n.columnDefault = QStringLiteral("DEFAULT ") + change.value; break;
    case ChangeKind::DropDefault: n.columnDefault.clear(); break;
    default: break;
    }
    // The root is recorded even when trouble was set above.
    out.roots.insert(key);
    // Only a type change reaches dependents; defaults and nullability leave them as they are.
    if (change.kind == ChangeKind::ColumnType)
        for (const QString& d : DependentsOf(graph, {key}))
            out.impact << ImpactItem{d, ObjectOfKey(current, d), EffectOf(d, false)};
}

void ChangeDomain(const Schema& current, const DependencyGraph& graph, const SchemaChange& change, ChangedSchema& out)
{
    // SchemaWithChange checked that the domain exists before calling here.
    const Domain& d = current.domains[change.object];
    QString error;
    const std::optional<FieldType> type = ParseTypeText(current, change.type,
                                                        d.type.charsetId >= 0 ? d.type.charsetId : current.defaultCharsetId, error);
    if (!type) {
        out.trouble = error;
        return;
    }
    FieldType t = *type;
    // As with a column, the collation is kept when the parsed type keeps the domain's character
    // set.
    if (t.charsetId == d.type.charsetId && d.type.collationId >= 0)
        t.collationId = d.type.collationId;
    out.schema.domains[change.object].type = t;
    // Every column and parameter on the domain takes the new type too, so the changed schema
    // agrees with itself.
    for (Table& table : out.schema.tables)
        for (Column& c : table.columns)
            if (c.userDomain && c.source == change.object)
                c.type = t;
    for (Routine& r : out.schema.routines)
        for (QList<Parameter>* list : {&r.inputs, &r.outputs})
            for (Parameter& p : *list)
                if (p.userDomain && p.source == change.object)
                    p.type = t;
    const QString key = GraphKey(ObjectKind::Domain, change.object);
    out.roots.insert(key);
    for (const QString& dep : DependentsOf(graph, {key}))
        out.impact << ImpactItem{dep, ObjectOfKey(current, dep),
                                 IsGraphKeyOf(dep, ObjectKind::Column) ? QStringLiteral("takes the new type") : EffectOf(dep, false)};
}

// The graph key of a dropped object; empty when the schema has none of that name.
QString DroppedKey(const Schema& s, const SchemaChange& change)
{
    const QString& name = change.object;
    bool found = false;
    switch (change.objectKind) {
    case ObjectKind::Table: found = s.table(name); break;
    case ObjectKind::View: found = s.view(name); break;
    case ObjectKind::Procedure: found = s.routine(RoutineKind::Procedure, name); break;
    case ObjectKind::Function: found = s.routine(RoutineKind::Function, name); break;
    case ObjectKind::Domain: found = s.domains.contains(name); break;
    case ObjectKind::Package:
        found = std::any_of(s.packages.cbegin(), s.packages.cend(), [&](const Package& p) { return p.name == name; });
        break;
    case ObjectKind::Trigger:
        found = std::any_of(s.triggers.cbegin(), s.triggers.cend(), [&](const Trigger& t) { return t.name == name; });
        break;
    case ObjectKind::Sequence:
        found = std::any_of(s.sequences.cbegin(), s.sequences.cend(), [&](const Sequence& q) { return q.name == name; });
        break;
    case ObjectKind::Exception:
        found = std::any_of(s.exceptions.cbegin(), s.exceptions.cend(), [&](const DbException& e) { return e.name == name; });
        break;
    // Only an index of its own counts; one owned by a constraint is dropped through its
    // constraint.
    case ObjectKind::Index:
        for (const Table& t : s.tables)
            for (const Index& i : t.indexes)
                found = found || (i.name == name && i.constraint.isEmpty());
        break;
    case ObjectKind::Collation:
        found = std::any_of(s.userCollations.cbegin(), s.userCollations.cend(), [&](const Collation& c) { return c.name == name; });
        break;
    default: break;
    }
    return found ? GraphKey(change.objectKind, name) : QString();
}

} // namespace

// Display text for a key. An unknown kind returns the key unchanged, and columns and constraints
// show their table and name quoted separately.
QString ObjectOfKey(const Schema& schema, const QString& key)
{
    const std::optional<ObjectKind> kind = KindOfGraphKey(key);
    if (!kind)
        return key;
    if (*kind == ObjectKind::Column || *kind == ObjectKind::Constraint) {
        const auto [table, name] = SplitKey(schema, key);
        return QStringLiteral("%1 %2.%3").arg(DdlWord(*kind), QuoteName(table), QuoteName(name));
    }
    if (*kind == ObjectKind::Procedure || *kind == ObjectKind::Function) {
        const QString name = NameOfGraphKey(key);
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        // A dotted routine name that is no unpackaged routine of that exact name is read as
        // PKG.NAME and quoted in two parts, "PKG"."FN". A routine actually named with a dot stays
        // one quoted name.
        if (dot > 0 && !schema.routine(*kind == ObjectKind::Function ? RoutineKind::Function : RoutineKind::Procedure, name))
            return QStringLiteral("%1 %2.%3").arg(DdlWord(*kind), QuoteName(name.left(dot)), QuoteName(name.mid(dot + 1)));
    }
    return DdlWord(*kind) + QLatin1Char(' ') + QuoteName(NameOfGraphKey(key));
}

ChangedSchema SchemaWithChange(const Schema& current, const DependencyGraph& graph, const SchemaChange& change,
                               const ChangeOptions& options)
{
    ChangedSchema out;
    out.schema = current;
    // Every kind except DomainType and DropObject names a table column, including renames, column
    // drops and the ChangeColumn cases.
    const bool onColumn = change.kind != ChangeKind::DomainType && change.kind != ChangeKind::DropObject;
    const Table* table = onColumn ? current.table(change.object) : nullptr;
    // This check is what lets the planners dereference the table and column without testing them
    // again.
    if (onColumn && (!table || !table->column(change.column))) {
        out.trouble = table ? QStringLiteral("%1 has no column %2").arg(QuoteName(change.object), QuoteName(change.column))
                            : QStringLiteral("there is no table %1").arg(QuoteName(change.object));
        return out;
    }
    switch (change.kind) {
    case ChangeKind::RenameColumn: PlanRename(current, graph, change, out); break;
    case ChangeKind::DropColumn:
        PlanDrop(current, graph, ColumnKey(change.object, change.column), options, out);
        break;
    case ChangeKind::DomainType:
        if (!current.domains.contains(change.object))
            out.trouble = QStringLiteral("there is no domain %1").arg(QuoteName(change.object));
        else
            ChangeDomain(current, graph, change, out);
        break;
    case ChangeKind::DropObject: {
        const QString key = DroppedKey(current, change);
        if (key.isEmpty())
            out.trouble = QStringLiteral("there is no %1 %2").arg(KindDisplayName(change.objectKind), QuoteName(change.object));
        else
            PlanDrop(current, graph, key, options, out);
        break;
    }
    default: ChangeColumn(current, graph, change, out); break;
    }
    // The planners edited out.schema's lists in place, so the lookups are rebuilt before
    // returning.
    out.schema.index();
    return out;
}

} // namespace ddl
