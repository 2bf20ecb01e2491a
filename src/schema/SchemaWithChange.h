#pragma once
// The schema as one change leaves it, made from the schema as it is: what the
// migration planner gets as its new side when it plans a change Firebird refuses in
// place. A rename renames the column wherever the structure names it (keys, indexes,
// foreign keys of other tables, rights, TYPE OF COLUMN) and rewrites the texts that
// read it (RenameRewrite); a drop takes what goes with the object (its own keys and
// indexes) and, where asked, what reads it. What cannot follow is said, not guessed.

#include "ChangeStatement.h"
#include "DependencyGraph.h"

namespace ddl {

// What happens to one object that the change touches.
struct ImpactItem {
    QString key;    // the dependency graph's key
    QString object; // "VIEW V_ORDERS", "COLUMN T.C", "CONSTRAINT T.NAME"
    QString effect; // what the plan does with it
};

struct ChangedSchema {
    Schema schema;                // the schema with the change
    QList<ColumnRename> renames;  // for the planner
    QList<ImpactItem> impact;     // what else the change touches, and how
    QStringList refusals;         // why the change cannot be planned: "VIEW V: why"
    QString trouble;              // the change names nothing there is (an unknown table...)
    QSet<QString> roots;          // the graph keys the change itself alters or drops
};

struct ChangeOptions {
    bool allowDataLoss = false; // plan a change that drops or narrows data
    bool dropDependents = false; // a drop takes what reads the object with it
};

ChangedSchema SchemaWithChange(const Schema& current, const DependencyGraph& graph, const SchemaChange& change,
                               const ChangeOptions& options);

// "VIEW V", "COLUMN T.C", "CONSTRAINT T.NAME": an object by its graph key, as messages name it.
QString ObjectOfKey(const Schema& schema, const QString& key);

} // namespace ddl
