// The DDL export of a whole generated database (ExportDdl with no tables named),
// set-wise from the catalogue, beside isql-fb -x on the same database; its cost at
// several sizes, so that growth with the catalogue shows; its time and peak memory
// on a catalogue the size of a large application; and the round trip: the export
// run into a fresh database and isql-fb -x of that database compared with isql-fb
// -x of the original (the whole of it, or, while the export holds tables only, a
// copy of the original reduced to its tables). Nothing is asserted; the figures and
// the outcome of the comparison are printed.
//
//   bench_extract_ddl [--tables N | --large] [--db PATH] [--runs N] [--keep DIR] [--rebuild]
//                     [--no-isql | --isql] [--no-round-trip | --round-trip] [--compare auto|whole|tables]
//   bench_extract_ddl --scaling [--sizes 500,1000,2000] [--runs N]

#include "SchemaGenerator.h"

#include "platform/fb/FbConnection.h"
#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbError.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/FbTransaction.h"
#include "schema/CatalogueSchema.h"
#include "schema/DdlExport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>

#include <sys/resource.h>

namespace {

// Goals for the export of a whole database.
constexpr double kGoalRatio = 20.0;         // isql-fb -x takes at least this many times as long
// The two large-preset goals are judged only with --large; the ratio goal is judged only when
// isql-fb -x ran and ended with exit code 0.
constexpr double kGoalLargeSeconds = 30.0;  // on the large preset
constexpr double kGoalLargeMegabytes = 1024.0;

// Processor seconds (user and system) of this process or of its ended children: on
// a shared machine wall time says more about the neighbours than about the work.
double cpuSeconds(int who)
{
    // who is RUSAGE_SELF or RUSAGE_CHILDREN. The latter counts only children that have ended and
    // been waited for, so a caller reads it before starting a child and again after waiting for
    // it.
    rusage u{};
    getrusage(who, &u);
    // Seconds and microseconds are added separately: 1 s 400,000 µs of user time and 0 s 200,000
    // µs of system time give 1 + 0 + 600,000 / 1e6 = 1.6 s.
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

void say(const QString& line)
{
    out() << line << Qt::endl;
}

QString thousands(qint64 n)
{
    // Commas go in every three digits from the right: 1234567 becomes "1,234,567". For a negative
    // number the loop stops at index 1, so -123456 becomes "-123,456" and not "-,123,456".
    QString s = QString::number(n);
    for (qsizetype i = s.size() - 3; i > (n < 0 ? 1 : 0); i -= 3)
        s.insert(i, QLatin1Char(','));
    return s;
}

std::unique_ptr<fb::Connection> connectTo(const QString& path, bool readOnly = false)
{
    // Returns a connection already open; read-only is used for the timed table reads in the child.
    // Callers that must survive a failure wrap the call in a try for fb::Error.
    auto c = std::make_unique<fb::Connection>();
    c->setDatabaseName(path);
    c->setParam(fb::Connection::UserNameParam, benchsupport::BenchUser());
    c->setParam(fb::Connection::PasswordParam, benchsupport::BenchPassword());
    c->setReadOnly(readOnly);
    c->connect();
    return c;
}

QProcessEnvironment isqlEnvironment()
{
    // isql-fb and gfix take the user and password from ISC_USER and ISC_PASSWORD, so neither
    // command line carries them.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), benchsupport::BenchUser());
    env.insert(QStringLiteral("ISC_PASSWORD"), benchsupport::BenchPassword());
    return env;
}

// isql-fb -x into `text`; the seconds it took, -1 on failure; its processor seconds
// into `cpu`.
double isqlExtract(const QString& path, QString* text, double* cpu = nullptr)
{
    // Read before the child starts, so the difference after waitForFinished covers this child
    // alone; the wait reaps it, which is what makes its time count.
    const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
    QProcess isql;
    isql.setProcessEnvironment(isqlEnvironment());
    QElapsedTimer timer;
    timer.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), path});
    // Gives up after 30 s if isql-fb cannot be started, for example when it is not on the PATH;
    // once started it is waited for without a limit.
    if (!isql.waitForStarted(30000))
        return -1;
    isql.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The processor time and the text are filled in even when isql-fb fails; only the returned
    // seconds show the failure.
    if (cpu)
        *cpu = cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
    if (text)
        *text = QString::fromUtf8(isql.readAllStandardOutput());
    return isql.exitCode() == 0 ? seconds : -1;
}

// ---- the export in a process of its own, so that its peak memory is its own

