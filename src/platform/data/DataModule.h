#pragma once
// A data module: a named set of datasets, each with the data source controls and
// details bind to. The module owns both and lets go of them one way: the sources
// first, so no detail follows a master any more, then the datasets, the last made first.

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlQuery.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace fb {
class Connection;
class Transaction;
}

namespace data {

// One query of a module, as its constructor lists them.
struct QuerySpec {
    QString name;
    QString source;       // its data source; empty for name + "Src"
    QString master;       // data source of this module feeding the parameters; empty for none
    QStringList keys;     // key columns for position strings
    QStringList sql;      // the text, line by line
    bool live = false;    // updatable result; otherwise read-only
};

class TDataModule : public QObject {
    Q_OBJECT
public:
    // connection and transaction: where addQuery's queries run unless told otherwise.
    explicit TDataModule(const QString& name, fb::Connection* connection = nullptr,
                         fb::Transaction* transaction = nullptr);
    ~TDataModule() override;

    TDataSet* dataSet(const QString& name) const;
    TSqlQuery* query(const QString& name) const;
    TDataSource* source(const QString& name) const;
    // The source the module made for one of its datasets; nullptr for a stranger.
    TDataSource* sourceOf(const TDataSet* dataSet) const;

protected:
    // Builds the query and its data source; masters are bound by linkMasters().
    TSqlQuery* addQuery(const QuerySpec& spec, fb::Connection* connection = nullptr,
                        fb::Transaction* transaction = nullptr);
    // Takes a dataset made elsewhere (a memory table, say) with a source of its own.
    template <class T>
    T* addDataSet(std::unique_ptr<T> dataSet, const QString& sourceName = {})
    {
        T* raw = dataSet.get();
        adopt(std::unique_ptr<TDataSet>(std::move(dataSet)), sourceName);
        return raw;
    }
    // Binds every query to its master's data source, once all of them exist; a
    // master that is not a source of this module is a fault of the module.
    void linkMasters();
    // Lets go of every source and dataset now (a module whose connections must
    // outlive its queries calls this first in its destructor). Safe to call twice.
    void releaseDataSets();

    // The module's datasets of one kind, in the order they were made.
    template <class T>
    std::vector<T*> dataSetsOf() const
    {
        std::vector<T*> out;
        for (const Entry& e : m_entries)
            if (auto* t = dynamic_cast<T*>(e.dataSet.get()))
                out.push_back(t);
        return out;
    }

private:
    struct Entry {
        std::unique_ptr<TDataSet> dataSet;
        std::unique_ptr<TDataSource> source;
    };
    void adopt(std::unique_ptr<TDataSet> dataSet, const QString& sourceName);

    fb::Connection* m_connection;
    fb::Transaction* m_transaction;
    std::vector<Entry> m_entries;
    QMap<QString, QString> m_masters; // query name -> master source name
};

} // namespace data
