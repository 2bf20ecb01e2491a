#pragma once
// The dependency graph of a schema: every object a node, an edge from each object to
// what it needs, from the catalogue's dependencies (views, routines, packages,
// triggers, checks, computed columns, expression indexes) and from the structure
// (a column needs its domain, a key its columns, a foreign key the key it refers to).
//
// Keys: "R:T" table, "C:T.C" column, "V:V" view, "P:P" / "F:F" procedure or function
// of its own, "H:PKG" package (header), "B:PKG" package body, "K:T.NAME" constraint,
// "I:NAME" index, "T:NAME" trigger, "D:NAME" domain, "G:NAME" sequence,
// "E:NAME" exception, "L:NAME" collation.

#include "DependencyGraph.h"
#include "SchemaTypes.h"

namespace ddl {

QString TableKey(const QString& table);
QString ColumnKey(const QString& table, const QString& column);
QString ConstraintKey(const QString& table, const QString& constraint);
QString IndexKey(const QString& index);
QString TriggerKey(const QString& trigger);

DependencyGraph SchemaGraph(const Schema& schema);

// Firebird records what a view column's expression reads under the column's field
// source, which the views that take the column from that view share: the view each
// such source belongs to (the one that reads none of the others), by field source.
QHash<QString, QString> ViewExpressionOwners(const Schema& schema);

// Every node that needs one of `roots`, directly or through others (the roots not included).
QSet<QString> DependentsOf(const DependencyGraph& graph, const QSet<QString>& roots);

} // namespace ddl
