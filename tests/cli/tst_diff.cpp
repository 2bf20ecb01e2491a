// The compare of the command line, run as a separate process without a display: the
// sides it reads (databases, gbak backups, scripts), what it refuses and how it
// fails, the exit codes; and a version of the demo as a side.
#include "CatalogueSnapshot.h"
#include "EveryObject.h"
#include "Session.h"
#include "TestSupport.h"
#include "platform/fb/FbStatement.h"
#include "schema/MigrationTrial.h"
#include "schema/SchemaDiff.h"
#include "schema/SchemaCompare.h"
#include "schema/SchemaSource.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QtTest>

using namespace testsupport;

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Credentials the way a user gives them: in the environment.
QProcessEnvironment CredentialEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("masterkey"));
    return env;
}

// The program, with no window system in reach; its scratch folders go to `tmp` when
// given; it runs in `folder` when given.
Run relvane(const QStringList& args, const QString& tmp = {}, const QString& folder = {})
{
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    QProcessEnvironment env = CredentialEnvironment();
    if (!tmp.isEmpty())
        env.insert(QStringLiteral("TMPDIR"), tmp);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(RELVANE_EXECUTABLE), args);
    p.waitForFinished(600000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromUtf8(p.readAllStandardError())};
}

// A Firebird tool with the credentials in its environment; its stderr, or "exit n: ..." on failure.
QString Tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessEnvironment(CredentialEnvironment());
    p.start(program, args);
    p.waitForFinished(600000);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString()
                                                                      : QStringLiteral("exit %1: %2").arg(p.exitCode()).arg(err);
}

QString Isql(const QString& database, const QString& scriptFile)
{
    return Tool(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-i"), scriptFile, database});
}

QString WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(data);
    return path;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a side is now: a database's catalogue, any other file's bytes, or that it is missing.
QString State(const QString& path)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("missing");
    // The engine writes to a database's header on every attachment: its catalogue is what counts.
    if (path.endsWith(QLatin1String("dialect1.fdb")))
        return IsqlExtract(path); // the snapshot's queries are of dialect 3
    if (path.endsWith(QLatin1String(".fdb")))
        return CatalogueSnapshot(path).join(QLatin1Char('\n'));
    return QString::fromLatin1(QCryptographicHash::hash(ReadFile(path), QCryptographicHash::Sha256).toHex());
}

QStringList ScratchFolders(const QString& tmp)
{
    return QDir(tmp).entryList({QStringLiteral("relvane-side-*"), QStringLiteral("relvane-trial-*")},
                               QDir::AllEntries | QDir::Hidden);
}

const char* kSmallSchema = "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER, B VARCHAR(10));\n";

// OLD's rows, committed apart from its DDL (a table takes rows only once it is committed).
void AddRows(const QString& database, const QString& rows)
{
    if (rows.isEmpty())
        return;
    auto c = EmbeddedConnection(database);
    c->connect();
    RunSql(*c, rows);
    c->disconnect();
}

// What a trial says on stderr as its steps pass, in order.
const QStringList kTrialSteps = {
    QStringLiteral("Trial: copy of OLD built"), QStringLiteral("Trial: migration applied"),
    QStringLiteral("Trial: result equals NEW"), QStringLiteral("Trial: undo applied"),
    QStringLiteral("Trial: result equals OLD"),
};

QStringList TrialLines(const QString& err)
{
    QStringList lines;
    for (const QString& line : err.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Trial: ")))
            lines << line;
    return lines;
}

} // namespace

class TestDiff : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void badInput_data();
    void badInput();
    void sameSides_data();
    void sameSides();
    void scriptKeepsToItsDatabase();
    void droppedColumn();
    void rowsRefuseTheMigration();
    void trialOfSidesNamedRelatively();
    void wholeExampleBothWays();
    void versionAsSide();
    void progressAndCancel();
    void trial_data();
    void trial();
    void trialFailures_data();
    void trialFailures();
    void trialCancel();
    void compareCancelFlag();

private:
    TempFolder m_dir;
    QString m_everyScript;
    QString m_everyDatabase;
};

