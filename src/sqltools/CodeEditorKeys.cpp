/*
 * Adds two keys to a QsciScintilla editor through an event filter: Ctrl+J expands the template
 * whose name is typed before the caret, and Tab moves the caret to the next tab stop or to a word
 * start in the line above. When the typed word names no template exactly, a user list with id 1
 * offers the names, and choosing one comes back through userListActivated to insertTemplate.
 * Templates mark the caret's place with '|'. EditorKeys keeps a single instance per editor, found
 * again by its object name.
 */
#include "CodeEditorKeys.h"

#include <QKeyEvent>

#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {

QList<TCodeTemplate> Make(std::initializer_list<TCodeTemplate> list) { return QList<TCodeTemplate>(list); }

bool IsBlank(int c) { return c == ' ' || c == '\t'; }

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

} // namespace

const QList<TCodeTemplate>& DelphiTemplates()
{
    static const QList<TCodeTemplate> templates = Make({
        {QStringLiteral("beginend"), QStringLiteral("begin end block"), QStringLiteral("begin\n  |\nend;")},
        {QStringLiteral("ifb"), QStringLiteral("if statement with a block"),
         QStringLiteral("if | then\nbegin\n\nend;")},
        {QStringLiteral("ifeb"), QStringLiteral("if then else with blocks"),
         QStringLiteral("if | then\nbegin\n\nend\nelse\nbegin\n\nend;")},
        {QStringLiteral("forb"), QStringLiteral("for loop with a block"),
         QStringLiteral("for I := 0 to | - 1 do\nbegin\n\nend;")},
        {QStringLiteral("whileb"), QStringLiteral("while loop with a block"),
         QStringLiteral("while | do\nbegin\n\nend;")},
        {QStringLiteral("casee"), QStringLiteral("case statement with else"),
         QStringLiteral("case | of\n  : ;\nelse\n  ;\nend;")},
        {QStringLiteral("trye"), QStringLiteral("try except"), QStringLiteral("try\n  |\nexcept\n  raise;\nend;")},
        {QStringLiteral("tryf"), QStringLiteral("try finally"), QStringLiteral("try\n  |\nfinally\n\nend;")},
        {QStringLiteral("procedure"), QStringLiteral("procedure declaration"),
         QStringLiteral("procedure |();\nbegin\n\nend;")},
        {QStringLiteral("function"), QStringLiteral("function declaration"),
         QStringLiteral("function |(): ;\nbegin\n\nend;")},
    });
    return templates;
}

const QList<TCodeTemplate>& CppTemplates()
{
    static const QList<TCodeTemplate> templates = Make({
        {QStringLiteral("if"), QStringLiteral("if statement"), QStringLiteral("if (|) {\n}")},
        {QStringLiteral("ife"), QStringLiteral("if else"), QStringLiteral("if (|) {\n} else {\n}")},
        {QStringLiteral("for"), QStringLiteral("counting for loop"),
         QStringLiteral("for (int i = 0; i < |; ++i) {\n}")},
        {QStringLiteral("forr"), QStringLiteral("range for loop"), QStringLiteral("for (const auto& | : ) {\n}")},
        {QStringLiteral("while"), QStringLiteral("while loop"), QStringLiteral("while (|) {\n}")},
        {QStringLiteral("switch"), QStringLiteral("switch statement"),
         QStringLiteral("switch (|) {\ncase :\n    break;\ndefault:\n    break;\n}")},
        {QStringLiteral("try"), QStringLiteral("try catch"),
         QStringLiteral("try {\n    |\n} catch (const std::exception& e) {\n}")},
        {QStringLiteral("class"), QStringLiteral("class declaration"),
         QStringLiteral("class | {\npublic:\n\nprivate:\n};")},
    });
    return templates;
}

const QList<TCodeTemplate>& TemplatesForLanguage(int language)
{
    static const QList<TCodeTemplate> none;
    switch (language) {
    case 0: return DelphiTemplates();
    case 1: return CppTemplates();
    default: return none;
    }
}

