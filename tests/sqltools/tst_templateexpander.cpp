// The template expander over a real catalogue and macros kept in the repository.
#include "Session.h"
#include "catalogue/DMRelations.h"
#include "platform/ui/Prompts.h"
#include "sqltools/DMMacros.h"
#include "sqltools/TemplateExpander.h"

#include <QtTest>
#include <memory>

using namespace testsupport;

namespace {
// ORDERS refers to CUSTOMER by two columns whose pairing is by key position only:
// neither name nor alphabetical order pairs CUST_A with ID.
const char* kTarget = R"(
CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, CODE INTEGER NOT NULL, NAME VARCHAR(40),
  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID, CODE));
CREATE TABLE REGION (RID INTEGER NOT NULL, CONSTRAINT PK_REGION PRIMARY KEY (RID));
CREATE TABLE ORDERS (NR INTEGER NOT NULL, CUST_B INTEGER, CUST_A INTEGER,
  CONSTRAINT PK_ORDERS PRIMARY KEY (NR),
  CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUST_A, CUST_B) REFERENCES CUSTOMER (ID, CODE));
CREATE TABLE DELIVERY (NR INTEGER, REG INTEGER, ORD INTEGER,
  CONSTRAINT FK_DELIVERY_REGION FOREIGN KEY (REG) REFERENCES REGION (RID),
  CONSTRAINT FK_DELIVERY_ORDERS FOREIGN KEY (ORD) REFERENCES ORDERS (NR));
CREATE TABLE NOTES (TXT VARCHAR(10));
CREATE TABLE "N$$TABLE_NAME." (X INTEGER);
)";

// The section sign that, between < and >, marks a macro reference such as <§M§>. The tests write
// these references as [[M]], and addMacros and withRefs turn them into the real form.
const QString S = QString(SectionSign);

// Macro texts in the test tables use \n; the expander joins macro lines with CR LF.
QString crlf(QString text) { return text.replace(QLatin1String("\n"), QLatin1String("\r\n")); }

// Stores one macro row under the given language, then switches back to the language that was shown
// before, so the expander keeps reading whatever language the test chose. The default is 2 because
// init selects language 2 before every test, which lets ExpandSnippet see these macros without a
// switch.
void addMacro(const QString& name, const QString& text, int language = 2)
{
    const int shown = MacrosDM->Language();
    MacrosDM->SetLanguage(language);
    auto* m = MacrosDM->Makros;
    m->Insert();
    m->FieldByName(QStringLiteral("MAKRO"))->setAsString(name);
    m->FieldByName(QStringLiteral("REPLACE"))->setAsString(text);
    m->Post();
    MacrosDM->SetLanguage(shown);
}

// "NAME=text" entries; the text may use <§ §> written as [[ ]].
void addMacros(const QStringList& macros)
{
    // Splits each entry at the first '=', so the text may itself contain '=' but a name cannot:
    // "A=x=y" stores macro A with the text "x=y".
    for (const QString& m : macros) {
        const qsizetype eq = m.indexOf(QLatin1Char('='));
        QString text = m.mid(eq + 1);
        text.replace(QLatin1String("[["), QStringLiteral("<") + S).replace(QLatin1String("]]"), S + QStringLiteral(">"));
        addMacro(m.left(eq), text);
    }
}

// Applies the same [[ ]] conversion to snippets and expected results, so an expected text can also
// name references that stay unexpanded, as the parse message rows do.
QString withRefs(QString text)
{
    return text.replace(QLatin1String("[["), QStringLiteral("<") + S).replace(QLatin1String("]]"), S + QStringLiteral(">"));
}
} // namespace

class TestTemplateExpander : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void expand_data();
    void expand();
    void foreignKeysOfSeveralKeys();
    void errors_data();
    void errors();
    void parseMessages_data();
    void parseMessages();
    void promptsOncePerSnippetAndPerPass();
    void askingLoopEndsAtNo();
    void macroOfAnotherLanguageIsAPrompt();
    void variablesOutliveTheExpansion();

