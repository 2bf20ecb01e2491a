#pragma once
// Reads a schema from a database's catalogue, set-wise: one query per kind of row for
// any number of objects, never a query per object.

#include "SchemaTypes.h"

namespace fb {
class Connection;
class Transaction;
}

namespace ddl {

// With no table names: every user object of the database (tables, views, domains,
// routines, packages, triggers, sequences, exceptions, collations, roles, privileges,
// dependencies). With table names: those tables with the triggers and privileges on
// them, and every user domain; names not found are left out (callers compare with
// what they asked for). A short list is read table by table.
// Reads through `connection` in its default transaction unless one is given.
Schema LoadSchema(fb::Connection* connection, const QStringList& tableNames = {},
                  fb::Transaction* transaction = nullptr);

// Readies a connection that is not yet attached for reading the catalogue of
// `database` with this login: read-only (nothing a reader runs may change the
// database) and in UNICODE_FSS, the catalogue's own character set. Attached in UTF8
// the engine copies every non-null text blob of a system table through a
// transliteration as its row is fetched, read or not, which on a large catalogue is
// half the time of reading it; in UNICODE_FSS they come as they are, still UTF-8.
void PrepareCatalogueReading(fb::Connection& connection, const QString& database, const QString& user,
                             const QString& password);

// Reads the current value of every sequence of the schema and of the sequences behind
// identity columns (a few statements for any number of sequences).
void ReadSequenceValues(fb::Connection* connection, Schema& schema, fb::Transaction* transaction = nullptr);

} // namespace ddl
