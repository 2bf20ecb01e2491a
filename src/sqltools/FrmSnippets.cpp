/*
 * Builds a modal dialog over the snippet and macro tables of the MacrosDM store: a row of language
 * buttons, then one tab per table, each with a search box, a name edit, a navigator, a name list
 * and a code editor bound to the current record. The constructor builds the widgets and one lexer
 * per language for each editor, then FormCreate opens the store and applies language 2. A click on
 * a language button switches the store language, the lexers and the templates through
 * SnippetSelectorClick. The destructor's FormDestroy settles the open tables and closes the store.
 * ShowSnippets runs the dialog and, on OK, expands the current snippet's INHALT text while the
 * store is still open.
 */
#include "FrmSnippets.h"

#include "CodeEditorKeys.h"
#include "DBCodeEditor.h"
#include "DMMacros.h"
#include "TemplateExpander.h"
#include "platform/data/FieldAccess.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBMemo.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DialogKit.h"
#include "platform/widgets/IncrementalSearchEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexersql.h>

namespace {

// Maps a language index to a new lexer owned by owner: 0 gives Pascal, 1 gives C++, and every
// other value, 2 and 3 among them, gives SQL.
QsciLexer* LexerFor(int language, QObject* owner)
{
    switch (language) {
    case 0: return new QsciLexerPascal(owner);
    case 1: return new QsciLexerCPP(owner);
    default: return new QsciLexerSQL(owner);
    }
}

widgets::DBNavigator* Navigator(data::TDataSource* source, const char* name, QWidget* parent)
{
    auto* nav = new widgets::DBNavigator(parent);
    nav->setObjectName(QString::fromLatin1(name));
    nav->setDataSource(source);
    return nav;
}

// The editor shows and edits the named field of the source's current record.
DBCodeEditor* CodeEditor(data::TDataSource* source, const QString& field, const char* name, QWidget* parent)
{
    auto* editor = new DBCodeEditor(parent);
    editor->setObjectName(QString::fromLatin1(name));
    editor->setDataSource(source);
    editor->setDataField(field);
    return editor;
}

// Label and search box, label and name box in one row.
QGridLayout* NameRow(QLabel* searchLabel, QWidget* search, QLabel* nameLabel, QWidget* name)
{
    // Row 0 holds both labels and row 1 both inputs; equal stretch on both columns splits the
    // width evenly between the search box and the name box.
    auto* row = new QGridLayout();
    row->addWidget(searchLabel, 0, 0);
    row->addWidget(search, 1, 0);
    row->addWidget(nameLabel, 0, 1);
    row->addWidget(name, 1, 1);
    row->setColumnStretch(0, 1);
    row->setColumnStretch(1, 1);
    row->setVerticalSpacing(2);
    return row;
}

// A page of named texts: search box and name box, navigator, and the list of
// names beside what the caller puts into `split`. `kind` makes the object names
// ("Search<kind>", "<kind>Name", "<kind>Grid", ...).
struct NamePage {
    QWidget* sheet;
    QLabel* searchLabel;
    widgets::IncrementalSearchEdit* search;
    QLabel* nameLabel;
    widgets::DBEdit* name;
    widgets::DBNavigator* navigator;
    widgets::DBGrid* grid;
    QSplitter* split;
};

NamePage BuildNamePage(data::TDataSource* source, const QString& field, const QString& kind, const char* sheetName,
                       const QString& searchCaption, const QString& nameCaption, QWidget* parent)
{
    // Value-initialised, so every pointer stays null until it is set below.
    NamePage p{};
    // Fills kind into a pattern and returns Latin-1 bytes; e.g. kind "Makro" and "%1Grid" give
    // "MakroGrid". Each call yields a temporary QByteArray whose constData() lives only until the
    // end of the statement that uses it.
    const auto name = [&](const QString& pattern) { return pattern.arg(kind).toLatin1(); };
    p.sheet = new QWidget(parent);
    p.sheet->setObjectName(QString::fromLatin1(sheetName));
    auto* layout = new QVBoxLayout(p.sheet);
    p.searchLabel = widgets::Label(p.sheet, searchCaption, nullptr, name(QStringLiteral("Search%1Label")).constData());
    p.search = new widgets::IncrementalSearchEdit(p.sheet);
    p.search->setObjectName(QStringLiteral("Search%1").arg(kind));
    p.search->setDataSource(source);
    // The search box and the name box work on the same field of the same source.
    p.search->setSearchField(field);
    p.nameLabel = widgets::Label(p.sheet, nameCaption, nullptr, name(QStringLiteral("%1NameLabel")).constData());
    p.name = new widgets::DBEdit(p.sheet);
    p.name->setObjectName(QStringLiteral("%1Name").arg(kind));
    p.name->setDataSource(source);
    p.name->setDataField(field);
    // Each label is linked to the input below it as its buddy.
    p.searchLabel->setBuddy(p.search);
    p.nameLabel->setBuddy(p.name);
    layout->addLayout(NameRow(p.searchLabel, p.search, p.nameLabel, p.name));
    p.navigator = Navigator(source, name(QStringLiteral("%1Navigator")).constData(), p.sheet);
    layout->addWidget(p.navigator, 0, Qt::AlignLeft);
    p.split = new QSplitter(Qt::Horizontal, p.sheet);
    // The grid goes into the split first, so it is pane 0 and whatever the caller adds becomes
    // pane 1, the pane the constructor gives stretch factor 1.
    p.grid = widgets::MakeGrid(p.split, name(QStringLiteral("%1Grid")).constData(), source,
                              {widgets::GridColumn::Text(field, field, 24, true)}, widgets::GridUse::List);
    p.split->addWidget(p.grid);
    layout->addWidget(p.split, 1);
    // Only pointers are returned; every widget has p.sheet or one of its descendants as parent, so
    // the sheet owns them all.
    return p;
}

} // namespace

