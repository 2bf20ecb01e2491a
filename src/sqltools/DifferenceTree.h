#pragma once
// The compare's differences as a tree: one branch per kind with its counts, one row per
// object with its whole name as a tool tip. A table added or removed whole is one row
// whose definition is the whole table (columns, keys, indexes); its columns and
// constraints are not listed again one by one.

#include "schema/SchemaDiff.h"

#include <QPair>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

void FillDifferenceTree(QTreeWidget* tree, const ddl::DiffResult& result);

// The old and the new definition of the row (empty texts for a kind's branch).
QPair<QString, QString> DifferenceDefinitions(const QTreeWidgetItem* item, const ddl::DiffResult& result);

// The tree's popup item "Dependencies...": the Dependencies window of the current row's
// object, in the side that holds it (OLD for a removed object, else NEW) of the compare
// `result` gives (none: nothing opens).
void AddDependenciesItem(QTreeWidget* tree, const std::function<const ddl::DiffResult*()>& result);
