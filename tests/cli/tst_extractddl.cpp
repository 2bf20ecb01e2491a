// The DDL export of the command line, run as a separate process without a display:
// its script re-creates the tables in a fresh database so that isql-fb -x sees the
// same schema in both; help, version and wrong options; the failures.
#include "CatalogueSnapshot.h"
#include "EveryObject.h"
#include "FullSchema.h"
#include "Session.h"
#include "TestSupport.h"
#include "platform/fb/FbStatement.h"
#include "repository/DemoDatabase.h"

#include <QProcess>
#include <QtTest>

using namespace testsupport;

namespace {

// Result of one child-process run: the exit code, the raw standard output bytes, and standard
// error decoded as UTF-8.
struct Run {
    // Stays -1 unless the process ended normally, so a crash never reads as a success or as a
    // particular error code.
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// The program, with no window system in reach.
Run relvane(const QStringList& args, const QString& password = QStringLiteral("masterkey"))
{
    // Runs the built executable at RELVANE_EXECUTABLE and blocks until it ends; both output
    // streams are read only after it has finished.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removes every variable that could point the program at a window system, so a passing test
    // shows the export path needs no display.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    // Credentials travel through the Firebird client variables ISC_USER and ISC_PASSWORD; the
    // password parameter lets a test pass a wrong one.
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), password);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(RELVANE_EXECUTABLE), args);
    // Waits at most 300000 ms, that is five minutes.
    p.waitForFinished(300000);
    // A crashed run reports -1, whatever code the process left behind.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromUtf8(p.readAllStandardError())};
}

// Runs a script file in a database with isql-fb, stopping at the first error.
QString RunWithIsql(const QString& database, const QString& scriptFile, const QString& charset = QStringLiteral("UTF8"))
{
    // Returns an empty string only when isql exits with 0 and writes nothing to standard error;
    // callers treat any other text as a failure.
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("masterkey"));
    isql.setProcessEnvironment(env);
    // The export is UTF-8 text; read as NONE into a UTF8 database, isql would store
    // its sources' other characters as '?'. A database of the character set NONE gets
    // it as NONE, as its own script made it (literals keep their character set).
    QStringList args{QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"), charset,
                     QStringLiteral("-i"), scriptFile};
    if (!database.isEmpty()) // else the script creates its database itself
        args << database;
    // isql-fb is found through the PATH of the test environment.
    isql.start(QStringLiteral("isql-fb"), args);
    // Waits at most 600000 ms, that is ten minutes, because whole-database scripts run here.
    isql.waitForFinished(600000);
    const QString err = QString::fromUtf8(isql.readAllStandardError());
    // On success the stderr text is still returned, so warnings alone fail the callers' isEmpty
    // checks; on failure the exit code is put in front, as in "exit 1: ...".
    return isql.exitCode() == 0 ? err : QStringLiteral("exit %1: %2").arg(isql.exitCode()).arg(err);
}

// Returns the path so the call can be nested inside RunWithIsql, or an empty string when the file
// cannot be opened.
QString WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(data);
    return path;
}

} // namespace

// Each slot ending in _data supplies the rows that QtTest feeds, one at a time, to the slot of the
// same name without the suffix.
class TestExtractDdl : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void wholeDatabase_data();
    void wholeDatabase();
    void namedTables();
    void failures_data();
    void failures();
    void sequenceValues();
    void wrongPasswordThroughTheServer();
    void helpVersionAndWrongOptions();
};

