#pragma once
// Small helpers the grid and the bound controls share: the text of a stored value,
// comparing stored values the way users think of them, and the entries of a lookup
// list read from another dataset.

#include <QList>
#include <QString>
#include <QVariant>

namespace data {
class TDataSet;
}

namespace widgets {

// The text a cell or control shows for a raw value (as TField::AsString formats it).
QString ValueText(const QVariant& value);

// Both empty, or equal as numbers, or equal as text without regard to case
// ("T" matches "t", 1 matches "1", true matches "True").
bool SameValue(const QVariant& a, const QVariant& b);

struct LookupEntry {
    QVariant key;  // what is stored
    QString text;  // what is shown
};

// The posted rows of `dataSet`, in order, without moving its current row. An empty
// `keyField` stores the listed value itself. Empty when the dataset is closed;
// throws data::DataSetError when a field does not exist.
QList<LookupEntry> LookupEntries(const data::TDataSet* dataSet, const QString& listField, const QString& keyField);

// The shown text for `key`, or the key's own text when no entry has it.
QString LookupText(const QList<LookupEntry>& entries, const QVariant& key);

} // namespace widgets
