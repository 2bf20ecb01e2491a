// The data dictionary: relvane --document run as a separate process on the drawn demo
// (with its model's diagrams) and on Firebird's employee example, where every link
// must reach a page and a place on it that exist and every table, view, routine and
// trigger of the catalogue has its page; the checks on small fixtures that plant
// exactly the anomalies they list; names no file system or browser takes as they
// are; and bad input, which leaves no site behind.
#include "TestSupport.h"
#include "mainwindow/Startup.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/FbTransaction.h"
#include "platform/ui/Application.h"
#include "repository/DemoDatabase.h"
#include "schema/DataDictionary.h"
#include "schema/SchemaDocument.h"
#include "schema/SchemaReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace testsupport;

namespace {

// Outcome of one child run of the program; the two strings are its standard output and error,
// decoded as UTF-8.
struct Run {
    // Stays -1 when the process did not exit normally, for example after a crash, so no test
    // expecting 0, 1 or 2 passes by accident.
    int exitCode = -1;
    QString out;
    QString err;
};

// The program, with no window system in reach: drawing the diagrams must not need one.
Run relvane(const QStringList& args, const QString& workingDirectory = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these removed the child has no display to connect to and no platform forced from
    // outside, so a run that needs a window system fails here instead of passing on a desktop.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    // The child connects to the embedded database with the user and password taken from these
    // well-known Firebird variables, as no credentials appear on its command line.
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("masterkey"));
    p.setProcessEnvironment(env);
    // An empty directory keeps the test's own working directory, which matters only for runs given
    // relative paths.
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    // RELVANE_EXECUTABLE is a macro defined at build time; the program runs directly, with no
    // shell in between.
    p.start(QStringLiteral(RELVANE_EXECUTABLE), args);
    // Waits at most five minutes (300000 ms), as drawing diagrams and writing a site can take a
    // while.
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Returns an empty string when the file cannot be opened, so a missing file and an empty file look
// the same to callers.
QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Undoes the five entity forms the generator may write inside attributes; "&amp;" is replaced last
// so "&amp;lt;" becomes "&lt;" and not "<", decoding exactly one level.
QString Unescape(QString s)
{
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

// The pages of a site by file name.
using Site = QHash<QString, QString>;

// Reads only the plain files directly in the folder, keyed by bare file name; files in subfolders
// are not read, so a link to one would count as a missing page.
Site ReadSite(const QString& folder)
{
    Site site;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files))
        site.insert(name, ReadText(dir.filePath(name)));
    return site;
}

// Builds the same name-to-text map from the in-memory output of the dictionary code, so the link
// check runs on it just as on a site on disk; a repeated name keeps its last content.
Site SiteOf(const QList<ddl::DictionaryFile>& files)
{
    Site site;
    for (const ddl::DictionaryFile& f : files)
        site.insert(f.name, QString::fromUtf8(f.content));
    return site;
}

// Every link of every page and picture that does not reach an existing page, or a
// place (id) on it that exists; every reference to anything outside the site.
QStringList BrokenLinks(const Site& site)
{
    // Matches href, the SVG form xlink:href, and src, each after whitespace and in double quotes;
    // attributes in single quotes or without quotes are not seen.
    static const QRegularExpression link(QStringLiteral("(?:\\s(?:xlink:)?href|\\ssrc)=\"([^\"]*)\""));
    static const QRegularExpression id(QStringLiteral("\\sid=\"([^\"]*)\""));
    // Ids of every file, scripts and styles included, so a fragment is judged against the page it
    // names.
    QHash<QString, QSet<QString>> ids;
    for (auto it = site.cbegin(); it != site.cend(); ++it)
        for (const auto& m : id.globalMatch(it.value()))
            ids[it.key()].insert(Unescape(m.captured(1)));
    QStringList broken;
    // First pass gathers all ids; this second pass checks links, because a link may point to a
    // page read later in the hash's order.
    for (auto it = site.cbegin(); it != site.cend(); ++it) {
        // Only pages and pictures are scanned for links; scripts and other files only supply ids.
        if (!it.key().endsWith(QLatin1String(".html")) && !it.key().endsWith(QLatin1String(".svg")))
            continue;
        for (const auto& m : link.globalMatch(it.value())) {
            const QString target = Unescape(m.captured(1));
            if (target.startsWith(QLatin1String("data:image/")))
                continue; // the key marker pictures inside a diagram
            // Both an absolute address with a scheme and a protocol-relative one leave the site,
            // which must work from its own folder alone.
            if (target.contains(QLatin1String("://")) || target.startsWith(QLatin1String("//"))) {
                broken << QStringLiteral("%1: outside the site: %2").arg(it.key(), target);
                continue;
            }
            // For "table-ORDERS.html#c-ID" the page is "table-ORDERS.html" and the fragment
            // "c-ID"; for "#top" the page part is empty.
            const QString page = target.section(QLatin1Char('#'), 0, 0);
            // Section 1 onward is everything after the first '#', so a link without '#' gets an
            // empty fragment and only its page is checked.
            const QString fragment = target.section(QLatin1Char('#'), 1);
            // An empty page part means a place on the page that holds the link.
            const QString file = page.isEmpty() ? it.key() : page;
            if (!site.contains(file))
                broken << QStringLiteral("%1: no page %2").arg(it.key(), target);
            else if (!fragment.isEmpty() && !ids.value(file).contains(fragment))
                broken << QStringLiteral("%1: no place %2").arg(it.key(), target);
        }
    }
    return broken;
}

