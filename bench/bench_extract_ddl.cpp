// The DDL export of the whole generated schema (2,000 tables), set-wise from the
// catalogue, beside isql-fb -x on the same database; then the round trip: the
// export run into a fresh database, and isql-fb -x of that database compared with
// isql-fb -x of a copy of the original reduced to its tables and their domains
// (the export holds nothing else). Nothing is asserted; the figures and the
// outcome of the comparison are printed.
//
//   bench_extract_ddl [--tables N] [--db PATH] [--runs N] [--keep DIR]

#include "SchemaGenerator.h"

#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbError.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/FbTransaction.h"
#include "platform/fb/ScriptExecutor.h"
#include "schema/DdlExport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

#include <sys/resource.h>

namespace {

// Processor seconds (user and system) of this process or of its ended children: on
// a shared machine wall time says more about the neighbours than about the work.
double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

std::unique_ptr<fb::Connection> connectTo(const QString& path)
{
    auto c = std::make_unique<fb::Connection>();
    c->setParam(fb::Connection::PathParam, path);
    c->setParam(fb::Connection::UserNameParam, benchsupport::BenchUser());
    c->setParam(fb::Connection::PasswordParam, benchsupport::BenchPassword());
    c->connect();
    return c;
}

QProcessEnvironment isqlEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), benchsupport::BenchUser());
    env.insert(QStringLiteral("ISC_PASSWORD"), benchsupport::BenchPassword());
    return env;
}

// isql-fb -x into `text`; the seconds it took, -1 on failure; its processor seconds
// into `cpu`.
double isqlExtract(const QString& path, QString* text, double* cpu = nullptr)
{
    const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
    QProcess isql;
    isql.setProcessEnvironment(isqlEnvironment());
    QElapsedTimer timer;
    timer.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), path});
    if (!isql.waitForStarted(30000))
        return -1;
    isql.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (cpu)
        *cpu = cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
    if (text)
        *text = QString::fromUtf8(isql.readAllStandardOutput());
    return isql.exitCode() == 0 ? seconds : -1;
}

QString normalised(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("^/\\* CREATE DATABASE .*$"), QRegularExpression::MultilineOption));
    text.replace(QRegularExpression(QStringLiteral("\\bINTEG_\\d+\\b")), QStringLiteral("INTEG_n"));
    text.replace(QRegularExpression(QStringLiteral("\\bRDB\\$(PRIMARY|FOREIGN)?\\d+\\b")), QStringLiteral("RDB$n"));
    return text;
}

QStringList names(fb::Connection* c, const QString& sql)
{
    fb::Statement st(c, c->defaultTransaction());
    st.prepare(sql);
    st.execute();
    QStringList out;
    while (st.fetch())
        out << st.value(0).toString();
    st.closeCursor();
    c->refresh(true);
    return out;
}

