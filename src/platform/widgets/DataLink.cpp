/*
 * Links one control to a data source: each DataLink connects to the source's signals and turns
 * them into dataChanged, stateChanged and activeChanged for its control. All live links sit in one
 * static list, so UpdateRecord can reach every link of a dataset and call each one's updateData
 * writer before a post. The optional field name narrows field(), canModify() and field-change
 * notices to one field. m_active remembers the last open state so activeChanged fires only on
 * transitions.
 */
#include "DataLink.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QDebug>
#include <QList>

namespace widgets {

namespace {
// Every link alive; UpdateRecord picks those of one dataset. The number of
// controls on a form is small, a list is enough.
QList<DataLink*>& allLinks()
{
    static QList<DataLink*> links;
    return links;
}
} // namespace

DataLink::DataLink(QObject* parent) : QObject(parent) { allLinks().append(this); }

DataLink::~DataLink() { allLinks().removeOne(this); }

void DataLink::setDataSource(data::TDataSource* source)
{
    // Setting the same source again connects nothing twice and emits nothing.
    if (m_source == source)
        return;
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        m_connections << connect(source, &data::TDataSource::DataSetChanged, this, &DataLink::sourceDataSetChanged);
        m_connections << connect(source, &data::TDataSource::Scrolled, this, &DataLink::dataChanged);
        m_connections << connect(source, &data::TDataSource::StateChanged, this, &DataLink::sourceStateChanged);
        m_connections << connect(source, &data::TDataSource::FieldChanged, this, &DataLink::sourceFieldChanged);
        // A post from anywhere first collects what this control still holds.
        m_connections << connect(source, &data::TDataSource::UpdateData, this, &DataLink::updateRecord);
        // A destroyed source makes the control re-evaluate, as for a new dataset.
        m_connections << connect(source, &QObject::destroyed, this, [this] { sourceDataSetChanged(); });
    }
    // Runs on every switch, also to null, so the control updates at once.
    sourceDataSetChanged();
}

data::TDataSet* DataLink::dataSet() const { return m_source ? m_source->DataSet() : nullptr; }

void DataLink::setFieldName(const QString& name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    // Both signals, since enabled state and shown value depend on the field.
    emit stateChanged();
    emit dataChanged();
}

data::TField* DataLink::field() const
{
    data::TDataSet* ds = dataSet();
    // Closed dataset or no field name gives null without searching.
    if (!ds || !ds->Active() || m_fieldName.isEmpty())
        return nullptr;
    return ds->FindField(m_fieldName);
}

bool DataLink::active() const
{
    const data::TDataSet* ds = dataSet();
    return ds && ds->Active();
}

bool DataLink::editing() const
{
    const data::TDataSet* ds = dataSet();
    return ds && (ds->State() == data::DataSetState::Edit || ds->State() == data::DataSetState::Insert);
}

bool DataLink::canModify() const
{
    const data::TDataSet* ds = dataSet();
    if (!ds || !ds->Active() || !ds->CanModify())
        return false;
    // A link without a field name, like the navigator's, needs only the dataset to be modifiable.
    if (m_fieldName.isEmpty())
        return true;
    const data::TField* f = field();
    return f && !f->ReadOnly();
}

void DataLink::edit()
{
    data::TDataSet* ds = dataSet();
    // Edit is called only outside edit and insert state, so a row already being changed is left as
    // it is.
    if (ds && !editing())
        ds->Edit();
}

void DataLink::postChange()
{
    data::TDataSet* ds = dataSet();
    // Posts only an edit that changed something; an untouched edit stays open.
    if (ds && editing() && ds->Modified())
        ds->Post();
}

bool DataLink::leaves(Qt::FocusReason reason)
{
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

void DataLink::updateRecord()
{
    // A control without a writer has nothing pending.
    if (updateData)
        updateData();
}

void DataLink::UpdateRecord(data::TDataSet* dataSet)
{
    if (!dataSet)
        return;
    // A writer may destroy or create links (a grid closing its editor): work on a copy.
    const QList<DataLink*> links = allLinks();
    for (DataLink* link : links)
        if (allLinks().contains(link) && link->dataSet() == dataSet)
            link->updateRecord();
}

void DataLink::checkActive()
{
    const bool now = active();
    // Only a change of open state emits, so repeated signals while open stay silent.
    if (now != m_active) {
        m_active = now;
        // A misspelt field leaves its control disabled; say why once per opening.
        if (now && !m_fieldName.isEmpty() && !field())
            qWarning() << "widgets::DataLink:" << dataSet()->Name << "has no field" << m_fieldName;
        emit activeChanged(now);
    }
}

void DataLink::sourceDataSetChanged()
{
    checkActive();
    emit dataChanged();
}

void DataLink::sourceStateChanged()
{
    checkActive();
    emit stateChanged();
    emit dataChanged();
}

void DataLink::sourceFieldChanged(int field)
{
    const data::TField* f = this->field();
    if (f && f->Index() == field)
        emit dataChanged();
}

} // namespace widgets

