#pragma once
// The change protocol of the master data module: recording a change, undoing
// changes through their stored undo statements, and the update and undo scripts
// made from the protocol of the current version and revision.

#include "ActionCodes.h"

#include <QDateTime>
#include <QString>

// Undo options of the undo window.
enum UndoOptions { UndoNothing = 0, UndoUpToCurrent = 1, UndoCurrent = 2 };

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
