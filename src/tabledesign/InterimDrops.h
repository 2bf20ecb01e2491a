#pragma once
// The drops the main window and the information windows offer, run straight
// through the script connection and recorded in the change protocol with their
// undo statements, the way the schema change actions do it. Every such drop is
// here, so the actions can take their place in one step.
//
// Each works on the table catalogue's current rows (the caller positions them).

#include <QString>

struct DropOutcome {
    bool dropped = false;
    bool cancelled = false;   // the user said No; nothing was run
    QString table;
    QString object;           // constraint, column or index; empty for a table
    QString failure;          // Firebird's message when the drop failed
    QString protocolFailure;  // set when the drop ran but its protocol row was not written
};

// "DROP TABLE T;", recorded with code 42; the re-creation script is old SQL and undo.
DropOutcome DropCurrentTable();
// "ALTER TABLE T" / "DROP CONSTRAINT C;", detached run, recorded with code 100.
// Asks before dropping a constraint whose statement cannot be reverse engineered.
DropOutcome DropCurrentConstraint();
// "ALTER TABLE T DROP N;", recorded with code 45.
DropOutcome DropCurrentColumn();
// "DROP INDEX I", recorded with code 22.
DropOutcome DropCurrentIndex();
