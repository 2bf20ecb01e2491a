/*
 * Keeps the module's datasets paired with one data source each, in the order they were adopted,
 * and finds them by name with linear scans. A query is built from a spec, with the module's
 * connection and transaction used when none is passed. Master links are stored by name so that
 * linkMasters can bind them once every source exists. Release resets all sources first and then
 * removes the entries from the back.
 */
#include "DataModule.h"

#include <stdexcept>

namespace data {

TDataModule::TDataModule(const QString& name, fb::Connection* connection, fb::Transaction* transaction)
    : m_connection(connection), m_transaction(transaction)
{
    setObjectName(name);
}

TDataModule::~TDataModule() { releaseDataSets(); }

void TDataModule::releaseDataSets()
{
    // Sources first: they detach from their datasets, and a detail stops following
    // its master before either goes.
    for (Entry& e : m_entries)
        e.source.reset();
    // Popping from the back fixes the order in which the datasets are destroyed.
    while (!m_entries.empty())
        m_entries.pop_back();
    // Dropping the stored master names leaves a later linkMasters nothing to bind to sources that
    // are gone.
    m_masters.clear();
}

void TDataModule::adopt(std::unique_ptr<TDataSet> dataSet, const QString& sourceName)
{
    // The dataset must not be null, because its Name is read before any check. For example, a
    // dataset named Orders with no source name gets the source OrdersSrc.
    const QString name = dataSet->Name;
    const QString src = sourceName.isEmpty() ? name + QStringLiteral("Src") : sourceName;
    // The dataset name is checked before the source name, so the error names the dataset when both
    // clash. Nothing is stored when this throws.
    const bool nameTaken = this->dataSet(name) != nullptr;
    if (nameTaken || source(src))
        throw std::logic_error(
            QStringLiteral("%1: %2 is there twice").arg(objectName(), nameTaken ? name : src).toStdString());
    Entry e;
    // The source gets the raw pointer before ownership moves into the entry, which keeps the
    // dataset alive as long as the entry.
    e.source = std::make_unique<TDataSource>(dataSet.get());
    e.source->setObjectName(src);
    e.dataSet = std::move(dataSet);
    m_entries.push_back(std::move(e));
}

TSqlQuery* TDataModule::addQuery(const QuerySpec& spec, fb::Connection* connection, fb::Transaction* transaction)
{
    auto q = std::make_unique<TSqlQuery>(connection ? connection : m_connection,
                                         transaction ? transaction : m_transaction, spec.name);
    q->setSQL(spec.sql);
    q->setKeyLinks(spec.keys);
    q->setReadOnly(!spec.live);
    TSqlQuery* raw = addDataSet(std::move(q), spec.source);
    // Only the name is stored, because the master may be added after this query; binding waits for
    // linkMasters.
    if (!spec.master.isEmpty())
        m_masters.insert(spec.name, spec.master);
    return raw;
}

void TDataModule::linkMasters()
{
    // QMap walks the links in query-name order. If one master is missing, the queries before it in
    // that order are already bound when the error is thrown.
    for (auto it = m_masters.cbegin(); it != m_masters.cend(); ++it) {
        TDataSource* master = source(it.value());
        if (!master)
            throw std::logic_error(
                QStringLiteral("%1: %2 follows %3, which is not here").arg(objectName(), it.key(), it.value())
                    .toStdString());
        query(it.key())->setMasterSource(master);
    }
}

// The match is exact and case-sensitive, and the earliest adopted dataset wins.
TDataSet* TDataModule::dataSet(const QString& name) const
{
    for (const Entry& e : m_entries)
        if (e.dataSet->Name == name)
            return e.dataSet.get();
    return nullptr;
}

TSqlQuery* TDataModule::query(const QString& name) const { return dynamic_cast<TSqlQuery*>(dataSet(name)); }

TDataSource* TDataModule::source(const QString& name) const
{
    for (const Entry& e : m_entries)
        if (e.source && e.source->objectName() == name)
            return e.source.get();
    return nullptr;
}

TDataSource* TDataModule::sourceOf(const TDataSet* dataSet) const
{
    for (const Entry& e : m_entries)
        if (e.dataSet.get() == dataSet)
            return e.source.get();
    return nullptr;
}

} // namespace data
