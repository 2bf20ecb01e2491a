/*
 * Lists entries from the lookup source's dataset, each item holding its text and key, and binds
 * the chosen key to a field through FieldBinding. reloadItems rebuilds the list when the source or
 * either column name changes, or when the source reports a new dataset, a field change or its own
 * destruction. It then runs showField, which selects the item whose key matches the field. User
 * picks reach the field through itemActivated.
 */
#include "DBLookupCombo.h"

#include "DataLink.h"
#include "FieldValues.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QDebug>
#include <QFocusEvent>
#include <QKeyEvent>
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
    // The connections to a previous source go first, so the old source no longer rebuilds this
    // list.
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
    // Without a display column there are no entries, only the empty entry when the combo is
    // clearable.
    if (!m_listField.isEmpty()) {
        try {
            entries = LookupEntries(lookup, m_listField, m_keyField);
        } catch (const data::DataSetError& e) {
            // Runs while the lookup dataset opens: failing would leave it half open.
            qWarning() << "widgets::DBLookupCombo:" << e.what();
        }
    }
    {
        // No change signals reach listeners while the list is rebuilt.
        QSignalBlocker quiet(this);
        // Read before clear() so an unbound combo can pick the same key again in the new list.
        const QVariant kept = currentData();
        clear();
        if (m_clearable)
            addItem(QString(), QVariant());
        for (const LookupEntry& e : entries)
            addItem(e.text, e.key);
        // Unbound, the choice is the combo's own: keep it, and pick nothing by itself.
        if (!m_link->dataSource()) {
            // A kept key 7 found at index 3 selects 3 again; a key no longer listed gives -1, or
            // the empty entry 0 when clearable.
            int at = kept.isValid() ? findData(kept) : -1;
            if (at < 0 && m_clearable)
                at = 0;
            setCurrentIndex(at);
        }
    }
    // A bound combo takes its selection from the field instead.
    showField();
}

void DBLookupCombo::setClearable(bool on)
{
    if (m_clearable == on)
        return;
    m_clearable = on;
    // The key is read before the reload adds or drops the empty entry, which shifts every index by
    // one.
    const QVariant key = currentData();
    reloadItems();
    if (!m_link->dataSource()) {
        const int at = key.isValid() ? findData(key) : -1;
        setCurrentIndex(at);
    }
}

void DBLookupCombo::clearValue()
{
    if (m_readOnly)
        return;
    // Index 0 is the empty entry of a clearable list, and -1 shows no item.
    if (!m_link->dataSource()) {
        setCurrentIndex(m_clearable ? 0 : -1);
        return;
    }
    data::TField* f = m_link->field();
    if (!f || !m_link->canModify())
        return;
    // A field that is already null is not put into edit state.
    if (!f->IsNull()) {
        QScopedValueRollback<bool> writing(m_writing, true);
        m_link->edit();
        f->Clear();
    }
    setCurrentIndex(m_clearable ? 0 : -1);
}

void DBLookupCombo::keyPressEvent(QKeyEvent* event)
{
    if (m_clearable && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        && event->modifiers() == Qt::NoModifier) {
        clearValue();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBLookupCombo::setAllowed(bool on)
{
    m_allowed = on;
    updateState();
}

void DBLookupCombo::updateState()
{
    if (m_link->dataSource())
        setEnabled(m_allowed && m_link->field() != nullptr);
    else
        setEnabled(m_allowed);
}

void DBLookupCombo::showField()
{
    if (m_writing || !m_link->dataSource())
        return;
    const data::TField* f = m_link->field();
    int index = -1;
    if (f && !f->IsNull()) {
        const QVariant value = f->AsVariant();
        // The first item whose data matches wins, so with duplicate keys later items are never
        // selected.
        for (int i = 0; i < count() && index < 0; ++i)
            if (SameValue(itemData(i), value))
                index = i;
    }
    // A null or unlisted value shows the empty entry when the list has one.
    if (index < 0 && m_clearable && count() > 0)
        index = 0;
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
    if (!key.isValid()) {
        clearValue(); // the empty entry of a clearable list
        return;
    }
    // Picking the value the field already holds writes nothing, and the IsNull test means a null
    // field is never skipped this way.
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
