/*
 * Writes the DDL for tables and their parts: type texts, column definitions, constraints, indexes,
 * comments and whole table scripts, plus the ALTER TABLE texts and EXECUTE BLOCKs used to change
 * tables. TypeText turns a catalogue FieldType into SQL type syntax and feeds ColumnDefinition,
 * which both CreateTableStatement and DroppedColumnScript use. KeyClause serves both constraints
 * written inside CREATE TABLE and those added with ALTER TABLE ADD. TableScript fixes the order of
 * one table's script: CREATE TABLE with its primary and unique keys, then foreign keys, checks,
 * own indexes, comments, triggers inside SET TERM, and grants. The Schema passed in supplies
 * character sets, collations, bytes per character, dialect and the default character set.
 */
#include "DdlWriter.h"

#include "platform/fb/SqlNames.h"

#include <algorithm>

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
    // Types 7, 8 and 16 are the ones TypeText writes as SMALLINT, INTEGER and BIGINT, and they get
    // 4, 9 and 18 digits. Any other type, such as the scaled double 27, gets 15.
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
    // A negative character set id or a collation id of 0 or below gives no clause. So does a pair
    // missing from schema.collations, since its name comes back empty.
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
        // subType 2 marks DECIMAL, anything else NUMERIC. Scale is stored negative, so an
        // INTEGER-sized type with scale -2 and precision 9 gives NUMERIC(9,2).
        const QString word = t.subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC");
        const int digits = t.precision > 0 ? t.precision : DefaultPrecision(type);
        return QStringLiteral("%1(%2,%3)").arg(word).arg(digits).arg(-t.scale);
    };
    auto charset = [&]() -> QString {
        // The database's default character set is not spelled out, and neither is an id with no
        // known name.
        if (t.charsetId < 0 || t.charsetId == schema.defaultCharsetId)
            return QString();
        const QString name = schema.charsets.value(t.charsetId);
        return name.isEmpty() ? QString() : QStringLiteral(" CHARACTER SET ") + QuoteName(name);
    };
    auto characters = [&] {
        if (t.charLength > 0)
            return t.charLength;
        // Without a stored character length, the byte length is divided by the character set's
        // bytes per character, at least 1. For example, 40 bytes in a 4-byte character set give
        // VARCHAR(10).
        const int bytes = std::max(1, schema.bytesPerCharacter.value(t.charsetId, 1));
        return t.length / bytes;
    };
    // Character types place the dimensions before their character set; the rest after.
    if (t.type != 14 && t.type != 37 && t.type != 40 && !t.bounds.isEmpty()) {
        // A copy without bounds gives the base type and the bounds follow it, as in INTEGER[4].
        // Character types instead place their bounds inside their own case, before the character
        // set.
        FieldType plain = t;
        plain.bounds.clear();
        return TypeText(schema, plain) + BoundsText(t);
    }
    switch (t.type) {
    case 7:
    case 8:
    case 16:
        // A negative scale, or subtype 1 or 2, makes an integer type exact. Subtype 1 with scale 0
        // still gives NUMERIC(n,0).
        if (t.scale < 0 || t.subType == 1 || t.subType == 2)
            return exact(t.type);
        return t.type == 7 ? QStringLiteral("SMALLINT") : t.type == 8 ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    case 27:
        // A scaled double is the exact number of dialect 1.
        return t.scale < 0 ? exact(t.type) : QStringLiteral("DOUBLE PRECISION");
    case 10: return QStringLiteral("FLOAT");
    case 12: return QStringLiteral("DATE");
    case 13: return QStringLiteral("TIME");
    // Type 35 is TIMESTAMP in dialect 3; below that dialect the same type is written as DATE.
    case 35: return schema.dialect >= 3 ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATE");
    case 23: return QStringLiteral("BOOLEAN");
    case 14: return QStringLiteral("CHAR(%1)").arg(characters()) + BoundsText(t) + charset();
    case 37: return QStringLiteral("VARCHAR(%1)").arg(characters()) + BoundsText(t) + charset();
    case 40: return QStringLiteral("CSTRING(%1)").arg(characters()) + charset(); // external functions only
    case 261: {
        // Blobs always carry their subtype number. A segment size is written only when one was
        // stored, and only subtype 1 gets a character set.
        QString text = QStringLiteral("BLOB SUB_TYPE %1").arg(t.subType);
        if (t.segmentLength > 0)
            text += QStringLiteral(" SEGMENT SIZE %1").arg(t.segmentLength);
        if (t.subType == 1)
            text += charset();
        return text;
    }
    // An unknown type code gives an empty text, so a column definition then holds only the name
    // and a trailing space.
    default: return QString();
    }
}

