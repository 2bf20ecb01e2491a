/*
 * Implements the state the planner's phases share: output of statements with a phase label,
 * questions about how tables and columns change, and name lookups on either side. Each side's
 * lookups are hash maps built once, holding pointers into that side's schema lists, so both
 * schemas must outlive the context and stay unchanged while it is used.
 */
#include "PlanContext.h"

#include "SchemaKinds.h"
#include "DdlWriter.h"
#include "SchemaGraph.h"

#include <utility>

namespace ddl {

PlanContext::Lookups::Lookups(const Schema& s)
    : packages(s.packages), triggers(s.triggers), sequences(s.sequences), exceptions(s.exceptions),
      collations(s.userCollations), charsets(s.charsetSettings), filters(s.filters), roles(s.roles)
{
}

PlanContext::PlanContext(const Schema& from, const Schema& to, const DependencyGraph& fromGraph,
                         const DependencyGraph& toGraph)
    : a(from), b(to), ga(fromGraph), gb(toGraph), m_la(from), m_lb(to)
{
}

// ---------------------------------------------------------------- output

void PlanContext::beginPhase(const QString& name) { m_phase = name; }

void PlanContext::append(ScriptStatement statement)
{
    // std::exchange hands the pending phase name to this statement and clears it, so only a
    // phase's first statement carries the name; commit bypasses this and leaves the name pending.
    statement.phase = std::exchange(m_phase, QString());
    out << statement;
}

void PlanContext::plain(const QString& text)
{
    // Empty text is dropped, so callers may pass a writer's empty result unchecked.
    if (!text.isEmpty())
        append(ScriptStatement{text, false});
}

void PlanContext::psql(const QString& text) { append(ScriptStatement{text, true}); }

void PlanContext::add(const QList<ScriptStatement>& statements)
{
    for (const ScriptStatement& s : statements)
        append(s);
}

void PlanContext::commit()
{
    // Writes no COMMIT into an empty script and never two in a row.
    if (out.isEmpty() || out.last().text != QLatin1String("COMMIT;"))
        out << ScriptStatement{QStringLiteral("COMMIT;"), false};
}

void PlanContext::hazard(const QString& object, const QString& reason) { hazards << Hazard{object, reason}; }

void PlanContext::dropColumn(const QString& table, const QString& column)
{
    plain(DropColumnText(table, column));
    // order[table] creates an empty list for a table not yet tracked.
    order[table].removeOne(column);
}

void PlanContext::renameColumn(const ColumnRename& rename)
{
    renamedTo.insert(ColumnKey(rename.table, rename.from), rename.to);
    renamedFrom.insert(ColumnKey(rename.table, rename.to));
}

// ---------------------------------------------------------------- questions

bool PlanContext::tableKept(const QString& name) const
{
    return a.table(name) && b.table(name) && !recreatedTables.contains(name);
}

bool PlanContext::domainRecreated(const QString& name) const { return recreatedDomains.contains(name); }

bool PlanContext::copiesColumns(const Table& t) const
{
    for (const Column& c : t.columns) {
        const ColumnChange change = columnPlans.value(ColumnKey(t.name, c.name)).change;
        if (change == ColumnChange::Rebuild || change == ColumnChange::ComputedToStored)
            return true;
    }
    return false;
}

qsizetype PlanContext::tableDot(const QString& key) const
{
    // Tries each dot from the left until the text between "C:" and that dot names a table on
    // either side. For C:A.B.X with table A.B, the dot at 3 gives A, which is no table, and the
    // dot at 5 gives A.B. Without a match it falls back to the first dot.
    for (qsizetype dot = key.indexOf(QLatin1Char('.')); dot >= 0; dot = key.indexOf(QLatin1Char('.'), dot + 1))
        if (a.table(key.mid(2, dot - 2)) || b.table(key.mid(2, dot - 2)))
            return dot;
    return key.indexOf(QLatin1Char('.'));
}

QPair<const Table*, const Constraint*> PlanContext::constraintByKey(const QString& key) const
{
    // Searches the old side only; the prefix test skips other tables' constraints.
    for (const Table& t : a.tables)
        if (key.startsWith(GraphKey(ObjectKind::Constraint, t.name) + QLatin1Char('.')))
            for (const Constraint& c : t.constraints)
                if (key == ConstraintKey(t.name, c.name))
                    return {&t, &c};
    return {nullptr, nullptr};
}

QString PlanContext::temporaryName(const Table& t)
{
    const Table* other = b.table(t.name);
    // Counts up from RELVANE$1, skipping names the table or its namesake on b has and names
    // already handed out for this table, so two rebuilds of one table get different columns; with
    // RELVANE$1 taken it returns RELVANE$2.
    for (int i = 1;; ++i) {
        const QString name = QStringLiteral("RELVANE$%1").arg(i);
        if (t.column(name) || (other && other->column(name)) || temporaries.contains(t.name + QLatin1Char('.') + name))
            continue;
        temporaries.insert(t.name + QLatin1Char('.') + name);
        return name;
    }
}

// ---------------------------------------------------------------- lookups

const Index* PlanContext::index(const Table& t, const QString& name)
{
    for (const Index& i : t.indexes)
        if (i.name == name)
            return &i;
    return nullptr;
}

QList<Index> PlanContext::allIndexes(const Schema& s)
{
    QList<Index> out;
    for (const Table& t : s.tables)
        out << t.indexes;
    return out;
}

const Routine* PlanContext::routineByKey(const Schema& s, const QString& key)
{
    // Any key that is not a function key is looked up as a procedure.
    const RoutineKind kind = IsGraphKeyOf(key, ObjectKind::Function) ? RoutineKind::Function : RoutineKind::Procedure;
    return s.routine(kind, NameOfGraphKey(key));
}

} // namespace ddl
