/*
 * Implements a modal SQL script editor on a QScintilla control with an SQL lexer, along with its
 * search dialog and a printer that adds a header and page numbers. Toolbar buttons load and save
 * scripts, search, print, insert an expanded snippet from ShowSnippets, and start a check-only
 * script run through IbMasterDM. The global SqlEditFrm points to the live editor; ShowScriptError
 * uses it to move the caret to the line and column FindErrorPosition reads from error messages and
 * to show the error panel. ReviewScript copies a caller's lines in, runs the editor, and on OK
 * writes the edited lines back through Lines().
 */
#include "FrmSqlEdit.h"

#include "DBCodeEditor.h"
#include "FrmSnippets.h"
#include "platform/fb/ScriptSplitter.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DialogKit.h"
#include "repository/DMIbMaster.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QShortcut>
#include <QStringDecoder>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <stdexcept>

// Set by each TSqlEditFrm constructor and reset only by the destructor of the editor it still
// names, so null means no editor is there to receive errors.
TSqlEditFrm* SqlEditFrm = nullptr;

namespace {

QToolButton* SpeedButton(QWidget* parent, const char* name, QStyle::StandardPixmap pixmap, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true); // flat
    b->setIcon(parent->style()->standardIcon(pixmap));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(hint);
    // No focus, so clicking a toolbar button leaves keyboard focus, caret and selection in
    // SqlMemo, where search and print read them.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPlainTextEdit* MessageBox(QWidget* parent, const char* name)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return box;
}

// Prints with a header (the document's name) and the page number at the foot.
class TSqlPrinter : public QsciPrinter {
public:
    explicit TSqlPrinter(QPrinter::PrinterMode mode = QPrinter::ScreenResolution) : QsciPrinter(mode) {}
    QString header;

    // Called by QsciPrinter for each page; drawing is false when the page is only being measured.
    // The area shrinks the same way in both cases, so measured and drawn pages keep the same text
    // area.
    void formatPage(QPainter& painter, bool drawing, QRect& area, int pagenr) override
    {
        const QFont font = CodeEditorFont();
        const QFontMetrics metrics(font, painter.device());
        const int h = metrics.height();
        if (drawing) {
            painter.save();
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QRect(area.left(), area.top(), area.width(), h), Qt::AlignLeft | Qt::AlignVCenter, header);
            painter.drawText(QRect(area.left(), area.bottom() - h, area.width(), h), Qt::AlignHCenter | Qt::AlignVCenter,
                             QString::number(pagenr));
            painter.restore();
        }
        // Two font heights are reserved at top and bottom: with h = 20 the text starts 40 units
        // below the top, the header fills the first 20 and the page number the last 20 above the
        // bottom.
        area.setTop(area.top() + 2 * h);
        area.setBottom(area.bottom() - 2 * h);
    }
};

} // namespace

// ------------------------------------------------------------------ search dialog

