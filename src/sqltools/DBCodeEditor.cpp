#include "DBCodeEditor.h"

#include "CodeEditorKeys.h"

#include "platform/data/DataSet.h"
#include "platform/widgets/DataLink.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qscilexersql.h>

#include <QSet>

DBCodeEditor::DBCodeEditor(QWidget* parent)
    : QsciScintilla(parent),
      widgets::TextFieldBinding(
          this, [this] { return text(); }, [this](const QString& value) { setText(value); }, [this] { updateState(); })
{
    connect(this, &QsciScintilla::textChanged, this, [this] { textWasChanged(); });
    updateState();
}

DBCodeEditor::~DBCodeEditor() = default;

void DBCodeEditor::updateState()
{
    if (!m_link->dataSource())
        return;
    // An empty dataset can still be typed into: the first key inserts a row.
    const bool active = m_link->dataSet() && m_link->dataSet()->Active();
    setEnabled(active && (m_link->field() != nullptr));
    setReadOnly(!m_link->canModify());
}

// Courier New, 13 pixels high. Scintilla takes sizes in points only, so the
// pixel height is turned into points for the screen the editor is shown on.
QFont CodeEditorFont(const QPaintDevice* device)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    const int dpi = device ? device->logicalDpiY() : 96;
    font.setPointSizeF(13.0 * 72.0 / (dpi > 0 ? dpi : 96));
    return font;
}

void SetUpCodeEditor(QsciScintilla* editor, bool marginLine)
{
    const QFont font = CodeEditorFont(editor);
    editor->setFont(font);
    if (QsciLexer* lexer = editor->lexer()) {
        lexer->setDefaultFont(font);
        lexer->setFont(font, -1);
        lexer->setDefaultColor(Qt::black);
        lexer->setDefaultPaper(Qt::white);
        lexer->setPaper(Qt::white, -1);
    }
    editor->setColor(Qt::black);
    editor->setPaper(Qt::white);
    editor->setEolMode(QsciScintilla::EolUnix);
    editor->setUtf8(true);
    editor->setWrapMode(QsciScintilla::WrapWord);
    // Tabs go into the text, 8 columns wide; block indent by one column.
    editor->setIndentationsUseTabs(true);
    editor->setTabWidth(8);
    editor->setIndentationWidth(1);
    editor->setTabIndents(false);
    editor->setAutoIndent(true);
    // Backspace in the leading blanks takes back one indent step; Tab goes by the
    // tab stops "9,17" or, smart, to the next word start of the line above.
    editor->setBackspaceUnindents(true);
    EditorKeys(editor);
    // Line numbers black on white, right aligned, then a gutter in the button face colour.
    editor->setMarginType(0, QsciScintilla::NumberMargin);
    editor->setMarginsFont(font);
    editor->setMarginsForegroundColor(Qt::black);
    editor->setMarginsBackgroundColor(Qt::white);
    editor->setMarginWidth(0, QStringLiteral("00000"));
    editor->setMarginType(1, QsciScintilla::SymbolMarginColor);
    editor->setMarginBackgroundColor(1, editor->palette().color(QPalette::Button));
    editor->setMarginWidth(1, 8);
    editor->setMarginSensitivity(1, false);
    if (marginLine) {
        editor->setEdgeMode(QsciScintilla::EdgeLine);
        editor->setEdgeColumn(80);
        editor->setEdgeColor(Qt::gray);
    } else {
        editor->setEdgeMode(QsciScintilla::EdgeNone);
    }
    editor->SendScintilla(QsciScintillaBase::SCI_SETPRINTCOLOURMODE, QsciScintillaBase::SC_PRINT_COLOURONWHITE);
}

QsciScintilla* ReadOnlySqlView(QWidget* parent, const char* name)
{
    auto* v = new QsciScintilla(parent);
    v->setObjectName(QString::fromLatin1(name));
    SetUpCodeEditor(v, false);
    auto* lexer = new QsciLexerSQL(v);
    lexer->setDefaultFont(CodeEditorFont(v));
    lexer->setFont(CodeEditorFont(v));
    v->setLexer(lexer);
    v->setReadOnly(true);
    v->markerDefine(QsciScintilla::Background, 1);
    return v;
}

void ShowMarkedLines(QsciScintilla* view, const QString& text, const QString& other, const QColor& tint)
{
    view->setReadOnly(false);
    view->setText(text);
    view->setReadOnly(true);
    view->markerDeleteAll(1);
    view->setMarkerBackgroundColor(tint, 1);
    if (text.isEmpty() || other.isEmpty())
        return;
    const QStringList otherLines = other.split(QLatin1Char('\n'));
    const QSet<QString> others(otherLines.cbegin(), otherLines.cend());
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (!others.contains(lines[i]))
            view->markerAdd(i, 1);
}
