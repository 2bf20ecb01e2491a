/*
 * Loads a Firebird schema from the RDB$ system tables into a Schema, either whole or for a list of
 * tables. A Reader runs one query per kind of catalogue row in a fixed order. Relations come first
 * and build name-to-position maps, and later steps look tables, views and routines up through
 * those maps to attach columns, indexes, constraints, triggers and parameters. Index segments,
 * array bounds and check triggers are gathered into side maps and joined to their owners by later
 * steps or at the end. Privileges are filtered against a map of owners built from everything read,
 * and separate helpers set up a read-only connection and fetch the current values of sequences.
 */
#include "SchemaReader.h"

#include "platform/fb/FbConnection.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/FbTransaction.h"
#include "platform/fb/SqlNames.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace ddl {

namespace {

// Up to this many named tables are read table by table; more, and the whole
// catalogue is read at once and filtered.
constexpr int kTableByTable = 16;

QString Text(fb::Statement& st, int column)
{
    // An invalid value becomes an empty string, so callers test isEmpty() rather than null.
    const QVariant v = st.value(column);
    return v.isValid() ? v.toString() : QString();
}

int Number(fb::Statement& st, int column, int none = 0)
{
    // A null column gives `none`. Charset and collation ids pass -1 so that a missing id can be
    // told apart from id 0.
    return st.isNull(column) ? none : st.value(column).toInt();
}

qint64 Big(fb::Statement& st, int column)
{
    return st.isNull(column) ? 0 : st.value(column).toLongLong();
}

// One prepared query, run once for the whole catalogue or once per name.
class Query {
public:
    // The statement is prepared once, in the constructor; run() then reuses it for every name.
    Query(fb::Connection* c, fb::Transaction* t, const QString& sql) : m_st(c, t) { m_st.prepare(sql); }
    template <typename Row>
    void run(const QVariant& name, Row&& row)
    {
        // A name is bound only when the statement text has a :T parameter. This lets
        // whole-catalogue queries use the same class and pass a null QVariant.
        if (m_st.hasParam(QStringLiteral("T")))
            m_st.setParam(QStringLiteral("T"), name);
        m_st.execute();
        while (m_st.fetch())
            row(m_st);
        // Closing the cursor after the last row lets the next run() execute the same prepared
        // statement again.
        m_st.closeCursor();
    }

private:
    fb::Statement m_st;
};

// The field-type columns, in this order, of a query over RDB$FIELDS aliased F.
const char* const kTypeColumns = "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, "
                                 "F.RDB$FIELD_PRECISION, F.RDB$CHARACTER_LENGTH, F.RDB$SEGMENT_LENGTH, "
                                 "F.RDB$CHARACTER_SET_ID, F.RDB$COLLATION_ID, F.RDB$DIMENSIONS";
// This must equal the number of columns in kTypeColumns. ReadType reads that many columns from
// `first`, and readFunctionArguments skips a block of this size.
constexpr int kTypeColumnCount = 10;

FieldType ReadType(fb::Statement& st, int first)
{
    // The ten columns are read in kTypeColumns order. Character set and collation default to -1
    // when null, and every other part defaults to 0.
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

// Field sources starting with RDB$ are named by Firebird itself for columns declared with a plain
// type; any other source counts as a user domain.
bool IsSystemName(const QString& name) { return name.startsWith(QLatin1String("RDB$")); }

template <typename T>
void SortByName(QList<T>& list)
{
    std::sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.name < b.name; });
}

// Reads one schema; each kind of row has its own step, and the steps run in an order
// where each finds what it attaches to.
class Reader {
public:
    // An empty name list means a whole read. m_byTable is computed from m_whole, which works
    // because m_whole is declared first. A null transaction falls back to the connection's default
    // one.
    Reader(fb::Connection* connection, fb::Transaction* transaction, const QStringList& tableNames)
        : m_connection(connection), m_transaction(transaction ? transaction : connection->defaultTransaction()),
          m_whole(tableNames.isEmpty()), m_byTable(!m_whole && tableNames.size() <= kTableByTable),
          m_wanted(tableNames.begin(), tableNames.end())
    {
        // m_runs holds what each runAll binds to :T: every name when reading table by table,
        // otherwise one null value for a single unfiltered run. Up to 16 names are queried one by
        // one; with 17 or more, one catalogue-wide run is made and isWanted drops the rows of
        // tables not named.
        if (m_byTable) {
            for (const QString& t : tableNames)
                m_runs << t;
        } else {
            m_runs << QVariant();
        }
    }

    Schema read()
    {
        // Order matters. readRelations builds the maps every table step looks up in.
        // readDimensions follows columns and domains so it can attach bounds to both. Indexes and
        // keys come before readSegments, which needs their index names. readChecks fills
        // m_checkTriggers before readTriggers skips those triggers. Routines come before their
        // parameters, and privileges come last, when every owner is known.
        m_schema.dialect = m_connection->dialect();
        readDatabase();
        readCharsets();
        readCollations();
        readRelations();
        readColumns();
        readDomains();
        readDimensions();
        readIndexes();
        readKeys();
        readSegments();
        readChecks();
        readNotNulls();
        readTriggers();
        // Objects that belong to no table (routines, packages, sequences, exceptions, roles,
        // filters and dependencies) are read only in a whole read. A read of named tables leaves
        // those lists empty.
        if (m_whole) {
            readRoutines();
            readProcedureParameters();
            readFunctionArguments();
            readPackages();
            readSequences();
            readExceptions();
            readRoles();
            readFilters();
            readDependencies();
        }
        readPrivileges();
        finish();
        // The schema is moved out, so a Reader yields its result once.
        return std::move(m_schema);
    }

private:
    Query query(const QString& sql) { return Query(m_connection, m_transaction, sql); }

