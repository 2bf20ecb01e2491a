// What a migration costs before it runs, on a generated pair of 2,000-table databases
// where NEW changes 20 columns of OLD in ways the rows must allow: narrowed VARCHARs,
// text to INTEGER, INTEGER to SMALLINT, NOT NULL added, a new UNIQUE constraint, a new
// foreign key, a new CHECK.
//
// - data checks: OLD's 20 changed tables hold the rows (50,000 each, a million in all;
//   every other table a few that break the change). PlanMigration, then RunDataChecks on
//   OLD, best of --runs; then each check alone, so the kind that costs shows.
// - trial: RunTrial with a copy of OLD's metadata (no rows), each step timed as it
//   passes, beside the compare (both sides read, CompareSchemas, PlanMigration, as
//   bench_compare times it). The trial runs before the rows go in.
//
// Everything lives in a temporary folder, removed at the end. Nothing is asserted; the
// figures are printed.
//
//   bench_migration [--tables N] [--changed N] [--rows N] [--runs N] [--trial-runs N]
//                   [--only checks|trial]

#include "SchemaGenerator.h"

#include "platform/fb/FbConnection.h"
#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbError.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/FbTransaction.h"
#include "platform/fb/SqlNames.h"
#include "schema/DataChecks.h"
#include "schema/MigrationPlanner.h"
#include "schema/MigrationTrial.h"
#include "schema/SchemaCompare.h"
#include "schema/SchemaSource.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <map>
#include <memory>

#include <sys/resource.h>

