/*
 * Builds the text of Firebird DDL statements from the catalogue model: CREATE for views, routines,
 * packages and triggers, plus DROP and trigger activation statements. A routine statement starts
 * with RoutineHead, which renders its signature through ParameterList, ParameterText,
 * ParameterType and ParameterCollation. Legacy external functions take a separate path through
 * LegacyFunctionStatement. A stored body is placed after AS by AfterAs, or an EXTERNAL NAME clause
 * replaces it when an engine is set. Terminator picks a statement terminator that none of the
 * given PSQL texts contain, and TriggerEventText decodes a trigger's type number into its event
 * clause.
 */
#include "DdlCodeWriter.h"

#include "DdlWriter.h"
#include "platform/fb/SqlNames.h"

#include <cstdlib>
#include <limits>

namespace ddl {

using fb::QuoteName;

namespace {

// What a trigger's events are called, by the bit each has in a DDL trigger's type.
const QList<QPair<int, const char*>>& DdlEvents()
{
    // Bit 0 holds BEFORE/AFTER and bits 13 and 14 the trigger's kind, so none of them has an entry
    // here. A set bit with no entry is simply left out of the event text.
    static const QList<QPair<int, const char*>> events{
        {1, "CREATE TABLE"},      {2, "ALTER TABLE"},      {3, "DROP TABLE"},        {4, "CREATE PROCEDURE"},
        {5, "ALTER PROCEDURE"},   {6, "DROP PROCEDURE"},   {7, "CREATE FUNCTION"},   {8, "ALTER FUNCTION"},
        {9, "DROP FUNCTION"},     {10, "CREATE TRIGGER"},  {11, "ALTER TRIGGER"},    {12, "DROP TRIGGER"},
        {16, "CREATE EXCEPTION"}, {17, "ALTER EXCEPTION"}, {18, "DROP EXCEPTION"},   {19, "CREATE VIEW"},
        {20, "ALTER VIEW"},       {21, "DROP VIEW"},       {22, "CREATE DOMAIN"},    {23, "ALTER DOMAIN"},
        {24, "DROP DOMAIN"},      {25, "CREATE ROLE"},     {26, "ALTER ROLE"},       {27, "DROP ROLE"},
        {28, "CREATE INDEX"},     {29, "ALTER INDEX"},     {30, "DROP INDEX"},       {31, "CREATE SEQUENCE"},
        {32, "ALTER SEQUENCE"},   {33, "DROP SEQUENCE"},   {34, "CREATE USER"},      {35, "ALTER USER"},
        {36, "DROP USER"},        {37, "CREATE COLLATION"}, {38, "DROP COLLATION"},  {39, "ALTER CHARACTER SET"},
        {40, "CREATE PACKAGE"},   {41, "ALTER PACKAGE"},   {42, "DROP PACKAGE"},     {43, "CREATE PACKAGE BODY"},
        {44, "DROP PACKAGE BODY"}, {45, "CREATE MAPPING"}, {46, "ALTER MAPPING"},    {47, "DROP MAPPING"},
    };
    return events;
}

// A body as the catalogue keeps it goes after AS; Firebird stores it trimmed.
QString AfterAs(const QString& source)
{
    // Nothing is trimmed or terminated here: source "BEGIN EXIT; END" gives "AS\nBEGIN EXIT; END",
    // and the caller decides whether a semicolon follows.
    return QStringLiteral("AS\n") + source;
}

// The entry point goes in as a quoted string literal and the engine as a quoted name. No semicolon
// is added, so it ends a routine or trigger statement the same way a body would.
QString ExternalClause(const QString& entryPoint, const QString& engine)
{
    QString text = QStringLiteral("EXTERNAL NAME ") + fb::QuoteTextLiteral(entryPoint) + QStringLiteral(" ENGINE ")
                 + QuoteName(engine);
    return text;
}

// Each parameter goes on its own line with a four-space indent, and the lines are joined by
// comma-newline. An empty list gives an empty string, so callers check for emptiness before adding
// the parentheses.
QString ParameterList(const Schema& schema, const QList<Parameter>& parameters, bool withDefaults)
{
    QStringList items;
    for (const Parameter& p : parameters)
        items << QStringLiteral("    ") + ParameterText(schema, p, withDefaults);
    return items.join(QStringLiteral(",\n"));
}

// The part of a parameter's declaration after its name, without NOT NULL and default.
QString ParameterType(const Schema& schema, const Parameter& p)
{
    // A column type takes precedence over a domain, and a domain over the plain data type. The
    // collation, NOT NULL and default are added by the callers.
    if (!p.relationName.isEmpty())
        return QStringLiteral("TYPE OF COLUMN ") + QuoteName(p.relationName) + QLatin1Char('.') + QuoteName(p.fieldName);
    if (p.userDomain)
        return (p.typeOf ? QStringLiteral("TYPE OF ") : QString()) + QuoteName(p.source);
    return TypeText(schema, p.type);
}

// A parameter typed by a domain or a column repeats its collation only when one is set
// (non-negative) and differs from the type's own. Otherwise an explicit collation wins over the
// type's: collationId -1 with type collation 3 gives CollationText for 3.
QString ParameterCollation(const Schema& schema, const Parameter& p)
{
    if (p.userDomain || !p.relationName.isEmpty()) {
        const int own = p.type.collationId;
        if (p.collationId < 0 || p.collationId == own)
            return QString();
        return CollationText(schema, p.type.charsetId, p.collationId);
    }
    return CollationText(schema, p.type.charsetId, p.collationId >= 0 ? p.collationId : p.type.collationId);
}

// Only a function gets "()" when it has no inputs. A procedure's outputs become a RETURNS list
// without defaults. A function uses just its first output as the return value, followed by NOT
// NULL, collation and DETERMINISTIC, and ignores any further outputs.
QString RoutineHead(const Schema& schema, const Routine& r, const QString& verb)
{
    const bool procedure = r.kind == RoutineKind::Procedure;
    QString text = verb + (procedure ? QStringLiteral(" PROCEDURE ") : QStringLiteral(" FUNCTION ")) + QuoteName(r.name);
    if (!r.inputs.isEmpty())
        text += QStringLiteral(" (\n") + ParameterList(schema, r.inputs, true) + QLatin1Char(')');
    else if (!procedure)
        text += QStringLiteral("()");
    if (procedure) {
        if (!r.outputs.isEmpty())
            text += QStringLiteral("\nRETURNS (\n") + ParameterList(schema, r.outputs, false) + QLatin1Char(')');
    } else if (!r.outputs.isEmpty()) {
        const Parameter& value = r.outputs.first();
        text += QStringLiteral("\nRETURNS ") + ParameterType(schema, value);
        if (value.notNull)
            text += QStringLiteral(" NOT NULL");
        const QString collate = ParameterCollation(schema, value);
        if (!collate.isEmpty())
            text += QLatin1Char(' ') + collate;
        if (r.deterministic)
            text += QStringLiteral(" DETERMINISTIC");
    }
    return text;
}

// DECLARE EXTERNAL FUNCTION: arguments by reference unless marked, the returned value
// by value, by descriptor or as one of the arguments.
QString LegacyFunctionStatement(const Schema& schema, const Routine& r)
{
    // std::abs makes a negative mechanism, which later adds FREE_IT, pick the same clause as its
    // positive value. Mechanism 0 prints BY VALUE only for the result, and 5 prints NULL only for
    // an argument.
    auto mechanismText = [](int mechanism, bool result) -> QString {
        switch (std::abs(mechanism)) {
        case 0: return result ? QStringLiteral(" BY VALUE") : QString();
        case 2: return QStringLiteral(" BY DESCRIPTOR");
        case 5: return result ? QString() : QStringLiteral(" NULL");
        default: return QString();
        }
    };
    QString text = QStringLiteral("DECLARE EXTERNAL FUNCTION ") + QuoteName(r.name);
    QStringList arguments;
    for (const Parameter& p : r.inputs)
        arguments << QStringLiteral("    ") + TypeText(schema, p.type) + mechanismText(p.mechanism, false);
    if (!arguments.isEmpty())
        text += QLatin1Char('\n') + arguments.join(QStringLiteral(",\n"));
    text += QStringLiteral("\nRETURNS ");
    // A non-zero returnArgument wins over the outputs. If there is neither, RETURNS is left with
    // nothing after it.
    if (r.returnArgument != 0) {
        text += QStringLiteral("PARAMETER %1").arg(r.returnArgument);
    } else if (!r.outputs.isEmpty()) {
        const Parameter& value = r.outputs.first();
        text += TypeText(schema, value.type) + mechanismText(value.mechanism, true);
        if (value.mechanism < 0)
            text += QStringLiteral(" FREE_IT");
    }
    // Unlike the PSQL statements, this one ends in its own semicolon, since it carries no body.
    text += QStringLiteral("\nENTRY_POINT ") + fb::QuoteTextLiteral(r.entryPoint) + QStringLiteral(" MODULE_NAME ")
          + fb::QuoteTextLiteral(r.moduleName) + QLatin1Char(';');
    return text;
}

} // namespace

// The candidates are tried in order, and the first one found in none of the texts is returned. An
// empty list gives "^", and texts containing "^" but not "!!" give "!!". The final fallback is
// returned without checking the texts.
QString Terminator(const QStringList& psqlTexts)
{
    for (const char* candidate : {"^", "!!", "#^#", "^~^", "$$$$"}) {
        const QString term = QLatin1String(candidate);
        bool used = false;
        for (const QString& text : psqlTexts)
            if (text.contains(term)) {
                used = true;
                break;
            }
        if (!used)
            return term;
    }
    return QStringLiteral("^~^~^~^");
}

// The column list appears only when the view has columns. Unlike the routine statements, the
// result already ends in a semicolon.
QString ViewStatement(const View& v)
{
    QStringList columns;
    for (const Column& c : v.columns)
        columns << QuoteName(c.name);
    QString text = QStringLiteral("CREATE VIEW ") + QuoteName(v.name);
    if (!columns.isEmpty())
        text += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text + QLatin1Char('\n') + AfterAs(v.source) + QLatin1Char(';');
}

// The order is name, type, NOT NULL, collation, then the stored default, appended as it stands.
// Output parameters are called with withDefault false.
QString ParameterText(const Schema& schema, const Parameter& p, bool withDefault)
{
    QString text = QuoteName(p.name) + QLatin1Char(' ') + ParameterType(schema, p);
    if (p.notNull)
        text += QStringLiteral(" NOT NULL");
    const QString collate = ParameterCollation(schema, p);
    if (!collate.isEmpty())
        text += QLatin1Char(' ') + collate;
    if (withDefault && !p.defaultSource.isEmpty())
        text += QLatin1Char(' ') + p.defaultSource;
    return text;
}

bool IsPsql(const Routine& r) { return !r.legacy; }

// Legacy routines ignore form altogether. The PSQL forms return no terminator, so the caller
// appends one.
QString RoutineStatement(const Schema& schema, const Routine& r, RoutineForm form)
{
    if (r.legacy)
        return LegacyFunctionStatement(schema, r);
    const bool alter = form == RoutineForm::Alter || form == RoutineForm::AlterStandIn;
    QString text = RoutineHead(schema, r, alter ? QStringLiteral("ALTER") : QStringLiteral("CREATE")) + QLatin1Char('\n');
    if (form == RoutineForm::StandIn || form == RoutineForm::AlterStandIn) {
        // Only the signature counts until the full body replaces this one; a
        // selectable procedure stays selectable for the views that read it.
        if (r.kind == RoutineKind::Function)
            return text + QStringLiteral("AS\nBEGIN\n  RETURN NULL;\nEND");
        // procedureType 1 gets a SUSPEND body; any other value gets EXIT.
        return text + (r.procedureType == 1 ? QStringLiteral("AS\nBEGIN\n  SUSPEND;\nEND") : QStringLiteral("AS\nBEGIN\n  EXIT;\nEND"));
    }
    // When an engine is set, the stored source is not used; the EXTERNAL NAME clause stands in its
    // place.
    if (!r.engine.isEmpty())
        return text + ExternalClause(r.entryPoint, r.engine);
    return text + AfterAs(r.source);
}

// The header and the body are separate statements, each ending without a terminator.
QString PackageHeaderStatement(const Package& p)
{
    return QStringLiteral("CREATE PACKAGE ") + QuoteName(p.name) + QLatin1Char('\n') + AfterAs(p.header);
}

QString PackageBodyStatement(const Package& p)
{
    return QStringLiteral("CREATE PACKAGE BODY ") + QuoteName(p.name) + QLatin1Char('\n') + AfterAs(p.body);
}

// Bits 13 and 14 tell the kind: 0x2000 is a database trigger, 0x4000 a DDL trigger, and neither
// set means a table trigger.
QString TriggerEventText(qint64 type)
{
    if ((type & 0x6000) == 0x2000) {
        static const char* const events[] = {"CONNECT", "DISCONNECT", "TRANSACTION START", "TRANSACTION COMMIT",
                                             "TRANSACTION ROLLBACK"};
        const qint64 event = type & ~qint64(0x2000);
        // The remaining value indexes the list: 0x2002 gives "ON TRANSACTION START", and anything
        // outside 0 to 4 gives an empty string.
        return event >= 0 && event < 5 ? QStringLiteral("ON ") + QLatin1String(events[event]) : QString();
    }
    if ((type & 0x6000) == 0x4000) {
        const QString when = type & 1 ? QStringLiteral("AFTER ") : QStringLiteral("BEFORE ");
        // Every bit but the one of database triggers: ANY DDL STATEMENT.
        if ((type & ~qint64(1)) == (std::numeric_limits<qint64>::max() & ~qint64(0x2001)))
            return when + QStringLiteral("ANY DDL STATEMENT");
        // Example: 0x400A leaves bits 1 and 3, which gives "BEFORE CREATE TABLE OR DROP TABLE".
        const qint64 events = type & ~qint64(0x4001);
        QStringList names;
        for (const auto& [bit, name] : DdlEvents())
            if (events & (qint64(1) << bit))
                names << QLatin1String(name);
        return when + names.join(QStringLiteral(" OR "));
    }
    // Table triggers: one to three events of 2 bits each after the BEFORE/AFTER bit.
    const qint64 value = type + 1;
    // After adding one, bit 0 tells BEFORE from AFTER and each 2-bit slot gives an event. For
    // example, type 1 becomes value 2: BEFORE, slot 1 = 1, so "BEFORE INSERT". Type 17 becomes 18:
    // slot 1 = 1 and slot 2 = 2, so "BEFORE INSERT OR UPDATE".
    const QString when = value & 1 ? QStringLiteral("AFTER ") : QStringLiteral("BEFORE ");
    QStringList names;
    for (int slot = 1; slot <= 3; ++slot) {
        switch ((value >> (slot * 2 - 1)) & 3) {
        case 1: names << QStringLiteral("INSERT"); break;
        case 2: names << QStringLiteral("UPDATE"); break;
        case 3: names << QStringLiteral("DELETE"); break;
        default: break;
        }
    }
    return when + names.join(QStringLiteral(" OR "));
}

// A trigger with no relation gets no FOR clause, which is how database and DDL triggers are
// written. The statement carries no terminator.
QString TriggerStatement(const Trigger& t)
{
    QString text = QStringLiteral("CREATE TRIGGER ") + QuoteName(t.name);
    if (!t.relation.isEmpty())
        text += QStringLiteral(" FOR ") + QuoteName(t.relation);
    text += t.inactive ? QStringLiteral(" INACTIVE ") : QStringLiteral(" ACTIVE ");
    text += TriggerEventText(t.type) + QStringLiteral(" POSITION %1\n").arg(t.position);
    if (!t.engine.isEmpty())
        return text + ExternalClause(t.entryPoint, t.engine);
    // The stored source begins with its AS.
    return text + t.source;
}

// An empty description yields no statements. Returning a list lets callers append the result
// without checking.
QStringList TriggerCommentStatements(const Trigger& t)
{
    if (t.description.isEmpty())
        return {};
    return {CommentText(QStringLiteral("TRIGGER ") + QuoteName(t.name), t.description)};
}

// ---------------------------------------------------------------- dropping and altering

QString DropViewText(const QString& view) { return QStringLiteral("DROP VIEW %1;").arg(QuoteName(view)); }

// Legacy functions have their own DROP EXTERNAL FUNCTION form; other routines are dropped by kind.
QString DropRoutineText(const Routine& r)
{
    if (r.legacy)
        return QStringLiteral("DROP EXTERNAL FUNCTION %1;").arg(QuoteName(r.name));
    return QStringLiteral("DROP %1 %2;")
        .arg(r.kind == RoutineKind::Procedure ? QStringLiteral("PROCEDURE") : QStringLiteral("FUNCTION"), QuoteName(r.name));
}

QString DropPackageText(const QString& package) { return QStringLiteral("DROP PACKAGE %1;").arg(QuoteName(package)); }

QString DropPackageBodyText(const QString& package) { return QStringLiteral("DROP PACKAGE BODY %1;").arg(QuoteName(package)); }

QString DropTriggerText(const QString& trigger) { return QStringLiteral("DROP TRIGGER %1;").arg(QuoteName(trigger)); }

// Switches an existing trigger on or off without recreating it.
QString TriggerActivationText(const QString& trigger, bool active)
{
    return QStringLiteral("ALTER TRIGGER %1 %2;").arg(QuoteName(trigger), active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE"));
}

} // namespace ddl
