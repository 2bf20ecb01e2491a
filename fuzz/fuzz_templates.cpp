// libFuzzer target for the text parsers of the program and the script runner: the
// template expander (references, directives, loops, loop variables, percent
// constructs), the isql-style script splitter, and RunScript's syntax check on a
// real embedded database.
//
// Input: the first byte chooses what runs. Bit 7 set: the rest is a script for
// RunScript with checkOnly (bit 1: close the target first, bit 2: reopen the
// catalogue); after every run the target must be exactly as before. Otherwise
// bit 0 chooses the parser (1 splitter, 0 expander) and, for the expander, bits
// 1-3 the current table. The rest is UTF-8 text. For the expander it is cut at
// \x01 into the snippet and the macros; a macro is its name, \x02 and its text.
// The expander runs on a real catalogue (an embedded database made at start) so
// that ALLCOL, PKCOLN, FKKEYS and FKCOLN loops walk real rows.

#include "catalogue/DMRelations.h"
#include "mainwindow/Startup.h"
#include "repository/AppSettings.h"
#include "repository/DMIbMaster.h"
#include "repository/RepositoryCreator.h"
#include "platform/fb/FbConnection.h"
#include "platform/fb/FbTransaction.h"
#include "platform/fb/ScriptExecutor.h"
#include "platform/fb/ScriptSplitter.h"
#include "platform/ui/Prompts.h"
#include "sqltools/DMMacros.h"
#include "sqltools/TemplateExpander.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

const char* kTarget = R"(
CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, CODE INTEGER NOT NULL, NAME VARCHAR(40),
  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID, CODE));
CREATE TABLE ORDERS (NR INTEGER NOT NULL, CUST_B INTEGER, CUST_A INTEGER,
  CONSTRAINT PK_ORDERS PRIMARY KEY (NR),
  CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUST_A, CUST_B) REFERENCES CUSTOMER (ID, CODE));
CREATE TABLE DELIVERY (NR INTEGER NOT NULL PRIMARY KEY, REG INTEGER, ORD INTEGER,
  CONSTRAINT FK_DELIVERY_ORDERS FOREIGN KEY (ORD) REFERENCES ORDERS (NR),
  CONSTRAINT FK_DELIVERY_CUSTOMER FOREIGN KEY (REG, NR) REFERENCES CUSTOMER (ID, CODE));
CREATE TABLE NOTES (TXT VARCHAR(10));
CREATE TABLE "N$$TABLE_NAME." (X INTEGER NOT NULL PRIMARY KEY);
CREATE TABLE "V$$RPCOUNT.$$" ("$$columnname." INTEGER);
)";

// Rows and a sequence, so a check that leaked a DELETE, an UPDATE or a step of the
// sequence would show in the fingerprint.
const char* kRows = R"(
INSERT INTO CUSTOMER VALUES (1, 1, 'a');
INSERT INTO CUSTOMER VALUES (2, 7, 'b');
INSERT INTO ORDERS VALUES (10, 1, 1);
INSERT INTO NOTES VALUES ('n');
CREATE SEQUENCE G;
)";

const char* kTables[] = {"CUSTOMER", "ORDERS", "DELIVERY", "NOTES", "N$$TABLE_NAME.", "V$$RPCOUNT.$$"};
constexpr int kTableCount = sizeof(kTables) / sizeof(kTables[0]);

// Bounds the work of one input: templates may legitimately multiply their output
// through nested macros, which is slow, not wrong.
constexpr int kLookupBudget = 300;

class FuzzPrompts : public ui::PromptHandler {
public:
    int confirms = 0;
    int inputs = 0;
    void message(const QString&) override {}
    bool confirm(const QString&) override { return confirms++ < 2; }
    bool inputQuery(const QString&, const QString&, QString& value) override
    {
        ++inputs;
        if (inputs % 3 == 0)
            return false;
        // Answers that look like template syntax must stay plain values.
        static const char* answers[] = {"p", "$$rpcount.", "<\xC2\xA7M\xC2\xA7>", "(%", "$$", ":::END"};
        value = QString::fromUtf8(answers[inputs % 6]);
        return true;
    }
};

