// The data dictionary of a whole generated database (DocumentDatabase, as
// relvane --document runs it) at several sizes: the time of the whole and of its three
// parts (reading the catalogue, making the pages, writing the folder), the files and
// bytes of the site, and each per table, so that growth with the catalogue shows.
// The goal: 2,000 tables in under 10 s. Nothing is asserted.
//
//   bench_document [--sizes 500,1000,2000] [--runs N] [--rebuild]

#include "SchemaGenerator.h"

#include "platform/fb/FbConnection.h"
#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbError.h"
#include "platform/fb/FbTransaction.h"
#include "schema/DataDictionary.h"
#include "schema/SchemaDocument.h"
#include "schema/SchemaReader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr double kGoalSeconds = 10.0; // 2,000 tables

// One stream on standard output, built on first use and shared by every print; each line ends with
// Qt::endl, which flushes it, so progress lines show while a database is still being built or a
// run is still going.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

struct Figures {
    // Each time starts at 1e300 so that the first std::min takes the first measured value; a time
    // still at 1e300 means no run of that kind finished.
    double whole = 1e300, read = 1e300, pages = 1e300, write = 1e300; // best of the runs, seconds
    int files = 0;
    qint64 bytes = 0;
    QString error;
};

// Runs the whole DocumentDatabase runs + 1 times and keeps the best of all but the first, then
// times the three parts apart, runs times each. With runs = 3 that is four whole runs, three of
// them counted, and three runs of the parts. The file and byte counts come from the last whole
// run. The site goes into a temporary folder that is removed when the function returns. A failed
// whole run returns at once with its error.
Figures measure(const QString& path, int runs)
{
    Figures f;
    QTemporaryDir dir;
    const QString site = dir.filePath(QStringLiteral("site"));
    // The run with i = 0 is not counted towards the best whole time; its files and bytes are still
    // taken.
    for (int i = 0; i <= runs; ++i) { // the first run warms the page cache
        QElapsedTimer whole;
        whole.start();
        const ddl::DocumentResult r =
            ddl::DocumentDatabase(path, site, benchsupport::BenchUser(), benchsupport::BenchPassword());
        const double seconds = whole.nsecsElapsed() / 1e9;
        if (!r.ok) {
            f.error = r.error;
            return f;
        }
        if (i > 0)
            f.whole = std::min(f.whole, seconds);
        f.files = r.files;
        f.bytes = r.bytes;
    }
    // The parts, timed apart.
    for (int i = 0; i < runs; ++i) {
        // The connection is opened before the timer starts, so the read time holds only the
        // snapshot transaction and LoadSchema; the whole time includes connecting, so the three
        // parts need not add up to the whole.
        fb::Connection c;
        c.setDatabaseName(path);
        c.setParam(fb::Connection::UserNameParam, benchsupport::BenchUser());
        c.setParam(fb::Connection::PasswordParam, benchsupport::BenchPassword());
        c.setReadOnly(true);
        c.connect();
        QElapsedTimer t;
        t.start();
        ddl::Schema schema;
        {
            // A snapshot transaction gives every query LoadSchema makes the same view of the
            // catalogue; the commit is inside the timed span, so its cost counts as reading.
            fb::Transaction snapshot(&c);
            snapshot.setIsolation(fb::Transaction::Isolation::Snapshot);
            schema = ddl::LoadSchema(&c, {}, &snapshot);
            snapshot.commit();
        }
        f.read = std::min(f.read, t.nsecsElapsed() / 1e9);
        // Disconnecting falls between two timed spans and counts in neither.
        c.disconnect();
        t.restart();
        // The pages are made from the schema already in memory, after the connection is closed, so
        // this span holds no database work.
        const QList<ddl::DictionaryFile> files = ddl::DictionarySite(schema, {}, {path, {}, QStringLiteral("now")});
        f.pages = std::min(f.pages, t.nsecsElapsed() / 1e9);
        t.restart();
        QString error;
        // Writes into the same site folder the whole runs used.
        ddl::WriteDictionaryFolder(site, files, error);
        f.write = std::min(f.write, t.nsecsElapsed() / 1e9);
    }
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    fb::EnsureEmbeddedEnvironment();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The data dictionary of generated databases at several sizes."));
    parser.addHelpOption();
    const QCommandLineOption sizesOpt(QStringLiteral("sizes"), QStringLiteral("Numbers of tables."), QStringLiteral("list"),
                                      QStringLiteral("500,1000,2000"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Timed runs (best is shown)."),
                                     QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption rebuildOpt(QStringLiteral("rebuild"), QStringLiteral("Build the generated databases anew."));
    parser.addOptions({sizesOpt, runsOpt, rebuildOpt});
    parser.process(app);
    // A count below one, or text that is not a number (toInt gives 0), becomes one run.
    const int runs = std::max(1, parser.value(runsOpt).toInt());

    out() << "size     whole s  read s  pages s  write s   files        bytes   ms/table  bytes/table" << Qt::endl;
    // Sizes run in the order given; empty items such as the middle of "500,,1000" are skipped.
    for (const QString& s : parser.value(sizesOpt).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int tables = s.toInt();
        const QString path = benchsupport::DefaultSchemaPath(tables);
        try {
            // Builds the database of that size or reuses it; --rebuild builds it anew, and the
            // build's progress lines print indented by two spaces. A failed build ends the program
            // with exit code 1 before any later size.
            benchsupport::EnsureSchemaDatabase(path, tables, parser.isSet(rebuildOpt),
                                               [](const QString& line) { out() << "  " << line << Qt::endl; });
        } catch (const fb::Error& e) {
            out() << "could not build " << path << ": " << e.text() << Qt::endl;
            return 1;
        }
        const Figures f = measure(path, runs);
        if (!f.error.isEmpty()) {
            out() << tables << ": " << f.error << Qt::endl;
            return 1;
        }
        // The negative width left-aligns the size under its header. The last two columns are
        // derived: 2,000 tables done in 4.20 s give 4.20 × 1000 / 2000 = 2.10 ms per table, and
        // 6,000,000 bytes give 3000 bytes per table.
        out() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                     .arg(tables, -5)
                     .arg(f.whole, 10, 'f', 2)
                     .arg(f.read, 7, 'f', 2)
                     .arg(f.pages, 8, 'f', 2)
                     .arg(f.write, 8, 'f', 2)
                     .arg(f.files, 7)
                     .arg(f.bytes, 12)
                     .arg(f.whole * 1000.0 / tables, 10, 'f', 2)
                     .arg(double(f.bytes) / tables, 12, 'f', 0)
              << Qt::endl;
        // The verdict prints only for a size of exactly 2000; any other size gets the row alone.
        if (tables == 2000)
            out() << QStringLiteral("goal for 2,000 tables: under %1 s: %2")
                         .arg(kGoalSeconds)
                         .arg(f.whole < kGoalSeconds ? QStringLiteral("met") : QStringLiteral("NOT met"))
                  << Qt::endl;
    }
    return 0;
}