TSearchDialog::TSearchDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SearchDialog"));
    setWindowTitle(QStringLiteral("Search"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    auto* label = new QLabel(QStringLiteral("Text to find"), this);
    SearchText = new QLineEdit(this);
    SearchText->setObjectName(QStringLiteral("SearchText"));
    label->setBuddy(SearchText);
    row->addWidget(label);
    row->addWidget(SearchText, 1);
    layout->addLayout(row);
    // Each check box is appended to the vertical layout as it is made, so the order of the calls
    // below is the order on screen.
    auto box = [this, layout](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        layout->addWidget(c);
        return c;
    };
    CaseSensitive = box("CaseSensitive", QStringLiteral("Case sensitive"));
    WholeWords = box("WholeWords", QStringLiteral("Whole words only"));
    RegularExpression = box("RegularExpression", QStringLiteral("Regular expression"));
    Backwards = box("Backwards", QStringLiteral("Search backwards"));
    EntireScope = box("EntireScope", QStringLiteral("Entire scope (not from the cursor)"));
    auto* buttons = new QDialogButtonBox(this);
    OKButton = buttons->addButton(QDialogButtonBox::Ok);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TSearchOptions TSearchDialog::Options() const
{
    TSearchOptions o;
    o.text = SearchText->text();
    o.caseSensitive = CaseSensitive->isChecked();
    o.wholeWords = WholeWords->isChecked();
    o.regularExpression = RegularExpression->isChecked();
    o.backwards = Backwards->isChecked();
    o.entireScope = EntireScope->isChecked();
    return o;
}

void TSearchDialog::setOptions(const TSearchOptions& o)
{
    SearchText->setText(o.text);
    // With the prefilled text selected, typing replaces it.
    SearchText->selectAll();
    CaseSensitive->setChecked(o.caseSensitive);
    WholeWords->setChecked(o.wholeWords);
    RegularExpression->setChecked(o.regularExpression);
    Backwards->setChecked(o.backwards);
    EntireScope->setChecked(o.entireScope);
}

// ------------------------------------------------------------------ the window

TSqlEditFrm::TSqlEditFrm(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("SqlEditFrm"));
    setWindowTitle(QStringLiteral("sql editor"));
    setModal(true);
    resize(652, 553);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    auto* top = new QHBoxLayout(TopPanel);
    top->setContentsMargins(4, 2, 4, 2);
    top->setSpacing(2);
    SpeedButton1 = SpeedButton(TopPanel, "SpeedButton1", QStyle::SP_DialogOpenButton, QStringLiteral("Open Sql Script"));
    SpeedButton2 = SpeedButton(TopPanel, "SpeedButton2", QStyle::SP_DialogSaveButton, QStringLiteral("Edit Sql Script"));
    Search = SpeedButton(TopPanel, "Search", QStyle::SP_FileDialogContentsView, QStringLiteral("Search"));
    SpeedButton6 = SpeedButton(TopPanel, "SpeedButton6", QStyle::SP_FileDialogDetailedView, QStringLiteral("Code snippets "));
    SpeedButton5 = SpeedButton(TopPanel, "SpeedButton5", QStyle::SP_ComputerIcon, QStringLiteral("Print"));
    SpeedButton3 = SpeedButton(TopPanel, "SpeedButton3", QStyle::SP_DialogApplyButton, QStringLiteral("Syntax Check"));
    // The five buttons sit on the left; the stretch pushes the syntax check button to the right
    // edge.
    for (QToolButton* b : {SpeedButton1, SpeedButton2, Search, SpeedButton6, SpeedButton5})
        top->addWidget(b);
    top->addStretch(1);
    top->addWidget(SpeedButton3);
    layout->addWidget(TopPanel);

    SqlMemo = new QsciScintilla(this);
    SqlMemo->setObjectName(QStringLiteral("SqlMemo"));
    // The lexer is a child of SqlMemo and is deleted with it.
    SqlParser = new QsciLexerSQL(SqlMemo);
    SqlParser->setObjectName(QStringLiteral("SqlParser"));
    SqlMemo->setLexer(SqlParser);
    SetUpCodeEditor(SqlMemo, true);
    layout->addWidget(SqlMemo, 1);

    ErrorPanel = new QWidget(this);
    ErrorPanel->setObjectName(QStringLiteral("ErrorPanel"));
    auto* errors = new QHBoxLayout(ErrorPanel);
    errors->setContentsMargins(4, 4, 4, 4);
    SqlMessage = MessageBox(ErrorPanel, "SqlMessage");
    ErrorMsg = MessageBox(ErrorPanel, "ErrorMsg");
    errors->addWidget(SqlMessage, 1);
    errors->addWidget(ErrorMsg, 1);
    // Fixed at 110 pixels and hidden until ShowScriptError shows it; SpeedButton3Click hides it
    // again before each check.
    ErrorPanel->setFixedHeight(110);
    ErrorPanel->hide();
    layout->addWidget(ErrorPanel);

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    const widgets::ButtonRow buttons = widgets::MakeButtonRow(this, {.parent = BottomPanel});
    BitBtn1 = buttons.ok;
    BitBtn2 = buttons.cancel;
    BitBtn3 = buttons.help;
    BottomPanel->setLayout(buttons.layout);
    buttons.layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(BottomPanel);

    OpenSqlDialog = new QFileDialog(this);
    OpenSqlDialog->setObjectName(QStringLiteral("OpenSqlDialog"));
    OpenSqlDialog->setFileMode(QFileDialog::ExistingFile);
    OpenSqlDialog->setAcceptMode(QFileDialog::AcceptOpen);
    SaveSqlDialog = new QFileDialog(this);
    SaveSqlDialog->setObjectName(QStringLiteral("SaveSqlDialog"));
    SaveSqlDialog->setFileMode(QFileDialog::AnyFile);
    SaveSqlDialog->setAcceptMode(QFileDialog::AcceptSave);
    // Saving to an existing file overwrites it without asking.
    SaveSqlDialog->setOption(QFileDialog::DontConfirmOverwrite);

    connect(SpeedButton1, &QToolButton::clicked, this, &TSqlEditFrm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TSqlEditFrm::SpeedButton2Click);
    connect(Search, &QToolButton::clicked, this, &TSqlEditFrm::SearchClick);
    connect(SpeedButton6, &QToolButton::clicked, this, &TSqlEditFrm::SpeedButton6Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TSqlEditFrm::SpeedButton5Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TSqlEditFrm::SpeedButton3Click);
    // F3 searches again for what was asked last.
    auto* again = new QShortcut(QKeySequence::FindNext, this);
    // findNext repeats the last findFirst with its flags and direction. The text check keeps F3
    // silent before any search and after an empty one, since FindText then returns before calling
    // findFirst.
    connect(again, &QShortcut::activated, this, [this] {
        if (!m_lastSearch.text.isEmpty() && !SqlMemo->findNext())
            ui::ShowMessage(QStringLiteral("Search string '%1' not found").arg(m_lastSearch.text));
    });
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &TSqlEditFrm::SearchClick);

    // Registers this editor as the target of ShowScriptError.
    SqlEditFrm = this;
    SqlMemo->setFocus();
}

