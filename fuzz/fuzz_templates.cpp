// libFuzzer target for the two text parsers of the program: the template expander
// (references, directives, loops, loop variables, percent constructs) and the
// isql-style script splitter.
//
// Input: the first byte chooses the parser (bit 0: 1 splitter, 0 expander) and, for
// the expander, the current table (bits 1-3). The rest is UTF-8 text. For the
// expander it is cut at \x01 into the snippet and the macros; a macro is its name,
// \x02 and its text. The expander runs on a real catalogue (an embedded database
// made at start) so that ALLCOL, PKCOLN, FKKEYS and FKCOLN loops walk real rows.

#include "catalogue/DMRelations.h"
#include "platform/fb/FbConnection.h"
#include "platform/fb/FbTransaction.h"
#include "platform/fb/ScriptExecutor.h"
#include "platform/fb/ScriptSplitter.h"
#include "platform/ui/Prompts.h"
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

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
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
    if (ConstraintLoop != 0)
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
    SetMacroFinder([](const QString& name, QString& text) {
        if (++g_lookups > kLookupBudget)
            throw TemplateError(QStringLiteral("budget"));
        const auto it = g_macros.constFind(name);
        if (it == g_macros.cend())
            return false;
        text = *it;
        return true;
    });
    SetUpCatalogue();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] & 1)
        FuzzSplitter(text);
    else
        FuzzExpander(text, ((data[0] >> 1) & 7) % kTableCount);
    return 0;
}