void TestDiff::initTestCase()
{
    m_everyScript = WriteFile(m_dir.file(QStringLiteral("every.sql")), everyobject::Script());
    m_everyDatabase = m_dir.file(QStringLiteral("every.fdb"));
    CreateDatabase(m_everyDatabase);
    const QString errors = Isql(m_everyDatabase, m_everyScript);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

void TestDiff::badInput_data()
{
    QTest::addColumn<QString>("older");
    QTest::addColumn<QString>("newer");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing database") << "missing.fdb" << "good.fdb" << "OLD: Cannot read";
    QTest::newRow("missing database as NEW") << "good.fdb" << "missing.fdb" << "NEW: Cannot read";
    QTest::newRow("missing backup") << "missing.gbk" << "good.fdb" << "missing.gbk: the file does not exist";
    QTest::newRow("garbage backup") << "garbage.gbk" << "good.fdb" << "gbak: ERROR";
    QTest::newRow("truncated backup") << "good.fdb" << "truncated.fbk" << "ERROR: Backup incomplete";
    QTest::newRow("script with an error") << "broken.sql" << "good.fdb" << "INTEGR";
    QTest::newRow("dialect 1") << "good.fdb" << "dialect1.fdb" << "dialect 1";
    QTest::newRow("script connects elsewhere") << "connects.sql" << "good.fdb" << "line 2: CONNECT";
    QTest::newRow("script writes a file") << "good.fdb" << "output.sql" << "line 1: OUTPUT";
    QTest::newRow("script runs a shell") << "shell.sql" << "good.fdb" << "line 2: SHELL";
    QTest::newRow("script writes an external file")
        << "good.fdb" << "external-file.sql" << "Use of external file at location";
    QTest::newRow("script reaches another database")
        << "external.sql" << "good.fdb" << "line 6: EXECUTE runs code, and the script holds EXECUTE STATEMENT (line 2)";
}

// Whatever goes wrong: exit 2, the reason on stderr, nothing on stdout, no undo
// file, no scratch folder left, and neither side (nor any other file) touched.
void TestDiff::badInput()
{
    QFETCH(QString, older);
    QFETCH(QString, newer);
    QFETCH(QString, message);
    TempFolder dir;
    const QString good = dir.file(QStringLiteral("good.fdb"));
    CreateDatabase(good, QString::fromLatin1(kSmallSchema));
    CreateDatabase(dir.file(QStringLiteral("dialect1.fdb")), QStringLiteral("CREATE TABLE T (D DATE);"), 1);
    QByteArray garbage(64 * 1024, '\0');
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919) % 251);
    WriteFile(dir.file(QStringLiteral("garbage.gbk")), garbage);
    QVERIFY(Tool(QStringLiteral("gbak"), {QStringLiteral("-b"), good, dir.file(QStringLiteral("whole.fbk"))}).isEmpty());
    const QByteArray whole = ReadFile(dir.file(QStringLiteral("whole.fbk")));
    QVERIFY(whole.size() > 1000);
    WriteFile(dir.file(QStringLiteral("truncated.fbk")), whole.left(whole.size() / 2));
    WriteFile(dir.file(QStringLiteral("broken.sql")), "CREATE TABLE X (ID INTEGER);\nCREATE TABLE Y (A INTEGR);\n");
    const QString victim = dir.file(QStringLiteral("victim.fdb"));
    CreateDatabase(victim);
    WriteFile(dir.file(QStringLiteral("connects.sql")),
              QStringLiteral("CREATE TABLE X (ID INTEGER);\nCONNECT '%1';\nCREATE TABLE HIJACKED (ID INTEGER);\n").arg(victim).toUtf8());
    WriteFile(dir.file(QStringLiteral("output.sql")),
              QStringLiteral("OUTPUT '%1';\nSHOW TABLES;\n").arg(dir.file(QStringLiteral("written.txt"))).toUtf8());
    WriteFile(dir.file(QStringLiteral("shell.sql")),
              QStringLiteral("CREATE TABLE X (ID INTEGER);\nSHELL touch %1;\n").arg(dir.file(QStringLiteral("written.txt"))).toUtf8());
    WriteFile(dir.file(QStringLiteral("external-file.sql")),
              QStringLiteral("CREATE TABLE FEED EXTERNAL FILE '%1' (A CHAR(10));\nCOMMIT;\nINSERT INTO FEED VALUES ('x');\n")
                  .arg(dir.file(QStringLiteral("written.txt"))).toUtf8());
    WriteFile(dir.file(QStringLiteral("external.sql")),
              QStringLiteral("SET TERM ^;\nCREATE PROCEDURE P AS BEGIN EXECUTE STATEMENT 'CREATE TABLE HIJACKED (ID INTEGER)'\n"
                             "  ON EXTERNAL '%1' AS USER 'SYSDBA' PASSWORD 'x'; END^\nSET TERM ;^\nCOMMIT;\n"
                             "EXECUTE PROCEDURE P;\n").arg(victim).toUtf8());

    const QString olderPath = dir.file(older);
    const QString newerPath = dir.file(newer);
    const QString undo = dir.file(QStringLiteral("undo.sql"));
    const QStringList watched = {olderPath, newerPath, victim};
    QStringList before;
    for (const QString& path : watched)
        before << State(path);
    const QString tmp = dir.file(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));

    const Run run = relvane({QStringLiteral("--diff"), olderPath, newerPath, QStringLiteral("--undo"), undo}, tmp);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.out.isEmpty(), run.out.constData());
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(undo));
    QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("written.txt"))));
    QCOMPARE(ScratchFolders(tmp), QStringList());
    for (qsizetype i = 0; i < watched.size(); ++i)
        QVERIFY2(State(watched[i]) == before[i], qPrintable(watched[i]));
    // The victim database never got the table a hostile script meant for it.
    QCOMPARE(CountIn(victim, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'HIJACKED'")), 0);
}

void TestDiff::sameSides_data()
{
    QTest::addColumn<bool>("oldIsScript");
    QTest::addColumn<bool>("newIsScript");
    QTest::newRow("script and script") << true << true;
    QTest::newRow("database and database") << false << false;
    QTest::newRow("script and database") << true << false;
    QTest::newRow("database and script") << false << true;
}

// The same schema, however given: exit 0 and nothing printed, no undo file.
void TestDiff::sameSides()
{
    QFETCH(bool, oldIsScript);
    QFETCH(bool, newIsScript);
    const QString undo = m_dir.file(QStringLiteral("same-undo.sql"));
    const Run run = relvane({QStringLiteral("--diff"), oldIsScript ? m_everyScript : m_everyDatabase,
                             newIsScript ? m_everyScript : m_everyDatabase, QStringLiteral("--undo"), undo});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err + QString::fromUtf8(run.out)));
    QVERIFY2(run.out.isEmpty(), run.out.constData());
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(undo));
}

