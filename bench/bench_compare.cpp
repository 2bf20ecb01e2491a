// The compare of two generated databases that differ in one column: both sides read
// (LoadSide: one snapshot, set-wise), compared (CompareSchemas) and the migration
// planned (PlanMigration), beside isql-fb -x of both sides, the usual way to see what
// changed; and its cost at several sizes, so that growth with the catalogue shows.
// NEW is a copy of the generated database (kept beside it) with one column more.
// Nothing is asserted; the figures are printed.
//
//   bench_compare [--tables N] [--runs N] [--no-isql] [--rebuild]
//   bench_compare --scaling [--sizes 250,500,1000,2000] [--runs N]

#include "SchemaGenerator.h"

#include "platform/fb/FbConnection.h"
#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbError.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/FbTransaction.h"
#include "platform/fb/SqlNames.h"
#include "schema/MigrationPlanner.h"
#include "schema/SchemaCompare.h"
#include "schema/SchemaSource.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <algorithm>

#include <sys/resource.h>

namespace {

// The best run's total wall time is held against this to print "met" or "MISSED"; scaling mode
// does not use it.
constexpr double kGoalSeconds = 3.0; // both sides read, compared and planned, 2,000 tables

// User plus system time of who: RUSAGE_SELF for this process, RUSAGE_CHILDREN for children already
// waited for. Example: 1 s 200000 µs user and 0 s 300000 µs system give 1.5.
double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Each line is flushed as it is written.
void say(const QString& line)
{
    static QTextStream out(stdout);
    out << line << Qt::endl;
}

// isql reads its credentials from these variables, so none appear on its command line.
QProcessEnvironment isqlEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), benchsupport::BenchUser());
    env.insert(QStringLiteral("ISC_PASSWORD"), benchsupport::BenchPassword());
    return env;
}

// NEW: the generated database copied beside it, with one column added to its first
// table. Copied again when the copy is not of the current layout and counts.
QString ensureChangedCopy(const QString& original, const benchsupport::SchemaCounts& counts, QString& change)
{
    // Example: /d/schema.fdb gives /d/schema-changed.fdb; completeBaseName drops only the last
    // suffix.
    const QString copy = QFileInfo(original).absolutePath() + QLatin1Char('/') + QFileInfo(original).completeBaseName()
                       + QStringLiteral("-changed.fdb");
    fb::Connection c;
    c.setParam(fb::Connection::PathParam, copy);
    c.setParam(fb::Connection::UserNameParam, benchsupport::BenchUser());
    c.setParam(fb::Connection::PasswordParam, benchsupport::BenchPassword());
    // The copy is replaced only when SchemaIsCurrent rejects it for these counts; otherwise it is
    // reused with any column added earlier.
    if (!benchsupport::SchemaIsCurrent(copy, counts)) {
        QFile::remove(copy);
        if (!QFile::copy(original, copy))
            throw fb::Error(QStringLiteral("cannot copy %1 to %2").arg(original, copy));
    }
    c.connect();
    QString table;
    {
        fb::Transaction tr(&c);
        fb::Statement st(&c, &tr);
        // The first base user table by name; TRIM strips the padding so the name quotes correctly.
        // Without a row, table stays empty.
        st.prepare(QStringLiteral("SELECT FIRST 1 TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                  "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                  "AND RDB$RELATION_TYPE = 0 ORDER BY RDB$RELATION_NAME"));
        st.execute();
        if (st.fetch())
            table = st.value(0).toString();
        st.closeCursor();
        fb::Statement has(&c, &tr);
        // Looks for BENCH_EXTRA in any table, so a reused copy is not altered twice.
        has.prepare(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = 'BENCH_EXTRA'"));
        has.execute();
        const bool there = has.fetch() && has.value(0).toInt() > 0;
        has.closeCursor();
        // The read transaction ends before the DDL runs in a transaction of its own.
        tr.commit();
        // The statement text is built even when it is not run, so the caller can always print what
        // NEW differs by.
        change = QStringLiteral("ALTER TABLE %1 ADD BENCH_EXTRA VARCHAR(20)").arg(fb::QuoteName(table));
        if (!there) {
            fb::Transaction alter(&c);
            fb::Statement st2(&c, &alter);
            st2.prepare(change, false);
            st2.execute();
            alter.commit();
        }
    }
    c.disconnect();
    return copy;
}

struct Figures {
    bool ok = false;
    QString error;
    double readOld = 0, readNew = 0, compare = 0, plan = 0, total = 0, cpu = 0;
    qsizetype differences = 0, statements = 0, hazards = 0;
};

// Both sides read at once (as the command line reads them), compared, planned.
Figures compareOnce(const QString& older, const QString& newer)
{
    // ok stays false on failure, with error set and the later figures left zero.
    Figures f;
    ddl::SideOptions options;
    options.user = benchsupport::BenchUser();
    options.password = benchsupport::BenchPassword();
    // Processor time covers reading both sides, the compare and the plan, for every thread of this
    // process.
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer total;
    total.start();
    QElapsedTimer step;
    step.start();
    const ddl::SidePair sides = ddl::LoadSides(older, newer, options);
    const ddl::SideResult& a = sides.older;
    const ddl::SideResult& b = sides.newer;
    // LoadSides reads both sides together, so this one figure covers OLD and NEW.
    f.readOld = step.nsecsElapsed() / 1e9; // both sides, read at once
    // When both sides fail, the older side's error is reported.
    if (!a.ok || !b.ok) {
        f.error = a.ok ? b.error : a.error;
        return f;
    }
    step.restart();
    const QList<ddl::Difference> differences = ddl::CompareSchemas(a.schema, b.schema);
    f.compare = step.nsecsElapsed() / 1e9;
    step.restart();
    // The plan comes from the same two schemas and is timed apart from the compare.
    const ddl::MigrationPlan plan = ddl::PlanMigration(a.schema, b.schema);
    f.plan = step.nsecsElapsed() / 1e9;
    f.total = total.nsecsElapsed() / 1e9;
    f.cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    f.differences = differences.size();
    f.statements = plan.statements.size();
    f.hazards = plan.hazards.size();
    f.ok = true;
    return f;
}

// Best of `runs` by total time, after one run that warms the page cache.
Figures bestOf(const QString& older, const QString& newer, int runs)
{
    // The first call warms the page cache and is the starting best; if it fails, the failure
    // returns at once.
    Figures best = compareOnce(older, newer);
    for (int i = 0; i < runs && best.ok; ++i) {
        const Figures f = compareOnce(older, newer);
        // At i == 0 the first timed run replaces the warm-up whatever its time. A failing run has
        // total 0, so it becomes best and ends the loop.
        if (f.total < best.total || i == 0)
            best = f;
    }
    return best;
}

// Returns wall seconds, or -1 when isql does not start or exits nonzero; cpu is written only once
// the process has started.
double isqlExtract(const QString& path, double* cpu)
{
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    QProcess isql;
    isql.setProcessEnvironment(isqlEnvironment());
    isql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), path});
    if (!isql.waitForStarted(30000))
        return -1;
    isql.waitForFinished(-1);
    *cpu = cpuSeconds(RUSAGE_CHILDREN) - before;
    return isql.exitCode() == 0 ? timer.nsecsElapsed() / 1e9 : -1;
}

