/*
 * Name lookups and small queries over the plain schema values, plus tests for the names Firebird
 * makes up. Schema keeps three hash maps from a table's or view's name, or a routine's key, to its
 * position in the matching list. index() rebuilds them, and each lookup checks the hit against the
 * list before using it, falling back to a scan. So a map left stale by later edits costs only
 * speed, never a wrong answer.
 */
#include "SchemaTypes.h"

#include "SchemaKinds.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace ddl {

// Linear search that returns the first column of that name. The pointer points into columns, so it
// holds only while that list is left unchanged.
const Column* Table::column(const QString& name) const
{
    for (const Column& c : columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

// Procedures and functions get different kinds in the key, so a procedure and a function of one
// name never collide.
QString Routine::key() const
{
    return GraphKey(kind == RoutineKind::Procedure ? ObjectKind::Procedure : ObjectKind::Function, qualifiedName());
}

QString Routine::qualifiedName() const
{
    return package.isEmpty() ? name : package + QLatin1Char('.') + name;
}

// Masks the two bits the header's note names. For example, 8192 + 1 = 8193 gives 8193 & 0x6000 =
// 0x2000, a database trigger; a table trigger below 8192 has neither bit and passes neither test.
bool Trigger::isDatabaseTrigger() const { return (type & 0x6000) == 0x2000; }

bool Trigger::isDdlTrigger() const { return (type & 0x6000) == 0x4000; }

// The hit counts only when its position is still inside the list and the entry there still has
// that name.
const Table* Schema::table(const QString& name) const
{
    // The lookup is a shortcut only: after the list changed, it is checked and passed by.
    const auto it = m_tableAt.constFind(name);
    if (it != m_tableAt.cend() && *it < tables.size() && tables[*it].name == name)
        return &tables[*it];
    for (const Table& t : tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

const View* Schema::view(const QString& name) const
{
    const auto it = m_viewAt.constFind(name);
    if (it != m_viewAt.cend() && *it < views.size() && views[*it].name == name)
        return &views[*it];
    for (const View& v : views)
        if (v.name == name)
            return &v;
    return nullptr;
}

// Builds a throwaway Routine only to reuse key(), so the map and the fallback scan compare exactly
// what index() stored.
const Routine* Schema::routine(RoutineKind kind, const QString& name, const QString& package) const
{
    Routine probe;
    probe.kind = kind;
    probe.name = name;
    probe.package = package;
    const QString key = probe.key();
    const auto it = m_routineAt.constFind(key);
    if (it != m_routineAt.cend() && *it < routines.size() && routines[*it].key() == key)
        return &routines[*it];
    for (const Routine& r : routines)
        if (r.key() == key)
            return &r;
    return nullptr;
}

// An empty list means every table. The set drops duplicates, and columns on generated field
// sources are skipped.
QStringList Schema::domainsUsedBy(const QStringList& tableNames) const
{
    QSet<QString> used;
    for (const Table& t : tables) {
        if (!tableNames.isEmpty() && !tableNames.contains(t.name))
            continue;
        for (const Column& c : t.columns)
            if (c.userDomain)
                used.insert(c.source);
    }
    QStringList names(used.begin(), used.end());
    names.sort();
    return names;
}

// stable_sort keeps the scan order among equal keys, and equal positions are ordered by name.
QList<const Trigger*> Schema::triggersOf(const QString& relation) const
{
    QList<const Trigger*> out;
    for (const Trigger& t : triggers)
        if (t.relation == relation)
            out << &t;
    std::stable_sort(out.begin(), out.end(), [](const Trigger* a, const Trigger* b) {
        return a->position != b->position ? a->position < b->position : a->name < b->name;
    });
    return out;
}

// Grants of kind M are left out, and so are grants on an object whose name begins SQL$.
QList<const Privilege*> Schema::privilegesOn(const QString& object) const
{
    QList<const Privilege*> out;
    for (const Privilege& p : privileges)
        if (p.object == object && p.privilege != QLatin1Char('M') && !p.object.startsWith(QLatin1String("SQL$")))
            out << &p;
    return out;
}

// With duplicate names, a later entry overwrites an earlier one. The shortcut then finds the last
// of them, while the fallback scan would find the first.
void Schema::index()
{
    m_tableAt.clear();
    m_viewAt.clear();
    m_routineAt.clear();
    for (qsizetype i = 0; i < tables.size(); ++i)
        m_tableAt.insert(tables[i].name, i);
    for (qsizetype i = 0; i < views.size(); ++i)
        m_viewAt.insert(views[i].name, i);
    for (qsizetype i = 0; i < routines.size(); ++i)
        m_routineAt.insert(routines[i].key(), i);
}

// INTEG_12 matches; INTEG_ and INTEG_A1 do not.
bool IsGeneratedConstraintName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^INTEG_\\d+$"));
    return pattern.match(name).hasMatch();
}

// Matches RDB$7, RDB$PRIMARY7 and RDB$FOREIGN7, with digits required at the end.
bool IsGeneratedIndexName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^RDB\\$(PRIMARY|FOREIGN)?\\d+$"));
    return pattern.match(name).hasMatch();
}

// Only RDB$ followed by digits, so RDB$PRIMARY1 is not a field name here.
bool IsGeneratedFieldName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^RDB\\$\\d+$"));
    return pattern.match(name).hasMatch();
}

} // namespace ddl