    // A condition on a relation-name column: every relation, or the one in :T.
    QString filter(const char* column) const
    {
        // A table-by-table read gets "COL = :T". Otherwise "1 = 1" keeps the query's AND chain
        // valid while matching every row.
        return m_byTable ? QStringLiteral("%1 = :T").arg(QLatin1String(column)) : QStringLiteral("1 = 1");
    }

    template <typename Row>
    void runAll(Query& q, Row&& row)
    {
        for (const QVariant& t : m_runs)
            q.run(t, row);
    }

    // This matters when more than 16 names were given: the query then covers every relation, and
    // this check drops the ones not named.
    bool isWanted(const QString& table) const { return m_whole || m_wanted.contains(table); }

    // Returns a pointer into m_schema.tables. It stays usable because no step adds tables after
    // readRelations. The result is null for any relation not read as a table, views included.
    Table* tableOf(const QString& name)
    {
        const auto it = m_tableAt.constFind(name);
        return it == m_tableAt.cend() ? nullptr : &m_schema.tables[*it];
    }

    View* viewOf(const QString& name)
    {
        const auto it = m_viewAt.constFind(name);
        return it == m_viewAt.cend() ? nullptr : &m_schema.views[*it];
    }

    void readDatabase()
    {
        // The LEFT JOIN still yields the database row when no character set record matches; the id
        // then defaults to 0.
        Query q = query(QStringLiteral("SELECT D.RDB$CHARACTER_SET_NAME, C.RDB$CHARACTER_SET_ID, D.RDB$DESCRIPTION "
                                       "FROM RDB$DATABASE D LEFT JOIN RDB$CHARACTER_SETS C "
                                       "ON C.RDB$CHARACTER_SET_NAME = D.RDB$CHARACTER_SET_NAME"));
        q.run(QVariant(), [&](fb::Statement& st) {
            m_schema.defaultCharset = Text(st, 0);
            m_schema.defaultCharsetId = Number(st, 1, 0);
            m_schema.description = Text(st, 2);
        });
    }

    void readCharsets()
    {
        Query q = query(QStringLiteral("SELECT RDB$CHARACTER_SET_ID, RDB$CHARACTER_SET_NAME, RDB$BYTES_PER_CHARACTER, "
                                       "RDB$DEFAULT_COLLATE_NAME, RDB$DESCRIPTION FROM RDB$CHARACTER_SETS"));
        q.run(QVariant(), [&](fb::Statement& st) {
            const QString name = Text(st, 1);
            // Every character set goes into the id-to-name and bytes-per-character maps, in any
            // kind of read; a null width counts as 1.
            m_schema.charsets.insert(Number(st, 0), name);
            m_schema.bytesPerCharacter.insert(Number(st, 0), Number(st, 2, 1));
            const QString collation = Text(st, 3);
            // A default collation equal to the set's own name is stored empty. A setting is kept
            // only in a whole read, and only if the collation or the description is non-empty. For
            // example, a set whose default collation carries the set's name and has no comment is
            // left out.
            CharsetSetting setting{name, collation == name ? QString() : collation, Text(st, 4)};
            if (m_whole && (!setting.defaultCollation.isEmpty() || !setting.description.isEmpty()))
                m_schema.charsetSettings << setting;
        });
        SortByName(m_schema.charsetSettings);
    }

    void readCollations()
    {
        Query q = query(QStringLiteral("SELECT RDB$CHARACTER_SET_ID, RDB$COLLATION_ID, RDB$COLLATION_NAME, RDB$SYSTEM_FLAG, "
                                       "RDB$BASE_COLLATION_NAME, RDB$COLLATION_ATTRIBUTES, RDB$SPECIFIC_ATTRIBUTES, "
                                       "RDB$OWNER_NAME, RDB$DESCRIPTION FROM RDB$COLLATIONS"));
        q.run(QVariant(), [&](fb::Statement& st) {
            const int charset = Number(st, 0);
            const int id = Number(st, 1);
            const QString name = Text(st, 2);
            // Every collation, system ones included, goes into the (charset id, collation id) map.
            // Only in a whole read, and only with a system flag of 0 or null, does a row also
            // become a user collation.
            m_schema.collations.insert({charset, id}, name);
            if (!m_whole || Number(st, 3) != 0)
                return;
            Collation c;
            c.name = name;
            c.charsetId = charset;
            c.id = id;
            c.baseCollation = Text(st, 4);
            c.attributes = Number(st, 5);
            c.specificAttributes = Text(st, 6);
            c.owner = Text(st, 7);
            c.description = Text(st, 8);
            m_schema.userCollations << c;
        });
        SortByName(m_schema.userCollations);
    }

    // Tables, and in a whole read the views as well.
    void readRelations()
    {
        // A read of named tables excludes views in the SQL itself. A view is told apart by column
        // 5, which is 1 when the relation has view BLR.
        Query q = query(QStringLiteral("SELECT R.RDB$RELATION_NAME, R.RDB$RELATION_TYPE, R.RDB$EXTERNAL_FILE, R.RDB$DESCRIPTION, "
                                       "R.RDB$OWNER_NAME, CASE WHEN R.RDB$VIEW_BLR IS NULL THEN 0 ELSE 1 END, "
                                       "R.RDB$VIEW_SOURCE FROM RDB$RELATIONS R WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
                                       "AND %1 %2 ORDER BY R.RDB$RELATION_NAME")
                            .arg(filter("R.RDB$RELATION_NAME"),
                                 m_whole ? QString() : QStringLiteral("AND R.RDB$VIEW_BLR IS NULL")));
        runAll(q, [&](fb::Statement& st) {
            const QString name = Text(st, 0);
            if (!isWanted(name))
                return;
            if (Number(st, 5) == 1) {
                View v;
                v.name = name;
                v.description = Text(st, 3);
                v.owner = Text(st, 4);
                v.source = Text(st, 6).trimmed();
                m_schema.views << v;
                return;
            }
            Table t;
            t.name = name;
            t.relationType = RelationType(Number(st, 1));
            t.externalFile = Text(st, 2);
            t.description = Text(st, 3);
            t.owner = Text(st, 4);
            m_schema.tables << t;
        });
        // The lists are sorted before the maps are filled, so each map value is the relation's
        // final position in its list.
        SortByName(m_schema.tables);
        SortByName(m_schema.views);
        for (qsizetype i = 0; i < m_schema.tables.size(); ++i)
            m_tableAt.insert(m_schema.tables[i].name, i);
        for (qsizetype i = 0; i < m_schema.views.size(); ++i)
            m_viewAt.insert(m_schema.views[i].name, i);
    }