private:
    // Makes the named table the current record of the relations data; the expander's table and
    // column variables read that record. QVERIFY returns only from this helper, so a missing table
    // records a failure while the calling test keeps running.
    void goTo(const QString& table)
    {
        QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), table));
    }
    // Built from kTarget in initTestCase and dropped in cleanupTestCase, so every test works
    // against the same catalogue.
    std::unique_ptr<Session> m_session;
};

void TestTemplateExpander::initTestCase()
{
    m_session = std::make_unique<Session>(QString::fromLatin1(kTarget));
    MacrosDM->OpenStore();
}

void TestTemplateExpander::init()
{
    MacrosDM->SetLanguage(0);
    auto* m = MacrosDM->Makros;
    // Deletes the macros of languages 0 to 3 one row at a time, so no macro left by an earlier
    // test can match a reference, whatever language it was stored in.
    for (int language = 0; language < 4; ++language) {
        MacrosDM->SetLanguage(language);
        while (!m->IsEmpty())
            m->Delete();
    }
    // Language 2 is where addMacro stores macros by default.
    MacrosDM->SetLanguage(2);
    // Each test starts from a reset loop state, independent of how the previous test ended.
    ResetLoopState();
}

void TestTemplateExpander::cleanupTestCase()
{
    // Closes the store while the session still exists, the reverse of the opening order in
    // initTestCase.
    MacrosDM->CloseStore();
    m_session.reset();
}

