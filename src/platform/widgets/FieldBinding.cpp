/*
 * Gives a data-aware control a DataLink it owns and runs the control's two callbacks whenever the
 * link reports new data, activity or state, and once more after each change of source or field.
 */
#include "FieldBinding.h"

#include "DataLink.h"

namespace widgets {

FieldBinding::FieldBinding(QObject* control, std::function<void()> showField, std::function<void()> updateState)
    : m_link(new DataLink(control)), m_showField(std::move(showField)), m_updateState(std::move(updateState))
{
    // With the control as context, each connection ends with the control.
    QObject::connect(m_link, &DataLink::dataChanged, control, [this] { m_showField(); });
    QObject::connect(m_link, &DataLink::activeChanged, control, [this] { m_updateState(); });
    QObject::connect(m_link, &DataLink::stateChanged, control, [this] { m_updateState(); });
}

FieldBinding::~FieldBinding() = default;

void FieldBinding::refresh()
{
    // State is updated before the field is shown, so showField runs with the control's state
    // already matching the link.
    m_updateState();
    m_showField();
}

void FieldBinding::setDataSource(data::TDataSource* source)
{
    m_link->setDataSource(source);
    refresh();
}

data::TDataSource* FieldBinding::dataSource() const { return m_link->dataSource(); }

void FieldBinding::setDataField(const QString& field)
{
    m_link->setFieldName(field);
    refresh();
}

QString FieldBinding::dataField() const { return m_link->fieldName(); }

} // namespace widgets