// A script side's users and global mappings go into its scratch database, which is
// its own security database, never into the system's.
void TestDiff::scriptKeepsToItsDatabase()
{
    const Server server = Server::fromEnvironment();
    TempFolder dir;
    const QString probe = dir.file(QStringLiteral("probe.fdb"));
    CreateServerDatabase(server, probe);
    const QString users = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = 'RELVANE_SIDE_PROBE') "
        "+ (SELECT COUNT(*) FROM SEC$GLOBAL_AUTH_MAPPING WHERE SEC$MAP_NAME = 'RELVANE_SIDE_MAP') FROM RDB$DATABASE");
    auto count = [&] {
        auto c = ServerConnection(server, probe);
        c->connect();
        fb::Statement st(c.get(), c->defaultTransaction());
        st.prepare(users);
        st.execute();
        const int n = st.fetch() ? st.value(0).toInt() : -1;
        st.closeCursor();
        c->disconnect();
        return n;
    };
    QCOMPARE(count(), 0);
    const QString script = WriteFile(dir.file(QStringLiteral("users.sql")),
                                     "CREATE TABLE T (ID INTEGER);\nCREATE USER RELVANE_SIDE_PROBE PASSWORD 'probe';\n"
                                     "CREATE GLOBAL MAPPING RELVANE_SIDE_MAP USING PLUGIN SRP FROM USER NOBODY_HERE TO USER NOBODY_THERE;\n");
    const Run run = relvane({QStringLiteral("--diff"), script, script});
    const int left = count();
    if (left > 0) { // do not leave them behind for everybody else
        auto c = ServerConnection(server, probe);
        c->connect();
        for (const char* drop : {"DROP USER RELVANE_SIDE_PROBE;", "DROP GLOBAL MAPPING RELVANE_SIDE_MAP;"}) {
            try {
                RunSql(*c, QString::fromLatin1(drop));
            } catch (const fb::Error&) {
                // the one that did not leak
            }
        }
        c->disconnect();
    }
    QCOMPARE(left, 0);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
}

// A dropped column loses data: refused without --allow-data-loss, given with it; the
// migration run on OLD gives NEW, and its undo gives OLD back.
void TestDiff::droppedColumn()
{
    TempFolder dir;
    const QString older = dir.file(QStringLiteral("old.fdb"));
    const QString newer = WriteFile(dir.file(QStringLiteral("new.sql")),
                                    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER);\n");
    CreateDatabase(older, QString::fromLatin1(kSmallSchema));
    const QString oldCatalogue = State(older);
    const QString undo = dir.file(QStringLiteral("undo.sql"));

    const Run refused = relvane({QStringLiteral("--diff"), older, newer, QStringLiteral("--undo"), undo});
    QVERIFY2(refused.exitCode == 3, qPrintable(refused.err));
    QVERIFY(refused.out.isEmpty());
    QVERIFY2(refused.err.contains(QStringLiteral("COLUMN T.B: ")), qPrintable(refused.err));
    QVERIFY(!QFileInfo::exists(undo));

    const Run allowed = relvane({QStringLiteral("--diff"), older, newer, QStringLiteral("--allow-data-loss"), QStringLiteral("--undo"), undo});
    QVERIFY2(allowed.exitCode == 1, qPrintable(allowed.err));
    QVERIFY2(allowed.out.contains("DROP B"), allowed.out.constData());
    QVERIFY(QFileInfo::exists(undo));
    QCOMPARE(State(older), oldCatalogue); // the compare itself changed nothing

    const QString migration = WriteFile(dir.file(QStringLiteral("migration.sql")), allowed.out);
    QString errors = Isql(older, migration);
    QVERIFY2(errors.isEmpty(), qPrintable(errors + QString::fromUtf8(allowed.out)));
    const Run after = relvane({QStringLiteral("--diff"), older, newer});
    QVERIFY2(after.exitCode == 0, qPrintable(after.err + QString::fromUtf8(after.out)));
    errors = Isql(older, undo);
    QVERIFY2(errors.isEmpty(), qPrintable(errors + QString::fromUtf8(ReadFile(undo))));
    QCOMPARE(State(older), oldCatalogue);
}