// The catalogue's own list of what must have a page: (page prefix, name), read
// straight from the system tables.
QList<QPair<QString, QString>> CatalogueObjects(const QString& database)
{
    // Reads the system tables directly rather than through the program's schema reader, so an
    // object the reader skips still shows up as a missing page.
    auto c = EmbeddedConnection(database);
    c->connect();
    QList<QPair<QString, QString>> objects;
    // User objects only, where a null system flag counts as 0; tables and views are told apart by
    // whether view BLR exists, routines inside packages are left out, and triggers recorded as
    // implementing CHECK constraints are excluded.
    const QList<QPair<QString, QString>> queries = {
        {QStringLiteral("table-"), QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                                                  "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL")},
        {QStringLiteral("view-"), QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                                                 "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NOT NULL")},
        {QStringLiteral("procedure-"), QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE "
                                                      "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL")},
        {QStringLiteral("function-"), QStringLiteral("SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE "
                                                     "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL")},
        {QStringLiteral("package-"), QStringLiteral("SELECT RDB$PACKAGE_NAME FROM RDB$PACKAGES WHERE "
                                                    "COALESCE(RDB$SYSTEM_FLAG, 0) = 0")},
        {QStringLiteral("trigger-"), QStringLiteral("SELECT T.RDB$TRIGGER_NAME FROM RDB$TRIGGERS T WHERE "
                                                    "COALESCE(T.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS (SELECT 1 FROM "
                                                    "RDB$CHECK_CONSTRAINTS CC WHERE CC.RDB$TRIGGER_NAME = T.RDB$TRIGGER_NAME)")},
    };
    // One statement per query, all on the connection's default transaction.
    for (const auto& [prefix, sql] : queries) {
        fb::Statement st(c.get(), c->defaultTransaction());
        st.prepare(sql);
        st.execute();
        // Names come from fixed-width CHAR columns padded with blanks, hence the trim before they
        // are compared with page names.
        while (st.fetch())
            objects << qMakePair(prefix, st.value(0).toString().trimmed());
    }
    c->disconnect();
    return objects;
}

// What is missing: objects without their page, or a page that does not name its object.
QStringList MissingPages(const Site& site, const QList<QPair<QString, QString>>& objects)
{
    // For a table ORDERS the page must be "table-ORDERS.html" and contain "</span>ORDERS</h1>",
    // the heading ending in the escaped name right after a span.
    QStringList missing;
    for (const auto& [prefix, name] : objects) {
        const QString page = prefix + ddl::DictionarySlug(name) + QStringLiteral(".html");
        if (!site.contains(page))
            missing << page;
        else if (!site.value(page).contains(QStringLiteral("</span>%1</h1>").arg(ddl::HtmlEscape(name))))
            missing << page + QStringLiteral(" (does not name ") + name + QLatin1Char(')');
    }
    return missing;
}


