#pragma once
// The script that turns one schema into another, and the script that turns the result
// back, in an order that runs: what depends on a changed object is dropped first and
// made again from the new definitions afterwards; Firebird's own limits decide the
// form of each change (ALTER where it allows it, a rebuild that keeps the data where
// it does not). Statements that lose data are hazards.

#include "DataChecks.h"
#include "SchemaScript.h"
#include "SchemaTypes.h"

namespace ddl {

struct Hazard {
    QString object; // "COLUMN T.C", "TABLE T", "SEQUENCE S"
    QString reason; // why data is lost
};

struct MigrationPlan {
    QList<ScriptStatement> statements; // OLD -> NEW
    QList<Hazard> hazards;
    QList<ScriptStatement> undoStatements; // the result -> OLD
    QList<Hazard> undoHazards;
    // The queries that find the rows each direction's steps would break, to run on the
    // database the script is for before it runs.
    QList<DataCheck> dataChecks;
    QList<DataCheck> undoDataChecks;
    bool empty() const { return statements.isEmpty(); }
    // The scripts as isql reads them (SET TERM around PSQL), each phase that has
    // statements named by a comment line before its first ("-- phase: COLUMN (add)").
    // Headed by the character set isql must read them in; empty when there is nothing to do.
    QStringList script() const { return ForIsql(RenderScript(statements)); }
    QStringList undoScript() const { return ForIsql(RenderScript(undoStatements)); }
};

// What the sides alone cannot tell the planner: columns of OLD that NEW has under
// another name (renamed in place with ALTER ... TO, their values kept, instead of
// dropped and added). The undo renames them back. The compare gives none.
struct PlanHints {
    QList<ColumnRename> renames;
};

// Plans both directions. Sequence values are not compared (they are data).
MigrationPlan PlanMigration(const Schema& older, const Schema& newer, const PlanHints& hints = {});

// The names of the planner's phases in the order they run, as the scripts name them.
QStringList MigrationPhases();

} // namespace ddl