// OLD's rows would break the migration: refused whatever is allowed, the findings on
// stderr, nothing on stdout; --no-data-checks only leaves the rows unlooked at.
void TestDiff::rowsRefuseTheMigration()
{
    TempFolder dir;
    const QString older = dir.file(QStringLiteral("old.fdb"));
    const QString newer = WriteFile(dir.file(QStringLiteral("new.sql")),
                                    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER, B VARCHAR(3),\n"
                                    "  CONSTRAINT UQ_T_A UNIQUE (A));\n");
    CreateDatabase(older, QString::fromLatin1(kSmallSchema));
    AddRows(older, QStringLiteral("INSERT INTO T VALUES (1, 5, 'abc');\nINSERT INTO T VALUES (2, 5, 'abcdef');\n"
                                  "INSERT INTO T VALUES (3, 6, NULL);\n"));
    const QString oldCatalogue = State(older);

    const Run refused = relvane({QStringLiteral("--diff"), older, newer, QStringLiteral("--allow-data-loss")});
    QVERIFY2(refused.exitCode == 3, qPrintable(refused.err));
    QVERIFY(refused.out.isEmpty());
    QVERIFY2(refused.err.contains(QStringLiteral("T.B VARCHAR(10) -> VARCHAR(3): 1 rows are longer (ID 2)")), qPrintable(refused.err));
    QVERIFY2(refused.err.contains(QStringLiteral("T CONSTRAINT UQ_T_A UNIQUE (A): 1 values are there more than once (A 5)")),
             qPrintable(refused.err));
    QCOMPARE(State(older), oldCatalogue);

    const Run unchecked = relvane({QStringLiteral("--diff"), older, newer, QStringLiteral("--allow-data-loss"),
                                   QStringLiteral("--no-data-checks")});
    QVERIFY2(unchecked.exitCode == 1, qPrintable(unchecked.err));
    QVERIFY(unchecked.out.contains("UQ_T_A"));
}

// Sides named relative to the folder the program runs in: the trial's copies (gbak
// runs in its scratch folder) find OLD all the same.
void TestDiff::trialOfSidesNamedRelatively()
{
    TempFolder dir;
    CreateDatabase(dir.file(QStringLiteral("old.fdb")), QString::fromLatin1(kSmallSchema));
    AddRows(dir.file(QStringLiteral("old.fdb")), QStringLiteral("INSERT INTO T VALUES (1, 5, 'a');\n"));
    WriteFile(dir.file(QStringLiteral("new.sql")), "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER, B VARCHAR(20));\n");
    for (const char* option : {"--verify", "--verify-data"}) {
        const Run run = relvane({QStringLiteral("--diff"), QStringLiteral("old.fdb"), QStringLiteral("new.sql"),
                                 QString::fromLatin1(option)},
                                {}, dir.path());
        QVERIFY2(run.exitCode == 1, qPrintable(QLatin1String(option) + QLatin1Char(' ') + run.err));
        QCOMPARE(TrialLines(run.err), kTrialSteps);
    }
}