// Each row has a schema script and, in notTables, SQL that is run afterwards to remove objects the
// table export does not carry.
void TestExtractDdl::roundTrip_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("notTables");
    // An empty notTables means nothing is dropped before the export.
    QTest::newRow("every kind of column and constraint") << QString::fromUtf8(fullschema::Script()) << QString();
    // Names, defaults, checks, sources, messages and comments beyond ASCII (the
    // catalogue is read in its own character set, the text must arrive unchanged).
    QTest::newRow("names and texts beyond ASCII") << QStringLiteral(
        "CREATE EXCEPTION E_UMLAUT 'Ungültige Größe: @1 €';\n"
        "CREATE TABLE \"Größe\" (\"Maß\" VARCHAR(10) DEFAULT 'Ä€' NOT NULL, \"日付\" DATE,\n"
        "  CONSTRAINT \"pk Größe\" PRIMARY KEY (\"Maß\"), CONSTRAINT \"ck Größe\" CHECK (\"Maß\" <> 'ß'));\n"
        "SET TERM ^ ;\n"
        "CREATE FUNCTION \"F_GRÜSSE\" RETURNS VARCHAR(20) AS BEGIN RETURN 'Grüße ✓'; END^\n"
        "SET TERM ; ^\n"
        "CREATE VIEW \"V_Größe\" AS SELECT \"Maß\", \"F_GRÜSSE\"() AS \"Gruß\" FROM \"Größe\";\n"
        "COMMENT ON TABLE \"Größe\" IS 'Maße in €, ✓ geprüft';\n"
        "COMMENT ON COLUMN \"Größe\".\"日付\" IS '日付 — the day';\n") << QString();
    // The export holds tables and their domains: the demo's other objects go first.
    QTest::newRow("demo") << repository::DemoDefinition()
                          << QStringLiteral("DROP TRIGGER ORDERS_BI;\nDROP PROCEDURE ORDER_TOTAL;\n"
                                            "DROP VIEW V_ORDER_TOTALS;\nDROP GENERATOR GEN_ORDER_ID;");
}

// Builds the original, strips it down to tables, exports it, replays the export into an empty
// database, and compares isql's own extract of both.
void TestExtractDdl::roundTrip()
{
    QFETCH(QString, schema);
    QFETCH(QString, notTables);
    TempFolder dir;
    const QString original = dir.file(QStringLiteral("original.fdb"));
    CreateDatabase(original, schema);
    // Runs the drop statements on an embedded connection, which is closed again before the program
    // opens the same file.
    if (!notTables.isEmpty()) {
        auto c = EmbeddedConnection(original);
        c->connect();
        RunSql(*c, notTables);
        c->disconnect();
    }
    const Run extract = relvane({QStringLiteral("--extract-ddl"), original});
    // Both a zero exit code and an empty stderr are required, so warnings from the export fail the
    // row.
    QVERIFY2(extract.exitCode == 0, qPrintable(extract.err));
    QVERIFY2(extract.err.isEmpty(), qPrintable(extract.err));
    // The export is written as the raw bytes from stdout, with no decoding in between, so its
    // UTF-8 text reaches isql unchanged.
    const QString script = WriteFile(dir.file(QStringLiteral("schema.sql")), extract.out);
    QVERIFY(!script.isEmpty());

    const QString copy = dir.file(QStringLiteral("copy.fdb"));
    CreateDatabase(copy);
    // Uses RunWithIsql's default connection character set, UTF8.
    const QString errors = RunWithIsql(copy, script);
    // On failure the whole export is added to the message, so the failing statement can be found.
    QVERIFY2(errors.isEmpty(), qPrintable(errors + QStringLiteral("\n") + QString::fromUtf8(extract.out)));

    const QString before = IsqlExtract(original);
    // Guards against an empty extract, where two empty texts would compare equal.
    QVERIFY(before.contains(QStringLiteral("CREATE TABLE")));
    // Textual equality of the two isql -x extracts is the round-trip criterion.
    QCOMPARE(IsqlExtract(copy), before);
}


// The default character set of a database, for an empty one to match it.
QString DefaultCharset(fb::Connection& c)
{
    // Reads the single RDB$DATABASE row on the connection's default transaction.
    fb::Statement st(&c, c.defaultTransaction());
    st.prepare(QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"));
    st.execute();
    // The name column is padded, hence trimmed(); a missing row or a NULL name falls back to NONE.
    return st.fetch() && !st.isNull(0) ? st.value(0).toString().trimmed() : QStringLiteral("NONE");
}

// kind selects how the original is built; throughServer selects whether the program and the
// connections reach it through the server or embedded.
void TestExtractDdl::wholeDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("throughServer");
    QTest::newRow("every kind of object") << "every" << false;
    QTest::newRow("every kind of object, through the server") << "every" << true;
    QTest::newRow("employee example") << "employee" << false;
    QTest::newRow("every column and constraint") << "full" << false;
    QTest::newRow("demo") << "demo" << false;
}

