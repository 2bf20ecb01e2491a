#pragma once
// What differs between two schemas, object by object. Every object is matched by its
// identity: its name, or for the names Firebird makes up (INTEG_n, RDB$n) by what it
// is (a constraint by its table, kind and columns; an index of a constraint by its
// constraint). Each side's definition is the DDL that creates it, so that a change
// shows as the two texts side by side.

#include "SchemaKinds.h"
#include "SchemaTypes.h"

namespace ddl {

enum class DiffKind { Added, Removed, Changed };

struct Difference {
    QString kind;    // as DDL names it: "TABLE", "COLUMN", "VIEW", "PROCEDURE", "GRANT", "COMMENT", ...
    QString name;    // "T", "T.C", "T.<PRIMARY KEY (ID)>", "PKG.P", ...
    DiffKind change = DiffKind::Changed;
    QString oldDefinition; // empty when added
    QString newDefinition; // empty when removed
};

// The differences in a fixed order of kinds, then by name.
QList<Difference> CompareSchemas(const Schema& older, const Schema& newer);

// "added", "removed", "changed"
QString DiffKindText(DiffKind kind);

// What a constraint is matched by: its name, or for a name Firebird made up its kind
// and columns ("<UNIQUE (A, B)>", "<FOREIGN KEY (A) REFERENCES T (ID)>", "<CHECK (...)>").
QString ConstraintIdentity(const Constraint& constraint);
// A table's own part of its definition: kind, name, external file, ON COMMIT.
QString TableHead(const Table& table);

// DDL leaves out a character set that is the database's default, so between databases
// of different defaults "VARCHAR(10)" names two sets: such sides are compared and
// migrated as these copies, whose every character set is spelled out.
bool SameDefaultCharset(const Schema& older, const Schema& newer);
Schema WithCharsetsSpelledOut(const Schema& schema);
// isql stores the text of views, routines, triggers, checks, defaults and computed
// columns with LF line ends, a program through the API may keep CRLF: both sides are
// compared and migrated as copies whose texts end their lines with LF (the schema
// itself when it has no CR in them).
Schema WithLineEndsMadeEqual(const Schema& schema);
// "ALTER DATABASE SET DEFAULT CHARACTER SET X;" for the schema's default.
QString DefaultCharsetStatement(const Schema& schema);

} // namespace ddl
