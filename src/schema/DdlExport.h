#pragma once
// The DDL export of the command line: the script that re-creates a whole database, or
// some of its tables, in an empty database.

#include <QString>
#include <QStringList>

namespace ddl {

struct ExportResult {
    bool ok = false;
    QString script; // the whole script, only when ok
    QString error;  // what went wrong, only when not ok
};

struct ExportOptions {
    // Sequences and identity columns go on from their current values (whole database only).
    bool sequenceValues = false;
};

// Connects to `database` (a local path, or host:path through a server) as `user`.
// With no tables named, returns the script of the whole database. Otherwise reads
// the named tables (a name that is not found as written is looked up in upper case)
// and returns their script with the domains they use. An unknown table, a database of
// dialect 1 or any database error fails the whole export.
ExportResult ExportDdl(const QString& database, const QStringList& tables, const QString& user,
                       const QString& password, const ExportOptions& options = {});

} // namespace ddl
