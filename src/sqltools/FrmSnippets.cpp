#include "FrmSnippets.h"

#include "DBCodeEditor.h"
#include "DMMacros.h"
#include "TemplateExpander.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBMemo.h"
#include "platform/widgets/DBNavigator.h"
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

QsciLexer* LexerFor(int language, QObject* owner)
{
    switch (language) {
    case 0: return new QsciLexerPascal(owner);
    case 1: return new QsciLexerCPP(owner);
    default: return new QsciLexerSQL(owner);
    }
}

QLabel* Label(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

widgets::DBGrid* NameGrid(data::TDataSource* source, const QString& field, const char* name, QWidget* parent)
{
    auto* grid = new widgets::DBGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setColumns({widgets::GridColumn::Text(field, field, 24, true)});
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setDataSource(source);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

widgets::DBNavigator* Navigator(data::TDataSource* source, const char* name, QWidget* parent)
{
    auto* nav = new widgets::DBNavigator(parent);
    nav->setObjectName(QString::fromLatin1(name));
    nav->setDataSource(source);
    return nav;
}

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

    // Snippets page.
    SnippetSheet = new QWidget(PageControl);
    SnippetSheet->setObjectName(QStringLiteral("SnippetSheet"));
    auto* snippets = new QVBoxLayout(SnippetSheet);
    SearchSnippetLabel = Label(QStringLiteral("Search Snippet Name"), "SearchSnippetLabel", SnippetSheet);
    SearchSnippet = new widgets::IncrementalSearchEdit(SnippetSheet);
    SearchSnippet->setObjectName(QStringLiteral("SearchSnippet"));
    SearchSnippet->setDataSource(store->SnippetSrc);
    SearchSnippet->setSearchField(QStringLiteral("SNIPPET"));
    SnippetNameLabel = Label(QStringLiteral("Name"), "SnippetNameLabel", SnippetSheet);
    SnippetName = new widgets::DBEdit(SnippetSheet);
    SnippetName->setObjectName(QStringLiteral("SnippetName"));
    SnippetName->setDataSource(store->SnippetSrc);
    SnippetName->setDataField(QStringLiteral("SNIPPET"));
    SearchSnippetLabel->setBuddy(SearchSnippet);
    SnippetNameLabel->setBuddy(SnippetName);
    snippets->addLayout(NameRow(SearchSnippetLabel, SearchSnippet, SnippetNameLabel, SnippetName));
    SnippetNavigator = Navigator(store->SnippetSrc, "SnippetNavigator", SnippetSheet);
    snippets->addWidget(SnippetNavigator, 0, Qt::AlignLeft);
    auto* snippetSplit = new QSplitter(Qt::Horizontal, SnippetSheet);
    SnippetGrid = NameGrid(store->SnippetSrc, QStringLiteral("SNIPPET"), "SnippetGrid", snippetSplit);
    SnippetPages = new QTabWidget(snippetSplit);
    SnippetPages->setObjectName(QStringLiteral("SnippetPages"));
    SnippetMemo = CodeEditor(store->SnippetSrc, QStringLiteral("INHALT"), "SnippetMemo", SnippetPages);
    SnippetPages->addTab(SnippetMemo, QStringLiteral("Snippet"));
    DescriptionMemo = new widgets::DBMemo(SnippetPages);
    DescriptionMemo->setObjectName(QStringLiteral("DescriptionMemo"));
    DescriptionMemo->setDataSource(store->SnippetSrc);
    DescriptionMemo->setDataField(QStringLiteral("DESCRIPTION"));
    SnippetPages->addTab(DescriptionMemo, QStringLiteral("Description"));
    snippetSplit->addWidget(SnippetGrid);
    snippetSplit->addWidget(SnippetPages);
    snippetSplit->setStretchFactor(1, 1);
    snippetSplit->setSizes({180, 420});
    snippets->addWidget(snippetSplit, 1);
    PageControl->addTab(SnippetSheet, QStringLiteral("Snippets"));

    // Macros page.
    MacroSheet = new QWidget(PageControl);
    MacroSheet->setObjectName(QStringLiteral("MacroSheet"));
    auto* macros = new QVBoxLayout(MacroSheet);
    SearchMakroLabel = Label(QStringLiteral("Search Makro"), "SearchMakroLabel", MacroSheet);
    SearchMakro = new widgets::IncrementalSearchEdit(MacroSheet);
    SearchMakro->setObjectName(QStringLiteral("SearchMakro"));
    SearchMakro->setDataSource(store->MakroSrc);
    SearchMakro->setSearchField(QStringLiteral("MAKRO"));
    MakroNameLabel = Label(QStringLiteral("Macroname"), "MakroNameLabel", MacroSheet);
    MakroName = new widgets::DBEdit(MacroSheet);
    MakroName->setObjectName(QStringLiteral("MakroName"));
    MakroName->setDataSource(store->MakroSrc);
    MakroName->setDataField(QStringLiteral("MAKRO"));
    SearchMakroLabel->setBuddy(SearchMakro);
    MakroNameLabel->setBuddy(MakroName);
    macros->addLayout(NameRow(SearchMakroLabel, SearchMakro, MakroNameLabel, MakroName));
    MakroNavigator = Navigator(store->MakroSrc, "MakroNavigator", MacroSheet);
    macros->addWidget(MakroNavigator, 0, Qt::AlignLeft);
    auto* macroSplit = new QSplitter(Qt::Horizontal, MacroSheet);
    MakroGrid = NameGrid(store->MakroSrc, QStringLiteral("MAKRO"), "MakroGrid", macroSplit);
    MakroMemo = CodeEditor(store->MakroSrc, QStringLiteral("REPLACE"), "MakroMemo", macroSplit);
    macroSplit->addWidget(MakroGrid);
    macroSplit->addWidget(MakroMemo);
    macroSplit->setStretchFactor(1, 1);
    macroSplit->setSizes({180, 420});
    macros->addWidget(macroSplit, 1);
    PageControl->addTab(MacroSheet, QStringLiteral("Macros"));
    layout->addWidget(PageControl, 1);

    auto* bottom = new QHBoxLayout();
    OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    HelpBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton), QStringLiteral("Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    CancelBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Enter in the code editors is a line break, not OK.
    OKBtn->setAutoDefault(false);
    HelpBtn->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);
    bottom->addStretch(1);
    bottom->addWidget(OKBtn);
    bottom->addWidget(HelpBtn);
    bottom->addWidget(CancelBtn);
    layout->addLayout(bottom);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SnippetSelectorItems, &QButtonGroup::idClicked, this, [this] { SnippetSelectorClick(); });

    for (int i = 0; i < 4; ++i) {
        m_macroLexers[i] = LexerFor(i, this);
        m_snippetLexers[i] = LexerFor(i, this);
    }
    FormCreate();
}

