// Reads the column catalogue of every user table of a 2,000-table database the way
// the designer does when it loads a model: one statement prepared once, executed
// per table, every value of every row read (blobs included). The reference is
// isql-fb running the same queries (with the table names as literals) on the same
// database. Prints both wall times; nothing is asserted.
//
//   bench_catalogue_query [--tables N] [--db PATH] [--server] [--runs N] [--rebuild] [--blob-ids]

#include "SchemaGenerator.h"

#include "platform/fb/FbConnection.h"
#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/FbTransaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One statement text for every table: the relation name is a named parameter bound per execution
// in runOurs, while the isql script repeats the same SELECT with the name written as a literal.
const QString kQuery = QStringLiteral(
    "SELECT * FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME=:RDB$RELATION_NAME ORDER BY RDB$FIELD_POSITION");

// One stream on stdout, shared by the generator's callback and every report line.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Where the engine finds the database: embedded when server is false, otherwise through host,
// whose form is "address/port".
struct Target {
    bool server = false;
    QString host;     // "127.0.0.1/3050"
    QString path;     // the file as the engine sees it
    QString databaseName() const { return server ? host + QLatin1Char(':') + path : path; }
};

// Each call attaches a fresh connection that the caller owns and must disconnect; only the server
// case switches to TCP/IP and sets the host.
std::unique_ptr<fb::Connection> open(const Target& target)
{
    auto c = std::make_unique<fb::Connection>();
    if (target.server) {
        c->setProtocol(fb::Protocol::TcpIp);
        c->setParam(fb::Connection::ServerParam, target.host);
    }
    c->setParam(fb::Connection::PathParam, target.path);
    c->setParam(fb::Connection::UserNameParam, benchsupport::BenchUser());
    c->setParam(fb::Connection::PasswordParam, benchsupport::BenchPassword());
    c->connect();
    return c;
}

// User tables only: views and the engine's own MON$/SEC$ tables are not part of a model.
QStringList userTables(const Target& target)
{
    auto c = open(target);
    QStringList names;
    fb::Statement st(c.get(), c->defaultTransaction());
    // COALESCE counts a null system flag as user, and ORDER BY fixes the table order, which both
    // our runs and the isql script inherit from this list.
    st.prepare(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                              "AND RDB$RELATION_NAME NOT STARTING WITH 'RDB$' ORDER BY RDB$RELATION_NAME"));
    st.execute();
    while (st.fetch())
        names << st.value(0).toString();
    c->disconnect();
    return names;
}

// connectSeconds and querySeconds both fall within totalSeconds; querySeconds runs from prepare to
// the last fetch. blobBytes counts characters for text values and bytes for the rest.
struct OurRun {
    double connectSeconds = 0;
    double querySeconds = 0;
    double totalSeconds = 0;
    qint64 rows = 0;
    qint64 values = 0;
    qint64 blobBytes = 0;
};

// With blobContents false, each value is read with the second argument set, the run --blob-ids
// describes as leaving blob contents unread, and blobBytes stays zero.
OurRun runOurs(const Target& target, const QStringList& tables, bool blobContents = true)
{
    OurRun r;
    QElapsedTimer total;
    total.start();
    auto c = open(target);
    r.connectSeconds = total.nsecsElapsed() / 1e9;

    QElapsedTimer queries;
    queries.start();
    fb::Statement st(c.get(), c->defaultTransaction());
    // Prepared once for all tables, so the column count is taken once and holds for every
    // execution.
    st.prepare(kQuery);
    const int columns = st.columnCount();
    for (const QString& table : tables) {
        // Each table rebinds the same parameter and re-executes; rows are fetched until fetch
        // returns false.
        st.setParam(QStringLiteral("RDB$RELATION_NAME"), table);
        st.execute();
        while (st.fetch()) {
            ++r.rows;
            for (int i = 0; i < columns; ++i) {
                const QVariant v = st.value(i, !blobContents);
                ++r.values;
                // Only non-null BLOB columns add to blobBytes; a QString value adds its character
                // count, any other its byte count.
                if (blobContents && st.column(i).sqlType == SQL_BLOB && v.isValid())
                    r.blobBytes += v.typeId() == QMetaType::QString ? v.toString().size() : v.toByteArray().size();
            }
        }
    }
    r.querySeconds = queries.nsecsElapsed() / 1e9;
    // Unprepare and detach are inside totalSeconds but outside querySeconds.
    st.unprepare();
    c->disconnect();
    r.totalSeconds = total.nsecsElapsed() / 1e9;
    return r;
}