// "kind first-object" for each finding, e.g. "NoPrimaryKey T".
QStringList FindingKeys(const QList<ddl::Finding>& findings)
{
    // Indexed by the integer value of a finding's kind, so this list must follow the order of that
    // enumeration.
    static const char* const names[] = {"NoPrimaryKey", "ForeignKeyTypes", "NullableUnique", "PrefixIndex",
                                        "ColumnTypes",  "NeedsQuotes",     "NoComment"};
    QStringList keys;
    for (const ddl::Finding& f : findings) {
        // Only the first object names a finding; constFirst needs every finding to carry at least
        // one object.
        const ddl::ObjectRef& r = f.objects.constFirst();
        // An object with an owner is written as owner.name, so a column CODE of table T gives
        // "NullableUnique T.CODE".
        keys << QStringLiteral("%1 %2").arg(QLatin1String(names[int(f.kind)]),
                                            r.owner.isEmpty() ? r.name : r.owner + QLatin1Char('.') + r.name);
    }
    // Sorted so comparing with the expected list ignores the order in which findings are produced.
    keys.sort();
    return keys;
}

} // namespace

// Each slot ending in _data feeds rows to the slot of the same name without the suffix.
class TestDocument : public QObject {
    Q_OBJECT
private slots:
    void demoWithItsDiagrams();
    void employeeExample();
    void checks_data();
    void checks();
    void bad_data();
    void bad();
    void replacesAnEarlierSite();
};

// Documents the demo database together with the stored diagrams of its model, through the command
// line exactly as a user would run it.
void TestDocument::demoWithItsDiagrams()
{
    TempFolder dir;
    // Creates the demo database and its repository in the temporary folder, the repository holding
    // the model's diagrams.
    CreateDrawnDemo(dir.path(), QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    // Changed since the diagrams were stored: the pictures show the columns as they are now.
    {
        // Changing the table after the diagrams were stored lets the checks on CUSTOMER below
        // prove the pictures are drawn from the current catalogue.
        auto c = EmbeddedConnection(dir.file(repository::DemoDatabaseName()));
        c->connect();
        RunSql(*c, QStringLiteral("ALTER TABLE CUSTOMER DROP NOTES;\nALTER TABLE CUSTOMER ADD LOYALTY_LEVEL SMALLINT;"));
        c->disconnect();
    }
    const QString site = dir.file(QStringLiteral("site"));
    // The database and repository are given as bare file names, resolved against the temporary
    // folder passed as working directory.
    const Run run = relvane({QStringLiteral("--document"), repository::DemoDatabaseName(), site, QStringLiteral("--model"),
                             QStringLiteral("Demo"), QStringLiteral("--repository"), QStringLiteral("Modell.gdb")},
                            dir.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QLatin1String("written to")), qPrintable(run.out));
    const Site pages = ReadSite(site);
    const QStringList broken = BrokenLinks(pages);
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
    const QStringList missing = MissingPages(pages, CatalogueObjects(dir.file(repository::DemoDatabaseName())));
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));

    // Each submodel's picture, every box of it a link to its table's page.
    static const QRegularExpression boxLink(QStringLiteral("<a href=\"(table-[^\"]+\\.html)\"[^>]*><rect class=\"box\""));
    // Every submodel of the demo must have a diagram page that is listed on the index and has a
    // separate SVG beside it.
    for (const repository::DemoSubmodel& submodel : repository::DemoSubmodels()) {
        const QString page = ddl::DiagramPageName(submodel.name);
        QVERIFY2(pages.contains(page), qPrintable(page));
        const QString html = pages.value(page);
        QVERIFY(html.contains(QLatin1String("<svg")));
        QVERIFY2(html.contains(QLatin1String("<text")) || html.contains(QLatin1String("<path")), "the picture is empty");
        QStringList linked;
        for (const auto& m : boxLink.globalMatch(html))
            linked << m.captured(1);
        QStringList expected;
        for (const QString& table : submodel.tables)
            expected << ddl::DictionaryHref({ddl::ObjectKind::Table, table, {}});
        linked.sort();
        expected.sort();
        // Both lists are sorted, so each table must have exactly one linked box, and a duplicate
        // or extra box fails as a missing one does.
        QCOMPARE(linked, expected);
        QVERIFY(pages.value(QStringLiteral("index.html")).contains(page));
        // The same name with ".svg" in place of ".html" (five characters chopped).
        QVERIFY(pages.contains(page.chopped(5) + QStringLiteral(".svg")));
        if (submodel.tables.contains(QStringLiteral("CUSTOMER"))) {
            QVERIFY2(html.contains(QLatin1String(">LOYALTY_LEVEL<")), "the new column is not drawn");
            QVERIFY2(!html.contains(QLatin1String(">NOTES<")), "the dropped column is still drawn");
        }
    }
    // The table page of ORDERS: its columns, its references both ways, the view and the
    // trigger on it, the domain of a column and a default.
    const QString orders = pages.value(QStringLiteral("table-ORDERS.html"));
    // Each of these strings must appear somewhere on the page of ORDERS.
    for (const char* part : {"CUSTOMER_ID", "FK_ORDERS_CUSTOMER", "References in", "ORDER_LINE", "V_ORDER_TOTALS",
                             "ORDERS_BI", "D_MONEY", "CURRENT_DATE"})
        QVERIFY2(orders.contains(QLatin1String(part)), part);
    // Columns enter the search index as quoted "TABLE.COLUMN" strings.
    QVERIFY(pages.value(QStringLiteral("search-index.js")).contains(QLatin1String("\"ORDERS.CUSTOMER_ID\"")));
}