// The resident high-water mark (VmHWM). Not getrusage's ru_maxrss: that one keeps
// the parent's size from before the exec.
qint64 peakKilobytes()
{
    // Read from the Linux /proc file of this process; where it cannot be opened, or holds no VmHWM
    // line, the peak is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Filled from the child's RESULT line by exportInChild; when no such line came, ok stays false and
// error says why.
struct ExportFigures {
    bool ok = false;
    QString error;
    double wall = 0, cpu = 0;             // best of the runs
    double readerWall = 0, readerCpu = 0; // the table reader alone, best of the runs
    double peakMb = 0;                    // the process's high-water mark
    qint64 lines = 0;
};

// Runs in the child: a warm-up, then `runs` timed exports and `runs` timed table
// reads; writes the script to `scriptFile` when given and prints one result line.
int childExport(const QString& path, int runs, const QString& scriptFile)
{
    // Everything below runs in the child process, so the high-water mark read at the end covers
    // the warm-up, every timed export and every table read, and nothing of the parent.
    const QString user = benchsupport::BenchUser();
    const QString password = benchsupport::BenchPassword();
    // A failed warm-up skips the timed loop, and its error is the one reported.
    ddl::ExportResult result = ddl::ExportDdl(path, {}, user, password); // warms the page cache
    double best = 1e300, bestCpu = 1e300;
    for (int i = 0; i < runs && result.ok; ++i) {
        // Clearing the result before the next export frees the previous script first, so two
        // scripts are not held at once while the next one is built.
        result = {};
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        result = ddl::ExportDdl(path, {}, user, password);
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        bestCpu = std::min(bestCpu, cpuSeconds(RUSAGE_SELF) - cpuBefore);
    }
    if (!result.ok) {
        // Newlines in the message become spaces so that the error stays on the ERROR line the
        // parent looks for.
        out() << "ERROR " << QString(result.error).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
        return 1;
    }
    // The table reads are timed apart from the exports; each span holds connecting, LoadSchema and
    // disconnecting, and the best of the runs is kept.
    double readerBest = 1e300, readerCpu = 1e300;
    try {
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            const double cpuBefore = cpuSeconds(RUSAGE_SELF);
            auto c = connectTo(path, true);
            const ddl::Schema schema = ddl::LoadSchema(c.get());
            c->disconnect();
            readerBest = std::min(readerBest, timer.nsecsElapsed() / 1e9);
            readerCpu = std::min(readerCpu, cpuSeconds(RUSAGE_SELF) - cpuBefore);
        }
    } catch (const fb::Error& e) {
        out() << "ERROR " << e.text().replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
        return 1;
    }
    // The script, from the last timed export, is written after all timing so the file write counts
    // in no figure; a file that cannot be opened is passed over without a word.
    if (!scriptFile.isEmpty()) {
        QFile f(scriptFile);
        if (f.open(QIODevice::WriteOnly))
            f.write(result.script.toUtf8());
    }
    // One line of key=value pairs with no spaces inside a value, which is what exportInChild
    // splits; lines counts the newline characters of the script.
    out() << QStringLiteral("RESULT wall=%1 cpu=%2 reader_wall=%3 reader_cpu=%4 hwm_kb=%5 lines=%6")
                 .arg(best, 0, 'f', 4)
                 .arg(bestCpu, 0, 'f', 4)
                 .arg(readerBest, 0, 'f', 4)
                 .arg(readerCpu, 0, 'f', 4)
                 .arg(peakKilobytes())
                 .arg(result.script.count(QLatin1Char('\n')))
          << Qt::endl;
    return 0;
}

ExportFigures exportInChild(const QString& path, int runs, const QString& scriptFile)
{
    // Runs the export in a child process so that its peak memory is the child's own, and reads the
    // figures back from its standard output.
    ExportFigures f;
    QProcess child;
    // The child's error output goes straight to this terminal; only its standard output is
    // captured, and it is read in full after the child ends.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args = {QStringLiteral("--child-export"), path, QStringLiteral("--runs"), QString::number(runs)};
    if (!scriptFile.isEmpty())
        args << QStringLiteral("--script-out") << scriptFile;
    // Starts this same program with the hidden --child-export option, which main hands to
    // childExport before any other mode.
    child.start(QCoreApplication::applicationFilePath(), args);
    child.waitForFinished(-1);
    const QString text = QString::fromUtf8(child.readAllStandardOutput());
    const qsizetype at = text.indexOf(QStringLiteral("RESULT "));
    if (at < 0) {
        const qsizetype err = text.indexOf(QStringLiteral("ERROR "));
        // With neither a RESULT nor an ERROR line, for example when the child crashed, the error
        // names the child's exit code.
        f.error = err >= 0 ? text.mid(err + 6).trimmed() : QStringLiteral("the export process ended with %1").arg(child.exitCode());
        return f;
    }
    QHash<QString, double> v;
    // "RESULT wall=1.2345 cpu=1.1000 ... hwm_kb=524288 lines=90000" yields wall 1.2345 and, below,
    // 524288 / 1024 = 512 MB; a key absent from the line reads as 0.
    for (const QString& pair : text.mid(at + 7).trimmed().split(QLatin1Char(' '))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0)
            v.insert(pair.left(eq), pair.mid(eq + 1).toDouble());
    }
    f.ok = true;
    f.wall = v.value(QStringLiteral("wall"));
    f.cpu = v.value(QStringLiteral("cpu"));
    f.readerWall = v.value(QStringLiteral("reader_wall"));
    f.readerCpu = v.value(QStringLiteral("reader_cpu"));
    f.peakMb = v.value(QStringLiteral("hwm_kb")) / 1024.0;
    f.lines = static_cast<qint64>(v.value(QStringLiteral("lines")));
    return f;
}

// ---- what a script holds

