#pragma once
// The writer's part for domains, roles, collations, character sets, filters,
// sequences, exceptions, privileges and comments, made, altered and dropped.
// Included by DdlWriter.h, the writer's header.

#include "SchemaTypes.h"

namespace ddl {

// CREATE DOMAIN, with its comment when it has one.
QStringList DomainStatements(const Schema& schema, const Domain& domain);
QString RoleStatement(const Role& role);
QString CollationStatement(const Schema& schema, const Collation& collation);
// ALTER CHARACTER SET ... SET DEFAULT COLLATION, empty when the default is its own.
QString CharsetStatement(const CharsetSetting& setting);
QString FilterStatement(const BlobFilter& filter);
QString SequenceStatement(const Sequence& sequence);
// SET GENERATOR ... TO the current value (empty when it was not read).
QString SequenceValueStatement(const Sequence& sequence);
QString ExceptionStatement(const DbException& exception);

// GRANT statements for the privileges, column rights of one grant joined in one list.
QStringList GrantStatements(const Schema& schema, const QList<const Privilege*>& privileges);
// COMMENT ON for every commented object of the schema that is not a table (tables
// have CommentStatements), in the order of the kinds.
QStringList OtherCommentStatements(const Schema& schema);
// COMMENT ON <target> IS '<description>'; the target as "VIEW \"V\"", "DATABASE".
QString CommentText(const QString& target, const QString& description);

// ---- altering and dropping; names are given unquoted

// `type` as written, its character set spelled out (ALTER ... TYPE does not apply
// the database's default).
QString AlterDomainTypeText(const QString& domain, const QString& type);
// SET the domain's default, or DROP DEFAULT when it has none.
QString AlterDomainDefaultText(const Domain& domain);
QString DropDomainCheckText(const QString& domain);
// `check` as the catalogue keeps it ("CHECK (VALUE > 0)").
QString AddDomainCheckText(const QString& domain, const QString& check);
QString AlterDomainNotNullText(const QString& domain, bool notNull);
QString DropDomainText(const QString& domain);
QString DropRoleText(const QString& role);
QString DropCollationText(const QString& collation);
// ALTER CHARACTER SET ... SET DEFAULT COLLATION to the character set's own.
QString CharsetOwnDefaultText(const QString& charset);
QString DropFilterText(const QString& filter);
QString AlterSequenceIncrementText(const Sequence& sequence);
// An EXECUTE BLOCK that gives the sequence its start value and keeps its current one
// (RESTART WITH sets both).
QString RestartSequenceKeepingValueBlock(const Sequence& sequence);
QString DropSequenceText(const QString& sequence);
QString AlterExceptionText(const DbException& exception);
QString DropExceptionText(const QString& exception);
// The REVOKE that takes back what one GRANT of GrantStatements gave.
QString RevokeText(const QString& grant);
// COMMENT ON <target> IS NULL.
QString DropCommentText(const QString& target);

} // namespace ddl
