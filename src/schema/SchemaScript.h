#pragma once
// Scripts that build a schema in an empty database: the whole database, or some of
// its tables. Fixed phases, and the dependency graph where objects need each other.

#include "DependencyGraph.h"
#include "SchemaTypes.h"

#include <QSet>

namespace ddl {

// One statement of a script; PSQL statements carry no terminator and go inside SET TERM.
struct ScriptStatement {
    QString text;
    bool psql = false;
    // The name of the phase of a migration the statement opens ("COLUMN (add)"), or empty.
    QString phase = {};
};

// The statements as isql reads them: plain ones as they are, runs of PSQL statements
// between SET TERM lines with a terminator that none of them holds. A statement that
// opens a phase comes after a comment line naming it (PhaseComment), which isql and
// the program's script runner pass over.
QStringList RenderScript(const QList<ScriptStatement>& statements);
// A script for isql: `lines` headed by the comment that names the character set to run
// them in; no lines stay no lines.
QStringList ForIsql(QStringList lines);
// "-- phase: COLUMN (add)"
QString PhaseComment(const QString& phase);

struct WholeScriptOptions {
    // The current values read by ReadSequenceValues: SET GENERATOR for sequences,
    // ALTER COLUMN ... RESTART WITH for identity columns.
    bool sequenceValues = false;
};

// Everything a whole read of LoadSchema holds, in an order that runs: roles,
// collations, domains, sequences, exceptions, external functions, tables with their
// keys and indexes, foreign keys; then views, routines, packages, checks and computed
// columns that use other objects, in dependency order (routines that need each other
// first as stand-ins with an empty body, their full bodies after); table triggers,
// comments, grants; database and DDL triggers last, so that they fire on nothing of
// the script.
QList<ScriptStatement> WholeSchemaStatements(const Schema& schema, const WholeScriptOptions& options = {});
QStringList WholeSchemaScript(const Schema& schema, const WholeScriptOptions& options = {});

// The statements that make the given objects of `schema` (keys of SchemaGraph: views,
// routines of their own, package headers and bodies, constraints, computed columns,
// indexes of their own) in dependency order; routines that need each other get
// stand-ins first. Routines in `existing` are there already (as stand-ins): they are
// altered. With `placeColumns`, a computed column is moved to its place at once.
QList<ScriptStatement> DependentStatements(const Schema& schema, const DependencyGraph& graph, const QSet<QString>& keys,
                                           const QSet<QString>& existing, bool placeColumns);

// A script that builds the tables in an empty database: the domains they use, every
// table, then the foreign keys and the checks (which may refer to other tables).
QStringList ExtractScript(const Schema& schema);

} // namespace ddl
