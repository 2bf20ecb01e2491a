#pragma once
// What a migration asks of the rows before it runs. Each step whose success hangs on
// the data (a narrowed or re-typed column, NOT NULL over NULLs, a new key, reference
// or check, an identity over rows) carries one query that finds, set-wise, the rows
// that would break it; the queries run read-only on the database the migration is
// for, and a migration with findings is not run.

#include "SchemaTypes.h"

namespace fb {
class Connection;
}

namespace ddl {

struct DataCheck {
    QString step;    // "CUSTOMER.NAME VARCHAR(80) -> VARCHAR(40)"
    QString finding; // what the rows found are: "are longer"
    QString keys;    // the key the rows are named by: "ID", "CODE/N"; empty without one
    // One row: how many rows break the step (and, where `keysQuery` is empty, up to five
    // of their keys joined by ", ").
    QString query;
    // Up to five keys, a row each; run only when the count found some.
    QString keysQuery;
    QString counted = QStringLiteral("rows"); // what the number counts
};

struct DataFinding {
    DataCheck check;
    qint64 rows = 0;
    QString keys;  // "17, 902, 4411"
    QString error; // the query itself failed: Firebird's message
    // "CUSTOMER.NAME VARCHAR(80) -> VARCHAR(40): 3 rows are longer (ID 17, 902, 4411)"
    QString text() const;
};

// The queries, for the planner. `old` is the table as the database holds it now: its
// primary key names the rows, `column` is one of its columns.
namespace datachecks {
// Rows where `condition` (SQL over the table's columns) holds.
DataCheck Where(const Table& old, const QString& step, const QString& finding, const QString& condition);
// Rows whose value of `column` does not convert: `expression` (where `:X` stands for the
// value, declared as the column's type) raises an error assigned to `targetType`.
DataCheck Converting(const Table& old, const QString& column, const QString& step, const QString& expression,
                     const QString& targetType);
// Rows whose values of `columns` (none of them NULL) are there more than once.
DataCheck Duplicates(const Table& old, const QString& step, const QStringList& columns);
// Rows whose non-NULL `columns` name no row of `parent` (`parentColumns`).
DataCheck Orphans(const Table& old, const QString& step, const QStringList& columns, const QString& parent,
                  const QStringList& parentColumns, bool parentExists);
} // namespace datachecks

// Runs the checks on an attached database in one read-only snapshot; only the checks
// that found rows or failed come back.
QList<DataFinding> RunDataChecks(fb::Connection& connection, const QList<DataCheck>& checks);

// Attaches to a database (a path, or host[/port]:path) read-only and runs the checks.
// Throws fb::Error when it cannot attach.
QList<DataFinding> RunDataChecks(const QString& database, const QString& user, const QString& password,
                                 const QList<DataCheck>& checks);

} // namespace ddl