void TestTemplateExpander::expand_data()
{
    // Each row gives its macros as NAME=text entries, the table made current before expanding, the
    // snippet, and the exact expected text. All of these use [[ ]] in place of <§ §>.
    QTest::addColumn<QStringList>("macros");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<QString>("expected");

    // Every percent construct is cut out together with its delimiters, including the empty (%%)
    // and the trailing (%), which leaves "select * from T ".
    QTest::newRow("no references, percent constructs removed")
        << QStringList() << "ORDERS" << "select (% the key %)* from(%%) T (%)" << "select * from T ";
    // Variables are replaced only inside a macro's loop, so a snippet with no references comes
    // back unchanged.
    QTest::newRow("loop variable in the snippet stays")
        << QStringList() << "ORDERS" << "$$table_name. $$nothing." << "$$table_name. $$nothing.";
    // Outside a loop block, $$table_name. stays as written; inside one it becomes the current
    // table. The macro's lines are joined with CR LF.
    QTest::newRow("table name outside and inside a loop")
        << QStringList{"M=a $$table_name.\n:::REPEAT 1\nb $$table_name.\n:::END"} << "ORDERS" << "[[M]]"
        << crlf("a $$table_name.\nb ORDERS");
    // $$rpcount. counts passes from 1. The text around the reference is kept, and no line break
    // follows the last pass.
    QTest::newRow("repeat 3 counts its passes")
        << QStringList{"M=:::REPEAT 3\nline $$rpcount. of $$table_name.\n:::END"} << "NOTES" << "<[[M]]>"
        << crlf("<line 1 of NOTES\nline 2 of NOTES\nline 3 of NOTES>");
    // Keywords match in any case and with extra blanks. Anything before ::: on a directive line is
    // dropped, so neither directive line reaches the output.
    QTest::newRow("lower case keywords, text before the colons")
        << QStringList{"M=create table X (\n-- for each :::  repeat   allcol \n  $$columnname. integer,\n// ::: end"}
        << "ORDERS" << "[[M]]" << crlf("create table X (\n  NR integer,\n  CUST_B integer,\n  CUST_A integer,");
    // Directives act only inside macro text; a snippet keeps them as text.
    QTest::newRow("directives in the snippet pass through")
        << QStringList() << "ORDERS" << ":::REPEAT 2\n$$rpcount.\n:::END" << ":::REPEAT 2\n$$rpcount.\n:::END";
    // After an END the lines are plain text again, and a later REPEAT starts a new block whose
    // count begins again at 1.
    QTest::newRow("two loop blocks in one macro")
        << QStringList{"M=head\n:::REPEAT 2\na$$rpcount.\n:::END\nbetween\n:::REPEAT 1\nb$$rpcount.\n:::END\ntail"}
        << "ORDERS" << "[[M]]" << crlf("head\na1\na2\nbetween\nb1\ntail");
    // A line whose word after ::: is neither REPEAT nor END stays as text. A trailing REPEAT 0
    // with no END adds nothing.
    QTest::newRow("other keywords are text lines")
        << QStringList{"M=x ::: comment\n:::REPEAT 1\ny ::: note\n:::END\n:::REPEAT 0"} << "ORDERS" << "[[M]]"
        << crlf("x ::: comment\ny ::: note");
    // A zero count produces no lines, and so does a REPEAT with no argument followed directly by
    // END.
    QTest::newRow("repeat 0 and an empty body generate nothing")
        << QStringList{"M=a\n:::REPEAT 0\nnever\n:::END\n:::REPEAT\n:::END\nb"} << "ORDERS" << "[[M]]" << crlf("a\nb");
    // Without END the loop body runs to the end of the macro: two passes over "r$$rpcount." and
    // "end" give r1, end, r2, end.
    QTest::newRow("repeat without end takes the rest")
        << QStringList{"M=:::REPEAT 2\nr$$rpcount.\nend"} << "ORDERS" << "[[M]]" << crlf("r1\nend\nr2\nend");
    // ALLCOL makes one pass per column of the current table, in declaration order: NR, CUST_B,
    // CUST_A.
    QTest::newRow("ALLCOL walks the columns in order")
        << QStringList{"M=:::REPEAT ALLCOL\n$$table_name..$$columnname. #$$rpcount.\n:::END"} << "ORDERS" << "[[M]]"
        << crlf("ORDERS.NR #1\nORDERS.CUST_B #2\nORDERS.CUST_A #3");
    QTest::newRow("PKCOLN walks the primary key in key order")
        << QStringList{"M=:::REPEAT PKCOLN\n$$pkkey_name.: $$pcolumnname.\n:::END"} << "CUSTOMER" << "[[M]]"
        << crlf("PK_CUSTOMER: ID\nPK_CUSTOMER: CODE");
    // The nested FKCOLN still sees the outer key's $$fkkeyname. and $$fkparent., and pairs the
    // key's first column CUST_A with ID.
    QTest::newRow("FKKEYS with nested FKCOLN pairs columns by position")
        << QStringList{"FK=:::REPEAT FKKEYS\n$$fkkeyname. -> $$fkparent. ($$fkpkeyname.)\n[[COLS]]\n:::END",
                       "COLS=:::REPEAT FKCOLN\n  $$fcolumnname. = $$fkparent..$$fpcolumnname. ($$fkkeyname./$$fkpkey_name.)\n:::END"}
        << "ORDERS" << "[[FK]]"
        << crlf("FK_ORDERS_CUSTOMER -> CUSTOMER (PK_CUSTOMER)\n"
                "  CUST_A = CUSTOMER.ID (FK_ORDERS_CUSTOMER/PK_CUSTOMER)\n"
                "  CUST_B = CUSTOMER.CODE (FK_ORDERS_CUSTOMER/PK_CUSTOMER)");
    // FKKEYS on a table without foreign keys makes zero passes, while the lines before and after
    // the block stay.
    QTest::newRow("FKKEYS without foreign keys generates nothing")
        << QStringList{"M=before\n:::REPEAT FKKEYS\n$$fkkeyname.\n:::END\nafter"} << "NOTES" << "[[M]]"
        << crlf("before\nafter");
    // A macro that expands to nothing leaves no line break behind, so "a[[M]]b" gives "ab".
    QTest::newRow("PKCOLN without a primary key generates nothing")
        << QStringList{"M=:::REPEAT PKCOLN\n$$pcolumnname.\n:::END"} << "NOTES" << "a[[M]]b" << "ab";
    // The inner loop counts from 1 again, and the outer count is back once the inner loop returns.
    // Pass 1 yields "1\n2" followed by "/1", and pass 2 yields "1\n2" followed by "/2".
    QTest::newRow("nested counted loop through a macro")
        << QStringList{"OUT=:::REPEAT 2\n[[IN]]/$$rpcount.\n:::END", "IN=:::REPEAT 2\n$$rpcount.\n:::END"}
        << "ORDERS" << "[[OUT]]" << crlf("1\n2/1\n1\n2/2");
    // ORDERS has the single key column NR, so every column line gets ":NR", and ALLCOL still moves
    // on to CUST_B and CUST_A afterwards.
    QTest::newRow("a loop inside ALLCOL keeps the column cursor")
        << QStringList{"OUT=:::REPEAT ALLCOL\n$$columnname.:[[PK]]\n:::END", "PK=:::REPEAT PKCOLN\n$$pcolumnname.\n:::END"}
        << "ORDERS" << "[[OUT]]" << crlf("NR:NR\nCUST_B:NR\nCUST_A:NR");
    // Percent constructs are removed both from the macro text and from the snippet, leaving "ab"
    // for each pass and "!" after them.
    QTest::newRow("percent constructs of macros removed at the end")
        << QStringList{"M=:::REPEAT 2\na(% $$rpcount. %)b\n:::END"} << "ORDERS" << "[[M]]!(% note %)"
        << crlf("ab\nab!");
    QTest::newRow("a reference used twice expands twice")
        << QStringList{"M=m"} << "ORDERS" << "[[M]]+[[M]]" << "m+m";
    // [[m]] and [[M]] find different macros.
    QTest::newRow("macro names are case-sensitive")
        << QStringList{"M=m", "m=small"} << "ORDERS" << "[[m]][[M]]" << "smallm";
}

