/*
 * Event filters that discard key presses typing characters outside a CharSet. The filter also
 * replaces keyboard paste in a QLineEdit with an insert of the clipboard text, stripped to the
 * allowed characters. The static accepts and filtered functions carry the character rule. The
 * filter installed on a widget applies that rule to each key press the widget receives.
 */
#include "KeyFilter.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

namespace widgets {

KeyFilter::KeyFilter(CharSet set, QObject* parent) : QObject(parent), m_set(set) {}

KeyFilter* KeyFilter::install(QWidget* widget, CharSet set)
{
    // The widget is the filter's parent, so the filter is deleted along with the widget.
    auto* filter = new KeyFilter(set, widget);
    widget->installEventFilter(filter);
    return filter;
}

bool KeyFilter::accepts(CharSet set, QChar c)
{
    const char16_t u = c.unicode();
    const bool digit = u >= u'0' && u <= u'9';
    switch (set) {
    case CharSet::Any:
        return true;
    case CharSet::Digits:
        return digit;
    case CharSet::Name:
        // ASCII only: identifiers of the database take no accented letters.
        return digit || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
    }
    // Reached only when set holds a value that is none of the enumerators.
    return false;
}

QString KeyFilter::filtered(CharSet set, const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (accepts(set, c))
            out += c;
    return out;
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    // A filter for Any lets every event through, and events other than key presses always go to
    // the base class.
    if (m_set == CharSet::Any || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Pasted text never arrives as key text, so the paste shortcut is handled here. A QLineEdit
    // gets the filtered clipboard text, for example "12ab3" with Digits inserts "123". For other
    // widgets the key is passed on unchanged.
    if (key->matches(QKeySequence::Paste)) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            if (!edit->isReadOnly())
                edit->insert(filtered(m_set, QApplication::clipboard()->text()));
            // The key is consumed even when the edit is read-only, so nothing is pasted there.
            return true;
        }
        return false;
    }
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return false;
    default:
        break;
    }
    const QString text = key->text();
    if (text.isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false; // types nothing: navigation, Delete, shortcuts
    // If a key types several characters, the whole key is discarded as soon as any one of them is
    // rejected.
    for (QChar c : text)
        if (!accepts(m_set, c))
            return true; // discarded
    return false;
}

} // namespace widgets
