// What uses an object and what it uses, over the every-object schema read from a real
// database: how each kind of dependent is found (with its column where the catalogue
// names one), transitive trees with circles guarded, names found as Firebird finds
// them, the command line's --depends, and the data dictionary's lists.
#include "EveryObject.h"
#include "TestSupport.h"
#include "schema/DataDictionary.h"
#include "schema/Impact.h"
#include "schema/SchemaSource.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace testsupport;

namespace {

// Runs an external program with the Firebird user and password put into its environment and waits
// up to ten minutes. It returns an empty string only for a normal exit with code 0. Any other end
// gives the exit code and the program's stderr, so callers test isEmpty() for success.
QString Tool(const QString& program, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("masterkey"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(600000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
             ? QString()
             : QStringLiteral("exit %1: %2").arg(p.exitCode()).arg(QString::fromUtf8(p.readAllStandardError()));
}

// What one run of the command line gave back. exitCode stays -1 when the process did not exit
// normally.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the built executable named by RELVANE_EXECUTABLE with the given arguments and collects
// its exit code and both output streams as UTF-8 after up to ten minutes.
Run Relvane(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The platform and display variables are removed so the run does not take them from the
    // environment the tests were started in; only stdout, stderr and the exit code are checked.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("masterkey"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(RELVANE_EXECUTABLE), args);
    p.waitForFinished(600000);
    // A crash or kill gives -1 instead of QProcess's exit code, so commandLine reports it as an
    // unexpected exit together with stderr.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// "view V_ITEMS" against a node; a name ending in '*' matches its beginning.
bool Matches(const ddl::ImpactNode& n, const QString& pattern)
{
    // The kind's display name and the node's name joined by one space, the same shape as the path
    // patterns in the test tables.
    const QString shown = ddl::KindDisplayName(n.kind) + QLatin1Char(' ') + n.name;
    // With the pattern "constraint ITEMS.INTEG_*", chopped(1) drops the star, and any node whose
    // text starts with "constraint ITEMS.INTEG_" matches, so rows need not know the rest of such a
    // name.
    return pattern.endsWith(QLatin1Char('*')) ? shown.startsWith(pattern.chopped(1)) : shown == pattern;
}

// The node at the end of a path of patterns below `node`, trying every matching branch.
const ddl::ImpactNode* Find(const ddl::ImpactNode& node, const QStringList& path)
{
    // An empty path ends the walk at the current node, so Find(tree, {}) gives the root itself.
    if (path.isEmpty())
        return &node;
    // Depth first with backtracking. When one matching child has no match for the rest of the
    // path, the next matching sibling is tried, so a wildcard that fits several constraints still
    // reaches the one that leads on.
    for (const ddl::ImpactNode& child : node.children)
        if (Matches(child, path.first()))
            if (const ddl::ImpactNode* found = Find(child, path.mid(1)))
                return found;
    // No branch matched the whole path; the tests then print the tree with Dump.
    return nullptr;
}

// The tree as the lines ImpactLines makes, joined by newlines, used only as the text of a failure.
QString Dump(const ddl::ImpactNode& root) { return ddl::ImpactLines(root).join(QLatin1Char('\n')); }

} // namespace

// All slots share one database, built once in initTestCase, and one ImpactIndex over its schema.
// The data-driven slots resolve a name, build that object's tree in one direction, walk a path of
// "kind name" patterns to a node and check part of its how text.
class TestImpact : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void usedBy_data();
    void usedBy();
    void uses_data();
    void uses();
    void circleIsGuarded();
    void definitions();
    void names_data();
    void names();
    void commandLine_data();
    void commandLine();
    void dictionaryLinks();

private:
    // Holds the script and the database file for the whole run.
    TempFolder m_dir;
    QString m_database;
    ddl::Schema m_schema;
    // Set last in initTestCase. QtTest runs no other slot when initTestCase fails, so the slots
    // can dereference it without a check.
    std::unique_ptr<ddl::ImpactIndex> m_impact;
};

void TestImpact::initTestCase()
{
    // The every-object script is written to a file because isql reads its input through -i.
    const QString script = m_dir.file(QStringLiteral("every.sql"));
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(everyobject::Script());
    f.close();
    m_database = m_dir.file(QStringLiteral("every.fdb"));
    CreateDatabase(m_database);
    // -bail makes isql stop at the first failing statement, and Tool turns a non-zero exit into
    // the error text checked next.
    const QString errors =
        Tool(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-i"), script, m_database});
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    ddl::SideOptions options;
    options.user = QStringLiteral("SYSDBA");
    options.password = QStringLiteral("masterkey");
    // The schema is read back from the database, not taken from the script, so the index works on
    // the catalogue as Firebird stored it.
    ddl::SideResult side = ddl::LoadSide(m_database, options);
    QVERIFY2(side.ok, qPrintable(side.error));
    m_schema = side.schema;
    // Built from the member m_schema after it has been assigned.
    m_impact = std::make_unique<ddl::ImpactIndex>(m_schema);
}

// object is the name as a user types it, path is the chain of node patterns from the root down,
// and how is text that the last node's how must contain.
void TestImpact::usedBy_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("how");
    // path is taken as a QStringList so that brace lists of string literals convert to it; object
    // and how are read as UTF-8.
    const auto row = [](const char* name, const char* object, QStringList path, const char* how) {
        QTest::newRow(name) << QString::fromUtf8(object) << path << QString::fromUtf8(how);
    };
    row("column read by a view", "ITEMS.LABEL", {"view V_ITEMS"}, "reads the column");
    row("column read by a procedure", "ITEMS.PRICE", {"procedure P_KIND_ITEMS"}, "reads the column");
    row("column read by a function", "ITEMS.LABEL", {"function F_LABEL"}, "reads the column");
    row("column read by a trigger", "ITEMS.SEEN", {"trigger ITEMS_BIU"}, "reads the column");
    row("column read by a package body", "ITEMS.PRICE", {"package body PK_PRICING"}, "reads the column");
    row("column read by a check", "ITEMS.DISCOUNT", {"constraint ITEMS.INTEG_*"}, "check");
    row("column read by a named check", "ITEMS.KIND_CODE", {"constraint ITEMS.CK_ITEMS_CODE"}, "check");
    row("column read by a computed column", "ITEMS.QTY", {"column ITEMS.TOTAL"}, "computed column");
    row("column in an index", "ITEMS.SEEN", {"index IX_ITEMS_SEEN"}, "index");
    row("column in an expression index", "ITEMS.LABEL", {"index IX_ITEMS_UPPER"}, "index");
    row("column in a primary key", "ITEMS.ID", {"constraint ITEMS.INTEG_*"}, "primary key");
    // Two levels: the primary key constraint under ITEMS.ID, then the foreign key that refers to
    // that key.
    row("key referred to by a foreign key", "ITEMS.ID", {"constraint ITEMS.INTEG_*", "constraint order lines.FK_LINES_ITEM"},
        "refers by foreign key");
    // The quoted name keeps its case and its space; nodes show it unquoted, as "order
    // lines.FK_LINES_ITEM".
    row("column of a foreign key", "\"order lines\".\"Item\"", {"constraint order lines.FK_LINES_ITEM"}, "foreign key");
    row("TYPE OF COLUMN parameter", "ITEMS.LABEL", {"procedure P_KIND_ITEMS"}, "TYPE OF COLUMN (ITEM_LABEL)");
    row("TYPE OF COLUMN of a quoted column", "ITEMS.\"VALUE\"", {"procedure P_KIND_ITEMS"}, "TYPE OF COLUMN (WHAT)");
    row("domain of a column", "D_AMOUNT", {"column ITEMS.PRICE"}, "domain");
    row("domain of parameters", "D_AMOUNT", {"procedure P_KIND_ITEMS"}, "MIN_PRICE");
    row("TYPE OF domain parameter", "D_LATIN", {"procedure P_KIND_ITEMS"}, "LABEL_LIKE");
    row("domain of a packaged parameter", "D_RATIO", {"package PK_PRICING"}, "RATE");
    // The tree of a domain goes past its column to what reads that column, so the walk is
    // transitive.
    row("what reads a domain's columns", "D_AMOUNT", {"column ITEMS.PRICE", "view V_ITEMS"}, "reads the column");
    row("view over a view", "ITEMS.LABEL", {"view V_ITEMS", "view V_BIG_ITEMS"}, "reads the column");
    // The trailing "(" checks that the how for a table names, in brackets, the columns it goes
    // through.
    row("table through its columns", "ITEMS", {"view V_ITEMS"}, "reads the column (");
    row("table referred to by a foreign key", "KINDS", {"constraint ITEMS.INTEG_*"}, "refers by foreign key");
    row("trigger on a table", "KINDS", {"trigger KINDS_BU_OFF"}, "trigger on the table");
    row("trigger on a view", "V_CHEAP_KINDS", {"trigger V_CHEAP_KINDS_BI"}, "trigger on the view");
    row("grant to a procedure", "ITEMS", {"procedure P_ADD_ITEM"}, "grant (");
    row("grant to a role", "V_ITEMS", {"role R_READER"}, "grant (SELECT)");
    row("package body", "PK_PRICING", {"package body PK_PRICING"}, "package body");
    row("packaged function called", "PK_PRICING", {"procedure P_NET_TOTAL"}, "calls the package");
    row("procedure called", "P_PONG", {"procedure P_PING"}, "calls the procedure");
    row("view over a procedure", "P_KIND_ITEMS", {"view V_KIND1_ITEMS"}, "calls the procedure");
    row("exception raised", "E_QUOTED", {"procedure P_ADD_ITEM"}, "raises the exception");
    // The domain is found through its collation, and the column through that domain.
    row("collation of a domain", "UTF8_CI_AI_NUM", {"domain D_NAME", "column KINDS.NAME"}, "domain");
}

// resolve must succeed before a tree is built; on failure the text typed is shown.
void TestImpact::usedBy()
{
    QFETCH(QString, object);
    QFETCH(QStringList, path);
    QFETCH(QString, how);
    const std::optional<QString> key = m_impact->resolve(object);
    QVERIFY2(key, qPrintable(object));
    const ddl::ImpactNode tree = m_impact->tree(*key, ddl::ImpactDirection::UsedBy, false);
    const ddl::ImpactNode* node = Find(tree, path);
    QVERIFY2(node, qPrintable(Dump(tree)));
    // contains, not equality, so a how may go on past the checked part, for example with a list of
    // columns or privileges.
    QVERIFY2(node->how.contains(how), qPrintable(node->how));
}

// Same columns as usedBy_data, read the other way: from an object to what it depends on.
void TestImpact::uses_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("how");
    // The how for a view over a view lists the columns it reads in brackets, here ID, LABEL and
    // SUBTOTAL.
    QTest::newRow("view reads a view's columns") << "V_BIG_ITEMS" << QStringList{"view V_ITEMS"} << "reads the column (ID, LABEL, SUBTOTAL)";
    QTest::newRow("and through it the table") << "V_BIG_ITEMS" << QStringList{"view V_ITEMS", "column ITEMS.LABEL"}
                                               << "reads the column";
    QTest::newRow("procedure's domain") << "P_KIND_ITEMS" << QStringList{"domain D_AMOUNT"} << "domain";
    QTest::newRow("computed column") << "ITEMS.TOTAL" << QStringList{"column ITEMS.PRICE"} << "computed column";
    // Seen from the table, its foreign key is a dependence on the key it refers to, with the
    // foreign key's own name in brackets.
    QTest::newRow("table's foreign key") << "\"order lines\"" << QStringList{"constraint ITEMS.INTEG_*"}
                                        << "refers by foreign key (FK_LINES_ITEM)";
    // A role's several grants on one table are folded into one how that lists the privileges.
    QTest::newRow("role's grants") << "R_WRITER" << QStringList{"table ITEMS"} << "grant (INSERT, SELECT)";
}

void TestImpact::uses()
{
    QFETCH(QString, object);
    QFETCH(QStringList, path);
    QFETCH(QString, how);
    const std::optional<QString> key = m_impact->resolve(object);
    QVERIFY2(key, qPrintable(object));
    const ddl::ImpactNode tree = m_impact->tree(*key, ddl::ImpactDirection::Uses, false);
    const ddl::ImpactNode* node = Find(tree, path);
    QVERIFY2(node, qPrintable(Dump(tree)));
    QVERIFY2(node->how.contains(how), qPrintable(node->how));
}

// Uses tree's default last argument, unlike usedBy and uses.
void TestImpact::circleIsGuarded()
{
    // P_PING and P_PONG call each other: the root comes again as a leaf, not walked.
    const ddl::ImpactNode tree = m_impact->tree(*m_impact->resolve(QStringLiteral("P_PING")), ddl::ImpactDirection::UsedBy);
    // The path root P_PING, then P_PONG, then P_PING again: that second P_PING must exist, be
    // marked repeated and have no children.
    const ddl::ImpactNode* again = Find(tree, {QStringLiteral("procedure P_PONG"), QStringLiteral("procedure P_PING")});
    QVERIFY2(again, qPrintable(Dump(tree)));
    QVERIFY(again->repeated);
    QVERIFY(again->children.isEmpty());
    // The repeated node is expected to be the last printed line, ending with "(see above)".
    QVERIFY(ddl::ImpactLines(tree).last().endsWith(QStringLiteral("(see above)")));
}

void TestImpact::definitions()
{
    // A column's definition is the ALTER TABLE ADD statement that makes it, with its domain.
    const ddl::ImpactNode tree = m_impact->tree(*m_impact->resolve(QStringLiteral("ITEMS.LABEL")), ddl::ImpactDirection::UsedBy);
    QVERIFY2(tree.definition.startsWith(QStringLiteral("ALTER TABLE ITEMS ADD LABEL D_LATIN")), qPrintable(tree.definition));
    const ddl::ImpactNode* view = Find(tree, {QStringLiteral("view V_ITEMS")});
    QVERIFY(view);
    QVERIFY2(view->definition.startsWith(QStringLiteral("CREATE VIEW V_ITEMS")), qPrintable(view->definition));
    const ddl::ImpactNode* procedure = Find(tree, {QStringLiteral("procedure P_KIND_ITEMS")});
    QVERIFY(procedure);
    QVERIFY(procedure->definition.startsWith(QStringLiteral("CREATE PROCEDURE P_KIND_ITEMS")));
    // definition() takes a key in the same form as resolve's results, here for an index declared
    // descending.
    QVERIFY(m_impact->definition(QStringLiteral("I:IX_ITEMS_SEEN")).contains(QStringLiteral("CREATE DESCENDING INDEX")));
}

void TestImpact::names_data()
{
    QTest::addColumn<QString>("text");
    // Empty means resolve must give nothing; value_or(QString()) turns that into an empty string
    // for QCOMPARE.
    QTest::addColumn<QString>("key"); // empty: not found
    // Unquoted text is folded to upper case, as Firebird folds it, so items.label gives
    // C:ITEMS.LABEL.
    QTest::newRow("unquoted in upper case") << "items.label" << "C:ITEMS.LABEL";
    QTest::newRow("quoted exact") << "\"order lines\".\"Item\"" << "C:order lines.Item";
    QTest::newRow("quoted upper case") << "\"ITEMS\"" << "R:ITEMS";
    // Quoted text keeps its case, so "items" does not name the table ITEMS.
    QTest::newRow("quoted lower case is another name") << "\"items\"" << "";
    // A name with a space is found only when quoted.
    QTest::newRow("unquoted needs no quotes") << "order lines" << "";
    // A quoted name all in upper case is the same name as the unquoted one, even for a reserved
    // word.
    QTest::newRow("quoted reserved word") << "ITEMS.\"POSITION\"" << "C:ITEMS.POSITION";
    QTest::newRow("no such column") << "ITEMS.NOPE" << "";
    QTest::newRow("no such object") << "NOPE" << "";
    // Only one or two parts are taken; three parts and an unclosed quote find nothing.
    QTest::newRow("three parts") << "A.B.C" << "";
    QTest::newRow("open quote") << "\"ITEMS" << "";
    QTest::newRow("view") << "v_items" << "V:V_ITEMS";
    // A two-part name whose first part is a package gives the package's key, not one for the
    // routine.
    QTest::newRow("packaged routine") << "PK_PRICING.NET_PRICE" << "H:PK_PRICING";
    QTest::newRow("domain") << "D_AMOUNT" << "D:D_AMOUNT";
    QTest::newRow("sequence") << "SEQ_PLAIN" << "G:SEQ_PLAIN";
    QTest::newRow("exception") << "E_PLAIN" << "E:E_PLAIN";
    QTest::newRow("collation") << "UTF8_CI_AI_NUM" << "L:UTF8_CI_AI_NUM";
    QTest::newRow("trigger") << "ITEMS_BIU" << "T:ITEMS_BIU";
    QTest::newRow("function") << "F_LABEL" << "F:F_LABEL";
    // A quoted lower-case name keeps its case in the key.
    QTest::newRow("role quoted") << "\"r mixed\"" << "O:r mixed";
}

void TestImpact::names()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QCOMPARE(m_impact->resolve(text).value_or(QString()), key);
}

