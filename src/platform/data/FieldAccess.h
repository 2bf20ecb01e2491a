#pragma once
// Short reads and writes of a dataset's current row by field name, so code that
// walks catalogue and working-copy rows does not repeat FieldByName chains.
// FieldByName throws when the field is missing; that is a programming fault.

#include "DataSet.h"

namespace data {

inline QString Str(const TDataSet* ds, const QString& field) { return ds->FieldByName(field)->AsString(); }
inline QString Str(const TDataSet* ds, const char* field) { return Str(ds, QString::fromLatin1(field)); }

inline int Int(const TDataSet* ds, const QString& field) { return ds->FieldByName(field)->AsInteger(); }
inline int Int(const TDataSet* ds, const char* field) { return Int(ds, QString::fromLatin1(field)); }

inline void Set(TDataSet* ds, const char* field, const QVariant& value)
{
    ds->FieldByName(QString::fromLatin1(field))->setAsVariant(value);
}

// The text of a field of the current row, empty when there is no current row.
inline QString CurrentStr(const TDataSet* ds, const QString& field)
{
    return ds && ds->Active() && !ds->IsEmpty() ? Str(ds, field) : QString();
}
inline QString CurrentStr(const TDataSet* ds, const char* field) { return CurrentStr(ds, QString::fromLatin1(field)); }

} // namespace data