namespace {

// " NOT NULL", " CONSTRAINT NN NOT NULL" for a name of the user's, or nothing.
QString NotNullText(const Column& c)
{
    if (!c.notNullConstraint)
        return QString();
    // A name the user chose is kept with CONSTRAINT. A generated name is left out, and the plain
    // NOT NULL is written.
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
        // An expression not already starting with '(' is wrapped, so a+b gives COMPUTED BY (a+b).
        // Nothing else about the column is written.
        return text + QStringLiteral(" COMPUTED BY ") + expression;
    }
    // collation starts as the type's, and each branch below may replace it. -1 makes CollationText
    // give no COLLATE clause.
    int collation = c.type.collationId;
    if (c.userDomain) {
        text += QLatin1Char(' ') + QuoteName(c.source);
        // The domain brings its own default, NOT NULL and collation.
        collation = c.columnCollationId >= 0 && c.columnCollationId != c.type.collationId ? c.columnCollationId : -1;
        // Only the column's own default is written after the domain name. A collation is written
        // only when the column's differs from the domain's.
        if (!c.columnDefault.isEmpty())
            text += QLatin1Char(' ') + c.columnDefault;
        text += NotNullText(c);
    } else {
        text += QLatin1Char(' ') + TypeText(schema, c.type);
        // An identity start of 0 is left out; any other is written, as in (START WITH 100).
        if (c.identity) {
            text += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
            if (c.identityStart != 0)
                text += QStringLiteral(" (START WITH %1)").arg(c.identityStart);
        }
        // The column's own default wins over sourceDefault, and only one of them is ever written.
        const QString defaultSource = !c.columnDefault.isEmpty() ? c.columnDefault : c.sourceDefault;
        if (!defaultSource.isEmpty())
            text += QLatin1Char(' ') + defaultSource;
        text += NotNullText(c);
        // A column collation of 0 or more replaces the type's, even 0, which CollationText then
        // writes as nothing.
        if (c.columnCollationId >= 0)
            collation = c.columnCollationId;
    }
    const QString collate = CollationText(schema, c.type.charsetId, collation);
    if (!collate.isEmpty())
        text += QLatin1Char(' ') + collate;
    return text;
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
    // No clause for a generated index name, nor for an ascending index named like its constraint.
    // Otherwise PK_T on index IX_T gives USING INDEX "IX_T", or USING DESC INDEX when descending.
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
    if (c.type == ConstraintType::ForeignKey) {
        // Writes the referenced table and its columns, followed by any update or delete rule.
        text += QStringLiteral("FOREIGN KEY (") + NameList(c.columns) + QStringLiteral(") REFERENCES ")
              + QuoteName(c.refTable) + QStringLiteral(" (") + NameList(c.refColumns) + QLatin1Char(')');
        // RESTRICT is what Firebird keeps for a rule left out; any other rule is written,
        // NO ACTION included, so that the catalogue reads the same afterwards.
        if (!c.updateRule.isEmpty() && c.updateRule != QLatin1String("RESTRICT"))
            text += QStringLiteral(" ON UPDATE ") + c.updateRule;
        if (!c.deleteRule.isEmpty() && c.deleteRule != QLatin1String("RESTRICT"))
            text += QStringLiteral(" ON DELETE ") + c.deleteRule;
    } else if (c.type == ConstraintType::Check) {
        // The check source is appended as stored, and a check never gets a USING clause.
        text += c.checkSource;
        return text;
    } else {
        // Primary and unique keys get the type word from ConstraintTypeText and their column list.
        text += ConstraintTypeText(c.type) + QStringLiteral(" (") + NameList(c.columns) + QLatin1Char(')');
    }
    return text + UsingIndex(c);
}

} // namespace