// Drops everything that is not a table or a domain a table uses, repeating while
// dependencies between the objects make some drops wait for others.
void reduceToTables(const QString& path)
{
    auto c = connectTo(path);
    const QList<QPair<QString, QString>> kinds = {
        {QStringLiteral("TRIGGER"), QStringLiteral("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                                   "AND RDB$TRIGGER_NAME NOT IN (SELECT RDB$TRIGGER_NAME FROM RDB$CHECK_CONSTRAINTS)")},
        {QStringLiteral("PROCEDURE"), QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")},
        {QStringLiteral("VIEW"), QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL "
                                                "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0")},
        {QStringLiteral("EXCEPTION"), QStringLiteral("SELECT RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")},
        {QStringLiteral("GENERATOR"), QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")},
        {QStringLiteral("DOMAIN"), QStringLiteral("SELECT F.RDB$FIELD_NAME FROM RDB$FIELDS F WHERE COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0 "
                                                  "AND F.RDB$FIELD_NAME NOT STARTING WITH 'RDB$' AND NOT EXISTS (SELECT 1 FROM "
                                                  "RDB$RELATION_FIELDS RF WHERE RF.RDB$FIELD_SOURCE = F.RDB$FIELD_NAME)")}};
    for (bool progress = true; progress;) {
        progress = false;
        for (const auto& kind : kinds) {
            for (const QString& name : names(c.get(), kind.second)) {
                fb::Transaction tr(c.get());
                try {
                    fb::Statement st(c.get(), &tr);
                    st.prepare(QStringLiteral("DROP %1 \"%2\"").arg(kind.first, name), false);
                    st.execute();
                    tr.commit();
                    progress = true;
                } catch (const fb::Error&) {
                    // Still in use by something dropped later in this round.
                }
            }
        }
    }
    c->disconnect();
}

void createDatabase(const QString& path)
{
    fb::Connection c;
    c.setParam(fb::Connection::PathParam, path);
    c.setParam(fb::Connection::UserNameParam, benchsupport::BenchUser());
    c.setParam(fb::Connection::PasswordParam, benchsupport::BenchPassword());
    c.createDatabase();
}

} // namespace

int main(int argc, char** argv)
{
    fb::EnsureEmbeddedEnvironment();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The DDL export of the whole schema, against isql-fb -x."));
    parser.addHelpOption();
    const QCommandLineOption tablesOpt(QStringLiteral("tables"), QStringLiteral("Tables in the generated schema."),
                                       QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Database file."), QStringLiteral("path"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Timed runs of the export (best is shown)."),
                                     QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption keepOpt(QStringLiteral("keep"), QStringLiteral("Keep the scripts and extracts in <dir>."),
                                     QStringLiteral("dir"));
    parser.addOptions({tablesOpt, dbOpt, runsOpt, keepOpt});
    parser.process(app);
    const int tables = parser.value(tablesOpt).toInt();
    const QString path = parser.isSet(dbOpt) ? parser.value(dbOpt) : benchsupport::DefaultSchemaPath(tables);
    benchsupport::EnsureSchemaDatabase(path, tables, false, [](const QString& line) { out() << line << Qt::endl; });

    QTemporaryDir scratch;
    const QString dir = parser.isSet(keepOpt) ? parser.value(keepOpt) : scratch.path();
    QDir().mkpath(dir);

    // The export, best of N (the first run warms the page cache as isql's warm-up does).
    ddl::ExportDdl(path, {}, benchsupport::BenchUser(), benchsupport::BenchPassword());
    double best = 1e300;
    double bestCpu = 1e300;
    ddl::ExportResult result;
    for (int i = 0; i < parser.value(runsOpt).toInt(); ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        result = ddl::ExportDdl(path, {}, benchsupport::BenchUser(), benchsupport::BenchPassword());
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        bestCpu = std::min(bestCpu, cpuSeconds(RUSAGE_SELF) - cpuBefore);
        if (!result.ok) {
            out() << "export failed: " << result.error << Qt::endl;
            return 1;
        }
    }
    out() << QStringLiteral("--extract-ddl of %1 tables: %2 s wall, %3 s processor, %4 lines")
                 .arg(tables)
                 .arg(best, 0, 'f', 3)
                 .arg(bestCpu, 0, 'f', 3)
                 .arg(result.script.count(QLatin1Char('\n')))
          << Qt::endl;
    QString originalText;
    double isqlCpu = 0;
    const double isqlSeconds = isqlExtract(path, &originalText, &isqlCpu);
    out() << QStringLiteral("isql-fb -x of the same database: %1 s wall, %2 s processor")
                 .arg(isqlSeconds, 0, 'f', 3)
                 .arg(isqlCpu, 0, 'f', 3)
          << Qt::endl;
    if (isqlSeconds > 0)
        out() << QStringLiteral("isql-fb -x / --extract-ddl: %1x wall, %2x processor")
                     .arg(isqlSeconds / best, 0, 'f', 1)
                     .arg(isqlCpu / std::max(bestCpu, 1e-6), 0, 'f', 1)
              << Qt::endl;

    // Round trip.
    const QString scriptFile = dir + QStringLiteral("/extract.sql");
    {
        QFile f(scriptFile);
        f.open(QIODevice::WriteOnly);
        f.write(result.script.toUtf8());
    }
    const QString copy = dir + QStringLiteral("/copy.fdb");
    QFile::remove(copy);
    createDatabase(copy);
    QProcess isql;
    isql.setProcessEnvironment(isqlEnvironment());
    QElapsedTimer runTimer;
    runTimer.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-i"), scriptFile, copy});
    isql.waitForFinished(-1);
    out() << QStringLiteral("the export run into a fresh database by isql-fb: %1 s, exit %2 %3")
                 .arg(runTimer.nsecsElapsed() / 1e9, 0, 'f', 3)
                 .arg(isql.exitCode())
                 .arg(QString::fromUtf8(isql.readAllStandardError()).left(2000))
          << Qt::endl;

    const QString reduced = dir + QStringLiteral("/tables-only.fdb");
    QFile::remove(reduced);
    QFile::copy(path, reduced);
    QFile::setPermissions(reduced, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    reduceToTables(reduced);
    QString reducedText, copyText;
    isqlExtract(reduced, &reducedText);
    isqlExtract(copy, &copyText);
    reducedText = normalised(reducedText);
    copyText = normalised(copyText);
    if (parser.isSet(keepOpt)) {
        for (const auto& [name, text] : {std::pair{QStringLiteral("/original.x.sql"), reducedText},
                                         std::pair{QStringLiteral("/copy.x.sql"), copyText}}) {
            QFile f(dir + name);
            f.open(QIODevice::WriteOnly);
            f.write(text.toUtf8());
        }
    }
    const QStringList a = reducedText.split(QLatin1Char('\n'));
    const QStringList b = copyText.split(QLatin1Char('\n'));
    int differing = 0;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            ++differing;
    out() << QStringLiteral("isql-fb -x of the copy against the original's tables: %1 (%2 of %3 lines differ)")
                 .arg(differing == 0 ? QStringLiteral("identical") : QStringLiteral("DIFFERENT"))
                 .arg(differing)
                 .arg(a.size())
          << Qt::endl;
    return 0;
}
