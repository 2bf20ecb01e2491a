#pragma once
// A live query: SQL text as lines, named parameters, a master data source that
// feeds every parameter named like one of its columns and runs the query again
// when the master's row changes, key columns, a generator link, and posts and
// deletes turned into parameterised INSERT/UPDATE/DELETE. Rows are fetched whole
// when the query runs; blobs are read when first asked for.

#include "DataSet.h"
#include "DataSource.h"
#include "platform/fb/FbStatement.h"

#include <QHash>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <memory>

namespace data {

class TSqlQuery : public TDataSet, public fb::ConnectionClient {
public:
    TSqlQuery(fb::Connection* connection, fb::Transaction* transaction, const QString& name = {});
    ~TSqlQuery() override;

    fb::Connection* Connection() const { return m_connection; }
    fb::Transaction* Transaction() const { return m_transaction; }

    // Changing the text closes the query and drops its prepared statement.
    void setSQL(const QStringList& lines);
    const QStringList& SQL() const { return m_sql; }
    QString SQLText() const { return m_sql.join(QLatin1Char('\n')); }

    void Prepare();
    void Unprepare();
    bool Prepared() const;
    // How often the text was prepared; a detail re-run must not prepare again.
    int PrepareCount() const { return m_prepareCount; }

    QStringList ParamNames();
    void setParam(const QString& name, const QVariant& value);
    QVariant Param(const QString& name) const { return m_paramValues.value(name.toUpper()); }

    void setMasterSource(TDataSource* master);
    TDataSource* MasterSource() const { return m_master; }

    // Row identity for updates, deletes and positions ("MODELLID", ...).
    void setKeyLinks(const QStringList& names) { setKeyFields(names); }
    // "FIELD=GENERATOR": a new row takes the generator's next value.
    void setGeneratorLink(const QString& link);
    // The table posts write to; taken from the columns when not set.
    void setUpdateTable(const QString& table) { m_updateTable = table; }

    void connectionClosing() override;
    void connectionRefreshed() override;

protected:
    void doOpen(std::vector<FieldDef>& defs, std::vector<std::shared_ptr<Record>>& rows) override;
    void doClose() override;
    void doInsertRecord(Record& record) override;
    void doUpdateRecord(const Record& oldRecord, Record& record) override;
    void doDeleteRecord(const Record& record) override;
    bool canModify() const override;
    void initRecord(Record& record) override;
    QVariant resolveValue(Record& record, int field) const override;

private:
    void masterChanged();
    QVariantList masterValues() const;
    QString updateTable() const;
    QString ident(const QString& name) const;
    fb::Statement& writeStatement(const QString& sql);
    // WHERE clause by the row identity; values appended to `params`.
    QString whereClause(const Record& record, QVariantList& params, bool& allColumns) const;
    void runWrite(const QString& sql, const QVariantList& params);

    QPointer<fb::Connection> m_connection; // the connection may go first
    fb::Transaction* m_transaction;
    QStringList m_sql;
    std::unique_ptr<fb::Statement> m_statement;
    int m_prepareCount = 0;
    QMap<QString, QVariant> m_paramValues;
    TDataSource* m_master = nullptr;
    QList<QMetaObject::Connection> m_masterLinks;
    QVariantList m_lastMasterValues;
    quint64 m_lastMasterGeneration = 0;
    QString m_generatorField;
    QString m_generator;
    QString m_updateTable;
    std::vector<fb::ColumnInfo> m_columns;
    QHash<QString, std::shared_ptr<fb::Statement>> m_writes;
};

} // namespace data
