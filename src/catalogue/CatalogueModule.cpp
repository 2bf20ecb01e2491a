#include "CatalogueModule.h"

#include "platform/fb/FbConnection.h"
#include "platform/fb/FbTransaction.h"

TCatalogueModule::TCatalogueModule(const QString& name, fb::Connection* connection, fb::Transaction* transaction)
    : m_connection(connection), m_transaction(transaction)
{
    setObjectName(name);
}

TCatalogueModule::~TCatalogueModule()
{
    // Sources first: they detach from their queries.
    qDeleteAll(m_sources);
    m_sources.clear();
    m_queries.clear();
}

data::TSqlQuery* TCatalogueModule::addQuery(const CatalogueQuerySpec& spec, fb::Connection* connection,
                                            fb::Transaction* transaction)
{
    auto q = std::make_unique<data::TSqlQuery>(connection ? connection : m_connection,
                                               transaction ? transaction : m_transaction, spec.name);
    q->setSQL(spec.sql);
    q->setKeyLinks(spec.keys);
    q->setReadOnly(!spec.live);
    if (!spec.master.isEmpty())
        m_masters.insert(spec.name, spec.master);
    auto* src = new data::TDataSource(q.get());
    src->setObjectName(spec.source);
    m_sources.insert(spec.source, src);
    m_queries.push_back(std::move(q));
    return m_queries.back().get();
}

void TCatalogueModule::linkMasters()
{
    for (auto it = m_masters.cbegin(); it != m_masters.cend(); ++it)
        query(it.key())->setMasterSource(source(it.value()));
}

data::TSqlQuery* TCatalogueModule::query(const QString& name) const
{
    for (const auto& q : m_queries)
        if (q->Name == name)
            return q.get();
    return nullptr;
}

data::TDataSource* TCatalogueModule::source(const QString& name) const { return m_sources.value(name); }

void TCatalogueModule::openQueries(const QStringList& names)
{
    for (const QString& n : names)
        query(n)->Open();
}

void TCatalogueModule::closeQueries(const QStringList& names)
{
    for (const QString& n : names)
        query(n)->Close();
}

void TCatalogueModule::savePositions(const QStringList& names)
{
    for (const QString& n : names)
        m_positions.insert(n, query(n)->GetPosition());
}

void TCatalogueModule::restorePositions(const QStringList& names)
{
    // Masters come first in every list, so each detail has followed its restored
    // master before its own position is applied.
    for (const QString& n : names)
        query(n)->SetPosition(m_positions.value(n));
}
