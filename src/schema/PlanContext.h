#pragma once
// What the migration planner's phases share: both sides with their dependency graphs,
// what matching found on them, how each column changes, the columns of each table as
// the script leaves them so far, and the statements, hazards and data checks so far.
// The phases (PlanMatching, PlanDrops, PlanObjects, PlanColumns, PlanCreates,
// PlanComments, PlanGrants) read and grow it in the order MigrationPlanner.cpp lists.
// Keys are those of SchemaGraph ("R:T", "C:T.C", "V:V", "K:T.NAME", ...).

#include "DataChecks.h"
#include "DependencyGraph.h"
#include "MigrationPlanner.h"
#include "SchemaScript.h"
#include "SchemaTypes.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>

namespace ddl {

// How one column of a table kept on both sides changes.
enum class ColumnChange {
    None,
    InPlace,           // ALTER COLUMN ... TYPE
    Rebuild,           // through a temporary column that keeps the values
    ComputedToStored,  // a rebuild that keeps the computed values
    StoredToComputed,  // the values go
    ComputedChanged,   // dropped with the dependents, made again
    DomainFollows,     // its domain's type changes in place; the dependents are made again
    Renamed,           // ALTER ... TO the new side's name; the dependents are made again
};

struct ColumnPlan {
    ColumnChange change = ColumnChange::None;
    QString temporary; // the rebuild's temporary column
    bool hazard = false;
};

// Objects of one kind by name, on one side.
template <typename T>
class ByName {
public:
    explicit ByName(const QList<T>& list)
    {
        for (const T& x : list)
            m_at.insert(x.name, &x);
    }
    const T* operator()(const QString& name) const { return m_at.value(name); }

private:
    QHash<QString, const T*> m_at;
};

class PlanContext {
public:
    // `from` is the side the script starts from, `to` the side it makes.
    PlanContext(const Schema& from, const Schema& to, const DependencyGraph& fromGraph, const DependencyGraph& toGraph);

    const Schema& a;
    const Schema& b;
    const DependencyGraph& ga;
    const DependencyGraph& gb;

    // ---- what the script holds so far

    // The phase that runs now: its name goes with the next statement that is not a
    // COMMIT, so that a phase without statements leaves nothing in the script.
    void beginPhase(const QString& name);
    void plain(const QString& text); // nothing for an empty text
    void psql(const QString& text);
    void add(const QList<ScriptStatement>& statements);
    // COMMIT, unless the script is empty or ends with one.
    void commit();
    void hazard(const QString& object, const QString& reason);
    // ALTER TABLE ... DROP a column, which leaves the table's column order.
    void dropColumn(const QString& table, const QString& column);
    // A column of `a` that `b` has under another name.
    void renameColumn(const ColumnRename& rename);

    QList<ScriptStatement> out;
    QList<Hazard> hazards;
    QList<DataCheck> checks;

    // ---- what matching and the phases found

    QSet<QString> recreatedTables;
    QHash<QString, QString> constraintTo;   // old key -> new key, for constraints kept by identity
    QHash<QString, QString> constraintFrom; // new key -> old key
    QSet<QString> roots;                    // old keys of what changes or goes
    QSet<QString> changedConstraints;       // old keys of constraints whose definition changes
    QSet<QString> going;                    // the roots and what depends on them
    QStringList dropOrder;                  // what goes or changes its body, each after what it needs
    QSet<QString> bodyChanged;              // routines and package bodies whose text alone changed
    QSet<QString> changedLegacy;            // external functions dropped and declared again or gone
    QSet<QString> droppedRoutines;
    QSet<QString> standIns;
    QSet<QString> droppedTriggers;
    QSet<QString> activation;               // own indexes whose state alone changes
    QSet<QString> alteredDomainTypes;
    QSet<QString> recreatedDomains;
    QHash<QString, ColumnPlan> columnPlans;
    QSet<QString> droppedColumns;
    QSet<QString> goneComputed;             // computed columns dropped with the dependents
    QList<QPair<QString, QString>> lastColumnDrops; // a table's last old column, dropped after the new ones are added
    QHash<QString, QStringList> order;      // the columns of each table as the script leaves them so far
    QSet<QString> createdComputed;
    QSet<QString> plainRebuilt;
    QSet<QString> newTables;
    QSet<QString> temporaries;
    QSet<QString> recreated;                // keys made by the dependents' phase
    QSet<QString> recreatedTriggers;
    QList<const Privilege*> grants;         // of the new side, to grant once the revokes ran
    QHash<QString, QString> renamedTo;      // old column key -> the new side's name
    QSet<QString> renamedFrom;              // new column keys of renamed columns

    // ---- questions about both sides

    // On both sides, and not made again.
    bool tableKept(const QString& name) const;
    // Domains whose type Firebird cannot change in place: dropped and made again.
    bool domainRecreated(const QString& name) const;
    // Whether a column of `t` is copied into a new one with UPDATE.
    bool copiesColumns(const Table& t) const;
    // "C:T.C" where T may hold dots: the column is what follows the table's name.
    qsizetype tableDot(const QString& key) const;
    QPair<const Table*, const Constraint*> constraintByKey(const QString& key) const;
    // A column name of `t` that neither side uses, for a rebuild's values.
    QString temporaryName(const Table& t);

    // ---- lookups by name, on either side

    const Package* package(const Schema& s, const QString& name) const { return side(s).packages(name); }
    const Trigger* trigger(const Schema& s, const QString& name) const { return side(s).triggers(name); }
    const Sequence* sequence(const Schema& s, const QString& name) const { return side(s).sequences(name); }
    const DbException* exception(const Schema& s, const QString& name) const { return side(s).exceptions(name); }
    const Collation* collation(const Schema& s, const QString& name) const { return side(s).collations(name); }
    const CharsetSetting* charsetSetting(const Schema& s, const QString& name) const { return side(s).charsets(name); }
    const BlobFilter* filter(const Schema& s, const QString& name) const { return side(s).filters(name); }
    const Role* role(const Schema& s, const QString& name) const { return side(s).roles(name); }
    static const Index* index(const Table& t, const QString& name);
    static QList<Index> allIndexes(const Schema& s);
    static const Routine* routineByKey(const Schema& s, const QString& key);
    static QString viewKey(const QString& name) { return GraphKey(ObjectKind::View, name); }

private:
    // Appends a statement, naming the phase when it is the phase's first.
    void append(ScriptStatement statement);

    struct Lookups {
        explicit Lookups(const Schema& s);
        ByName<Package> packages;
        ByName<Trigger> triggers;
        ByName<Sequence> sequences;
        ByName<DbException> exceptions;
        ByName<Collation> collations;
        ByName<CharsetSetting> charsets;
        ByName<BlobFilter> filters;
        ByName<Role> roles;
    };
    const Lookups& side(const Schema& s) const { return &s == &a ? m_la : m_lb; }

    const Lookups m_la;
    const Lookups m_lb;
    QString m_phase;
};

} // namespace ddl
