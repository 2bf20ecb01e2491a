#pragma once
// Key filters for edits that only take certain characters. A filter discards every
// key press that would type another character; keys that type nothing (arrows,
// Delete, Home, shortcuts with Ctrl) and Backspace, Tab, Enter and Escape pass.
// Pasting into a line edit through the keyboard keeps only allowed characters.

#include <QObject>
#include <QString>

class QWidget;

namespace widgets {

enum class CharSet {
    Any,
    Name,   // digits 0-9, letters A-Z and a-z, underscore
    Digits, // digits 0-9
};

class KeyFilter : public QObject {
    Q_OBJECT
public:
    explicit KeyFilter(CharSet set, QObject* parent = nullptr);

    // Creates a filter owned by `widget` and installs it there.
    static KeyFilter* install(QWidget* widget, CharSet set);

    CharSet charSet() const { return m_set; }

    static bool accepts(CharSet set, QChar c);
    // `text` without the characters `set` does not accept.
    static QString filtered(CharSet set, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CharSet m_set;
};

} // namespace widgets
