#pragma once
// Common ground of the catalogue data modules: each is a set of read queries over
// the target database's system tables, every query paired with a data source, and
// opened, closed and repositioned in an order of its own.

#include "platform/data/DataModule.h"

#include <QMap>
#include <QStringList>

class TCatalogueModule : public data::TDataModule {
    Q_OBJECT
public:
    using TDataModule::TDataModule;

    virtual void OpenCatalogue() = 0;
    virtual void CloseCatalogue() = 0;
    virtual void SavePositions() {}
    virtual void RestorePositions() {}

    QString position(const QString& query) const { return m_positions.value(query); }

protected:
    void openQueries(const QStringList& names);
    void closeQueries(const QStringList& names);
    void savePositions(const QStringList& names);
    void restorePositions(const QStringList& names);

private:
    QMap<QString, QString> m_positions;
};
