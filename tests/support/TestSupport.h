#pragma once
// Shared pieces of the tests: temporary database files, the test server's settings.

#include "platform/fb/FbConnection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

// The Firebird server the test script started: RELVANE_FB_HOST, RELVANE_FB_PORT,
// RELVANE_FB_USER, RELVANE_FB_PASSWORD.
struct Server {
    QString host;
    int port = 3050;
    QString user;
    QString password;
    static Server fromEnvironment();
    // "host/port:path"
    QString databaseName(const QString& path) const;
};

// A folder for database files that the server (user firebird) may write as well.
class TempFolder {
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Creates an embedded database at `path` and runs `script` in it (SET TERM aware).
void CreateDatabase(const QString& path, const QString& script = {}, int dialect = 3);
// Creates a database through the server and gives it to the firebird user.
void CreateServerDatabase(const Server& server, const QString& path, const QString& script = {});
// Runs a script on an open connection and commits it.
void RunSql(fb::Connection& connection, const QString& script);
// A connection set up for an embedded file (SYSDBA).
std::unique_ptr<fb::Connection> EmbeddedConnection(const QString& path);
std::unique_ptr<fb::Connection> ServerConnection(const Server& server, const QString& path);

// What `isql-fb -x` extracts from a database (a path, or host/port:path), without the
// line that names the database file and with the names Firebird makes up for unnamed
// constraints and their indexes replaced, so that two databases can be compared.
// Firebird's own example database, built by its script (in the character set NONE)
// with isql-fb at `path`. False with the reason in `error` when the example is missing
// (scripts/setup installs firebird3.0-examples) or its script fails.
bool CreateEmployeeExample(const QString& path, QString& error);

QString IsqlExtract(const QString& database);
// The schema of a local database file exactly as isql-fb -x shows it, the names
// Firebird made up included: equal texts mean an equal catalogue. The error when
// isql fails.
QString IsqlExtractExact(const QString& path);

} // namespace testsupport
