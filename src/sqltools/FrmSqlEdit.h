#pragma once
// The SQL editor: shows a script before the program runs or keeps it, lets the
// user edit, load, save, search and print it, insert expanded snippets, and run a
// syntax check against the target database (run and rolled back), whose errors
// point the caret at the reported position.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QFileDialog;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QToolButton;
class QsciLexerSQL;
class QsciScintilla;

// What the search dialog asks for.
struct TSearchOptions {
    QString text;
    bool caseSensitive = false;
    bool wholeWords = false;
    bool regularExpression = false;
    bool backwards = false;
    bool entireScope = false; // from the start (or end) instead of the caret
};

// The code editor's search dialog.
class TSearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSearchDialog(QWidget* parent = nullptr);

    QLineEdit* SearchText;
    QCheckBox* CaseSensitive;
    QCheckBox* WholeWords;
    QCheckBox* RegularExpression;
    QCheckBox* Backwards;
    QCheckBox* EntireScope;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    TSearchOptions Options() const;
    void setOptions(const TSearchOptions& options);
};

class TSqlEditFrm : public QDialog {
    Q_OBJECT
public:
    explicit TSqlEditFrm(QWidget* parent = nullptr);
    ~TSqlEditFrm() override;

    QWidget* TopPanel;
    QToolButton* SpeedButton1; // open
    QToolButton* SpeedButton2; // save
    QToolButton* Search;
    QToolButton* SpeedButton6; // snippets
    QToolButton* SpeedButton5; // print
    QToolButton* SpeedButton3; // syntax check
    QsciScintilla* SqlMemo;
    QsciLexerSQL* SqlParser;
    QWidget* ErrorPanel;
    QPlainTextEdit* SqlMessage;
    QPlainTextEdit* ErrorMsg;
    QWidget* BottomPanel;
    QPushButton* BitBtn1; // OK
    QPushButton* BitBtn2; // Cancel
    QPushButton* BitBtn3; // Help
    QFileDialog* OpenSqlDialog;
    QFileDialog* SaveSqlDialog;

    // The editor's text as script lines, and back.
    QStringList Lines() const;
    void SetLines(const QStringList& lines);

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SearchClick();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton3Click();

    // Searches as the search dialog was confirmed; says so when nothing is found.
    bool FindText(const TSearchOptions& options);
    // Prints the whole text, or only the selected lines, with a header and page numbers.
    void PrintTo(QPrinter& printer, bool selectionOnly);
    // Reads a script file into the editor / writes the editor's lines to one.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;
    // Puts lines at the caret, each followed by a line break.
    void InsertLines(const QStringList& lines);

private:
    TSearchOptions m_lastSearch;
};

// The editor that ReviewScript shows, while it does; errors of a syntax check go there.
extern TSqlEditFrm* SqlEditFrm;

// Shows the lines in the editor; OK (1) puts the edited lines back into the list,
// Cancel (-1) leaves it as it was. No list: an empty one.
int ReviewScript(QStringList* lines);

// The script connection's error, routed here during a syntax check.
void ShowScriptError(const QStringList& errorMessages, const QStringList& errorCodes, const QStringList& sqlMessages,
                     const QString& sqlText);


// The line and column an error message names ("line 3, column 7"); 0 when not found.
void FindErrorPosition(const QStringList& messageLines, int& line, int& column);