// Keeps only integers above 1 that rise strictly; for example, "9, x,5,17" gives [9, 17].
QList<int> ParseTabStops(const QString& text)
{
    QList<int> stops;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int stop = part.trimmed().toInt(&ok);
        if (ok && stop > 1 && (stops.isEmpty() || stop > stops.last()))
            stops << stop;
    }
    return stops;
}

// The editor is the parent, so it owns this object, and the object name set here is what
// EditorKeys looks up. The default stops are columns 9 and 17.
TCodeEditorKeys::TCodeEditorKeys(QsciScintilla* editor) : QObject(editor), m_editor(editor)
{
    setObjectName(QStringLiteral("EditorKeys"));
    m_stops = ParseTabStops(QStringLiteral("9,17"));
    editor->installEventFilter(this);
    connect(editor, &QsciScintilla::userListActivated, this, [this](int id, const QString& name) {
        if (id == 1)
            insertTemplate(name);
    });
}

int TCodeEditorKeys::column(long position) const
{
    // SCI_GETCOLUMN counts a tab as reaching the next tab-width column, so results are visual
    // columns, 0-based.
    return static_cast<int>(m_editor->SendScintilla(QsciScintillaBase::SCI_GETCOLUMN, position));
}

int TCodeEditorKeys::nextTabStop(int current) const
{
    // Stops are 1-based columns; beyond the last one they go on at the last distance.
    for (int stop : m_stops)
        if (stop - 1 > current)
            return stop - 1;
    // For example, with stops [9, 17], which are 0-based 8 and 16, current 3 gives 8; current 20
    // steps by 8 from 16 to 24. Without stops, the stops fall every tab width, starting from
    // column 0.
    const int width = m_editor->tabWidth() > 0 ? m_editor->tabWidth() : 8;
    const int last = m_stops.isEmpty() ? 0 : m_stops.last() - 1;
    const int step = m_stops.size() >= 2 ? m_stops.last() - m_stops.at(m_stops.size() - 2) : width;
    int stop = last;
    while (stop <= current)
        stop += step;
    return stop;
}

void TCodeEditorKeys::tab()
{
    const long caret = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const int line = static_cast<int>(m_editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret));
    const int here = column(caret);
    int target = -1;
    if (m_smartTab) {
        // The next word start of the nearest line above that has text.
        for (int above = line - 1; above >= 0 && target < 0; --above) {
            const long start = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, above);
            const long end = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, above);
            if (m_editor->text(above).trimmed().isEmpty())
                continue;
            for (long p = start; p < end; ++p) {
                const int c = static_cast<int>(m_editor->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, p));
                // At the line's start the previous character is taken as blank, so a word in
                // column 0 counts too.
                const int before = p > start
                    ? static_cast<int>(m_editor->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, p - 1))
                    : ' ';
                if (!IsBlank(c) && IsBlank(before) && column(p) > here) {
                    target = column(p);
                    break;
                }
            }
            break; // only the nearest line with text counts
        }
    }
    QString fill;
    const int width = m_editor->tabWidth() > 0 ? m_editor->tabWidth() : 8;
    const int stop = target >= 0 ? target : nextTabStop(here);
    // For example, with width 8 at column 3 and a stop at 8, tabEnd is 8, so one tab character is
    // written; a smart target always gets spaces.
    const int tabEnd = (here / width + 1) * width;
    if (target < 0 && m_editor->indentationsUseTabs() && tabEnd == stop)
        fill = QStringLiteral("\t"); // a tab character reaches the stop exactly
    else
        fill = QString(stop - here, QLatin1Char(' '));
    m_editor->replaceSelectedText(fill);
}

