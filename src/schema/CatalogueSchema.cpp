/*
 * Reads the user tables of a Firebird database from its system tables into a Schema and writes
 * that Schema back as SQL statements. LoadSchema runs one prepared Query per catalogue table,
 * either once for the whole catalogue or once per named table through the :T parameter, adds rows
 * to the tables they name, and ends with a pass that joins index segments to keys and indexes.
 * TypeText, ColumnDefinition and KeyClause build the clauses, and the script functions put them
 * into statement lists. CreateTableStatement writes columns and primary and unique keys; foreign
 * keys, checks and indexes no constraint owns follow as separate statements, ordered by
 * TableScript and ExtractScript so each finds what it names.
 */
#include "CatalogueSchema.h"

#include "platform/fb/FbConnection.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/FbTransaction.h"
#include "platform/fb/SqlNames.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <memory>

namespace ddl {

using fb::QuoteName;

namespace {

// Up to this many named tables are read table by table; more, and the whole
// catalogue is read at once and filtered.
constexpr int kTableByTable = 16;

// A null column gives an invalid QVariant and so an empty string, which callers test with isEmpty.
QString Text(fb::Statement& st, int column)
{
    const QVariant v = st.value(column);
    return v.isValid() ? v.toString() : QString();
}

// Null gives `none` instead of 0 where 0 is a real value; ReadType passes -1 for the charset and
// collation ids.
int Number(fb::Statement& st, int column, int none = 0)
{
    return st.isNull(column) ? none : st.value(column).toInt();
}

// One prepared query, run once for the whole catalogue or once per table.
class Query {
public:
    // Prepared once here; run may then execute the same statement many times.
    Query(fb::Connection* c, fb::Transaction* t, const QString& sql) : m_st(c, t) { m_st.prepare(sql); }
    template <typename Row>
    void run(const QVariant& table, Row&& row)
    {
        // Whole-catalogue queries have no :T, so the same run serves them with a null table.
        if (m_st.hasParam(QStringLiteral("T")))
            m_st.setParam(QStringLiteral("T"), table);
        m_st.execute();
        while (m_st.fetch())
            row(m_st);
        // Closing the cursor lets the statement execute again for the next table.
        m_st.closeCursor();
    }
    fb::Statement& statement() { return m_st; }

private:
    fb::Statement m_st;
};

// The field-type columns, in this order, of a query over RDB$FIELDS aliased F.
const char* const kTypeColumns = "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, "
                                 "F.RDB$FIELD_PRECISION, F.RDB$CHARACTER_LENGTH, F.RDB$SEGMENT_LENGTH, "
                                 "F.RDB$CHARACTER_SET_ID, F.RDB$COLLATION_ID, F.RDB$DIMENSIONS";

// Reads ten columns from `first` on, in kTypeColumns order; e.g. the column query passes 12 and
// the domain query 5, the count of columns each selects before kTypeColumns. Null charset and
// collation ids read -1, so CollationText and TypeText can skip them.
FieldType ReadType(fb::Statement& st, int first)
{
    FieldType t;
    t.type = Number(st, first);
    t.subType = Number(st, first + 1);
    t.length = Number(st, first + 2);
    t.scale = Number(st, first + 3);
    t.precision = Number(st, first + 4);
    t.charLength = Number(st, first + 5);
    t.segmentLength = Number(st, first + 6);
    t.charsetId = Number(st, first + 7, -1);
    t.collationId = Number(st, first + 8, -1);
    t.dimensions = Number(st, first + 9);
    return t;
}

// Quotes each name and joins them with ", "; an empty list gives an empty string.
QString NameList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& n : names)
        quoted << QuoteName(n);
    return quoted.join(QStringLiteral(", "));
}

// A column whose field source starts with RDB$ has no user domain, so ColumnDefinition writes its
// type out.
bool IsSystemName(const QString& name) { return name.startsWith(QLatin1String("RDB$")); }

// Digits of an exact number whose declared precision was not recorded.
int DefaultPrecision(int type)
{
    // The codes TypeText writes as SMALLINT, INTEGER and BIGINT get 4, 9 and 18 digits; any other,
    // such as the scaled double TypeText writes as an exact number, gets 15.
    switch (type) {
    case 7: return 4;
    case 8: return 9;
    case 16: return 18;
    default: return 15;
    }
}

} // namespace

