// The SQL editor and the snippets window, offscreen, on a real repository and target.
#include "Session.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/ScriptSplitter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBMemo.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/IncrementalSearchEdit.h"
#include "repository/DMIbMaster.h"
#include "sqltools/CodeEditorKeys.h"
#include "sqltools/DBCodeEditor.h"
#include "sqltools/DMMacros.h"
#include "sqltools/FrmSnippets.h"
#include "sqltools/FrmSqlEdit.h"
#include "sqltools/TemplateExpander.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <functional>

using namespace testsupport;

namespace {
// Schema every Session below is created with. Tests that run a syntax check later count tables in
// this target to prove the check created nothing.
const char* kTarget = "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40));\n";

// One-character string from SectionSign. Test snippets write a macro reference as "<" + S + name +
// S + ">", and expansion replaces it with that macro's text in the language shown.
const QString S = QString(SectionSign);

// Runs `action` on the next modal window of type W once it is shown.
template <class W>
void OnModal(std::function<void(W*)> action)
{
    // The timer is polled every 5 ms because the code that opens the modal window blocks in its
    // own event loop. So the action must be registered before the call or click that opens the
    // window. If another modal type is active, the timer keeps waiting.
    auto* timer = new QTimer();
    timer->setInterval(5);
    // The action is copied into the lambda, so it outlives this call. Its own by-reference
    // captures stay valid because the test's frame is blocked inside the call that showed the
    // window.
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        // The timer is stopped before the action runs. The action may open a nested modal window,
        // and its event loop would otherwise fire this timer again and run the same action twice.
        timer->stop();
        timer->deleteLater();
        action(w);
    });
    timer->start();
}

// A real mouse click at the button's centre, so the button's own clicked handling runs as it would
// for a user.
void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Types a file name into a file dialog and confirms it.
void ChooseFile(QFileDialog* dialog, const QString& path)
{
    // Relies on Qt's widget-based file dialog, whose file-name field carries this object name.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    // Calling accept through the meta-object with a name in the field selects that path and ends
    // the dialog's exec.
    QMetaObject::invokeMethod(dialog, "accept");
}

// Inserts a snippet row under the given language, opening the store first if it is closed.
// Afterwards the language previously shown is put back, so the caller's view is unchanged.
void AddSnippet(const QString& name, const QString& text, int language)
{
    if (!MacrosDM->Snippets->Active())
        MacrosDM->OpenStore();
    // New rows take the language set at Insert time, as the 'typed' row read back with snippettype
    // 3 below shows. That is why SetLanguage precedes Insert.
    const int shown = MacrosDM->Language();
    MacrosDM->SetLanguage(language);
    auto* s = MacrosDM->Snippets;
    s->Insert();
    // SNIPPET holds the name the snippets window searches by; INHALT holds the text that is
    // expanded.
    s->FieldByName(QStringLiteral("SNIPPET"))->setAsString(name);
    s->FieldByName(QStringLiteral("INHALT"))->setAsString(text);
    s->Post();
    MacrosDM->SetLanguage(shown);
}

// Same steps as AddSnippet, on the macro table. Two macros may share a name when their languages
// differ, as with WHICH below.
void AddMacro(const QString& name, const QString& text, int language)
{
    if (!MacrosDM->Makros->Active())
        MacrosDM->OpenStore();
    const int shown = MacrosDM->Language();
    MacrosDM->SetLanguage(language);
    auto* m = MacrosDM->Makros;
    m->Insert();
    m->FieldByName(QStringLiteral("MAKRO"))->setAsString(name);
    m->FieldByName(QStringLiteral("REPLACE"))->setAsString(text);
    m->Post();
    MacrosDM->SetLanguage(shown);
}

// Number of relations in the target database with exactly this name; 0 means the table does not
// exist. The name must be given as Firebird stores it, in upper case for unquoted identifiers.
int Tables(const Session& s, const char* name)
{
    return CountIn(s.targetPath, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = '%1'")
                                     .arg(QString::fromLatin1(name)));
}

