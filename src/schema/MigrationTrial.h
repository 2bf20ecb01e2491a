#pragma once
// A trial run of a migration before anybody runs it for real: a scratch copy of OLD
// gets the migration script as a user runs it (isql-fb -b, in the connection
// character set isql picks by itself), must then read as NEW, gets the undo script
// and must read as OLD again. OLD itself is only read.

#include "MigrationPlanner.h"
#include "SchemaSource.h"

#include <functional>

namespace ddl {

enum class TrialCopy {
    Metadata, // OLD's schema without rows: a database's metadata through gbak -b -m (its
              // whole-schema script run into a new database of its default character set
              // where gbak cannot reach it, and for a script), a backup restored without rows
    WithRows, // a gbak backup of OLD restored with its rows; OLD must be a database. After
              // each script every table that OLD and NEW both store holds as many rows as before
};

// The steps in the order they run; each passes or fails the trial.
enum class TrialStep {
    CopyBuilt,        // the copy is made and reads as OLD does
    MigrationApplied, // the migration script ran to its end
    EqualsNewer,      // the copy reads as NEW
    UndoApplied,      // the undo script ran to its end
    EqualsOlder,      // the copy reads as OLD again
};

// What a passed step says: "copy of OLD built", "result equals NEW", ...
QString TrialStepPassed(TrialStep step);
// What a step does, for progress and for a failure: "building a copy of OLD", ...
QString TrialStepDoing(TrialStep step);

struct TrialOptions {
    SideOptions side; // credentials; progress and cancel as for the sides (Trial: <doing>)
    TrialCopy copy = TrialCopy::Metadata;
    std::function<void(TrialStep)> passed; // called as each step passes
    // The connection character set the migration and its undo run in: empty for isql's
    // own choice, as a user runs the script; the program's script connection runs in UTF8.
    QString charset;
};

struct TrialResult {
    bool ok = false;
    QList<TrialStep> passed;
    // When not ok:
    TrialStep failedStep = TrialStep::CopyBuilt;
    int line = 0;            // the line of the script isql stopped at (0: none named)
    QString statement;       // the statement that failed, as the script holds it
    QString message;         // Firebird's, isql's or gbak's own words; "Cancelled"
    QStringList remaining;   // a compare that still found differences: the statements it plans
    QString keptFolder;      // RELVANE_KEEP_SCRATCH: where the copy and its scripts stay

    // The failure as a user reads it: the step, the statement with its line, the
    // message, what is left to do.
    QString failureText() const;
};

// Why a copy of that kind cannot be made of `olderSide`; empty when it can.
QString TrialRefusal(const QString& olderSide, TrialCopy copy);

// Runs the trial of `plan` (planned from `older`, read from `olderSide`, to `newer`) in
// a scratch folder of its own, removed afterwards.
TrialResult RunTrial(const QString& olderSide, const Schema& older, const Schema& newer, const MigrationPlan& plan,
                     const TrialOptions& options);

} // namespace ddl