// Firebird's employee example, documented with no model, so the site has no diagrams; it has
// procedures, triggers, domains and exceptions to cover.
void TestDocument::employeeExample()
{
    TempFolder dir;
    const QString database = dir.file(QStringLiteral("employee.fdb"));
    QString error;
    // Fails with the reason given by the helper when the example cannot be created.
    QVERIFY2(CreateEmployeeExample(database, error), qPrintable(error));
    const QString site = dir.file(QStringLiteral("site"));
    const Run run = relvane({QStringLiteral("--document"), database, site});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const Site pages = ReadSite(site);
    const QStringList broken = BrokenLinks(pages);
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
    const QList<QPair<QString, QString>> objects = CatalogueObjects(database);
    // Guards against the catalogue queries returning nothing, which would make the page check
    // below pass without checking anything.
    QVERIFY(objects.size() > 20);
    const QStringList missing = MissingPages(pages, objects);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    // The example's procedures have parameters; its domains and exceptions are listed.
    QVERIFY(pages.value(QStringLiteral("procedure-ADD_EMP_PROJ.html")).contains(QLatin1String("EMP_NO")));
    // Domains and exceptions share one page each; every entry carries an id made of "d-" or "e-"
    // and its name.
    QVERIFY(pages.value(QStringLiteral("domains.html")).contains(QLatin1String("id=\"d-EMPNO\"")));
    QVERIFY(pages.value(QStringLiteral("exceptions.html")).contains(QLatin1String("id=\"e-UNKNOWN_EMP_ID\"")));
}

