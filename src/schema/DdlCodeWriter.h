#pragma once
// The writer's part for objects with code: views, routines, packages and triggers,
// made, altered and dropped. Included by DdlWriter.h, the writer's header.

#include "SchemaTypes.h"

namespace ddl {

// CREATE VIEW with its column list, ending with ';'.
QString ViewStatement(const View& view);
// One parameter as a routine's signature declares it.
QString ParameterText(const Schema& schema, const Parameter& parameter, bool withDefault);

enum class RoutineForm {
    Create,       // CREATE with the full body
    Alter,        // ALTER with the full body
    StandIn,      // CREATE with the signature and an empty body, for routines that use each other
    AlterStandIn, // ALTER to the signature and an empty body: the routine stays while what it uses goes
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
// COMMENT ON for one trigger, when it has a comment.
QStringList TriggerCommentStatements(const Trigger& trigger);

// A statement terminator for SET TERM that none of the texts holds ("^" mostly).
QString Terminator(const QStringList& psqlTexts);

// ---- dropping and altering; names are given unquoted

QString DropViewText(const QString& view);
// DROP PROCEDURE, DROP FUNCTION, or DROP EXTERNAL FUNCTION for a legacy one.
QString DropRoutineText(const Routine& routine);
QString DropPackageText(const QString& package);
QString DropPackageBodyText(const QString& package);
QString DropTriggerText(const QString& trigger);
QString TriggerActivationText(const QString& trigger, bool active);

} // namespace ddl