// Linear search by exact name; the first match, or null.
const Column* Table::column(const QString& name) const
{
    for (const Column& c : columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

// Same exact-name search as Table::column; ExtractScript uses its null to tell that a foreign
// key's target is not in the schema.
const Table* Schema::table(const QString& name) const
{
    for (const Table& t : tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

// An empty tableNames means every loaded table. The set keeps a domain used by many columns once
// and the sort fixes the order, e.g. tables A and B both using D_ID give ["D_ID"].
QStringList Schema::domainsUsedBy(const QStringList& tableNames) const
{
    QSet<QString> used;
    for (const Table& t : tables) {
        if (!tableNames.isEmpty() && !tableNames.contains(t.name))
            continue;
        for (const Column& c : t.columns)
            if (c.userDomain)
                used.insert(c.source);
    }
    QStringList names(used.begin(), used.end());
    names.sort();
    return names;
}

bool IsGeneratedConstraintName(const QString& name)
{
    // Matches INTEG_ followed by digits only: INTEG_12 yes, INTEG_12A no; the static pattern is
    // compiled once.
    static const QRegularExpression pattern(QStringLiteral("^INTEG_\\d+$"));
    return pattern.match(name).hasMatch();
}

bool IsGeneratedIndexName(const QString& name)
{
    // Matches RDB$, an optional PRIMARY or FOREIGN, then digits only, e.g. RDB$PRIMARY3 or RDB$12,
    // but not RDB$PK.
    static const QRegularExpression pattern(QStringLiteral("^RDB\\$(PRIMARY|FOREIGN)?\\d+$"));
    return pattern.match(name).hasMatch();
}

// ---------------------------------------------------------------- reading

Schema LoadSchema(fb::Connection* connection, const QStringList& tableNames, fb::Transaction* transaction)
{
    // Without a transaction the connection's default one reads the catalogue.
    fb::Transaction* tr = transaction ? transaction : connection->defaultTransaction();
    Schema schema;
    schema.dialect = connection->dialect();
    // From 1 to 16 names are read table by table; none, or 17 and more, read the whole catalogue,
    // and isWanted drops the rows of tables not asked for.
    const bool byTable = !tableNames.isEmpty() && tableNames.size() <= kTableByTable;
    const QSet<QString> wanted(tableNames.begin(), tableNames.end());
    auto isWanted = [&](const QString& table) { return tableNames.isEmpty() || wanted.contains(table); };
    // Each query reads every user table, or one table through :T.
    auto filter = [&](const char* column) {
        // "1 = 1" keeps each query's WHERE and AND valid when nothing is filtered.
        return byTable ? QStringLiteral("%1 = :T").arg(QLatin1String(column)) : QStringLiteral("1 = 1");
    };
    // One run per named table, or a single run with a null table for the whole catalogue.
    QList<QVariant> runs;
    if (byTable) {
        for (const QString& t : tableNames)
            runs << t;
    } else {
        runs << QVariant();
    }
    auto runAll = [&](Query& q, auto&& row) {
        for (const QVariant& t : runs)
            q.run(t, row);
    };

    {
        Query q(connection, tr,
                QStringLiteral("SELECT D.RDB$CHARACTER_SET_NAME, C.RDB$CHARACTER_SET_ID FROM RDB$DATABASE D "
                               "LEFT JOIN RDB$CHARACTER_SETS C ON C.RDB$CHARACTER_SET_NAME = D.RDB$CHARACTER_SET_NAME"));
        // The LEFT JOIN leaves the id null when no character set matches, and Number turns that
        // into 0.
        q.run(QVariant(), [&](fb::Statement& st) { schema.defaultCharsetId = Number(st, 1, 0); });
    }
    {
        Query q(connection, tr,
                QStringLiteral("SELECT RDB$CHARACTER_SET_ID, RDB$CHARACTER_SET_NAME, RDB$BYTES_PER_CHARACTER "
                               "FROM RDB$CHARACTER_SETS"));
        q.run(QVariant(), [&](fb::Statement& st) {
            schema.charsets.insert(Number(st, 0), Text(st, 1));
            // A null byte count reads as 1 byte per character.
            schema.bytesPerCharacter.insert(Number(st, 0), Number(st, 2, 1));
        });
    }
    {
        Query q(connection, tr,
                QStringLiteral("SELECT RDB$CHARACTER_SET_ID, RDB$COLLATION_ID, RDB$COLLATION_NAME FROM RDB$COLLATIONS"));
        q.run(QVariant(), [&](fb::Statement& st) {
            // Keyed by the pair of charset id and collation id, as collation ids repeat across
            // character sets.
            schema.collations.insert({Number(st, 0), Number(st, 1)}, Text(st, 2));
        });
    }

    // Tables.
    QHash<QString, qsizetype> tableAt;
    {
        // Only relations with system flag 0 or null and no view BLR: user tables, no views.
        Query q(connection, tr,
                QStringLiteral("SELECT R.RDB$RELATION_NAME, R.RDB$RELATION_TYPE, R.RDB$EXTERNAL_FILE, R.RDB$DESCRIPTION "
                               "FROM RDB$RELATIONS R WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL "
                               "AND %1 ORDER BY R.RDB$RELATION_NAME")
                    .arg(filter("R.RDB$RELATION_NAME")));
        runAll(q, [&](fb::Statement& st) {
            Table t;
            t.name = Text(st, 0);
            // Needed for the whole-catalogue run; in by-table runs each row is already a wanted
            // table.
            if (!isWanted(t.name))
                return;
            t.relationType = Number(st, 1);
            t.externalFile = Text(st, 2);
            t.description = Text(st, 3);
            schema.tables << t;
        });
        // Sorting by name gives one order whichever path read the tables; by-table runs append in
        // the caller's order, e.g. names B, A read B first.
        std::sort(schema.tables.begin(), schema.tables.end(),
                  [](const Table& a, const Table& b) { return a.name < b.name; });
        // tableAt holds positions after the sort; no table is added later, so the pointers tableOf
        // returns stay valid for the rest of the load.
        for (qsizetype i = 0; i < schema.tables.size(); ++i)
            tableAt.insert(schema.tables[i].name, i);
    }
    auto tableOf = [&](const QString& name) -> Table* {
        const auto it = tableAt.constFind(name);
        // Null for rows of views, system tables or unwanted tables, which every later query skips.
        return it == tableAt.cend() ? nullptr : &schema.tables[*it];
    };

    // Columns with their field sources.
    {
        Query q(connection, tr,
                QStringLiteral("SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, RF.RDB$FIELD_POSITION, RF.RDB$FIELD_SOURCE, "
                               "RF.RDB$DEFAULT_SOURCE, RF.RDB$NULL_FLAG, RF.RDB$COLLATION_ID, RF.RDB$DESCRIPTION, "
                               "RF.RDB$IDENTITY_TYPE, F.RDB$COMPUTED_SOURCE, F.RDB$DEFAULT_SOURCE, F.RDB$NULL_FLAG, %1 "
                               "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                               "WHERE %2 ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION")
                    .arg(QLatin1String(kTypeColumns), filter("RF.RDB$RELATION_NAME")));
        // Rows come ordered by position, so each table's columns are appended in catalogue order.
        runAll(q, [&](fb::Statement& st) {
            Table* t = tableOf(Text(st, 0));
            if (!t)
                return;
            Column c;
            c.name = Text(st, 1);
            c.position = Number(st, 2);
            c.source = Text(st, 3);
            c.userDomain = !IsSystemName(c.source);
            c.columnDefault = Text(st, 4).trimmed();
            c.columnNotNull = Number(st, 5) == 1;
            c.columnCollationId = Number(st, 6, -1);
            c.description = Text(st, 7);
            // Any identity type counts; only its presence is kept.
            c.identity = !st.isNull(8);
            c.computed = Text(st, 9).trimmed();
            c.sourceDefault = Text(st, 10).trimmed();
            c.sourceNotNull = Number(st, 11) == 1;
            c.type = ReadType(st, 12);
            t->columns << c;
        });
    }

    // User domains: all of them, few in any database; callers pick the ones in use.
    {
        // NOT STARTING WITH 'RDB$' leaves out the implicit fields of columns declared with a plain
        // type.
        Query q(connection, tr,
                QStringLiteral("SELECT F.RDB$FIELD_NAME, F.RDB$DEFAULT_SOURCE, F.RDB$NULL_FLAG, F.RDB$VALIDATION_SOURCE, "
                               "F.RDB$DESCRIPTION, %1 FROM RDB$FIELDS F "
                               "WHERE COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0 AND F.RDB$FIELD_NAME NOT STARTING WITH 'RDB$'")
                    .arg(QLatin1String(kTypeColumns)));
        q.run(QVariant(), [&](fb::Statement& st) {
            Domain d;
            d.name = Text(st, 0);
            d.defaultSource = Text(st, 1).trimmed();
            d.notNull = Number(st, 2) == 1;
            d.check = Text(st, 3).trimmed();
            d.description = Text(st, 4);
            d.type = ReadType(st, 5);
            schema.domains.insert(d.name, d);
        });
    }

    // Indexes, then their columns.
    QHash<QString, QStringList> segments;
    QHash<QString, QString> indexTable; // index -> table, for the referenced keys
    {
        Query q(connection, tr,
                QStringLiteral("SELECT I.RDB$RELATION_NAME, I.RDB$INDEX_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_TYPE, "
                               "I.RDB$INDEX_INACTIVE, I.RDB$EXPRESSION_SOURCE, I.RDB$DESCRIPTION FROM RDB$INDICES I "
                               "WHERE %1 ORDER BY I.RDB$RELATION_NAME, I.RDB$INDEX_NAME")
                    .arg(filter("I.RDB$RELATION_NAME")));
        runAll(q, [&](fb::Statement& st) {
            Table* t = tableOf(Text(st, 0));
            if (!t)
                return;
            Index i;
            i.name = Text(st, 1);
            i.unique = Number(st, 2) == 1;
            // Index type 1 is read as descending; IndexStatements and UsingIndex write DESC from
            // it.
            i.descending = Number(st, 3) == 1;
            i.inactive = Number(st, 4) == 1;
            i.expression = Text(st, 5).trimmed();
            i.description = Text(st, 6);
            t->indexes << i;
            indexTable.insert(i.name, t->name);
        });
    }
    {
        // The last two columns follow a foreign key's index to the index it references and that
        // index's table; for primary and unique keys the joins find nothing and both read empty.
        Query q(connection, tr,
                QStringLiteral("SELECT C.RDB$RELATION_NAME, C.RDB$CONSTRAINT_NAME, C.RDB$CONSTRAINT_TYPE, C.RDB$INDEX_NAME, "
                               "I.RDB$INDEX_TYPE, RC.RDB$UPDATE_RULE, RC.RDB$DELETE_RULE, P.RDB$RELATION_NAME, "
                               "P.RDB$INDEX_NAME FROM RDB$RELATION_CONSTRAINTS C "
                               "LEFT JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                               "LEFT JOIN RDB$REF_CONSTRAINTS RC ON RC.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                               "LEFT JOIN RDB$INDICES P ON P.RDB$INDEX_NAME = I.RDB$FOREIGN_KEY "
                               "WHERE C.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY') AND %1 "
                               "ORDER BY C.RDB$RELATION_NAME, C.RDB$CONSTRAINT_NAME")
                    .arg(filter("C.RDB$RELATION_NAME")));
        runAll(q, [&](fb::Statement& st) {
            Table* t = tableOf(Text(st, 0));
            if (!t)
                return;
            Constraint c;
            c.name = Text(st, 1);
            c.type = Text(st, 2);
            c.index = Text(st, 3);
            c.descending = Number(st, 4) == 1;
            // Rules are kept as stored text; KeyClause writes every rule but RESTRICT.
            c.updateRule = Text(st, 5);
            c.deleteRule = Text(st, 6);
            c.refTable = Text(st, 7);
            c.refIndex = Text(st, 8);
            t->constraints << c;
        });
    }
    {
        const bool all = !byTable;
        // Every segment at once, or those of the indexes a table's definition needs.
        Query q(connection, tr,
                all ? QStringLiteral("SELECT RDB$INDEX_NAME, RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS "
                                     "ORDER BY RDB$INDEX_NAME, RDB$FIELD_POSITION")
                    : QStringLiteral("SELECT RDB$INDEX_NAME, RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS "
                                     "WHERE RDB$INDEX_NAME = :T ORDER BY RDB$FIELD_POSITION"));
        // Segments come ordered by position, so each list is in key column order.
        auto row = [&](fb::Statement& st) { segments[Text(st, 0)] << Text(st, 1); };
        if (all) {
            q.run(QVariant(), row);
        } else {
            // A referenced index may belong to a table that is not loaded, e.g. the primary key of
            // CUSTOMERS when only ORDERS is read; its segments are still needed for the foreign
            // key's referenced columns.
            QSet<QString> needed;
            for (const Table& t : schema.tables) {
                for (const Index& i : t.indexes)
                    needed.insert(i.name);
                for (const Constraint& c : t.constraints)
                    if (!c.refIndex.isEmpty())
                        needed.insert(c.refIndex);
            }
            for (const QString& index : needed)
                q.run(index, row);
        }
    }
    {
        Query q(connection, tr,
                QStringLiteral("SELECT C.RDB$RELATION_NAME, C.RDB$CONSTRAINT_NAME, T.RDB$TRIGGER_SOURCE, T.RDB$TRIGGER_NAME "
                               "FROM RDB$RELATION_CONSTRAINTS C "
                               "JOIN RDB$CHECK_CONSTRAINTS CC ON CC.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                               "JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = CC.RDB$TRIGGER_NAME "
                               "WHERE C.RDB$CONSTRAINT_TYPE = 'CHECK' AND T.RDB$TRIGGER_TYPE = 1 AND %1 "
                               "ORDER BY C.RDB$RELATION_NAME, C.RDB$CONSTRAINT_NAME")
                    .arg(filter("C.RDB$RELATION_NAME")));
        QHash<QString, QPair<QString, QString>> checkTriggers; // trigger -> (table, constraint)
        runAll(q, [&](fb::Statement& st) {
            Table* t = tableOf(Text(st, 0));
            if (!t)
                return;
            Constraint c;
            c.name = Text(st, 1);
            c.type = QStringLiteral("CHECK");
            c.checkSource = Text(st, 2).trimmed();
            // The trigger name leads from a dependency row below back to its table and constraint.
            checkTriggers.insert(Text(st, 3), {t->name, c.name});
            t->constraints << c;
        });
        // The columns each check reads, from the dependencies of its trigger.
        if (!checkTriggers.isEmpty()) {
            Query deps(connection, tr,
                       QStringLiteral("SELECT D.RDB$DEPENDENT_NAME, D.RDB$FIELD_NAME, D.RDB$DEPENDED_ON_NAME "
                                      "FROM RDB$DEPENDENCIES D JOIN RDB$CHECK_CONSTRAINTS CC "
                                      "ON CC.RDB$TRIGGER_NAME = D.RDB$DEPENDENT_NAME "
                                      "JOIN RDB$RELATION_CONSTRAINTS C ON C.RDB$CONSTRAINT_NAME = CC.RDB$CONSTRAINT_NAME "
                                      "WHERE D.RDB$DEPENDENT_TYPE = 2 AND D.RDB$DEPENDED_ON_TYPE = 0 "
                                      "AND D.RDB$FIELD_NAME IS NOT NULL AND %1")
                           .arg(filter("C.RDB$RELATION_NAME")));
            QHash<QPair<QString, QString>, QStringList> read;
            runAll(deps, [&](fb::Statement& st) {
                const auto it = checkTriggers.constFind(Text(st, 0));
                // Rows of an unknown trigger, or naming a column of a table other than the check's
                // own, are skipped.
                if (it == checkTriggers.cend() || Text(st, 2) != it->first)
                    return;
                QStringList& columns = read[*it];
                const QString column = Text(st, 1);
                // A column read several times is listed once, in the order first seen.
                if (!columns.contains(column))
                    columns << column;
            });
            // A check with no dependency rows gets an empty list, which DroppedColumnScript never
            // matches.
            for (Table& t : schema.tables)
                for (Constraint& c : t.constraints)
                    if (c.type == QLatin1String("CHECK"))
                        c.checkColumns = read.value({t.name, c.name});
        }
    }

    for (Table& t : schema.tables) {
        QHash<QString, QString> owners;
        for (Constraint& c : t.constraints) {
            if (!c.index.isEmpty()) {
                // Keys take their columns from their index's segments; owners records which
                // constraint each index belongs to.
                c.columns = segments.value(c.index);
                owners.insert(c.index, c.name);
            }
            if (!c.refIndex.isEmpty())
                c.refColumns = segments.value(c.refIndex);
        }
        // Sorting by name merges the checks, appended after the keys, into one name order.
        std::sort(t.constraints.begin(), t.constraints.end(),
                  [](const Constraint& a, const Constraint& b) { return a.name < b.name; });
        for (Index& i : t.indexes) {
            i.columns = segments.value(i.name);
            // Empty for an index no constraint owns; OwnIndexStatements and CommentStatements
            // write only those indexes themselves.
            i.constraint = owners.value(i.name);
        }
    }
    return schema;
}

// ---------------------------------------------------------------- texts

QString CollationText(const Schema& schema, int charsetId, int collationId)
{
    // Nothing for a negative charset, a collation id of 0 or less, or a pair the catalogue did not
    // list.
    if (charsetId < 0 || collationId <= 0)
        return QString();
    const QString name = schema.collations.value({charsetId, collationId});
    return name.isEmpty() ? QString() : QStringLiteral("COLLATE ") + QuoteName(name);
}

QString TypeText(const Schema& schema, const FieldType& t)
{
    auto exact = [&](int type) {
        // Subtype 2 writes DECIMAL, any other NUMERIC; the stored scale is negative, so -scale
        // gives the digits after the point. Example: type 8, subtype 1, precision 0, scale -2
        // gives NUMERIC(9,2).
        const QString word = t.subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC");
        const int digits = t.precision > 0 ? t.precision : DefaultPrecision(type);
        return QStringLiteral("%1(%2,%3)").arg(word).arg(digits).arg(-t.scale);
    };
    auto charset = [&]() -> QString {
        // No clause for an unknown id or the database's default set.
        if (t.charsetId < 0 || t.charsetId == schema.defaultCharsetId)
            return QString();
        const QString name = schema.charsets.value(t.charsetId);
        return name.isEmpty() ? QString() : QStringLiteral(" CHARACTER SET ") + QuoteName(name);
    };
    auto characters = [&] {
        // charLength when recorded; else bytes over bytes per character, e.g. length 40 in a
        // 4-byte set gives 10.
        if (t.charLength > 0)
            return t.charLength;
        const int bytes = std::max(1, schema.bytesPerCharacter.value(t.charsetId, 1));
        return t.length / bytes;
    };
    switch (t.type) {
    case 7:
    case 8:
    case 16:
        // A negative scale or subtype 1 or 2 makes an exact number; otherwise the plain integer
        // name.
        if (t.scale < 0 || t.subType == 1 || t.subType == 2)
            return exact(t.type);
        return t.type == 7 ? QStringLiteral("SMALLINT") : t.type == 8 ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    case 27:
        // A scaled double is the exact number of dialect 1.
        return t.scale < 0 ? exact(t.type) : QStringLiteral("DOUBLE PRECISION");
    case 10: return QStringLiteral("FLOAT");
    case 12: return QStringLiteral("DATE");
    case 13: return QStringLiteral("TIME");
    // In dialect 1 this type is written DATE.
    case 35: return schema.dialect >= 3 ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATE");
    case 23: return QStringLiteral("BOOLEAN");
    case 14: return QStringLiteral("CHAR(%1)").arg(characters()) + charset();
    case 37: return QStringLiteral("VARCHAR(%1)").arg(characters()) + charset();
    case 261: {
        QString text = QStringLiteral("BLOB SUB_TYPE %1").arg(t.subType);
        if (t.segmentLength > 0)
            text += QStringLiteral(" SEGMENT SIZE %1").arg(t.segmentLength);
        if (t.subType == 1)
            text += charset();
        return text;
    }
    // An unknown type code gives an empty string.
    default: return QString();
    }
}

QString ColumnDefinition(const Schema& schema, const Column& c)
{
    QString text = QuoteName(c.name);
    if (!c.computed.isEmpty()) {
        // The type of a computed column follows from its expression.
        const QString expression = c.computed.startsWith(QLatin1Char('(')) ? c.computed
                                                                             : QLatin1Char('(') + c.computed + QLatin1Char(')');
        // Example: "A + B" becomes "(A + B)", while "(A + B)" stays as it is.
        return text + QStringLiteral(" COMPUTED BY ") + expression;
    }
    // Without a domain the field's collation is the start, replaced below by a recorded column
    // collation.
    int collation = c.type.collationId;
    if (c.userDomain) {
        text += QLatin1Char(' ') + QuoteName(c.source);
        // The domain brings its own default, NOT NULL and collation.
        collation = c.columnCollationId >= 0 && c.columnCollationId != c.type.collationId ? c.columnCollationId : -1;
        // Default and NOT NULL texts are added as the catalogue stored them.
        if (!c.columnDefault.isEmpty())
            text += QLatin1Char(' ') + c.columnDefault;
        if (c.columnNotNull)
            text += QStringLiteral(" NOT NULL");
    } else {
        text += QLatin1Char(' ') + TypeText(schema, c.type);
        if (c.identity)
            text += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
        // A column's own default wins over the one on its field.
        const QString defaultSource = !c.columnDefault.isEmpty() ? c.columnDefault : c.sourceDefault;
        if (!defaultSource.isEmpty())
            text += QLatin1Char(' ') + defaultSource;
        // NOT NULL may be recorded on the column or on its field; either writes it once.
        if (c.columnNotNull || c.sourceNotNull)
            text += QStringLiteral(" NOT NULL");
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
        out << QStringLiteral("COMMENT ON DOMAIN %1 IS %2;").arg(QuoteName(d.name), fb::QuoteLiteral(d.description));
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
    // An ascending index of the constraint's own name needs no USING; e.g. PK_X on index PK_X
    // writes nothing, on a descending index IX it writes " USING DESC INDEX IX".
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
        // A check's source already holds its condition, and it has no index, so it returns before
        // UsingIndex.
        text += c.checkSource;
        return text;
    } else {
        // E.g. "PRIMARY KEY (ID)" or "UNIQUE (A, B)", after the optional CONSTRAINT name.
        text += c.type + QStringLiteral(" (") + NameList(c.columns) + QLatin1Char(')');
    }
    return text + UsingIndex(c);
}

} // namespace

QStringList CreateTableStatement(const Schema& schema, const Table& t)
{
    QString head = QStringLiteral("CREATE ");
    // Relation types 4 and 5 are written as global temporary tables, with their ON COMMIT clause
    // added after the closing parenthesis.
    if (t.relationType == 4 || t.relationType == 5)
        head += QStringLiteral("GLOBAL TEMPORARY ");
    head += QStringLiteral("TABLE ") + QuoteName(t.name);
    // Type 2 or a stored file name makes an external table, its file written as a quoted literal.
    if (t.relationType == 2 || !t.externalFile.isEmpty())
        head += QStringLiteral(" EXTERNAL FILE ") + fb::QuoteLiteral(t.externalFile);
    // Foreign keys and checks are left out; they come later as ALTER TABLE statements.
    QStringList elements;
    for (const Column& c : t.columns)
        elements << QStringLiteral("    ") + ColumnDefinition(schema, c);
    // The primary key first, so that unique constraints and references find it.
    for (const QString& kind : {QStringLiteral("PRIMARY KEY"), QStringLiteral("UNIQUE")})
        for (const Constraint& c : t.constraints)
            if (c.type == kind)
                elements << QStringLiteral("    ") + KeyClause(c);
    QStringList out{head + QStringLiteral(" (")};
    // Every element but the last ends with a comma; e.g. two columns and a primary key give three
    // elements, the first two with ",".
    for (qsizetype i = 0; i < elements.size(); ++i)
        out << elements[i] + (i + 1 < elements.size() ? QStringLiteral(",") : QString());
    QString tail = QStringLiteral(")");
    if (t.relationType == 4)
        tail += QStringLiteral(" ON COMMIT PRESERVE ROWS");
    else if (t.relationType == 5)
        tail += QStringLiteral(" ON COMMIT DELETE ROWS");
    out << tail + QLatin1Char(';');
    return out;
}

QString ConstraintStatement(const Table& t, const Constraint& c)
{
    // The ADD form used for foreign keys, checks and keys added again after a column.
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
    // An inactive index is created and then made inactive by a second statement.
    if (i.inactive)
        out << QStringLiteral("ALTER INDEX ") + QuoteName(i.name) + QStringLiteral(" INACTIVE;");
    return out;
}

QStringList CommentStatements(const Table& t)
{
    QStringList out;
    if (!t.description.isEmpty())
        out << QStringLiteral("COMMENT ON TABLE %1 IS %2;").arg(QuoteName(t.name), fb::QuoteLiteral(t.description));
    for (const Column& c : t.columns)
        if (!c.description.isEmpty())
            out << QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3;")
                       .arg(QuoteName(t.name), QuoteName(c.name), fb::QuoteLiteral(c.description));
    // Indexes owned by a constraint are left out here.
    for (const Index& i : t.indexes)
        if (i.constraint.isEmpty() && !i.description.isEmpty())
            out << QStringLiteral("COMMENT ON INDEX %1 IS %2;").arg(QuoteName(i.name), fb::QuoteLiteral(i.description));
    return out;
}

namespace {

QStringList OwnIndexStatements(const Table& t)
{
    QStringList out;
    // Indexes a constraint owns are left out, as adding the constraint creates them.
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
    // Foreign keys, then checks, then own indexes, then comments, all after the CREATE TABLE that
    // holds the columns they name.
    out << ConstraintsOfType(t, "FOREIGN KEY") << ConstraintsOfType(t, "CHECK") << OwnIndexStatements(t)
        << CommentStatements(t);
    return out;
}

// Adds the column to t again, moves it to its place in t, adds back the constraints that read only
// it, and restores its comment.
QStringList DroppedColumnScript(const Schema& schema, const Table& t, const Column& column)
{
    QStringList out;
    out << QStringLiteral("ALTER TABLE ") + QuoteName(t.name) + QStringLiteral(" ADD ") + ColumnDefinition(schema, column)
               + QLatin1Char(';');
    // Positions count from 1 in the order the catalogue keeps, gaps left by drops aside.
    qsizetype position = 1;
    // Example: columns A, B, C and column B give position 2; a name not in t gives the count plus
    // one.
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
            // Only constraints on exactly this column: UNIQUE (B) is added again, UNIQUE (A, B) is
            // not.
            if (reads == alone)
                out << ConstraintStatement(t, c);
        }
    }
    if (!column.description.isEmpty())
        out << QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3;")
                   .arg(QuoteName(t.name), QuoteName(column.name), fb::QuoteLiteral(column.description));
    return out;
}

QStringList ExtractScript(const Schema& schema)
{
    QStringList out;
    QStringList names;
    for (const Table& t : schema.tables)
        names << t.name;
    // Domains come first, as the columns that use them name them.
    for (const QString& domain : schema.domainsUsedBy(names))
        out << DomainStatements(schema, schema.domains.value(domain));
    // Each table with its own indexes and comments; foreign keys wait until every table exists.
    for (const Table& t : schema.tables)
        out << CreateTableStatement(schema, t) << OwnIndexStatements(t) << CommentStatements(t);
    for (const Table& t : schema.tables) {
        for (const Constraint& c : t.constraints) {
            if (c.type != QLatin1String("FOREIGN KEY"))
                continue;
            // A reference to a table left out of the script would not run in an empty database.
            if (schema.table(c.refTable))
                out << ConstraintStatement(t, c);
            else
                out << QStringLiteral("/* %1 of %2 refers to %3, which is not in this script */")
                           .arg(QuoteName(c.name), QuoteName(t.name), QuoteName(c.refTable));
        }
    }
    // Checks come last, after every table and reference.
    for (const Table& t : schema.tables)
        out << ConstraintsOfType(t, "CHECK");
    return out;
}

} // namespace ddl
