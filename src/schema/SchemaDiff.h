#pragma once
// Comparing two sides, for the command line (--diff) and the compare window alike:
// both sides read (a database, a backup restored or a script run into a scratch
// database), compared object by object where asked, the migration from OLD to NEW
// planned, OLD's rows checked against it, and the migration tried on a copy of OLD
// where asked. Progress is said between the steps and a cancel flag stops it between
// them. What is printed or shown of the outcome is the caller's.

#include "MigrationPlanner.h"
#include "MigrationTrial.h"
#include "SchemaCompare.h"
#include "SchemaSource.h"

#include <atomic>
#include <functional>
#include <optional>

namespace ddl {

// The exit codes of the command line.
enum class DiffOutcome {
    Same = 0,        // no differences
    Differences = 1, // a migration script
    Trouble = 2,     // a side could not be read, restored or run
    Hazards = 3,     // the migration would lose data and that was not allowed, or rows of OLD break it
};

// The steps of a compare, in the order they run (a progress bar counts them).
enum class DiffStep { ReadOlder = 0, ReadNewer = 1, Compare = 2, CheckRows = 3, Trial = 4 };

// What made a compare end in Trouble.
enum class DiffTrouble {
    None,
    TrialRefused, // no copy of that kind can be made of OLD: nothing was read
    OlderSide,    // OLD could not be read
    NewerSide,    // NEW could not be read
    Compare,      // the compare or the plan failed
    CheckRows,    // OLD's rows could not be checked
    Trial,        // the migration did not pass its trial (DiffResult::trial says where)
    Cancelled,    // the cancel flag was set, or the progress answered false
};

struct DiffOptions {
    SideOptions side;                     // credentials for both sides (its progress hears the readers too)
    std::optional<SideOptions> newerSide; // NEW's own credentials, where they are not OLD's
    bool allowDataLoss = false;           // plan and hand out a migration with hazards
    // Where OLD is a database, run the plan's data checks on it (read-only) first.
    bool dataChecks = true;
    // List the differences object by object (DiffResult::differences).
    bool differences = false;
    // Try the migration and its undo on a copy of OLD before it is handed out; the
    // trial's credentials and progress are OLD's.
    std::optional<TrialOptions> trial;
    // Before each step and as the readers go on: the step and what it does.
    std::function<void(DiffStep, const QString&)> progress;
    // Set from another thread: the compare stops at the next step and ends Cancelled.
    const std::atomic<bool>* cancel = nullptr;
};

struct DiffResult {
    DiffOutcome outcome = DiffOutcome::Trouble;
    DiffTrouble trouble = DiffTrouble::None;
    QString error;  // Trouble: which side, and the words of Firebird, gbak or isql ("OLD: ...")
    QString reason; // Trouble: the words alone
    MigrationPlan plan; // when both sides were read
    QList<Difference> differences; // when asked for
    // What the data checks found in OLD's rows; a finding with rows refuses the migration.
    QList<DataFinding> findings;
    std::optional<TrialResult> trial; // when one ran
    Schema older;       // the sides as read, for whoever goes on (a run of the plan)
    Schema newer;
    // "COLUMN T.C: why", one line per hazard of the migration
    QStringList hazardLines() const;
    // One line per finding with rows, and per check that could not run.
    QStringList findingLines() const;
    bool refusedByData() const;
    bool cancelled() const { return trouble == DiffTrouble::Cancelled; }
};

// Reads OLD, then NEW (a database, a .gbk/.fbk backup or a .sql script each) and plans
// the migration from OLD to NEW. No differences when the plan has no statement. The
// sides are read at once where nobody watches, one after the other otherwise.
DiffResult DiffSides(const QString& older, const QString& newer, const DiffOptions& options);

// Runs the plan's data checks on the database `older` (read-only). No lines, with the
// findings, when they ran; Firebird's message lines when the database cannot be attached.
QStringList CheckOlderRows(const QString& older, const SideOptions& side, const MigrationPlan& plan,
                       QList<DataFinding>& findings);

} // namespace ddl