TSnippetFrm::TSnippetFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SnippetFrm"));
    setWindowTitle(QStringLiteral("Code Snippets"));
    setModal(true);
    resize(640, 520);
    auto* layout = new QVBoxLayout(this);

    SnippetSelector = new QGroupBox(QStringLiteral("Show"), this);
    SnippetSelector->setObjectName(QStringLiteral("SnippetSelector"));
    SnippetSelectorItems = new QButtonGroup(SnippetSelector);
    auto* languages = new QGridLayout(SnippetSelector);
    // One radio button per entry of TMacrosDM::LanguageNames, with button id equal to its index,
    // so checkedId() is directly the language index passed to SetLanguage and used to index the
    // lexer arrays.
    for (int i = 0; i < TMacrosDM::LanguageNames.size(); ++i) {
        auto* item = new QRadioButton(TMacrosDM::LanguageNames[i], SnippetSelector);
        item->setObjectName(QStringLiteral("SnippetSelectorItem%1").arg(i));
        SnippetSelectorItems->addButton(item, i);
        languages->addWidget(item, 0, i);
    }
    layout->addWidget(SnippetSelector);

    auto* store = MacrosDM;
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // Search box, name edit and list work on the SNIPPET field of SnippetSrc; the code editor
    // shows INHALT and the description tab DESCRIPTION of the same record.
    const NamePage snippetPage = BuildNamePage(store->SnippetSrc, QStringLiteral("SNIPPET"), QStringLiteral("Snippet"),
                                               "SnippetSheet", QStringLiteral("Search Snippet Name"),
                                               QStringLiteral("Name"), PageControl);
    SnippetSheet = snippetPage.sheet;
    SearchSnippetLabel = snippetPage.searchLabel;
    SearchSnippet = snippetPage.search;
    SnippetNameLabel = snippetPage.nameLabel;
    SnippetName = snippetPage.name;
    SnippetNavigator = snippetPage.navigator;
    SnippetGrid = snippetPage.grid;
    // Created with the split as parent, then added as its second pane beside the grid.
    SnippetPages = new QTabWidget(snippetPage.split);
    SnippetPages->setObjectName(QStringLiteral("SnippetPages"));
    SnippetMemo = CodeEditor(store->SnippetSrc, QStringLiteral("INHALT"), "SnippetMemo", SnippetPages);
    SnippetPages->addTab(SnippetMemo, QStringLiteral("Snippet"));
    DescriptionMemo = new widgets::DBMemo(SnippetPages);
    DescriptionMemo->setObjectName(QStringLiteral("DescriptionMemo"));
    DescriptionMemo->setDataSource(store->SnippetSrc);
    DescriptionMemo->setDataField(QStringLiteral("DESCRIPTION"));
    SnippetPages->addTab(DescriptionMemo, QStringLiteral("Description"));
    snippetPage.split->addWidget(SnippetPages);
    snippetPage.split->setStretchFactor(1, 1);
    // The list pane starts at 180 pixels and the editor pane at 420; on resize only the editor
    // pane grows, since only it has a stretch factor.
    snippetPage.split->setSizes({180, 420});
    PageControl->addTab(SnippetSheet, QStringLiteral("Snippets"));

    const NamePage macroPage = BuildNamePage(store->MakroSrc, QStringLiteral("MAKRO"), QStringLiteral("Makro"),
                                             "MacroSheet", QStringLiteral("Search Makro"), QStringLiteral("Macroname"),
                                             PageControl);
    MacroSheet = macroPage.sheet;
    SearchMakroLabel = macroPage.searchLabel;
    SearchMakro = macroPage.search;
    MakroNameLabel = macroPage.nameLabel;
    MakroName = macroPage.name;
    MakroNavigator = macroPage.navigator;
    MakroGrid = macroPage.grid;
    // On the macro page, names come from MAKRO and the editor edits REPLACE of the current macro
    // record.
    MakroMemo = CodeEditor(store->MakroSrc, QStringLiteral("REPLACE"), "MakroMemo", macroPage.split);
    macroPage.split->addWidget(MakroMemo);
    macroPage.split->setStretchFactor(1, 1);
    macroPage.split->setSizes({180, 420});
    PageControl->addTab(MacroSheet, QStringLiteral("Macros"));
    layout->addWidget(PageControl, 1);

    // Enter in the code editors is a line break, not OK.
    const widgets::ButtonRow buttons =
        widgets::MakeButtonRow(this, {.ok = "OKBtn", .cancel = "CancelBtn", .help = "HelpBtn", .okDefault = false});
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    HelpBtn = buttons.help;
    layout->addLayout(buttons.layout);

    // idClicked fires on user clicks but not on setChecked, so setItemIndex never runs
    // SnippetSelectorClick.
    connect(SnippetSelectorItems, &QButtonGroup::idClicked, this, [this] { SnippetSelectorClick(); });

    // Each editor gets its own lexer for every language, owned by this dialog; FormCreate and
    // SnippetSelectorClick only switch between them.
    for (int i = 0; i < 4; ++i) {
        m_macroLexers[i] = LexerFor(i, this);
        m_snippetLexers[i] = LexerFor(i, this);
    }
    // Runs last because it indexes the lexer arrays filled just above and uses both editors.
    FormCreate();
}