// Firebird's employee example (default character set NONE) against an empty database
// (UTF8), both ways: everything made from nothing, everything dropped (its checks read
// other tables, its triggers write into others), each migration and its undo run by
// isql, each result compared again and its catalogue with the side it went to.
void TestDiff::wholeExampleBothWays()
{
    TempFolder dir;
    const QString example = dir.file(QStringLiteral("employee.fdb"));
    QString error;
    QVERIFY2(CreateEmployeeExample(example, error), qPrintable(error));
    const QString empty = dir.file(QStringLiteral("empty.fdb"));
    CreateDatabase(empty);
    const QString exampleState = State(example);
    const QString emptyState = State(empty);
    for (const auto& [from, to] : {std::pair{example, empty}, std::pair{empty, example}}) {
        const QString copy = dir.file(QStringLiteral("copy.fdb"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(from, copy));
        const QString undo = dir.file(QStringLiteral("undo.sql"));
        const Run plan = relvane({QStringLiteral("--diff"), copy, to, QStringLiteral("--allow-data-loss"), QStringLiteral("--undo"), undo});
        QVERIFY2(plan.exitCode == 1, qPrintable(plan.err));
        const QString migration = WriteFile(dir.file(QStringLiteral("migration.sql")), plan.out);
        error = Isql(copy, migration);
        QVERIFY2(error.isEmpty(), qPrintable(error + QString::fromUtf8(plan.out)));
        const Run after = relvane({QStringLiteral("--diff"), copy, to});
        QVERIFY2(after.exitCode == 0, qPrintable(after.err + QString::fromUtf8(after.out)));
        QCOMPARE(State(copy), from == example ? emptyState : exampleState);
        error = Isql(copy, undo);
        QVERIFY2(error.isEmpty(), qPrintable(error + QString::fromUtf8(ReadFile(undo))));
        QCOMPARE(State(copy), from == example ? exampleState : emptyState);
    }
}

// The demo, a new version backed up with gbak as New Version does, then a column added
// outside the program: the version compared with the live target shows that column
// and nothing else, and the migration adds it.
void TestDiff::versionAsSide()
{
    TempFolder dir;
    const Run demo = relvane({QStringLiteral("--create-demo"), dir.path()});
    QVERIFY2(demo.exitCode == 0, qPrintable(demo.err));
    const QString live = dir.file(QStringLiteral("Demo.gdb"));
    const QString version = dir.file(QStringLiteral("Backup/Demo_1_0.gbk"));
    const QString backup = Tool(QStringLiteral("gbak"), {QStringLiteral("-b"), live, version, QStringLiteral("-T")});
    QVERIFY2(backup.isEmpty(), qPrintable(backup));
    const QString change = WriteFile(dir.file(QStringLiteral("change.sql")), "ALTER TABLE CUSTOMER ADD PHONE VARCHAR(30);\n");
    const QString errors = Isql(live, change);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));

    ddl::SideOptions options;
    options.user = QStringLiteral("SYSDBA");
    options.password = QStringLiteral("masterkey");
    const ddl::SideResult older = ddl::LoadSide(version, options);
    QVERIFY2(older.ok, qPrintable(older.error));
    const ddl::SideResult newer = ddl::LoadSide(live, options);
    QVERIFY2(newer.ok, qPrintable(newer.error));
    QVERIFY(older.schema.table(QStringLiteral("ORDER_LINE")));
    const QList<ddl::Difference> differences = ddl::CompareSchemas(older.schema, newer.schema);
    QStringList seen;
    for (const ddl::Difference& d : differences)
        seen << QStringLiteral("%1 %2 %3").arg(d.kind, d.name, ddl::DiffKindText(d.change));
    QCOMPARE(seen, QStringList{QStringLiteral("COLUMN CUSTOMER.PHONE added")});

    const Run run = relvane({QStringLiteral("--diff"), version, live});
    QVERIFY2(run.exitCode == 1, qPrintable(run.err));
    QVERIFY2(run.out.contains("ALTER TABLE CUSTOMER ADD PHONE VARCHAR(30)"), run.out.constData());
}

// Progress names each step; a cancel fails the side with "Cancelled" and leaves no
// scratch folder behind.
void TestDiff::progressAndCancel()
{
    TempFolder dir;
    const QString good = dir.file(QStringLiteral("good.fdb"));
    CreateDatabase(good, QString::fromLatin1(kSmallSchema));
    const QString backup = dir.file(QStringLiteral("good.gbk"));
    QVERIFY(Tool(QStringLiteral("gbak"), {QStringLiteral("-b"), good, backup}).isEmpty());
    const QString tmp = dir.file(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp));

    QStringList steps;
    ddl::SideOptions options;
    options.user = QStringLiteral("SYSDBA");
    options.progress = [&steps](const QString& step) {
        if (steps.isEmpty() || steps.last() != step)
            steps << step;
        return true;
    };
    const ddl::SideResult read = ddl::LoadSide(backup, options);
    QVERIFY2(read.ok, qPrintable(read.error));
    QVERIFY(read.schema.table(QStringLiteral("T")));
    QCOMPARE(steps, (QStringList{QStringLiteral("Restoring %1").arg(backup), QStringLiteral("Reading %1").arg(backup),
                                 QStringLiteral("Read %1").arg(backup)}));

    for (const QString& side : {backup, good, WriteFile(dir.file(QStringLiteral("s.sql")), kSmallSchema)}) {
        // A database is read in one step; a backup or a script is made first.
        for (int stopAt = 1; stopAt <= (side == good ? 2 : 3); ++stopAt) {
            int calls = 0;
            options.progress = [&calls, stopAt](const QString&) { return ++calls < stopAt; };
            const ddl::SideResult cancelled = ddl::LoadSide(side, options);
            QVERIFY(!cancelled.ok);
            QCOMPARE(cancelled.error, QStringLiteral("Cancelled"));
            QVERIFY(cancelled.schema.tables.isEmpty());
            QCOMPARE(ScratchFolders(tmp), QStringList());
        }
    }
    if (previous.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", previous);
}

