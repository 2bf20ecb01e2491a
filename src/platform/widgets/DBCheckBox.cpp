/*
 * Binds a check box to a field through FieldBinding, whose callbacks run showField and updateState
 * again when the binding reports a change. showField checks the box only when the field holds the
 * checked value. nextCheckState, the toggle path for clicks and keys, writes the checked or
 * unchecked value back. Without a data source it is a plain check box.
 */
#include "DBCheckBox.h"

#include "DataLink.h"
#include "FieldValues.h"
#include "platform/data/DataSet.h"

#include <QFocusEvent>
#include <QScopedValueRollback>

namespace widgets {

DBCheckBox::DBCheckBox(QWidget* parent) : DBCheckBox(QString(), parent) {}

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), FieldBinding(this, [this] { showField(); }, [this] { updateState(); })
{
}

DBCheckBox::~DBCheckBox() = default;

void DBCheckBox::setValueChecked(const QVariant& value)
{
    m_checked = value;
    showField();
}

void DBCheckBox::setValueUnchecked(const QVariant& value)
{
    m_unchecked = value;
    showField();
}

void DBCheckBox::updateState()
{
    if (m_link->dataSource())
        setEnabled(m_link->field() != nullptr);
}

void DBCheckBox::showField()
{
    if (m_writing || !m_link->dataSource())
        return;
    const data::TField* f = m_link->field();
    setChecked(f && SameValue(f->AsVariant(), m_checked));
}

void DBCheckBox::nextCheckState()
{
    if (!m_link->dataSource()) {
        QCheckBox::nextCheckState();
        return;
    }
    data::TField* f = m_link->field();
    if (!f || m_readOnly || !m_link->canModify())
        return;
    // Into edit state first: when the dataset refuses, the box stays as it was.
    m_link->edit();
    QCheckBox::nextCheckState();
    try {
        // While the field is written, m_writing makes showField return at once; the rollback
        // clears it again even when setAsVariant throws.
        QScopedValueRollback<bool> writing(m_writing, true);
        f->setAsVariant(isChecked() ? m_checked : m_unchecked);
    } catch (...) {
        // On failure the box goes back to the field's value before the error travels on.
        showField();
        throw;
    }
}

void DBCheckBox::focusOutEvent(QFocusEvent* event)
{
    QCheckBox::focusOutEvent(event);
    if (m_postOnExit && m_link->dataSource() && DataLink::leaves(event->reason()))
        m_link->postChange();
}

} // namespace widgets
