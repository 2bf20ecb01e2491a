#pragma once
// The writer's part for domains, roles, collations, character sets, filters,
// sequences, exceptions, privileges and comments.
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

} // namespace ddl