void TestDiff::trial_data()
{
    QTest::addColumn<QString>("olderKind"); // "fdb", "gbk" or "sql"
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("steps");      // the Trial: lines on stderr
    QTest::addColumn<QStringList>("saying");     // more on stderr
    const QString unique = QStringLiteral("INSERT INTO T VALUES (1, 5, 'a');\nINSERT INTO T VALUES (2, 6, 'b');\n");
    const QString twice = QStringLiteral("INSERT INTO T VALUES (1, 5, 'a');\nINSERT INTO T VALUES (2, 5, 'b');\n");
    QTest::newRow("metadata of a database") << "fdb" << twice << "--verify" << 1 << kTrialSteps << QStringList();
    QTest::newRow("metadata of a backup") << "gbk" << twice << "--verify" << 1 << kTrialSteps << QStringList();
    QTest::newRow("metadata of a script") << "sql" << QString() << "--verify" << 1 << kTrialSteps << QStringList();
    QTest::newRow("rows that fit NEW") << "fdb" << unique << "--verify-data" << 1 << kTrialSteps << QStringList();
    // Two rows share A: NEW's unique key on A cannot be made on them, which no copy
    // without rows shows.
    QTest::newRow("rows that break NEW's key")
        << "fdb" << twice << "--verify-data" << 2 << kTrialSteps.mid(0, 1)
        << QStringList{QStringLiteral("Trial failed applying the migration, at line"), QStringLiteral("UNIQUE (A)"),
                       QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint")};
    QTest::newRow("rows of a script") << "sql" << QString() << "--verify-data" << 2 << QStringList()
                                      << QStringList{QStringLiteral("OLD must be a database"), QStringLiteral("is a script")};
    QTest::newRow("rows of a backup") << "gbk" << twice << "--verify-data" << 2 << QStringList()
                                      << QStringList{QStringLiteral("OLD must be a database"), QStringLiteral("is a backup")};
}

// A trial runs the migration and its undo on a scratch copy of OLD before the
// migration is handed out: passed, the usual output with the steps on stderr; failed,
// exit 2, nothing on stdout, no undo file, the statement and Firebird's words on
// stderr. OLD is never changed and no scratch folder stays behind.
void TestDiff::trial()
{
    QFETCH(QString, olderKind);
    QFETCH(QString, rows);
    QFETCH(QString, option);
    QFETCH(int, exitCode);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, saying);
    TempFolder dir;
    const QString database = dir.file(QStringLiteral("old.fdb"));
    CreateDatabase(database, QString::fromLatin1(kSmallSchema));
    AddRows(database, rows);
    QString older = database;
    if (olderKind == QLatin1String("gbk")) {
        older = dir.file(QStringLiteral("old.gbk"));
        QVERIFY(Tool(QStringLiteral("gbak"), {QStringLiteral("-b"), database, older}).isEmpty());
    } else if (olderKind == QLatin1String("sql")) {
        older = WriteFile(dir.file(QStringLiteral("old.sql")), kSmallSchema);
    }
    // NEW: a column more, A unique, B longer.
    const QString newer = WriteFile(dir.file(QStringLiteral("new.sql")),
                                    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER UNIQUE, B VARCHAR(20), "
                                    "C DATE);\n");
    const QString before = State(older);
    const QString undo = dir.file(QStringLiteral("undo.sql"));
    const QString tmp = dir.file(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));

    // The data checks would refuse the rows that break NEW's key before any trial:
    // here the trial alone is asked.
    const Run run = relvane({QStringLiteral("--diff"), older, newer, option, QStringLiteral("--undo"), undo,
                             QStringLiteral("--no-data-checks")},
                            tmp);
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    QCOMPARE(TrialLines(run.err), steps);
    for (const QString& words : saying)
        QVERIFY2(run.err.contains(words), qPrintable(run.err));
    if (exitCode == 1) {
        QVERIFY2(run.out.contains("ALTER TABLE T ADD C DATE"), run.out.constData());
        QVERIFY(QFileInfo::exists(undo));
    } else {
        QVERIFY2(run.out.isEmpty(), run.out.constData());
        QVERIFY(!QFileInfo::exists(undo));
    }
    QCOMPARE(ScratchFolders(tmp), QStringList());
    QCOMPARE(State(older), before);
}