// Runs a query through the repository's own connection and transaction and returns the first row's
// columns as strings. It returns an empty list when there is no row. The cursor is closed so the
// shared transaction is not left with an open statement.
QStringList RepositoryRow(const QString& sql)
{
    fb::Statement st(IbMasterDM->IBModellConnection, IbMasterDM->IbModellTransaction);
    st.prepare(sql);
    st.execute();
    QStringList row;
    if (st.fetch())
        for (int i = 0; i < st.columnCount(); ++i)
            row << st.value(i).toString();
    st.closeCursor();
    return row;
}
} // namespace

// QTest::qExec runs each private slot as a test in declaration order, and each *_data slot
// supplies the rows for the slot of the same name.
class TestSqlEditor : public QObject {
    Q_OBJECT
private slots:
    void splitLineBreaks_data();
    void splitLineBreaks();
    void errorPosition_data();
    void errorPosition();
    void reviewScriptOkAndCancel();
    void syntaxCheckOfACorrectScript();
    void syntaxErrorOnLineThree();
    void insertSnippetAtTheCaret();
    void cancellingTheSnippetsWindowInsertsNothing();
    void expansionErrorInsertsNothing();
    void languagesAndEditsInTheSnippetsWindow();
    void unpostedEditSurvivesClosingTheWindow();
    void searchLoadSaveAndPrint();
    void tabStopsAndSmartTab();
    void codeTemplatesPerLanguage();
    void screenshots();
};

// SplitLineBreaks splits each entry in place at CR LF, CR or LF. A break that ends an entry closes
// its last line and adds no empty one, while empty entries are kept. For example, "a\n\nb\n\n"
// yields a, "", b, "".
void TestSqlEditor::splitLineBreaks_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("every kind of break") << QStringList{"a\r\nb\rc\nd"} << QStringList{"a", "b", "c", "d"};
    QTest::newRow("break at the end adds nothing") << QStringList{"x\r\n", "y\n"} << QStringList{"x", "y"};
    QTest::newRow("empty entry stays") << QStringList{"a", "", "b"} << QStringList{"a", "", "b"};
    QTest::newRow("empty lines inside") << QStringList{"a\n\nb\n\n"} << QStringList{"a", "", "b", ""};
    QTest::newRow("a lone break is one empty line") << QStringList{"\r\n"} << QStringList{""};
}

void TestSqlEditor::splitLineBreaks()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    // The list is changed in place; nothing is returned.
    SplitLineBreaks(lines);
    QCOMPARE(lines, expected);
}

void TestSqlEditor::errorPosition_data()
{
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::newRow("Firebird") << QStringList{"Dynamic SQL Error", "SQL error code = -104",
                                             "Token unknown - line 3, column 7", "DEFALT"}
                              << 3 << 7;
    QTest::newRow("InterBase") << QStringList{"Token unknown - line 1, char 8"} << 1 << 8;
    QTest::newRow("At line") << QStringList{"Column unknown", "X", "At line 12, column 15"} << 12 << 15;
    QTest::newRow("no position") << QStringList{"unsuccessful metadata update", "CREATE TABLE X failed",
                                                "Specified domain or source column INTEGR does not exist"}
                                 << 0 << 0;
    QTest::newRow("line without column") << QStringList{"problem in line 4, somewhere"} << 4 << 0;
}

void TestSqlEditor::errorPosition()
{
    QFETCH(QStringList, messages);
    QFETCH(int, line);
    QFETCH(int, column);
    // Both start at -1, so the (0, 0) rows prove the function writes both outputs even when no
    // position is found.
    int l = -1;
    int c = -1;
    FindErrorPosition(messages, l, c);
    QCOMPARE(l, line);
    QCOMPARE(c, column);
}