void TestImpact::commandLine_data()
{
    // exitCode is 0 or 2 in these rows; rows with 2 also expect an empty stdout.
    QTest::addColumn<QStringList>("args"); // "DB" stands for the every-object database
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines"); // lines of stdout, in order (not all of them)
    QTest::addColumn<QString>("error");     // in stderr
    // Stdout shows the tree as "kind name: how", indented by two spaces for each level below the
    // root.
    QTest::newRow("column") << QStringList{"--depends", "DB", "ITEMS.LABEL"} << 0
                            << QStringList{"column ITEMS.LABEL", "  view V_ITEMS: reads the column",
                                           "    view V_BIG_ITEMS: reads the view; reads the column (ID, LABEL, SUBTOTAL)"}
                            << "";
    // In the output, names that need quotes are printed quoted, while FK_LINES_ITEM stays bare.
    QTest::newRow("quoted names") << QStringList{"--depends", "DB", "\"order lines\".\"Item\""} << 0
                                  << QStringList{"column \"order lines\".\"Item\"",
                                                 "  constraint \"order lines\".FK_LINES_ITEM: foreign key"}
                                  << "";
    QTest::newRow("no such object") << QStringList{"--depends", "DB", "NOPE"} << 2 << QStringList{} << "holds no object named NOPE";
    QTest::newRow("no such column") << QStringList{"--depends", "DB", "ITEMS.NOPE"} << 2 << QStringList{}
                                    << "holds no object named ITEMS.NOPE";
    // A database that cannot be read is reported with exit code 2 and its file name in stderr.
    QTest::newRow("bad database") << QStringList{"--depends", "missing.fdb", "ITEMS"} << 2 << QStringList{}
                                  << "Could not read missing.fdb";
    // --depends without an object name is refused with a usage message.
    QTest::newRow("no object named") << QStringList{"--depends", "DB"} << 2 << QStringList{} << "--depends takes";
}