void TestDiff::trialFailures_data()
{
    // A migration or an undo that a planner at fault could give, run through the API.
    QTest::addColumn<bool>("withRows");
    QTest::addColumn<QStringList>("migration");
    QTest::addColumn<QStringList>("undo");
    QTest::addColumn<int>("failedStep");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("remaining");
    const QStringList good = {QStringLiteral("ALTER TABLE T ADD P INTEGER;"),
                              QStringLiteral("ALTER TABLE T ADD CONSTRAINT FK_T_P FOREIGN KEY (P) REFERENCES T (ID);")};
    const QStringList goodUndo = {QStringLiteral("ALTER TABLE T DROP CONSTRAINT FK_T_P;"), QStringLiteral("ALTER TABLE T DROP P;")};
    // The statement as the script holds it, without its terminator; lines count from the
    // script's first line, which names the character set to run it in.
    QTest::newRow("a foreign key before its column")
        << false << QStringList{good[1], good[0]} << goodUndo << int(ddl::TrialStep::MigrationApplied) << 2 << good[1].chopped(1)
        << "unsuccessful metadata update" << QString();
    QTest::newRow("a statement left out")
        << false << good.mid(0, 1) << goodUndo << int(ddl::TrialStep::EqualsNewer) << 0 << QString()
        << "The copy still differs from NEW." << "FOREIGN KEY (P) REFERENCES T";
    // Dropping the column drops its foreign key with it: the constraint is gone when its turn comes.
    QTest::newRow("an undo in the wrong order")
        << false << good << QStringList{goodUndo[1], goodUndo[0]} << int(ddl::TrialStep::UndoApplied) << 3 << goodUndo[0].chopped(1)
        << "FK_T_P" << QString();
    QTest::newRow("an undo that leaves the column")
        << false << good << goodUndo.mid(0, 1) << int(ddl::TrialStep::EqualsOlder) << 0 << QString()
        << "The copy differs from OLD." << "DROP P";
    // The schema comes out right, the rows do not.
    QTest::newRow("rows gone")
        << true << good + QStringList{QStringLiteral("DELETE FROM T WHERE ID > 1;")} << goodUndo
        << int(ddl::TrialStep::EqualsNewer) << 0 << QString() << "T: 3 rows in the copy of OLD, 1 now" << QString();
}

// A failed trial names the step, the statement at the line isql names and
// Firebird's message; a compare that still finds differences, what is left to do.
void TestDiff::trialFailures()
{
    QFETCH(bool, withRows);
    QFETCH(QStringList, migration);
    QFETCH(QStringList, undo);
    QFETCH(int, failedStep);
    QFETCH(int, line);
    QFETCH(QString, statement);
    QFETCH(QString, message);
    QFETCH(QString, remaining);
    TempFolder dir;
    const QString older = dir.file(QStringLiteral("old.fdb"));
    CreateDatabase(older, QString::fromLatin1(kSmallSchema));
    AddRows(older, QStringLiteral("INSERT INTO T VALUES (1, 1, 'a');\nINSERT INTO T VALUES (2, 1, 'b');\n"
                                  "INSERT INTO T VALUES (3, NULL, NULL);\n"));
    const QString newer = WriteFile(dir.file(QStringLiteral("new.sql")),
                                    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER, B VARCHAR(10), P INTEGER, "
                                    "CONSTRAINT FK_T_P FOREIGN KEY (P) REFERENCES T (ID));\n");
    ddl::TrialOptions options;
    options.copy = withRows ? ddl::TrialCopy::WithRows : ddl::TrialCopy::Metadata;
    options.side.user = QStringLiteral("SYSDBA");
    options.side.password = QStringLiteral("masterkey");
    const ddl::SideResult oldSide = ddl::LoadSide(older, options.side);
    QVERIFY2(oldSide.ok, qPrintable(oldSide.error));
    const ddl::SideResult newSide = ddl::LoadSide(newer, options.side);
    QVERIFY2(newSide.ok, qPrintable(newSide.error));
    ddl::MigrationPlan plan;
    for (const QString& text : migration)
        plan.statements << ddl::ScriptStatement{text};
    for (const QString& text : undo)
        plan.undoStatements << ddl::ScriptStatement{text};
    QList<ddl::TrialStep> called;
    options.passed = [&called](ddl::TrialStep step) { called << step; };

    const ddl::TrialResult result = ddl::RunTrial(older, oldSide.schema, newSide.schema, plan, options);
    QVERIFY(!result.ok);
    QCOMPARE(int(result.failedStep), failedStep);
    QCOMPARE(result.passed, called);
    QCOMPARE(int(result.passed.size()), failedStep);
    QCOMPARE(result.line, line);
    QCOMPARE(result.statement, statement);
    QVERIFY2(result.message.contains(message), qPrintable(result.message));
    QVERIFY2(remaining.isEmpty() ? result.remaining.isEmpty() : result.remaining.join(QLatin1Char('\n')).contains(remaining),
             qPrintable(result.remaining.join(QLatin1Char('\n'))));
    const QString text = result.failureText();
    QVERIFY2(text.contains(ddl::TrialStepDoing(result.failedStep)) && text.contains(result.message), qPrintable(text));
}

