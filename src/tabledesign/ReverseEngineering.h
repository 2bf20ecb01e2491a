#pragma once
// Reverse engineering: reads the table catalogue (RelationsDM) at its current rows
// and either loads the definition into the working copy (VirtualDataDM) or writes
// the statement text that would re-create it.
//
// An opened-here flag tells the caller which working tables an operation had to
// open; the caller closes exactly those again (RelationProps and RelationFields for
// the table loaders, FKeyFieldProps and FKeyProps for LoadConstraintKey).

#include <QString>
#include <QStringList>

// Working-copy type code for a catalogue type number, -1 when there is none. Type 35
// is a TIMESTAMP in dialect 3 and the DATE of dialect 1: the first form uses the
// target database's dialect.
int MapCatalogueType(int typeNumber);
int MapCatalogueType(int typeNumber, int dialect);

// Loads the catalogue's current column as a new working-copy column.
void LoadColumnDefinition(const QString& tableName, bool& openedHere);
// Loads the current table and all its columns.
void LoadTableDefinition(bool& openedHere);

enum ConstraintKeyMode { ForeignKeyMode = 1, KeyMode = 2 };
// Loads the current constraint: mode 1 as a foreign key with its column pairs,
// mode 2 marks its columns as key columns. -1 when the foreign key's own and
// referenced columns differ in number.
int LoadConstraintKey(bool& openedHere, int mode);

// ---- cursor forms: statement text read off the catalogue's current rows. The
// program writes its DDL from the ddl:: values instead (the complete forms below,
// schema/DdlWriter); CatalogueColumnText, CatalogueTableScript and the constraint
// scripts stay for the worked examples they reproduce, which the tests and the
// table script benchmark check them against. KeyConstraintScript also gives the
// change protocol its "before" text of a foreign key that is altered.

// Type text of a column from its catalogue numbers (scale as an absolute value). The
// text depends on the database's dialect: the first form uses the target database's.
QString CatalogueTypeText(int typeNumber, int length, int scale, int subType);
QString CatalogueTypeText(int typeNumber, int length, int scale, int subType, int dialect);
// The current catalogue column's definition text.
void CatalogueColumnText(QString& text);

// Statement lines for the current constraint; 0, or -1 after a read error (the
// script is then cleared).
int KeyConstraintScript(QStringList& script, int mode);
int CheckConstraintScript(QStringList& script);
// Foreign keys, checks and (when allowed) primary keys; -1 for anything else.
int ConstraintScript(QStringList& script, bool keyAllowed);

// CREATE TABLE for the current table with its key, followed by its foreign-key and
// check constraints.
void CatalogueTableScript(QStringList& script);
// CREATE INDEX for the current index of the current table; DESCENDING for a
// descending index, COMPUTED BY for an expression index.
void CatalogueIndexStatement(QString& text);

// ---- complete forms: what re-creates the catalogue's objects exactly (undo texts)

// Everything that re-creates the current table: all columns with their domains or
// real types, defaults, NOT NULL and collations, the key, unique, foreign and check
// constraints with their names, its own indexes and the comments.
void CatalogueTableRecreateScript(QStringList& script);
// The current column's definition as ALTER TABLE ADD takes it.
void CatalogueColumnRecreateText(QString& text);
// What re-creates the current column after a drop: its definition, its position and
// the constraints Firebird dropped with it.
void CatalogueDroppedColumnScript(QStringList& script);
// ALTER TABLE ... ADD for the current constraint of the current table as the
// catalogue stores it: its name (unless Firebird made it up), columns, index, and
// the rules of a foreign key as stored (a rule left out stays left out). False, with
// the text empty, for a constraint this cannot re-create (NOT NULL).
bool CatalogueConstraintRecreateText(QString& text);
// True when the current column, once dropped, cannot come back by its undo: NOT
// NULL without a default, in a table that has rows (or whose rows cannot be read).
bool CatalogueColumnUndoBlocked();