void TestTemplateExpander::expand()
{
    QFETCH(QStringList, macros);
    QFETCH(QString, table);
    QFETCH(QString, snippet);
    QFETCH(QString, expected);
    // The prompts object collects every message and input prompt raised while it exists, and a row
    // passes only if neither list got anything.
    ui::ScriptedPrompts prompts;
    addMacros(macros);
    goTo(table);
    // Both sides go through withRefs, so an expected text can hold references that were left
    // unexpanded.
    QCOMPARE(ExpandSnippet(withRefs(snippet)), withRefs(expected));
    QCOMPARE(prompts.messages, QStringList());
    QCOMPARE(prompts.inputPrompts, QStringList());
    // Every loop is over and the constraint list shows all kinds again.
    QCOMPARE(LoopDepth, -1);
    QCOMPARE(ConstraintLoop, int(constraintloop::None));
    QCOMPARE(RelationsDM->FConstraintKind, quint8(0));
}

void TestTemplateExpander::foreignKeysOfSeveralKeys()
{
    ui::ScriptedPrompts prompts;
    // DELIVERY has two single-column foreign keys, so FKKEYS makes two passes, with one FKCOLN
    // pass in each that reads $$fkkeyname. from its outer pass.
    addMacros({"FK=:::REPEAT FKKEYS\n[[COLS]]\n:::END",
               "COLS=:::REPEAT FKCOLN\n$$fkkeyname.: $$fcolumnname. -> $$fkparent..$$fpcolumnname.\n:::END"});
    goTo(QStringLiteral("DELIVERY"));
    // Splits on the CR LF that joins the macro's lines.
    QStringList lines = ExpandSnippet(withRefs(QStringLiteral("[[FK]]"))).split(QStringLiteral("\r\n"));
    lines.sort(); // the constraint list has no order of its own
    QCOMPARE(lines, (QStringList{QStringLiteral("FK_DELIVERY_ORDERS: ORD -> ORDERS.NR"),
                                 QStringLiteral("FK_DELIVERY_REGION: REG -> REGION.RID")}));
    QCOMPARE(RelationsDM->FConstraintKind, quint8(0));
}