int single(int tables, int runs, bool withIsql, bool rebuild)
{
    // The same counts name the file, drive its generation and check the changed copy.
    const benchsupport::SchemaCounts counts = benchsupport::PlannedCounts(tables);
    const QString older = benchsupport::DefaultSchemaPath(counts);
    benchsupport::EnsureSchemaDatabase(older, counts, rebuild, say);
    QString change;
    const QString newer = ensureChangedCopy(older, counts, change);
    say(QStringLiteral("OLD %1 (%2 tables, %3 views, %4 procedures, %5 table triggers)")
            .arg(older)
            .arg(counts.tables)
            .arg(counts.views)
            .arg(counts.procedures)
            .arg(counts.triggers));
    say(QStringLiteral("NEW %1: the same with %2").arg(newer, change));
    // runs timed runs follow one warm-up run.
    const Figures f = bestOf(older, newer, runs);
    if (!f.ok) {
        say(QStringLiteral("the compare failed: %1").arg(f.error));
        return 1;
    }
    say(QStringLiteral("compare (best of %1): %2 s wall, %3 s processor; read OLD and NEW (at once) %4 s, "
                       "CompareSchemas %5 s, PlanMigration (both directions) %6 s")
            .arg(runs)
            .arg(f.total, 0, 'f', 3)
            .arg(f.cpu, 0, 'f', 3)
            .arg(f.readOld, 0, 'f', 3)
            .arg(f.compare, 0, 'f', 3)
            .arg(f.plan, 0, 'f', 3));
    say(QStringLiteral("  %1 difference(s), a migration of %2 statement(s), %3 hazard(s)")
            .arg(f.differences)
            .arg(f.statements)
            .arg(f.hazards));
    // The goal prints without decimals, e.g. "under 3 s".
    say(QStringLiteral("  goal: under %1 s: %2").arg(kGoalSeconds, 0, 'f', 0).arg(f.total < kGoalSeconds ? QStringLiteral("met")
                                                                                                         : QStringLiteral("MISSED")));
    if (withIsql) {
        double cpuOld = 0, cpuNew = 0;
        // Each side is extracted once, not best of runs; the ratio divides by the compare's total,
        // floored at 1e-6.
        const double a = isqlExtract(older, &cpuOld);
        const double b = isqlExtract(newer, &cpuNew);
        say(QStringLiteral("isql-fb -x of both sides (what a diff of two extracts needs first): %1 s + %2 s = %3 s wall, "
                           "%4 s processor; %5x the compare")
                .arg(a, 0, 'f', 3)
                .arg(b, 0, 'f', 3)
                .arg(a + b, 0, 'f', 3)
                .arg(cpuOld + cpuNew, 0, 'f', 3)
                .arg((a + b) / std::max(f.total, 1e-6), 0, 'f', 1));
    }
    return 0;
}