// ReviewScript shows the list modally in the editor. BitBtn2 returns -1 and leaves the list
// untouched even after edits. BitBtn1 returns 1 and writes the editor's lines back, split at
// embedded breaks.
void TestSqlEditor::reviewScriptOkAndCancel()
{
    ui::ScriptedPrompts prompts;
    const QStringList original{QStringLiteral("SELECT 1"), QStringLiteral("FROM RDB$DATABASE;\r\nCOMMIT;")};
    QStringList lines = original;
    QStringList shown;
    // Registered before ReviewScript, which blocks until the editor closes.
    OnModal<TSqlEditFrm>([&](TSqlEditFrm* editor) {
        shown = editor->Lines();
        editor->SqlMemo->append(QStringLiteral("\n-- changed"));
        Click(editor->BitBtn2);
    });
    QCOMPARE(ReviewScript(&lines), -1);
    QCOMPARE(lines, original);
    // An entry with an embedded break is shown as two lines.
    QCOMPARE(shown, (QStringList{QStringLiteral("SELECT 1"), QStringLiteral("FROM RDB$DATABASE;"),
                                 QStringLiteral("COMMIT;")}));
    // The global editor pointer is cleared once the modal editor has closed.
    QVERIFY(!SqlEditFrm);

    bool panelHidden = false;
    OnModal<TSqlEditFrm>([&](TSqlEditFrm* editor) {
        panelHidden = editor->ErrorPanel->isHidden();
        editor->SqlMemo->append(QStringLiteral("\n-- changed"));
        Click(editor->BitBtn1);
    });
    // After BitBtn1, the entry "FROM RDB$DATABASE;\r\nCOMMIT;" comes back as two lines, and the
    // appended comment as a fourth.
    QCOMPARE(ReviewScript(&lines), 1);
    QVERIFY(panelHidden);
    QCOMPARE(lines, (QStringList{QStringLiteral("SELECT 1"), QStringLiteral("FROM RDB$DATABASE;"),
                                 QStringLiteral("COMMIT;"), QStringLiteral("-- changed")}));
    // No list: an empty one is shown.
    OnModal<TSqlEditFrm>([&](TSqlEditFrm* editor) {
        shown = editor->Lines();
        Click(editor->BitBtn1);
    });
    // With no list, the editor opens empty, and BitBtn1 still returns 1.
    QCOMPARE(ReviewScript(nullptr), 1);
    QVERIFY(shown.isEmpty());
}

// SpeedButton3 checks the script against the target without applying it. CHECKED still does not
// exist afterwards, and a correct script leaves the error panel hidden and raises no message.
void TestSqlEditor::syntaxCheckOfACorrectScript()
{
    Session s(QString::fromLatin1(kTarget));
    ui::ScriptedPrompts prompts;
    QStringList lines{QStringLiteral("CREATE TABLE CHECKED (ID INTEGER);"),
                      QStringLiteral("CREATE INDEX IX_CHECKED ON CHECKED (ID);")};
    bool panelShown = true;
    OnModal<TSqlEditFrm>([&](TSqlEditFrm* editor) {
        Click(editor->SpeedButton3);
        panelShown = editor->ErrorPanel->isVisible();
        Click(editor->BitBtn1);
    });
    QCOMPARE(ReviewScript(&lines), 1);
    QVERIFY(!panelShown);
    QVERIFY(!ScriptErrorToEditor);
    // The check did not leave the table behind, so the DDL was not committed.
    QCOMPARE(Tables(s, "CHECKED"), 0);
    QCOMPARE(prompts.messages, QStringList());
}

void TestSqlEditor::syntaxErrorOnLineThree()
{
    Session s(QString::fromLatin1(kTarget));
    ui::ScriptedPrompts prompts;
    const QString bad = QStringLiteral("  NAME VARCHAR(10) DEFALT 'x');");
    QStringList lines{QStringLiteral("CREATE TABLE T1 (ID INTEGER);"), QStringLiteral("CREATE TABLE T2 (ID INTEGER,"),
                      bad};
    bool panelShown = false;
    bool panelHiddenAfterFix = false;
    int line = -1;
    int index = -1;
    QString errorText;
    QString sqlText;
    OnModal<TSqlEditFrm>([&](TSqlEditFrm* editor) {
        // The caret starts at the top, so moving it to the error is observable.
        editor->SqlMemo->setCursorPosition(0, 0);
        Click(editor->SpeedButton3);
        panelShown = editor->ErrorPanel->isVisible();
        editor->SqlMemo->getCursorPosition(&line, &index);
        errorText = editor->ErrorMsg->toPlainText();
        sqlText = editor->SqlMessage->toPlainText();
        // Mended, the next check hides the panel again.
        editor->SqlMemo->setText(editor->SqlMemo->text().replace(QStringLiteral("DEFALT"), QStringLiteral("DEFAULT")));
        Click(editor->SpeedButton3);
        panelHiddenAfterFix = editor->ErrorPanel->isHidden();
        Click(editor->BitBtn2);
    });
    // BitBtn2 closes the editor, so the three lines stay as given and T1 is never created.
    QCOMPARE(ReviewScript(&lines), -1);
    QVERIFY(panelShown);
    QVERIFY2(errorText.contains(QStringLiteral("line 3, column 20")), qPrintable(errorText));
    QCOMPARE(sqlText, QStringLiteral("Invalid token"));
    // The caret stands before the reported character, DEFALT.
    QCOMPARE(line, 2);
    QCOMPARE(index, bad.indexOf(QStringLiteral("DEFALT")));
    QVERIFY(panelHiddenAfterFix);
    QVERIFY(!ScriptErrorToEditor);
    QCOMPARE(Tables(s, "T1"), 0);
    QCOMPARE(prompts.messages, QStringList());
}