TSqlEditFrm::~TSqlEditFrm()
{
    if (SqlEditFrm == this)
        SqlEditFrm = nullptr;
}

QStringList TSqlEditFrm::Lines() const
{
    // Splits on CR, LF and CRLF, a CRLF pair counting as one break. E.g. "a\r\nb\n" gives "a", "b"
    // and a last empty line; an empty text gives no lines rather than one empty line.
    const QString text = SqlMemo->text();
    if (text.isEmpty())
        return {};
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            // Skips the LF of a CRLF pair so that it does not end a second, empty line.
            if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    lines << text.mid(start);
    return lines;
}

// Joins with LF, so Lines() on the result gives the same list back.
void TSqlEditFrm::SetLines(const QStringList& lines) { SqlMemo->setText(lines.join(QLatin1Char('\n'))); }

void TSqlEditFrm::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    // Throws std::runtime_error with the native path and Qt's error text when the file can't be
    // opened or read; the editor is left unchanged then.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(QStringLiteral("Read error on \"%1\". %2").arg(QDir::toNativeSeparators(fileName), file.errorString()).toStdString());
    // Scripts written on Windows are often not UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Bytes that are not valid UTF-8 are read as Latin-1 instead, which maps each byte to one
    // character and cannot fail.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    QStringList lines{text};
    SplitLineBreaks(lines);
    // An empty file gives an empty list, so the editor ends up with no text.
    if (text.isEmpty())
        lines.clear();
    SetLines(lines);
}

void TSqlEditFrm::SaveToFile(const QString& fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), file.errorString()).toStdString());
    QByteArray bytes;
    // Writes UTF-8 with an LF after every line, whatever the file had before: lines "a" and "b"
    // become "a\nb\n". A short write or a failed flush throws.
    for (const QString& line : Lines())
        bytes += line.toUtf8() + '\n';
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error(QStringLiteral("Write error on \"%1\". %2").arg(QDir::toNativeSeparators(fileName), file.errorString()).toStdString());
}

void TSqlEditFrm::SpeedButton1Click()
{
    // Cancel or an empty selection leaves the editor as it is; otherwise the first selected file
    // is loaded.
    if (OpenSqlDialog->exec() != QDialog::Accepted || OpenSqlDialog->selectedFiles().isEmpty())
        return;
    LoadFromFile(OpenSqlDialog->selectedFiles().constFirst());
}

