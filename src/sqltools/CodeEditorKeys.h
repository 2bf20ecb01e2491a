#pragma once
// How the program's code editors treat Tab and templates: tab stops given as
// columns ("9,17", continued at the last distance), smart tab (Tab goes to the
// start of the next word of the line above), and code templates of the language
// shown, expanded with Ctrl+J (the word before the caret names the template;
// without a match the templates are offered in a list).

#include <QList>
#include <QObject>
#include <QString>

class QsciScintilla;

struct TCodeTemplate {
    QString name;
    QString description;
    QString text; // lines joined by '\n'; '|' marks where the caret goes
};

// The templates of the "Delphi" and the "C++" editors.
const QList<TCodeTemplate>& DelphiTemplates();
const QList<TCodeTemplate>& CppTemplates();
// Those of a language code (0 "Delphi", 1 "C++"); none for the others.
const QList<TCodeTemplate>& TemplatesForLanguage(int language);

// "9,17" as 1-based columns; invalid entries are dropped.
QList<int> ParseTabStops(const QString& text);

class TCodeEditorKeys : public QObject {
    Q_OBJECT
public:
    explicit TCodeEditorKeys(QsciScintilla* editor);

    void setTabStops(const QList<int>& stops) { m_stops = stops; }
    const QList<int>& tabStops() const { return m_stops; }
    void setSmartTab(bool on) { m_smartTab = on; }
    bool smartTab() const { return m_smartTab; }
    void setTemplates(const QList<TCodeTemplate>& templates) { m_templates = templates; }
    const QList<TCodeTemplate>& templates() const { return m_templates; }

    // The 0-based column of the next tab stop after 0-based `column`.
    int nextTabStop(int column) const;
    // What Tab does without a selection.
    void tab();
    // What Ctrl+J does: true when a template was expanded (false also when the
    // list of templates was offered instead).
    bool expandTemplate();
    // Replaces the word before the caret by template `name`.
    bool insertTemplate(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString wordBeforeCaret(int* start = nullptr) const;
    int column(long position) const;

    QsciScintilla* m_editor;
    QList<int> m_stops;
    bool m_smartTab = true;
    QList<TCodeTemplate> m_templates;
};

// The keys object of `editor`, made on first use: tab stops "9,17", smart tab, no templates.
TCodeEditorKeys* EditorKeys(QsciScintilla* editor);
