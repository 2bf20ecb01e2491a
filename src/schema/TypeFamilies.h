#pragma once
// What a change of a column's or domain's type does to the values, as the migration
// planner asks it: whether Firebird changes the type in place, whether every value
// survives, how a value of the old type is turned into the new one; and what a
// column declares of its own (default, NOT NULL, collation).

#include "SchemaTypes.h"

namespace ddl {

// What a value is, as far as converting it goes.
enum class Family { Text, TextBlob, Blob, Exact, Approximate, Boolean, Date, Time, Timestamp, Other };

Family FamilyOf(const FieldType& type);
// CHAR or VARCHAR.
bool IsChar(int type);
// The characters a CHAR or VARCHAR holds.
int Characters(const Schema& schema, const FieldType& type);
QString CharsetName(const Schema& schema, int id);

// Whether Firebird changes the type in place (ALTER COLUMN ... TYPE): the same family,
// never smaller.
bool InPlaceType(const Schema& a, const FieldType& from, const Schema& b, const FieldType& to);
// Whether every value of the old type survives the conversion to the new one.
bool LosslessType(const Schema& a, const FieldType& from, const Schema& b, const FieldType& to);
// The type with its character set spelled out: ALTER ... TYPE does not apply the
// database's default character set, as CREATE and ADD do.
QString ExplicitTypeText(const Schema& schema, const FieldType& type);
// The value of the old column `c` (of side `a`) as the new column `n` (of side `b`)
// takes it. CAST converts between most families, but not between numbers and BOOLEAN
// (for any value): there CASE maps 0 and 1, and what else a number holds the data
// checks find first. Text is cast into its character set by name: unnamed, it would be
// the connection's.
QString CopyExpression(const Schema& a, const Schema& b, QString value, const Column& c, const Column& n);

// ---- what a column declares

int EffectiveCollation(const Column& c);
// The column's own default: for a column of a domain only what the column adds.
QString OwnDefault(const Column& c);
// "DEFAULT 0" -> "0"
QString DefaultValue(const QString& source);
// NOT NULL of the column, or of its domain.
bool NotNull(const Column& c);

} // namespace ddl