QString CreateTableHead(const Table& t)
{
    QString head = QStringLiteral("CREATE ");
    if (IsGlobalTemporary(t.relationType))
        head += QStringLiteral("GLOBAL TEMPORARY ");
    head += QStringLiteral("TABLE ") + QuoteName(t.name);
    // A non-empty file name makes the table EXTERNAL whatever its relation type. An external type
    // with no file name gets an empty literal.
    if (t.relationType == RelationType::External || !t.externalFile.isEmpty())
        head += QStringLiteral(" EXTERNAL FILE ") + fb::QuoteTextLiteral(t.externalFile);
    return head;
}

QString OnCommitClause(const Table& t)
{
    if (t.relationType == RelationType::GlobalTemporaryPreserve)
        return QStringLiteral(" ON COMMIT PRESERVE ROWS");
    if (t.relationType == RelationType::GlobalTemporaryDelete)
        return QStringLiteral(" ON COMMIT DELETE ROWS");
    return QString();
}

QStringList CreateTableStatement(const Schema& schema, const Table& t, const QStringList& leftOut)
{
    const QString head = CreateTableHead(t);
    QStringList elements;
    // Columns named in leftOut are skipped by exact name.
    for (const Column& c : t.columns)
        if (!leftOut.contains(c.name))
            elements << QStringLiteral("    ") + ColumnDefinition(schema, c);
    // The primary key first, so that unique constraints and references find it.
    for (const ConstraintType kind : {ConstraintType::PrimaryKey, ConstraintType::Unique})
        for (const Constraint& c : t.constraints)
            if (c.type == kind)
                elements << QStringLiteral("    ") + KeyClause(c);
    QStringList out{head + QStringLiteral(" (")};
    // One element per line, each but the last followed by a comma. The closing line adds any ON
    // COMMIT clause and ';'.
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
    // An inactive index is created first and then switched off by a second statement, ALTER INDEX
    // ... INACTIVE.
    if (i.inactive)
        out << IndexActivationText(i.name, false);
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
    // Indexes belonging to a constraint are skipped, matching OwnIndexStatements, which creates
    // only the others.
    for (const Index& i : t.indexes)
        if (i.constraint.isEmpty() && !i.description.isEmpty())
            out << QStringLiteral("COMMENT ON INDEX %1 IS %2;").arg(QuoteName(i.name), fb::QuoteTextLiteral(i.description));
    return out;
}

namespace {

// Constraint indexes come into being with their constraints, so only indexes with no constraint
// name are created here.
QStringList OwnIndexStatements(const Table& t)
{
    QStringList out;
    for (const Index& i : t.indexes)
        if (i.constraint.isEmpty())
            out << IndexStatements(t, i);
    return out;
}

} // namespace

QStringList ConstraintsOfType(const Table& t, ConstraintType type)
{
    QStringList out;
    for (const Constraint& c : t.constraints)
        if (c.type == type)
            out << ConstraintStatement(t, c);
    return out;
}