QTemporaryDir* g_dir = nullptr;
fb::Connection* g_target = nullptr;
FuzzPrompts g_prompts;
QHash<QString, QString> g_macros;
int g_lookups = 0;

// The macros of the input instead of the store's, within a lookup budget.
class FuzzMacros : public TMacrosDM {
public:
    using TMacrosDM::TMacrosDM;
    bool FindMacro(const QString& name, QString& text) const override
    {
        if (++g_lookups > kLookupBudget)
            throw TemplateError(QStringLiteral("budget"));
        const auto it = g_macros.constFind(name);
        if (it == g_macros.cend())
            return false;
        text = *it;
        return true;
    }
};

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

QString g_scriptTarget;

// Everything a check might leak: row counts and sums, metadata counts. A sequence
// step (GEN_ID, NEXT VALUE FOR, a trigger using them) is outside any transaction
// by the server's design and may happen in a check; setting one is refused.
QString Fingerprint()
{
    fb::Connection c;
    c.setParam(fb::Connection::PathParam, g_scriptTarget);
    c.setParam(fb::Connection::UserNameParam, QStringLiteral("SYSDBA"));
    c.connect();
    fb::Statement st(&c, c.defaultTransaction());
    st.prepare(QStringLiteral(
        "select (select count(*) || ':' || coalesce(sum(id * 3 + code), 0) || ':' || coalesce(sum(hash(name)), 0) "
        "from customer), (select count(*) || ':' || coalesce(sum(nr + coalesce(cust_a, 0)), 0) from orders), "
        "(select count(*) || ':' || coalesce(sum(hash(txt)), 0) from notes), (select count(*) from delivery), "
        "(select count(*) from rdb$relations), (select count(*) from rdb$relation_fields), "
        "(select count(*) from rdb$indices), (select count(*) from rdb$procedures), "
        "(select count(*) from rdb$triggers), (select count(*) from rdb$generators), "
        "(select count(*) from rdb$relation_constraints), gen_id(g, 0) from rdb$database"));
    st.execute();
    QStringList parts;
    if (st.fetch())
        for (int i = 0; i < st.columnCount(); ++i)
            parts << st.value(i).toString();
    st.closeCursor();
    return parts.join(QLatin1Char('|'));
}

QString g_fingerprint;

