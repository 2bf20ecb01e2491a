#pragma once
// A script run on the open model's target through the script connection and, when it
// ran, recorded as one change of the change protocol with its undo statement. The
// schema change actions, the compare window's run on the target (one change per part)
// and planned changes all go through here, so the protocol rows and what the user is
// told about a failure are the same for each of them.

#include "ActionCodes.h"
#include "DMIbMaster.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A script as the protocol keeps it: every line followed by CR LF.
QString ProtocolText(const QStringList& lines);

// What the protocol row says of the change (besides the script and its undo).
struct ChangeDescription {
    ActionCode action = ActionCode::ApplyMigration;
    QString object{}; // TABELLE_REL: the table, or what else the change is known by
    QString detail{}; // FIELDREL: the column, key or index; empty where the object says it all
    QString before{}; // OLDSQL: the object's text before the change, where it had one
    // NEWSQL, where it is not the script as the protocol keeps it (ProtocolText).
    std::optional<QString> statementText{};
};

struct RunAndRecordOptions {
    RunScriptOptions run{};
    // Tells the user of a failure through the prompts: `failure` with the database's
    // own words, or that the change ran but is not recorded. Off, the caller tells.
    bool tell = true;
    QString failure = QStringLiteral("The change failed; the database is unchanged.");
    // Called once the script ran, before the row is written: completes the
    // description and the undo from the database as the script left it. A text back
    // means it could not; the change stays unrecorded and that text says why.
    std::function<QString(ChangeDescription& change, QString& undo)> afterRun{};
};

enum class RunOutcome {
    Recorded,     // ran, committed and in the protocol
    Failed,       // did not run; nothing of it stays
    NotDescribed, // ran and committed, but afterRun could not complete it: not recorded
    NotRecorded,  // ran and committed, but the repository did not take the row
};

struct RunAndRecordResult {
    RunOutcome outcome = RunOutcome::Failed;
    // Failed: the database's own words; NotDescribed: afterRun's text; NotRecorded:
    // the repository's words.
    QString error;
    QString failedStatement; // Failed: the statement the database refused, when one was
    QString undo;            // the undo as recorded, or as it would have been
    QString statementText;   // NEWSQL as recorded, or as it would have been
    QDateTime recordedAt;    // Recorded: the row's AENDERUNG
    bool ran() const { return outcome != RunOutcome::Failed; }
    bool recorded() const { return outcome == RunOutcome::Recorded; }
};

// Runs `statements` on the target and records them as one change whose undo is
// `undo` (afterRun may still set it).
RunAndRecordResult RunAndRecord(const QStringList& statements, const QString& undo, const ChangeDescription& change,
                                const RunAndRecordOptions& options = {});