QStringList TableScript(const Schema& schema, const Table& t)
{
    QStringList out = CreateTableStatement(schema, t);
    // Foreign keys and checks come as separate ALTER TABLE statements after CREATE TABLE. Foreign
    // keys come before checks, and both before the indexes and comments.
    out << ConstraintsOfType(t, ConstraintType::ForeignKey) << ConstraintsOfType(t, ConstraintType::Check)
        << OwnIndexStatements(t)
        << CommentStatements(t);
    const QList<const Trigger*> triggers = schema.triggersOf(t.name);
    if (!triggers.isEmpty()) {
        QStringList bodies;
        for (const Trigger* trigger : triggers)
            bodies << TriggerStatement(*trigger);
        // The terminator is chosen so that no trigger text holds it. Each body ends with it inside
        // SET TERM, and ';' is restored before the trigger comments.
        const QString term = Terminator(bodies);
        out << QStringLiteral("SET TERM %1 ;").arg(term);
        for (const QString& body : bodies)
            out << body + term;
        out << QStringLiteral("SET TERM ; %1").arg(term);
        for (const Trigger* trigger : triggers)
            out << TriggerCommentStatements(*trigger);
    }
    // Grants come last, after the table, its triggers and their comments.
    out << GrantStatements(schema, schema.privilegesOn(t.name));
    return out;
}

QString StopGapValue(const FieldType& t)
{
    // Gives a literal of the type's family: current date, time or timestamp for the temporal
    // types, FALSE for a boolean, '' for text and blobs, and 0 for everything else.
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
    out << AddColumnText(t.name, ColumnDefinition(schema, column));
    // Positions count from 1 in the order the catalogue keeps, gaps left by drops aside.
    qsizetype position = 1;
    // The count stops at the column's place in t.columns, or one past the end if it is missing.
    // For example, the third column gives POSITION 3.
    while (position <= t.columns.size() && t.columns[position - 1].name != column.name)
        ++position;
    out << ColumnPositionText(t.name, column.name, position);
    const QStringList alone{column.name};
    // Only constraints reading this column alone are recreated, in the order primary, unique,
    // foreign, check. A constraint over two columns never equals the one-name list.
    for (const ConstraintType type :
         {ConstraintType::PrimaryKey, ConstraintType::Unique, ConstraintType::ForeignKey, ConstraintType::Check}) {
        for (const Constraint& c : t.constraints) {
            if (c.type != type)
                continue;
            const QStringList& reads = c.type == ConstraintType::Check ? c.checkColumns : c.columns;
            if (reads == alone)
                out << ConstraintStatement(t, c);
        }
    }
    // The column's comment is written after it was added and placed, since the column must exist
    // first.
    if (!column.description.isEmpty())
        out << QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3;")
                   .arg(QuoteName(t.name), QuoteName(column.name), fb::QuoteTextLiteral(column.description));
    return out;
}

QString IdentityValueStatement(const Table& t, const Column& c)
{
    // Gives nothing for a non-identity column or for one whose current value was not read.
    if (!c.identity || !c.hasCurrentValue)
        return QString();
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 RESTART WITH %3;")
        .arg(QuoteName(t.name), QuoteName(c.name))
        .arg(c.currentValue);
}

// ---------------------------------------------------------------- changing tables

QString DropTableText(const QString& table) { return QStringLiteral("DROP TABLE %1;").arg(QuoteName(table)); }

QString AddColumnText(const QString& table, const QString& definition)
{
    return QStringLiteral("ALTER TABLE %1 ADD %2;").arg(QuoteName(table), definition);
}

QString DropColumnText(const QString& table, const QString& column)
{
    return QStringLiteral("ALTER TABLE %1 DROP %2;").arg(QuoteName(table), QuoteName(column));
}

QString AlterColumnTypeText(const QString& table, const QString& column, const QString& type)
{
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3;").arg(QuoteName(table), QuoteName(column), type);
}

QString RenameColumnText(const QString& table, const QString& column, const QString& newName)
{
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TO %3;").arg(QuoteName(table), QuoteName(column), QuoteName(newName));
}

