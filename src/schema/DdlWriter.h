#pragma once
// The DDL text of each kind of object, written so that Firebird stores it as the
// catalogue held it (names quoted where they need it, sources as stored), and the
// ALTER and DROP texts of each kind beside its CREATE text.
// Plain statements end with ';'. PSQL statements (routines, packages, triggers,
// EXECUTE BLOCK) come without a terminator: the script that holds them decides it
// (SET TERM).
//
// This header is the whole writer: types, columns, tables, constraints and indexes are
// declared here; views, routines, packages and triggers in DdlCodeWriter.h; domains,
// the other kinds, privileges and comments in DdlObjectWriter.h.

#include "DdlCodeWriter.h"
#include "DdlObjectWriter.h"
#include "SchemaKinds.h"
#include "SchemaTypes.h"

namespace ddl {

// "VARCHAR(20) CHARACTER SET WIN1252", "NUMERIC(15,2)", "BLOB SUB_TYPE 1 SEGMENT SIZE 80",
// "INTEGER[4]", "CHAR(2)[1:5, 0:3]".
QString TypeText(const Schema& schema, const FieldType& type);
// "COLLATE X" when the collation is not its character set's default, else empty.
QString CollationText(const Schema& schema, int charsetId, int collationId);
// The column's definition as CREATE TABLE and ALTER TABLE ADD take it: its name, its
// domain or real type, identity, COMPUTED BY, default, NOT NULL, collation.
QString ColumnDefinition(const Schema& schema, const Column& column);
// "CREATE [GLOBAL TEMPORARY] TABLE name [EXTERNAL FILE '...']"
QString CreateTableHead(const Table& table);
// " ON COMMIT PRESERVE ROWS" / " ON COMMIT DELETE ROWS" of a temporary table, else empty.
QString OnCommitClause(const Table& table);
// CREATE TABLE with the columns (but those left out), the primary key and the unique
// constraints.
QStringList CreateTableStatement(const Schema& schema, const Table& table, const QStringList& leftOut = {});
// ALTER TABLE ... ADD [CONSTRAINT name] ... for a constraint.
QString ConstraintStatement(const Table& table, const Constraint& constraint);
// CREATE INDEX for an index of its own (and ALTER INDEX ... INACTIVE when it is).
QStringList IndexStatements(const Table& table, const Index& index);
// COMMENT ON for the table, its columns and its own indexes.
QStringList CommentStatements(const Table& table);

// Everything that re-creates one table: CREATE TABLE with keys and unique
// constraints, foreign keys, checks, indexes, comments, the table's own triggers
// (in SET TERM) and the privileges granted on it.
// The statements that add the table's constraints of one type.
QStringList ConstraintsOfType(const Table& table, ConstraintType type);
QStringList TableScript(const Schema& schema, const Table& table);
// A value of the type for the rows a NOT NULL column is added over, until the real
// ones are copied in ("0", "''", "CURRENT_DATE", "FALSE").
QString StopGapValue(const FieldType& type);
// What re-creates a column after it was dropped: its definition, its position, the
// constraints that were dropped with it (Firebird drops the keys, unique
// constraints, foreign keys and checks on that column alone), its comment.
QStringList DroppedColumnScript(const Schema& schema, const Table& table, const Column& column);
// ALTER TABLE ... ALTER COLUMN ... RESTART WITH the current value of an identity.
QString IdentityValueStatement(const Table& table, const Column& column);

// ---- changing tables; names are given unquoted, definitions and types as written

QString DropTableText(const QString& table);
// ALTER TABLE t ADD <definition>: a ColumnDefinition, or a name and a type.
QString AddColumnText(const QString& table, const QString& definition);
QString DropColumnText(const QString& table, const QString& column);
QString AlterColumnTypeText(const QString& table, const QString& column, const QString& type);
QString RenameColumnText(const QString& table, const QString& column, const QString& newName);
// Positions count from 1.
QString ColumnPositionText(const QString& table, const QString& column, qsizetype position);
// `defaultSource` as the catalogue keeps it ("DEFAULT 0").
QString SetColumnDefaultText(const QString& table, const QString& column, const QString& defaultSource);
QString DropColumnDefaultText(const QString& table, const QString& column);
QString SetColumnNotNullText(const QString& table, const QString& column);
QString DropColumnNotNullText(const QString& table, const QString& column);
// UPDATE t SET column = value for every row.
QString CopyIntoColumnText(const QString& table, const QString& column, const QString& value);
// UPDATE t SET column = value where it is NULL.
QString FillNullsText(const QString& table, const QString& column, const QString& value);
// An EXECUTE BLOCK that restarts an identity after the highest value the rows hold.
QString RestartIdentityAfterRowsBlock(const QString& table, const QString& column);
// ALTER TABLE ... DROP CONSTRAINT by the constraint's name.
QString DropConstraintText(const Table& table, const Constraint& constraint);
// An EXECUTE BLOCK that finds a constraint by what it is (kind, columns, reference or
// check source) and drops it: a name Firebird made up may differ in the database the
// script runs on.
QString DropConstraintByIdentityBlock(const Table& table, const Constraint& constraint);
QString DropIndexText(const QString& index);
QString IndexActivationText(const QString& index, bool active);

} // namespace ddl