TSnippetFrm::~TSnippetFrm()
{
    FormDestroy();
    // The editors go before the lexers they use.
    delete SnippetMemo;
    delete MakroMemo;
}

int TSnippetFrm::ItemIndex() const { return SnippetSelectorItems->checkedId(); }

void TSnippetFrm::setItemIndex(int index)
{
    if (QAbstractButton* b = SnippetSelectorItems->button(index))
        b->setChecked(true);
}

void TSnippetFrm::FormCreate()
{
    MacrosDM->OpenStore();
    MacrosDM->SetLanguage(2);
    setItemIndex(2);
    MakroMemo->setLexer(m_macroLexers[2]);
    SetUpCodeEditor(MakroMemo, false);
    SnippetMemo->setLexer(m_snippetLexers[2]);
    SetUpCodeEditor(SnippetMemo, false);
}

void TSnippetFrm::FormDestroy()
{
    if (!MacrosDM)
        return;
    // A snippet or macro typed but not posted yet is kept like every other edit here.
    for (data::TDataSet* ds : {static_cast<data::TDataSet*>(MacrosDM->Snippets), static_cast<data::TDataSet*>(MacrosDM->Makros)}) {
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
    const int item = ItemIndex();
    if (item < 0)
        return;
    MacrosDM->SetLanguage(item);
    MakroMemo->setLexer(m_macroLexers[item]);
    SetUpCodeEditor(MakroMemo, false);
    SnippetMemo->setLexer(m_snippetLexers[item]);
    SetUpCodeEditor(SnippetMemo, false);
}

QString ShowSnippets()
{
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
    if (!snippets->Active() || snippets->IsEmpty())
        return QString();
    return ExpandSnippet(snippets->FieldByName(QStringLiteral("INHALT"))->AsString());
}