// Each size is generated and copied as needed, then measured; the first failure returns 1 before
// any table is printed.
int scaling(const QList<int>& sizes, int runs, bool rebuild)
{
    struct Row {
        int tables = 0;
        Figures f;
    };
    QList<Row> rows;
    for (int n : sizes) {
        const benchsupport::SchemaCounts counts = benchsupport::PlannedCounts(n);
        const QString older = benchsupport::DefaultSchemaPath(counts);
        benchsupport::EnsureSchemaDatabase(older, counts, rebuild, say);
        QString change;
        const QString newer = ensureChangedCopy(older, counts, change);
        const Figures f = bestOf(older, newer, runs);
        if (!f.ok) {
            say(QStringLiteral("the compare of %1 tables failed: %2").arg(n).arg(f.error));
            return 1;
        }
        rows << Row{n, f};
    }
    say(QStringLiteral("\nCost by size (best of %1; both sides read, compared and planned):").arg(runs));
    // The header widths match the widths of the row fields below.
    say(QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8")
            .arg(QStringLiteral("tables"), 6)
            .arg(QStringLiteral("total s"), 8)
            .arg(QStringLiteral("cpu s"), 7)
            .arg(QStringLiteral("cpu ms/table"), 13)
            .arg(QStringLiteral("read s"), 7)
            .arg(QStringLiteral("compare s"), 10)
            .arg(QStringLiteral("plan s"), 7)
            .arg(QStringLiteral("diffs"), 6));
    for (const Row& r : rows)
        say(QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8")
                .arg(r.tables, 6)
                .arg(r.f.total, 8, 'f', 3)
                .arg(r.f.cpu, 7, 'f', 3)
                .arg(1000.0 * r.f.cpu / r.tables, 13, 'f', 3)
                .arg(r.f.readOld + r.f.readNew, 7, 'f', 3)
                .arg(r.f.compare, 10, 'f', 3)
                .arg(r.f.plan, 7, 'f', 3)
                .arg(r.f.differences, 6));
    // First and last size in the order given: 250 and 2000 give x8.0, set against the ratio of
    // processor times.
    if (rows.size() > 1) {
        const Row& a = rows.first();
        const Row& b = rows.last();
        say(QStringLiteral("  from %1 to %2 tables (x%3): processor time x%4 (linear growth: x%3)")
                .arg(a.tables)
                .arg(b.tables)
                .arg(double(b.tables) / a.tables, 0, 'f', 1)
                .arg(b.f.cpu / std::max(a.f.cpu, 1e-6), 0, 'f', 2));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    fb::EnsureEmbeddedEnvironment();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The compare of two generated databases, against isql-fb -x."));
    parser.addHelpOption();
    const QCommandLineOption tablesOpt(QStringLiteral("tables"), QStringLiteral("Tables in the generated schema."),
                                       QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Timed runs (best is shown)."),
                                     QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption noIsqlOpt(QStringLiteral("no-isql"), QStringLiteral("Leave isql-fb -x out."));
    const QCommandLineOption rebuildOpt(QStringLiteral("rebuild"), QStringLiteral("Build the generated database anew."));
    const QCommandLineOption scalingOpt(QStringLiteral("scaling"), QStringLiteral("The compare's cost at several sizes."));
    const QCommandLineOption sizesOpt(QStringLiteral("sizes"), QStringLiteral("Sizes for --scaling."), QStringLiteral("list"),
                                      QStringLiteral("250,500,1000,2000"));
    parser.addOptions({tablesOpt, runsOpt, noIsqlOpt, rebuildOpt, scalingOpt, sizesOpt});
    parser.process(app);
    // At least one timed run: "--runs 0" gives 1.
    const int runs = std::max(1, parser.value(runsOpt).toInt());
    try {
        if (parser.isSet(scalingOpt)) {
            QList<int> sizes;
            // Empty, zero, negative and non-numeric entries are dropped: "250,,x,1000" gives 250
            // and 1000.
            for (const QString& s : parser.value(sizesOpt).split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (s.toInt() > 0)
                    sizes << s.toInt();
            return scaling(sizes, runs, parser.isSet(rebuildOpt));
        }
        // The table count goes to single as parsed, without a lower bound.
        return single(parser.value(tablesOpt).toInt(), runs, !parser.isSet(noIsqlOpt), parser.isSet(rebuildOpt));
    } catch (const fb::Error& e) {
        say(QStringLiteral("failed: %1").arg(e.text()));
        return 1;
    }
}