// One row per anomaly: a script creating a fixture database and the sorted finding keys it must
// produce.
void TestDocument::checks_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");
    // Every fixture comments what it does not plant as uncommented.
    QTest::newRow("clean") << QStringLiteral(
        "CREATE DOMAIN D_CODE AS VARCHAR(10);\n"
        "COMMENT ON DOMAIN D_CODE IS 'A code';\n"
        "CREATE TABLE PARENT (ID INTEGER NOT NULL PRIMARY KEY, CODE D_CODE NOT NULL UNIQUE);\n"
        "CREATE TABLE CHILD (ID INTEGER NOT NULL PRIMARY KEY, PARENT_ID INTEGER REFERENCES PARENT (ID));\n"
        "CREATE DESCENDING INDEX CHILD_PARENT_ID_DESC ON CHILD (PARENT_ID);\n"
        "CREATE SEQUENCE SEQ_ID;\nCOMMENT ON SEQUENCE SEQ_ID IS 'Ids';\n"
        "COMMENT ON TABLE PARENT IS 'Parents';\nCOMMENT ON TABLE CHILD IS 'Children';\n")
                           << QStringList();
    // A single table with no primary key and a comment, so the missing key is its only finding.
    QTest::newRow("no primary key") << QStringLiteral("CREATE TABLE LOG_LINE (LOGGED_AT TIMESTAMP, TEXT_LINE VARCHAR(200));\n"
                                                      "COMMENT ON TABLE LOG_LINE IS 'Lines';\n")
                                    << QStringList{QStringLiteral("NoPrimaryKey LOG_LINE")};
    // P_REF is VARCHAR(20) while the key it refers to is VARCHAR(10); the finding is keyed by the
    // constraint, owned by table C.
    QTest::newRow("foreign key types") << QStringLiteral(
        "CREATE TABLE P (PCODE VARCHAR(10) NOT NULL PRIMARY KEY);\n"
        "CREATE TABLE C (CID INTEGER NOT NULL PRIMARY KEY, P_REF VARCHAR(20),\n"
        "  CONSTRAINT FK_C_P FOREIGN KEY (P_REF) REFERENCES P (PCODE));\n"
        "COMMENT ON TABLE P IS 'p';\nCOMMENT ON TABLE C IS 'c';\n")
                                       << QStringList{QStringLiteral("ForeignKeyTypes C.FK_C_P")};
    // Only CODE may be null among the unique constraint's columns; NAME is NOT NULL and not
    // reported.
    QTest::newRow("nullable unique column") << QStringLiteral(
        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(10), NAME VARCHAR(10) NOT NULL,\n"
        "  CONSTRAINT UQ_T UNIQUE (CODE, NAME));\nCOMMENT ON TABLE T IS 't';\n")
                                            << QStringList{QStringLiteral("NullableUnique T.CODE")};
    // Only IX_A is expected: IX_A_DESC has the same column but descending order, IX_B begins no
    // other index, and the primary key's index on ID begins IX_ID_A yet is not expected.
    QTest::newRow("index that begins another") << QStringLiteral(
        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER, B INTEGER);\n"
        "CREATE INDEX IX_A ON T (A);\nCREATE INDEX IX_AB ON T (A, B);\n"
        "CREATE DESCENDING INDEX IX_A_DESC ON T (A);\nCREATE INDEX IX_B ON T (B);\n"
        "CREATE INDEX IX_ID_A ON T (ID, A);\nCOMMENT ON TABLE T IS 't';\n")
                                               << QStringList{QStringLiteral("PrefixIndex T.IX_A")};
    // The finding names T2's column, not T1's, for the one column name that has two types.
    QTest::newRow("one column name, two types") << QStringLiteral(
        "CREATE TABLE T1 (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(10));\n"
        "CREATE TABLE T2 (ID INTEGER NOT NULL PRIMARY KEY, CODE CHAR(10));\n"
        "COMMENT ON TABLE T1 IS 't1';\nCOMMENT ON TABLE T2 IS 't2';\n")
                                                << QStringList{QStringLiteral("ColumnTypes T2.CODE")};
    // The table name with a space, the lower-case "id" and the upper-case POSITION are all
    // expected to need quotes.
    QTest::newRow("names that need quotes") << QStringLiteral(
        "CREATE TABLE \"Order Lines\" (\"id\" INTEGER NOT NULL PRIMARY KEY, \"POSITION\" INTEGER);\n"
        "COMMENT ON TABLE \"Order Lines\" IS 'lines';\n")
                                            << QStringList{QStringLiteral("NeedsQuotes Order Lines"),
                                                           QStringLiteral("NeedsQuotes Order Lines.POSITION"),
                                                           QStringLiteral("NeedsQuotes Order Lines.id")};
    // The view has a comment and is not reported; the table, the procedure and the exception have
    // none; the "clean" row shows columns and indexes without comments raise nothing.
    QTest::newRow("objects without a comment") << QStringLiteral(
        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n"
        "CREATE VIEW V AS SELECT ID FROM T;\nCOMMENT ON VIEW V IS 'v';\n"
        "SET TERM ^;\nCREATE PROCEDURE P AS BEGIN END^\nSET TERM ;^\n"
        "CREATE EXCEPTION E 'e';\n")
                                               << QStringList{QStringLiteral("NoComment E"), QStringLiteral("NoComment P"),
                                                              QStringLiteral("NoComment T")};
}