void TestImpact::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QFETCH(QString, error);
    // Only an argument that is exactly DB is replaced, because the pattern is anchored at both
    // ends; missing.fdb passes as it stands.
    args.replaceInStrings(QRegularExpression(QStringLiteral("^DB$")), m_database);
    const Run run = Relvane(args);
    QVERIFY2(run.exitCode == exitCode, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
    // Every string contains the empty string, so rows whose error is "" put no demand on stderr.
    QVERIFY2(run.err.contains(error), qPrintable(run.err));
    const QStringList out = run.out.split(QLatin1Char('\n'));
    // On failure nothing may be printed. On success the first line must be the root, which anchors
    // the expected lines at the top.
    if (exitCode != 0)
        QVERIFY(run.out.isEmpty());
    else
        QCOMPARE(out.first(), lines.first());
    // Each expected line is searched for from where the one before was found, so they must come in
    // order, though other lines may lie between them.
    qsizetype at = 0;
    for (const QString& line : lines) {
        at = out.indexOf(line, at);
        QVERIFY2(at >= 0, qPrintable(line + QStringLiteral("\nnot in:\n") + run.out));
    }
}

// Builds the whole data dictionary in memory and checks that the ITEMS page has a uses section
// before a used-by section, each with the right links.
void TestImpact::dictionaryLinks()
{
    const QList<ddl::DictionaryFile> site = ddl::DictionarySite(m_schema, {}, {});
    const auto page = [&site](const ddl::ObjectRef& ref) {
        // A href may end in an anchor; the part before '#' is the file name, which is compared
        // with each generated file's name.
        const QString name = ddl::DictionaryHref(ref).section(QLatin1Char('#'), 0, 0);
        for (const ddl::DictionaryFile& f : site)
            if (f.name == name)
                return QString::fromUtf8(f.content);
        // No file has that name; the QVERIFY on the page then fails.
        return QString();
    };
    const auto link = [](const ddl::ObjectRef& ref) {
        // The expected tag is built from the same DictionaryHref, escaped for HTML, so the check
        // does not hang on how files are named.
        return QStringLiteral("<a href=\"%1\">").arg(ddl::DictionaryHref(ref).toHtmlEscaped());
    };
    const QString items = page({ddl::ObjectKind::Table, QStringLiteral("ITEMS"), {}});
    QVERIFY(!items.isEmpty());
    // mid(uses, usedBy - uses) runs from the uses heading to just before the used-by heading, and
    // mid(usedBy) runs to the end of the page, so a link found in one part cannot come from the
    // other.
    const qsizetype uses = items.indexOf(QStringLiteral("<h2 id=\"uses\">"));
    const qsizetype usedBy = items.indexOf(QStringLiteral("<h2 id=\"used-by\">"));
    // Both headings must be present and in this order; otherwise the lengths given to mid would be
    // wrong or negative.
    QVERIFY(uses >= 0 && usedBy > uses);
    const QString usesPart = items.mid(uses, usedBy - uses);
    const QString usedByPart = items.mid(usedBy);
    QVERIFY2(usesPart.contains(link({ddl::ObjectKind::Domain, QStringLiteral("D_AMOUNT"), {}})), qPrintable(usesPart));
    QVERIFY2(usesPart.contains(link({ddl::ObjectKind::Function, QStringLiteral("F_DOUBLE"), {}})), qPrintable(usesPart));
    QVERIFY2(usedByPart.contains(link({ddl::ObjectKind::View, QStringLiteral("V_ITEMS"), {}})), qPrintable(usedByPart));
    QVERIFY(usedByPart.contains(link({ddl::ObjectKind::Procedure, QStringLiteral("P_KIND_ITEMS"), {}})));
    // The used-by list also says how an object is used, here TYPE OF COLUMN in a procedure.
    QVERIFY(usedByPart.contains(QStringLiteral("TYPE OF COLUMN")));
    // A view's page: what it reads, and the view built on it.
    const QString view = page({ddl::ObjectKind::View, QStringLiteral("V_ITEMS"), {}});
    // A column is referred to by its name with its table as the third field of ObjectRef.
    QVERIFY(view.contains(link({ddl::ObjectKind::Column, QStringLiteral("LABEL"), QStringLiteral("ITEMS")})));
    QVERIFY(view.contains(link({ddl::ObjectKind::View, QStringLiteral("V_BIG_ITEMS"), {}})));
}

QTEST_GUILESS_MAIN(TestImpact)
#include "tst_impact.moc"