struct Holdings {
    // A QMap, so kinds are listed in alphabetical order.
    QMap<QString, int> counts; // kind -> statements
    // A script holding any procedure or trigger counts as a whole-database export; otherwise it is
    // taken as tables only.
    bool whole() const { return counts.value(QStringLiteral("procedures")) + counts.value(QStringLiteral("triggers")) > 0; }
};

Holdings holdings(const QString& script)
{
    // Each pattern is anchored at the start of a line, in multiline and case-insensitive mode,
    // with an optional RE so that RECREATE counts too; the list is built once, on first call.
    static const QList<QPair<QString, QRegularExpression>> kinds = {
        {QStringLiteral("tables"), QRegularExpression(QStringLiteral("^\\s*(RE)?CREATE\\s+(GLOBAL\\s+TEMPORARY\\s+)?TABLE\\b"),
                                                      QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("views"), QRegularExpression(QStringLiteral("^\\s*(RE)?CREATE\\s+(OR\\s+ALTER\\s+)?VIEW\\b"),
                                                     QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("procedures"), QRegularExpression(QStringLiteral("^\\s*(RE)?CREATE\\s+(OR\\s+ALTER\\s+)?PROCEDURE\\b"),
                                                          QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("functions"), QRegularExpression(QStringLiteral("^\\s*(RE)?CREATE\\s+(OR\\s+ALTER\\s+)?FUNCTION\\b"),
                                                         QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("package bodies"), QRegularExpression(QStringLiteral("^\\s*(RE)?CREATE\\s+(OR\\s+ALTER\\s+)?PACKAGE\\s+BODY\\b"),
                                                              QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("triggers"), QRegularExpression(QStringLiteral("^\\s*(RE)?CREATE\\s+(OR\\s+ALTER\\s+)?TRIGGER\\b"),
                                                        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("grants"), QRegularExpression(QStringLiteral("^\\s*GRANT\\b"),
                                                      QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption)},
        {QStringLiteral("comments"), QRegularExpression(QStringLiteral("^\\s*COMMENT\\s+ON\\b"),
                                                        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption)},
    };
    Holdings h;
    for (const auto& [kind, re] : kinds) {
        int n = 0;
        // Counts every match in the script, so each statement of a kind adds one.
        for (auto it = re.globalMatch(script); it.hasNext(); it.next())
            ++n;
        h.counts.insert(kind, n);
    }
    return h;
}

QString describe(const Holdings& h)
{
    // Gives for example "12 comments, 0 functions, 1,500 grants, ...", in the map's alphabetical
    // order, with kinds that have no statements shown as 0.
    QStringList parts;
    for (auto it = h.counts.begin(); it != h.counts.end(); ++it)
        parts << QStringLiteral("%1 %2").arg(thousands(it.value()), it.key());
    return parts.join(QStringLiteral(", "));
}

// ---- the round trip

QString normalised(QString text)
{
    // Removes the commented CREATE DATABASE line, which names the database file and so differs
    // between the original and the copy; the emptied line stays, on both sides alike.
    text.remove(QRegularExpression(QStringLiteral("^/\\* CREATE DATABASE .*$"), QRegularExpression::MultilineOption));
    // Generated constraint and index names carry numbers that depend on the order of creation, so
    // INTEG_45 becomes INTEG_n and RDB$PRIMARY12, RDB$FOREIGN7 or RDB$3 become RDB$n before the
    // comparison.
    text.replace(QRegularExpression(QStringLiteral("\\bINTEG_\\d+\\b")), QStringLiteral("INTEG_n"));
    text.replace(QRegularExpression(QStringLiteral("\\bRDB\\$(PRIMARY|FOREIGN)?\\d+\\b")), QStringLiteral("RDB$n"));
    return text;
}

// Returns the rows flattened: with columns = 5, each row adds five values one after the other,
// which callers walk five at a time. Values are trimmed because catalogue names are padded with
// spaces.
QStringList column(fb::Connection* c, fb::Transaction* tr, const QString& sql, int columns = 1)
{
    fb::Statement st(c, tr);
    st.prepare(sql);
    st.execute();
    QStringList out;
    while (st.fetch())
        for (int i = 0; i < columns; ++i)
            out << st.value(i).toString().trimmed();
    st.closeCursor();
    return out;
}

void runAll(fb::Connection* c, const QStringList& statements)
{
    // An empty list starts no transaction at all.
    if (statements.isEmpty())
        return;
    // All statements share one transaction with a single commit at the end, which is what lets
    // objects that depend on each other go together.
    fb::Transaction tr(c);
    for (const QString& sql : statements) {
        fb::Statement st(c, &tr);
        st.prepare(sql, false);
        st.execute();
    }
    tr.commit();
}

QString quoted(const QString& name)
{
    // Doubles any quote inside the name: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Drops everything that is not a table, a domain a table uses or a privilege a
// table's owner holds. Routines, views and triggers go in one transaction, each
// after everything that depends on it (RDB$DEPENDENCIES); routines that call each
// other go together, which Firebird accepts at commit.
void reduceToTables(const QString& path)
{
    // Works on a copy of the database, which it changes in place. All the lists are read in one
    // transaction and committed before any drop runs; domains and collations are read afterwards
    // in new transactions, so those queries see the drops already committed.
    auto c = connectTo(path);
    fb::Transaction read(c.get());
    // Keys are "KIND:name", so this map sorts by kind and then by name, and that is also the order
    // in which the passes below look at the nodes.
    QMap<QString, QString> drops; // node -> DROP statement
    auto add = [&](const QString& kind, const QStringList& names) {
        for (const QString& n : names)
            drops.insert(kind + QLatin1Char(':') + n, QStringLiteral("DROP %1 %2").arg(kind, quoted(n)));
    };
    // Triggers listed in RDB$CHECK_CONSTRAINTS belong to check constraints on tables and are left
    // alone.
    add(QStringLiteral("TRIGGER"), column(c.get(), &read, QStringLiteral(
        "SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "AND RDB$TRIGGER_NAME NOT IN (SELECT RDB$TRIGGER_NAME FROM RDB$CHECK_CONSTRAINTS)")));
    add(QStringLiteral("VIEW"), column(c.get(), &read, QStringLiteral(
        "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0")));
    // Packaged procedures and functions are left out here; they go when their package is dropped.
    add(QStringLiteral("PROCEDURE"), column(c.get(), &read, QStringLiteral(
        "SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL")));
    add(QStringLiteral("FUNCTION"), column(c.get(), &read, QStringLiteral(
        "SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL")));
    add(QStringLiteral("PACKAGE"), column(c.get(), &read, QStringLiteral(
        "SELECT RDB$PACKAGE_NAME FROM RDB$PACKAGES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")));

    // Edges: dependent -> what it depends on; a packaged routine stands for its package.
    auto node = [&drops](const QString& name, int type, const QString& package) -> QString {
        // Maps a row of RDB$DEPENDENCIES to a key of drops from its name, type code and package. A
        // row that maps to no key that will be dropped, such as a table, gives an empty string,
        // and edges with an empty end are left out below. A dependent's package is passed as
        // empty, so it is keyed by a package only when its own type code is 18 or 19.
        QString key;
        if (!package.isEmpty() || type == 18 || type == 19)
            key = QStringLiteral("PACKAGE:") + (package.isEmpty() ? name : package);
        else if (type == 0 || type == 1)
            key = QStringLiteral("VIEW:") + name;
        else if (type == 2)
            key = QStringLiteral("TRIGGER:") + name;
        else if (type == 5)
            key = QStringLiteral("PROCEDURE:") + name;
        else if (type == 15)
            key = QStringLiteral("FUNCTION:") + name;
        return drops.contains(key) ? key : QString();
    };
    const QStringList deps = column(c.get(), &read, QStringLiteral(
        "SELECT RDB$DEPENDENT_NAME, RDB$DEPENDENT_TYPE, RDB$DEPENDED_ON_NAME, RDB$DEPENDED_ON_TYPE, "
        "COALESCE(RDB$PACKAGE_NAME, '') FROM RDB$DEPENDENCIES"), 5);
    QHash<QString, QSet<QString>> dependents; // node -> the nodes that depend on it
    // Walks the flattened rows five at a time; i + 4 < size stops before an incomplete row.
    for (qsizetype i = 0; i + 4 < deps.size(); i += 5) {
        const QString from = node(deps[i], deps[i + 1].toInt(), {});
        const QString to = node(deps[i + 2], deps[i + 3].toInt(), deps[i + 4]);
        // from != to leaves out self-edges, such as a package whose routines depend on each other
        // inside it.
        if (!from.isEmpty() && !to.isEmpty() && from != to)
            dependents[to].insert(from);
    }
    QStringList order;
    QSet<QString> done;
    // Repeated passes: a node is put in order once every node that depends on it has already been
    // put there, so dependents are dropped first. If view V selects from procedure P,
    // dependents["PROCEDURE:P"] = {"VIEW:V"}; pass one skips P and puts V in order, and pass two
    // puts P after it. The passes stop when one adds nothing.
    for (bool progress = true; progress;) {
        progress = false;
        for (auto it = drops.cbegin(); it != drops.cend(); ++it) {
            if (done.contains(it.key()))
                continue;
            const QSet<QString>& waiting = dependents.value(it.key());
            if (std::all_of(waiting.begin(), waiting.end(), [&done](const QString& d) { return done.contains(d); })) {
                order << it.value();
                done.insert(it.key());
                progress = true;
            }
        }
    }
    // Nodes still not placed are those on a dependency cycle; they go at the end, in key order.
    for (auto it = drops.cbegin(); it != drops.cend(); ++it) // in cycles: together, at commit
        if (!done.contains(it.key()))
            order << it.value();

    // Privileges on tables held by anyone but the owner (the roles' go with the roles).
    const QStringList privileges = column(c.get(), &read, QStringLiteral(
        "SELECT DISTINCT P.RDB$RELATION_NAME, P.RDB$USER, P.RDB$USER_TYPE FROM RDB$USER_PRIVILEGES P "
        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = P.RDB$RELATION_NAME "
        "WHERE P.RDB$OBJECT_TYPE = 0 AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL "
        "AND P.RDB$USER <> R.RDB$OWNER_NAME AND P.RDB$USER_TYPE IN (8, 13)"), 3);
    // Exceptions, sequences and roles are dropped after the routines, views and triggers, which
    // run first and may use them.
    QStringList others;
    others << column(c.get(), &read, QStringLiteral("SELECT 'DROP EXCEPTION \"' || TRIM(RDB$EXCEPTION_NAME) || '\"' "
                                                    "FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    others << column(c.get(), &read, QStringLiteral("SELECT 'DROP SEQUENCE \"' || TRIM(RDB$GENERATOR_NAME) || '\"' "
                                                    "FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    others << column(c.get(), &read, QStringLiteral("SELECT 'DROP ROLE \"' || TRIM(RDB$ROLE_NAME) || '\"' "
                                                    "FROM RDB$ROLES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    // Walks the privilege rows three at a time; only rows of user type 8 yield a REVOKE, against
    // PUBLIC as it stands or against a quoted user name.
    for (qsizetype i = 0; i + 2 < privileges.size(); i += 3)
        if (privileges[i + 2].toInt() == 8)
            others << QStringLiteral("REVOKE ALL ON %1 FROM %2").arg(quoted(privileges[i]),
                                                                     privileges[i + 1] == QLatin1String("PUBLIC") ? QStringLiteral("PUBLIC")
                                                                                                                  : QStringLiteral("USER ") + quoted(privileges[i + 1]));
    // Clears the database's own comment, which belongs to no table.
    others << QStringLiteral("COMMENT ON DATABASE IS NULL");
    read.commit();

    // The routines, views and triggers go first, in one transaction of their own; the exceptions,
    // sequences, roles, revokes and the comment follow in a second.
    runAll(c.get(), order);
    runAll(c.get(), others);
    // Domains no table column uses (routines' and views' are gone now), then collations.
    fb::Transaction again(c.get());
    // Read only after the drops above have been committed, so domains used only by the dropped
    // routines and views now count as unused; names starting with RDB$ are left out of the list.
    const QStringList domains = column(c.get(), &again, QStringLiteral(
        "SELECT 'DROP DOMAIN \"' || TRIM(F.RDB$FIELD_NAME) || '\"' FROM RDB$FIELDS F "
        "WHERE COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0 AND F.RDB$FIELD_NAME NOT STARTING WITH 'RDB$' "
        "AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS RF WHERE RF.RDB$FIELD_SOURCE = F.RDB$FIELD_NAME)"));
    again.commit();
    runAll(c.get(), domains);
    // Collations are listed only after the unused domains have been dropped.
    fb::Transaction last(c.get());
    const QStringList collations = column(c.get(), &last, QStringLiteral(
        "SELECT 'DROP COLLATION \"' || TRIM(RDB$COLLATION_NAME) || '\"' FROM RDB$COLLATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    last.commit();
    runAll(c.get(), collations);
    c->disconnect();
}

void createDatabase(const QString& path)
{
    // Uses PathParam and createDatabase rather than connecting; main removes any old file at that
    // path first.
    fb::Connection c;
    c.setParam(fb::Connection::PathParam, path);
    c.setParam(fb::Connection::UserNameParam, benchsupport::BenchUser());
    c.setParam(fb::Connection::PasswordParam, benchsupport::BenchPassword());
    c.createDatabase();
}

// A scratch database needs no flush per commit: isql -i commits every statement.
void asyncWrites(const QString& path)
{
    // Without gfix on the system the copy keeps its default write mode, and the round trip only
    // takes longer.
    const QString gfix = fb::FindUtility(QStringLiteral("gfix"));
    if (gfix.isEmpty())
        return;
    QProcess p;
    p.setProcessEnvironment(isqlEnvironment());
    p.start(gfix, {QStringLiteral("-write"), QStringLiteral("async"), path});
    p.waitForFinished(60000);
}

// Lines of `a` that `b` lacks, as a multiset (isql lists grants in the order they
// were given, which a re-created database need not share).
QStringList missingFrom(const QStringList& a, const QStringList& b)
{
    // Counts each line of b, then uses up one count for each matching line of a: with a = X, X, Y
    // and b = X, Z, the result is X, Y.
    QHash<QString, int> have;
    for (const QString& line : b)
        ++have[line];
    QStringList missing;
    for (const QString& line : a) {
        auto it = have.find(line);
        if (it != have.end() && it.value() > 0)
            --it.value();
        else
            missing << line;
    }
    return missing;
}

void compareExtracts(const QString& what, const QString& original, const QString& copy, const QString& keepDir)
{
    // With --keep both texts are written to that folder as passed in, that is after normalisation.
    if (!keepDir.isEmpty()) {
        for (const auto& [name, text] : {std::pair{QStringLiteral("/original.x.sql"), original},
                                         std::pair{QStringLiteral("/copy.x.sql"), copy}}) {
            QFile f(keepDir + name);
            if (f.open(QIODevice::WriteOnly))
                f.write(text.toUtf8());
        }
    }
    const QStringList a = original.split(QLatin1Char('\n'));
    const QStringList b = copy.split(QLatin1Char('\n'));
    if (a == b) {
        say(QStringLiteral("isql-fb -x of the copy against %1: identical (%2 lines)").arg(what, thousands(a.size())));
        return;
    }
    // Lines only in the original and lines only in the copy are worked out separately, so the
    // report can give both counts.
    const QStringList onlyA = missingFrom(a, b);
    const QStringList onlyB = missingFrom(b, a);
    if (onlyA.isEmpty() && onlyB.isEmpty()) {
        say(QStringLiteral("isql-fb -x of the copy against %1: the same %2 lines, in another order")
                .arg(what, thousands(a.size())));
        return;
    }
    say(QStringLiteral("isql-fb -x of the copy against %1: DIFFERENT, %2 of %3 lines only in the original, %4 only in the copy")
            .arg(what, thousands(onlyA.size()), thousands(a.size()), thousands(onlyB.size())));
    // Shows at most five differing lines from each side, each cut to 160 characters.
    for (const auto& [label, lines] : {std::pair{QStringLiteral("  original: "), onlyA}, std::pair{QStringLiteral("  copy:     "), onlyB}})
        for (qsizetype i = 0; i < std::min<qsizetype>(5, lines.size()); ++i)
            say(label + lines[i].left(160));
}

// ---- the modes

int scaling(const QList<int>& sizes, int runs, bool rebuild)
{
    // One row of the table per size, printed only after every size has been exported.
    struct Row {
        int tables = 0;
        qint64 objects = 0;
        ExportFigures f;
    };
    QList<Row> rows;
    for (int n : sizes) {
        // The planned counts for a table count fix both the database path and the object total
        // below.
        const benchsupport::SchemaCounts counts = benchsupport::PlannedCounts(n);
        const QString path = benchsupport::DefaultSchemaPath(counts);
        benchsupport::EnsureSchemaDatabase(path, counts, rebuild, say);
        Row row;
        row.tables = n;
        // The object total counts packaged routines as packages times routines per package, and
        // leaves database triggers and sequences out.
        row.objects = counts.tables + counts.views + counts.procedures + counts.functions + counts.triggers
                    + static_cast<qint64>(counts.packages) * counts.packageRoutines;
        // No script file: only the figures are wanted here.
        row.f = exportInChild(path, runs, {});
        if (!row.f.ok) {
            // The first failed export ends the mode with exit code 1, and no table is printed.
            say(QStringLiteral("export of %1 tables failed: %2").arg(n).arg(row.f.error));
            return 1;
        }
        rows << row;
    }
    say(QStringLiteral("\nCost by size (best of %1; the export is the whole ExportDdl, the reader LoadSchema alone):").arg(runs));
    say(QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
            .arg(QStringLiteral("tables"), 6)
            .arg(QStringLiteral("objects"), 8)
            .arg(QStringLiteral("lines"), 8)
            .arg(QStringLiteral("export s"), 9)
            .arg(QStringLiteral("cpu s"), 7)
            .arg(QStringLiteral("cpu ms/table"), 13)
            .arg(QStringLiteral("reader s"), 9)
            .arg(QStringLiteral("cpu s"), 7)
            .arg(QStringLiteral("cpu ms/table"), 13)
            .arg(QStringLiteral("peak MB"), 8));
    for (const Row& r : rows)
        say(QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
                .arg(r.tables, 6)
                .arg(thousands(r.objects), 8)
                .arg(thousands(r.f.lines), 8)
                .arg(r.f.wall, 9, 'f', 3)
                .arg(r.f.cpu, 7, 'f', 3)
                .arg(1000.0 * r.f.cpu / r.tables, 13, 'f', 3)
                .arg(r.f.readerWall, 9, 'f', 3)
                .arg(r.f.readerCpu, 7, 'f', 3)
                .arg(1000.0 * r.f.readerCpu / r.tables, 13, 'f', 3)
                .arg(r.f.peakMb, 8, 'f', 0));
    // Compares the first and the last size in the order given. From 500 to 2000 tables, with
    // export processor times of 0.80 s and 3.60 s, the line reads x4.0 against x4.50; the 1e-6
    // floor avoids a division by zero.
    if (rows.size() > 1) {
        const Row& a = rows.first();
        const Row& b = rows.last();
        say(QStringLiteral("  from %1 to %2 tables (x%3): export processor time x%4, reader x%5 (linear growth: x%3)")
                .arg(a.tables)
                .arg(b.tables)
                .arg(double(b.tables) / a.tables, 0, 'f', 1)
                .arg(b.f.cpu / std::max(a.f.cpu, 1e-6), 0, 'f', 2)
                .arg(b.f.readerCpu / std::max(a.f.readerCpu, 1e-6), 0, 'f', 2));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    fb::EnsureEmbeddedEnvironment();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The DDL export of a whole database, against isql-fb -x."));
    parser.addHelpOption();
    const QCommandLineOption tablesOpt(QStringLiteral("tables"), QStringLiteral("Tables in the generated schema."),
                                       QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption largeOpt(QStringLiteral("large"),
                                      QStringLiteral("The large preset: 3,000 tables, 10,000 procedures, 9,000 triggers."));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Database file."), QStringLiteral("path"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Timed runs of the export (best is shown)."),
                                     QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption keepOpt(QStringLiteral("keep"), QStringLiteral("Keep the scripts and extracts in <dir>."),
                                     QStringLiteral("dir"));
    const QCommandLineOption rebuildOpt(QStringLiteral("rebuild"), QStringLiteral("Build the generated database anew."));
    const QCommandLineOption isqlOpt(QStringLiteral("isql"), QStringLiteral("Time isql-fb -x too (default but for --large)."));
    const QCommandLineOption noIsqlOpt(QStringLiteral("no-isql"), QStringLiteral("Leave isql-fb -x out."));
    const QCommandLineOption tripOpt(QStringLiteral("round-trip"), QStringLiteral("Run the round trip (default but for --large)."));
    const QCommandLineOption noTripOpt(QStringLiteral("no-round-trip"), QStringLiteral("Leave the round trip out."));
    const QCommandLineOption compareOpt(QStringLiteral("compare"),
                                        QStringLiteral("Compare the whole database, its tables only, or auto: whole when "
                                                       "the export holds procedures or triggers."),
                                        QStringLiteral("auto|whole|tables"), QStringLiteral("auto"));
    const QCommandLineOption scalingOpt(QStringLiteral("scaling"), QStringLiteral("The export's cost at several sizes."));
    const QCommandLineOption sizesOpt(QStringLiteral("sizes"), QStringLiteral("Sizes for --scaling."), QStringLiteral("list"),
                                      QStringLiteral("500,1000,2000"));
    // The two internal options are hidden from --help; the parent sets them when it starts the
    // child.
    QCommandLineOption childOpt(QStringLiteral("child-export"), QStringLiteral("(internal) export in this process."),
                                      QStringLiteral("path"));
    QCommandLineOption scriptOutOpt(QStringLiteral("script-out"), QStringLiteral("(internal) where the script goes."),
                                          QStringLiteral("file"));
    childOpt.setFlags(QCommandLineOption::HiddenFromHelp);
    scriptOutOpt.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({tablesOpt, largeOpt, dbOpt, runsOpt, keepOpt, rebuildOpt, isqlOpt, noIsqlOpt, tripOpt, noTripOpt,
                       compareOpt, scalingOpt, sizesOpt, childOpt, scriptOutOpt});
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOpt).toInt());

    // Checked before every other mode, so a child started by exportInChild does nothing but the
    // export and prints nothing but its result line.
    if (parser.isSet(childOpt))
        return childExport(parser.value(childOpt), runs, parser.value(scriptOutOpt));

    if (parser.isSet(scalingOpt)) {
        QList<int> sizes;
        // Sizes that are not positive numbers are dropped.
        for (const QString& s : parser.value(sizesOpt).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (s.toInt() > 0)
                sizes << s.toInt();
        return scaling(sizes, runs, parser.isSet(rebuildOpt));
    }

    const bool large = parser.isSet(largeOpt);
    // --large takes the large preset and ignores --tables.
    const benchsupport::SchemaCounts counts = large ? benchsupport::LargeCounts()
                                                    : benchsupport::PlannedCounts(parser.value(tablesOpt).toInt());
    const QString path = parser.isSet(dbOpt) ? parser.value(dbOpt) : benchsupport::DefaultSchemaPath(counts);
    // An explicit --no-isql or --no-round-trip wins; otherwise either step runs unless --large is
    // set, where it must be asked for.
    const bool withIsql = parser.isSet(noIsqlOpt) ? false : parser.isSet(isqlOpt) || !large;
    const bool withTrip = parser.isSet(noTripOpt) ? false : parser.isSet(tripOpt) || !large;
    benchsupport::EnsureSchemaDatabase(path, counts, parser.isSet(rebuildOpt), say);
    say(QStringLiteral("database: %1 tables, %2 views, %3 procedures, %4 functions, %5 packages of %6 routines, "
                       "%7 table triggers, %8 database triggers, %9 sequences")
            .arg(thousands(counts.tables), thousands(counts.views), thousands(counts.procedures),
                 thousands(counts.functions), thousands(counts.packages), thousands(counts.packageRoutines),
                 thousands(counts.triggers), thousands(counts.databaseTriggers), thousands(counts.generators)));

    QTemporaryDir scratch;
    // The temporary folder always exists, but it is used only without --keep and is removed when
    // main returns.
    const QString dir = parser.isSet(keepOpt) ? parser.value(keepOpt) : scratch.path();
    QDir().mkpath(dir);
    const QString scriptFile = dir + QStringLiteral("/extract.sql");

    // The script the child writes to this file is read back below, since only the figures come
    // through its output.
    const ExportFigures f = exportInChild(path, runs, scriptFile);
    if (!f.ok) {
        say(QStringLiteral("export failed: %1").arg(f.error));
        return 1;
    }
    QString script;
    {
        QFile file(scriptFile);
        // If the file cannot be read the script stays empty, every count is 0, and an automatic
        // comparison treats it as tables only.
        if (file.open(QIODevice::ReadOnly))
            script = QString::fromUtf8(file.readAll());
    }
    const Holdings held = holdings(script);
    say(QStringLiteral("export (ExportDdl, no tables named) of %1 tables: %2 s wall, %3 s processor, %4 lines; "
                       "peak memory %5 MB; the table reader alone %6 s wall, %7 s processor")
            .arg(counts.tables)
            .arg(f.wall, 0, 'f', 3)
            .arg(f.cpu, 0, 'f', 3)
            .arg(thousands(f.lines))
            .arg(f.peakMb, 0, 'f', 0)
            .arg(f.readerWall, 0, 'f', 3)
            .arg(f.readerCpu, 0, 'f', 3));
    say(QStringLiteral("  the script holds %1%2").arg(describe(held),
                                                      held.whole() ? QString() : QStringLiteral(" (tables only)")));
    // Both goals are judged on the best wall time and on the child's high-water mark.
    if (large)
        say(QStringLiteral("  goals for the large preset: under %1 s: %2 (%3 s); under %4 MB: %5 (%6 MB)")
                .arg(kGoalLargeSeconds, 0, 'f', 0)
                .arg(f.wall < kGoalLargeSeconds ? QStringLiteral("met") : QStringLiteral("MISSED"))
                .arg(f.wall, 0, 'f', 1)
                .arg(kGoalLargeMegabytes, 0, 'f', 0)
                .arg(f.peakMb < kGoalLargeMegabytes ? QStringLiteral("met") : QStringLiteral("MISSED"))
                .arg(f.peakMb, 0, 'f', 0));

    QString originalText;
    // The extract kept in originalText is reused by a whole comparison below, saving a second
    // isql-fb run.
    if (withIsql) {
        double isqlCpu = 0;
        const double isqlSeconds = isqlExtract(path, &originalText, &isqlCpu);
        say(QStringLiteral("isql-fb -x of the same database: %1 s wall, %2 s processor, %3 lines")
                .arg(isqlSeconds, 0, 'f', 3)
                .arg(isqlCpu, 0, 'f', 3)
                .arg(thousands(originalText.count(QLatin1Char('\n')))));
        if (isqlSeconds > 0) {
            // The ratio is formed only when isql-fb succeeded: 12.0 s for isql-fb against 0.5 s
            // for the export gives 24.0x, which meets the goal of 20x.
            const double ratio = isqlSeconds / f.wall;
            say(QStringLiteral("isql-fb -x / export: %1x wall, %2x processor (goal: at least %3x: %4)%5")
                    .arg(ratio, 0, 'f', 1)
                    .arg(isqlCpu / std::max(f.cpu, 1e-6), 0, 'f', 1)
                    .arg(kGoalRatio, 0, 'f', 0)
                    .arg(ratio >= kGoalRatio ? QStringLiteral("met") : QStringLiteral("MISSED"))
                    .arg(held.whole() ? QString() : QStringLiteral("; isql extracts the whole database, the export its tables only")));
        }
    }
    if (!withTrip)
        return 0;

    const QString mode = parser.value(compareOpt);
    // "whole" forces the whole comparison, "tables" forces the tables-only one, and any other
    // value follows what the script holds.
    const bool whole = mode == QLatin1String("whole") || (mode != QLatin1String("tables") && held.whole());
    const QString copy = dir + QStringLiteral("/copy.fdb");
    QFile::remove(copy);
    createDatabase(copy);
    // The copy is set to asynchronous writes before the script runs, because isql-fb -i commits
    // every statement.
    asyncWrites(copy);
    QProcess isql;
    isql.setProcessEnvironment(isqlEnvironment());
    QElapsedTimer runTimer;
    runTimer.start();
    // -bail stops the script at its first failing statement; the exit code and the first 2000
    // characters of error output are printed, and the comparison runs in any case.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-i"), scriptFile, copy});
    isql.waitForFinished(-1);
    say(QStringLiteral("the export run into a fresh database by isql-fb: %1 s, exit %2 %3")
            .arg(runTimer.nsecsElapsed() / 1e9, 0, 'f', 3)
            .arg(isql.exitCode())
            .arg(QString::fromUtf8(isql.readAllStandardError()).left(2000)));

    QString copyText;
    isqlExtract(copy, &copyText);
    if (whole) {
        // Extracts the original here only when the isql-fb timing did not run or returned nothing.
        if (originalText.isEmpty())
            isqlExtract(path, &originalText);
        compareExtracts(QStringLiteral("the whole original"), normalised(originalText), normalised(copyText),
                        parser.isSet(keepOpt) ? dir : QString());
    } else {
        // The reduction works on a copy, so the generated database keeps everything for later
        // runs.
        const QString reduced = dir + QStringLiteral("/tables-only.fdb");
        QFile::remove(reduced);
        QFile::copy(path, reduced);
        // Gives the copy owner read and write permission, so the reduction can change it even when
        // the original file is read-only.
        QFile::setPermissions(reduced, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QElapsedTimer reduceTimer;
        reduceTimer.start();
        try {
            reduceToTables(reduced);
        } catch (const fb::Error& e) {
            say(QStringLiteral("reducing the original to its tables failed: %1").arg(e.text()));
            return 1;
        }
        say(QStringLiteral("the original reduced to its tables and their domains in %1 s")
                .arg(reduceTimer.nsecsElapsed() / 1e9, 0, 'f', 1));
        QString reducedText;
        // Both extracts go through normalisation, so generated constraint names and the database
        // line do not count as differences.
        isqlExtract(reduced, &reducedText);
        compareExtracts(QStringLiteral("the original's tables"), normalised(reducedText), normalised(copyText),
                        parser.isSet(keepOpt) ? dir : QString());
    }
    return 0;
}
