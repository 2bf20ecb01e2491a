#pragma once
// The text of an object that reads a column, rewritten for the column's new name:
// each identifier that names that column of that table (qualified by the table's name
// or an alias of it, NEW or OLD in the table's triggers, or unqualified where the
// table is the only one in scope that has a column of that name) gets the new name;
// strings, comments, quoted identifiers of other names, longer names and other tables'
// columns stay as they are. A view's select list keeps its old column name as an alias.
// Where the text leaves any doubt (dynamic SQL, a name another table in scope has too,
// a derived table or a qualifier it cannot resolve) the rewrite is refused with the
// reason, never guessed. Pure text and schema: no database.

#include "SchemaTypes.h"

namespace ddl {

enum class RewriteKind { View, Routine, PackageBody, Trigger, Check, Computed, ExpressionIndex };

struct RewriteInput {
    RewriteKind kind = RewriteKind::View;
    QString text;
    // The table a trigger, check, computed column or expression index belongs to.
    QString ownTable;
    // Parameters and variables a routine declares outside its text (its signature).
    QStringList locals;
};

struct RewriteOutcome {
    QString text;    // the rewritten text (the input's where refused)
    int replaced = 0;
    QString refusal; // why the rewrite is not certain; empty when it is
    bool ok() const { return refusal.isEmpty(); }
};

RewriteOutcome RewriteRename(const Schema& schema, const ColumnRename& rename, const RewriteInput& input);

// Whether a PSQL text runs dynamic SQL (EXECUTE STATEMENT) that may name `name`:
// such a text cannot be rewritten and may read the column without a recorded dependency.
bool DynamicSqlMayName(const QString& text, const QString& name);

} // namespace ddl