// The whole-database export, run by isql into an empty database of the same character
// set, gives a catalogue that reads row for row as the original's.
void TestExtractDdl::wholeDatabase()
{
    // Unlike roundTrip, nothing is dropped here: every kind of object must survive the trip, and
    // the catalogues are compared rather than isql extracts.
    QFETCH(QString, kind);
    QFETCH(bool, throughServer);
    const Server server = Server::fromEnvironment();
    TempFolder dir;
    const QString originalPath = dir.file(QStringLiteral("original.fdb"));
    const QString copyPath = dir.file(QStringLiteral("copy.fdb"));
    // Through the server, both database names come from server.databaseName, while the connection
    // helpers below still take the local file paths.
    const QString original = throughServer ? server.databaseName(originalPath) : originalPath;
    const QString copy = throughServer ? server.databaseName(copyPath) : copyPath;
    // The employee example is built by its own helper, not from a script, and only embedded.
    if (kind == QLatin1String("employee")) {
        QString error;
        QVERIFY2(CreateEmployeeExample(originalPath, error), qPrintable(error));
    } else {
        // The every-object script has a separate server version; full and demo are used only
        // embedded.
        const QString script = kind == QLatin1String("every")
                                   ? (throughServer ? everyobject::ServerScript() : QString::fromUtf8(everyobject::Script()))
                             : kind == QLatin1String("full")  ? QString::fromUtf8(fullschema::Script())
                                                              : repository::DemoDefinition();
        if (throughServer)
            CreateServerDatabase(server, originalPath);
        else
            CreateDatabase(originalPath);
        // The schema is written to a file first because RunWithIsql only reads scripts from disk.
        const QString errors = RunWithIsql(original, WriteFile(dir.file(QStringLiteral("schema.sql")), script.toUtf8()));
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    }
    // server.password is passed for embedded runs too; it replaces relvane's default password.
    const Run extract = relvane({QStringLiteral("--extract-ddl"), original}, server.password);
    QVERIFY2(extract.exitCode == 0, qPrintable(extract.err));
    QVERIFY2(extract.err.isEmpty(), qPrintable(extract.err));

    QString charset;
    {
        auto source = throughServer ? ServerConnection(server, originalPath) : EmbeddedConnection(originalPath);
        source->connect();
        // The copy must use the original's default character set, or text columns and sources
        // would be read differently.
        charset = DefaultCharset(*source);
        source->disconnect();
        auto target = throughServer ? ServerConnection(server, copyPath) : EmbeddedConnection(copyPath);
        // The copy is created empty, so everything in it afterwards comes from the export.
        target->createDatabase(8192, charset, 3);
    }
    // The same character set is given to isql as the connection character set, which keeps NONE
    // databases as NONE, as RunWithIsql explains.
    const QString errors = RunWithIsql(copy, WriteFile(dir.file(QStringLiteral("export.sql")), extract.out), charset);
    QVERIFY2(errors.isEmpty(), qPrintable(errors + QStringLiteral("\n") + QString::fromUtf8(extract.out)));

    const QStringList before = CatalogueSnapshot(original);
    const QStringList after = CatalogueSnapshot(copy);
    // More than 100 rows shows the snapshot really holds the schema, so two empty snapshots cannot
    // pass.
    QVERIFY(before.size() > 100);
    // On a mismatch the message describes the differing rows instead of dumping both lists.
    QVERIFY2(after == before, qPrintable(DescribeSnapshotDifference(before, after)));
}

