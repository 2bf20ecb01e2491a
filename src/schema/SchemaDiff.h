#pragma once
// The compare of the command line: two sides read, the migration between them
// planned, and what the command line does with it decided.

#include "MigrationPlanner.h"
#include "SchemaSource.h"

namespace ddl {

// The exit codes of the command line.
enum class DiffOutcome {
    Same = 0,        // no differences
    Differences = 1, // a migration script
    Trouble = 2,     // a side could not be read, restored or run
    Hazards = 3,     // the migration would lose data and that was not allowed, or rows of OLD break it
};

struct DiffOptions {
    SideOptions side;           // credentials and progress, for both sides
    bool allowDataLoss = false; // plan and hand out a migration with hazards
    // Where OLD is a database, run the plan's data checks on it (read-only) first.
    bool dataChecks = true;
};

struct DiffResult {
    DiffOutcome outcome = DiffOutcome::Trouble;
    QString error;      // Trouble: which side, and the words of Firebird, gbak or isql
    MigrationPlan plan; // when both sides were read
    // What the data checks found in OLD's rows; a finding with rows refuses the migration.
    QList<DataFinding> findings;
    Schema older;       // the sides as read, for whoever goes on (a trial run of the plan)
    Schema newer;
    // "COLUMN T.C: why", one line per hazard of the migration
    QStringList hazardLines() const;
    // One line per finding with rows, and per check that could not run.
    QStringList findingLines() const;
    bool refusedByData() const;
};

// Reads OLD, then NEW (a database, a .gbk/.fbk backup or a .sql script each) and plans
// the migration from OLD to NEW. No differences when the plan has no statement.
DiffResult DiffSides(const QString& older, const QString& newer, const DiffOptions& options);

} // namespace ddl