TSnippetFrm::~TSnippetFrm()
{
    // Runs while every child widget still exists, so the tables are settled and the store closed
    // before any editor is deleted.
    FormDestroy();
    // The editors go before the lexers they use.
    delete SnippetMemo;
    delete MakroMemo;
}

// checkedId() gives -1 when no button is checked.
int TSnippetFrm::ItemIndex() const { return SnippetSelectorItems->checkedId(); }

void TSnippetFrm::setItemIndex(int index)
{
    // button() gives null for an id no button has, so an out-of-range index leaves the selection
    // unchanged.
    if (QAbstractButton* b = SnippetSelectorItems->button(index))
        b->setChecked(true);
}

void TSnippetFrm::FormCreate()
{
    // The store is opened before its language is set. Because setItemIndex checks button 2 without
    // emitting idClicked, the lexers and templates for language 2 are applied here directly, in
    // the same steps SnippetSelectorClick takes.
    MacrosDM->OpenStore();
    MacrosDM->SetLanguage(2);
    setItemIndex(2);
    MakroMemo->setLexer(m_macroLexers[2]);
    SetUpCodeEditor(MakroMemo, false);
    SnippetMemo->setLexer(m_snippetLexers[2]);
    SetUpCodeEditor(SnippetMemo, false);
    EditorKeys(MakroMemo)->setTemplates(TemplatesForLanguage(2));
    EditorKeys(SnippetMemo)->setTemplates(TemplatesForLanguage(2));
}

void TSnippetFrm::FormDestroy()
{
    // A null MacrosDM leaves nothing to settle or close.
    if (!MacrosDM)
        return;
    // A snippet or macro typed but not posted yet is kept like every other edit here.
    for (data::TDataSet* ds : {static_cast<data::TDataSet*>(MacrosDM->Snippets), static_cast<data::TDataSet*>(MacrosDM->Makros)}) {
        // Each table is handled on its own and an error is shown rather than thrown, so a failure
        // on Snippets still lets Makros be settled and the store be closed.
        try {
            if (ds->Active())
                ds->CheckBrowseMode();
        } catch (const std::exception& error) {
            ui::ShowException(error);
        }
    }
    MacrosDM->CloseStore();
}

void TSnippetFrm::SnippetSelectorClick()
{
    // -1 when no button is checked; nothing changes then.
    const int item = ItemIndex();
    if (item < 0)
        return;
    // The store language is switched first; then each editor gets its own lexer for item, and
    // SetUpCodeEditor runs again after the lexer change. E.g. clicking the button with id 1 gives
    // both editors their C++ lexers.
    MacrosDM->SetLanguage(item);
    MakroMemo->setLexer(m_macroLexers[item]);
    SetUpCodeEditor(MakroMemo, false);
    SnippetMemo->setLexer(m_snippetLexers[item]);
    SetUpCodeEditor(SnippetMemo, false);
    // The "Delphi" and "C++" editors carry that language's code templates.
    EditorKeys(MakroMemo)->setTemplates(TemplatesForLanguage(item));
    EditorKeys(SnippetMemo)->setTemplates(TemplatesForLanguage(item));
}

QString ShowSnippets()
{
    // Parented to the active window so the modal dialog sits above the caller. Release is declared
    // after window and so is destroyed first: ReleaseLoopState runs on every return or exception,
    // and before ~TSnippetFrm closes the store.
    TSnippetFrm window(QApplication::activeWindow());
    ResetLoopState();
    struct Release {
        ~Release() { ReleaseLoopState(); }
    } release;
    if (window.exec() != QDialog::Accepted)
        return QString();
    // Expanded while the window and the store are open: the macros of the
    // language shown are the ones references find.
    auto* snippets = MacrosDM->Snippets;
    // A closed or empty table has no current snippet; the empty result tells the caller that there
    // is nothing to insert.
    if (!snippets->Active() || snippets->IsEmpty())
        return QString();
    return ExpandSnippet(data::Str(snippets, "INHALT"));
}
