#pragma once
// The change protocol of the open model (the MODELLCHANGE rows the master data module's
// ModellChangen shows): recording a change, undoing changes through their stored undo
// statements, and the update and undo scripts made from the protocol of the current
// version and revision. The texts it keeps and their helpers are below the class.

#include "ActionCodes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class TIbMasterDM;

// Undo options of the undo window.
enum UndoOptions { UndoNothing = 0, UndoUpToCurrent = 1, UndoCurrent = 2 };

// Works on the master data module's repository connection, its protocol query and its
// target and script connections; holds nothing of its own, so it is made where needed.
class ChangeProtocol {
public:
    explicit ChangeProtocol(TIbMasterDM& master) : m_master(master) {}

    // Appends a row for a change that ran, sorted after the model's last one (see
    // NextChangeTime). Throws when the repository does not take it; no half inserted
    // row is left behind.
    void Record(ActionCode action, const QString& table, const QString& field, const QString& oldSql,
                const QString& newSql, const QString& undoStatement);

    // Takes back the current row (UndoCurrent) or every row from the newest down to
    // the current one (UndoUpToCurrent) through their undo statements, with the
    // target closed. Answers -1 when an undo statement failed or could not run; the
    // user has been told which and why. Undoing a migration asks first, unless the
    // caller has asked already.
    int Undo(int option, bool askForMigrations = true);

    // The recorded statements, oldest first, and the undo statements, newest first,
    // as scripts in the review step.
    void GenerateUpdateScript();
    void GenerateUndoScript();

private:
    enum class Reread { GoOn, Declined, Lost };
    Reread readAgain(const QDateTime& chosen);
    bool confirmMigrations(int option, const QDateTime& chosen);
    bool undoRow(QString& report);
    int takeBack(int option, const QDateTime& chosen, QString& report);
    void generateScript(const QString& field, bool newestFirst);

    TIbMasterDM& m_master;
};

// The time to record a change at: now, or one millisecond after the model's last
// recorded change when that is not earlier, so that the protocol's order is the
// order in which the changes were made even with a clock set back.
QDateTime NextChangeTime(const QDateTime& now, const QDateTime& lastRecorded);

// A recorded statement text as the generated update and undo scripts hold it: its
// last statement ended by the terminator when it has none (a dropped index is kept
// as "DROP INDEX I"; isql would read the next text as part of it), and a comment
// line before it when it names a constraint by a name Firebird made up, which in
// another copy of the database may belong to another constraint.
QString ScriptTextOf(const QString& recorded);

// What taking a change back loses, kept in front of its OLDSQL as a comment (the
// protocol has no column of its own for it): "/* Undo loses data:" and one "- ..."
// line per hazard, then "*/".
QString WithUndoHazards(const QStringList& hazards, const QString& oldSql);
// The hazard lines of such a header; none when the text has no header.
QStringList UndoHazardsOf(const QString& oldSql);