void TestTemplateExpander::errors_data()
{
    // Each error text is compared verbatim with the TemplateError message, spacing and spelling
    // included.
    QTest::addColumn<QStringList>("macros");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<QString>("error");

    // Inside a loop an unknown variable raises an error; outside a loop it would stay as text.
    QTest::newRow("unknown variable") << QStringList{"M=:::REPEAT 1\nx $$nothing_set.\n:::END"} << "ORDERS" << "[[M]]"
                                      << "no such variable $$nothing_set.";
    // Without its closing dot, the variable runs to the end of the line, and the message joins the
    // name straight onto the text that follows.
    QTest::newRow("variable without a dot") << QStringList{"M=:::REPEAT 1\nx $$abc\n:::END"} << "ORDERS" << "[[M]]"
                                            << " line end on variable $$abcbefore found \".\" ";
    QTest::newRow("end before repeat") << QStringList{"M=a\n:::END\n"} << "ORDERS" << "[[M]]"
                                       << " Replace Sequence ends before it starts";
    // A second REPEAT before END in the same macro raises an error. Counted loops can nest only
    // through a macro reference, as the nested row of expand_data shows.
    QTest::newRow("repeat inside repeat") << QStringList{"M=:::REPEAT 2\n:::REPEAT 3\n:::END"} << "ORDERS" << "[[M]]"
                                          << " could not start a repeat sequence  inside a repeat sequence ";
    // The constraint loops PKCOLN and FKKEYS may not nest in each other or in themselves, and
    // FKCOLN needs an enclosing FKKEYS. Each of these is reached through a macro reference in the
    // loop body.
    QTest::newRow("PKCOLN inside PKCOLN")
        << QStringList{"A=:::REPEAT PKCOLN\n[[B]]\n:::END", "B=:::REPEAT PKCOLN\nx\n:::END"} << "CUSTOMER" << "[[A]]"
        << "Could not create PKColn loop inside an other constraint loop";
    QTest::newRow("PKCOLN inside FKKEYS")
        << QStringList{"A=:::REPEAT FKKEYS\n[[B]]\n:::END", "B=:::REPEAT PKCOLN\nx\n:::END"} << "ORDERS" << "[[A]]"
        << "Could not create PKColn loop inside an other constraint loop";
    QTest::newRow("FKKEYS inside PKCOLN")
        << QStringList{"A=:::REPEAT PKCOLN\n[[B]]\n:::END", "B=:::REPEAT FKKEYS\nx\n:::END"} << "ORDERS" << "[[A]]"
        << "Could not create Foreign Key loop inside an other constraint loop";
    QTest::newRow("FKCOLN alone") << QStringList{"M=:::REPEAT FKCOLN\nx\n:::END"} << "ORDERS" << "[[M]]"
                                  << "Could not create FKColumn loop outside an foreign key loop";
    QTest::newRow("FKCOLN in PKCOLN")
        << QStringList{"A=:::REPEAT PKCOLN\n[[B]]\n:::END", "B=:::REPEAT FKCOLN\nx\n:::END"} << "ORDERS" << "[[A]]"
        << "Could not create FKColumn loop outside an foreign key loop";
    // The argument is upper-cased in the message.
    QTest::newRow("argument not a number") << QStringList{"M=:::repeat three\nx\n:::END"} << "ORDERS" << "[[M]]"
                                           << "'THREE' is not a valid integer value";
    // A keyword that has an argument gets that argument read as a count, so "note this" fails,
    // while a keyword standing alone is kept as text.
    QTest::newRow("argument of another keyword") << QStringList{"M=a\n-- ::: note this\n"} << "ORDERS" << "[[M]]"
                                                 << "'THIS' is not a valid integer value";
    QTest::newRow("argument of end") << QStringList{"M=:::REPEAT 1\nx\n:::END now"} << "ORDERS" << "[[M]]"
                                     << "'NOW' is not a valid integer value";
    // Counts must lie between 0 and 999, so both 1000 and -2 fail.
    QTest::newRow("count beyond 999") << QStringList{"M=:::REPEAT 1000\nx\n:::END"} << "ORDERS" << "[[M]]"
                                      << "'1000' is not a valid repeat count (0 to 999)";
    QTest::newRow("negative count") << QStringList{"M=:::REPEAT -2\nx\n:::END"} << "ORDERS" << "[[M]]"
                                    << "'-2' is not a valid repeat count (0 to 999)";
    // The message lists the chain of references from the macro that comes back round.
    QTest::newRow("macro refers to itself") << QStringList{"A=x[[A]]"} << "ORDERS" << "[[A]]"
                                            << "Macro \"A\" refers to itself (A -> A)";
    QTest::newRow("macros refer to each other in a loop")
        << QStringList{"A=:::REPEAT 2\n[[B]]\n:::END", "B=[[C]]", "C=[[B]]"} << "ORDERS" << "[[A]]"
        << "Macro \"B\" refers to itself (B -> C -> B)";
    // The table's name contains the variable's own text, so replacing $$table_name. would bring
    // the variable back. The expander raises this error instead.
    QTest::newRow("a value holding its own variable")
        << QStringList{"M=:::REPEAT 1\n$$table_name.\n:::END"} << "N$$TABLE_NAME." << "[[M]]"
        << "variable $$TABLE_NAME. refers to itself";
}