void TSqlEditFrm::SpeedButton2Click()
{
    if (SaveSqlDialog->exec() != QDialog::Accepted || SaveSqlDialog->selectedFiles().isEmpty())
        return;
    SaveToFile(SaveSqlDialog->selectedFiles().constFirst());
}

void TSqlEditFrm::SearchClick()
{
    TSearchDialog dialog(this);
    // Starts from the last options so the flags carry over between searches.
    TSearchOptions options = m_lastSearch;
    // The dialog starts on the selection or the word at the caret.
    QString atCursor = SqlMemo->selectedText();
    // A selection spanning lines is not used as search text; the word at the caret is taken
    // instead, and if that is empty too, the last search text stays.
    if (atCursor.isEmpty() || atCursor.contains(QLatin1Char('\n'))) {
        int line = 0;
        int index = 0;
        SqlMemo->getCursorPosition(&line, &index);
        atCursor = SqlMemo->wordAtLineIndex(line, index);
    }
    if (!atCursor.isEmpty())
        options.text = atCursor;
    dialog.setOptions(options);
    if (dialog.exec() != QDialog::Accepted)
        return;
    FindText(dialog.Options());
}

bool TSqlEditFrm::FindText(const TSearchOptions& options)
{
    // Stored before the empty check, so F3 repeats exactly what was confirmed last.
    m_lastSearch = options;
    if (options.text.isEmpty())
        return false;
    // -1 for line and index lets findFirst start at the caret; the branches below replace that
    // with the end of the text, its start, or the start of the selection.
    int line = -1;
    int index = -1;
    if (options.entireScope && options.backwards) {
        line = SqlMemo->lines() - 1;
        index = SqlMemo->text(line).size();
    } else if (options.entireScope) {
        line = 0;
        index = 0;
    } else if (options.backwards && SqlMemo->hasSelectedText()) {
        // Backwards from the start of the selection, so the same match is not found again.
        int lineTo = 0;
        int indexTo = 0;
        SqlMemo->getSelection(&line, &index, &lineTo, &indexTo);
    }
    // Wrap is off, so a search that runs past the end or the start reports not found instead of
    // going on from the other side; show is true, so a match is selected and scrolled into view.
    const bool found = SqlMemo->findFirst(options.text, options.regularExpression, options.caseSensitive,
                                          options.wholeWords, false, !options.backwards, line, index, true);
    if (!found)
        ui::ShowMessage(QStringLiteral("Search string '%1' not found").arg(options.text));
    return found;
}

void TSqlEditFrm::PrintTo(QPrinter& printer, bool selectionOnly)
{
    // A TSqlPrinter passed in is used as it is; any other printer only lends its output format,
    // file name and page layout to a local TSqlPrinter, so the header and page numbers are printed
    // either way.
    auto* sqlPrinter = dynamic_cast<TSqlPrinter*>(&printer);
    TSqlPrinter own;
    TSqlPrinter& p = sqlPrinter ? *sqlPrinter : own;
    if (!sqlPrinter) {
        p.setOutputFormat(printer.outputFormat());
        p.setOutputFileName(printer.outputFileName());
        p.setPageLayout(printer.pageLayout());
    }
    p.header = windowTitle();
    // Long lines wrap at words rather than being cut off at the right margin.
    p.setWrapMode(QsciScintilla::WrapWord);
    int from = -1;
    int to = -1;
    // -1 for both bounds prints the whole text; with a selection, from and to are the first and
    // last selected lines, so partly selected lines are printed in full.
    if (selectionOnly && SqlMemo->hasSelectedText()) {
        int indexFrom = 0;
        int indexTo = 0;
        SqlMemo->getSelection(&from, &indexFrom, &to, &indexTo);
    }
    p.printRange(SqlMemo, from, to);
}

void TSqlEditFrm::SpeedButton5Click()
{
    TSqlPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // The selection choice is offered only when there is a selection.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, SqlMemo->hasSelectedText());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // QsciPrinter's own printRange hides QPrinter::printRange(), so the cast is needed to ask
    // which range the user picked in the dialog.
    PrintTo(printer, static_cast<QPrinter&>(printer).printRange() == QPrinter::Selection);
}