// Each fixture plants exactly the findings it lists; the checks page shows them, each
// with a link that reaches its object, and the whole site's links hold.
void TestDocument::checks()
{
    // Runs in process, through the library, without a child process.
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    TempFolder dir;
    const QString database = dir.file(QStringLiteral("fixture.fdb"));
    CreateDatabase(database, script);
    auto c = EmbeddedConnection(database);
    c->connect();
    // The schema is held in memory, so the connection can be closed before findings and pages are
    // built from it.
    const ddl::Schema schema = ddl::LoadSchema(c.get());
    c->disconnect();
    const QList<ddl::Finding> findings = ddl::DictionaryFindings(schema);
    // FindingKeys returns its keys sorted, so the expected list is sorted as well.
    expected.sort();
    QCOMPARE(FindingKeys(findings), expected);

    // The site is built with only a database label and no diagrams; its files stay in memory.
    const Site site = SiteOf(ddl::DictionarySite(schema, {}, {QStringLiteral("fixture.fdb"), {}, {}}));
    const QString checks = site.value(QStringLiteral("checks.html"));
    // Every finding must be one list item with this text span, no more and no fewer.
    QCOMPARE(checks.count(QLatin1String("<li><span class=\"text\">")), findings.size());
    for (const ddl::Finding& f : findings)
        QVERIFY2(checks.contains(ddl::HtmlEscape(ddl::DictionaryHref(f.objects.constFirst()))), qPrintable(f.text));
    const QStringList broken = BrokenLinks(site);
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
}

// Each row names a case that the body of bad builds.
void TestDocument::bad_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("missing database") << "missing database";
    QTest::newRow("folder below a file") << "folder below a file";
    QTest::newRow("folder with other files") << "folder with other files";
    QTest::newRow("folder is a file") << "folder is a file";
}

