#include "DBLookupCombo.h"

#include "DataLink.h"
#include "FieldValues.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QDebug>
#include <QFocusEvent>
#include <QScopedValueRollback>

namespace widgets {

DBLookupCombo::DBLookupCombo(QWidget* parent)
    : QComboBox(parent), FieldBinding(this, [this] { showField(); }, [this] { updateState(); })
{
    connect(this, &QComboBox::activated, this, &DBLookupCombo::itemActivated);
}

DBLookupCombo::~DBLookupCombo() = default;

void DBLookupCombo::setLookupSource(data::TDataSource* source)
{
    for (const auto& c : m_lookupLinks)
        disconnect(c);
    m_lookupLinks.clear();
    m_lookup = source;
    if (source) {
        // Scrolling the lookup dataset changes nothing in the list; new rows do.
        m_lookupLinks << connect(source, &data::TDataSource::DataSetChanged, this, &DBLookupCombo::reloadItems);
        m_lookupLinks << connect(source, &data::TDataSource::FieldChanged, this, &DBLookupCombo::reloadItems);
        m_lookupLinks << connect(source, &QObject::destroyed, this, &DBLookupCombo::reloadItems);
    }
    reloadItems();
}

void DBLookupCombo::setLookupField(const QString& field)
{
    m_keyField = field;
    reloadItems();
}

void DBLookupCombo::setLookupDisplay(const QString& field)
{
    m_listField = field;
    reloadItems();
}

void DBLookupCombo::reloadItems()
{
    QList<LookupEntry> entries;
    data::TDataSet* lookup = m_lookup ? m_lookup->DataSet() : nullptr;
    if (!m_listField.isEmpty()) {
        try {
            entries = LookupEntries(lookup, m_listField, m_keyField);
        } catch (const data::DataSetError& e) {
            // Runs while the lookup dataset opens: failing would leave it half open.
            qWarning() << "widgets::DBLookupCombo:" << e.what();
        }
    }
    {
        QSignalBlocker quiet(this);
        clear();
        for (const LookupEntry& e : entries)
            addItem(e.text, e.key);
    }
    showField();
}

void DBLookupCombo::updateState()
{
    if (m_link->dataSource())
        setEnabled(m_link->field() != nullptr);
}

void DBLookupCombo::showField()
{
    if (m_writing || !m_link->dataSource())
        return;
    const data::TField* f = m_link->field();
    int index = -1;
    if (f && !f->IsNull()) {
        const QVariant value = f->AsVariant();
        for (int i = 0; i < count() && index < 0; ++i)
            if (SameValue(itemData(i), value))
                index = i;
    }
    QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

void DBLookupCombo::itemActivated(int index)
{
    if (!m_link->dataSource())
        return;
    data::TField* f = m_link->field();
    if (!f || index < 0 || m_readOnly || !m_link->canModify()) {
        showField();
        return;
    }
    const QVariant key = itemData(index);
    if (SameValue(f->AsVariant(), key) && !f->IsNull())
        return;
    try {
        QScopedValueRollback<bool> writing(m_writing, true);
        m_link->edit();
        f->setAsVariant(key);
    } catch (...) {
        showField();
        throw;
    }
}

void DBLookupCombo::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (m_postOnExit && m_link->dataSource() && DataLink::leaves(event->reason()))
        m_link->postChange();
}

} // namespace widgets