void TestSqlEditor::insertSnippetAtTheCaret()
{
    Session s(QString::fromLatin1(kTarget));
    ui::ScriptedPrompts prompts;
    // The macro uses the same language, 2, as the snippets, so the reference resolves.
    AddMacro(QStringLiteral("WHO"), QStringLiteral("macro"), 2);
    AddSnippet(QStringLiteral("another"), QStringLiteral("not this one"), 2);
    AddSnippet(QStringLiteral("insert me"), QStringLiteral("first\r\nsecond <") + S + QStringLiteral("WHO") + S
                   + QStringLiteral(">\r\n"),
               2);
    QStringList lines{QStringLiteral("SELECT 1"), QStringLiteral("FROM RDB$DATABASE;")};
    int line = -1;
    int index = -1;
    OnModal<TSqlEditFrm>([&](TSqlEditFrm* editor) {
        editor->SqlMemo->setCursorPosition(0, 7);
        // Registered before SpeedButton6, which opens the snippets window while the editor's own
        // modal loop runs. The typed "INS" finds "insert me" although its name is lower case.
        OnModal<TSnippetFrm>([](TSnippetFrm* window) {
            QTest::keyClicks(window->SearchSnippet, QStringLiteral("INS"));
            Click(window->OKBtn);
        });
        Click(editor->SpeedButton6);
        editor->SqlMemo->getCursorPosition(&line, &index);
        Click(editor->BitBtn1);
    });
    QCOMPARE(ReviewScript(&lines), 1);
    QCOMPARE(lines, (QStringList{QStringLiteral("SELECT first"), QStringLiteral("second macro"), QStringLiteral("1"),
                                 QStringLiteral("FROM RDB$DATABASE;")}));
    QCOMPARE(line, 2);
    QCOMPARE(index, 0);
    QCOMPARE(prompts.messages, QStringList());
}

// The snippet references ASK. Cancel returns before any expansion, so nothing is asked for and the
// editor line is unchanged.
void TestSqlEditor::cancellingTheSnippetsWindowInsertsNothing()
{
    Session s(QString::fromLatin1(kTarget));
    ui::ScriptedPrompts prompts;
    AddSnippet(QStringLiteral("asks"), QStringLiteral("value <") + S + QStringLiteral("ASK") + S + QStringLiteral(">"), 2);
    QStringList lines{QStringLiteral("SELECT 1 FROM RDB$DATABASE;")};
    OnModal<TSqlEditFrm>([&](TSqlEditFrm* editor) {
        editor->SqlMemo->setCursorPosition(0, 7);
        OnModal<TSnippetFrm>([](TSnippetFrm* window) { Click(window->CancelBtn); });
        Click(editor->SpeedButton6);
        Click(editor->BitBtn1);
    });
    QCOMPARE(ReviewScript(&lines), 1);
    QCOMPARE(lines, QStringList{QStringLiteral("SELECT 1 FROM RDB$DATABASE;")});
    QVERIFY(prompts.inputPrompts.isEmpty()); // nothing was expanded
    QVERIFY(!MacrosDM->Snippets->Active());  // the window closed the store
}