QString ColumnPositionText(const QString& table, const QString& column, qsizetype position)
{
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 POSITION %3;").arg(QuoteName(table), QuoteName(column)).arg(position);
}

QString SetColumnDefaultText(const QString& table, const QString& column, const QString& defaultSource)
{
    // defaultSource carries its DEFAULT keyword, as in ColumnDefinition, giving SET DEFAULT 0.
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET %3;").arg(QuoteName(table), QuoteName(column), defaultSource);
}

QString DropColumnDefaultText(const QString& table, const QString& column)
{
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP DEFAULT;").arg(QuoteName(table), QuoteName(column));
}

QString SetColumnNotNullText(const QString& table, const QString& column)
{
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET NOT NULL;").arg(QuoteName(table), QuoteName(column));
}

QString DropColumnNotNullText(const QString& table, const QString& column)
{
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP NOT NULL;").arg(QuoteName(table), QuoteName(column));
}

QString CopyIntoColumnText(const QString& table, const QString& column, const QString& value)
{
    // value goes in as SQL text, unquoted, so it may be a literal, another column or an
    // expression.
    return QStringLiteral("UPDATE %1 SET %2 = %3;").arg(QuoteName(table), QuoteName(column), value);
}

QString FillNullsText(const QString& table, const QString& column, const QString& value)
{
    // %2 appears twice, so the quoted column name is used in both SET and WHERE; only NULL rows
    // change.
    return QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NULL;").arg(QuoteName(table), QuoteName(column), value);
}