// Each step asks the progress first; a cancel there fails that step with "Cancelled",
// after the steps before it passed, and takes the scratch folder with it.
void TestDiff::trialCancel()
{
    TempFolder dir;
    const QString older = dir.file(QStringLiteral("old.fdb"));
    CreateDatabase(older, QString::fromLatin1(kSmallSchema));
    const QString newer = WriteFile(dir.file(QStringLiteral("new.sql")),
                                    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER, B VARCHAR(10), C DATE);\n");
    ddl::TrialOptions options;
    options.side.user = QStringLiteral("SYSDBA");
    options.side.password = QStringLiteral("masterkey");
    const ddl::SideResult oldSide = ddl::LoadSide(older, options.side);
    QVERIFY2(oldSide.ok, qPrintable(oldSide.error));
    const ddl::SideResult newSide = ddl::LoadSide(newer, options.side);
    QVERIFY2(newSide.ok, qPrintable(newSide.error));
    const ddl::MigrationPlan plan = ddl::PlanMigration(oldSide.schema, newSide.schema);
    QVERIFY(!plan.empty());
    const QString tmp = dir.file(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp));

    for (int at = int(ddl::TrialStep::CopyBuilt); at <= int(ddl::TrialStep::EqualsOlder); ++at) {
        const QString stop = QStringLiteral("Trial: ") + ddl::TrialStepDoing(ddl::TrialStep(at));
        options.copy = at % 2 ? ddl::TrialCopy::WithRows : ddl::TrialCopy::Metadata;
        options.side.progress = [&stop](const QString& step) { return step != stop; };
        const ddl::TrialResult result = ddl::RunTrial(older, oldSide.schema, newSide.schema, plan, options);
        QVERIFY(!result.ok);
        QCOMPARE(int(result.failedStep), at);
        QCOMPARE(int(result.passed.size()), at);
        QCOMPARE(result.message, QStringLiteral("Cancelled"));
        QCOMPARE(ScratchFolders(tmp), QStringList());
    }
    options.side.progress = {};
    QVERIFY(ddl::RunTrial(older, oldSide.schema, newSide.schema, plan, options).ok);
    QCOMPARE(ScratchFolders(tmp), QStringList());
    if (previous.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", previous);
}

// The compare as the window runs it: step by step with progress, each side with its
// own credentials, the differences listed. The cancel flag, set while NEW's script is
// being run, stops it before the compare with Cancelled and no plan, and no scratch
// database stays behind.
void TestDiff::compareCancelFlag()
{
    TempFolder dir;
    const QString older = dir.file(QStringLiteral("old.fdb"));
    CreateDatabase(older, QString::fromLatin1(kSmallSchema));
    const QString newer = WriteFile(dir.file(QStringLiteral("new.sql")),
                                    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER, B VARCHAR(10), C INTEGER);\n");
    const QString tmp = dir.file(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp));

    std::atomic<bool> cancel{false};
    QList<ddl::DiffStep> steps;
    ddl::DiffOptions options;
    options.side.user = QStringLiteral("SYSDBA");
    options.side.password = QStringLiteral("masterkey");
    options.newerSide = options.side;
    options.differences = true;
    options.cancel = &cancel;
    int newerSaid = 0;
    options.progress = [&](ddl::DiffStep step, const QString&) {
        if (steps.isEmpty() || steps.last() != step)
            steps << step;
        // Once the script side's reader is at work.
        if (step == ddl::DiffStep::ReadNewer && ++newerSaid == 2)
            cancel = true;
    };
    ddl::DiffResult result = ddl::DiffSides(older, newer, options);
    QCOMPARE(result.outcome, ddl::DiffOutcome::Trouble);
    QVERIFY(result.cancelled());
    QCOMPARE(result.error, QStringLiteral("Cancelled"));
    QVERIFY(result.plan.empty());
    QCOMPARE(steps, (QList<ddl::DiffStep>{ddl::DiffStep::ReadOlder, ddl::DiffStep::ReadNewer}));
    QCOMPARE(ScratchFolders(tmp), QStringList());

    cancel = false;
    steps.clear();
    options.progress = [&](ddl::DiffStep step, const QString&) {
        if (steps.isEmpty() || steps.last() != step)
            steps << step;
    };
    result = ddl::DiffSides(older, newer, options);
    QVERIFY2(result.outcome == ddl::DiffOutcome::Differences, qPrintable(result.error));
    QCOMPARE(steps, (QList<ddl::DiffStep>{ddl::DiffStep::ReadOlder, ddl::DiffStep::ReadNewer, ddl::DiffStep::Compare}));
    QCOMPARE(result.differences.size(), 1);
    QCOMPARE(result.differences.first().name, QStringLiteral("T.C"));
    QCOMPARE(ScratchFolders(tmp), QStringList());
    if (previous.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", previous);
}

QTEST_GUILESS_MAIN(TestDiff)
#include "tst_diff.moc"