// The macro ends a sequence with ":::END" that never started. Expansion reports the message
// exactly as compared, including its leading blank, and inserts nothing. LoopDepth is back at -1
// afterwards, so a later expansion does not start inside a broken loop.
void TestSqlEditor::expansionErrorInsertsNothing()
{
    Session s(QString::fromLatin1(kTarget));
    ui::ScriptedPrompts prompts;
    AddMacro(QStringLiteral("BAD"), QStringLiteral("x\n:::END"), 2);
    AddSnippet(QStringLiteral("bad"), QStringLiteral("<") + S + QStringLiteral("BAD") + S + QStringLiteral(">"), 2);
    QStringList lines{QStringLiteral("SELECT 1 FROM RDB$DATABASE;")};
    OnModal<TSqlEditFrm>([&](TSqlEditFrm* editor) {
        // OK is clicked without searching, so the row the window opens on is the one expanded.
        OnModal<TSnippetFrm>([](TSnippetFrm* window) { Click(window->OKBtn); });
        Click(editor->SpeedButton6);
        Click(editor->BitBtn1);
    });
    QCOMPARE(ReviewScript(&lines), 1);
    QCOMPARE(lines, QStringList{QStringLiteral("SELECT 1 FROM RDB$DATABASE;")});
    QCOMPARE(prompts.messages, QStringList{QStringLiteral(" Replace Sequence ends before it starts")});
    QCOMPARE(LoopDepth, -1);
}

// The window opens on language 2 and lists only that language's snippets: two SQL rows, then one
// custom row after button 3. The macro sheet follows the chosen language too. ShowSnippets returns
// the expanded text, and WHICH resolves to the language-3 macro.
void TestSqlEditor::languagesAndEditsInTheSnippetsWindow()
{
    Session s(QString::fromLatin1(kTarget));
    ui::ScriptedPrompts prompts;
    AddMacro(QStringLiteral("WHICH"), QStringLiteral("sql macro"), 2);
    AddMacro(QStringLiteral("WHICH"), QStringLiteral("custom macro"), 3);
    AddSnippet(QStringLiteral("sql one"), QStringLiteral("s"), 2);
    AddSnippet(QStringLiteral("sql two"), QStringLiteral("s"), 2);
    AddSnippet(QStringLiteral("custom"), QStringLiteral("<") + S + QStringLiteral("WHICH") + S + QStringLiteral(">"), 3);
    int startItem = -1;
    int sqlRows = -1;
    int customRows = -1;
    QString macroShown;
    bool located = false;
    OnModal<TSnippetFrm>([&](TSnippetFrm* window) {
        startItem = window->ItemIndex();
        sqlRows = window->SnippetGrid->model()->rowCount();
        window->SnippetSelectorItems->button(3)->click();
        customRows = window->SnippetGrid->model()->rowCount();
        window->PageControl->setCurrentWidget(window->MacroSheet);
        macroShown = window->MakroMemo->text();
        // A new snippet, typed in and posted through the navigator, keeps the language shown.
        window->PageControl->setCurrentWidget(window->SnippetSheet);
        window->SnippetNavigator->doAction(widgets::DBNavigator::Button::Insert);
        QTest::keyClicks(window->SnippetName, QStringLiteral("typed"));
        window->SnippetMemo->setText(QStringLiteral("select 2"));
        window->DescriptionMemo->setPlainText(QStringLiteral("what it does"));
        window->SnippetNavigator->doAction(widgets::DBNavigator::Button::Post);
        // Searching after the post moves the current row to "custom", the snippet OK then expands.
        QTest::keyClicks(window->SearchSnippet, QStringLiteral("cust"));
        located = window->SnippetName->text() == QLatin1String("custom");
        Click(window->OKBtn);
    });
    // References find the macros of the language shown.
    QCOMPARE(ShowSnippets(), QStringLiteral("custom macro"));
    QVERIFY(located);
    QCOMPARE(startItem, 2);
    QCOMPARE(sqlRows, 2);
    QCOMPARE(customRows, 1);
    QCOMPARE(macroShown, QStringLiteral("custom macro"));
    QCOMPARE(RepositoryRow(QStringLiteral("select snippettype, inhalt, description from snippets where snippet = 'typed'")),
             (QStringList{QStringLiteral("3"), QStringLiteral("select 2"), QStringLiteral("what it does")}));
    QCOMPARE(prompts.messages, QStringList());
}

