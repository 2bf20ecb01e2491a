/*
 * Answers the migration planner's questions about a column's or domain's type change by sorting
 * each type into a Family and comparing character counts, storage ranks and declared digits.
 * InPlaceType is the strict test and LosslessType starts from it, then admits conversions that
 * need a copy. CopyExpression writes the SQL that performs such a copy. The small helpers at the
 * end read what a column declares itself as opposed to what it takes from its domain, so callers
 * can compare two columns' own defaults, NOT NULL and collation.
 */
#include "TypeFamilies.h"

#include "DdlWriter.h"
#include "platform/fb/SqlNames.h"

#include <algorithm>

namespace ddl {

using fb::QuoteName;

namespace {

bool IsExactNumber(int type) { return type == 7 || type == 8 || type == 16; }

// The characters the text of any value of a family takes (CAST ... AS VARCHAR).
int TextWidth(const FieldType& t)
{
    switch (FamilyOf(t)) {
    case Family::Boolean: return 5;   // FALSE
    case Family::Date: return 10;     // 2026-01-02
    case Family::Time: return 13;     // 13:45:00.0000
    case Family::Timestamp: return 24;
    case Family::Approximate: return 24;
    default: return 0;
    }
}

// A rank over the three exact-number codes, used only so that InPlaceType refuses a change to a
// lower rank; any other code ranks 0.
int StorageRank(int type)
{
    switch (type) {
    case 7: return 1;
    case 8: return 2;
    case 16: return 3;
    default: return 0;
    }
}

// A declared precision wins; without one, each storage code has its own fixed digit count, and any
// code not listed gets 18.
int DeclaredDigits(const FieldType& t)
{
    if (t.precision > 0)
        return t.precision;
    switch (t.type) {
    case 7: return 4;
    case 8: return 9;
    default: return 18;
    }
}

} // namespace

bool IsChar(int type) { return type == 14 || type == 37; }

Family FamilyOf(const FieldType& t)
{
    if (t.dimensions > 0)
        return Family::Other;
    if (IsChar(t.type))
        return Family::Text;
    if (IsExactNumber(t.type))
        return Family::Exact;
    switch (t.type) {
    case 261: return t.subType == 1 ? Family::TextBlob : Family::Blob;
    case 10:
    case 27: return t.scale < 0 ? Family::Exact : Family::Approximate;
    case 23: return Family::Boolean;
    case 12: return Family::Date;
    case 13: return Family::Time;
    case 35: return Family::Timestamp;
    default: return Family::Other;
    }
}

// A declared character length wins; otherwise the byte length is divided by the charset's bytes
// per character. For example, 40 bytes at 4 bytes per character gives 10; an unknown charset
// counts 1 byte, and max(1, ...) keeps a stored 0 from dividing by zero.
int Characters(const Schema& schema, const FieldType& t)
{
    if (t.charLength > 0)
        return t.charLength;
    return t.length / std::max(1, schema.bytesPerCharacter.value(t.charsetId, 1));
}

// An unknown charset id comes back as its number, so two unknown ids still compare equal only when
// they are the same id.
QString CharsetName(const Schema& schema, int id) { return schema.charsets.value(id, QString::number(id)); }

bool InPlaceType(const Schema& a, const FieldType& from, const Schema& b, const FieldType& to)
{
    // Arrays and blobs change in place only when their full type text is identical.
    if (from.dimensions > 0 || to.dimensions > 0 || from.type == 261 || to.type == 261)
        return TypeText(a, from) == TypeText(b, to);
    if (IsChar(from.type) && IsChar(to.type)) {
        if (CharsetName(a, from.charsetId) != CharsetName(b, to.charsetId))
            return false;
        // Between the two character codes, a change from 37 to 14 is never in place; one from 14
        // to 37 is, if it keeps at least as many characters.
        if (from.type == 37 && to.type == 14)
            return false;
        return Characters(b, to) >= Characters(a, from);
    }
    if (IsExactNumber(from.type) && IsExactNumber(to.type)) {
        // An exact number counts as decimal when it has a negative scale or a nonzero subType. The
        // scale must stay the same and the storage rank may not fall. Two decimals compare
        // declared digits. Otherwise the change is refused only when it would turn a decimal into
        // a plain integer.
        const bool fromExact = from.scale < 0 || from.subType != 0;
        const bool toExact = to.scale < 0 || to.subType != 0;
        if (from.scale != to.scale || StorageRank(to.type) < StorageRank(from.type))
            return false;
        if (fromExact && toExact)
            return DeclaredDigits(to) >= DeclaredDigits(from);
        return !fromExact || toExact;
    }
    if (from.type == 10 && to.type == 27)
        return true;
    return TypeText(a, from) == TypeText(b, to);
}

bool LosslessType(const Schema& a, const FieldType& from, const Schema& b, const FieldType& to)
{
    if (InPlaceType(a, from, b, to))
        return true;
    // Arrays that failed the in-place test have no copy route either.
    if (from.dimensions > 0 || to.dimensions > 0)
        return false;
    if (IsChar(to.type) && CharsetName(a, from.charsetId) == CharsetName(b, to.charsetId) && IsChar(from.type))
        return Characters(b, to) >= Characters(a, from); // VARCHAR -> CHAR pads
    // For example, a declared precision of 9 needs a text target of at least 11 characters.
    if (IsChar(to.type) && IsExactNumber(from.type))
        return Characters(b, to) >= DeclaredDigits(from) + 2;
    if (IsChar(to.type) && TextWidth(from) > 0)
        return Characters(b, to) >= TextWidth(from);
    if (FamilyOf(from) == Family::Boolean && (FamilyOf(to) == Family::Exact || FamilyOf(to) == Family::Approximate))
        return to.scale == 0 || DeclaredDigits(to) + to.scale >= 1; // 0 and 1
    if ((from.type == 12 || from.type == 13) && to.type == 35)
        return true; // TIME gets a date, which TIMESTAMP -> TIME takes away again
    if (to.type == 261 && to.subType == 1 && FamilyOf(from) != Family::Blob && FamilyOf(from) != Family::Other)
        return IsChar(from.type) ? CharsetName(a, from.charsetId) == CharsetName(b, to.charsetId) : true;
    // Only the two lower-ranked exact codes with scale 0 qualify for this target; code 16 is
    // excluded.
    if (IsExactNumber(from.type) && to.type == 27 && from.scale == 0 && from.type != 16)
        return true;
    if (from.type == 261 && to.type == 261)
        return from.subType == to.subType && CharsetName(a, from.charsetId) == CharsetName(b, to.charsetId);
    return false;
}

QString ExplicitTypeText(const Schema& schema, const FieldType& t)
{
    QString text = TypeText(schema, t);
    const bool textual = IsChar(t.type) || (t.type == 261 && t.subType == 1);
    // The charset is appended only when it is the schema's default and the text does not already
    // name one, so it is never spelled twice.
    if (textual && t.charsetId >= 0 && t.charsetId == schema.defaultCharsetId && t.dimensions == 0
        && !text.contains(QLatin1String(" CHARACTER SET ")))
        text += QStringLiteral(" CHARACTER SET ") + QuoteName(CharsetName(schema, t.charsetId));
    return text;
}

QString CopyExpression(const Schema& a, const Schema& b, QString value, const Column& c, const Column& n)
{
    const FieldType& target = n.type;
    const Family from = FamilyOf(c.type);
    const Family to = FamilyOf(target);
    // In SQL, a CASE without ELSE gives NULL, so a NULL boolean stays NULL and becomes neither 1
    // nor 0.
    if (from == Family::Boolean && (to == Family::Exact || to == Family::Approximate))
        return QStringLiteral("CAST(CASE WHEN %1 THEN 1 WHEN NOT %1 THEN 0 END AS %2)").arg(value, TypeText(b, target));
    // Numbers other than 0 and 1 fall through to NULL here; this branch returns without a CAST.
    if (to == Family::Boolean && (from == Family::Exact || from == Family::Approximate))
        return QStringLiteral("CASE WHEN %1 = 0 THEN FALSE WHEN %1 = 1 THEN TRUE END").arg(value);
    if (to == Family::Text && (from == Family::Text || from == Family::TextBlob)) {
        const int length = Characters(b, target);
        // Text is cut to the target length before the cast. For example, 50 characters copied into
        // 20 becomes SUBSTRING(v FROM 1 FOR 20); a text blob is always cut, because its length is
        // not counted.
        if (from == Family::TextBlob || Characters(a, c.type) > length)
            value = QStringLiteral("SUBSTRING(%1 FROM 1 FOR %2)").arg(value).arg(length);
    }
    return QStringLiteral("CAST(%1 AS %2)").arg(value, ExplicitTypeText(b, target));
}

// ---------------------------------------------------------------- what a column declares

int EffectiveCollation(const Column& c) { return c.columnCollationId >= 0 ? c.columnCollationId : c.type.collationId; }

// A column outside a user domain falls back to sourceDefault when it has no column default of its
// own.
QString OwnDefault(const Column& c)
{
    if (c.userDomain)
        return c.columnDefault;
    return c.columnDefault.isEmpty() ? c.sourceDefault : c.columnDefault;
}

QString DefaultValue(const QString& source)
{
    // The prefix is matched without regard to case, so "default 'x'" and "= 'x'" both give 'x'.
    QString text = source.trimmed();
    if (text.startsWith(QLatin1String("DEFAULT"), Qt::CaseInsensitive))
        text = text.mid(7).trimmed();
    else if (text.startsWith(QLatin1Char('=')))
        text = text.mid(1).trimmed();
    return text;
}

// The domain's NOT NULL counts only for a user domain.
bool NotNull(const Column& c) { return c.notNullConstraint || c.columnNotNull || (c.userDomain && c.sourceNotNull); }

} // namespace ddl