// Asks for two tables by name and checks that the output holds just those tables, the domains they
// need, and an order that isql can replay.
void TestExtractDdl::namedTables()
{
    TempFolder dir;
    const QString original = dir.file(QStringLiteral("original.fdb"));
    CreateDatabase(original, QString::fromUtf8(fullschema::Script()));
    // A name as stored, and one typed in lower case that Firebird keeps in upper case.
    const Run extract = relvane({QStringLiteral("--extract-ddl"), original, QStringLiteral("order lines"), QStringLiteral("kinds")});
    QVERIFY2(extract.exitCode == 0, qPrintable(extract.err));
    const QString text = QString::fromUtf8(extract.out);
    QVERIFY2(text.contains(QStringLiteral("CREATE TABLE \"order lines\" (")), qPrintable(text));
    // kinds was typed in lower case and comes out as the unquoted upper-case KINDS.
    QVERIFY(text.contains(QStringLiteral("CREATE TABLE KINDS (")));
    // ALL_TYPES is a table of the same schema that was not asked for.
    QVERIFY(!text.contains(QStringLiteral("ALL_TYPES")));
    // Only the domains these two use, before the tables.
    QVERIFY(text.contains(QStringLiteral("CREATE DOMAIN D_CODE")));
    QVERIFY(text.contains(QStringLiteral("CREATE DOMAIN D_LABEL")));
    QVERIFY(!text.contains(QStringLiteral("D_AMOUNT")));
    // indexOf finds the first CREATE TABLE, so the domain comes before every table.
    QVERIFY(text.indexOf(QStringLiteral("CREATE DOMAIN D_CODE")) < text.indexOf(QStringLiteral("CREATE TABLE")));
    // The reference from the lines to the kinds comes after both tables.
    QVERIFY(text.indexOf(QStringLiteral("FK_LINES_KIND")) > text.lastIndexOf(QStringLiteral("CREATE TABLE")));

    const QString copy = dir.file(QStringLiteral("copy.fdb"));
    CreateDatabase(copy);
    // Replaying into an empty database shows the partial export is self-contained.
    const QString errors = RunWithIsql(copy, WriteFile(dir.file(QStringLiteral("two.sql")), extract.out));
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

// message is a substring expected in the program's stderr; database is a file name inside the
// temporary folder.
void TestExtractDdl::failures_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("message");
    // missing.fdb is never created, and the error must name it.
    QTest::newRow("missing database") << "missing.fdb" << QStringList{} << "missing.fdb";
    // KINDS exists and NOPE does not; the whole run fails even though one name is valid.
    QTest::newRow("unknown table") << "original.fdb" << QStringList{"KINDS", "NOPE"} << "Unknown table: NOPE";
    QTest::newRow("dialect 1") << "dialect1.fdb" << QStringList{} << "dialect 1";
}

void TestExtractDdl::failures()
{
    QFETCH(QString, database);
    QFETCH(QStringList, tables);
    QFETCH(QString, message);
    TempFolder dir;
    // Both databases are made for every row, and each row picks one of them by its file name.
    CreateDatabase(dir.file(QStringLiteral("original.fdb")), QString::fromUtf8(fullschema::Script()));
    // The extra argument 1 makes dialect1.fdb, the file whose row expects "dialect 1" in the
    // error.
    CreateDatabase(dir.file(QStringLiteral("dialect1.fdb")), QStringLiteral("CREATE TABLE T (D DATE);"), 1);
    const Run extract = relvane(QStringList{QStringLiteral("--extract-ddl"), dir.file(database)} + tables);
    // Any non-zero exit code counts as a failure here.
    QVERIFY(extract.exitCode != 0);
    QVERIFY2(extract.out.isEmpty(), extract.out.constData()); // nothing printed half
    // Standard error is also shown on failure, so a wrong message can be read in the test log.
    QVERIFY2(extract.err.contains(message), qPrintable(extract.err));
}