// Cancel makes ShowSnippets return an empty string. Still, the row inserted through the navigator
// and not posted is written, with the default language 2.
void TestSqlEditor::unpostedEditSurvivesClosingTheWindow()
{
    Session s(QString::fromLatin1(kTarget));
    ui::ScriptedPrompts prompts;
    OnModal<TSnippetFrm>([&](TSnippetFrm* window) {
        window->SnippetNavigator->doAction(widgets::DBNavigator::Button::Insert);
        QTest::keyClicks(window->SnippetName, QStringLiteral("unposted"));
        window->SnippetMemo->setText(QStringLiteral("select 3"));
        Click(window->CancelBtn); // closing is not losing what was typed
    });
    QCOMPARE(ShowSnippets(), QString());
    QCOMPARE(RepositoryRow(QStringLiteral("select snippettype, inhalt from snippets where snippet = 'unposted'")),
             (QStringList{QStringLiteral("2"), QStringLiteral("select 3")}));
    QCOMPARE(prompts.messages, QStringList());
}

// Covers search, save, load, a failed load and PDF printing. Exactly two messages are expected:
// one for the failed search and one for the unreadable file.
void TestSqlEditor::searchLoadSaveAndPrint()
{
    ui::ScriptedPrompts prompts;
    TempFolder folder;
    const QString file = folder.file(QStringLiteral("script.sql"));
    const QString pdf = folder.file(QStringLiteral("printed.pdf"));
    // It opens, but reading it fails.
    const QString unreadable = QStringLiteral("/proc/self/mem");
    // The third line has non-ASCII characters, so the comparison after the save and load also
    // covers the file's encoding.
    QStringList lines{QStringLiteral("SELECT NAME"), QStringLiteral("FROM CUSTOMER;"), QStringLiteral("-- ä §")};
    int foundLine = -1;
    QString found;
    QStringList loaded;
    OnModal<TSqlEditFrm>([&](TSqlEditFrm* editor) {
        OnModal<TSearchDialog>([](TSearchDialog* search) {
            search->SearchText->setText(QStringLiteral("customer"));
            Click(search->OKButton);
        });
        Click(editor->Search);
        found = editor->SqlMemo->selectedText();
        int index = 0;
        editor->SqlMemo->getCursorPosition(&foundLine, &index);
        OnModal<TSearchDialog>([](TSearchDialog* search) {
            search->SearchText->setText(QStringLiteral("nowhere"));
            Click(search->OKButton);
        });
        Click(editor->Search);

        OnModal<QFileDialog>([&](QFileDialog* dialog) {
            ChooseFile(dialog, file);
        });
        Click(editor->SpeedButton2);
        // Clearing first proves that the loaded lines come from the file.
        editor->SqlMemo->clear();
        OnModal<QFileDialog>([&](QFileDialog* dialog) {
            ChooseFile(dialog, file);
        });
        Click(editor->SpeedButton1);
        loaded = editor->Lines();
        // A file that cannot be read: the platform's message, the text stays.
        OnModal<QFileDialog>([&](QFileDialog* dialog) {
            ChooseFile(dialog, unreadable);
        });
        Click(editor->SpeedButton1);

        // The printer writes a PDF to a file, so no printer device is needed offscreen.
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        editor->PrintTo(printer, false);
        Click(editor->BitBtn2);
    });
    // BitBtn2 leaves the list unchanged, so loaded can be compared with it directly.
    QCOMPARE(ReviewScript(&lines), -1);
    QCOMPARE(found, QStringLiteral("CUSTOMER"));
    QCOMPARE(foundLine, 1);
    QCOMPARE(loaded, lines);
    QCOMPARE(prompts.messages.size(), 2);
    QCOMPARE(prompts.messages.at(0), QStringLiteral("Search string 'nowhere' not found"));
    QVERIFY2(prompts.messages.at(1).contains(unreadable), qPrintable(prompts.messages.at(1)));
    QVERIFY(QFileInfo(pdf).size() > 0);
}

