#pragma once
// The schema change actions: one change of the target's tables at a time, taken
// from the table catalogue's current rows, completed in a dialog where something is
// missing, run on the script connection and, when it ran, recorded in the change
// protocol with the statement, the object's text before and the undo statement
// (RunAndRecord).
//
// A run that fails is shown with the database's message; nothing is recorded. A
// change that ran but could not be recorded is reported as such, with its statement.

#include "repository/ActionCodes.h"

#include <QString>
#include <QStringList>

// Drops the current table (after asking). True when it was dropped.
bool DropTableAction(QString& tableName);
// A new foreign key from the current table to parentTable, designed in the foreign
// key dialog. The new key's name, empty when none was created (cancelled or failed).
QString AddForeignKeyAction(QString& constraintName, const QString& parentTable);
// Drops the current constraint of the current table. True when it was dropped; on
// false the catalogue positions are as they were.
bool DropConstraintAction(QString& tableName, QString& constraintName);
// A new column of tableName, designed in the field dialog.
void AddColumnAction(const QString& tableName);
// Drops the current column of the current table (after asking).
void DropColumnAction();
// Changes the current foreign key of the current table in the foreign key dialog
// (its name stays): drops and re-adds it.
void AlterForeignKeyAction();
// New indexes of the current table, designed in the index dialog.
void AddIndexesAction();
// Drops the current index of the current table.
void DropIndexAction();
