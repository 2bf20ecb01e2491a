#include "DdlWriter.h"

#include "platform/fb/FbConnection.h"
#include "platform/fb/SqlNames.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <limits>

namespace ddl {

using fb::QuoteName;

namespace {

QString NameList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& n : names)
        quoted << QuoteName(n);
    return quoted.join(QStringLiteral(", "));
}

// Digits of an exact number whose declared precision was not recorded.
int DefaultPrecision(int type)
{
    switch (type) {
    case 7: return 4;
    case 8: return 9;
    case 16: return 18;
    default: return 15;
    }
}

} // namespace

// ---------------------------------------------------------------- texts

QString CollationText(const Schema& schema, int charsetId, int collationId)
{
    if (charsetId < 0 || collationId <= 0)
        return QString();
    const QString name = schema.collations.value({charsetId, collationId});
    return name.isEmpty() ? QString() : QStringLiteral("COLLATE ") + QuoteName(name);
}

namespace {

// "[4]", "[1:5, 0:3]": a lower bound of 1 is left to the default.
QString BoundsText(const FieldType& t)
{
    if (t.bounds.isEmpty())
        return QString();
    QStringList dims;
    for (const auto& [lower, upper] : t.bounds)
        dims << (lower == 1 ? QString::number(upper) : QStringLiteral("%1:%2").arg(lower).arg(upper));
    return QLatin1Char('[') + dims.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

QString TypeText(const Schema& schema, const FieldType& t)
{
    auto exact = [&](int type) {
        const QString word = t.subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC");
        const int digits = t.precision > 0 ? t.precision : DefaultPrecision(type);
        return QStringLiteral("%1(%2,%3)").arg(word).arg(digits).arg(-t.scale);
    };
    auto charset = [&]() -> QString {
        if (t.charsetId < 0 || t.charsetId == schema.defaultCharsetId)
            return QString();
        const QString name = schema.charsets.value(t.charsetId);
        return name.isEmpty() ? QString() : QStringLiteral(" CHARACTER SET ") + QuoteName(name);
    };
    auto characters = [&] {
        if (t.charLength > 0)
            return t.charLength;
        const int bytes = std::max(1, schema.bytesPerCharacter.value(t.charsetId, 1));
        return t.length / bytes;
    };
    // Character types place the dimensions before their character set; the rest after.
    if (t.type != 14 && t.type != 37 && t.type != 40 && !t.bounds.isEmpty()) {
        FieldType plain = t;
        plain.bounds.clear();
        return TypeText(schema, plain) + BoundsText(t);
    }
    switch (t.type) {
    case 7:
    case 8:
    case 16:
        if (t.scale < 0 || t.subType == 1 || t.subType == 2)
            return exact(t.type);
        return t.type == 7 ? QStringLiteral("SMALLINT") : t.type == 8 ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    case 27:
        // A scaled double is the exact number of dialect 1.
        return t.scale < 0 ? exact(t.type) : QStringLiteral("DOUBLE PRECISION");
    case 10: return QStringLiteral("FLOAT");
    case 12: return QStringLiteral("DATE");
    case 13: return QStringLiteral("TIME");
    case 35: return schema.dialect >= 3 ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATE");
    case 23: return QStringLiteral("BOOLEAN");
    case 14: return QStringLiteral("CHAR(%1)").arg(characters()) + BoundsText(t) + charset();
    case 37: return QStringLiteral("VARCHAR(%1)").arg(characters()) + BoundsText(t) + charset();
    case 40: return QStringLiteral("CSTRING(%1)").arg(characters()) + charset(); // external functions only
    case 261: {
        QString text = QStringLiteral("BLOB SUB_TYPE %1").arg(t.subType);
        if (t.segmentLength > 0)
            text += QStringLiteral(" SEGMENT SIZE %1").arg(t.segmentLength);
        if (t.subType == 1)
            text += charset();
        return text;
    }
    default: return QString();
    }
}

namespace {

// " NOT NULL", " CONSTRAINT NN NOT NULL" for a name of the user's, or nothing.
QString NotNullText(const Column& c)
{
    if (!c.notNullConstraint)
        return QString();
    if (!c.notNullName.isEmpty() && !IsGeneratedConstraintName(c.notNullName))
        return QStringLiteral(" CONSTRAINT ") + QuoteName(c.notNullName) + QStringLiteral(" NOT NULL");
    return QStringLiteral(" NOT NULL");
}

} // namespace

QString ColumnDefinition(const Schema& schema, const Column& c)
{
    QString text = QuoteName(c.name);
    if (!c.computed.isEmpty()) {
        // The type of a computed column follows from its expression.
        const QString expression = c.computed.startsWith(QLatin1Char('(')) ? c.computed
                                                                             : QLatin1Char('(') + c.computed + QLatin1Char(')');
        return text + QStringLiteral(" COMPUTED BY ") + expression;
    }
    int collation = c.type.collationId;
    if (c.userDomain) {
        text += QLatin1Char(' ') + QuoteName(c.source);
        // The domain brings its own default, NOT NULL and collation.
        collation = c.columnCollationId >= 0 && c.columnCollationId != c.type.collationId ? c.columnCollationId : -1;
        if (!c.columnDefault.isEmpty())
            text += QLatin1Char(' ') + c.columnDefault;
        text += NotNullText(c);
    } else {
        text += QLatin1Char(' ') + TypeText(schema, c.type);
        if (c.identity) {
            text += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
            if (c.identityStart != 0)
                text += QStringLiteral(" (START WITH %1)").arg(c.identityStart);
        }
        const QString defaultSource = !c.columnDefault.isEmpty() ? c.columnDefault : c.sourceDefault;
        if (!defaultSource.isEmpty())
            text += QLatin1Char(' ') + defaultSource;
        text += NotNullText(c);
        if (c.columnCollationId >= 0)
            collation = c.columnCollationId;
    }
    const QString collate = CollationText(schema, c.type.charsetId, collation);
    if (!collate.isEmpty())
        text += QLatin1Char(' ') + collate;
    return text;
}

QStringList DomainStatements(const Schema& schema, const Domain& d)
{
    QString text = QStringLiteral("CREATE DOMAIN ") + QuoteName(d.name) + QStringLiteral(" AS ") + TypeText(schema, d.type);
    if (!d.defaultSource.isEmpty())
        text += QLatin1Char(' ') + d.defaultSource;
    if (d.notNull)
        text += QStringLiteral(" NOT NULL");
    if (!d.check.isEmpty())
        text += QLatin1Char(' ') + d.check;
    const QString collate = CollationText(schema, d.type.charsetId, d.type.collationId);
    if (!collate.isEmpty())
        text += QLatin1Char(' ') + collate;
    QStringList out{text + QLatin1Char(';')};
    if (!d.description.isEmpty())
        out << QStringLiteral("COMMENT ON DOMAIN %1 IS %2;").arg(QuoteName(d.name), fb::QuoteTextLiteral(d.description));
    return out;
}

namespace {

// "CONSTRAINT name " unless Firebird named it; an index of its own name or order
// is kept with USING.
QString ConstraintHead(const Constraint& c)
{
    return IsGeneratedConstraintName(c.name) ? QString() : QStringLiteral("CONSTRAINT ") + QuoteName(c.name) + QLatin1Char(' ');
}

QString UsingIndex(const Constraint& c)
{
    if (c.index.isEmpty() || IsGeneratedIndexName(c.index))
        return QString();
    if (c.index == c.name && !c.descending)
        return QString();
    return QStringLiteral(" USING ") + (c.descending ? QStringLiteral("DESC ") : QString()) + QStringLiteral("INDEX ")
         + QuoteName(c.index);
}

QString KeyClause(const Constraint& c)
{
    QString text = ConstraintHead(c);
    if (c.type == QLatin1String("FOREIGN KEY")) {
        text += QStringLiteral("FOREIGN KEY (") + NameList(c.columns) + QStringLiteral(") REFERENCES ")
              + QuoteName(c.refTable) + QStringLiteral(" (") + NameList(c.refColumns) + QLatin1Char(')');
        // RESTRICT is what Firebird keeps for a rule left out; any other rule is written,
        // NO ACTION included, so that the catalogue reads the same afterwards.
        if (!c.updateRule.isEmpty() && c.updateRule != QLatin1String("RESTRICT"))
            text += QStringLiteral(" ON UPDATE ") + c.updateRule;
        if (!c.deleteRule.isEmpty() && c.deleteRule != QLatin1String("RESTRICT"))
            text += QStringLiteral(" ON DELETE ") + c.deleteRule;
    } else if (c.type == QLatin1String("CHECK")) {
        text += c.checkSource;
        return text;
    } else {
        text += c.type + QStringLiteral(" (") + NameList(c.columns) + QLatin1Char(')');
    }
    return text + UsingIndex(c);
}

} // namespace

QString CreateTableHead(const Table& t)
{
    QString head = QStringLiteral("CREATE ");
    if (t.relationType == 4 || t.relationType == 5)
        head += QStringLiteral("GLOBAL TEMPORARY ");
    head += QStringLiteral("TABLE ") + QuoteName(t.name);
    if (t.relationType == 2 || !t.externalFile.isEmpty())
        head += QStringLiteral(" EXTERNAL FILE ") + fb::QuoteTextLiteral(t.externalFile);
    return head;
}

QString OnCommitClause(const Table& t)
{
    if (t.relationType == 4)
        return QStringLiteral(" ON COMMIT PRESERVE ROWS");
    if (t.relationType == 5)
        return QStringLiteral(" ON COMMIT DELETE ROWS");
    return QString();
}

QStringList CreateTableStatement(const Schema& schema, const Table& t, const QStringList& leftOut)
{
    const QString head = CreateTableHead(t);
    QStringList elements;
    for (const Column& c : t.columns)
        if (!leftOut.contains(c.name))
            elements << QStringLiteral("    ") + ColumnDefinition(schema, c);
    // The primary key first, so that unique constraints and references find it.
    for (const QString& kind : {QStringLiteral("PRIMARY KEY"), QStringLiteral("UNIQUE")})
        for (const Constraint& c : t.constraints)
            if (c.type == kind)
                elements << QStringLiteral("    ") + KeyClause(c);
    QStringList out{head + QStringLiteral(" (")};
    for (qsizetype i = 0; i < elements.size(); ++i)
        out << elements[i] + (i + 1 < elements.size() ? QStringLiteral(",") : QString());
    out << QStringLiteral(")") + OnCommitClause(t) + QLatin1Char(';');
    return out;
}

QString ConstraintStatement(const Table& t, const Constraint& c)
{
    return QStringLiteral("ALTER TABLE ") + QuoteName(t.name) + QStringLiteral(" ADD ") + KeyClause(c) + QLatin1Char(';');
}

QStringList IndexStatements(const Table& t, const Index& i)
{
    QString text = QStringLiteral("CREATE ");
    if (i.unique)
        text += QStringLiteral("UNIQUE ");
    if (i.descending)
        text += QStringLiteral("DESCENDING ");
    text += QStringLiteral("INDEX ") + QuoteName(i.name) + QStringLiteral(" ON ") + QuoteName(t.name);
    if (!i.expression.isEmpty()) {
        const QString expression = i.expression.startsWith(QLatin1Char('(')) ? i.expression
                                                                             : QLatin1Char('(') + i.expression + QLatin1Char(')');
        text += QStringLiteral(" COMPUTED BY ") + expression;
    } else {
        text += QStringLiteral(" (") + NameList(i.columns) + QLatin1Char(')');
    }
    QStringList out{text + QLatin1Char(';')};
    if (i.inactive)
        out << QStringLiteral("ALTER INDEX ") + QuoteName(i.name) + QStringLiteral(" INACTIVE;");
    return out;
}

QStringList CommentStatements(const Table& t)
{
    QStringList out;
    if (!t.description.isEmpty())
        out << QStringLiteral("COMMENT ON TABLE %1 IS %2;").arg(QuoteName(t.name), fb::QuoteTextLiteral(t.description));
    for (const Column& c : t.columns)
        if (!c.description.isEmpty())
            out << QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3;")
                       .arg(QuoteName(t.name), QuoteName(c.name), fb::QuoteTextLiteral(c.description));
    for (const Index& i : t.indexes)
        if (i.constraint.isEmpty() && !i.description.isEmpty())
            out << QStringLiteral("COMMENT ON INDEX %1 IS %2;").arg(QuoteName(i.name), fb::QuoteTextLiteral(i.description));
    return out;
}

namespace {

QStringList OwnIndexStatements(const Table& t)
{
    QStringList out;
    for (const Index& i : t.indexes)
        if (i.constraint.isEmpty())
            out << IndexStatements(t, i);
    return out;
}

QStringList ConstraintsOfType(const Table& t, const char* type)
{
    QStringList out;
    for (const Constraint& c : t.constraints)
        if (c.type == QLatin1String(type))
            out << ConstraintStatement(t, c);
    return out;
}

} // namespace

QStringList TableScript(const Schema& schema, const Table& t)
{
    QStringList out = CreateTableStatement(schema, t);
    out << ConstraintsOfType(t, "FOREIGN KEY") << ConstraintsOfType(t, "CHECK") << OwnIndexStatements(t)
        << CommentStatements(t);
    const QList<const Trigger*> triggers = schema.triggersOf(t.name);
    if (!triggers.isEmpty()) {
        QStringList bodies;
        for (const Trigger* trigger : triggers)
            bodies << TriggerStatement(*trigger);
        const QString term = Terminator(bodies);
        out << QStringLiteral("SET TERM %1 ;").arg(term);
        for (const QString& body : bodies)
            out << body + term;
        out << QStringLiteral("SET TERM ; %1").arg(term);
        for (const Trigger* trigger : triggers)
            out << TriggerCommentStatements(*trigger);
    }
    out << GrantStatements(schema, schema.privilegesOn(t.name));
    return out;
}

QString StopGapValue(const FieldType& t)
{
    switch (t.type) {
    case 12: return QStringLiteral("CURRENT_DATE");
    case 13: return QStringLiteral("CURRENT_TIME");
    case 35: return QStringLiteral("CURRENT_TIMESTAMP");
    case 23: return QStringLiteral("FALSE");
    case 14:
    case 37:
    case 261: return QStringLiteral("''");
    default: return QStringLiteral("0");
    }
}

QStringList DroppedColumnScript(const Schema& schema, const Table& t, const Column& column)
{
    QStringList out;
    out << QStringLiteral("ALTER TABLE ") + QuoteName(t.name) + QStringLiteral(" ADD ") + ColumnDefinition(schema, column)
               + QLatin1Char(';');
    // Positions count from 1 in the order the catalogue keeps, gaps left by drops aside.
    qsizetype position = 1;
    while (position <= t.columns.size() && t.columns[position - 1].name != column.name)
        ++position;
    out << QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 POSITION %3;")
               .arg(QuoteName(t.name), QuoteName(column.name))
               .arg(position);
    const QStringList alone{column.name};
    for (const char* type : {"PRIMARY KEY", "UNIQUE", "FOREIGN KEY", "CHECK"}) {
        for (const Constraint& c : t.constraints) {
            if (c.type != QLatin1String(type))
                continue;
            const QStringList& reads = c.type == QLatin1String("CHECK") ? c.checkColumns : c.columns;
            if (reads == alone)
                out << ConstraintStatement(t, c);
        }
    }
    if (!column.description.isEmpty())
        out << QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3;")
                   .arg(QuoteName(t.name), QuoteName(column.name), fb::QuoteTextLiteral(column.description));
    return out;
}

// ---------------------------------------------------------------- the other kinds

namespace {

QString Comment(const QString& what, const QString& description)
{
    return QStringLiteral("COMMENT ON %1 IS %2;").arg(what, fb::QuoteTextLiteral(description));
}

// What a trigger's events are called, by the bit each has in a DDL trigger's type.
const QList<QPair<int, const char*>>& DdlEvents()
{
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
    return QStringLiteral("AS\n") + source;
}

QString ExternalClause(const QString& entryPoint, const QString& engine)
{
    QString text = QStringLiteral("EXTERNAL NAME ") + fb::QuoteTextLiteral(entryPoint) + QStringLiteral(" ENGINE ")
                 + QuoteName(engine);
    return text;
}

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
    if (!p.relationName.isEmpty())
        return QStringLiteral("TYPE OF COLUMN ") + QuoteName(p.relationName) + QLatin1Char('.') + QuoteName(p.fieldName);
    if (p.userDomain)
        return (p.typeOf ? QStringLiteral("TYPE OF ") : QString()) + QuoteName(p.source);
    return TypeText(schema, p.type);
}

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
    if (r.returnArgument != 0) {
        text += QStringLiteral("PARAMETER %1").arg(r.returnArgument);
    } else if (!r.outputs.isEmpty()) {
        const Parameter& value = r.outputs.first();
        text += TypeText(schema, value.type) + mechanismText(value.mechanism, true);
        if (value.mechanism < 0)
            text += QStringLiteral(" FREE_IT");
    }
    text += QStringLiteral("\nENTRY_POINT ") + fb::QuoteTextLiteral(r.entryPoint) + QStringLiteral(" MODULE_NAME ")
          + fb::QuoteTextLiteral(r.moduleName) + QLatin1Char(';');
    return text;
}

QString GranteeText(const Privilege& p)
{
    switch (p.userType) {
    case 13: return QStringLiteral("ROLE ") + QuoteName(p.user);
    case 5: return QStringLiteral("PROCEDURE ") + QuoteName(p.user);
    case 15: return QStringLiteral("FUNCTION ") + QuoteName(p.user);
    case 2: return QStringLiteral("TRIGGER ") + QuoteName(p.user);
    case 1: return QStringLiteral("VIEW ") + QuoteName(p.user);
    case 18: return QStringLiteral("PACKAGE ") + QuoteName(p.user);
    default: return p.user == QLatin1String("PUBLIC") ? QStringLiteral("PUBLIC") : QStringLiteral("USER ") + QuoteName(p.user);
    }
}

// The kind of object a right to create, alter or drop names, by its SQL$ name.
QString DdlRightKind(const QString& object)
{
    static const QHash<QString, QString> kinds{
        {QStringLiteral("SQL$TABLES"), QStringLiteral("TABLE")},
        {QStringLiteral("SQL$VIEWS"), QStringLiteral("VIEW")},
        {QStringLiteral("SQL$PROCEDURES"), QStringLiteral("PROCEDURE")},
        {QStringLiteral("SQL$FUNCTIONS"), QStringLiteral("FUNCTION")},
        {QStringLiteral("SQL$PACKAGES"), QStringLiteral("PACKAGE")},
        {QStringLiteral("SQL$GENERATORS"), QStringLiteral("SEQUENCE")},
        {QStringLiteral("SQL$DOMAINS"), QStringLiteral("DOMAIN")},
        {QStringLiteral("SQL$EXCEPTIONS"), QStringLiteral("EXCEPTION")},
        {QStringLiteral("SQL$ROLES"), QStringLiteral("ROLE")},
        {QStringLiteral("SQL$CHARSETS"), QStringLiteral("CHARACTER SET")},
        {QStringLiteral("SQL$COLLATIONS"), QStringLiteral("COLLATION")},
        {QStringLiteral("SQL$FILTERS"), QStringLiteral("FILTER")},
    };
    return kinds.value(object);
}

QString RoutineKindWord(int objectType)
{
    switch (objectType) {
    case 5: return QStringLiteral("PROCEDURE");
    case 15: return QStringLiteral("FUNCTION");
    case 18:
    case 19: return QStringLiteral("PACKAGE");
    default: return QString();
    }
}

} // namespace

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