    void readColumns()
    {
        // Column 8 is non-null only for identity columns. Columns 11 to 13 come from the field
        // source: its computed expression, its own default and its own NOT NULL, kept apart from
        // the column's. The ten type columns start at 14.
        Query q = query(QStringLiteral("SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, RF.RDB$FIELD_POSITION, RF.RDB$FIELD_SOURCE, "
                                       "RF.RDB$DEFAULT_SOURCE, RF.RDB$NULL_FLAG, RF.RDB$COLLATION_ID, RF.RDB$DESCRIPTION, "
                                       "RF.RDB$IDENTITY_TYPE, RF.RDB$GENERATOR_NAME, G.RDB$INITIAL_VALUE, "
                                       "F.RDB$COMPUTED_SOURCE, F.RDB$DEFAULT_SOURCE, F.RDB$NULL_FLAG, %1 "
                                       "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                       "LEFT JOIN RDB$GENERATORS G ON G.RDB$GENERATOR_NAME = RF.RDB$GENERATOR_NAME "
                                       "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0 AND %2 "
                                       "ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION")
                            .arg(QLatin1String(kTypeColumns), filter("RF.RDB$RELATION_NAME")));
        runAll(q, [&](fb::Statement& st) {
            const QString relation = Text(st, 0);
            Table* t = tableOf(relation);
            View* v = t ? nullptr : viewOf(relation);
            // Rows of relations that were not read are skipped here. Ordering by position puts
            // each column list in declared order.
            if (!t && !v)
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
            c.identity = !st.isNull(8);
            c.identitySequence = Text(st, 9);
            c.identityStart = Big(st, 10);
            c.computed = Text(st, 11).trimmed();
            c.sourceDefault = Text(st, 12).trimmed();
            c.sourceNotNull = Number(st, 13) == 1;
            c.type = ReadType(st, 14);
            (t ? t->columns : v->columns) << c;
        });
    }

    // Every user domain: few in any database, and the export writes them all.
    void readDomains()
    {
        Query q = query(QStringLiteral("SELECT F.RDB$FIELD_NAME, F.RDB$DEFAULT_SOURCE, F.RDB$NULL_FLAG, F.RDB$VALIDATION_SOURCE, "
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
            m_schema.domains.insert(d.name, d);
        });
    }

    // The bounds of array fields, attached wherever their field source is used.
    void readDimensions()
    {
        Query q = query(QStringLiteral("SELECT RDB$FIELD_NAME, RDB$LOWER_BOUND, RDB$UPPER_BOUND FROM RDB$FIELD_DIMENSIONS "
                                       "ORDER BY RDB$FIELD_NAME, RDB$DIMENSION"));
        // Rows come ordered by dimension, so the n-th pair in a source's list is the (lower,
        // upper) bound of its n-th dimension.
        q.run(QVariant(), [&](fb::Statement& st) { m_bounds[Text(st, 0)] << qMakePair(Number(st, 1), Number(st, 2)); });
        if (m_bounds.isEmpty())
            return;
        // Bounds are matched by field source name, which is why a column uses c.source and not its
        // own name. Parameters read later look m_bounds up the same way.
        for (Domain& d : m_schema.domains)
            d.type.bounds = m_bounds.value(d.name);
        for (Table& t : m_schema.tables)
            for (Column& c : t.columns)
                c.type.bounds = m_bounds.value(c.source);
    }

    void readIndexes()
    {
        // The unique, index type and inactive flags each count only when they are 1, so null reads
        // as false; an index type of 1 marks a descending index. Columns are attached later, in
        // finish(), from the segments.
        Query q = query(QStringLiteral("SELECT I.RDB$RELATION_NAME, I.RDB$INDEX_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_TYPE, "
                                       "I.RDB$INDEX_INACTIVE, I.RDB$EXPRESSION_SOURCE, I.RDB$DESCRIPTION FROM RDB$INDICES I "
                                       "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND %1 "
                                       "ORDER BY I.RDB$RELATION_NAME, I.RDB$INDEX_NAME")
                            .arg(filter("I.RDB$RELATION_NAME")));
        runAll(q, [&](fb::Statement& st) {
            Table* t = tableOf(Text(st, 0));
            if (!t)
                return;
            Index i;
            i.name = Text(st, 1);
            i.unique = Number(st, 2) == 1;
            i.descending = Number(st, 3) == 1;
            i.inactive = Number(st, 4) == 1;
            i.expression = Text(st, 5).trimmed();
            i.description = Text(st, 6);
            t->indexes << i;
        });
    }

    void readKeys()
    {
        // For a foreign key, RDB$FOREIGN_KEY of the key's index names the index it refers to.
        // Joining that index as P gives the referenced table and index. Primary and unique keys
        // get nulls there, which become empty strings.
        Query q = query(QStringLiteral("SELECT C.RDB$RELATION_NAME, C.RDB$CONSTRAINT_NAME, C.RDB$CONSTRAINT_TYPE, C.RDB$INDEX_NAME, "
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
            c.type = ConstraintTypeOf(Text(st, 2)).value_or(ConstraintType::Check);
            c.index = Text(st, 3);
            c.descending = Number(st, 4) == 1;
            c.updateRule = Text(st, 5);
            c.deleteRule = Text(st, 6);
            c.refTable = Text(st, 7);
            c.refIndex = Text(st, 8);
            t->constraints << c;
        });
    }