void TestTemplateExpander::errors()
{
    QFETCH(QStringList, macros);
    QFETCH(QString, table);
    QFETCH(QString, snippet);
    QFETCH(QString, error);
    ui::ScriptedPrompts prompts;
    addMacros(macros);
    goTo(table);
    QString raised;
    // If nothing is thrown, raised stays empty and matches no expected error, so the row fails.
    try {
        ExpandSnippet(withRefs(snippet));
    } catch (const TemplateError& e) {
        raised = QString::fromUtf8(e.what());
    }
    QCOMPARE(raised, error);
    // The abandoned expansion leaves no loop behind.
    QCOMPARE(LoopDepth, -1);
    QCOMPARE(ConstraintLoop, int(constraintloop::None));
    QCOMPARE(RelationsDM->FConstraintKind, quint8(0));
}

void TestTemplateExpander::parseMessages_data()
{
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("messages");

    // These messages are shown through the prompts and the expansion carries on.
    const QString open = QStringLiteral("Error while Parsing : missing \">\" ");
    const QString close = QStringLiteral("Error while Parsing : missing \"<\" found \">\" ");
    // The second <§ arrives before any §>. The open message is raised and everything from there on
    // stays text, so only the first [[M]] expands.
    QTest::newRow("second opening before a close: the first name still expands")
        << "[[M]] <" + S + "x [[M]]" << "m <" + S + "x [[M]]" << QStringList{open};
    // A §> with no opening raises the close message and stops reference collecting for the rest of
    // the text, so [[M]] stays.
    QTest::newRow("close without an opening stops collecting") << "a§> [[M]]" << "a§> [[M]]" << QStringList{close};
    // A name containing < is no reference and stays as text with no message, while <§ab§> finds
    // the macro ab.
    QTest::newRow("name characters: no < > § inside") << "<§a<b§>|<§ab§>" << "<§a<b§>|m" << QStringList();
    // An opening that is never closed is kept as text, with no message.
    QTest::newRow("a name left open is dropped") << "[[M]] <§M" << "m <§M" << QStringList();
    // The second (% restarts the construct, so only "(% c %)" is removed and "a(% b " stays.
    QTest::newRow("percent: second opening restarts") << "a(% b (% c %)d" << "a(% b d" << QStringList{open};
    // The stray %) stays and is reported, yet the later (%x%) is still removed.
    QTest::newRow("percent: close without opening stays") << "a %) b (%x%)" << "a %) b " << QStringList{close};
}

void TestTemplateExpander::parseMessages()
{
    QFETCH(QString, snippet);
    QFETCH(QString, expected);
    QFETCH(QStringList, messages);
    ui::ScriptedPrompts prompts;
    // M and ab are stored in the default language 2. No table is made current because no row uses
    // variables.
    addMacro(QStringLiteral("M"), QStringLiteral("m"));
    addMacro(QStringLiteral("ab"), QStringLiteral("m"));
    QCOMPARE(ExpandSnippet(withRefs(snippet)), withRefs(expected));
    QCOMPARE(prompts.messages, messages);
}

