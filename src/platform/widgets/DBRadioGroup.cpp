/*
 * Shows one field as a group of radio buttons that rebuild builds from captions and values and
 * lays out column by column. FieldBinding calls showField to check the button whose value matches
 * the field, and updateState to enable the group. A click writes the item's value into the field,
 * and m_writing stops the field's own change notice from re-showing mid-write. An event filter on
 * each button posts the row when focus leaves the group.
 */
#include "DBRadioGroup.h"

#include "DataLink.h"
#include "FieldValues.h"
#include "platform/data/DataSet.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace widgets {

DBRadioGroup::DBRadioGroup(QWidget* parent) : DBRadioGroup(QString(), parent) {}

DBRadioGroup::DBRadioGroup(const QString& title, QWidget* parent)
    : QGroupBox(title, parent), FieldBinding(this, [this] { showField(); }, [this] { updateState(); }), m_group(new QButtonGroup(this)),
      m_layout(new QGridLayout(this))
{
    // The id passed here is the item index given to addButton in rebuild.
    connect(m_group, &QButtonGroup::idClicked, this, &DBRadioGroup::buttonClicked);
}

DBRadioGroup::~DBRadioGroup() = default;

void DBRadioGroup::setItems(const QStringList& captions, const QVariantList& values)
{
    m_captions = captions;
    m_values = values;
    rebuild();
}

QVariantList DBRadioGroup::values() const
{
    QVariantList out;
    for (qsizetype i = 0; i < m_captions.size(); ++i)
        out << (i < m_values.size() ? m_values[i] : QVariant(m_captions[i]));
    return out;
}

void DBRadioGroup::setColumns(int columns)
{
    m_columns = qMax(1, columns);
    rebuild();
}

void DBRadioGroup::rebuild()
{
    for (QRadioButton* b : m_buttons) {
        m_group->removeButton(b);
        delete b;
    }
    m_buttons.clear();
    const int count = static_cast<int>(m_captions.size());
    // Rounds up: 5 items in 2 columns give 3 per column, so item 3 goes to row 0, column 1.
    const int perColumn = (count + m_columns - 1) / m_columns;
    for (int i = 0; i < count; ++i) {
        auto* b = new QRadioButton(m_captions[i], this);
        // The filter watches each button's focus loss for postOnExit.
        b->installEventFilter(this);
        m_group->addButton(b, i);
        m_layout->addWidget(b, perColumn ? i % perColumn : 0, perColumn ? i / perColumn : 0);
        m_buttons << b;
    }
    // State before value, so a closed dataset disables the group before buttons are checked.
    updateState();
    showField();
}

// QButtonGroup gives -1 when no button is checked.
int DBRadioGroup::itemIndex() const { return m_group->checkedId(); }

QRadioButton* DBRadioGroup::button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void DBRadioGroup::updateState()
{
    // Without a data source the group keeps whatever enabled state it was given.
    if (m_link->dataSource())
        setEnabled(m_link->field() != nullptr);
}

void DBRadioGroup::check(int index)
{
    // An exclusive group cannot uncheck its last checked button.
    m_group->setExclusive(false);
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == index);
    m_group->setExclusive(true);
}

void DBRadioGroup::showField()
{
    // Skipped while buttonClicked writes, so the write's change notice does not reset the click.
    if (m_writing || !m_link->dataSource())
        return;
    const data::TField* f = m_link->field();
    int index = -1;
    if (f && !f->IsNull()) {
        const QVariantList stored = values();
        const QVariant value = f->AsVariant();
        // Duplicate values check only the first matching item.
        for (int i = 0; i < stored.size() && index < 0; ++i)
            if (SameValue(stored[i], value))
                index = i;
    }
    check(index);
}

void DBRadioGroup::buttonClicked(int index)
{
    if (!m_link->dataSource())
        return;
    data::TField* f = m_link->field();
    // A refused click is undone by showing the field's value again.
    if (!f || m_readOnly || !m_link->canModify()) {
        showField();
        return;
    }
    try {
        // The rollback restores m_writing even when edit or the write throws.
        QScopedValueRollback<bool> writing(m_writing, true);
        m_link->edit();
        // An index outside the list writes an invalid QVariant.
        f->setAsVariant(values().value(index));
    } catch (...) {
        // The buttons go back to the stored value before the error propagates.
        showField();
        throw;
    }
}

bool DBRadioGroup::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the group is a button losing the focus to something outside it.
    if (event->type() == QEvent::FocusOut && m_postOnExit && m_link->dataSource()) {
        const auto* focus = static_cast<QFocusEvent*>(event);
        QWidget* next = QApplication::focusWidget();
        // Focus moving to another button of the same group does not count as leaving.
        if (DataLink::leaves(focus->reason()) && !(next && isAncestorOf(next)))
            m_link->postChange();
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace widgets
