#pragma once
// The DDL text of each kind of object, written so that Firebird stores it as the
// catalogue held it (names quoted where they need it, sources as stored).
// Plain statements end with ';'. PSQL statements (routines, packages, triggers)
// come without a terminator: the script that holds them decides it (SET TERM).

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
// CREATE DOMAIN, with its comment when it has one.
QStringList DomainStatements(const Schema& schema, const Domain& domain);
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
QStringList TableScript(const Schema& schema, const Table& table);
// A value of the type for the rows a NOT NULL column is added over, until the real
// ones are copied in ("0", "''", "CURRENT_DATE", "FALSE").
QString StopGapValue(const FieldType& type);
// What re-creates a column after it was dropped: its definition, its position, the
// constraints that were dropped with it (Firebird drops the keys, unique
// constraints, foreign keys and checks on that column alone), its comment.
QStringList DroppedColumnScript(const Schema& schema, const Table& table, const Column& column);

// ---- the other kinds

QString RoleStatement(const Role& role);
QString CollationStatement(const Schema& schema, const Collation& collation);
// ALTER CHARACTER SET ... SET DEFAULT COLLATION, empty when the default is its own.
QString CharsetStatement(const CharsetSetting& setting);
QString FilterStatement(const BlobFilter& filter);
QString SequenceStatement(const Sequence& sequence);
// SET GENERATOR ... TO the current value (empty when it was not read).
QString SequenceValueStatement(const Sequence& sequence);
// ALTER TABLE ... ALTER COLUMN ... RESTART WITH the current value of an identity.
QString IdentityValueStatement(const Table& table, const Column& column);
QString ExceptionStatement(const DbException& exception);
// CREATE VIEW with its column list, ending with ';'.
QString ViewStatement(const View& view);
// One parameter as a routine's signature declares it.
QString ParameterText(const Schema& schema, const Parameter& parameter, bool withDefault);

enum class RoutineForm {
    Create,    // CREATE with the full body
    Alter,     // ALTER with the full body
    StandIn,   // CREATE with the signature and an empty body, for routines that use each other
};
// A procedure, a PSQL function or a legacy external function (DECLARE EXTERNAL
// FUNCTION, which is a plain statement ending with ';'). Routines inside a package
// live in its header and body.
QString RoutineStatement(const Schema& schema, const Routine& routine, RoutineForm form);
bool IsPsql(const Routine& routine);
QString PackageHeaderStatement(const Package& package);
QString PackageBodyStatement(const Package& package);
QString TriggerStatement(const Trigger& trigger);
// "BEFORE INSERT OR UPDATE", "ON CONNECT", "AFTER CREATE TABLE OR DROP TABLE", "AFTER ANY DDL STATEMENT".
QString TriggerEventText(qint64 type);

// A statement terminator for SET TERM that none of the texts holds ("^" mostly).
QString Terminator(const QStringList& psqlTexts);

// GRANT statements for the privileges, column rights of one grant joined in one list.
QStringList GrantStatements(const Schema& schema, const QList<const Privilege*>& privileges);
// COMMENT ON for every commented object of the schema that is not a table (tables
// have CommentStatements), in the order of the kinds.
QStringList OtherCommentStatements(const Schema& schema);
// COMMENT ON for one trigger, when it has a comment.
QStringList TriggerCommentStatements(const Trigger& trigger);

} // namespace ddl