    void readSegments()
    {
        // Outside table-by-table reads, including the case of more than 16 names, every segment is
        // read in one unfiltered pass.
        const bool all = !m_byTable;
        // Every segment at once, or those of the indexes a table's definition needs.
        Query q = query(all ? QStringLiteral("SELECT RDB$INDEX_NAME, RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS "
                                             "ORDER BY RDB$INDEX_NAME, RDB$FIELD_POSITION")
                            : QStringLiteral("SELECT RDB$INDEX_NAME, RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS "
                                             "WHERE RDB$INDEX_NAME = :T ORDER BY RDB$FIELD_POSITION"));
        auto row = [&](fb::Statement& st) { m_segments[Text(st, 0)] << Text(st, 1); };
        if (all) {
            q.run(QVariant(), row);
            return;
        }
        // Here :T is bound to an index name, not a table name. Referenced indexes are added
        // because a foreign key's target may be on a table that was not read, and the set runs
        // each index's query once.
        QSet<QString> needed;
        for (const Table& t : m_schema.tables) {
            for (const Index& i : t.indexes)
                needed.insert(i.name);
            for (const Constraint& c : t.constraints)
                if (!c.refIndex.isEmpty())
                    needed.insert(c.refIndex);
        }
        for (const QString& index : needed)
            q.run(index, row);
    }

    void readChecks()
    {
        // The check's source is taken from its trigger of type 1, so there is one row per check.
        Query q = query(QStringLiteral("SELECT C.RDB$RELATION_NAME, C.RDB$CONSTRAINT_NAME, T.RDB$TRIGGER_SOURCE, T.RDB$TRIGGER_NAME "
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
            c.type = ConstraintType::Check;
            c.checkSource = Text(st, 2).trimmed();
            c.checkTrigger = Text(st, 3);
            checkTriggers.insert(c.checkTrigger, {t->name, c.name});
            t->constraints << c;
        });
        if (checkTriggers.isEmpty())
            return;
        // The columns each check reads, from the dependencies of its trigger.
        Query deps = query(QStringLiteral("SELECT D.RDB$DEPENDENT_NAME, D.RDB$FIELD_NAME, D.RDB$DEPENDED_ON_NAME "
                                          "FROM RDB$DEPENDENCIES D JOIN RDB$CHECK_CONSTRAINTS CC "
                                          "ON CC.RDB$TRIGGER_NAME = D.RDB$DEPENDENT_NAME "
                                          "JOIN RDB$RELATION_CONSTRAINTS C ON C.RDB$CONSTRAINT_NAME = CC.RDB$CONSTRAINT_NAME "
                                          "WHERE D.RDB$DEPENDENT_TYPE = 2 AND D.RDB$DEPENDED_ON_TYPE = 0 "
                                          "AND D.RDB$FIELD_NAME IS NOT NULL AND %1")
                               .arg(filter("C.RDB$RELATION_NAME")));
        QHash<QPair<QString, QString>, QStringList> read;
        runAll(deps, [&](fb::Statement& st) {
            const auto it = checkTriggers.constFind(Text(st, 0));
            // Only dependencies on the check's own table count: depended-on type 0 and a name
            // equal to that table. Each column is kept once, in the order it is first seen.
            if (it == checkTriggers.cend() || Text(st, 2) != it->first)
                return;
            QStringList& columns = read[*it];
            const QString column = Text(st, 1);
            if (!columns.contains(column))
                columns << column;
        });
        // A check with no recorded columns gets an empty list from value().
        for (Table& t : m_schema.tables)
            for (Constraint& c : t.constraints)
                if (c.type == ConstraintType::Check)
                    c.checkColumns = read.value({t.name, c.name});
        // These names are kept so that readTriggers does not list a check's trigger as a trigger
        // of its own.
        m_checkTriggers = QSet<QString>(checkTriggers.keyBegin(), checkTriggers.keyEnd());
    }

