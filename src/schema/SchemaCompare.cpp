/*
 * Computes the object-by-object difference between two schemas by turning each side into Entries
 * (kind, identity name, creating DDL) and comparing the two sets keyed by kind order and name.
 * CompareSchemas first deals with a differing default character set by reporting it once and
 * recursing on spelled-out copies. It then normalises CRLF line ends in every source text through
 * ForEachSource before building entries. Entries reads the other schema only to number column
 * positions. Because results sit in a QMap keyed by (compareOrder, name), the output comes sorted
 * by kind order and then by name.
 */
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
    // compareOrder from Kind() is the first half of every map key, so it decides both which
    // entries can pair and where a kind appears in the output.
    ObjectKind kind = ObjectKind::Table;
    QString name;
    QString definition;
    int order() const { return Kind(kind).compareOrder; }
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
    // A named constraint matches by its quoted name. A generated name matches by content, so two
    // databases whose made-up INTEG names differ still pair the same constraint, e.g. an unnamed
    // unique on A, B gives "<UNIQUE (A, B)>" on both sides.
    if (!IsGeneratedConstraintName(c.name))
        return QuoteName(c.name);
    if (c.type == ConstraintType::Check)
        return QStringLiteral("<%1>").arg(c.checkSource);
    if (c.type == ConstraintType::ForeignKey)
        return QStringLiteral("<FOREIGN KEY (%1) REFERENCES %2 (%3)>")
            .arg(ColumnList(c.columns), QuoteName(c.refTable), ColumnList(c.refColumns));
    return QStringLiteral("<%1 (%2)>").arg(ConstraintTypeText(c.type), ColumnList(c.columns));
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
    auto add = [&](ObjectKind kind, const QString& name, const QString& definition) {
        out << Entry{kind, name, definition};
    };
    for (const Role& r : s.roles)
        add(ObjectKind::Role, QuoteName(r.name), RoleStatement(r));
    for (const Collation& c : s.userCollations)
        add(ObjectKind::Collation, QuoteName(c.name), CollationStatement(s, c));
    for (const CharsetSetting& c : s.charsetSettings)
        if (!c.defaultCollation.isEmpty())
            add(ObjectKind::CharacterSet, QuoteName(c.name), CharsetStatement(c));
    for (const Domain& d : s.domains) {
        // The description is cleared so that a change to it alone does not change the domain's
        // definition text.
        Domain plain = d;
        plain.description.clear();
        add(ObjectKind::Domain, QuoteName(d.name), Joined(DomainStatements(s, plain)));
    }
    for (const Sequence& q : s.sequences)
        add(ObjectKind::Sequence, QuoteName(q.name), SequenceStatement(q));
    for (const DbException& e : s.exceptions)
        add(ObjectKind::Exception, QuoteName(e.name), ExceptionStatement(e));
    for (const BlobFilter& f : s.filters)
        add(ObjectKind::Filter, QuoteName(f.name), FilterStatement(f));
    // Legacy routines enter here as external functions. Standalone routines follow after the
    // views, and packaged ones appear only through their package's header and body.
    for (const Routine& r : s.routines)
        if (r.legacy)
            add(ObjectKind::ExternalFunction, QuoteName(r.name), RoutineStatement(s, r, RoutineForm::Create));
    for (const Table& t : s.tables) {
        add(ObjectKind::Table, QuoteName(t.name), TableHead(t));
        const Table* counterpart = other.table(t.name);
        // Worked example: this side's table has A, B, C and the other side's has A, C. A gets
        // place 1, B stays at 1 and C gets 2, so C's position matches the other side's. With no
        // counterpart table every column counts.
        int place = 0;
        for (const Column& c : t.columns) {
            if (!counterpart || counterpart->column(c.name))
                ++place;
            add(ObjectKind::Column, QuoteName(t.name) + QLatin1Char('.') + QuoteName(c.name),
                ColumnDefinition(s, c) + QStringLiteral(" /* position %1 */").arg(place));
        }
        for (const Constraint& c : t.constraints)
            add(ObjectKind::Constraint, QuoteName(t.name) + QLatin1Char('.') + ConstraintIdentity(c), ConstraintStatement(t, c));
        for (const Index& i : t.indexes)
            if (i.constraint.isEmpty())
                add(ObjectKind::Index, QuoteName(i.name), Joined(IndexStatements(t, i)));
    }
    for (const View& v : s.views)
        add(ObjectKind::View, QuoteName(v.name), ViewStatement(v));
    for (const Routine& r : s.routines)
        if (!r.legacy && r.package.isEmpty())
            add(r.kind == RoutineKind::Procedure ? ObjectKind::Procedure : ObjectKind::Function, QuoteName(r.name),
                RoutineStatement(s, r, RoutineForm::Create));
    for (const Package& p : s.packages) {
        add(ObjectKind::Package, QuoteName(p.name), PackageHeaderStatement(p));
        // A package with an empty body yields no body entry, so a body added or removed shows as
        // its own difference.
        if (!p.body.isEmpty())
            add(ObjectKind::PackageBody, QuoteName(p.name), PackageBodyStatement(p));
    }
    for (const Trigger& t : s.triggers)
        add(ObjectKind::Trigger, QuoteName(t.name), TriggerStatement(t));
    // A comment is matched by what it is on.
    QStringList comments;
    for (const Table& t : s.tables)
        comments << CommentStatements(t);
    comments << OtherCommentStatements(s);
    for (const Trigger& t : s.triggers)
        comments << TriggerCommentStatements(t);
    static const QString commentOn = QStringLiteral("COMMENT ON ");
    for (const QString& c : comments) {
        // The key is the text between "COMMENT ON " and " IS ", e.g. "COMMENT ON TABLE T IS 'x';"
        // is keyed "TABLE T". Two comments on the same object therefore pair and show as changed.
        const qsizetype is = c.indexOf(QStringLiteral(" IS "));
        add(ObjectKind::Comment, c.mid(commentOn.size(), is - commentOn.size()), c);
    }
    QList<const Privilege*> privileges;
    for (const Privilege& p : s.privileges)
        privileges << &p;
    for (const QString& g : GrantStatements(s, privileges))
        add(ObjectKind::Grant, g.chopped(1), g);
    return out;
}

} // namespace

