/*
 * Turns the table dialog's working datasets into Firebird DDL text. BuildCreateTableScript walks
 * RelationFields row by row. For each column it asks BuildColumnLine for the definition and
 * BuildColumnCheck for the check. It then closes the table with the primary key and table check,
 * appends foreign keys from BuildForeignKeyClauses as ALTER TABLE statements, and adds index
 * statements from BuildIndexStatements. The builders read whatever row their datasets currently
 * stand on, so the check and key details must be positioned for the row being written; FirstRow
 * re-runs the scroll handler to make that so. Results are lists of lines, which ScriptText joins
 * with CRLF.
 */
#include "DMVirtualData.h"

#include "platform/data/FieldAccess.h"
#include "platform/fb/SqlNames.h"
#include "platform/ui/Prompts.h"

// The statements the working copy stands for: column lines, checks, foreign key
// clauses, indexes and the whole CREATE TABLE script of the table dialog.

using data::TDataSet;
using fb::QuoteName;

using data::Int;
using data::Str;

namespace {

// A name field as a statement writes it.
QString Name(const TDataSet* ds, const char* field) { return QuoteName(Str(ds, field)); }

// First row, with the scroll rules run even when the cursor already stood there:
// the details of a working table must follow the row the generator reads, not the
// row they were last positioned for.
void FirstRow(TDataSet* ds)
{
    // If First() leaves the record number unchanged, the dataset did not scroll, so AfterScroll is
    // raised by hand; an empty dataset or one without a handler is left alone.
    const int before = ds->RecNo();
    ds->First();
    if (ds->RecNo() == before && !ds->IsEmpty() && ds->AfterScroll)
        ds->AfterScroll(*ds);
}

// Maps the OPERATOR code of a condition row to its SQL operator, spaces included. Codes 8 and 9
// both give <>, and any code outside 1 to 14 gives an empty string, so the value follows the
// subject directly.
QString OperatorText(int code)
{
    switch (code) {
    case 1: return QStringLiteral(" = ");
    case 2: return QStringLiteral(" < ");
    case 3: return QStringLiteral(" > ");
    case 4: return QStringLiteral(" <= ");
    case 5: return QStringLiteral(" >= ");
    case 6: return QStringLiteral(" !< ");
    case 7: return QStringLiteral(" !> ");
    case 8:
    case 9: return QStringLiteral(" <> ");
    case 10: return QStringLiteral(" LIKE ");
    case 11: return QStringLiteral(" IS NULL ");
    case 12: return QStringLiteral(" IS NOT NULL ");
    case 13: return QStringLiteral(" CONTAINING ");
    case 14: return QStringLiteral(" STARTING WITH ");
    default: return QString();
    }
}

// Opens the parenthesis of one condition with its link word from LINKOPERATOR. An unknown code
// falls back to AND when something precedes it and to a bare parenthesis when it comes first: a
// first row with code 0 gives " (", a second gives " AND (".
QString LinkText(int code, bool anythingBefore)
{
    switch (code) {
    case 1: return QStringLiteral(" AND (");
    case 2: return QStringLiteral(" OR (");
    case 3: return QStringLiteral(" AND NOT (");
    case 4: return QStringLiteral(" OR NOT (");
    default: return anythingBefore ? QStringLiteral(" AND (") : QStringLiteral(" (");
    }
}

// Writes the ON UPDATE or ON DELETE action of a foreign key; any rule code other than cascade, set
// default or set null writes nothing, leaving the database default.
QString RuleClause(int code, const QString& event)
{
    switch (code) {
    case rulecode::Cascade: return QStringLiteral(" ON %1 CASCADE ").arg(event);
    case rulecode::SetDefault: return QStringLiteral(" ON %1 SET DEFAULT ").arg(event);
    case rulecode::SetNull: return QStringLiteral(" ON %1 SET NULL ").arg(event);
    default: return QString();
    }
}

} // namespace

