#pragma once
// One change to a schema, as the design dialogs make it or as a statement names it:
// a column renamed, given another type, NOT NULL or a default set or dropped, a
// domain's type changed, a column or an object dropped. The statement forms read here
// are exactly those: ALTER TABLE t ALTER [COLUMN] c TO n | TYPE type | SET/DROP NOT NULL
// | SET DEFAULT value | DROP DEFAULT, ALTER TABLE t DROP c, ALTER DOMAIN d TYPE type,
// DROP kind name. Names as Firebird takes them: unquoted upper-cased, quoted exact.

#include "SchemaKinds.h"
#include "SchemaTypes.h"

#include <optional>

namespace ddl {

enum class ChangeKind { RenameColumn, ColumnType, SetNotNull, DropNotNull, SetDefault, DropDefault, DomainType, DropColumn, DropObject };

struct SchemaChange {
    ChangeKind kind = ChangeKind::RenameColumn;
    QString object;  // the table; the domain (DomainType); the object dropped (DropObject)
    QString column;
    QString newName; // RenameColumn
    QString type;    // ColumnType, DomainType: "VARCHAR(40) CHARACTER SET UTF8", or a domain's name (ColumnType)
    QString value;   // SetDefault: the default's value as written ("0", '''x''', CURRENT_DATE)
    ObjectKind objectKind = ObjectKind::Table; // DropObject
};

// The change a statement names; none, with why in `error`, for any other statement.
std::optional<SchemaChange> ParseChangeStatement(const QString& statement, QString& error);

// A type as written ("NUMERIC(9,2)", "VARCHAR(40) CHARACTER SET UTF8"), in the terms of
// `schema`; a text type without a character set takes `charsetId`. None, with why in
// `error`, when the text is no type.
std::optional<FieldType> ParseTypeText(const Schema& schema, const QString& text, int charsetId, QString& error);

} // namespace ddl