QString DiffKindText(DiffKind kind)
{
    switch (kind) {
    case DiffKind::Added: return QStringLiteral("added");
    case DiffKind::Removed: return QStringLiteral("removed");
    // Reached only for Changed.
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
    // A read-only first pass, so a schema without any CR is returned as it is and its texts are
    // not rewritten.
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
    // The copy's index() is run again after its texts change, before Entries looks tables and
    // columns up in it.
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
        // The default character set difference comes first. The rest is compared on copies that
        // both carry -2, so the recursive call sees equal defaults and does not recurse again.
        QList<Difference> out{Difference{DdlWord(ObjectKind::Database), QStringLiteral("DEFAULT CHARACTER SET"),
                                         DiffKind::Changed, DefaultCharsetStatement(older), DefaultCharsetStatement(newer)}};
        out << CompareSchemas(WithCharsetsSpelledOut(older), WithCharsetsSpelledOut(newer));
        return out;
    }
    const Schema olderMade = WithLineEndsMadeEqual(older);
    const Schema newerMade = WithLineEndsMadeEqual(newer);
    // By kind and name; a name found twice in one kind keeps its first definition.
    QMap<QPair<int, QString>, Entry> before;
    QMap<QPair<int, QString>, Entry> after;
    // Each side is built with the other side passed in, so column places are counted against the
    // columns both tables share.
    for (const Entry& e : Entries(olderMade, newerMade))
        if (!before.contains({e.order(), e.name}))
            before.insert({e.order(), e.name}, e);
    for (const Entry& e : Entries(newerMade, olderMade))
        if (!after.contains({e.order(), e.name}))
            after.insert({e.order(), e.name}, e);
    QMap<QPair<int, QString>, Difference> differences;
    // A key missing from the newer side is removed; a key present on both sides with a different
    // DDL text is changed; equal texts yield nothing.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto other = after.constFind(it.key());
        if (other == after.cend())
            differences.insert(it.key(), Difference{DdlWord(it->kind), it->name, DiffKind::Removed, it->definition, QString()});
        else if (other->definition != it->definition)
            differences.insert(it.key(), Difference{DdlWord(it->kind), it->name, DiffKind::Changed, it->definition, other->definition});
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()))
            differences.insert(it.key(), Difference{DdlWord(it->kind), it->name, DiffKind::Added, QString(), it->definition});
    // values() follows key order: compareOrder first, then the quoted name compared as a plain
    // QString.
    return differences.values();
}

} // namespace ddl