QString RoleStatement(const Role& role)
{
    return QStringLiteral("CREATE ROLE ") + QuoteName(role.name) + QLatin1Char(';');
}

QString CollationStatement(const Schema& schema, const Collation& c)
{
    QString text = QStringLiteral("CREATE COLLATION ") + QuoteName(c.name) + QStringLiteral(" FOR ")
                 + QuoteName(schema.charsets.value(c.charsetId));
    if (!c.baseCollation.isEmpty())
        text += QStringLiteral(" FROM ") + QuoteName(c.baseCollation);
    text += c.attributes & 1 ? QStringLiteral(" PAD SPACE") : QStringLiteral(" NO PAD");
    text += c.attributes & 2 ? QStringLiteral(" CASE INSENSITIVE") : QStringLiteral(" CASE SENSITIVE");
    text += c.attributes & 4 ? QStringLiteral(" ACCENT INSENSITIVE") : QStringLiteral(" ACCENT SENSITIVE");
    if (!c.specificAttributes.isEmpty())
        text += QLatin1Char(' ') + fb::QuoteTextLiteral(c.specificAttributes);
    return text + QLatin1Char(';');
}

QString CharsetStatement(const CharsetSetting& setting)
{
    if (setting.defaultCollation.isEmpty())
        return QString();
    return QStringLiteral("ALTER CHARACTER SET %1 SET DEFAULT COLLATION %2;")
        .arg(QuoteName(setting.name), QuoteName(setting.defaultCollation));
}