void TSqlEditFrm::InsertLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    // Every line, the last one included, is followed by LF.
    const QString block = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    int line = 0;
    int index = 0;
    SqlMemo->getCursorPosition(&line, &index);
    SqlMemo->insertAt(block, line, index);
    // The caret goes behind the inserted block.
    const int end = SqlMemo->positionFromLineIndex(line, index) + block.toUtf8().size();
    int endLine = 0;
    int endIndex = 0;
    SqlMemo->lineIndexFromPosition(end, &endLine, &endIndex);
    SqlMemo->setCursorPosition(endLine, endIndex);
}

void TSqlEditFrm::SpeedButton6Click()
{
    const QString text = ShowSnippets();
    // Empty means Cancel or no snippet; nothing is inserted then.
    if (text.isEmpty())
        return;
    QStringList lines{text};
    SplitLineBreaks(lines);
    InsertLines(lines);
}

void TSqlEditFrm::SpeedButton3Click()
{
    ErrorPanel->hide();
    // The flag stays set only during RunScript; Clear resets it on return and on exception.
    ScriptErrorToEditor = true;
    struct Clear {
        ~Clear() { ScriptErrorToEditor = false; }
    } clear;
    const QStringList script = Lines();
    IbMasterDM->RunScript(&script, {.checkOnly = true});
}

// ------------------------------------------------------------------ procedures

int ReviewScript(QStringList* lines)
{
    QStringList none;
    // Without a list a local empty one is used, so the editor opens empty and the result is
    // dropped.
    QStringList& target = lines ? *lines : none;
    // The caller's list changes only when the user confirms.
    QStringList shown = target;
    SplitLineBreaks(shown);
    // A local editor: its constructor makes it SqlEditFrm, and its destructor clears that again on
    // return.
    TSqlEditFrm editor(QApplication::activeWindow());
    editor.SqlMemo->clear();
    editor.SetLines(shown);
    if (editor.exec() != QDialog::Accepted)
        return -1;
    // The caller's list is overwritten only on this path, after OK.
    target = editor.Lines();
    return 1;
}

void FindErrorPosition(const QStringList& messageLines, int& line, int& column)
{
    line = 0;
    column = 0;
    const auto number = [](const QString& text) {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        return ok ? n : 0;
    };
    for (QString text : messageLines) {
        // Dashes become spaces so that a number joined to one is not read as negative: "line-3,"
        // gives " 3", which reads as 3.
        text.replace(QLatin1Char('-'), QLatin1Char(' '));
        const qsizetype l = text.indexOf(QLatin1String("line"));
        if (l >= 0) {
            const qsizetype comma = text.indexOf(QLatin1Char(','));
            line = comma > l + 4 ? number(text.mid(l + 4, comma - l - 4)) : 0;
        }
        // Firebird says "column" where InterBase said "char".
        qsizetype c = text.indexOf(QLatin1String("char"));
        qsizetype word = 4;
        if (c < 0) {
            c = text.indexOf(QLatin1String("column"));
            word = 6;
        }
        // Everything after the word must be a number, or column becomes 0: "column 7" gives 7.
        if (c >= 0)
            column = number(text.mid(c + word));
        // The scan stops at the first message line where both values are found; until then a later
        // line can overwrite values from an earlier one.
        if (line > 0 && column > 0)
            break;
    }
}

void ShowScriptError(const QStringList& errorMessages, const QStringList& errorCodes, const QStringList& sqlMessages,
                     const QString& sqlText)
{
    Q_UNUSED(errorCodes);
    Q_UNUSED(sqlText);
    // With no open editor the error is not shown anywhere.
    TSqlEditFrm* editor = SqlEditFrm;
    if (!editor)
        return;
    int line = 0;
    int column = 0;
    FindErrorPosition(errorMessages, line, column);
    if (line > 0 && column >= 0) {
        // Column n is the n-th character of the line: the caret stands before it.
        editor->SqlMemo->setCursorPosition(line - 1, column > 0 ? column - 1 : 0);
        editor->SqlMemo->ensureCursorVisible();
        editor->SqlMemo->setFocus();
    }
    editor->ErrorPanel->show();
    editor->SqlMessage->setPlainText(sqlMessages.join(QLatin1Char('\n')));
    editor->ErrorMsg->setPlainText(errorMessages.join(QLatin1Char('\n')));
}