namespace {

// Compared with the best PlanMigration time plus the best RunDataChecks time of one run, in
// seconds.
constexpr double kChecksGoalSeconds = 10.0; // every data check of the migration, a million rows
// The trial meets the goal when its best passing wall time divided by the compare's best total is
// below this ratio; e.g. 3.0 s against 2.0 s gives 1.5x, met.
constexpr double kTrialGoalRatio = 2.0;     // the metadata trial against the compare

using fb::QuoteName;

// Processor time in seconds for RUSAGE_SELF or RUSAGE_CHILDREN: user plus system, with the
// microsecond parts added as fractions. Children count only once they have ended and been waited
// for, so readings taken around a trial give the helper processes it ran to completion.
double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void say(const QString& line)
{
    // One stream over stdout, shared by every call; Qt::endl flushes each line, so progress shows
    // while long steps run.
    static QTextStream out(stdout);
    out << line << Qt::endl;
}

// The first three fields of /proc/loadavg, the 1-, 5- and 15-minute load averages, printed so the
// figures can be read against how busy the machine was; "?" where the file can't be opened.
QString load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// Three decimals, so millisecond differences show.
QString seconds(double s) { return QString::number(s, 'f', 3); }

// Credentials for every LoadSides and RunTrial call; progress is left unset here and set only by
// trial.
ddl::SideOptions sideOptions()
{
    ddl::SideOptions options;
    options.user = benchsupport::BenchUser();
    options.password = benchsupport::BenchPassword();
    return options;
}

// ---- the pair

// The seven kinds of change, in turn over the changed tables.
enum class Kind { Narrowed, TextToInteger, IntegerToSmallint, NotNull, Unique, ForeignKey, Check };
// Must equal the number of enumerators in Kind: chooseTables casts k % kKinds to Kind.
constexpr int kKinds = 7;

// One changed table. filled and fillValues are parallel lists in column position order, a name and
// its SQL expression at the same index, spliced into the INSERT beside the changed column.
struct Change {
    QString table;
    Kind kind = Kind::Narrowed;
    bool breaking = false;          // a few rows break the change
    QStringList filled;             // NOT NULL columns without a default, and what goes in
    QStringList fillValues;
};

// Text for the printed list of changes only.
QString kindName(Kind k)
{
    switch (k) {
    case Kind::Narrowed: return QStringLiteral("VARCHAR(100) -> VARCHAR(40)");
    case Kind::TextToInteger: return QStringLiteral("VARCHAR(20) -> INTEGER");
    case Kind::IntegerToSmallint: return QStringLiteral("INTEGER -> SMALLINT");
    case Kind::NotNull: return QStringLiteral("NOT NULL added");
    case Kind::Unique: return QStringLiteral("new UNIQUE");
    case Kind::ForeignKey: return QStringLiteral("new FOREIGN KEY");
    case Kind::Check: return QStringLiteral("new CHECK");
    }
    return {};
}

// The column added to OLD and changed in NEW; each kind has its own name, so a table with one
// change gets one such column.
QString columnOf(Kind k)
{
    switch (k) {
    case Kind::Narrowed: return QStringLiteral("BENCH_NOTE");
    case Kind::TextToInteger: return QStringLiteral("BENCH_NUM");
    case Kind::IntegerToSmallint: return QStringLiteral("BENCH_SMALL");
    case Kind::NotNull: return QStringLiteral("BENCH_REQ");
    case Kind::Unique: return QStringLiteral("BENCH_UQ");
    case Kind::ForeignKey: return QStringLiteral("BENCH_PARENT");
    case Kind::Check: return QStringLiteral("BENCH_PCT");
    }
    return {};
}

// The type OLD's extra column starts with; every kind from IntegerToSmallint on starts as INTEGER.
QString oldType(Kind k)
{
    switch (k) {
    case Kind::Narrowed: return QStringLiteral("VARCHAR(100)");
    case Kind::TextToInteger: return QStringLiteral("VARCHAR(20)");
    default: return QStringLiteral("INTEGER");
    }
}

// The column's value in row :I; every 12,500th row breaks the change when asked.
QString valueOf(Kind k, bool breaking)
{
    // When not breaking, 1 = 0 is never true, so every row takes the valid branch. When breaking,
    // rows 7, 12,507, 25,007 and 37,507 of 50,000 break: four per table. Narrowed pads to 60
    // characters, more than VARCHAR(40); IntegerToSmallint gives 40,007, above the SMALLINT
    // maximum of 32,767, while MOD(:I, 30000) stays at most 29,999; Unique gives row 7 the value
    // 6, like row 6; Check gives 150, outside 0 to 100.
    const QString bad = breaking ? QStringLiteral("MOD(:I, 12500) = 7") : QStringLiteral("1 = 0");
    switch (k) {
    case Kind::Narrowed:
        return QStringLiteral("IIF(%1, RPAD('note ' || :I, 60, '.'), 'note ' || :I)").arg(bad);
    case Kind::TextToInteger:
        return QStringLiteral("IIF(%1, 'n/a ' || :I, CAST(:I AS VARCHAR(20)))").arg(bad);
    case Kind::IntegerToSmallint:
        return QStringLiteral("IIF(%1, 40000 + :I, MOD(:I, 30000))").arg(bad);
    case Kind::NotNull:
        return QStringLiteral("IIF(%1, NULL, :I)").arg(bad);
    case Kind::Unique:
        return QStringLiteral("IIF(%1, :I - 1, :I)").arg(bad);
    case Kind::ForeignKey:
        return QStringLiteral("IIF(%1, 1000000 + :I, IIF(:I = 1, NULL, :I / 2))").arg(bad);
    case Kind::Check:
        return QStringLiteral("IIF(%1, 150, MOD(:I, 101))").arg(bad);
    }
    return {};
}

// NEW's statements for the change (NEW has no rows).
QStringList newStatements(const Change& c)
{
    // Type changes drop the column and add it again with the new type; the other kinds keep the
    // column and add NOT NULL or a named constraint.
    const QString t = QuoteName(c.table);
    const QString col = columnOf(c.kind);
    switch (c.kind) {
    case Kind::Narrowed:
        return {QStringLiteral("ALTER TABLE %1 DROP %2").arg(t, col), QStringLiteral("ALTER TABLE %1 ADD %2 VARCHAR(40)").arg(t, col)};
    case Kind::TextToInteger:
        return {QStringLiteral("ALTER TABLE %1 DROP %2").arg(t, col), QStringLiteral("ALTER TABLE %1 ADD %2 INTEGER").arg(t, col)};
    case Kind::IntegerToSmallint:
        return {QStringLiteral("ALTER TABLE %1 DROP %2").arg(t, col), QStringLiteral("ALTER TABLE %1 ADD %2 SMALLINT").arg(t, col)};
    case Kind::NotNull:
        return {QStringLiteral("ALTER TABLE %1 ALTER %2 SET NOT NULL").arg(t, col)};
    case Kind::Unique:
        // Constraint names carry the table name, so constraints on different tables don't clash.
        return {QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 UNIQUE (%3)").arg(t, QuoteName(QStringLiteral("UQ_") + c.table), col)};
    case Kind::ForeignKey:
        // The foreign key refers to the same table's ID, so the rows that break it are those whose
        // value matches no ID of that table.
        return {QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 FOREIGN KEY (%3) REFERENCES %1 (ID)")
                    .arg(t, QuoteName(QStringLiteral("FKB_") + c.table), col)};
    case Kind::Check:
        return {QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 CHECK (%3 BETWEEN 0 AND 100)")
                    .arg(t, QuoteName(QStringLiteral("CKB_") + c.table), col)};
    }
    return {};
}

// The caller owns the returned connection; each caller here holds it in a unique_ptr and
// disconnects before it goes.
fb::Connection* attach(const QString& path)
{
    auto* c = new fb::Connection;
    c->setParam(fb::Connection::PathParam, path);
    c->setParam(fb::Connection::UserNameParam, benchsupport::BenchUser());
    c->setParam(fb::Connection::PasswordParam, benchsupport::BenchPassword());
    c->setCharacterSet(QByteArrayLiteral("UTF8"));
    c->connect();
    return c;
}

// Each statement is prepared, run and committed in its own transaction, in list order, so a DROP
// is committed before the ADD of the same column is prepared.
void runDdl(fb::Connection& c, const QStringList& statements)
{
    for (const QString& sql : statements) {
        fb::Transaction tr(&c);
        fb::Statement st(&c, &tr);
        st.prepare(sql, false);
        st.execute();
        tr.commit();
    }
}

// The changed tables: evenly spread over the tables without triggers of their own and
// without a unique index of several columns (rows go in with most columns left NULL).
QList<Change> chooseTables(fb::Connection& c, int wanted)
{
    // Ordinary user tables only: no system tables or views, relation type 0, none with user
    // triggers and none with a unique index over more than one column.
    QStringList eligible;
    {
        fb::Transaction tr(&c);
        fb::Statement st(&c, &tr);
        st.prepare(QStringLiteral(
                       "SELECT TRIM(R.RDB$RELATION_NAME) FROM RDB$RELATIONS R "
                       "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL AND R.RDB$RELATION_TYPE = 0 "
                       "AND NOT EXISTS (SELECT 1 FROM RDB$TRIGGERS G WHERE G.RDB$RELATION_NAME = R.RDB$RELATION_NAME "
                       "                AND COALESCE(G.RDB$SYSTEM_FLAG, 0) = 0) "
                       "AND NOT EXISTS (SELECT 1 FROM RDB$INDICES I WHERE I.RDB$RELATION_NAME = R.RDB$RELATION_NAME "
                       "                AND I.RDB$UNIQUE_FLAG = 1 AND I.RDB$SEGMENT_COUNT > 1) "
                       "ORDER BY R.RDB$RELATION_NAME"),
                   false);
        st.execute();
        while (st.fetch())
            eligible << st.value(0).toString();
        tr.commit();
    }
    QList<Change> changes;
    for (int k = 0; k < wanted && k < eligible.size(); ++k) {
        Change ch;
        // Picks evenly by index k * size / wanted, multiplied in 64 bits; with 1,800 eligible
        // tables and 20 wanted, k = 1 picks index 90 and k = 19 picks index 1,710.
        ch.table = eligible.at(static_cast<qsizetype>(static_cast<qint64>(k) * eligible.size() / wanted));
        // Kinds go round in enum order and each even k breaks: with 20 tables the first six kinds
        // come three times, Check twice, and ten tables hold breaking rows.
        ch.kind = static_cast<Kind>(k % kKinds);
        ch.breaking = k % 2 == 0;
        changes << ch;
    }
    // What the rows need besides the changed column: NOT NULL columns without a default.
    fb::Transaction tr(&c);
    fb::Statement st(&c, &tr);
    // Columns NOT NULL by the table or by their domain, with no default on either and not
    // computed: an INSERT that left them out would fail.
    st.prepare(QStringLiteral(
        "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS RF "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME = :T AND (RF.RDB$NULL_FLAG = 1 OR F.RDB$NULL_FLAG = 1) "
        "AND RF.RDB$DEFAULT_SOURCE IS NULL AND F.RDB$DEFAULT_SOURCE IS NULL AND F.RDB$COMPUTED_BLR IS NULL "
        "ORDER BY RF.RDB$FIELD_POSITION"));
    // One prepared statement, executed again for each table with a new :T.
    for (Change& ch : changes) {
        st.setParam(QStringLiteral("T"), ch.table);
        st.execute();
        while (st.fetch()) {
            const QString name = st.value(0).toString();
            const int type = st.value(1).toInt();
            QString value;
            // ID is tested first and takes the loop counter whatever its type, so each row gets a
            // distinct ID; the numeric type codes listed next get 1, the three after them get
            // CURRENT_DATE, CURRENT_TIMESTAMP or FALSE, and any other type gets text such as 'r7'
            // for row 7.
            if (name == QLatin1String("ID"))
                value = QStringLiteral(":I");
            else if (type == 7 || type == 8 || type == 16 || type == 10 || type == 27)
                value = QStringLiteral("1");
            else if (type == 12)
                value = QStringLiteral("CURRENT_DATE");
            else if (type == 35)
                value = QStringLiteral("CURRENT_TIMESTAMP");
            else if (type == 23)
                value = QStringLiteral("FALSE");
            else
                value = QStringLiteral("'r' || :I");
            ch.filled << QuoteName(name);
            ch.fillValues << value;
        }
        // Closes the cursor before the next table's execute reuses the statement.
        st.closeCursor();
    }
    tr.commit();
    return changes;
}

// Paths of the two database files and the changes NEW makes to OLD.
struct Pair {
    QString older, newer;
    QList<Change> changes;
};

// OLD: the generated catalogue with one column more on each changed table; NEW: a copy
// of it with the changes made.
Pair makePair(const QString& folder, int tables, int changed)
{
    Pair pair;
    pair.older = folder + QStringLiteral("/old.fdb");
    pair.newer = folder + QStringLiteral("/new.fdb");
    const benchsupport::SchemaCounts counts = benchsupport::PlannedCounts(tables);
    QElapsedTimer timer;
    timer.start();
    // OLD is built from the planned counts for `tables`, with no progress callback.
    benchsupport::EnsureSchemaDatabase(pair.older, counts, false, {});
    say(QStringLiteral("generated %1 tables in %2 s").arg(tables).arg(seconds(timer.nsecsElapsed() / 1e9)));
    {
        std::unique_ptr<fb::Connection> c(attach(pair.older));
        pair.changes = chooseTables(*c, changed);
        QStringList add;
        for (const Change& ch : pair.changes)
            add << QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(QuoteName(ch.table), columnOf(ch.kind), oldType(ch.kind));
        // OLD gets each change's column in its old type before the copy, so NEW starts with it
        // too.
        runDdl(*c, add);
        c->disconnect();
    }
    // QFile::copy does not overwrite, so a leftover NEW is removed first; OLD's connection is
    // already closed here. A failed copy throws and ends in main's catch.
    QFile::remove(pair.newer);
    if (!QFile::copy(pair.older, pair.newer))
        throw fb::Error(QStringLiteral("cannot copy %1 to %2").arg(pair.older, pair.newer));
    {
        std::unique_ptr<fb::Connection> c(attach(pair.newer));
        QStringList change;
        for (const Change& ch : pair.changes)
            change << newStatements(ch);
        // Only NEW is changed, and it holds no rows, so no row can stop a change.
        runDdl(*c, change);
        c->disconnect();
    }
    return pair;
}

// A million rows in all: one EXECUTE BLOCK with a loop per table, one transaction each.
void fillRows(const Pair& pair, int rows)
{
    QElapsedTimer timer;
    timer.start();
    // All tables go through one attachment; each table's block runs in a transaction committed
    // before the next table's.
    std::unique_ptr<fb::Connection> c(attach(pair.older));
    for (const Change& ch : pair.changes) {
        // The required columns come first, then the changed column, with the values in the same
        // order.
        QStringList columns = ch.filled;
        QStringList values = ch.fillValues;
        columns << columnOf(ch.kind);
        values << valueOf(ch.kind, ch.breaking);
        const QString sql = QStringLiteral("EXECUTE BLOCK AS\n"
                                           "    DECLARE I INTEGER = 1;\n"
                                           "BEGIN\n"
                                           "    WHILE (I <= %1) DO\n"
                                           "    BEGIN\n"
                                           "        INSERT INTO %2 (%3) VALUES (%4);\n"
                                           "        I = I + 1;\n"
                                           "    END\n"
                                           "END")
                                .arg(rows)
                                .arg(QuoteName(ch.table), columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
        fb::Transaction tr(&c.operator*());
        fb::Statement st(c.get(), &tr);
        st.prepare(sql, false);
        st.execute();
        tr.commit();
    }
    c->disconnect();
    // Rows times tables in 64 bits: 50,000 × 20 = 1,000,000.
    say(QStringLiteral("filled %1 tables of OLD with %2 rows each (%3 in all) in %4 s")
            .arg(pair.changes.size())
            .arg(rows)
            .arg(static_cast<qint64>(rows) * pair.changes.size())
            .arg(seconds(timer.nsecsElapsed() / 1e9)));
}

// ---- the compare, as bench_compare times it

struct Compared {
    // All in seconds; cpu is this process's processor time over the whole compare.
    double read = 0, compare = 0, plan = 0, total = 0, cpu = 0;
    ddl::SidePair sides;
    // Kept so the trial runs the plan this compare made.
    ddl::MigrationPlan plan_;
    qsizetype differences = 0;
};

// One compare: both sides read together, then CompareSchemas counted, then PlanMigration, each
// step timed alone and total over all three. A side that fails to read throws with its error, OLD
// checked first.
Compared compareOnce(const Pair& pair)
{
    Compared f;
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer total;
    total.start();
    QElapsedTimer step;
    step.start();
    f.sides = ddl::LoadSides(pair.older, pair.newer, sideOptions());
    f.read = step.nsecsElapsed() / 1e9;
    if (!f.sides.older.ok || !f.sides.newer.ok)
        throw fb::Error(f.sides.older.ok ? f.sides.newer.error : f.sides.older.error);
    step.restart();
    f.differences = ddl::CompareSchemas(f.sides.older.schema, f.sides.newer.schema).size();
    f.compare = step.nsecsElapsed() / 1e9;
    step.restart();
    f.plan_ = ddl::PlanMigration(f.sides.older.schema, f.sides.newer.schema);
    f.plan = step.nsecsElapsed() / 1e9;
    f.total = total.nsecsElapsed() / 1e9;
    f.cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    return f;
}

Compared bestCompare(const Pair& pair, int runs)
{
    // This first run is discarded; only the following `runs` are timed.
    compareOnce(pair); // warms the page cache
    Compared best;
    for (int i = 0; i < runs; ++i) {
        Compared f = compareOnce(pair);
        // Best by total wall time; the winner's sides and plan move along with its figures and
        // feed the trial.
        if (i == 0 || f.total < best.total)
            best = std::move(f);
    }
    return best;
}

// ---- the trial


struct Mark {
    QString what;
    double at = 0;
};

int trial(const Pair& pair, int runs, int trialRuns)
{
    say(QStringLiteral("\n== Metadata trial (load %1)").arg(load()));
    // The trial's ratio is taken against this best total.
    const Compared cmp = bestCompare(pair, runs);
    say(QStringLiteral("compare (best of %1): %2 s wall, %3 s processor; read OLD and NEW (at once) %4 s, CompareSchemas %5 s, "
                       "PlanMigration %6 s; %7 difference(s), %8 statement(s), undo %9 statement(s)")
            .arg(runs)
            .arg(seconds(cmp.total), seconds(cmp.cpu), seconds(cmp.read), seconds(cmp.compare), seconds(cmp.plan))
            .arg(cmp.differences)
            .arg(cmp.plan_.statements.size())
            .arg(cmp.plan_.undoStatements.size()));
    // Best wall time of a passing trial; stays -1 when none passes.
    double best = -1;
    for (int run = 0; run < trialRuns; ++run) {
        QList<Mark> marks;
        QElapsedTimer timer;
        ddl::TrialOptions options;
        options.side = sideOptions();
        // Copies OLD's metadata only, no rows.
        options.copy = ddl::TrialCopy::Metadata;
        // Progress names what starts (the same text again while a child runs); passed
        // names what ended.
        options.side.progress = [&](const QString& doing) {
            // A mark is added only when the text differs from the last mark, so a repeat keeps the
            // time it first came; times run from timer, started just before RunTrial.
            if (marks.isEmpty() || marks.constLast().what != doing)
                marks << Mark{doing, timer.nsecsElapsed() / 1e9};
            return true;
        };
        options.passed = [&](ddl::TrialStep step) {
            marks << Mark{QStringLiteral("passed: ") + ddl::TrialStepPassed(step), timer.nsecsElapsed() / 1e9};
        };
        // Readings before and after give this trial's own processor time and that of the helper
        // processes it waited for.
        const double childCpu = cpuSeconds(RUSAGE_CHILDREN);
        const double selfCpu = cpuSeconds(RUSAGE_SELF);
        timer.start();
        // Runs against OLD with the sides and plan the best compare made.
        const ddl::TrialResult result =
            ddl::RunTrial(pair.older, cmp.sides.older.schema, cmp.sides.newer.schema, cmp.plan_, options);
        const double wall = timer.nsecsElapsed() / 1e9;
        const double self = cpuSeconds(RUSAGE_SELF) - selfCpu;
        const double children = cpuSeconds(RUSAGE_CHILDREN) - childCpu;
        say(QStringLiteral("trial %1: %2 s wall (%3); processor: this process %4 s, isql/gbak %5 s")
                .arg(run + 1)
                .arg(seconds(wall), result.ok ? QStringLiteral("passed") : QStringLiteral("FAILED"), seconds(self), seconds(children)));
        // The failure text is cut at 2,000 characters.
        if (!result.ok)
            say(QStringLiteral("  ") + result.failureText().left(2000));
        double last = 0;
        // Each mark shows its time since the start and since the mark before.
        for (const Mark& m : marks) {
            say(QStringLiteral("  at %1 s (+%2 s) %3").arg(m.at, 8, 'f', 3).arg(m.at - last, 7, 'f', 3).arg(m.what));
            last = m.at;
        }
        if (result.ok && (best < 0 || wall < best))
            best = wall;
    }
    // No passing trial: 1 when trials ran and all failed, 0 when --trial-runs was 0.
    if (best < 0)
        return trialRuns > 0 ? 1 : 0;
    // The floor of a microsecond keeps a zero compare time from dividing by zero.
    const double ratio = best / std::max(cmp.total, 1e-6);
    say(QStringLiteral("trial %1 s against the compare %2 s: %3x; goal under %4x: %5")
            .arg(seconds(best), seconds(cmp.total))
            .arg(ratio, 0, 'f', 1)
            .arg(kTrialGoalRatio, 0, 'f', 0)
            .arg(ratio < kTrialGoalRatio ? QStringLiteral("met") : QStringLiteral("MISSED")));
    return 0;
}

// ---- the data checks

QString checkKind(const ddl::DataCheck& check)
{
    // Tests go from the most specific prefix down; a query that matches none counts as a
    // condition.
    if (check.query.startsWith(QLatin1String("EXECUTE BLOCK")))
        return QStringLiteral("conversion (EXECUTE BLOCK)");
    if (check.query.startsWith(QLatin1String("SELECT (SELECT COUNT(*) FROM (")))
        return QStringLiteral("duplicates (GROUP BY)");
    if (check.query.contains(QLatin1String("NOT EXISTS")))
        return QStringLiteral("orphans (NOT EXISTS)");
    return QStringLiteral("condition (WHERE)");
}

int checks(const Pair& pair, int rows, int runs)
{
    // The rows go into OLD here, so a trial run earlier in main sees none.
    fillRows(pair, rows);
    say(QStringLiteral("\n== Data checks (load %1)").arg(load()));
    // Both sides are read once; only planning and checking are timed in the loop.
    const ddl::SidePair sides = ddl::LoadSides(pair.older, pair.newer, sideOptions());
    if (!sides.older.ok || !sides.newer.ok)
        throw fb::Error(sides.older.ok ? sides.newer.error : sides.older.error);
    double bestPlan = -1, bestChecks = -1;
    ddl::MigrationPlan plan;
    QList<ddl::DataFinding> findings;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        plan = ddl::PlanMigration(sides.older.schema, sides.newer.schema);
        const double planned = timer.nsecsElapsed() / 1e9;
        const double cpu = cpuSeconds(RUSAGE_SELF);
        timer.restart();
        findings = ddl::RunDataChecks(pair.older, benchsupport::BenchUser(), benchsupport::BenchPassword(), plan.dataChecks);
        const double checked = timer.nsecsElapsed() / 1e9;
        say(QStringLiteral("run %1: PlanMigration %2 s, RunDataChecks %3 s (%4 s processor in this process, the embedded engine's included)")
                .arg(run + 1)
                .arg(seconds(planned), seconds(checked), seconds(cpuSeconds(RUSAGE_SELF) - cpu)));
        // The run with the smallest sum gives the best figures; plan and findings, used below, are
        // those of the last run.
        if (bestChecks < 0 || planned + checked < bestPlan + bestChecks) {
            bestPlan = planned;
            bestChecks = checked;
        }
    }
    say(QStringLiteral("best of %1: PlanMigration %2 s + RunDataChecks %3 s = %4 s; %5 check(s) over %6 rows, %7 finding(s)")
            .arg(runs)
            .arg(seconds(bestPlan), seconds(bestChecks), seconds(bestPlan + bestChecks))
            .arg(plan.dataChecks.size())
            .arg(static_cast<qint64>(rows) * pair.changes.size())
            .arg(findings.size()));
    for (const ddl::DataFinding& f : findings)
        say(QStringLiteral("  ") + f.text());
    say(QStringLiteral("  goal: data checks under %1 s: %2")
            .arg(kChecksGoalSeconds, 0, 'f', 0)
            .arg(bestPlan + bestChecks < kChecksGoalSeconds ? QStringLiteral("met") : QStringLiteral("MISSED")));

    // Each check alone on one attachment (one snapshot), the best of `runs`: what costs.
    std::unique_ptr<fb::Connection> c(attach(pair.older));
    // Only the checks' reads run on this attachment.
    c->setReadOnly(true);
    // Per kind, the summed best times and the count of checks; std::map prints the kinds in
    // alphabetical order.
    std::map<QString, std::pair<double, int>> byKind;
    say(QStringLiteral("each check alone (best of %1):").arg(runs));
    for (const ddl::DataCheck& check : plan.dataChecks) {
        double best = -1;
        qint64 found = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            const QList<ddl::DataFinding> one = ddl::RunDataChecks(*c, {check});
            const double t = timer.nsecsElapsed() / 1e9;
            // The rows of the check's first finding, 0 when it finds nothing; the last run's count
            // is printed.
            found = one.isEmpty() ? 0 : one.constFirst().rows;
            if (best < 0 || t < best)
                best = t;
        }
        const QString kind = checkKind(check);
        byKind[kind].first += best;
        byKind[kind].second += 1;
        // A condition check counts the rows and looks for five of their keys, two passes
        // over the table; the count alone shows what the second one costs.
        QString alone;
        const qsizetype keysEnd = check.query.indexOf(QLatin1String(" D) FROM "));
        if (check.query.startsWith(QLatin1String("SELECT COUNT(*), (SELECT")) && keysEnd > 0) {
            ddl::DataCheck count = check;
            // Keeps COUNT(*) and puts a NULL where the keys subquery was: "SELECT COUNT(*),
            // (SELECT ... D) FROM T WHERE c" becomes "SELECT COUNT(*), CAST(NULL AS VARCHAR(1))
            // FROM T WHERE c", as mid(keysEnd + 3) starts at " FROM". indexOf takes the first " D)
            // FROM "; -1 or 0 skips this.
            count.query = QStringLiteral("SELECT COUNT(*), CAST(NULL AS VARCHAR(1))") + check.query.mid(keysEnd + 3);
            double t = -1;
            for (int run = 0; run < runs; ++run) {
                QElapsedTimer timer;
                timer.start();
                const QList<ddl::DataFinding> counted = ddl::RunDataChecks(*c, {count});
                if (!counted.isEmpty() && !counted.constFirst().error.isEmpty())
                    say(QStringLiteral("  the count alone failed: ") + counted.constFirst().error);
                const double one = timer.nsecsElapsed() / 1e9;
                if (t < 0 || one < t)
                    t = one;
            }
            alone = QStringLiteral(" (the count alone %1 s)").arg(seconds(t));
        }
        // Width -27 left-aligns the kind in a 27-character column.
        say(QStringLiteral("  %1 s  %2  %3: %4 found%5").arg(best, 6, 'f', 3).arg(kind, -27).arg(check.step).arg(found).arg(alone));
    }
    c->disconnect();
    say(QStringLiteral("by kind:"));
    for (const auto& [kind, v] : byKind)
        say(QStringLiteral("  %1: %2 check(s), %3 s, %4 s each")
                .arg(kind, -27)
                .arg(v.second)
                .arg(seconds(v.first), seconds(v.first / v.second)));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    fb::EnsureEmbeddedEnvironment();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Data checks and the metadata trial of a migration of a generated pair."));
    parser.addHelpOption();
    const QCommandLineOption tablesOpt(QStringLiteral("tables"), QStringLiteral("Tables in the generated schema."),
                                       QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption changedOpt(QStringLiteral("changed"), QStringLiteral("Changed columns (one per table)."),
                                        QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption rowsOpt(QStringLiteral("rows"), QStringLiteral("Rows in each changed table of OLD."),
                                     QStringLiteral("n"), QStringLiteral("50000"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Timed runs of the compare and the checks (best is shown)."),
                                     QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption trialRunsOpt(QStringLiteral("trial-runs"), QStringLiteral("Timed runs of the trial (best is shown; 0: the compare and the other copies only)."),
                                          QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption onlyOpt(QStringLiteral("only"), QStringLiteral("One section: checks or trial."), QStringLiteral("section"));
    parser.addOptions({tablesOpt, changedOpt, rowsOpt, runsOpt, trialRunsOpt, onlyOpt});
    parser.process(app);
    // runs is at least 1; trial runs may be 0.
    const int runs = std::max(1, parser.value(runsOpt).toInt());
    const QString only = parser.value(onlyOpt);
    // The folder and both databases go when folder is destroyed at return, on failure as well.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/relvane-bench-migration-XXXXXX"));
    if (!folder.isValid()) {
        say(QStringLiteral("no temporary folder: %1").arg(folder.errorString()));
        return 1;
    }
    try {
        say(QStringLiteral("load at start %1; data in %2").arg(load(), folder.path()));
        const Pair pair = makePair(folder.path(), parser.value(tablesOpt).toInt(), parser.value(changedOpt).toInt());
        say(QStringLiteral("OLD %1, NEW %2: %3 changed columns").arg(pair.older, pair.newer).arg(pair.changes.size()));
        for (const Change& ch : pair.changes)
            say(QStringLiteral("  %1.%2 %3%4")
                    .arg(ch.table, columnOf(ch.kind), kindName(ch.kind), ch.breaking ? QStringLiteral(" (some rows break it)") : QString()));
        int rc = 0;
        // Trial first: checks later fills OLD with rows. Return codes are OR-ed, so a failing
        // section gives 1.
        if (only.isEmpty() || only == QLatin1String("trial"))
            rc |= trial(pair, runs, std::max(0, parser.value(trialRunsOpt).toInt()));
        if (only.isEmpty() || only == QLatin1String("checks"))
            rc |= checks(pair, parser.value(rowsOpt).toInt(), runs);
        say(QStringLiteral("load at end %1").arg(load()));
        return rc;
    } catch (const fb::Error& e) {
        // Errors thrown while building the pair, by the compare or by the checks end here with 1.
        say(QStringLiteral("failed: %1").arg(e.text()));
        return 1;
    }
}
