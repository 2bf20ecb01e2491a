#pragma once
// An in-memory dataset with typed fields. Rows keep the order in which they were
// added; nothing is sorted and nothing is unique. Closing discards the rows and
// opening starts empty. A master link by field names shows only the rows whose
// detail fields equal the master's current row and fills them into new rows.

#include "DataSet.h"
#include "DataSource.h"

#include <QMetaObject>

namespace data {

class TMemTable : public TDataSet {
public:
    explicit TMemTable(const QString& name = {});
    ~TMemTable() override;

    // Field definitions; take effect at the next open.
    void addField(const QString& name, FieldType type, int size = 0);
    const std::vector<FieldDef>& fieldDefs() const { return m_defs; }

    // Fields separated by ';', matched pairwise.
    void setMasterLink(TDataSource* master, const QString& masterFields, const QString& detailFields);
    void clearMasterLink() { setMasterLink(nullptr, {}, {}); }
    TDataSource* MasterSource() const { return m_master; }

protected:
    void doOpen(std::vector<FieldDef>& defs, std::vector<std::shared_ptr<Record>>& rows) override;
    bool acceptRecord(const Record& record) const override;
    void initRecord(Record& record) override;

private:
    void masterChanged();
    QVariantList masterValues() const;

    std::vector<FieldDef> m_defs;
    TDataSource* m_master = nullptr;
    QStringList m_masterFields;
    QStringList m_detailFields;
    QList<QMetaObject::Connection> m_masterLinks;
    QVariantList m_lastMasterValues;
    quint64 m_lastMasterGeneration = 0;
    bool m_linkApplied = false;
};

} // namespace data
