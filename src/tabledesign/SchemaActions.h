#pragma once
// The schema change actions: one change of the target's tables at a time, taken
// from the table catalogue's current rows, completed in a dialog where something is
// missing, run on the script connection and, when it ran, recorded in the change
// protocol with the statement, the object's text before and the undo statement.
//
// A run that fails is shown with the database's message; nothing is recorded. A
// change that ran but could not be recorded is reported as such, with its statement.

#include <QString>

// Drops the current table (after asking). True when it was dropped; the caller
// saved the catalogue positions and restores them on false.
bool DropTableAction(QString& tableName);
// Drops the current constraint of the current table. True when it was dropped.
bool DropConstraintAction(QString& tableName, QString& constraintName);
// Drops the current column of the current table (after asking).
void DropColumnAction();
// Drops the current index of the current table.
void DropIndexAction();
