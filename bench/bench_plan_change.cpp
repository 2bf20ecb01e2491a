// Planning a change Firebird refuses in place on the generated 2,000-table catalogue,
// after the schema is read once: the rename of the column most widely read (found from
// the dependency graph), and of the most widely read one whose rename the rewrite can
// be sure of, planned whole (its readers' texts rewritten, the migration planned both
// ways); also a type change of that column. Nothing is asserted;
// the figures are printed beside the goal.
//
//   bench_plan_change [--tables N] [--runs N] [--rebuild]

#include "SchemaGenerator.h"

#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbError.h"
#include "schema/PlanChange.h"
#include "schema/SchemaGraph.h"
#include "schema/SchemaSource.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr double kGoalSeconds = 1.0; // one refused change planned, the schema read

void say(const QString& line)
{
    static QTextStream out(stdout);
    out << line << Qt::endl;
}

// The columns by how many objects read them (keys and indexes left out), most first.
QList<QPair<QString, QString>> ColumnsByReaders(const ddl::Schema& s)
{
    const QHash<QString, QStringList> readers = ddl::SchemaGraph(s).reverseEdges();
    QList<QPair<qsizetype, QPair<QString, QString>>> counted;
    for (const ddl::Table& t : s.tables)
        for (const ddl::Column& c : t.columns) {
            const QStringList users = readers.value(ddl::ColumnKey(t.name, c.name));
            const qsizetype n = std::count_if(users.cbegin(), users.cend(), [](const QString& k) {
                return !ddl::IsGraphKeyOf(k, ddl::ObjectKind::Index) && !ddl::IsGraphKeyOf(k, ddl::ObjectKind::Constraint);
            });
            if (n > 0)
                counted << qMakePair(n, qMakePair(t.name, c.name));
        }
    std::stable_sort(counted.begin(), counted.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    QList<QPair<QString, QString>> out;
    for (const auto& c : counted)
        out << c.second;
    return out;
}

ddl::SchemaChange Rename(const QString& table, const QString& column)
{
    ddl::SchemaChange change;
    change.kind = ddl::ChangeKind::RenameColumn;
    change.object = table;
    change.column = column;
    change.newName = column.left(27) + QStringLiteral("_NEW");
    return change;
}

} // namespace

int main(int argc, char** argv)
{
    fb::EnsureEmbeddedEnvironment();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Planning a refused change on a generated catalogue."));
    parser.addHelpOption();
    const QCommandLineOption tablesOpt(QStringLiteral("tables"), QStringLiteral("Tables in the generated schema."),
                                       QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Runs of each plan."), QStringLiteral("n"),
                                     QStringLiteral("5"));
    const QCommandLineOption rebuildOpt(QStringLiteral("rebuild"), QStringLiteral("Build the generated database anew."));
    parser.addOptions({tablesOpt, runsOpt, rebuildOpt});
    parser.process(app);
    const int tables = parser.value(tablesOpt).toInt();
    const int runs = qMax(1, parser.value(runsOpt).toInt());
    try {
        const QString path = benchsupport::DefaultSchemaPath(tables);
        benchsupport::EnsureSchemaDatabase(path, tables, parser.isSet(rebuildOpt), say);
        ddl::SideOptions side;
        side.user = benchsupport::BenchUser();
        side.password = benchsupport::BenchPassword();
        QElapsedTimer timer;
        timer.start();
        const ddl::SideResult read = ddl::LoadSide(path, side);
        if (!read.ok) {
            say(read.error);
            return 1;
        }
        say(QStringLiteral("schema of %1 tables read in %2 s").arg(tables).arg(timer.nsecsElapsed() / 1e9, 0, 'f', 3));
        // The most widely read column whose rename the rewrite can be sure of; the first
        // one tried (refused) is timed as well.
        const QList<QPair<QString, QString>> columns = ColumnsByReaders(read.schema);
        if (columns.isEmpty()) {
            say(QStringLiteral("no column is read by anything"));
            return 1;
        }
        ddl::SchemaChange first = Rename(columns.first().first, columns.first().second);
        ddl::SchemaChange rename = first;
        for (qsizetype i = 0; i < columns.size() && i < 200; ++i) {
            rename = Rename(columns[i].first, columns[i].second);
            if (ddl::PlanChange(read.schema, rename).outcome == ddl::ChangeOutcome::Planned)
                break;
        }
        const ddl::Column& c = *read.schema.table(rename.object)->column(rename.column);
        ddl::SchemaChange retype = rename;
        retype.kind = ddl::ChangeKind::ColumnType;
        retype.type = c.type.type == 37 ? QStringLiteral("CHAR(%1)").arg(qMax(1, c.type.charLength)) : QStringLiteral("VARCHAR(40)");
        for (const auto& [name, change] : {qMakePair(QStringLiteral("rename (most read)"), first),
                                           qMakePair(QStringLiteral("rename"), rename), qMakePair(QStringLiteral("type"), retype)}) {
            double best = 1e9;
            ddl::ChangePlan plan;
            for (int i = 0; i < runs; ++i) {
                timer.restart();
                ddl::ChangeOptions options;
                options.allowDataLoss = true;
                plan = ddl::PlanChange(read.schema, change, options);
                best = std::min(best, timer.nsecsElapsed() / 1e9);
            }
            say(QStringLiteral("%1 of %2.%3: outcome %4, %5 objects touched, %6 script lines; best of %7: %8 s (goal %9 s)")
                    .arg(name, change.object, change.column)
                    .arg(static_cast<int>(plan.outcome))
                    .arg(plan.impact.size())
                    .arg(plan.script.size())
                    .arg(runs)
                    .arg(best, 0, 'f', 3)
                    .arg(kGoalSeconds, 0, 'f', 1));
            if (plan.outcome == ddl::ChangeOutcome::Refused)
                say(QStringLiteral("  refused: ") + plan.reasons.mid(0, 5).join(QStringLiteral("; ")));
        }
    } catch (const fb::Error& e) {
        say(QStringLiteral("Firebird: ") + e.text());
        return 1;
    }
    return 0;
}
