/*
 * Turns stored QVariants into text, compares stored values loosely and reads lookup lists from a
 * dataset. SameValue tries empty values first, then numbers, then trimmed case-insensitive text,
 * then text parsed as numbers; LookupText matches keys with it.
 */
#include "FieldValues.h"

#include "platform/data/DataSet.h"
#include "platform/fb/FbNumeric.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace widgets {

namespace {

// An invalid QVariant and a null one of any type both count as empty.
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
        // fb::Numeric is not a built-in type, so it is recognised by its registered type id.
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
    return data::VariantText(v);
}

bool SameValue(const QVariant& a, const QVariant& b)
{
    // An empty value equals only another empty value, so null against 0 is false.
    if (isEmpty(a) || isEmpty(b))
        return isEmpty(a) && isEmpty(b);
    // Two numbers compare as doubles, so int 1 equals double 1.0.
    if (isNumber(a) && isNumber(b))
        return numberOf(a) == numberOf(b);
    const QString ta = ValueText(a).trimmed();
    const QString tb = ValueText(b).trimmed();
    // Trimmed, case-insensitive text, so "T" matches " t ".
    if (ta.compare(tb, Qt::CaseInsensitive) == 0)
        return true;
    // A number against its text ("1" stored in a CHAR column, 1 configured).
    bool okA = false;
    bool okB = false;
    const double na = ta.toDouble(&okA);
    const double nb = tb.toDouble(&okB);
    // Both texts must parse: "1" against "1.0" gives 1 == 1 and matches, while "a" against "a1"
    // fails.
    return okA && okB && na == nb;
}

QList<LookupEntry> LookupEntries(const data::TDataSet* dataSet, const QString& listField, const QString& keyField)
{
    QList<LookupEntry> entries;
    if (!dataSet || !dataSet->Active())
        return entries;
    const int list = dataSet->FieldByName(listField)->Index();
    // An empty keyField reuses the listed column as the key.
    const int key = keyField.isEmpty() ? list : dataSet->FieldByName(keyField)->Index();
    const int inserting = dataSet->insertRow();
    // The count adds the row being inserted so the loop still reaches every posted row; e.g.
    // RecordCount 3 with insertRow 1 runs rows 0 to 3, skips 1 and yields 3 entries.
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
    // A key that no entry has shows its own text.
    return ValueText(key);
}

} // namespace widgets
