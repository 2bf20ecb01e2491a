#include "SchemaCompare.h"

#include "DdlWriter.h"
#include "platform/fb/SqlNames.h"

#include <QHash>
#include <QMap>

namespace ddl {

using fb::QuoteName;

namespace {

// One object of a schema as the compare sees it: its kind, the name it is matched by,
// and the DDL that makes it.
struct Entry {
    int order = 0;
    QString kind;
    QString name;
    QString definition;
};

QString Joined(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

QString ColumnList(const QStringList& columns)
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QuoteName(c);
    return quoted.join(QStringLiteral(", "));
}

} // namespace

QString ConstraintIdentity(const Constraint& c)
{
    if (!IsGeneratedConstraintName(c.name))
        return QuoteName(c.name);
    if (c.type == QLatin1String("CHECK"))
        return QStringLiteral("<%1>").arg(c.checkSource);
    if (c.type == QLatin1String("FOREIGN KEY"))
        return QStringLiteral("<FOREIGN KEY (%1) REFERENCES %2 (%3)>")
            .arg(ColumnList(c.columns), QuoteName(c.refTable), ColumnList(c.refColumns));
    return QStringLiteral("<%1 (%2)>").arg(c.type, ColumnList(c.columns));
}

QString TableHead(const Table& t)
{
    return CreateTableHead(t) + OnCommitClause(t);
}

namespace {

// A column's place: its number among the columns that the other side's table of the
// same name has too, so that a column dropped or added elsewhere moves no other.
QList<Entry> Entries(const Schema& s, const Schema& other)
{
    QList<Entry> out;
    auto add = [&](int order, const char* kind, const QString& name, const QString& definition) {
        out << Entry{order, QLatin1String(kind), name, definition};
    };
    for (const Role& r : s.roles)
        add(0, "ROLE", QuoteName(r.name), RoleStatement(r));
    for (const Collation& c : s.userCollations)
        add(1, "COLLATION", QuoteName(c.name), CollationStatement(s, c));
    for (const CharsetSetting& c : s.charsetSettings)
        if (!c.defaultCollation.isEmpty())
            add(2, "CHARACTER SET", QuoteName(c.name), CharsetStatement(c));
    for (const Domain& d : s.domains) {
        Domain plain = d;
        plain.description.clear();
        add(3, "DOMAIN", QuoteName(d.name), Joined(DomainStatements(s, plain)));
    }
    for (const Sequence& q : s.sequences)
        add(4, "SEQUENCE", QuoteName(q.name), SequenceStatement(q));
    for (const DbException& e : s.exceptions)
        add(5, "EXCEPTION", QuoteName(e.name), ExceptionStatement(e));
    for (const BlobFilter& f : s.filters)
        add(6, "FILTER", QuoteName(f.name), FilterStatement(f));
    for (const Routine& r : s.routines)
        if (r.legacy)
            add(7, "EXTERNAL FUNCTION", QuoteName(r.name), RoutineStatement(s, r, RoutineForm::Create));
    for (const Table& t : s.tables) {
        add(8, "TABLE", QuoteName(t.name), TableHead(t));
        const Table* counterpart = other.table(t.name);
        int place = 0;
        for (const Column& c : t.columns) {
            if (!counterpart || counterpart->column(c.name))
                ++place;
            add(9, "COLUMN", QuoteName(t.name) + QLatin1Char('.') + QuoteName(c.name),
                ColumnDefinition(s, c) + QStringLiteral(" /* position %1 */").arg(place));
        }
        for (const Constraint& c : t.constraints)
            add(10, "CONSTRAINT", QuoteName(t.name) + QLatin1Char('.') + ConstraintIdentity(c), ConstraintStatement(t, c));
        for (const Index& i : t.indexes)
            if (i.constraint.isEmpty())
                add(11, "INDEX", QuoteName(i.name), Joined(IndexStatements(t, i)));
    }
    for (const View& v : s.views)
        add(12, "VIEW", QuoteName(v.name), ViewStatement(v));
    for (const Routine& r : s.routines)
        if (!r.legacy && r.package.isEmpty())
            add(r.kind == RoutineKind::Procedure ? 13 : 14, r.kind == RoutineKind::Procedure ? "PROCEDURE" : "FUNCTION",
                QuoteName(r.name), RoutineStatement(s, r, RoutineForm::Create));
    for (const Package& p : s.packages) {
        add(15, "PACKAGE", QuoteName(p.name), PackageHeaderStatement(p));
        if (!p.body.isEmpty())
            add(16, "PACKAGE BODY", QuoteName(p.name), PackageBodyStatement(p));
    }
    for (const Trigger& t : s.triggers)
        add(17, "TRIGGER", QuoteName(t.name), TriggerStatement(t));
    // A comment is matched by what it is on.
    QStringList comments;
    for (const Table& t : s.tables)
        comments << CommentStatements(t);
    comments << OtherCommentStatements(s);
    for (const Trigger& t : s.triggers)
        comments << TriggerCommentStatements(t);
    for (const QString& c : comments) {
        const qsizetype is = c.indexOf(QStringLiteral(" IS "));
        add(18, "COMMENT", c.mid(11, is - 11), c);
    }
    QList<const Privilege*> privileges;
    for (const Privilege& p : s.privileges)
        privileges << &p;
    for (const QString& g : GrantStatements(s, privileges))
        add(19, "GRANT", g.chopped(1), g);
    return out;
}

} // namespace

QString DiffKindText(DiffKind kind)
{
    switch (kind) {
    case DiffKind::Added: return QStringLiteral("added");
    case DiffKind::Removed: return QStringLiteral("removed");
    default: return QStringLiteral("changed");
    }
}

bool SameDefaultCharset(const Schema& older, const Schema& newer)
{
    return older.defaultCharsetId == newer.defaultCharsetId;
}

Schema WithCharsetsSpelledOut(const Schema& schema)
{
    Schema spelled = schema;
    spelled.defaultCharsetId = -2; // no character set is the default
    return spelled;
}

namespace {

// Calls `f` on every text of the schema that holds source code.
template <typename S, typename F>
void ForEachSource(S& s, F&& f)
{
    for (auto& d : s.domains) {
        f(d.defaultSource);
        f(d.check);
    }
    for (auto& t : s.tables) {
        for (auto& c : t.columns) {
            f(c.computed);
            f(c.columnDefault);
            f(c.sourceDefault);
        }
        for (auto& c : t.constraints)
            f(c.checkSource);
        for (auto& i : t.indexes)
            f(i.expression);
    }
    for (auto& v : s.views)
        f(v.source);
    for (auto& r : s.routines) {
        f(r.source);
        for (auto* list : {&r.inputs, &r.outputs})
            for (auto& p : *list)
                f(p.defaultSource);
    }
    for (auto& p : s.packages) {
        f(p.header);
        f(p.body);
    }
    for (auto& t : s.triggers)
        f(t.source);
}

} // namespace

Schema WithLineEndsMadeEqual(const Schema& schema)
{
    bool carriageReturn = false;
    ForEachSource(schema, [&carriageReturn](const QString& text) {
        carriageReturn = carriageReturn || text.contains(QLatin1Char('\r'));
    });
    if (!carriageReturn)
        return schema;
    Schema made = schema;
    ForEachSource(made, [](QString& text) {
        if (text.contains(QLatin1Char('\r')))
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    });
    made.index();
    return made;
}

QString DefaultCharsetStatement(const Schema& schema)
{
    return QStringLiteral("ALTER DATABASE SET DEFAULT CHARACTER SET %1;")
        .arg(QuoteName(schema.charsets.value(schema.defaultCharsetId, QStringLiteral("NONE"))));
}

QList<Difference> CompareSchemas(const Schema& older, const Schema& newer)
{
    if (!SameDefaultCharset(older, newer)) {
        QList<Difference> out{Difference{QStringLiteral("DATABASE"), QStringLiteral("DEFAULT CHARACTER SET"),
                                         DiffKind::Changed, DefaultCharsetStatement(older), DefaultCharsetStatement(newer)}};
        out << CompareSchemas(WithCharsetsSpelledOut(older), WithCharsetsSpelledOut(newer));
        return out;
    }
    const Schema olderMade = WithLineEndsMadeEqual(older);
    const Schema newerMade = WithLineEndsMadeEqual(newer);
    // By kind and name; a name found twice in one kind keeps its first definition.
    QMap<QPair<int, QString>, Entry> before;
    QMap<QPair<int, QString>, Entry> after;
    for (const Entry& e : Entries(olderMade, newerMade))
        if (!before.contains({e.order, e.name}))
            before.insert({e.order, e.name}, e);
    for (const Entry& e : Entries(newerMade, olderMade))
        if (!after.contains({e.order, e.name}))
            after.insert({e.order, e.name}, e);
    QMap<QPair<int, QString>, Difference> differences;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto other = after.constFind(it.key());
        if (other == after.cend())
            differences.insert(it.key(), Difference{it->kind, it->name, DiffKind::Removed, it->definition, QString()});
        else if (other->definition != it->definition)
            differences.insert(it.key(), Difference{it->kind, it->name, DiffKind::Changed, it->definition, other->definition});
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()))
            differences.insert(it.key(), Difference{it->kind, it->name, DiffKind::Added, QString(), it->definition});
    return differences.values();
}

} // namespace ddl