QString TCodeEditorKeys::wordBeforeCaret(int* start) const
{
    int line = 0, index = 0;
    m_editor->getCursorPosition(&line, &index);
    const QString text = m_editor->text(line);
    const QByteArray bytes = text.toUtf8();
    // The code takes the cursor index as a UTF-8 byte offset into the line, so it cuts the bytes
    // before converting back to text.
    const QString before = QString::fromUtf8(bytes.left(index));
    int from = before.size();
    while (from > 0 && IsWordChar(before.at(from - 1)))
        --from;
    if (start)
        *start = static_cast<int>(before.left(from).toUtf8().size());
    return before.mid(from);
}

bool TCodeEditorKeys::insertTemplate(const QString& name)
{
    // The name must match exactly and with case, whereas expandTemplate lists prefix matches
    // without regard to case.
    const auto it = std::find_if(m_templates.cbegin(), m_templates.cend(),
                                 [&](const TCodeTemplate& t) { return t.name == name; });
    if (it == m_templates.cend() || m_editor->isReadOnly())
        return false;
    int line = 0, index = 0, wordStart = 0;
    m_editor->getCursorPosition(&line, &index);
    wordBeforeCaret(&wordStart);
    // Later lines start where the word's line starts.
    const QString lineText = m_editor->text(line);
    int blanks = 0;
    while (blanks < lineText.size() && (lineText.at(blanks) == QLatin1Char(' ') || lineText.at(blanks) == QLatin1Char('\t')))
        ++blanks;
    const QString indent = lineText.left(blanks);
    QString text = it->text;
    // Every line after the first takes the current line's leading blanks. The CRLF conversion
    // comes after this step, so the indent still follows each line break.
    text.replace(QLatin1Char('\n'), QLatin1Char('\n') + indent);
    if (m_editor->eolMode() == QsciScintilla::EolWindows)
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Only the first '|' marks the caret; the caret position is counted in bytes from the start of
    // the replaced selection.
    const int caretAt = static_cast<int>(text.indexOf(QLatin1Char('|')));
    if (caretAt >= 0)
        text.remove(caretAt, 1);
    // Replacement and caret move form one undo step, so a single undo restores the typed word.
    m_editor->beginUndoAction();
    m_editor->setSelection(line, wordStart, line, index);
    const long start = m_editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    m_editor->replaceSelectedText(text);
    if (caretAt >= 0) {
        const long caret = start + text.left(caretAt).toUtf8().size();
        m_editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, caret);
    }
    m_editor->endUndoAction();
    return true;
}

bool TCodeEditorKeys::expandTemplate()
{
    if (m_templates.isEmpty() || m_editor->isReadOnly())
        return false;
    const QString word = wordBeforeCaret();
    if (insertTemplate(word))
        return true;
    // The user list shows prefix matches, or every name when none match. It returns false because
    // insertion waits for the list choice handled in the constructor.
    QStringList names;
    for (const TCodeTemplate& t : m_templates)
        if (t.name.startsWith(word, Qt::CaseInsensitive))
            names << t.name;
    if (names.isEmpty())
        for (const TCodeTemplate& t : m_templates)
            names << t.name;
    names.sort();
    m_editor->showUserList(1, names);
    return false;
}

bool TCodeEditorKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        // Ctrl+J is consumed even when nothing expands; the keypad modifier is ignored.
        if (key->key() == Qt::Key_J && mods == Qt::ControlModifier) {
            expandTemplate();
            return true;
        }
        // Tab falls through to the editor's own handling when text is selected, the editor is
        // read-only or a list is open.
        if (key->key() == Qt::Key_Tab && mods == Qt::NoModifier && !m_editor->hasSelectedText()
            && !m_editor->isReadOnly() && !m_editor->isListActive()) {
            tab();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

TCodeEditorKeys* EditorKeys(QsciScintilla* editor)
{
    // Only direct children are searched, so each editor gets at most one instance created through
    // this function.
    if (auto* keys = editor->findChild<TCodeEditorKeys*>(QStringLiteral("EditorKeys"), Qt::FindDirectChildrenOnly))
        return keys;
    return new TCodeEditorKeys(editor);
}
