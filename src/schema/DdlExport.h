#pragma once
// The DDL export of the command line: the re-creation script of some or all user
// tables of a database, in an order that runs in an empty database.

#include <QString>
#include <QStringList>

namespace ddl {

struct ExportResult {
    bool ok = false;
    QString script; // the whole script, only when ok
    QString error;  // what went wrong, only when not ok
};

// Connects to `database` (a local path, or host:path through a server) as `user`,
// reads the named tables (all user tables when none are named; a name that is not
// found as written is looked up in upper case) and returns their script. An unknown
// table or any database error fails the whole export.
ExportResult ExportDdl(const QString& database, const QStringList& tables, const QString& user,
                       const QString& password);

} // namespace ddl