QString FilterStatement(const BlobFilter& f)
{
    return QStringLiteral("DECLARE FILTER %1 INPUT_TYPE %2 OUTPUT_TYPE %3 ENTRY_POINT %4 MODULE_NAME %5;")
        .arg(QuoteName(f.name))
        .arg(f.inputType)
        .arg(f.outputType)
        .arg(fb::QuoteTextLiteral(f.entryPoint), fb::QuoteTextLiteral(f.moduleName));
}

QString SequenceStatement(const Sequence& s)
{
    QString text = QStringLiteral("CREATE SEQUENCE ") + QuoteName(s.name);
    if (s.initialValue != 0)
        text += QStringLiteral(" START WITH %1").arg(s.initialValue);
    if (s.increment != 1)
        text += QStringLiteral(" INCREMENT BY %1").arg(s.increment);
    return text + QLatin1Char(';');
}

QString SequenceValueStatement(const Sequence& s)
{
    if (!s.hasCurrentValue)
        return QString();
    // ALTER SEQUENCE ... RESTART WITH would also make the value the sequence's start
    // value in the catalogue; SET GENERATOR sets the value alone.
    return QStringLiteral("SET GENERATOR %1 TO %2;").arg(QuoteName(s.name)).arg(s.currentValue);
}

QString IdentityValueStatement(const Table& t, const Column& c)
{
    if (!c.identity || !c.hasCurrentValue)
        return QString();
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 RESTART WITH %3;")
        .arg(QuoteName(t.name), QuoteName(c.name))
        .arg(c.currentValue);
}

