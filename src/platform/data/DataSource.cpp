/*
 * Keeps a data source registered with at most one dataset, attaching on assignment and detaching
 * on replacement or destruction, and signals each change of dataset.
 */
#include "DataSource.h"

#include "DataSet.h"

namespace data {

TDataSource::TDataSource(TDataSet* dataSet, QObject* parent) : QObject(parent)
{
    setDataSet(dataSet);
}

TDataSource::~TDataSource()
{
    if (m_dataSet)
        m_dataSet->detachSource(this);
}

void TDataSource::setDataSet(TDataSet* dataSet)
{
    // Setting the same dataset again returns early, so nothing is detached, reattached or
    // signalled.
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->detachSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->attachSource(this);
    emit DataSetChanged();
}

} // namespace data
