/*
 * Shared helpers for the tests. Server reads its settings from the environment, and TempFolder
 * makes its folder writable for the server's user. Connections are built for an embedded file or
 * over TCP and return unconnected. The create functions make a database and run an optional script
 * through RunSql. The isql-based functions extract a schema as text, either normalized or exact,
 * and build Firebird's example database from its script.
 */
#include "TestSupport.h"

#include "platform/fb/FbTransaction.h"
#include "platform/fb/ScriptExecutor.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// Each field falls back to its default when the variable is unset; a port that is not a number
// becomes 0 through toInt.
Server Server::fromEnvironment()
{
    Server s;
    s.host = qEnvironmentVariable("RELVANE_FB_HOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariable("RELVANE_FB_PORT", QStringLiteral("3050")).toInt();
    s.user = qEnvironmentVariable("RELVANE_FB_USER", QStringLiteral("SYSDBA"));
    s.password = qEnvironmentVariable("RELVANE_FB_PASSWORD", QStringLiteral("masterkey"));
    return s;
}

QString Server::databaseName(const QString& path) const
{
    return QStringLiteral("%1/%2:%3").arg(host).arg(port).arg(path);
}

TempFolder::TempFolder()
{
    // The server runs as user firebird and must create and open files here.
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0777);
}

// The script is split into lines for the executor; the transaction commits only after the whole
// script has executed.
void RunSql(fb::Connection& connection, const QString& script)
{
    fb::Transaction tr(&connection);
    fb::ScriptExecutor executor(&connection, &tr);
    executor.setSql(script.split(QLatin1Char('\n')));
    executor.execute();
    tr.commit();
}

// Only parameters are set; callers connect or create the database themselves.
std::unique_ptr<fb::Connection> EmbeddedConnection(const QString& path)
{
    auto c = std::make_unique<fb::Connection>();
    c->setParam(fb::Connection::PathParam, path);
    c->setParam(fb::Connection::UserNameParam, QStringLiteral("SYSDBA"));
    c->setParam(fb::Connection::PasswordParam, QStringLiteral("masterkey"));
    return c;
}

std::unique_ptr<fb::Connection> ServerConnection(const Server& server, const QString& path)
{
    auto c = std::make_unique<fb::Connection>();
    c->setProtocol(fb::Protocol::TcpIp);
    c->setParam(fb::Connection::ServerParam, QStringLiteral("%1/%2").arg(server.host).arg(server.port));
    c->setParam(fb::Connection::PathParam, path);
    c->setParam(fb::Connection::UserNameParam, server.user);
    c->setParam(fb::Connection::PasswordParam, server.password);
    return c;
}

void CreateDatabase(const QString& path, const QString& script, int dialect)
{
    auto c = EmbeddedConnection(path);
    // Page size 8192 and UTF8; the script runs only when non-empty, on a connection opened after
    // creation.
    c->createDatabase(8192, QStringLiteral("UTF8"), dialect);
    if (!script.isEmpty()) {
        c->connect();
        RunSql(*c, script);
        c->disconnect();
    }
}

void CreateServerDatabase(const Server& server, const QString& path, const QString& script)
{
    auto c = ServerConnection(server, path);
    // Uses the connection's default creation parameters, unlike the embedded case.
    c->createDatabase();
    if (!script.isEmpty()) {
        c->connect();
        RunSql(*c, script);
        c->disconnect();
    }
}

// Credentials come from the environment through ISC_USER and ISC_PASSWORD; a run over 10 minutes
// or a non-zero exit gives a warning and an empty string.
QString IsqlExtract(const QString& database)
{
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const Server server = Server::fromEnvironment();
    env.insert(QStringLiteral("ISC_USER"), server.user);
    env.insert(QStringLiteral("ISC_PASSWORD"), server.password);
    isql.setProcessEnvironment(env);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), database});
    if (!isql.waitForFinished(600000) || isql.exitCode() != 0) {
        qWarning("isql-fb -x %s: %s", qPrintable(database), isql.readAllStandardError().constData());
        return QString();
    }
    QString text = QString::fromUtf8(isql.readAllStandardOutput());
    // Removes the commented CREATE DATABASE line that names the file.
    text.remove(QRegularExpression(QStringLiteral("^/\\* CREATE DATABASE .*$"), QRegularExpression::MultilineOption));
    // INTEG_123 becomes INTEG_n, while MYINTEG_1 stays unchanged because \b needs a word boundary
    // before INTEG.
    text.replace(QRegularExpression(QStringLiteral("\\bINTEG_\\d+\\b")), QStringLiteral("INTEG_n"));
    // RDB$PRIMARY5, RDB$FOREIGN12 and RDB$7 all become RDB$n.
    text.replace(QRegularExpression(QStringLiteral("\\bRDB\\$(PRIMARY|FOREIGN)?\\d+\\b")), QStringLiteral("RDB$n"));
    return text;
}

// Only -user SYSDBA is given, with a 2-minute limit; on failure the returned text starts with
// "isql failed: " followed by isql's stderr.
QString IsqlExtractExact(const QString& path)
{
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), path});
    if (!isql.waitForFinished(120000) || isql.exitCode() != 0)
        return QStringLiteral("isql failed: ") + QString::fromUtf8(isql.readAllStandardError());
    return QString::fromUtf8(isql.readAllStandardOutput());
}

} // namespace testsupport

namespace testsupport {

// Unzips the example script with gzip, points its create database statement at path and writes it
// to path plus ".sql" (for /tmp/e.fdb, /tmp/e.fdb.sql). It then runs the script with isql-fb
// -bail.
bool CreateEmployeeExample(const QString& path, QString& error)
{
    const QString source = QStringLiteral("/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz");
    if (!QFile::exists(source)) {
        error = QStringLiteral("employee.sql.gz is missing: scripts/setup installs firebird3.0-examples");
        return false;
    }
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), source});
    gzip.waitForFinished(60000);
    QString script = QString::fromUtf8(gzip.readAllStandardOutput());
    script.replace(QStringLiteral("create database 'employee.fdb';"), QStringLiteral("create database '%1';").arg(path));
    const QString scriptFile = path + QStringLiteral(".sql");
    QFile f(scriptFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(script.toUtf8()) < 0) {
        error = QStringLiteral("cannot write %1").arg(scriptFile);
        return false;
    }
    f.close();
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("masterkey"));
    isql.setProcessEnvironment(env);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-i"), scriptFile});
    isql.waitForFinished(600000);
    // error receives isql's stderr even on success; true only for a normal exit with code 0.
    error = QString::fromUtf8(isql.readAllStandardError());
    return isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0;
}

} // namespace testsupport
