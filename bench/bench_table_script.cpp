// Reverse engineers every table of a generated 2,000-table database: the table
// catalogue is opened as a login does, then for each table in turn the catalogue
// moves onto it and CatalogueTableScript writes the script that re-creates it (the
// working copy loaded and closed again each time). The reference is `isql-fb -x`,
// which extracts the whole schema of the same database. Prints both wall times;
// nothing is asserted.
//
//   bench_table_script [--tables N] [--db PATH] [--runs N] [--out FILE]

#include "SchemaGenerator.h"

#include "catalogue/DMRelations.h"
#include "mainwindow/Startup.h"
#include "platform/fb/FbEnvironment.h"
#include "repository/AppSettings.h"
#include "repository/DMIbMaster.h"
#include "repository/RepositoryCreator.h"
#include "tabledesign/DMVirtualData.h"
#include "tabledesign/ReverseEngineering.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

// One stream on stdout, built on the first call and shared by every print, so the Qt::fixed and
// precision set near the end hold for all numbers printed after them.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Results of one pass. The two times are in seconds, lines counts the entries of every script
// list, characters sums the lengths of the joined texts, and text is filled only when the caller
// keeps it.
struct OurRun {
    double attachAndOpen = 0;
    double scripts = 0;
    int tables = 0;
    qint64 lines = 0;
    qint64 characters = 0;
    QString text;
};

// Each call creates the data modules and destroys them again at the end, so every run starts from
// nothing. Only the attach and OpenAllCatalogues are in the first timing; setting up the modules
// and connections before it is not counted.
OurRun runOurs(const QString& path, const QString& repository, bool keepText)
{
    settings::SetRepositoryPath(repository);
    CreateDataModules();
    // IBModellConnection is connected before the catalogue database is configured, outside both
    // timings.
    IbMasterDM->IBModellConnection->connect();
    auto* db = IbMasterDM->DefaultDatabase;
    db->setParam(fb::Connection::PathParam, path);
    db->setParam(fb::Connection::UserNameParam, benchsupport::BenchUser());
    db->setParam(fb::Connection::PasswordParam, benchsupport::BenchPassword());

    OurRun r;
    QElapsedTimer timer;
    timer.start();
    db->connect();
    IbMasterDM->OpenAllCatalogues();
    // nsecsElapsed divided by 1e9 gives seconds, e.g. 1,250,000,000 ns gives 1.25 s.
    r.attachAndOpen = timer.nsecsElapsed() / 1e9;

    timer.restart();
    data::TDataSet* relations = RelationsDM->Relations;
    // CatalogueTableScript works on the current row of Relations, so moving this cursor row by row
    // is what selects each table in turn.
    for (relations->First(); !relations->Eof(); relations->Next()) {
        QStringList script;
        CatalogueTableScript(script);
        ++r.tables;
        r.lines += script.size();
        // The joined text is what --out writes, so characters measures the same text the file
        // holds.
        const QString text = ScriptText(script);
        r.characters += text.size();
        if (keepText)
            r.text += text;
    }
    r.scripts = timer.nsecsElapsed() / 1e9;
    // Teardown comes after the second timing, so it is not measured.
    DestroyDataModules();
    return r;
}

// Returns the wall seconds of one isql-fb -x run, or -1 when the process does not start within 30
// s or exits with a nonzero code. Once started it is waited for without a limit. Credentials go in
// through ISC_USER and ISC_PASSWORD.
double runIsql(const QString& path, const QString& outputFile)
{
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), benchsupport::BenchUser());
    env.insert(QStringLiteral("ISC_PASSWORD"), benchsupport::BenchPassword());
    isql.setProcessEnvironment(env);
    // An empty file name sends the extract to the null device; the timed runs always pass one.
    isql.setStandardOutputFile(outputFile.isEmpty() ? QProcess::nullDevice() : outputFile);
    QElapsedTimer timer;
    timer.start();
    // The timer starts before the process does, so process start-up counts in isql's time.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), path});
    if (!isql.waitForStarted(30000))
        return -1;
    isql.waitForFinished(-1);
    return isql.exitCode() == 0 ? timer.nsecsElapsed() / 1e9 : -1;
}

} // namespace

