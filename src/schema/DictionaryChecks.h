#pragma once
// What a reviewer of a schema looks for first, found in the schema's values: tables
// without a primary key, foreign keys whose column types differ from the columns they
// refer to, nullable columns in unique constraints, indexes that another index makes
// redundant, one column name with different types, names that need quotes, objects
// without a comment. Each finding names the objects it is about, so that the data
// dictionary links it to their pages.

#include "SchemaKinds.h"
#include "SchemaTypes.h"

namespace ddl {

// The kinds of object the data dictionary shows; a column, an index and a constraint
// live on their table's page.
struct ObjectRef {
    ObjectKind kind = ObjectKind::Table;
    QString name;
    // The table of a column, an index or a constraint; the package of a packaged routine.
    QString owner;
    bool operator==(const ObjectRef&) const = default;
};

// "table", "view", "column", ...: the kind's name as shown.
inline QString ObjectKindName(ObjectKind kind) { return KindDisplayName(kind); }

enum class FindingKind {
    NoPrimaryKey,
    ForeignKeyTypes,
    NullableUnique,
    PrefixIndex,
    ColumnTypes,
    NeedsQuotes,
    NoComment,
};
inline constexpr FindingKind AllFindingKinds[] = {
    FindingKind::NoPrimaryKey, FindingKind::ForeignKeyTypes, FindingKind::NullableUnique, FindingKind::PrefixIndex,
    FindingKind::ColumnTypes,  FindingKind::NeedsQuotes,     FindingKind::NoComment};

// The heading of a kind of finding, and a sentence on why it matters.
QString FindingTitle(FindingKind kind);
QString FindingReason(FindingKind kind);

struct Finding {
    FindingKind kind = FindingKind::NoComment;
    QList<ObjectRef> objects; // the first is the object the finding is about
    QString text;             // "ORDERS.CUSTOMER_ID BIGINT refers to CUSTOMER.ID INTEGER"
};

// Every finding, by kind in the order above, then by object name.
//  - a table without a primary key: every table but external ones (they have no keys);
//  - a foreign key column whose type (TypeText, character set included) differs from the
//    referenced column's;
//  - a column of a UNIQUE constraint that is not NOT NULL (Firebird lets any number of
//    rows hold NULL there);
//  - an active index whose columns begin another active index's columns in the same
//    direction (or equal them): reported only for an index of its own that is not unique,
//    since a key's or a unique index cannot go; expression indexes are left out;
//  - a column name that has different types in different tables (one finding per name);
//  - a name of a table, column, view, routine, package, trigger, domain, sequence,
//    exception, role, index or constraint that must be quoted;
//  - a table, view, procedure, function, package, trigger, domain, sequence, exception
//    or role without a comment.
QList<Finding> DictionaryFindings(const Schema& schema);

} // namespace ddl