QString ExceptionStatement(const DbException& e)
{
    return QStringLiteral("CREATE EXCEPTION ") + QuoteName(e.name) + QLatin1Char(' ') + fb::QuoteTextLiteral(e.message)
         + QLatin1Char(';');
}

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

QString RoutineStatement(const Schema& schema, const Routine& r, RoutineForm form)
{
    if (r.legacy)
        return LegacyFunctionStatement(schema, r);
    const QString verb = form == RoutineForm::Alter ? QStringLiteral("ALTER") : QStringLiteral("CREATE");
    QString text = RoutineHead(schema, r, verb) + QLatin1Char('\n');
    if (form == RoutineForm::StandIn) {
        // Only the signature counts until the full body replaces this one; a
        // selectable procedure stays selectable for the views that read it.
        if (r.kind == RoutineKind::Function)
            return text + QStringLiteral("AS\nBEGIN\n  RETURN NULL;\nEND");
        return text + (r.procedureType == 1 ? QStringLiteral("AS\nBEGIN\n  SUSPEND;\nEND") : QStringLiteral("AS\nBEGIN\n  EXIT;\nEND"));
    }
    if (!r.engine.isEmpty())
        return text + ExternalClause(r.entryPoint, r.engine);
    return text + AfterAs(r.source);
}

