#pragma once
// Common ground of the catalogue data modules: each is a set of read queries over
// the target database's system tables, every query paired with a data source, and
// opened, closed and repositioned in an order of its own.

#include "platform/data/SqlQuery.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

namespace fb {
class Connection;
class Transaction;
}

struct CatalogueQuerySpec {
    QString name;
    QString source;
    QString master;       // data source of this module feeding the parameters; empty for none
    QStringList keys;     // key columns for position strings
    QStringList sql;      // the text, line by line
    bool live = false;    // updatable result (nothing writes through it)
};

class TCatalogueModule : public QObject {
    Q_OBJECT
public:
    TCatalogueModule(const QString& name, fb::Connection* connection, fb::Transaction* transaction);
    ~TCatalogueModule() override;

    virtual void OpenCatalogue() = 0;
    virtual void CloseCatalogue() = 0;
    virtual void SavePositions() {}
    virtual void RestorePositions() {}

    data::TSqlQuery* query(const QString& name) const;
    data::TDataSource* source(const QString& name) const;
    QString position(const QString& query) const { return m_positions.value(query); }

protected:
    // Builds the query and its data source; masters are linked by linkMasters().
    data::TSqlQuery* addQuery(const CatalogueQuerySpec& spec, fb::Connection* connection = nullptr,
                              fb::Transaction* transaction = nullptr);
    // Binds every query to its master's data source, once all queries exist.
    void linkMasters();
    void openQueries(const QStringList& names);
    void closeQueries(const QStringList& names);
    void savePositions(const QStringList& names);
    void restorePositions(const QStringList& names);

private:
    fb::Connection* m_connection;
    fb::Transaction* m_transaction;
    std::vector<std::unique_ptr<data::TSqlQuery>> m_queries;
    QMap<QString, data::TDataSource*> m_sources;
    QMap<QString, QString> m_masters; // query name -> master source name
    QMap<QString, QString> m_positions;
};