void TestTemplateExpander::promptsOncePerSnippetAndPerPass()
{
    ui::ScriptedPrompts prompts;
    addMacros({"LOOP=:::REPEAT 2\n[[Name]]:[[Each]]:[[Each]]\n:::END"});
    goTo(QStringLiteral("ORDERS"));
    // NAME is answered before the loop; EACH is asked once in each pass.
    prompts.inputAnswers = {QStringLiteral("n"), QStringLiteral("e1"), QStringLiteral("e2"), QVariant(),
                            QStringLiteral("e3")};
    // Name and name reuse the answer given for NAME. The invalid QVariant answered for Gone gives
    // empty text, and the last [[Each]] lies outside the loop, so it is asked for a fifth time.
    const QString result = ExpandSnippet(withRefs(QStringLiteral("[[NAME]] [[LOOP]] [[name]] [[Gone]]|[[Each]]")));
    QCOMPARE(result, QStringLiteral("n n:e1:e1\r\nn:e2:e2 n |e3"));
    // Every unknown reference prompts with the same label.
    QCOMPARE(prompts.inputPrompts, QStringList(5, QStringLiteral("Value")));
    // A new expansion asks again.
    prompts.inputAnswers = {QStringLiteral("again")};
    QCOMPARE(ExpandSnippet(withRefs(QStringLiteral("[[NAME]]"))), QStringLiteral("again"));
}

void TestTemplateExpander::askingLoopEndsAtNo()
{
    ui::ScriptedPrompts prompts;
    // A REPEAT without a count asks after each pass. Pass 1 is followed by yes, pass 2 by yes and
    // pass 3 by no, which gives three lines and three questions.
    prompts.confirmAnswers = {true, true, false};
    addMacros({"M=:::REPEAT\n#$$rpcount.\n:::END"});
    QCOMPARE(ExpandSnippet(withRefs(QStringLiteral("[[M]]"))), QStringLiteral("#1\r\n#2\r\n#3"));
    QCOMPARE(prompts.questions, QStringList(3, QStringLiteral("Yet another loop ?")));
}

void TestTemplateExpander::macroOfAnotherLanguageIsAPrompt()
{
    ui::ScriptedPrompts prompts;
    // HEAD exists in languages 0 and 3 but not in the current language 2, so the reference is
    // handled like an unknown name and prompted for.
    addMacro(QStringLiteral("HEAD"), QStringLiteral("delphi text"), 0);
    addMacro(QStringLiteral("HEAD"), QStringLiteral("custom text"), 3);
    prompts.inputAnswers = {QStringLiteral("typed")};
    QCOMPARE(ExpandSnippet(withRefs(QStringLiteral("[[HEAD]]"))), QStringLiteral("typed"));
    QCOMPARE(prompts.inputPrompts, QStringList{QStringLiteral("Value")});
    // Language 3 stays selected for the rest of this test; the next init sets it back.
    MacrosDM->SetLanguage(3);
    QCOMPARE(ExpandSnippet(withRefs(QStringLiteral("[[HEAD]]"))), QStringLiteral("custom text"));
    // Section signs survive the repository's UTF-8 round trip.
    addMacro(QStringLiteral("INNER"), withRefs(QStringLiteral("[[HEAD]]!")), 3);
    MacrosDM->Makros->Refresh();
    QCOMPARE(ExpandSnippet(withRefs(QStringLiteral("[[INNER]]"))), QStringLiteral("custom text!"));
}

void TestTemplateExpander::variablesOutliveTheExpansion()
{
    ui::ScriptedPrompts prompts;
    // COLS leaves $$columnname. at the last column of ORDERS. LAST's counted loop does not set
    // that variable, while $$table_name. follows the current table, NOTES.
    addMacros({"COLS=:::REPEAT ALLCOL\n$$columnname.\n:::END", "LAST=:::REPEAT 1\n$$columnname. of $$table_name.\n:::END"});
    goTo(QStringLiteral("ORDERS"));
    ExpandSnippet(withRefs(QStringLiteral("[[COLS]]")));
    goTo(QStringLiteral("NOTES"));
    // The column variable keeps the value of the last pass that set it.
    QCOMPARE(ExpandSnippet(withRefs(QStringLiteral("[[LAST]]"))), QStringLiteral("CUST_A of NOTES"));
}

QTEST_GUILESS_MAIN(TestTemplateExpander)
#include "tst_templateexpander.moc"