QString PackageHeaderStatement(const Package& p)
{
    return QStringLiteral("CREATE PACKAGE ") + QuoteName(p.name) + QLatin1Char('\n') + AfterAs(p.header);
}

QString PackageBodyStatement(const Package& p)
{
    return QStringLiteral("CREATE PACKAGE BODY ") + QuoteName(p.name) + QLatin1Char('\n') + AfterAs(p.body);
}

QString TriggerEventText(qint64 type)
{
    if ((type & 0x6000) == 0x2000) {
        static const char* const events[] = {"CONNECT", "DISCONNECT", "TRANSACTION START", "TRANSACTION COMMIT",
                                             "TRANSACTION ROLLBACK"};
        const qint64 event = type & ~qint64(0x2000);
        return event >= 0 && event < 5 ? QStringLiteral("ON ") + QLatin1String(events[event]) : QString();
    }
    if ((type & 0x6000) == 0x4000) {
        const QString when = type & 1 ? QStringLiteral("AFTER ") : QStringLiteral("BEFORE ");
        // Every bit but the one of database triggers: ANY DDL STATEMENT.
        if ((type & ~qint64(1)) == (std::numeric_limits<qint64>::max() & ~qint64(0x2001)))
            return when + QStringLiteral("ANY DDL STATEMENT");
        const qint64 events = type & ~qint64(0x4001);
        QStringList names;
        for (const auto& [bit, name] : DdlEvents())
            if (events & (qint64(1) << bit))
                names << QLatin1String(name);
        return when + names.join(QStringLiteral(" OR "));
    }
    // Table triggers: one to three events of 2 bits each after the BEFORE/AFTER bit.
    const qint64 value = type + 1;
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

QStringList GrantStatements(const Schema& schema, const QList<const Privilege*>& privileges)
{
    Q_UNUSED(schema);
    QStringList out;
    // Column rights of one grant (same grantee, right, object, option and grantor) in one list.
    QList<QPair<const Privilege*, QStringList>> grants;
    QHash<QString, qsizetype> columnGrant;
    for (const Privilege* p : privileges) {
        if (!p->field.isEmpty()) {
            const QString key = QStringList{p->user, QString::number(p->userType), QString(p->privilege), p->object,
                                            QString::number(p->grantOption), p->grantor}
                                    .join(QChar(1));
            const auto it = columnGrant.constFind(key);
            if (it != columnGrant.cend()) {
                grants[*it].second << p->field;
                continue;
            }
            columnGrant.insert(key, grants.size());
            grants.append({p, QStringList{p->field}});
        } else {
            grants.append({p, QStringList()});
        }
    }
    for (const auto& [p, columns] : grants) {
        QString what;
        const QChar right = p->privilege;
        if (right == QLatin1Char('M')) {
            QString text = QStringLiteral("GRANT ") + QuoteName(p->object) + QStringLiteral(" TO ") + GranteeText(*p);
            if (p->grantOption == 2)
                text += QStringLiteral(" WITH ADMIN OPTION");
            out << text + QLatin1Char(';');
            continue;
        }
        if (QStringLiteral("CLO").contains(right) && p->object.startsWith(QLatin1String("SQL$"))) {
            const QString kind = DdlRightKind(p->object);
            if (kind.isEmpty())
                continue;
            const QString verb = right == QLatin1Char('C') ? QStringLiteral("CREATE ")
                               : right == QLatin1Char('L') ? QStringLiteral("ALTER ANY ")
                                                           : QStringLiteral("DROP ANY ");
            QString text = QStringLiteral("GRANT ") + verb + kind + QStringLiteral(" TO ") + GranteeText(*p);
            if (p->grantOption == 1)
                text += QStringLiteral(" WITH GRANT OPTION");
            out << text + QLatin1Char(';');
            continue;
        }
        QString on;
        switch (right.unicode()) {
        case 'S': what = QStringLiteral("SELECT"); break;
        case 'I': what = QStringLiteral("INSERT"); break;
        case 'U': what = QStringLiteral("UPDATE"); break;
        case 'D': what = QStringLiteral("DELETE"); break;
        case 'R': what = QStringLiteral("REFERENCES"); break;
        case 'X': what = QStringLiteral("EXECUTE"); on = RoutineKindWord(p->objectType); break;
        case 'G':
            what = QStringLiteral("USAGE");
            on = p->objectType == 14 ? QStringLiteral("SEQUENCE") : p->objectType == 7 ? QStringLiteral("EXCEPTION") : QString();
            if (on.isEmpty())
                continue;
            break;
        default: continue;
        }
        if (!columns.isEmpty()) {
            QStringList quoted;
            for (const QString& c : columns)
                quoted << QuoteName(c);
            what += QStringLiteral(" (") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        QString text = QStringLiteral("GRANT ") + what + QStringLiteral(" ON ") + (on.isEmpty() ? QString() : on + QLatin1Char(' '))
                     + QuoteName(p->object) + QStringLiteral(" TO ") + GranteeText(*p);
        if (p->grantOption == 1)
            text += QStringLiteral(" WITH GRANT OPTION");
        out << text + QLatin1Char(';');
    }
    return out;
}

QStringList TriggerCommentStatements(const Trigger& t)
{
    if (t.description.isEmpty())
        return {};
    return {Comment(QStringLiteral("TRIGGER ") + QuoteName(t.name), t.description)};
}

QStringList OtherCommentStatements(const Schema& schema)
{
    QStringList out;
    if (!schema.description.isEmpty())
        out << Comment(QStringLiteral("DATABASE"), schema.description);
    for (const Role& r : schema.roles)
        if (!r.description.isEmpty())
            out << Comment(QStringLiteral("ROLE ") + QuoteName(r.name), r.description);
    for (const CharsetSetting& c : schema.charsetSettings)
        if (!c.description.isEmpty())
            out << Comment(QStringLiteral("CHARACTER SET ") + QuoteName(c.name), c.description);
    for (const Collation& c : schema.userCollations)
        if (!c.description.isEmpty())
            out << Comment(QStringLiteral("COLLATION ") + QuoteName(c.name), c.description);
    for (const BlobFilter& f : schema.filters)
        if (!f.description.isEmpty())
            out << Comment(QStringLiteral("FILTER ") + QuoteName(f.name), f.description);
    for (const Domain& d : schema.domains)
        if (!d.description.isEmpty())
            out << Comment(QStringLiteral("DOMAIN ") + QuoteName(d.name), d.description);
    for (const Sequence& s : schema.sequences)
        if (!s.description.isEmpty())
            out << Comment(QStringLiteral("SEQUENCE ") + QuoteName(s.name), s.description);
    for (const DbException& e : schema.exceptions)
        if (!e.description.isEmpty())
            out << Comment(QStringLiteral("EXCEPTION ") + QuoteName(e.name), e.description);
    for (const View& v : schema.views) {
        if (!v.description.isEmpty())
            out << Comment(QStringLiteral("VIEW ") + QuoteName(v.name), v.description);
        for (const Column& c : v.columns)
            if (!c.description.isEmpty())
                out << Comment(QStringLiteral("COLUMN ") + QuoteName(v.name) + QLatin1Char('.') + QuoteName(c.name),
                               c.description);
    }
    for (const Package& p : schema.packages)
        if (!p.description.isEmpty())
            out << Comment(QStringLiteral("PACKAGE ") + QuoteName(p.name), p.description);
    for (const Routine& r : schema.routines) {
        QString name = QuoteName(r.name);
        if (!r.package.isEmpty())
            name = QuoteName(r.package) + QLatin1Char('.') + name;
        const QString kind = r.legacy ? QStringLiteral("EXTERNAL FUNCTION ")
                           : r.kind == RoutineKind::Procedure ? QStringLiteral("PROCEDURE ") : QStringLiteral("FUNCTION ");
        if (!r.description.isEmpty())
            out << Comment(kind + name, r.description);
        for (const QList<Parameter>* list : {&r.inputs, &r.outputs})
            for (const Parameter& p : *list)
                if (!p.description.isEmpty() && !p.name.isEmpty())
                    out << Comment(QStringLiteral("PARAMETER ") + name + QLatin1Char('.') + QuoteName(p.name), p.description);
    }
    return out;
}

} // namespace ddl