int main(int argc, char** argv)
{
    fb::EnsureEmbeddedEnvironment();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("CatalogueTableScript for every table, against isql-fb -x."));
    parser.addHelpOption();
    const QCommandLineOption tablesOpt(QStringLiteral("tables"), QStringLiteral("Tables in the generated schema."),
                                       QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Database file."), QStringLiteral("path"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Timed runs of each side; the best counts."),
                                     QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("Write our scripts to this file."),
                                    QStringLiteral("file"));
    parser.addOptions({tablesOpt, dbOpt, runsOpt, outOpt});
    parser.process(app);
    // Values below 1, and text that is not a number (toInt gives 0), become 1.
    const int tables = std::max(1, parser.value(tablesOpt).toInt());
    const int runs = std::max(1, parser.value(runsOpt).toInt());
    // Without --db the table count also chooses the cached file; with --db that file is still
    // checked or built for the given count.
    const QString path = parser.isSet(dbOpt) ? parser.value(dbOpt) : benchsupport::DefaultSchemaPath(tables);

    try {
        // Reuses a current database or builds one; progress lines go to stdout.
        benchsupport::EnsureSchemaDatabase(path, tables, false, [](const QString& line) { out() << line << Qt::endl; });

        // The submodel queries open on the repository: give them an empty one.
        QTemporaryDir repoDir;
        // The repository file lives in repoDir, which is removed when the try block ends.
        const QString repository = repoDir.filePath(QStringLiteral("Modell.gdb"));
        repository::CreateRepository(repository, benchsupport::BenchUser(), benchsupport::BenchPassword());

        // Untimed warm-up of both sides.
        const OurRun warm = runOurs(path, repository, parser.isSet(outOpt));
        if (parser.isSet(outOpt)) {
            QFile f(parser.value(outOpt));
            // When the file cannot be opened, nothing is written and the benchmark goes on.
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(warm.text.toUtf8());
        }
        runIsql(path, {});

        OurRun best;
        // Starting at 1e300 lets the first timed run's total replace it; runs is at least 1, so
        // best always holds a real run.
        best.scripts = 1e300;
        for (int i = 0; i < runs; ++i) {
            const OurRun r = runOurs(path, repository, false);
            // Runs are compared by their total, attach plus scripts.
            if (r.attachAndOpen + r.scripts < best.attachAndOpen + best.scripts)
                best = r;
        }
        double isqlBest = 1e300;
        for (int i = 0; i < runs; ++i) {
            const double t = runIsql(path, {});
            // Failed runs return -1 and are skipped; if every run fails, isqlBest stays at 1e300
            // and the failure line is printed.
            if (t >= 0)
                isqlBest = std::min(isqlBest, t);
        }

        out() << Qt::fixed;
        out().setRealNumberPrecision(3);
        // best.tables is the number of rows the Relations loop walked.
        out() << "database: " << path << " (embedded), " << best.tables << " tables, best of " << runs << " runs"
              << Qt::endl;
        out() << "ours: " << best.attachAndOpen + best.scripts << " s (attach and open the catalogue "
              << best.attachAndOpen << " s, CatalogueTableScript for every table " << best.scripts << " s; "
              << best.lines << " lines, " << best.characters << " characters)" << Qt::endl;
        if (isqlBest < 1e300)
            out() << "isql-fb -x (whole schema extracted): " << isqlBest << " s" << Qt::endl;
        else
            out() << "isql-fb -x: failed or not found" << Qt::endl;
    } catch (const std::exception& e) {
        // Anything thrown as std::exception by the build or the runs ends here with exit code 1.
        out() << "error: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