// Each line, the last one included, ends with CRLF; an empty list yields an empty string, so a
// column without a check adds nothing to its line.
QString ScriptText(const QStringList& script)
{
    QString text;
    for (const QString& line : script) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

// Writes the definition of the RelationFields row the cursor stands on into line, indented by
// seven spaces. A domain takes the place of the type; otherwise TYPE picks the type text, and an
// unknown code writes none.
void TVirtualDataDM::BuildColumnLine(QString& keyList, QString& line)
{
    const TDataSet* f = RelationFields;
    const QString name = Name(f, "NAME");
    line = QStringLiteral("       ") + name;
    const QString domain = Name(f, "DOMAIN");
    if (!domain.isEmpty()) {
        line += QLatin1Char(' ') + domain + QLatin1Char(' ');
    } else {
        const int length = Int(f, "LENGTH");
        const int precision = Int(f, "PRECISION");
        switch (Int(f, "TYPE")) {
        case typecode::Blob: line += QStringLiteral(" BLOB "); break;
        case typecode::Char:
            // A length of zero or less writes the type without a size: length 0 gives CHAR, length
            // 20 gives CHAR (20). VARCHAR below follows the same rule.
            line += length <= 0 ? QStringLiteral(" CHAR ") : QStringLiteral(" CHAR (%1) ").arg(length);
            break;
        case typecode::Date: line += QStringLiteral(" DATE "); break;
        case typecode::Decimal:
            // Without a positive precision only the length is given: length 10 with precision 0
            // gives DECIMAL (10), with precision 2 it gives DECIMAL (10,2).
            line += precision <= 0 ? QStringLiteral(" DECIMAL (%1) ").arg(length)
                                   : QStringLiteral(" DECIMAL (%1,%2) ").arg(length).arg(precision);
            break;
        case typecode::DoublePrecision: line += QStringLiteral(" DOUBLE PRECISION "); break;
        case typecode::Float: line += QStringLiteral(" FLOAT "); break;
        case typecode::Integer: line += QStringLiteral(" INTEGER "); break;
        case typecode::SmallInt: line += QStringLiteral(" SMALLINT "); break;
        case typecode::Varchar:
            line += length <= 0 ? QStringLiteral(" VARCHAR ") : QStringLiteral(" VARCHAR (%1) ").arg(length);
            break;
        case typecode::Timestamp: line += QStringLiteral(" TIMESTAMP "); break;
        case typecode::Time: line += QStringLiteral(" TIME "); break;
        case typecode::BigInt: line += QStringLiteral(" BIGINT "); break;
        case typecode::Boolean: line += QStringLiteral(" BOOLEAN "); break;
        default: break;
        }
    }
    // The default text is copied as stored, so it must already be valid SQL, such as a quoted
    // literal.
    const QString defaultText = Str(f, "DEFAULT");
    if (!defaultText.isEmpty())
        line += QStringLiteral(" DEFAULT ") + defaultText + QLatin1Char(' ');
    // A primary key column is written not null even when MANDANTORY is off. Its quoted name is
    // appended to keyList with a leading comma that BuildCreateTableScript strips later.
    const bool primary = Int(f, "PRIMARY") == 1;
    if (Int(f, "MANDANTORY") == 1 || primary)
        line += QStringLiteral("not null");
    if (primary)
        keyList += QLatin1Char(',') + name;
}

// Assembles one CHECK from three sources: the current CheckPropsStandard row (minimum and
// maximum), the condition rows of CheckPropValues and the list rows of CheckPropListValues. With
// ownRowsOnly only rows whose FIELDNAME equals column are used; otherwise every row counts.
// Nothing is added to script when all three parts come out empty.
void TVirtualDataDM::buildCheck(const QString& column, const QString& subject, bool ownRowsOnly, bool namedHeader,
                                QStringList& script)
{
    const TDataSet* check = CheckPropsStandard;
    const QString minimum = Str(check, "MINIMUM");
    const QString maximum = Str(check, "MAXIMUM");

    QString range;
    // For minimum 1 and maximum 9 on subject X the range becomes " (X>= 1) AND (X<= 9) "; with
    // only a maximum, that part opens its own parenthesis.
    if (!minimum.isEmpty())
        range = QStringLiteral(" (") + subject + QStringLiteral(">= ") + minimum + QStringLiteral(") ");
    if (!maximum.isEmpty())
        range += (range.isEmpty() ? QStringLiteral(" (") : QStringLiteral("AND (")) + subject + QStringLiteral("<= ")
               + maximum + QStringLiteral(") ");

    QString conditions;
    if (CheckPropValues->Active()) {
        for (CheckPropValues->First(); !CheckPropValues->Eof(); CheckPropValues->Next()) {
            if (ownRowsOnly && Str(CheckPropValues, "FIELDNAME") != column)
                continue;
            // Whether a range or an earlier condition exists decides how a condition without a
            // link code is opened; see LinkText.
            conditions += LinkText(Int(CheckPropValues, "LINKOPERATOR"), !range.isEmpty() || !conditions.isEmpty())
                        + subject + OperatorText(Int(CheckPropValues, "OPERATOR")) + Str(CheckPropValues, "VALUE")
                        + QStringLiteral(" ) ");
        }
    }

    QString list;
    if (CheckPropListValues->Active()) {
        QStringList values;
        for (CheckPropListValues->First(); !CheckPropListValues->Eof(); CheckPropListValues->Next()) {
            if (!ownRowsOnly || Str(CheckPropListValues, "FIELDNAME") == column)
                values << Str(CheckPropListValues, "VALUE");
        }
        // LISTFIELDMODIFIER chooses IN or NOT IN joined by AND, or OR IN and OR NOT IN. The OR
        // forms need a preceding part: without one the user is warned and the list is left out of
        // the check.
        if (!values.isEmpty()) {
            list = QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
            const bool linked = !range.isEmpty() || !conditions.isEmpty();
            switch (Int(check, "LISTFIELDMODIFIER")) {
            case 0:
                list = (linked ? QStringLiteral(" AND ") : QString()) + subject + QStringLiteral(" IN ") + list;
                break;
            case 1:
                list = (linked ? QStringLiteral(" AND ") : QString()) + subject + QStringLiteral(" NOT IN ") + list;
                break;
            case 2:
                if (linked) {
                    list = QStringLiteral(" OR ") + subject + QStringLiteral(" IN ") + list;
                } else {
                    ui::ShowMessage(QStringLiteral(
                        "Warning : Could not link list values with >> OR << if no other condition is specified "));
                    list.clear();
                }
                break;
            case 3:
                if (linked) {
                    list = QStringLiteral(" OR ") + subject + QStringLiteral(" NOT IN ") + list;
                } else {
                    ui::ShowMessage(QStringLiteral(
                        "Warning : Could not link list values with >> OR NOT << if no other condition is specified "));
                    list.clear();
                }
                break;
            default:
                break;
            }
        }
    }

    if (range.isEmpty() && conditions.isEmpty() && list.isEmpty())
        return;
    const QString name = Name(check, "CNNAME");
    script << QString();
    // Only the column check carries the CNNAME constraint name; a domain check, or a column check
    // with an empty name, is written as a bare CHECK.
    script << (namedHeader && !name.isEmpty() ? QStringLiteral(" CONSTRAINT ") + name + QStringLiteral(" CHECK (")
                                              : QStringLiteral(" CHECK ( "));
    if (!range.isEmpty())
        script << range;
    if (!conditions.isEmpty())
        script << conditions;
    if (!list.isEmpty())
        script << list;
    script << QStringLiteral(")");
}

// Adds the check of the column RelationFields stands on, but only when the current
// CheckPropsStandard row belongs to that column. The subject is the quoted column name, while
// condition rows are matched by the unquoted name.
void TVirtualDataDM::BuildColumnCheck(QStringList& script)
{
    if (!CheckPropsStandard->Active() || CheckPropsStandard->IsEmpty())
        return;
    const QString column = Str(RelationFields, "NAME");
    if (Str(CheckPropsStandard, "FIELDNAME") != column)
        return;
    buildCheck(column, QuoteName(column), true, true, script);
}

// A domain check uses the subject as given, takes every condition and list row, and gets no
// constraint name.
void TVirtualDataDM::BuildDomainCheck(const QString& subject, QStringList& script)
{
    buildCheck(subject, subject, false, false, script);
}

// Writes one constraint clause per FKeyProps row whose key has at least one column pair in
// FKeyFieldProps; rows without pairs are skipped. keyName ends up holding the KEYNAME of the last
// row visited, skipped or not.
void TVirtualDataDM::BuildForeignKeyClauses(QStringList& script, QString& keyName)
{
    if (FKeyProps->IsEmpty())
        return;
    for (FirstRow(FKeyProps); !FKeyProps->Eof(); FKeyProps->Next()) {
        const QString key = Str(FKeyProps, "KEYNAME");
        keyName = key;
        QString children = QStringLiteral("(");
        QString parents = QStringLiteral("(");
        if (FKeyFieldProps->Active()) {
            for (FKeyFieldProps->First(); !FKeyFieldProps->Eof(); FKeyFieldProps->Next()) {
                if (Str(FKeyFieldProps, "KEYNAME") != key)
                    continue;
                children += Name(FKeyFieldProps, "CFIELDNAME") + QLatin1Char(',');
                parents += Name(FKeyFieldProps, "PFIELDNAME") + QLatin1Char(',');
            }
        }
        if (children == QLatin1String("(") || parents == QLatin1String("("))
            continue;
        // Drops the trailing comma before closing, so "(A,B," becomes "(A,B)".
        children.chop(1);
        parents.chop(1);
        children += QLatin1Char(')');
        parents += QLatin1Char(')');
        script << QStringLiteral("        ") + QStringLiteral(" constraint ") + QuoteName(key) + QStringLiteral(" foreign key ")
                      + QStringLiteral(" ") + children + QStringLiteral(" references ") + Name(FKeyProps, "PARENTTABLE")
                      + QStringLiteral(" ") + parents + RuleClause(Int(FKeyProps, "UPDATERULE"), QStringLiteral("UPDATE"))
                      + RuleClause(Int(FKeyProps, "DELETERULE"), QStringLiteral("DELETE")) + QStringLiteral(";");
    }
}

// Writes a CREATE INDEX for each IndexProps row that has at least one IndexFields row with the
// same index name. When dropScript is given, the matching DROP INDEX line goes there too.
void TVirtualDataDM::BuildIndexStatements(QStringList& script, QStringList* dropScript)
{
    if (!IndexProps->Active())
        return;
    const QString table = Name(RelationProps, "RELATION_NAME");
    for (IndexProps->First(); !IndexProps->Eof(); IndexProps->Next()) {
        const QString name = Str(IndexProps, "NAME");
        const QString quoted = QuoteName(name);
        QString columns = QStringLiteral("(");
        if (IndexFields->Active()) {
            for (IndexFields->First(); !IndexFields->Eof(); IndexFields->Next()) {
                if (Str(IndexFields, "INDEXNAME") == name)
                    columns += Name(IndexFields, "FIELDNAME") + QLatin1Char(',');
            }
        }
        columns += QLatin1Char(')');
        if (columns == QLatin1String("()"))
            continue;
        // Removes the comma left before the closing parenthesis: "(A,B,)" has size 7, so index 5
        // goes and "(A,B)" remains.
        columns.remove(columns.size() - 2, 1);
        // UNIQUE 1 makes the index unique and SORT 1 makes it descending; any other value writes
        // the plain ascending form.
        const QString prefix = (Int(IndexProps, "UNIQUE") == 1 ? QStringLiteral("CREATE UNIQUE ") : QStringLiteral("CREATE "))
                             + (Int(IndexProps, "SORT") == 1 ? QStringLiteral("DESCENDING ") : QStringLiteral("ASCENDING "));
        script << QString();
        script << prefix + QStringLiteral("INDEX ") + quoted + QStringLiteral(" ON ") + table + columns + QLatin1Char(';');
        if (dropScript)
            *dropScript << QStringLiteral("DROP INDEX ") + quoted + QLatin1Char(';');
    }
}

// The CREATE TABLE is wrapped in SET TERM #, so the ';' after its closing parenthesis does not end
// it; the lone "#" line does. Foreign keys and indexes follow once the terminator is back to ';'.
QStringList TVirtualDataDM::BuildCreateTableScript()
{
    QStringList script;
    script << QStringLiteral("SET TERM #;") << QString()
           << QStringLiteral("CREATE TABLE ") + Name(RelationProps, "RELATION_NAME") + QStringLiteral(" ( ");

    QString keyList;
    QStringList elements;
    if (RelationFields->Active()) {
        for (FirstRow(RelationFields); !RelationFields->Eof(); RelationFields->Next()) {
            QString line;
            BuildColumnLine(keyList, line);
            QStringList check;
            BuildColumnCheck(check);
            // Every element ends with a comma; the check script, with its CRLF line ends, is
            // embedded in the column element.
            elements << line + QLatin1Char(' ') + ScriptText(check) + QLatin1Char(',');
        }
    }

    QString closing;
    if (!keyList.isEmpty()) {
        // For primary columns A and B keyList is ",A,B"; removing the first character leaves
        // "A,B".
        keyList.remove(0, 1);
        const QString keyName = Name(RelationProps, "PRIMARY_KEY_CONSTR");
        closing = keyName.isEmpty() ? QStringLiteral("primary key (") + keyList + QLatin1Char(')')
                                    : QStringLiteral("constraint ") + keyName + QStringLiteral(" primary key (") + keyList
                                          + QLatin1Char(')');
    }
    const QString checkName = Name(RelationProps, "CNNAME");
    const QString checkText = Str(RelationProps, "CHECK");
    // A table check is written only when both its name and its text are set. When a primary key
    // precedes it, the key line gets the comma and the check becomes the closing element.
    if (!checkName.isEmpty() && !checkText.isEmpty()) {
        if (!closing.isEmpty())
            script << closing + QLatin1Char(',');
        closing = QStringLiteral("constraint ") + checkName + QStringLiteral(" check ( ") + checkText + QLatin1Char(')');
    }
    // With a closing element the last column keeps its comma; without one, the comma after the
    // last column is chopped so the list ends cleanly.
    if (!closing.isEmpty()) {
        script << elements << closing;
    } else {
        if (!elements.isEmpty())
            elements.last().chop(1);
        script << elements;
    }
    script << QStringLiteral(");") << QString() << QStringLiteral("#") << QStringLiteral("SET TERM ;#") << QString();

    QStringList clauses;
    QString lastKey;
    BuildForeignKeyClauses(clauses, lastKey);
    const QString table = Name(RelationProps, "RELATION_NAME");
    // Each foreign key becomes two lines, the alter table prefix and the clause, which itself ends
    // with ';'.
    for (const QString& clause : clauses)
        script << QStringLiteral("alter table ") + table + QStringLiteral(" add ") << clause;
    script << QString();
    BuildIndexStatements(script);
    return script;
}
