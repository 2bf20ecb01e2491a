#include "FieldValues.h"

#include "platform/data/DataSet.h"
#include "platform/fb/FbStatement.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace widgets {

namespace {

bool isEmpty(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return v.typeId() == qMetaTypeId<fb::Numeric>();
    }
}

double numberOf(const QVariant& v)
{
    return v.typeId() == qMetaTypeId<fb::Numeric>() ? v.value<fb::Numeric>().toDouble() : v.toDouble();
}

} // namespace

QString ValueText(const QVariant& v)
{
    // Mirrors TField::AsString, which only reads the current row; grids need any row.
    if (isEmpty(v))
        return QString();
    if (v.typeId() == qMetaTypeId<fb::Numeric>())
        return v.value<fb::Numeric>().toString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QTime)
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

bool SameValue(const QVariant& a, const QVariant& b)
{
    if (isEmpty(a) || isEmpty(b))
        return isEmpty(a) && isEmpty(b);
    if (isNumber(a) && isNumber(b))
        return numberOf(a) == numberOf(b);
    const QString ta = ValueText(a).trimmed();
    const QString tb = ValueText(b).trimmed();
    if (ta.compare(tb, Qt::CaseInsensitive) == 0)
        return true;
    // A number against its text ("1" stored in a CHAR column, 1 configured).
    bool okA = false;
    bool okB = false;
    const double na = ta.toDouble(&okA);
    const double nb = tb.toDouble(&okB);
    return okA && okB && na == nb;
}

QList<LookupEntry> LookupEntries(const data::TDataSet* dataSet, const QString& listField, const QString& keyField)
{
    QList<LookupEntry> entries;
    if (!dataSet || !dataSet->Active())
        return entries;
    const int list = dataSet->FieldByName(listField)->Index();
    const int key = keyField.isEmpty() ? list : dataSet->FieldByName(keyField)->Index();
    const int inserting = dataSet->insertRow();
    const int rows = dataSet->RecordCount() + (inserting >= 0 ? 1 : 0);
    for (int row = 0; row < rows; ++row) {
        if (row == inserting)
            continue; // not a row of the list until it is posted
        entries.append(LookupEntry{dataSet->rowValue(row, key), ValueText(dataSet->rowValue(row, list))});
    }
    return entries;
}

QString LookupText(const QList<LookupEntry>& entries, const QVariant& key)
{
    for (const LookupEntry& e : entries)
        if (SameValue(e.key, key))
            return e.text;
    return ValueText(key);
}

} // namespace widgets