// Sequences and identity columns go on where they were only when asked, and the
// start values in the catalogue stay those of the original either way.
void TestExtractDdl::sequenceValues()
{
    // The original has a sequence S (start 5, step 3) and an identity column (start 7), with
    // values moved past their starts before the export.
    TempFolder dir;
    const QString original = dir.file(QStringLiteral("original.fdb"));
    CreateDatabase(original, QStringLiteral("CREATE SEQUENCE S START WITH 5 INCREMENT BY 3;\n"
                                            "CREATE TABLE T (ID INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 7), A INTEGER);"));
    {
        auto c = EmbeddedConnection(original);
        c->connect();
        // The two inserts draw the identity twice, and S is set far from its start, so the current
        // values differ from the initial ones.
        RunSql(*c, QStringLiteral("INSERT INTO T (A) VALUES (1);\nINSERT INTO T (A) VALUES (2);\n"
                                  "SET GENERATOR S TO 41;"));
        c->disconnect();
    }
    const QString next = QStringLiteral("SELECT NEXT VALUE FOR S FROM RDB$DATABASE");
    // Sums the initial values of all non-system generators: 5 for S plus 7 for the identity's own
    // generator gives 12.
    const QString starts = QStringLiteral("SELECT SUM(RDB$INITIAL_VALUE) FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG <> 1");
    // The same checks run once without and once with --sequence-values.
    for (const bool values : {false, true}) {
        QStringList args{QStringLiteral("--extract-ddl"), original};
        if (values)
            args << QStringLiteral("--sequence-values");
        const Run extract = relvane(args);
        QVERIFY2(extract.exitCode == 0, qPrintable(extract.err));
        // Each pass gets its own database and script file names.
        const QString copy = dir.file(QStringLiteral("copy%1.fdb").arg(values));
        CreateDatabase(copy);
        const QString errors = RunWithIsql(copy, WriteFile(dir.file(QStringLiteral("s%1.sql").arg(values)), extract.out));
        QVERIFY2(errors.isEmpty(), qPrintable(errors + QString::fromUtf8(extract.out)));
        // 12 in both passes: the option changes current values, never the declared starts.
        QCOMPARE(CountIn(copy, starts), 5 + 7);
        auto c = EmbeddedConnection(copy);
        c->connect();
        // The export carries no rows, so this insert is the only row in the copy's T.
        RunSql(*c, QStringLiteral("INSERT INTO T (A) VALUES (3);"));
        c->disconnect();
        // Stepped from 41 by 3, or new from 5; the identity gave 8 and 9 before.
        QCOMPARE(CountIn(copy, next), values ? 44 : 8);
        // With values the identity continues from 9 and gives 10; without, it starts afresh from 7
        // and gives 8.
        QCOMPARE(CountIn(copy, QStringLiteral("SELECT MAX(ID) FROM T")), values ? 10 : 8);
    }
    // Only a whole database has sequences of its own to set.
    QCOMPARE(relvane({QStringLiteral("--extract-ddl"), original, QStringLiteral("T"), QStringLiteral("--sequence-values")}).exitCode, 2);
}

// The successful run comes first, so the later failure can only come from the password, not from
// reaching the server.
void TestExtractDdl::wrongPasswordThroughTheServer()
{
    const Server server = Server::fromEnvironment();
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("served.fdb"));
    CreateServerDatabase(server, path, QStringLiteral("CREATE TABLE T (ID INTEGER);"));
    const QString name = server.databaseName(path);
    // The database name built by the server helper goes to the program, not the local path.
    const Run good = relvane({QStringLiteral("--extract-ddl"), name}, server.password);
    QVERIFY2(good.exitCode == 0, qPrintable(good.err));
    QVERIFY(QString::fromUtf8(good.out).contains(QStringLiteral("CREATE TABLE T (")));
    const Run wrong = relvane({QStringLiteral("--extract-ddl"), name}, QStringLiteral("wrong-password"));
    QVERIFY(wrong.exitCode != 0);
    // A failed connection prints nothing on stdout.
    QVERIFY(wrong.out.isEmpty());
    QVERIFY2(wrong.err.contains(QStringLiteral("password")), qPrintable(wrong.err));
}

// Help and version succeed with 0, and usage errors give 2 with the usage text on stderr.
void TestExtractDdl::helpVersionAndWrongOptions()
{
    const Run help = relvane({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    // The help text must name the export option along with its argument.
    QVERIFY(QString::fromUtf8(help.out).contains(QStringLiteral("--extract-ddl <database>")));
    const Run version = relvane({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    // The version line starts with the program name and a blank.
    QVERIFY2(QString::fromUtf8(version.out).startsWith(QStringLiteral("relvane ")), version.out.constData());
    const Run wrong = relvane({QStringLiteral("--no-such-option")});
    // An unknown option is a usage error with code 2, not a runtime failure.
    QCOMPARE(wrong.exitCode, 2);
    QVERIFY(wrong.out.isEmpty());
    QVERIFY2(wrong.err.contains(QStringLiteral("no-such-option")), qPrintable(wrong.err));
    // The usage text goes to stderr along with the offending option, keeping stdout clean.
    QVERIFY2(wrong.err.contains(QStringLiteral("Usage:")), qPrintable(wrong.err));
    // A bare name given without --extract-ddl is a usage error too.
    const Run stray = relvane({QStringLiteral("TABLE_WITHOUT_EXPORT")});
    QCOMPARE(stray.exitCode, 2);
}

// Builds a main without a GUI application, matching the display-free child runs.
QTEST_GUILESS_MAIN(TestExtractDdl)
#include "tst_extractddl.moc"