// The editor is shown directly rather than modally, and the test waits until it is exposed so key
// events reach it. The line lambda strips the end-of-line characters that QsciScintilla::text(n)
// includes.
void TestSqlEditor::tabStopsAndSmartTab()
{
    TSqlEditFrm editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QsciScintilla* memo = editor.SqlMemo;
    auto line = [memo](int n) {
        QString text = memo->text(n);
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        return text;
    };
    TCodeEditorKeys* keys = EditorKeys(memo);
    // Stops are 1-based columns and nextTabStop works on 0-based ones. So 0 goes to 8 and 8 to 16.
    // Past 17, stops come every 8: 16 goes to 24, and 30 goes to 32.
    QCOMPARE(keys->tabStops(), (QList<int>{9, 17}));
    QVERIFY(keys->smartTab());
    QVERIFY(memo->autoIndent());
    QVERIFY(memo->backspaceUnindents());
    QCOMPARE(memo->tabWidth(), 8);
    QVERIFY(keys->templates().isEmpty()); // no code templates in the SQL editor
    // Stops at columns 9 and 17, then every 8.
    QCOMPARE(keys->nextTabStop(0), 8);
    QCOMPARE(keys->nextTabStop(8), 16);
    QCOMPARE(keys->nextTabStop(16), 24);
    QCOMPARE(keys->nextTabStop(30), 32);
    // Parsing keeps 5 and 9 and drops both "x" and the 3 after it.
    QCOMPARE(ParseTabStops(QStringLiteral("5, 9,x,3")), (QList<int>{5, 9}));

    // A first line without a line above: Tab types a tab to the next stop.
    memo->setFocus();
    memo->clear();
    QTest::keyClicks(memo, QStringLiteral("select"));
    // "select" is six characters and there is no line above, so Tab inserts a real tab character
    // reaching column 8.
    QTest::keyClick(memo, Qt::Key_Tab);
    QTest::keyClicks(memo, QStringLiteral("NAME,  ID"));
    QCOMPARE(line(0), QStringLiteral("select\tNAME,  ID"));
    // Smart: under the next word of the line above, by blanks.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClick(memo, Qt::Key_Tab);
    QTest::keyClicks(memo, QStringLiteral("a"));
    QTest::keyClick(memo, Qt::Key_Tab);
    QTest::keyClicks(memo, QStringLiteral("b"));
    QCOMPARE(line(1), QStringLiteral("        a      b"));
    // Past the last word of the line above: the next tab stop again.
    QTest::keyClick(memo, Qt::Key_Tab);
    QCOMPARE(line(1), QStringLiteral("        a      b\t"));
    // Auto indent: a new line starts where the one before started.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("c"));
    QCOMPARE(memo->indentation(2), 8);
    QCOMPARE(line(2).trimmed(), QStringLiteral("c"));
}

