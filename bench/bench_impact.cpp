// What uses one column of the generated 2,000-table database with its views, routines,
// triggers and grants: the schema read once (LoadSide: one snapshot, set-wise), the
// impact index built over it, then the "used by" and "uses" trees of a column with the
// definitions of every node, for the column with the largest "used by" tree and for the
// first table's first column. The reference is the catalogue's own answer for the
// first level only: isql-fb asking RDB$DEPENDENCIES for that column, as one would by
// hand. Nothing is asserted; the figures are printed.
//
//   bench_impact [--tables N] [--db PATH] [--runs N]

#include "SchemaGenerator.h"

#include "platform/fb/FbEnvironment.h"
#include "platform/fb/SqlNames.h"
#include "schema/Impact.h"
#include "schema/SchemaSource.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr double kGoalMs = 100.0; // one column's trees, after the schema is read

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

int CountNodes(const ddl::ImpactNode& n)
{
    int count = 1;
    for (const ddl::ImpactNode& c : n.children)
        count += CountNodes(c);
    return count;
}

struct TreeFigures {
    double ms = 1e300;
    int usedBy = 0;
    int uses = 0;
};

// Both trees of `key` with their definitions, best of `runs`.
TreeFigures Trees(const ddl::ImpactIndex& impact, const QString& key, int runs)
{
    TreeFigures f;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const ddl::ImpactNode usedBy = impact.tree(key, ddl::ImpactDirection::UsedBy, true);
        const ddl::ImpactNode uses = impact.tree(key, ddl::ImpactDirection::Uses, true);
        f.ms = std::min(f.ms, timer.nsecsElapsed() / 1e6);
        f.usedBy = CountNodes(usedBy) - 1;
        f.uses = CountNodes(uses) - 1;
    }
    return f;
}

// isql-fb answering the first level for one column; its wall time in ms, -1 on failure.
double IsqlFirstLevel(const QString& path, const QString& table, const QString& column)
{
    QTemporaryFile script;
    if (!script.open())
        return -1;
    script.write(QStringLiteral("SELECT RDB$DEPENDENT_NAME, RDB$DEPENDENT_TYPE FROM RDB$DEPENDENCIES "
                                "WHERE RDB$DEPENDED_ON_NAME = %1 AND RDB$FIELD_NAME = %2;\n")
                     .arg(fb::QuoteTextLiteral(table), fb::QuoteTextLiteral(column))
                     .toUtf8());
    script.flush();
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), benchsupport::BenchUser());
    env.insert(QStringLiteral("ISC_PASSWORD"), benchsupport::BenchPassword());
    isql.setProcessEnvironment(env);
    isql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), script.fileName(), path});
    if (!isql.waitForStarted(30000))
        return -1;
    isql.waitForFinished(-1);
    return isql.exitCode() == 0 ? timer.nsecsElapsed() / 1e6 : -1;
}

} // namespace

int main(int argc, char** argv)
{
    fb::EnsureEmbeddedEnvironment();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Impact of one column of the generated schema."));
    parser.addHelpOption();
    const QCommandLineOption tablesOpt(QStringLiteral("tables"), QStringLiteral("Tables in the generated schema."),
                                       QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Database file."), QStringLiteral("path"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Timed runs; the best counts."),
                                     QStringLiteral("n"), QStringLiteral("5"));
    parser.addOptions({tablesOpt, dbOpt, runsOpt});
    parser.process(app);
    const int tables = std::max(1, parser.value(tablesOpt).toInt());
    const int runs = std::max(1, parser.value(runsOpt).toInt());
    const QString path = parser.isSet(dbOpt) ? parser.value(dbOpt) : benchsupport::DefaultSchemaPath(tables);
    benchsupport::EnsureSchemaDatabase(path, tables, false, [](const QString& line) { out() << line << Qt::endl; });

    ddl::SideOptions options;
    options.user = benchsupport::BenchUser();
    options.password = benchsupport::BenchPassword();
    QElapsedTimer timer;
    timer.start();
    const ddl::SideResult side = ddl::LoadSide(path, options);
    const double readMs = timer.nsecsElapsed() / 1e6;
    if (!side.ok) {
        out() << "Could not read " << path << ": " << side.error << Qt::endl;
        return 1;
    }
    timer.restart();
    const ddl::ImpactIndex impact(side.schema);
    const double indexMs = timer.nsecsElapsed() / 1e6;

    // The column with the largest "used by" tree (looked for untimed: every column's tree
    // without definitions, itself a figure), and the first table's first column.
    QString busiest;
    int most = -1;
    int columns = 0;
    timer.restart();
    for (const ddl::Table& t : side.schema.tables)
        for (const ddl::Column& c : t.columns) {
            const QString key = *impact.keyOf(ddl::ObjectKind::Column, t.name + QLatin1Char('.') + c.name);
            const int users = CountNodes(impact.tree(key, ddl::ImpactDirection::UsedBy, false));
            ++columns;
            if (users > most) {
                most = users;
                busiest = key;
            }
        }
    const double everyColumnMs = timer.nsecsElapsed() / 1e6;
    const ddl::Table& first = side.schema.tables.first();
    const QString firstKey = *impact.keyOf(ddl::ObjectKind::Column, first.name + QLatin1Char('.') + first.columns.first().name);

    out() << QStringLiteral("schema of %1 tables, %2 views, %3 routines, %4 triggers, %5 dependencies, %6 grants")
                 .arg(side.schema.tables.size()).arg(side.schema.views.size()).arg(side.schema.routines.size())
                 .arg(side.schema.triggers.size()).arg(side.schema.dependencies.size()).arg(side.schema.privileges.size())
          << Qt::endl;
    out() << QStringLiteral("read (once, set-wise): %1 ms; impact index built: %2 ms").arg(readMs, 0, 'f', 1).arg(indexMs, 0, 'f', 1)
          << Qt::endl;
    out() << QStringLiteral("the used-by tree of every one of the %1 columns, without definitions: %2 ms in all")
                 .arg(columns).arg(everyColumnMs, 0, 'f', 1)
          << Qt::endl;
    for (const QString& key : {busiest, firstKey}) {
        const TreeFigures f = Trees(impact, key, runs);
        out() << QStringLiteral("%1: used by %2 nodes, uses %3 nodes, both trees with definitions %4 ms (goal %5 ms)")
                     .arg(ddl::NameOfGraphKey(key)).arg(f.usedBy).arg(f.uses).arg(f.ms, 0, 'f', 2).arg(kGoalMs, 0, 'f', 0)
              << Qt::endl;
    }
    const QString table = ddl::NameOfGraphKey(busiest).section(QLatin1Char('.'), 0, 0);
    const QString column = ddl::NameOfGraphKey(busiest).section(QLatin1Char('.'), 1);
    const double isql = IsqlFirstLevel(path, table, column);
    out() << QStringLiteral("reference: isql-fb asking RDB$DEPENDENCIES for the first level of %1: %2 ms")
                 .arg(ddl::NameOfGraphKey(busiest)).arg(isql, 0, 'f', 1)
          << Qt::endl;
    return 0;
}
