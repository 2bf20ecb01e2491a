#include "DBMemo.h"

#include "DataLink.h"
#include "platform/data/DataSet.h"

#include <QFocusEvent>
#include <QScopedValueRollback>

namespace widgets {

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), m_link(new DataLink(this))
{
    connect(m_link, &DataLink::dataChanged, this, &DBMemo::showField);
    connect(m_link, &DataLink::activeChanged, this, &DBMemo::updateState);
    connect(m_link, &DataLink::stateChanged, this, &DBMemo::updateState);
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::textWasChanged);
    updateState();
}

DBMemo::~DBMemo() = default;

void DBMemo::setDataSource(data::TDataSource* source)
{
    m_link->setDataSource(source);
    updateState();
    showField();
}

data::TDataSource* DBMemo::dataSource() const { return m_link->dataSource(); }

void DBMemo::setDataField(const QString& field)
{
    m_link->setFieldName(field);
    updateState();
    showField();
}

QString DBMemo::dataField() const { return m_link->fieldName(); }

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