QString RestartIdentityAfterRowsBlock(const QString& table, const QString& column)
{
    // The largest value already in the column is appended to the ALTER text and run through
    // EXECUTE STATEMENT. For example, MAX 42 runs ALTER TABLE "T" ALTER COLUMN "ID" RESTART WITH
    // 42. An empty table gives NULL, and the identity is then left alone.
    return QStringLiteral("EXECUTE BLOCK AS\n"
                          "    DECLARE V BIGINT;\n"
                          "BEGIN\n"
                          "    SELECT MAX(%2) FROM %1 INTO :V;\n"
                          "    IF (V IS NOT NULL) THEN\n"
                          "        EXECUTE STATEMENT %3 || V;\n"
                          "END")
        .arg(QuoteName(table), QuoteName(column),
             fb::QuoteTextLiteral(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 RESTART WITH ").arg(QuoteName(table), QuoteName(column))));
}

QString DropConstraintText(const Table& t, const Constraint& c)
{
    return QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2;").arg(QuoteName(t.name), QuoteName(c.name));
}

namespace {

// The PSQL that finds the constraint's name by what it is, into FOUND.
QString FindConstraintByIdentity(const Table& t, const Constraint& c)
{
    // A check is matched by comparing its source with the source of its trigger, carriage returns
    // removed. Every match overwrites FOUND, so the last one wins.
    if (c.type == ConstraintType::Check)
        return QStringLiteral("    FOR SELECT CC.RDB$CONSTRAINT_NAME FROM RDB$CHECK_CONSTRAINTS CC\n"
                              "        JOIN RDB$RELATION_CONSTRAINTS RC ON RC.RDB$CONSTRAINT_NAME = CC.RDB$CONSTRAINT_NAME\n"
                              "        JOIN RDB$TRIGGERS TR ON TR.RDB$TRIGGER_NAME = CC.RDB$TRIGGER_NAME\n"
                              "        WHERE RC.RDB$RELATION_NAME = %1 AND RC.RDB$CONSTRAINT_TYPE = 'CHECK'\n"
                              "        AND REPLACE(TR.RDB$TRIGGER_SOURCE, ASCII_CHAR(13), '') = %2 INTO :N DO\n"
                              "        FOUND = N;\n")
            .arg(fb::QuoteTextLiteral(t.name), fb::QuoteTextLiteral(c.checkSource));
    QString columns;
    for (const QString& column : c.columns)
        columns += QLatin1Char('|') + column;
    QString reference;
    // For a foreign key, a candidate whose referenced key is not on refTable has COLS emptied, so
    // it cannot match.
    if (c.type == ConstraintType::ForeignKey)
        reference = QStringLiteral("        IF (NOT EXISTS (SELECT 1 FROM RDB$REF_CONSTRAINTS R JOIN RDB$RELATION_CONSTRAINTS U\n"
                                   "            ON U.RDB$CONSTRAINT_NAME = R.RDB$CONST_NAME_UQ\n"
                                   "            WHERE R.RDB$CONSTRAINT_NAME = :N AND U.RDB$RELATION_NAME = %1)) THEN COLS = '';\n")
                        .arg(fb::QuoteTextLiteral(c.refTable));
    // Every constraint of the same type on the table is scanned. Its index columns are joined and
    // compared with the expected list, and a match goes into FOUND.
    return QStringLiteral("    FOR SELECT RDB$CONSTRAINT_NAME, RDB$INDEX_NAME FROM RDB$RELATION_CONSTRAINTS\n"
                          "        WHERE RDB$RELATION_NAME = %1 AND RDB$CONSTRAINT_TYPE = %2 INTO :N, :I DO\n"
                          "    BEGIN\n"
                          "        COLS = '';\n"
                          "        FOR SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = :I\n"
                          "            ORDER BY RDB$FIELD_POSITION INTO :F DO\n"
                          "            COLS = COLS || '|' || TRIM(F);\n"
                          "%3"
                          "        IF (COLS = %4) THEN FOUND = N;\n"
                          "    END\n")
        .arg(fb::QuoteTextLiteral(t.name), fb::QuoteTextLiteral(ConstraintTypeText(c.type)), reference, fb::QuoteTextLiteral(columns));
}

} // namespace

QString DropConstraintByIdentityBlock(const Table& t, const Constraint& c)
{
    // Not found, it names the constraint by what it is in Firebird's message.
    const QString what =
        QStringLiteral("%1 (%2)").arg(ConstraintTypeText(c.type), c.type == ConstraintType::Check ? QString() : c.columns.join(QLatin1Char(','))).left(31);
    // The name is looked up at run time by type and columns, or by check source, so the block
    // works whatever name the target database gave the constraint. The found name is trimmed, any
    // quotes in it are doubled, and it is wrapped in double quotes. The table name is quoted here
    // and then made a literal. With no match, COALESCE puts the description in its place, cut to
    // 31 characters, such as PRIMARY KEY (ID).
    return QStringLiteral("EXECUTE BLOCK AS\n"
                          "    DECLARE N CHAR(63) CHARACTER SET UNICODE_FSS;\n"
                          "    DECLARE I CHAR(63) CHARACTER SET UNICODE_FSS;\n"
                          "    DECLARE F CHAR(63) CHARACTER SET UNICODE_FSS;\n"
                          "    DECLARE COLS VARCHAR(8000) CHARACTER SET UNICODE_FSS;\n"
                          "    DECLARE FOUND VARCHAR(63) CHARACTER SET UNICODE_FSS;\n"
                          "BEGIN\n"
                          "%1"
                          "    EXECUTE STATEMENT 'ALTER TABLE ' || %2 || ' DROP CONSTRAINT \"'\n"
                          "        || REPLACE(COALESCE(TRIM(FOUND), %3), '\"', '\"\"') || '\"';\n"
                          "END")
        .arg(FindConstraintByIdentity(t, c), fb::QuoteTextLiteral(QuoteName(t.name)), fb::QuoteTextLiteral(what));
}

QString DropIndexText(const QString& index) { return QStringLiteral("DROP INDEX %1;").arg(QuoteName(index)); }

QString IndexActivationText(const QString& index, bool active)
{
    return QStringLiteral("ALTER INDEX %1 %2;").arg(QuoteName(index), active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE"));
}

} // namespace ddl