// For each of the four languages, the test collects the snippet editor's template names and the
// lexer name. The macro editor must offer the same number of templates. Only languages 0 (Pascal)
// and 1 (C++) have templates.
void TestSqlEditor::codeTemplatesPerLanguage()
{
    Session s(QString::fromLatin1(kTarget));
    ui::ScriptedPrompts prompts;
    QStringList offered[4];
    QString lexers[4];
    QString expanded;
    bool listShown = false;
    OnModal<TSnippetFrm>([&](TSnippetFrm* window) {
        for (int language = 0; language < 4; ++language) {
            window->SnippetSelectorItems->button(language)->click();
            for (const TCodeTemplate& t : EditorKeys(window->SnippetMemo)->templates())
                offered[language] << t.name;
            QCOMPARE(EditorKeys(window->MakroMemo)->templates().size(), offered[language].size());
            lexers[language] = QString::fromLatin1(window->SnippetMemo->lexer()->language());
        }
        // Delphi: "forb" and Ctrl+J, indented like its line, the caret where the bound goes.
        window->SnippetSelectorItems->button(0)->click();
        window->SnippetNavigator->doAction(widgets::DBNavigator::Button::Insert);
        QTest::keyClicks(window->SnippetName, QStringLiteral("loop"));
        QsciScintilla* memo = window->SnippetMemo;
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("  forb"));
        QTest::keyClick(memo, Qt::Key_J, Qt::ControlModifier);
        QTest::keyClicks(memo, QStringLiteral("Count"));
        expanded = memo->text();
        // A word that names no template: the templates are offered in a list.
        QTest::keyClick(memo, Qt::Key_End);
        // No template is named "tr", so Ctrl+J opens the list of templates instead.
        QTest::keyClicks(memo, QStringLiteral(" tr"));
        QTest::keyClick(memo, Qt::Key_J, Qt::ControlModifier);
        listShown = memo->isListActive();
        memo->cancelList();
        // The navigator cancels the insert first, so unlike the unposted test, closing the window
        // stores nothing.
        window->SnippetNavigator->doAction(widgets::DBNavigator::Button::Cancel);
        Click(window->CancelBtn);
    });
    QCOMPARE(ShowSnippets(), QString());
    QVERIFY(offered[0].contains(QStringLiteral("forb")));
    QVERIFY(offered[1].contains(QStringLiteral("for")));
    QVERIFY(offered[2].isEmpty());
    QVERIFY(offered[3].isEmpty());
    QCOMPARE(lexers[0], QStringLiteral("Pascal"));
    QCOMPARE(lexers[1], QStringLiteral("C++"));
    QCOMPARE(lexers[2], QStringLiteral("SQL"));
    QCOMPARE(expanded, QStringLiteral("  for I := 0 to Count - 1 do\n  begin\n  \n  end;"));
    QVERIFY(listShown);
}

// Runs only when the environment variable names a folder. The script has "NOT NUL" on purpose, so
// the check fills the error panel for the picture. The 50 ms waits let the widgets paint before
// grab.
void TestSqlEditor::screenshots()
{
    // Pictures for the documentation, only when asked for.
    const QString folder = qEnvironmentVariable("RELVANE_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("RELVANE_SCREENSHOTS names no folder");
    Session s(QString::fromLatin1(kTarget));
    ui::ScriptedPrompts prompts;
    AddMacro(QStringLiteral("COLUMNS"), QStringLiteral(":::REPEAT ALLCOL\n  $$columnname.,\n:::END"), 2);
    AddSnippet(QStringLiteral("select all columns"),
               QStringLiteral("SELECT\n<") + S + QStringLiteral("COLUMNS") + S + QStringLiteral(">\nFROM <") + S
                   + QStringLiteral("TABLE") + S + QStringLiteral(">;"),
               2);
    AddSnippet(QStringLiteral("count rows"), QStringLiteral("SELECT COUNT(*) FROM $$table_name.;"), 2);
    QStringList lines{QStringLiteral("CREATE TABLE ORDERS ("), QStringLiteral("  ID INTEGER NOT NULL,"),
                      QStringLiteral("  CUSTOMER_ID INTEGER NOT NUL,"), QStringLiteral("  CONSTRAINT PK_ORDERS PRIMARY KEY (ID)"),
                      QStringLiteral(");")};
    OnModal<TSqlEditFrm>([&](TSqlEditFrm* editor) {
        Click(editor->SpeedButton3);
        QTest::qWait(50);
        editor->grab().save(folder + QStringLiteral("/sqleditor.png"));
        OnModal<TSnippetFrm>([&](TSnippetFrm* window) {
            QTest::qWait(50);
            window->grab().save(folder + QStringLiteral("/snippets.png"));
            window->PageControl->setCurrentWidget(window->MacroSheet);
            QTest::qWait(50);
            window->grab().save(folder + QStringLiteral("/snippets-macros.png"));
            Click(window->CancelBtn);
        });
        Click(editor->SpeedButton6);
        Click(editor->BitBtn2);
    });
    // The result does not matter here; the test exists only for the pictures it saves.
    ReviewScript(&lines);
}

// The application object must exist before any widget is created. The moc file is included at the
// end because the Q_OBJECT test class is defined in this .cpp.
int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
    TestSqlEditor test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sqleditor.moc"