// Table names enter the isql script as SQL string literals through this.
QString quoted(const QString& name)
{
    return fb::QuoteLiteral(name);
}

// exitCode is -1 when isql did not start or did not exit normally; errors holds either the start
// failure or isql's trimmed stderr.
struct IsqlRun {
    double seconds = 0;
    int exitCode = 0;
    QString errors;
};

// isql runs as "-q -ch UTF8 -i script database"; an empty outputFile discards stdout. The timer
// starts before the process, so seconds includes start-up and attach, which the empty-script run
// measures on its own.
IsqlRun runIsql(const QString& isql, const Target& target, const QString& script, const QString& outputFile)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // As everywhere in the program: credentials travel in the environment, not on a command line.
    env.insert(QStringLiteral("ISC_USER"), benchsupport::BenchUser());
    env.insert(QStringLiteral("ISC_PASSWORD"), benchsupport::BenchPassword());
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(outputFile.isEmpty() ? QProcess::nullDevice() : outputFile);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    IsqlRun r;
    QElapsedTimer t;
    t.start();
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-i"),
                   script, target.databaseName()});
    // Waits up to 30 s for the start; on failure seconds stays 0.
    if (!p.waitForStarted(30000)) {
        r.exitCode = -1;
        r.errors = p.errorString();
        return r;
    }
    p.waitForFinished(-1);
    r.seconds = t.nsecsElapsed() / 1e9;
    // A crash yields -1 rather than whatever exit code Qt reports.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.errors = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return r;
}

// Truncates any existing file and writes the text as UTF-8; false when opening or writing fails.
bool writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text.toUtf8()) >= 0;
}

// Sums isql's "Records affected: n" lines (SET COUNT ON).
qint64 isqlRowCount(const QString& outputFile)
{
    // -1 means the output could not be read, and main then prints no row-count note.
    QFile f(outputFile);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    qint64 rows = 0;
    const QByteArray key("Records affected:");
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        // Example: "Records affected: 12" and "Records affected: 7" add up to 19; text that is no
        // number adds 0.
        if (line.startsWith(key))
            rows += line.mid(key.size()).trimmed().toLongLong();
    }
    return rows;
}