    void readNotNulls()
    {
        Query q = query(QStringLiteral("SELECT C.RDB$RELATION_NAME, CC.RDB$TRIGGER_NAME, C.RDB$CONSTRAINT_NAME "
                                       "FROM RDB$RELATION_CONSTRAINTS C "
                                       "JOIN RDB$CHECK_CONSTRAINTS CC ON CC.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                                       "WHERE C.RDB$CONSTRAINT_TYPE = 'NOT NULL' AND %1")
                            .arg(filter("C.RDB$RELATION_NAME")));
        runAll(q, [&](fb::Statement& st) {
            Table* t = tableOf(Text(st, 0));
            if (!t)
                return;
            // The column's name stands where a check keeps its trigger.
            const QString column = Text(st, 1);
            // A constraint that names a column that was not read changes nothing.
            for (Column& c : t->columns)
                if (c.name == column) {
                    c.notNullConstraint = true;
                    c.notNullName = Text(st, 2);
                }
        });
    }

    // Table triggers (of the wanted tables), and in a whole read database and DDL triggers.
    void readTriggers()
    {
        Query q = query(QStringLiteral("SELECT T.RDB$TRIGGER_NAME, T.RDB$RELATION_NAME, T.RDB$TRIGGER_TYPE, T.RDB$TRIGGER_SEQUENCE, "
                                       "T.RDB$TRIGGER_INACTIVE, T.RDB$TRIGGER_SOURCE, T.RDB$ENGINE_NAME, T.RDB$ENTRYPOINT, "
                                       "T.RDB$DESCRIPTION FROM RDB$TRIGGERS T WHERE COALESCE(T.RDB$SYSTEM_FLAG, 0) = 0 AND %1")
                            .arg(filter("T.RDB$RELATION_NAME")));
        runAll(q, [&](fb::Statement& st) {
            Trigger t;
            t.name = Text(st, 0);
            if (m_checkTriggers.contains(t.name))
                return;
            t.relation = Text(st, 1);
            // A trigger on a relation is kept only if that relation was read as a table or a view.
            // A trigger with no relation, such as a database or DDL trigger, is kept only in a
            // whole read. For example, with 20 named tables, a trigger on some other table is
            // dropped here.
            if (!t.relation.isEmpty() ? !tableOf(t.relation) && !viewOf(t.relation) : !m_whole)
                return;
            // Big keeps the type's full 64-bit range; a null type reads as 0.
            t.type = Big(st, 2);
            t.position = Number(st, 3);
            t.inactive = Number(st, 4) == 1;
            t.source = Text(st, 5).trimmed();
            t.engine = Text(st, 6);
            t.entryPoint = Text(st, 7);
            t.description = Text(st, 8);
            m_schema.triggers << t;
        });
        SortByName(m_schema.triggers);
    }

    void readRoutines()
    {
        Query procedures = query(QStringLiteral(
            "SELECT P.RDB$PROCEDURE_NAME, P.RDB$PACKAGE_NAME, P.RDB$PRIVATE_FLAG, P.RDB$PROCEDURE_TYPE, "
            "P.RDB$PROCEDURE_SOURCE, P.RDB$ENGINE_NAME, P.RDB$ENTRYPOINT, P.RDB$OWNER_NAME, P.RDB$DESCRIPTION "
            "FROM RDB$PROCEDURES P WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0"));
        procedures.run(QVariant(), [&](fb::Statement& st) {
            Routine r;
            r.kind = RoutineKind::Procedure;
            r.name = Text(st, 0);
            r.package = Text(st, 1);
            r.isPrivate = Number(st, 2) == 1;
            r.procedureType = Number(st, 3);
            r.source = Text(st, 4).trimmed();
            r.engine = Text(st, 5);
            r.entryPoint = Text(st, 6);
            r.owner = Text(st, 7);
            r.description = Text(st, 8);
            m_schema.routines << r;
        });
        Query functions = query(QStringLiteral(
            "SELECT F.RDB$FUNCTION_NAME, F.RDB$PACKAGE_NAME, F.RDB$PRIVATE_FLAG, F.RDB$FUNCTION_SOURCE, F.RDB$ENGINE_NAME, "
            "F.RDB$ENTRYPOINT, F.RDB$MODULE_NAME, F.RDB$LEGACY_FLAG, F.RDB$DETERMINISTIC_FLAG, F.RDB$RETURN_ARGUMENT, "
            "F.RDB$OWNER_NAME, F.RDB$DESCRIPTION FROM RDB$FUNCTIONS F WHERE COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0"));
        functions.run(QVariant(), [&](fb::Statement& st) {
            Routine r;
            r.kind = RoutineKind::Function;
            r.name = Text(st, 0);
            r.package = Text(st, 1);
            r.isPrivate = Number(st, 2) == 1;
            r.source = Text(st, 3).trimmed();
            r.engine = Text(st, 4);
            r.entryPoint = Text(st, 5);
            r.moduleName = Text(st, 6);
            r.legacy = Number(st, 7) == 1;
            r.deterministic = Number(st, 8) == 1;
            r.returnArgument = Number(st, 9);
            r.owner = Text(st, 10);
            r.description = Text(st, 11);
            m_schema.routines << r;
        });
        // Procedures and functions share one list. It is sorted by key() and indexed by it, so
        // routineOf finds either kind.
        std::sort(m_schema.routines.begin(), m_schema.routines.end(),
                  [](const Routine& a, const Routine& b) { return a.key() < b.key(); });
        for (qsizetype i = 0; i < m_schema.routines.size(); ++i)
            m_routineAt.insert(m_schema.routines[i].key(), i);
    }

    Routine* routineOf(RoutineKind kind, const QString& name, const QString& package)
    {
        // This must build the same string that Routine::key() gives, such as "P:NAME" or
        // "F:PKG.NAME", because m_routineAt was filled from key(). If the two differ, every
        // parameter row is skipped.
        const QString key = (kind == RoutineKind::Procedure ? QStringLiteral("P:") : QStringLiteral("F:"))
                          + (package.isEmpty() ? name : package + QLatin1Char('.') + name);
        const auto it = m_routineAt.constFind(key);
        return it == m_routineAt.cend() ? nullptr : &m_schema.routines[*it];
    }

    // The parts of a parameter that procedures and functions keep alike, from columns
    // name, source, TYPE OF, relation, field, NOT NULL, collation, default, comment.
    void readParameterCommon(fb::Statement& st, int first, Parameter& p)
    {
        p.name = Text(st, first);
        p.source = Text(st, first + 1);
        // A source can be empty, for a function argument that carries its own type, and an empty
        // source is not a user domain.
        p.userDomain = !p.source.isEmpty() && !IsSystemName(p.source);
        // The third column is the parameter's mechanism, and 1 there marks a TYPE OF declaration.
        p.typeOf = Number(st, first + 2) == 1;
        p.relationName = Text(st, first + 3);
        p.fieldName = Text(st, first + 4);
        p.notNull = Number(st, first + 5) == 1;
        p.collationId = Number(st, first + 6, -1);
        p.defaultSource = Text(st, first + 7).trimmed();
        p.description = Text(st, first + 8);
    }

    void readProcedureParameters()
    {
        Query q = query(QStringLiteral(
            "SELECT PP.RDB$PROCEDURE_NAME, PP.RDB$PACKAGE_NAME, PP.RDB$PARAMETER_NUMBER, PP.RDB$PARAMETER_TYPE, "
            "PP.RDB$PARAMETER_NAME, PP.RDB$FIELD_SOURCE, PP.RDB$PARAMETER_MECHANISM, PP.RDB$RELATION_NAME, PP.RDB$FIELD_NAME, "
            "PP.RDB$NULL_FLAG, PP.RDB$COLLATION_ID, PP.RDB$DEFAULT_SOURCE, PP.RDB$DESCRIPTION, %1 "
            "FROM RDB$PROCEDURE_PARAMETERS PP LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = PP.RDB$FIELD_SOURCE "
            "WHERE COALESCE(PP.RDB$SYSTEM_FLAG, 0) = 0 "
            "ORDER BY PP.RDB$PACKAGE_NAME, PP.RDB$PROCEDURE_NAME, PP.RDB$PARAMETER_TYPE, PP.RDB$PARAMETER_NUMBER")
                            .arg(QLatin1String(kTypeColumns)));
        q.run(QVariant(), [&](fb::Statement& st) {
            Routine* r = routineOf(RoutineKind::Procedure, Text(st, 0), Text(st, 1));
            if (!r)
                return;
            Parameter p;
            p.position = Number(st, 2);
            // Type 1 marks an output parameter. The ORDER BY keeps each of the two lists in
            // parameter-number order.
            p.output = Number(st, 3) == 1;
            readParameterCommon(st, 4, p);
            p.type = ReadType(st, 13);
            p.type.bounds = m_bounds.value(p.source);
            (p.output ? r->outputs : r->inputs) << p;
        });
    }

    void readFunctionArguments()
    {
        Query q = query(QStringLiteral(
            "SELECT A.RDB$FUNCTION_NAME, A.RDB$PACKAGE_NAME, A.RDB$ARGUMENT_POSITION, A.RDB$MECHANISM, "
            "A.RDB$ARGUMENT_NAME, A.RDB$FIELD_SOURCE, A.RDB$ARGUMENT_MECHANISM, A.RDB$RELATION_NAME, A.RDB$FIELD_NAME, "
            "A.RDB$NULL_FLAG, A.RDB$COLLATION_ID, A.RDB$DEFAULT_SOURCE, A.RDB$DESCRIPTION, "
            "A.RDB$FIELD_TYPE, A.RDB$FIELD_SUB_TYPE, A.RDB$FIELD_LENGTH, A.RDB$FIELD_SCALE, A.RDB$FIELD_PRECISION, "
            "A.RDB$CHARACTER_LENGTH, CAST(NULL AS INTEGER), A.RDB$CHARACTER_SET_ID, CAST(NULL AS INTEGER), "
            "CAST(NULL AS INTEGER), %1 "
            "FROM RDB$FUNCTION_ARGUMENTS A LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = A.RDB$FIELD_SOURCE "
            "WHERE COALESCE(A.RDB$SYSTEM_FLAG, 0) = 0 "
            "ORDER BY A.RDB$PACKAGE_NAME, A.RDB$FUNCTION_NAME, A.RDB$ARGUMENT_POSITION")
                            .arg(QLatin1String(kTypeColumns)));
        q.run(QVariant(), [&](fb::Statement& st) {
            Routine* r = routineOf(RoutineKind::Function, Text(st, 0), Text(st, 1));
            if (!r)
                return;
            Parameter p;
            p.position = Number(st, 2);
            p.mechanism = Number(st, 3);
            readParameterCommon(st, 4, p);
            // A legacy function's arguments carry their type themselves.
            const bool ownType = st.isNull(5);
            // When the field source (column 5) is null, the argument's own type columns at 13 to
            // 22 are used; three of them are selected as null because arguments have no such
            // fields. Otherwise the ten columns of the joined field source, from 23 on, are used.
            p.type = ReadType(st, ownType ? 13 : 13 + kTypeColumnCount);
            p.type.bounds = m_bounds.value(p.source);
            // The argument at the return position is the result. With a return argument of 0,
            // argument 0 goes to outputs. A legacy function with RETURNS PARAMETER n (a non-zero
            // return argument) keeps argument n among its inputs.
            p.output = p.position == r->returnArgument && (r->returnArgument == 0 || !r->legacy);
            if (r->legacy && p.position == r->returnArgument && r->returnArgument != 0) {
                // RETURNS PARAMETER n: the argument stays an argument.
                p.output = false;
            }
            (p.output ? r->outputs : r->inputs) << p;
        });
    }

    void readPackages()
    {
        Query q = query(QStringLiteral("SELECT RDB$PACKAGE_NAME, RDB$PACKAGE_HEADER_SOURCE, RDB$PACKAGE_BODY_SOURCE, "
                                       "RDB$OWNER_NAME, RDB$DESCRIPTION FROM RDB$PACKAGES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        q.run(QVariant(), [&](fb::Statement& st) {
            Package p;
            p.name = Text(st, 0);
            p.header = Text(st, 1).trimmed();
            p.body = Text(st, 2).trimmed();
            p.owner = Text(st, 3);
            p.description = Text(st, 4);
            m_schema.packages << p;
        });
        SortByName(m_schema.packages);
    }

    void readSequences()
    {
        Query q = query(QStringLiteral("SELECT RDB$GENERATOR_NAME, RDB$INITIAL_VALUE, RDB$GENERATOR_INCREMENT, RDB$OWNER_NAME, "
                                       "RDB$DESCRIPTION FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        q.run(QVariant(), [&](fb::Statement& st) {
            Sequence s;
            s.name = Text(st, 0);
            // A null initial value counts as 0 and a null increment as 1.
            s.initialValue = Big(st, 1);
            s.increment = Number(st, 2, 1);
            s.owner = Text(st, 3);
            s.description = Text(st, 4);
            m_schema.sequences << s;
        });
        SortByName(m_schema.sequences);
    }

    void readExceptions()
    {
        Query q = query(QStringLiteral("SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE, RDB$OWNER_NAME, RDB$DESCRIPTION "
                                       "FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        q.run(QVariant(), [&](fb::Statement& st) {
            DbException e;
            e.name = Text(st, 0);
            e.message = Text(st, 1);
            e.owner = Text(st, 2);
            e.description = Text(st, 3);
            m_schema.exceptions << e;
        });
        SortByName(m_schema.exceptions);
    }

    void readRoles()
    {
        Query q = query(QStringLiteral("SELECT RDB$ROLE_NAME, RDB$OWNER_NAME, RDB$DESCRIPTION FROM RDB$ROLES "
                                       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        q.run(QVariant(), [&](fb::Statement& st) {
            Role r;
            r.name = Text(st, 0);
            r.owner = Text(st, 1);
            r.description = Text(st, 2);
            m_schema.roles << r;
        });
        SortByName(m_schema.roles);
    }

    void readFilters()
    {
        Query q = query(QStringLiteral("SELECT RDB$FUNCTION_NAME, RDB$INPUT_SUB_TYPE, RDB$OUTPUT_SUB_TYPE, RDB$MODULE_NAME, "
                                       "RDB$ENTRYPOINT, RDB$DESCRIPTION FROM RDB$FILTERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        q.run(QVariant(), [&](fb::Statement& st) {
            // The braces fill BlobFilter by position, so the order of the values must follow the
            // order of its members.
            m_schema.filters << BlobFilter{Text(st, 0), Number(st, 1), Number(st, 2), Text(st, 3), Text(st, 4), Text(st, 5)};
        });
        SortByName(m_schema.filters);
    }

    void readDependencies()
    {
        // Every dependency row is kept as it stands. The type numbers are cast straight to
        // CatalogueType, whose values are the catalogue's codes.
        Query q = query(QStringLiteral("SELECT RDB$DEPENDENT_NAME, RDB$DEPENDENT_TYPE, RDB$DEPENDED_ON_NAME, RDB$DEPENDED_ON_TYPE, "
                                       "RDB$FIELD_NAME, RDB$PACKAGE_NAME FROM RDB$DEPENDENCIES"));
        q.run(QVariant(), [&](fb::Statement& st) {
            Dependency d;
            d.dependent = Text(st, 0);
            d.dependentType = static_cast<CatalogueType>(Number(st, 1));
            d.dependedOn = Text(st, 2);
            d.dependedOnType = static_cast<CatalogueType>(Number(st, 3));
            d.field = Text(st, 4);
            d.package = Text(st, 5);
            m_schema.dependencies << d;
        });
    }

    // The key of a user object that privileges are granted on, in the owners' map: a
    // view's rights are a relation's, a package body's its package's; empty for a kind
    // that has no owner here.
    static QString OwnerKey(const QString& object, CatalogueType objectType)
    {
        switch (objectType) {
        case CatalogueType::Relation:
        // A view maps to the same 'R' key as a table because collectOwners stores views under that
        // letter.
        case CatalogueType::View: return GraphKey(ObjectKind::Table, object);
        case CatalogueType::Procedure: return GraphKey(ObjectKind::Procedure, object);
        case CatalogueType::Function: return GraphKey(ObjectKind::Function, object);
        case CatalogueType::PackageHeader:
        case CatalogueType::PackageBody: return GraphKey(ObjectKind::Package, object);
        case CatalogueType::Generator: return GraphKey(ObjectKind::Sequence, object);
        case CatalogueType::Exception: return GraphKey(ObjectKind::Exception, object);
        case CatalogueType::Role: return GraphKey(ObjectKind::Role, object);
        default: return QString();
        }
    }

    void collectOwners()
    {
        for (const Table& t : m_schema.tables)
            m_owners.insert(GraphKey(ObjectKind::Table, t.name), t.owner);
        for (const View& v : m_schema.views)
            m_owners.insert(GraphKey(ObjectKind::Table, v.name), v.owner);
        // Packaged routines are left out here; only their package's owner is recorded, below.
        for (const Routine& r : m_schema.routines)
            if (r.package.isEmpty())
                m_owners.insert(r.key(), r.owner);
        for (const Package& p : m_schema.packages)
            m_owners.insert(GraphKey(ObjectKind::Package, p.name), p.owner);
        for (const Sequence& s : m_schema.sequences)
            m_owners.insert(GraphKey(ObjectKind::Sequence, s.name), s.owner);
        for (const DbException& e : m_schema.exceptions)
            m_owners.insert(GraphKey(ObjectKind::Exception, e.name), e.owner);
        for (const Role& r : m_schema.roles)
            m_owners.insert(GraphKey(ObjectKind::Role, r.name), r.owner);
    }

    // What someone granted to someone on the user objects read, and rights to create,
    // alter and drop kinds of objects; the rights Firebird gives an owner on his own
    // objects are not grants and are left out.
    void readPrivileges()
    {
        // Owners are collected first, after every other read, because the filter below drops rows
        // whose object has no owner entry. In a read of named tables only tables have entries, so
        // only their privileges survive.
        collectOwners();
        // Usage of fields (object type 9): only the owners' own rights on domains and on
        // the field sources Firebird makes, never read as grants; half the rows of a
        // large catalogue.
        Query q = query(QStringLiteral("SELECT RDB$USER, RDB$USER_TYPE, RDB$GRANTOR, RDB$PRIVILEGE, RDB$GRANT_OPTION, "
                                       "RDB$RELATION_NAME, RDB$FIELD_NAME, RDB$OBJECT_TYPE FROM RDB$USER_PRIVILEGES "
                                       "WHERE RDB$GRANTOR IS NOT NULL AND RDB$OBJECT_TYPE <> 9 AND %1 "
                                       "ORDER BY RDB$RELATION_NAME, RDB$PRIVILEGE, RDB$USER, RDB$FIELD_NAME")
                            .arg(filter("RDB$RELATION_NAME")));
        runAll(q, [&](fb::Statement& st) {
            Privilege p;
            p.user = Text(st, 0);
            p.userType = static_cast<CatalogueType>(Number(st, 1));
            p.grantor = Text(st, 2);
            const QString letter = Text(st, 3);
            // A privilege is one letter; an empty value becomes a null QChar.
            p.privilege = letter.isEmpty() ? QChar() : letter.at(0);
            p.grantOption = Number(st, 4);
            p.object = Text(st, 5);
            p.field = Text(st, 6);
            p.objectType = static_cast<CatalogueType>(Number(st, 7));
            // Memberships (letter M) are kept only in a whole read, and only for roles that were
            // read or for RDB$ADMIN.
            if (p.privilege == QLatin1Char('M')) {
                // Membership of a user role, or of the administrators' role.
                if (!m_whole || (!m_owners.contains(GraphKey(ObjectKind::Role, p.object)) && p.object != QLatin1String("RDB$ADMIN")))
                    return;
            } else if (p.object.startsWith(QLatin1String("SQL$"))) {
                // Objects named SQL$... stand for rights over kinds of objects. Their rows are
                // kept only in a whole read, and only for the letters C, L and O.
                if (!m_whole || !QStringLiteral("CLO").contains(p.privilege))
                    return;
            } else {
                const auto owner = m_owners.constFind(OwnerKey(p.object, p.objectType));
                if (owner == m_owners.cend())
                    return; // an object of the system, or one not read
                // This drops a user's own rights on what that user owns, granted by that same
                // user. If U owns table T, the row granting T to U by U goes, while a grant by U
                // to another user stays.
                if (p.userType == CatalogueType::User && p.user == *owner && p.grantor == p.user)
                    return;
            }
            m_schema.privileges << p;
        });
    }

    void finish()
    {
        // Constraint and index columns are attached only now, after readSegments. The hash maps
        // each constraint's index to that constraint, so the index can record which constraint
        // made it.
        for (Table& t : m_schema.tables) {
            QHash<QString, QString> owners;
            for (Constraint& c : t.constraints) {
                if (!c.index.isEmpty()) {
                    c.columns = m_segments.value(c.index);
                    owners.insert(c.index, c.name);
                }
                if (!c.refIndex.isEmpty())
                    c.refColumns = m_segments.value(c.refIndex);
            }
            // Keys and checks were appended in two separate passes, so the combined list is sorted
            // by name here.
            std::sort(t.constraints.begin(), t.constraints.end(),
                      [](const Constraint& a, const Constraint& b) { return a.name < b.name; });
            for (Index& i : t.indexes) {
                i.columns = m_segments.value(i.name);
                i.constraint = owners.value(i.name);
            }
        }
        // This is called once every list has its final content and order.
        m_schema.index();
    }

    fb::Connection* m_connection;
    fb::Transaction* m_transaction;
    const bool m_whole;
    const bool m_byTable;
    const QSet<QString> m_wanted;
    QList<QVariant> m_runs;
    Schema m_schema;
    // Maps a name to its position in the sorted tables list; filled by readRelations and read by
    // tableOf.
    QHash<QString, qsizetype> m_tableAt;
    QHash<QString, qsizetype> m_viewAt;
    QHash<QString, qsizetype> m_routineAt;
    // Maps an index name to its field names in segment order; filled by readSegments and read by
    // finish().
    QHash<QString, QStringList> m_segments;
    // Maps a field source to its (lower, upper) bounds, one pair per dimension, in order.
    QHash<QString, QList<QPair<int, int>>> m_bounds;
    QSet<QString> m_checkTriggers;
    QHash<QString, QString> m_owners; // "R:name", "P:name", ... -> owner
};

} // namespace

Schema LoadSchema(fb::Connection* connection, const QStringList& tableNames, fb::Transaction* transaction)
{
    // An empty list of names reads the whole schema; a null transaction uses the connection's
    // default one.
    return Reader(connection, transaction, tableNames).read();
}

void PrepareCatalogueReading(fb::Connection& connection, const QString& database, const QString& user,
                             const QString& password)
{
    // This only sets parameters and opens nothing. The connection is made read-only and asks for
    // UNICODE_FSS text.
    connection.setDatabaseName(database);
    connection.setParam(fb::Connection::UserNameParam, user);
    connection.setParam(fb::Connection::PasswordParam, password);
    connection.setReadOnly(true);
    connection.setCharacterSet(QByteArrayLiteral("UNICODE_FSS"));
}

void ReadSequenceValues(fb::Connection* connection, Schema& schema, fb::Transaction* transaction)
{
    fb::Transaction* tr = transaction ? transaction : connection->defaultTransaction();
    // Where each value goes: a sequence, or an identity column's.
    QList<qint64*> targets;
    // names, targets and flags stay parallel: entry i of each belongs to the same sequence or
    // column. The pointers point into schema's lists, which this function does not resize.
    QList<bool*> flags;
    QStringList names;
    for (Sequence& s : schema.sequences) {
        names << s.name;
        targets << &s.currentValue;
        flags << &s.hasCurrentValue;
    }
    // Only table columns that are identities and have a known sequence name are read.
    for (Table& t : schema.tables)
        for (Column& c : t.columns)
            if (c.identity && !c.identitySequence.isEmpty()) {
                names << c.identitySequence;
                targets << &c.currentValue;
                flags << &c.hasCurrentValue;
            }
    // GEN_ID(S, 0) reads without stepping; many in one row keep the round trips few.
    constexpr qsizetype kPerStatement = 200;
    // Names go 200 to a statement. For example, 450 names give three SELECTs, for 0–199, 200–399
    // and 400–449, and column i - from holds value i.
    for (qsizetype from = 0; from < names.size(); from += kPerStatement) {
        const qsizetype to = std::min(names.size(), from + kPerStatement);
        QStringList columns;
        for (qsizetype i = from; i < to; ++i)
            columns << QStringLiteral("GEN_ID(%1, 0)").arg(fb::QuoteName(names[i]));
        // Each batch prepares a new statement because its column list differs.
        fb::Statement st(connection, tr);
        st.prepare(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM RDB$DATABASE"));
        st.execute();
        // If no row comes back, that batch's values and flags stay as they were.
        if (st.fetch())
            for (qsizetype i = from; i < to; ++i) {
                *targets[i] = st.value(static_cast<int>(i - from)).toLongLong();
                *flags[i] = true;
            }
        st.closeCursor();
    }
}

} // namespace ddl
