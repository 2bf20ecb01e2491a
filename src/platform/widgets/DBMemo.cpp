/*
 * Shows and edits one field's text through TextFieldBinding, handing it a reader, a writer and a
 * state refresher; the refresher keeps the own read-only flag and, with a data source, the field's
 * availability and modifiability.
 */
#include "DBMemo.h"

#include "DataLink.h"

#include <QFocusEvent>

namespace widgets {

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent), TextFieldBinding(
          this, [this] { return toPlainText(); }, [this](const QString& text) { setPlainText(text); },
          [this] { updateState(); })
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] { textWasChanged(); });
    updateState();
}

DBMemo::~DBMemo() = default;

void DBMemo::setReadOnly(bool on)
{
    m_readOnly = on;
    updateState();
}

void DBMemo::updateState()
{
    // Without a data source only the widget's own flag counts and the enabled state is left alone.
    if (!m_link->dataSource()) {
        QPlainTextEdit::setReadOnly(m_readOnly);
        return;
    }
    setEnabled(m_link->field() != nullptr);
    QPlainTextEdit::setReadOnly(m_readOnly || !m_link->canModify());
}

void DBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A popup or window switch does not post; any other focus loss does.
    if (m_postOnExit && m_link->dataSource() && DataLink::leaves(event->reason()))
        m_link->postChange();
}

} // namespace widgets