// The server runs as user firebird and may only open files it owns; it gets a copy,
// refreshed whenever the embedded original is newer.
QString serverCopy(const QString& original, QString& error)
{
    // Example: /b/s.fdb is copied to /b/s.fdb's folder plus "server", i.e. /b/server/s.fdb. The
    // directory gets mode 0755 so other users can enter it.
    const QFileInfo src(original);
    const QString dir = src.absolutePath() + QStringLiteral("/server");
    const QString copy = dir + QLatin1Char('/') + src.fileName();
    QDir().mkpath(dir);
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    const QFileInfo dst(copy);
    // The copy is refreshed when it is missing or older than the original.
    if (!dst.exists() || dst.lastModified() < src.lastModified()) {
        QFile::remove(copy);
        if (!QFile::copy(original, copy)) {
            error = QStringLiteral("cannot copy %1 to %2").arg(original, copy);
            return {};
        }
    }
    // On any failure the result is empty and error says why; main checks for the empty path.
    const passwd* pw = ::getpwnam("firebird");
    if (!pw) {
        error = QStringLiteral("no user firebird on this machine");
        return {};
    }
    const QByteArray file = QFile::encodeName(copy);
    struct stat st {};
    // chown runs only when stat succeeds and the owner differs, so a copy already owned by
    // firebird needs no privilege.
    if (::stat(file.constData(), &st) == 0 && st.st_uid != pw->pw_uid
        && ::chown(file.constData(), pw->pw_uid, pw->pw_gid) != 0) {
        error = QStringLiteral("cannot give %1 to user firebird (run as root, or chown it yourself)").arg(copy);
        return {};
    }
    ::chmod(file.constData(), 0660);
    return copy;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Column catalogue query over every table, ours against isql-fb."));
    parser.addHelpOption();
    const QCommandLineOption tablesOpt(QStringLiteral("tables"), QStringLiteral("Tables in the generated catalogue."),
                                       QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Database file (generated when missing)."),
                                   QStringLiteral("path"));
    const QCommandLineOption serverOpt(QStringLiteral("server"),
                                       QStringLiteral("Go through the server (RELVANE_FB_HOST/PORT, default 127.0.0.1/3050)."));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Timed runs of each side; the best counts."),
                                     QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption rebuildOpt(QStringLiteral("rebuild"), QStringLiteral("Generate the catalogue anew."));
    const QCommandLineOption blobIdsOpt(QStringLiteral("blob-ids"),
                                        QStringLiteral("Also time a run that leaves blob contents unread (ids only)."));
    parser.addOptions({tablesOpt, dbOpt, serverOpt, runsOpt, rebuildOpt, blobIdsOpt});
    parser.process(app);

    // Both counts are at least 1: "--runs 0" or a non-number gives 1.
    const int tableCount = std::max(1, parser.value(tablesOpt).toInt());
    const int runs = std::max(1, parser.value(runsOpt).toInt());
    // An absolute path keeps the server copy's directory and isql's argument independent of the
    // working directory.
    const QString path = parser.isSet(dbOpt) ? QFileInfo(parser.value(dbOpt)).absoluteFilePath()
                                             : benchsupport::DefaultSchemaPath(tableCount);

    // Any fb::Error from generation, attach or queries ends in exit 1; a failed server copy exits
    // with 2.
    try {
        // The embedded engine's settings first, so isql (a child) shares them.
        fb::EnsureEmbeddedEnvironment();
        benchsupport::EnsureSchemaDatabase(path, tableCount, parser.isSet(rebuildOpt), [](const QString& line) {
            out() << line << Qt::endl;
        });

        Target target;
        target.path = path;
        if (parser.isSet(serverOpt)) {
            target.server = true;
            target.host = QStringLiteral("%1/%2").arg(qEnvironmentVariable("RELVANE_FB_HOST", QStringLiteral("127.0.0.1")),
                                                      qEnvironmentVariable("RELVANE_FB_PORT", QStringLiteral("3050")));
            QString error;
            // Through the server, every later step uses the copy, not the original.
            target.path = serverCopy(path, error);
            if (target.path.isEmpty()) {
                out() << "error: " << error << Qt::endl;
                return 2;
            }
        }

        // Read once from the target; the same list drives our runs and builds the isql script.
        const QStringList tables = userTables(target);
        out() << "database: " << target.databaseName() << " (" << (target.server ? "server" : "embedded") << "), "
              << tables.size() << " user tables, best of " << runs << " runs" << Qt::endl;

        // The reference's script: the same query per table, the name as a literal.
        QTemporaryDir scratch;
        // One statement per table: 2,000 tables give 2,000 SELECTs.
        QString body;
        for (const QString& table : tables)
            body += QStringLiteral("SELECT * FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME=%1 ORDER BY RDB$FIELD_POSITION;\n")
                        .arg(quoted(table));
        // Blobs of every sub type are shown, as we read every one.
        const QString script = scratch.filePath(QStringLiteral("catalogue.sql"));
        // The counting script adds SET COUNT ON so isql prints a row count after each SELECT; the
        // timed script leaves it out. The empty script runs one trivial query.
        const QString countingScript = scratch.filePath(QStringLiteral("catalogue-count.sql"));
        const QString emptyScript = scratch.filePath(QStringLiteral("empty.sql"));
        writeFile(script, QStringLiteral("SET BLOBDISPLAY ALL;\n") + body);
        writeFile(countingScript, QStringLiteral("SET BLOBDISPLAY ALL;\nSET COUNT ON;\n") + body);
        writeFile(emptyScript, QStringLiteral("SELECT 1 FROM RDB$DATABASE;\n"));

        // Untimed warm-up of both sides; isql's run also tells how many rows it saw.
        const OurRun warm = runOurs(target, tables);
        // isql-fb is preferred, plain isql is the fallback; an empty result skips every isql step.
        const QString isql = fb::FindUtility(QStringLiteral("isql-fb")).isEmpty()
                                 ? fb::FindUtility(QStringLiteral("isql"))
                                 : fb::FindUtility(QStringLiteral("isql-fb"));
        qint64 isqlRows = -1;
        if (!isql.isEmpty()) {
            const QString counted = scratch.filePath(QStringLiteral("count.out"));
            // The counting run doubles as isql's warm-up; a nonzero exit or any stderr is shown,
            // cut to 500 characters, without stopping the bench.
            const IsqlRun check = runIsql(isql, target, countingScript, counted);
            if (check.exitCode != 0 || !check.errors.isEmpty())
                out() << "isql-fb reported (exit " << check.exitCode << "): " << check.errors.left(500) << Qt::endl;
            isqlRows = isqlRowCount(counted);
        }

        // The 1e300 start makes the first run win; picking the whole run by totalSeconds keeps its
        // detail figures from that same run.
        OurRun best;
        best.totalSeconds = 1e300;
        for (int i = 0; i < runs; ++i) {
            const OurRun r = runOurs(target, tables);
            if (r.totalSeconds < best.totalSeconds)
                best = r;
        }
        double isqlBest = 1e300;
        double isqlStartup = 1e300;
        if (!isql.isEmpty()) {
            for (int i = 0; i < runs; ++i) {
                // Each round runs the full script, then the empty one; each minimum is taken on
                // its own.
                isqlBest = std::min(isqlBest, runIsql(isql, target, script, {}).seconds);
                isqlStartup = std::min(isqlStartup, runIsql(isql, target, emptyScript, {}).seconds);
            }
        }

        // Every later double prints fixed with three decimals.
        out() << Qt::fixed;
        out().setRealNumberPrecision(3);
        out() << "ours: " << best.totalSeconds << " s (" << best.rows << " rows)" << Qt::endl;
        if (!isql.isEmpty())
            out() << "isql-fb: " << isqlBest << " s (" << isqlRows << " rows)" << Qt::endl;
        else
            out() << "isql-fb: not found" << Qt::endl;
        out() << "  ours in detail: attach " << best.connectSeconds << " s, prepare + " << tables.size()
              << " executions " << best.querySeconds << " s, " << best.values << " values, " << best.blobBytes
              << " blob characters/bytes; warm-up run " << warm.totalSeconds << " s" << Qt::endl;
        if (parser.isSet(blobIdsOpt)) {
            // Shows what reading the blobs costs: over the network each one is extra round trips.
            double idsOnly = 1e300;
            for (int i = 0; i < runs; ++i)
                idsOnly = std::min(idsOnly, runOurs(target, tables, false).totalSeconds);
            out() << "  ours, blob contents left unread: " << idsOnly << " s" << Qt::endl;
        }
        if (!isql.isEmpty())
            out() << "  isql-fb start-up + attach + one query alone: " << isqlStartup << " s" << Qt::endl;
        // The note appears only when isql was found and its count was read.
        if (!isql.isEmpty() && isqlRows >= 0 && isqlRows != best.rows)
            out() << "  note: row counts differ" << Qt::endl;
    } catch (const fb::Error& e) {
        out() << "error: " << e.text() << Qt::endl;
        if (!e.sqlText().isEmpty())
            out() << e.sqlText().left(2000) << Qt::endl;
        return 1;
    }
    return 0;
}