// A clear message, exit 1, and no site (nor a half-written one) left behind; a folder
// of the user's stays as it was.
void TestDocument::bad()
{
    // Every case documents a database with one table, unless the case replaces the database or the
    // folder.
    QFETCH(QString, what);
    TempFolder dir;
    const QString database = dir.file(QStringLiteral("db.fdb"));
    CreateDatabase(database, QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);"));
    QString folder = dir.file(QStringLiteral("site"));
    QString documented = database;
    QString expectedWords;
    if (what == QLatin1String("missing database")) {
        documented = dir.file(QStringLiteral("no-such.fdb"));
        expectedWords = QStringLiteral("no-such.fdb");
    } else if (what == QLatin1String("folder below a file")) {
        QFile f(dir.file(QStringLiteral("plain.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // A folder cannot be created below a plain file.
        folder = dir.file(QStringLiteral("plain.txt/site"));
        expectedWords = QStringLiteral("Could not create the folder");
    } else if (what == QLatin1String("folder with other files")) {
        // A folder of the user's that the program did not write must not be taken over.
        QVERIFY(QDir().mkpath(folder));
        QFile f(folder + QStringLiteral("/notes.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("mine");
        f.close();
        expectedWords = QStringLiteral("not a data dictionary");
    } else {
        // A plain file stands where the site folder should be.
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        expectedWords = QStringLiteral("is not a folder");
    }
    // Hidden entries are included, so a hidden folder left behind by the writing would show up
    // too.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const Run run = relvane({QStringLiteral("--document"), documented, folder});
    // Exit code 1 stands for a run that could not document; 2 for wrong arguments, checked at the
    // end.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(QLatin1String("Could not document ")), qPrintable(run.err));
    QVERIFY2(run.err.contains(expectedWords), qPrintable(run.err));
    // On failure nothing goes to standard output, not even the "written to" line.
    QVERIFY(run.out.isEmpty());
    // Nothing new beside the database: no site, no folder being written.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    // The user's folder keeps exactly its one file, with its content unchanged.
    if (what == QLatin1String("folder with other files")) {
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("notes.txt")});
        QCOMPARE(ReadText(folder + QStringLiteral("/notes.txt")), QStringLiteral("mine"));
    }
    // With no arguments to go on, the usage.
    QCOMPARE(relvane({QStringLiteral("--document"), database}).exitCode, 2);
    // A model option without --document is wrong usage too.
    QCOMPARE(relvane({QStringLiteral("--model"), QStringLiteral("Demo")}).exitCode, 2);
}

// A second run replaces the first site as a whole: pages of objects that are gone go
// too; names that no file system takes as they are get pages of their own.
void TestDocument::replacesAnEarlierSite()
{
    TempFolder dir;
    const QString database = dir.file(QStringLiteral("db.fdb"));
    // Names holding a slash, two names that differ only in case, markup, a doubled quote and
    // non-ASCII letters; if two of them shared a page, one would fail the heading check of
    // MissingPages.
    CreateDatabase(database, QStringLiteral(
        "CREATE TABLE OLD_ONE (ID INTEGER NOT NULL PRIMARY KEY);\n"
        "CREATE TABLE \"a/b\" (ID INTEGER NOT NULL PRIMARY KEY);\n"
        "CREATE TABLE \"A/B\" (ID INTEGER NOT NULL PRIMARY KEY);\n"
        "CREATE TABLE \"<script>alert(1)</script>\" (\"x\"\"y\" INTEGER NOT NULL PRIMARY KEY);\n"
        "CREATE TABLE \"Ünïcode ✓\" (ID INTEGER NOT NULL PRIMARY KEY);\n"
        "COMMENT ON TABLE OLD_ONE IS 'Comment with <b>markup</b> & \"quotes\"';\n"));
    // The site's parent folder "out" does not exist yet and must be created by the run.
    const QString site = dir.file(QStringLiteral("out/site"));
    Run run = relvane({QStringLiteral("--document"), database, site});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    Site pages = ReadSite(site);
    QVERIFY2(BrokenLinks(pages).isEmpty(), qPrintable(BrokenLinks(pages).join(QLatin1Char('\n'))));
    QVERIFY2(MissingPages(pages, CatalogueObjects(database)).isEmpty(),
             qPrintable(MissingPages(pages, CatalogueObjects(database)).join(QLatin1Char('\n'))));
    QVERIFY(pages.contains(QStringLiteral("table-OLD_ONE.html")));
    // Page names must be usable as file names and as links, whatever the object's name holds.
    for (const QString& page : pages.keys())
        QVERIFY2(!page.contains(QLatin1Char('/')) && !page.contains(QLatin1Char('<')), qPrintable(page));
    // Names and comments are text, never markup (the search index holds them as data,
    // which its script shows as text).
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        // The search index holds names as data in strings, so markup in its script is not checked
        // here.
        if (it.key().endsWith(QLatin1String(".js")))
            continue;
        QVERIFY2(!it.value().contains(QLatin1String("<script>alert")), qPrintable(it.key()));
        QVERIFY2(!it.value().contains(QLatin1String("<b>markup")), qPrintable(it.key()));
    }
    // The search script puts text into the page as text, never as markup.
    QVERIFY(pages.value(QStringLiteral("search.js")).contains(QLatin1String("textContent")));
    QVERIFY(!pages.value(QStringLiteral("search.js")).contains(QLatin1String("innerHTML")));

    auto c = EmbeddedConnection(database);
    c->connect();
    // One table goes and another comes between the two runs into the same folder.
    RunSql(*c, QStringLiteral("DROP TABLE OLD_ONE;\nCREATE TABLE NEW_ONE (ID INTEGER NOT NULL PRIMARY KEY);"));
    c->disconnect();
    // The folder now holds the earlier site, which is accepted as a data dictionary and replaced.
    run = relvane({QStringLiteral("--document"), database, site});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    pages = ReadSite(site);
    QVERIFY(pages.contains(QStringLiteral("table-NEW_ONE.html")));
    QVERIFY(!pages.contains(QStringLiteral("table-OLD_ONE.html")));
    // The new site's links hold too, none of them to the page that went.
    QVERIFY(BrokenLinks(pages).isEmpty());
    // Nothing left beside it of the writing.
    QCOMPARE(QDir(dir.file(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("site")});
}

// The test binary needs a GUI application object of its own, though the program under test runs as
// a separate process.
int main(int argc, char** argv)
{
    // The demo's diagrams are drawn by the diagram window's code: a GUI application.
    ui::Application app(argc, argv);
    // Runs every slot of the test, with the data rows, under the command line's options.
    TestDocument test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_document.moc"
