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

// Reads the current value of every sequence of the schema and of the sequences behind
// identity columns (a few statements for any number of sequences).
void ReadSequenceValues(fb::Connection* connection, Schema& schema, fb::Transaction* transaction = nullptr);

} // namespace ddl
