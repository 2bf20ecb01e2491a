#include "DBMemo.h"

#include "DataLink.h"
#include "platform/data/DataSet.h"

#include <QFocusEvent>
#include <QScopedValueRollback>

namespace widgets {

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent), FieldBinding(this, [this] { showField(); }, [this] { updateState(); })
{
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::textWasChanged);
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
    if (!m_link->dataSource()) {
        QPlainTextEdit::setReadOnly(m_readOnly);
        return;
    }
    setEnabled(m_link->field() != nullptr);
    QPlainTextEdit::setReadOnly(m_readOnly || !m_link->canModify());
}

void DBMemo::showField()
{
    if (m_writing || !m_link->dataSource())
        return;
    const data::TField* f = m_link->field();
    const QString value = f ? f->AsString() : QString();
    if (toPlainText() == value)
        return;
    QScopedValueRollback<bool> loading(m_loading, true);
    setPlainText(value);
}

void DBMemo::textWasChanged()
{
    if (m_loading)
        return;
    data::TField* f = m_link->field();
    if (!f)
        return;
    try {
        QScopedValueRollback<bool> writing(m_writing, true);
        m_link->edit();
        f->setAsString(toPlainText());
    } catch (...) {
        showField();
        throw;
    }
}

void DBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (m_postOnExit && m_link->dataSource() && DataLink::leaves(event->reason()))
        m_link->postChange();
}

} // namespace widgets
