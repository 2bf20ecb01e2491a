#pragma once
// The snippets window: the library of snippets and macros of four languages,
// kept in the repository and edited in place; the snippet chosen with OK is
// expanded and handed to the SQL editor.

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QsciLexer;

namespace widgets {
class DBEdit;
class DBGrid;
class DBMemo;
class DBNavigator;
class IncrementalSearchEdit;
} // namespace widgets

class DBCodeEditor;

class TSnippetFrm : public QDialog {
    Q_OBJECT
public:
    explicit TSnippetFrm(QWidget* parent = nullptr);
    ~TSnippetFrm() override;

    QGroupBox* SnippetSelector; // "Show": Delphi, C++, Sql, Custom
    QButtonGroup* SnippetSelectorItems;
    QTabWidget* PageControl;
    QWidget* SnippetSheet;
    QLabel* SearchSnippetLabel;
    widgets::IncrementalSearchEdit* SearchSnippet;
    QLabel* SnippetNameLabel;
    widgets::DBEdit* SnippetName;
    widgets::DBNavigator* SnippetNavigator;
    widgets::DBGrid* SnippetGrid;
    QTabWidget* SnippetPages;
    DBCodeEditor* SnippetMemo;
    widgets::DBMemo* DescriptionMemo;
    QWidget* MacroSheet;
    QLabel* SearchMakroLabel;
    widgets::IncrementalSearchEdit* SearchMakro;
    QLabel* MakroNameLabel;
    widgets::DBEdit* MakroName;
    widgets::DBNavigator* MakroNavigator;
    widgets::DBGrid* MakroGrid;
    DBCodeEditor* MakroMemo;
    QPushButton* OKBtn;
    QPushButton* HelpBtn;
    QPushButton* CancelBtn;

    int ItemIndex() const; // the selected language
    void setItemIndex(int index);

    void FormCreate();
    void FormDestroy();
    void SnippetSelectorClick();

private:
    // One pair of editor settings per language: the colour syntax of that language.
    QsciLexer* m_macroLexers[4] = {};
    QsciLexer* m_snippetLexers[4] = {};
};

// Shows the window; OK gives the expanded current snippet, Cancel an empty text.
QString ShowSnippets();
