#pragma once
// A planned migration run on the open model's target database: the target read again
// for changes since the compare, the migration tried on a copy of its schema, a gbak
// backup taken, then the plan part by part (the compare window asks between the
// steps). A part is what the plan commits at once (its statements between two
// COMMITs); each part that ran is recorded (RunAndRecord) as a change of its own whose
// undo takes back exactly that part, planned from the target as the part left it. So a run that stops half-way leaves in the undo list exactly what stayed
// in the target, and the undo window takes it back newest part first.

#include "schema/MigrationPlanner.h"
#include "schema/MigrationTrial.h"
#include "schema/SchemaSource.h"

#include <QDateTime>
#include <functional>

// The open model's target database as a side of a compare ("host/port:path" or a local path).
QString TargetSideName();
// The target's own credentials: the target side is read as the model user.
ddl::SideOptions TargetSideOptions();
// The backup of the newest version (or revision) of the open model, not newer than
// the current one, whose file exists: the state the current version started from.
// Empty when there is none.
QString CurrentVersionBackup();

// The plan's statements between two COMMITs, without the COMMITs; parts with nothing
// to run (only comments) are left out.
QList<QList<ddl::ScriptStatement>> MigrationParts(const ddl::MigrationPlan& plan);

// Where the backup taken before a migration goes: the model's backup folder (SAVEPATH,
// else "Backup/" in the working directory), named as the version backups are, with
// the time added: ".../Backup/Demo_0_0_20261213-231500.gbk".
QString MigrationBackupFile(const QDateTime& at);

// gbak -b of `database` into `file` (its folder made first); the credentials travel in
// gbak's environment. Empty when the backup is there, else gbak's own words.
QString BackupTarget(const QString& database, const QString& file, const ddl::SideOptions& options);
// Whether gbak is there to take such a backup.
bool CanBackUpTarget();

struct MigrationRunOptions {
    QString object;         // "Migration to new.sql"; more than one part adds " (part i of n)"
    ddl::SideOptions target; // the target's credentials
    // Before each part (0-based) runs; false stops the run before it.
    std::function<bool(int part, int parts)> beforePart;
};

struct MigrationRunResult {
    int parts = 0;
    int partsRun = 0;           // ran, committed and recorded
    QList<QDateTime> recorded;  // AENDERUNG of the rows recorded for them, oldest first
    int failedPart = -1;        // 0-based; -1 when none failed
    QString failure;            // Firebird's message, or why the part's end could not be recorded
    QString failedStatement;    // the statement Firebird refused, when one was
    bool committedUnrecorded = false; // the failed part ran and stays, but is not in the undo list
    QStringList unrecordedUndo; // then: its undo script, when it could be planned
    bool stopped = false;       // beforePart said no
    bool ok() const { return failedPart < 0 && !stopped; }
    // What the user is told of the run, and of the backup taken before it (`backup`,
    // empty when none was): when ok, that it ran and is in the undo list; otherwise
    // what failed and what stays.
    QString outcomeText(const QString& backup) const;
};

// The migration and its undo tried on a copy of the target's schema, in the script
// connection's character set (as the run goes); progress and cancel as for a side.
ddl::TrialResult TryOnTargetCopy(const ddl::Schema& older, const ddl::Schema& newer, const ddl::MigrationPlan& plan,
                                 const std::function<bool(const QString&)>& progress,
                                 const std::function<void(ddl::TrialStep)>& passed);

// How many differences the target has now from `older`, as it was read for the plan;
// -1 with the reason in `error` when it cannot be read.
qsizetype TargetDrift(const ddl::Schema& older, QString& error);

// Runs the plan on the target through the script connection, part by part, and
// records each part that ran. `older` is the target as it is now (the plan's OLD).
MigrationRunResult RunMigrationParts(const ddl::Schema& older, const ddl::MigrationPlan& plan,
                                     const MigrationRunOptions& options);

// Takes back the parts a run recorded, newest first, through the undo list.
// 0 when all of them were taken back; the user has been told what failed otherwise.
int UndoMigrationParts(const MigrationRunResult& run);

// Removes the rows a run recorded from the undo list (after the target was restored
// from the backup taken before it, they describe nothing that is there).
void ForgetMigrationParts(const MigrationRunResult& run);

// Lets go of the program's attachments to the target, restores it from the backup
// taken before the run (the restore dialog, through WindowCalls) and, when it was
// restored, forgets what the run recorded; then opens the target and its catalogues
// again. True when it was restored; `reopenError` says why the target did not open again.
bool RestoreTargetBeforeRun(const MigrationRunResult& run, const QString& backup, QString& reopenError);
