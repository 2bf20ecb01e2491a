#pragma once
// One change planned whole, for the design dialogs and the command line
// (--plan-change) alike: from the schema as it is (read by SchemaReader) and one change,
// the review that comes before anything runs: what else the change touches and how
// (the impact list), what data it may lose (the hazards, with the queries that find
// such rows), the script and its undo script; or why it is refused. A change Firebird
// makes in place is its own statement alone; one it refuses in place (a rename of a
// column something reads, a new type for a key column, ...) is planned by the migration
// planner from the schema as it is to the schema with the change (SchemaWithChange),
// with the rename as the planner's hint. Running it and recording it as one change
// with its undo is RunAndRecord's, with the script and undo script given here.

#include "MigrationPlanner.h"
#include "SchemaSource.h"
#include "SchemaWithChange.h"

namespace ddl {

// The exit codes of the command line.
enum class ChangeOutcome {
    Nothing = 0, // the change changes nothing
    Planned = 1, // a script
    Trouble = 2, // a statement or object it does not know
    Refused = 3, // hazards not allowed, or dependents that cannot follow
};

struct ChangePlan {
    ChangeOutcome outcome = ChangeOutcome::Trouble;
    bool inPlace = false;       // Firebird's own statement alone
    QList<ImpactItem> impact;   // each object the change touches, and what happens to it
    QList<Hazard> hazards;      // of the change
    QList<Hazard> undoHazards;
    QList<DataCheck> dataChecks; // to run on the database before the script: a row found refuses it
    QList<DataCheck> undoDataChecks; // the same for the undo, on the database the script left
    QStringList script;         // as isql reads it
    QStringList undoScript;
    QStringList reasons;        // Refused and Trouble: why, one line each
    Schema changed;             // the schema the script leaves
    PlanHints hints;            // what the planner was told besides the two schemas
    // The data checks' findings on the database (PlanChangeOn): one with rows refuses the change.
    QList<DataFinding> findings;
    QStringList hazardLines() const;
};

ChangePlan PlanChange(const Schema& current, const SchemaChange& change, const ChangeOptions& options = {});

// The change a statement names (ChangeStatement), planned on the database as it is
// read now, and its data checks run on the database's rows (read-only): the command
// line's --plan-change. Trouble when the statement is none of the forms taken or the
// database cannot be read.
ChangePlan PlanChangeOn(const QString& database, const QString& statement, const SideOptions& side,
                        const ChangeOptions& options = {});

} // namespace ddl