void SetUpScriptRunner()
{
    const QString repository = g_dir->filePath(QStringLiteral("Modell.gdb"));
    g_scriptTarget = g_dir->filePath(QStringLiteral("script.fdb"));
    repository::CreateRepository(repository, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    fb::Connection c;
    c.setParam(fb::Connection::PathParam, g_scriptTarget);
    c.setParam(fb::Connection::UserNameParam, QStringLiteral("SYSDBA"));
    c.createDatabase();
    c.connect();
    {
        fb::Transaction tr(&c);
        fb::ScriptExecutor script(&c, &tr);
        script.setSql((QString::fromLatin1(kTarget) + QStringLiteral("COMMIT;\n") + QString::fromLatin1(kRows))
                          .split(QLatin1Char('\n')));
        script.execute();
        tr.commit();
    }
    c.disconnect();
    settings::SetRepositoryPath(repository);
    // The template half keeps its own table catalogue on the other database.
    TRelationsDM* own = RelationsDM;
    RelationsDM = nullptr;
    IbMasterDM = new TIbMasterDM();
    RelationsDM = own;
    IbMasterDM->IBModellConnection->connect();
    IbMasterDM->DefaultDatabase->setParam(fb::Connection::PathParam, g_scriptTarget);
    IbMasterDM->DefaultDatabase->connect();
    g_fingerprint = Fingerprint();
}

void FuzzRunScript(const QString& text, bool closeTarget, bool reopenCatalogue)
{
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const int result = IbMasterDM->RunScript(&lines, true, closeTarget, reopenCatalogue);
    if (result != 0 && result != -1)
        Fail("RunScript answered neither 0 nor -1");
    if (IbMasterDM->ScriptConnection->connected())
        Fail("script connection left open");
    if (IbMasterDM->ScriptTransaction->inTransaction())
        Fail("script transaction left open");
    if (closeTarget && !reopenCatalogue && IbMasterDM->DefaultDatabase->connected())
        Fail("target left open although closed for the run");
    if (!IbMasterDM->DefaultDatabase->connected())
        IbMasterDM->DefaultDatabase->connect();
    if (Fingerprint() != g_fingerprint) {
        std::fprintf(stderr, "before: %s\nafter:  %s\n", qPrintable(g_fingerprint), qPrintable(Fingerprint()));
        Fail("a check changed the database");
    }
}

void SetUpCatalogue()
{
    g_dir = new QTemporaryDir();
    const QString path = g_dir->filePath(QStringLiteral("fuzz.fdb"));
    g_target = new fb::Connection();
    g_target->setParam(fb::Connection::PathParam, path);
    g_target->setParam(fb::Connection::UserNameParam, QStringLiteral("SYSDBA"));
    g_target->setParam(fb::Connection::PasswordParam, QStringLiteral("masterkey"));
    g_target->createDatabase();
    g_target->connect();
    {
        fb::Transaction tr(g_target);
        fb::ScriptExecutor script(g_target, &tr);
        script.setSql(QString::fromLatin1(kTarget).split(QLatin1Char('\n')));
        script.execute();
        tr.commit();
    }
    g_target->refresh(true);
    RelationsDM = new TRelationsDM(g_target, g_target->defaultTransaction());
    RelationsDM->OpenCatalogue();
}

void FuzzSplitter(const QString& text)
{
    const QList<fb::ScriptStatement> statements = fb::SplitScript(text);
    qsizetype previousEnd = 0;
    for (const fb::ScriptStatement& st : statements) {
        if (st.text.isEmpty())
            Fail("empty statement");
        if (st.offset < previousEnd || st.offset + st.text.size() > text.size())
            Fail("statement outside the script or overlapping");
        if (QStringView(text).mid(st.offset, st.text.size()) != st.text)
            Fail("statement text differs from the script at its offset");
        // Line and column recomputed from the offset.
        int line = 1;
        qsizetype lineStart = 0;
        for (qsizetype i = 0; i < st.offset; ++i) {
            const QChar c = text[i];
            if (c == u'\r' || c == u'\n') {
                if (!(c == u'\n' && i > 0 && text[i - 1] == u'\r'))
                    ++line;
                lineStart = i + 1;
            }
        }
        if (st.line != line || st.column != int(st.offset - lineStart + 1))
            Fail("line or column does not match the offset");
        previousEnd = st.offset + st.text.size();
    }
}

void FuzzExpander(const QString& text, int table)
{
    const QStringList parts = text.split(QChar(1));
    g_macros.clear();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype cut = parts[i].indexOf(QChar(2));
        if (cut >= 0)
            g_macros.insert(parts[i].left(cut), parts[i].mid(cut + 1));
    }
    g_lookups = 0;
    g_prompts.confirms = 0;
    g_prompts.inputs = 0;
    RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QString::fromLatin1(kTables[table]));
    ResetLoopState();
    try {
        (void)ExpandSnippet(parts[0]);
    } catch (const TemplateError&) {
        // A fault of the template, reported to the user: fine.
    }
    if (LoopDepth != -1)
        Fail("loop depth not restored");
    if (ConstraintLoop != constraintloop::None)
        Fail("constraint loop marker left set");
    if (RelationsDM->FConstraintKind != 0)
        Fail("constraint kind not back to all");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    (void)argc;
    new QCoreApplication(qtArgc, qtArgv);
    ui::SetPromptHandler(&g_prompts);
    SetUpCatalogue();
    SetUpScriptRunner();
    MacrosDM = new FuzzMacros(IbMasterDM->IBModellConnection, IbMasterDM->IbModellTransaction);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] & 0x80)
        FuzzRunScript(text, data[0] & 2, data[0] & 4);
    else if (data[0] & 1)
        FuzzSplitter(text);
    else
        FuzzExpander(text, ((data[0] >> 1) & 7) % kTableCount);
    return 0;
}
