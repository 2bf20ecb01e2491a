#pragma once
// What a database's catalogue says about its user objects, as sorted text lines, so
// that two databases built from the same DDL compare equal and a QCOMPARE of two
// snapshots points at the first row that differs.
//
// One line per catalogue row: "RDB$TABLE: RDB$COL=value|RDB$COL=value...". Texts are
// quoted ('...', with \n, \r, \t and \\ escaped), NULL reads null. The rows are those
// of user objects (system flag other than 1: Firebird's own check, referential and
// view-check triggers and identity sequences count as user objects) in
// RDB$RELATIONS, RDB$FIELDS, RDB$FIELD_DIMENSIONS, RDB$RELATION_FIELDS, RDB$INDICES,
// RDB$INDEX_SEGMENTS, RDB$RELATION_CONSTRAINTS, RDB$REF_CONSTRAINTS,
// RDB$CHECK_CONSTRAINTS, RDB$TRIGGERS, RDB$TRIGGER_MESSAGES, RDB$PROCEDURES,
// RDB$PROCEDURE_PARAMETERS, RDB$FUNCTIONS, RDB$FUNCTION_ARGUMENTS, RDB$PACKAGES,
// RDB$GENERATORS, RDB$EXCEPTIONS, RDB$COLLATIONS, RDB$ROLES, RDB$FILTERS,
// RDB$VIEW_RELATIONS, RDB$DEPENDENCIES, RDB$USER_PRIVILEGES (granted by someone, so
// not the engine's own), RDB$DATABASE (character set, linger, comment), and any
// system row that carries a comment (Firebird ships a few on its own sequences) or,
// for a character set, another default collation.
//
// Left out, because two databases built from the same DDL differ there anyway:
// internal ids and counters (relation, field, procedure, function, generator, index
// ids, exception numbers, formats), security classes, BLR and debug info (the
// *_SOURCE texts are compared instead), index statistics, sequence values (their
// START WITH and INCREMENT BY are kept), and the owner where it is the database's
// owner. Character set and collation ids are shown by name (a user collation's id
// depends on the order collations were created in); column positions are ranked
// 0, 1, 2... per relation (a dropped column leaves a gap); flags that Firebird
// leaves NULL or sets to 0 depending on the statement that made the object (an
// index of a constraint has RDB$INDEX_INACTIVE NULL, CREATE INDEX writes 0) read 0.
// Privileges on fields and sequences that no longer exist (dropping a table leaves
// its owner's on the ones Firebird made for it) are left out.
//
// Names Firebird makes up are replaced by what they belong to, written in angle
// brackets wherever they appear (RDB$n field sources of columns, parameters and
// arguments; INTEG_n constraints; RDB$PRIMARYn, RDB$FOREIGNn and RDB$n indexes of
// constraints; CHECK_n triggers; RDB$n identity sequences), e.g.
// "<column ITEMS.ID>", "<PRIMARY KEY on ITEMS(ID)>", "<index of constraint PK_KINDS>",
// "<identity of ITEMS.ID>".

#include "platform/fb/FbConnection.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// Reads the snapshot in one snapshot transaction, one query per catalogue table.
// The connection must be open; errors are thrown as fb::Error.
QStringList CatalogueSnapshot(fb::Connection& connection);
// The same for a database name: a local path (embedded engine) or host[/port]:path,
// with the test server's user and password.
QStringList CatalogueSnapshot(const QString& database);

// The smallest line that only one of the two snapshots has (counting duplicates),
// or an empty string when they are equal.
QString FirstSnapshotDifference(const QStringList& a, const QStringList& b);
// The lines only in a and only in b (at most 20 of each), for a failure message;
// empty when the snapshots are equal.
QString DescribeSnapshotDifference(const QStringList& a, const QStringList& b);

} // namespace testsupport
