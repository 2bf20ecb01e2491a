/*
 * Turns the user part of a Firebird database's system catalogue into sorted text lines that can be
 * compared between databases. CatalogueSnapshot runs every query of Sources in one snapshot
 * transaction and keeps the rows in memory. MadeUpNames then works out what each engine-generated
 * name stands for (RDB$n fields, identity sequences, INTEG_n constraints, RDB$PRIMARYn,
 * RDB$FOREIGNn and RDB$n indexes, system triggers). FormatRow writes each row as "TABLE:
 * COLUMN=value|...", with those names replaced by their descriptions, and the lines are sorted.
 * Split compares two snapshots as multisets, which FirstSnapshotDifference and
 * DescribeSnapshotDifference use to report differences.
 */
#include "CatalogueSnapshot.h"

#include "TestSupport.h"
#include "platform/fb/FbNumeric.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/FbTransaction.h"
#include "platform/fb/SqlNames.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <utility>

namespace testsupport {

namespace {

// The kinds of names Firebird makes up, each counted apart (RDB$5 may be a field, an
// index and a sequence at once).
enum class Space { None, Field, Index, Constraint, Trigger, Generator, Count };

// Object types as RDB$DEPENDENCIES and RDB$USER_PRIVILEGES write them.
Space SpaceOfObjectType(int type)
{
    // Any type not listed, 0 included, gives None, so the name is printed as stored. The
    // check-constraint query writes 0 or 2 to choose between a column and a trigger.
    switch (type) {
    case 2: return Space::Trigger;
    case 3: // computed column
    case 4: // domain check
    case 9: return Space::Field;
    case 6: // expression index
    case 10: return Space::Index;
    case 14: return Space::Generator;
    default: return Space::None;
    }
}

// Where a catalogue table holds a name that may be made up: a column and its
// space, or the column that holds the object type deciding the space.
struct NameColumn {
    const char* column;
    Space space;
    // When set, the space comes from SpaceOfObjectType of this column's value in the same row, and
    // space is not used.
    const char* typeColumn = nullptr;
};

struct Source {
    // Key of the table's rows in the catalogue hash, and the prefix of every line printed for
    // them.
    const char* table;
    const char* sql;
    // The columns whose values may be made-up names, each with the space to look them up in.
    std::vector<NameColumn> names;
};

// A user object, or a system one that carries a user's comment.
#define USER_ROW(a) "(COALESCE(" a ".RDB$SYSTEM_FLAG, 0) <> 1 OR " a ".RDB$DESCRIPTION IS NOT NULL)"
// Unlike USER_ROW, a description does not let a system row through. Child tables use it on their
// joined parent, so their rows follow the parent object.
#define USER_OBJECT(a) "COALESCE(" a ".RDB$SYSTEM_FLAG, 0) <> 1"
// A collation id of a character set, by name.
#define COLLATION(cs, id)                                                                                      \
    "(SELECT CO.RDB$COLLATION_NAME FROM RDB$COLLATIONS CO WHERE CO.RDB$CHARACTER_SET_ID = " cs                \
    " AND CO.RDB$COLLATION_ID = " id ")"
// CHARSET and COLLATION put names where the catalogue stores numeric ids, so lines show names
// rather than ids.
#define CHARSET(id) "(SELECT CS.RDB$CHARACTER_SET_NAME FROM RDB$CHARACTER_SETS CS WHERE CS.RDB$CHARACTER_SET_ID = " id ")"

// Columns whose alias starts with "_" are read but not shown.
const std::vector<Source>& Sources()
{
    // Built once, on first use. The RDB$RELATION_FIELDS query renumbers positions densely from 0,
    // breaking ties by field name: columns at positions 0, 3 and 7 print as 0, 1 and 2. The
    // check-constraint query's hidden type column is 0 for a NOT NULL and 2 otherwise, which
    // SpaceOfObjectType reads as None or Trigger. RDB$VIEW_RELATIONS and RDB$DEPENDENCIES are read
    // without any filter.
    static const std::vector<Source> sources = {
        {"RDB$DATABASE", "SELECT D.RDB$CHARACTER_SET_NAME, D.RDB$LINGER, D.RDB$DESCRIPTION FROM RDB$DATABASE D", {}},
        {"RDB$CHARACTER_SETS",
         "SELECT S.RDB$CHARACTER_SET_NAME, S.RDB$DEFAULT_COLLATE_NAME, S.RDB$SYSTEM_FLAG, S.RDB$OWNER_NAME, "
         "S.RDB$DESCRIPTION FROM RDB$CHARACTER_SETS S WHERE " USER_ROW("S")
         " OR S.RDB$DEFAULT_COLLATE_NAME IS DISTINCT FROM S.RDB$CHARACTER_SET_NAME",
         {}},
        {"RDB$COLLATIONS",
         "SELECT C.RDB$COLLATION_NAME, " CHARSET("C.RDB$CHARACTER_SET_ID") " AS RDB$CHARACTER_SET_ID, "
         "C.RDB$BASE_COLLATION_NAME, C.RDB$COLLATION_ATTRIBUTES, C.RDB$SPECIFIC_ATTRIBUTES, C.RDB$FUNCTION_NAME, "
         "C.RDB$SYSTEM_FLAG, C.RDB$OWNER_NAME, C.RDB$DESCRIPTION FROM RDB$COLLATIONS C WHERE " USER_ROW("C"),
         {}},
        {"RDB$FIELDS",
         "SELECT F.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, "
         "F.RDB$FIELD_PRECISION, F.RDB$CHARACTER_LENGTH, F.RDB$SEGMENT_LENGTH, "
         CHARSET("F.RDB$CHARACTER_SET_ID") " AS RDB$CHARACTER_SET_ID, "
         COLLATION("F.RDB$CHARACTER_SET_ID", "F.RDB$COLLATION_ID") " AS RDB$COLLATION_ID, "
         "F.RDB$DIMENSIONS, F.RDB$NULL_FLAG, F.RDB$DEFAULT_SOURCE, F.RDB$VALIDATION_SOURCE, F.RDB$COMPUTED_SOURCE, "
         "F.RDB$MISSING_SOURCE, F.RDB$EXTERNAL_TYPE, F.RDB$EXTERNAL_LENGTH, F.RDB$EXTERNAL_SCALE, F.RDB$QUERY_NAME, "
         "F.RDB$QUERY_HEADER, F.RDB$EDIT_STRING, F.RDB$SYSTEM_FLAG, F.RDB$OWNER_NAME, F.RDB$DESCRIPTION "
         "FROM RDB$FIELDS F WHERE " USER_ROW("F"),
         {{"RDB$FIELD_NAME", Space::Field}}},
        {"RDB$FIELD_DIMENSIONS",
         "SELECT D.RDB$FIELD_NAME, D.RDB$DIMENSION, D.RDB$LOWER_BOUND, D.RDB$UPPER_BOUND FROM RDB$FIELD_DIMENSIONS D "
         "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = D.RDB$FIELD_NAME WHERE " USER_OBJECT("F"),
         {{"RDB$FIELD_NAME", Space::Field}}},
        {"RDB$RELATIONS",
         "SELECT R.RDB$RELATION_NAME, R.RDB$RELATION_TYPE, R.RDB$VIEW_SOURCE, R.RDB$EXTERNAL_FILE, R.RDB$FLAGS, "
         "R.RDB$DBKEY_LENGTH, R.RDB$SYSTEM_FLAG, R.RDB$OWNER_NAME, R.RDB$DESCRIPTION FROM RDB$RELATIONS R WHERE "
         USER_ROW("R"),
         {}},
        // Positions ranked over all columns of a relation before the filter.
        {"RDB$RELATION_FIELDS",
         "SELECT * FROM (SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, "
         "ROW_NUMBER() OVER (PARTITION BY RF.RDB$RELATION_NAME ORDER BY RF.RDB$FIELD_POSITION, RF.RDB$FIELD_NAME) - 1 "
         "AS RDB$FIELD_POSITION, RF.RDB$FIELD_SOURCE, RF.RDB$BASE_FIELD, RF.RDB$VIEW_CONTEXT, RF.RDB$NULL_FLAG, "
         "RF.RDB$DEFAULT_SOURCE, "
         COLLATION("F.RDB$CHARACTER_SET_ID", "RF.RDB$COLLATION_ID") " AS RDB$COLLATION_ID, "
         "RF.RDB$GENERATOR_NAME, RF.RDB$IDENTITY_TYPE, RF.RDB$UPDATE_FLAG, RF.RDB$QUERY_NAME, RF.RDB$QUERY_HEADER, "
         "RF.RDB$EDIT_STRING, RF.RDB$COMPLEX_NAME, RF.RDB$SYSTEM_FLAG, RF.RDB$DESCRIPTION "
         "FROM RDB$RELATION_FIELDS RF LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE) X WHERE "
         USER_ROW("X"),
         {{"RDB$FIELD_SOURCE", Space::Field}, {"RDB$GENERATOR_NAME", Space::Generator}}},
        {"RDB$INDICES",
         "SELECT I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_TYPE, I.RDB$INDEX_INACTIVE, "
         "I.RDB$SEGMENT_COUNT, I.RDB$FOREIGN_KEY, I.RDB$EXPRESSION_SOURCE, I.RDB$SYSTEM_FLAG, I.RDB$DESCRIPTION "
         "FROM RDB$INDICES I WHERE " USER_ROW("I"),
         {{"RDB$INDEX_NAME", Space::Index}, {"RDB$FOREIGN_KEY", Space::Index}}},
        {"RDB$INDEX_SEGMENTS",
         "SELECT S.RDB$INDEX_NAME, S.RDB$FIELD_POSITION, S.RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS S "
         "JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = S.RDB$INDEX_NAME WHERE " USER_OBJECT("I"),
         {{"RDB$INDEX_NAME", Space::Index}}},
        {"RDB$RELATION_CONSTRAINTS",
         "SELECT RC.RDB$CONSTRAINT_NAME, RC.RDB$CONSTRAINT_TYPE, RC.RDB$RELATION_NAME, RC.RDB$INDEX_NAME, "
         "RC.RDB$DEFERRABLE, RC.RDB$INITIALLY_DEFERRED FROM RDB$RELATION_CONSTRAINTS RC "
         "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RC.RDB$RELATION_NAME WHERE " USER_OBJECT("R"),
         {{"RDB$CONSTRAINT_NAME", Space::Constraint}, {"RDB$INDEX_NAME", Space::Index}}},
        {"RDB$REF_CONSTRAINTS",
         "SELECT F.RDB$CONSTRAINT_NAME, F.RDB$CONST_NAME_UQ, F.RDB$MATCH_OPTION, F.RDB$UPDATE_RULE, "
         "F.RDB$DELETE_RULE FROM RDB$REF_CONSTRAINTS F "
         "JOIN RDB$RELATION_CONSTRAINTS RC ON RC.RDB$CONSTRAINT_NAME = F.RDB$CONSTRAINT_NAME "
         "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RC.RDB$RELATION_NAME WHERE " USER_OBJECT("R"),
         {{"RDB$CONSTRAINT_NAME", Space::Constraint}, {"RDB$CONST_NAME_UQ", Space::Constraint}}},
        // A NOT NULL constraint names its column where the others name their triggers.
        {"RDB$CHECK_CONSTRAINTS",
         "SELECT C.RDB$CONSTRAINT_NAME, C.RDB$TRIGGER_NAME, "
         "CASE WHEN RC.RDB$CONSTRAINT_TYPE = 'NOT NULL' THEN 0 ELSE 2 END AS \"_TRIGGER_NAME_TYPE\" "
         "FROM RDB$CHECK_CONSTRAINTS C "
         "JOIN RDB$RELATION_CONSTRAINTS RC ON RC.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
         "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RC.RDB$RELATION_NAME WHERE " USER_OBJECT("R"),
         {{"RDB$CONSTRAINT_NAME", Space::Constraint}, {"RDB$TRIGGER_NAME", Space::None, "_TRIGGER_NAME_TYPE"}}},
        {"RDB$TRIGGERS",
         "SELECT T.RDB$TRIGGER_NAME, T.RDB$RELATION_NAME, T.RDB$TRIGGER_TYPE, T.RDB$TRIGGER_SEQUENCE, "
         "T.RDB$TRIGGER_INACTIVE, T.RDB$TRIGGER_SOURCE, T.RDB$ENGINE_NAME, T.RDB$ENTRYPOINT, T.RDB$FLAGS, "
         "T.RDB$SYSTEM_FLAG, T.RDB$DESCRIPTION FROM RDB$TRIGGERS T WHERE " USER_ROW("T"),
         {{"RDB$TRIGGER_NAME", Space::Trigger}}},
        {"RDB$TRIGGER_MESSAGES",
         "SELECT M.RDB$TRIGGER_NAME, M.RDB$MESSAGE_NUMBER, M.RDB$MESSAGE FROM RDB$TRIGGER_MESSAGES M "
         "JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = M.RDB$TRIGGER_NAME WHERE " USER_OBJECT("T"),
         {{"RDB$TRIGGER_NAME", Space::Trigger}}},
        {"RDB$PROCEDURES",
         "SELECT P.RDB$PROCEDURE_NAME, P.RDB$PACKAGE_NAME, P.RDB$PROCEDURE_TYPE, P.RDB$PROCEDURE_INPUTS, "
         "P.RDB$PROCEDURE_OUTPUTS, P.RDB$PROCEDURE_SOURCE, P.RDB$ENGINE_NAME, P.RDB$ENTRYPOINT, P.RDB$PRIVATE_FLAG, "
         "P.RDB$SYSTEM_FLAG, P.RDB$OWNER_NAME, P.RDB$DESCRIPTION FROM RDB$PROCEDURES P WHERE " USER_ROW("P"),
         {}},
        {"RDB$PROCEDURE_PARAMETERS",
         "SELECT P.RDB$PROCEDURE_NAME, P.RDB$PACKAGE_NAME, P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER, "
         "P.RDB$PARAMETER_NAME, P.RDB$FIELD_SOURCE, P.RDB$PARAMETER_MECHANISM, P.RDB$RELATION_NAME, P.RDB$FIELD_NAME, "
         "P.RDB$NULL_FLAG, P.RDB$DEFAULT_SOURCE, "
         COLLATION("F.RDB$CHARACTER_SET_ID", "P.RDB$COLLATION_ID") " AS RDB$COLLATION_ID, "
         "P.RDB$SYSTEM_FLAG, P.RDB$DESCRIPTION FROM RDB$PROCEDURE_PARAMETERS P "
         "LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE WHERE " USER_ROW("P"),
         {{"RDB$FIELD_SOURCE", Space::Field}}},
        {"RDB$FUNCTIONS",
         "SELECT FN.RDB$FUNCTION_NAME, FN.RDB$PACKAGE_NAME, FN.RDB$FUNCTION_TYPE, FN.RDB$RETURN_ARGUMENT, "
         "FN.RDB$FUNCTION_SOURCE, FN.RDB$MODULE_NAME, FN.RDB$ENTRYPOINT, FN.RDB$ENGINE_NAME, FN.RDB$QUERY_NAME, "
         "FN.RDB$PRIVATE_FLAG, FN.RDB$LEGACY_FLAG, FN.RDB$DETERMINISTIC_FLAG, FN.RDB$SYSTEM_FLAG, FN.RDB$OWNER_NAME, "
         "FN.RDB$DESCRIPTION FROM RDB$FUNCTIONS FN WHERE " USER_ROW("FN"),
         {}},
        {"RDB$FUNCTION_ARGUMENTS",
         "SELECT A.RDB$FUNCTION_NAME, A.RDB$PACKAGE_NAME, A.RDB$ARGUMENT_POSITION, A.RDB$ARGUMENT_NAME, "
         "A.RDB$FIELD_SOURCE, A.RDB$MECHANISM, A.RDB$ARGUMENT_MECHANISM, A.RDB$FIELD_TYPE, A.RDB$FIELD_SUB_TYPE, "
         "A.RDB$FIELD_LENGTH, A.RDB$FIELD_SCALE, A.RDB$FIELD_PRECISION, A.RDB$CHARACTER_LENGTH, "
         CHARSET("A.RDB$CHARACTER_SET_ID") " AS RDB$CHARACTER_SET_ID, "
         COLLATION("COALESCE(A.RDB$CHARACTER_SET_ID, F.RDB$CHARACTER_SET_ID)", "A.RDB$COLLATION_ID")
         " AS RDB$COLLATION_ID, A.RDB$RELATION_NAME, A.RDB$FIELD_NAME, A.RDB$NULL_FLAG, A.RDB$DEFAULT_SOURCE, "
         "A.RDB$SYSTEM_FLAG, A.RDB$DESCRIPTION FROM RDB$FUNCTION_ARGUMENTS A "
         "LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = A.RDB$FIELD_SOURCE WHERE " USER_ROW("A"),
         {{"RDB$FIELD_SOURCE", Space::Field}}},
        {"RDB$PACKAGES",
         "SELECT P.RDB$PACKAGE_NAME, P.RDB$PACKAGE_HEADER_SOURCE, P.RDB$PACKAGE_BODY_SOURCE, P.RDB$VALID_BODY_FLAG, "
         "P.RDB$SYSTEM_FLAG, P.RDB$OWNER_NAME, P.RDB$DESCRIPTION FROM RDB$PACKAGES P WHERE " USER_ROW("P"),
         {}},
        {"RDB$GENERATORS",
         "SELECT G.RDB$GENERATOR_NAME, G.RDB$INITIAL_VALUE, G.RDB$GENERATOR_INCREMENT, G.RDB$SYSTEM_FLAG, "
         "G.RDB$OWNER_NAME, G.RDB$DESCRIPTION FROM RDB$GENERATORS G WHERE " USER_ROW("G"),
         {{"RDB$GENERATOR_NAME", Space::Generator}}},
        {"RDB$EXCEPTIONS",
         "SELECT E.RDB$EXCEPTION_NAME, E.RDB$MESSAGE, E.RDB$SYSTEM_FLAG, E.RDB$OWNER_NAME, E.RDB$DESCRIPTION "
         "FROM RDB$EXCEPTIONS E WHERE " USER_ROW("E"),
         {}},
        {"RDB$ROLES",
         "SELECT R.RDB$ROLE_NAME, R.RDB$SYSTEM_FLAG, R.RDB$OWNER_NAME, R.RDB$DESCRIPTION FROM RDB$ROLES R WHERE "
         USER_ROW("R"),
         {}},
        {"RDB$FILTERS",
         "SELECT F.RDB$FUNCTION_NAME, F.RDB$INPUT_SUB_TYPE, F.RDB$OUTPUT_SUB_TYPE, F.RDB$MODULE_NAME, "
         "F.RDB$ENTRYPOINT, F.RDB$SYSTEM_FLAG, F.RDB$OWNER_NAME, F.RDB$DESCRIPTION FROM RDB$FILTERS F WHERE "
         USER_ROW("F"),
         {}},
        {"RDB$VIEW_RELATIONS",
         "SELECT V.RDB$VIEW_NAME, V.RDB$VIEW_CONTEXT, V.RDB$CONTEXT_NAME, V.RDB$CONTEXT_TYPE, V.RDB$RELATION_NAME, "
         "V.RDB$PACKAGE_NAME FROM RDB$VIEW_RELATIONS V",
         {}},
        {"RDB$DEPENDENCIES",
         "SELECT D.RDB$DEPENDENT_NAME, D.RDB$DEPENDENT_TYPE, D.RDB$DEPENDED_ON_NAME, D.RDB$DEPENDED_ON_TYPE, "
         "D.RDB$FIELD_NAME, D.RDB$PACKAGE_NAME FROM RDB$DEPENDENCIES D",
         {{"RDB$DEPENDENT_NAME", Space::None, "RDB$DEPENDENT_TYPE"},
          {"RDB$DEPENDED_ON_NAME", Space::None, "RDB$DEPENDED_ON_TYPE"}}},
        // The engine's own privileges have no grantor. Dropping a table leaves its
        // owner's privileges on the column domains and identity sequence it made up
        // behind: privileges on fields and sequences that no longer exist are left out.
        {"RDB$USER_PRIVILEGES",
         "SELECT U.RDB$RELATION_NAME, U.RDB$OBJECT_TYPE, U.RDB$FIELD_NAME, U.RDB$PRIVILEGE, U.RDB$USER, "
         "U.RDB$USER_TYPE, U.RDB$GRANT_OPTION, U.RDB$GRANTOR FROM RDB$USER_PRIVILEGES U "
         "WHERE U.RDB$GRANTOR IS NOT NULL AND (U.RDB$OBJECT_TYPE NOT IN (9, 14) "
         "OR EXISTS (SELECT 1 FROM RDB$FIELDS X WHERE U.RDB$OBJECT_TYPE = 9 AND X.RDB$FIELD_NAME = U.RDB$RELATION_NAME) "
         "OR EXISTS (SELECT 1 FROM RDB$GENERATORS X WHERE U.RDB$OBJECT_TYPE = 14 "
         "AND X.RDB$GENERATOR_NAME = U.RDB$RELATION_NAME))",
         {{"RDB$RELATION_NAME", Space::None, "RDB$OBJECT_TYPE"}, {"RDB$USER", Space::None, "RDB$USER_TYPE"}}},
    };
    // The vector lives for the whole program, so CatalogueSnapshot's two passes over it see the
    // same order.
    return sources;
}

#undef USER_ROW
#undef USER_OBJECT
#undef COLLATION
#undef CHARSET

// One fetched row: names and values in parallel, in select-list order, with each row carrying its
// own copy of the names.
struct Row {
    QStringList names;
    QVariantList values;
    QVariant value(const QString& name) const
    {
        // Linear search by name. A column the query does not have reads as an invalid QVariant,
        // the same as a NULL value.
        const int i = names.indexOf(name);
        return i < 0 ? QVariant() : values.at(i);
    }
    QString text(const QString& name) const { return value(name).toString(); }
    // True both for a NULL and for a column the row does not have.
    bool isNull(const QString& name) const { return !value(name).isValid(); }
};

using Rows = QList<Row>;

Rows Read(fb::Connection& connection, fb::Transaction& transaction, const QString& sql)
{
    // Bound to the caller's transaction, so every source is read in the same snapshot.
    fb::Statement st(&connection, &transaction);
    st.prepare(sql, false);
    st.execute();
    Rows rows;
    while (st.fetch()) {
        Row row;
        for (int i = 0; i < st.columnCount(); ++i) {
            // Names come from the statement's column metadata, so aliases such as
            // _TRIGGER_NAME_TYPE, or RDB$CHARACTER_SET_ID holding a name, become the row's column
            // names.
            row.names << st.column(i).name;
            row.values << st.value(i);
        }
        rows << row;
    }
    st.closeCursor();
    return rows;
}

// What made-up names stand for, per space.
class MadeUpNames {
public:
    // Keeps a reference to the catalogue, and m_constraints points into its rows, so the hash must
    // outlive this object and stay unchanged while it is in use.
    explicit MadeUpNames(const QHash<QString, Rows>& catalogue) : m_catalogue(catalogue)
    {
        // Indexed once: a catalogue of thousands of tables is looked up row by row.
        for (const Row& s : rows("RDB$INDEX_SEGMENTS"))
            m_segments[s.text(QStringLiteral("RDB$INDEX_NAME"))].insert(s.value(QStringLiteral("RDB$FIELD_POSITION")).toInt(),
                                                                         fb::QuoteName(s.text(QStringLiteral("RDB$FIELD_NAME"))));
        // Constraints by name, and, for those with an index, the constraint each index serves.
        for (const Row& c : rows("RDB$RELATION_CONSTRAINTS")) {
            m_constraints.insert(c.text(QStringLiteral("RDB$CONSTRAINT_NAME")), &c);
            if (!c.isNull(QStringLiteral("RDB$INDEX_NAME")))
                m_constraintOfIndex.insert(c.text(QStringLiteral("RDB$INDEX_NAME")), c.text(QStringLiteral("RDB$CONSTRAINT_NAME")));
        }
        for (const Row& cc : rows("RDB$CHECK_CONSTRAINTS")) {
            m_checks.insert(cc.text(QStringLiteral("RDB$CONSTRAINT_NAME")), cc.text(QStringLiteral("RDB$TRIGGER_NAME")));
            // Only check triggers (type 2) lead back to their constraint; the rows of a NOT NULL
            // hold a column name there instead.
            if (cc.value(QStringLiteral("_TRIGGER_NAME_TYPE")).toInt() == 2)
                m_constraintOfTrigger.insert(cc.text(QStringLiteral("RDB$TRIGGER_NAME")), cc.text(QStringLiteral("RDB$CONSTRAINT_NAME")));
        }
        for (const Row& t : rows("RDB$TRIGGERS"))
            m_triggerSources.insert(t.text(QStringLiteral("RDB$TRIGGER_NAME")), t.text(QStringLiteral("RDB$TRIGGER_SOURCE")));
        for (const Row& ref : rows("RDB$REF_CONSTRAINTS"))
            m_referenced.insert(ref.text(QStringLiteral("RDB$CONSTRAINT_NAME")), ref.text(QStringLiteral("RDB$CONST_NAME_UQ")));

        // Runs only once the lookups above are filled. describeIndexes and describeTriggers label
        // constraints through constraintLabel, which reads the constraint descriptions, so
        // describeConstraints must run before them.
        describeFields();
        describeGenerators();
        describeConstraints();
        describeIndexes();
        describeTriggers();
    }

    // The description of a made-up name, or an empty string for a name someone chose.
    QString describe(Space space, const QString& name) const
    {
        // Empty for the None space and for any name the space has no entry for. Descriptions carry
        // the < > that set adds.
        return space == Space::None ? QString() : m_names[static_cast<size_t>(space)].value(name);
    }

private:
    const Rows& rows(const char* table) const
    {
        // A table missing from the catalogue gives this empty list, so the describe steps simply
        // make no passes over it.
        static const Rows none;
        const auto it = m_catalogue.constFind(QLatin1String(table));
        return it == m_catalogue.constEnd() ? none : *it;
    }
    void set(Space space, const QString& name, const QString& description)
    {
        // Wraps the description in < >. Setting the same space and name again replaces the earlier
        // description.
        m_names[static_cast<size_t>(space)].insert(name, QLatin1Char('<') + description + QLatin1Char('>'));
    }
    static QString Qualified(const QString& a, const QString& b) { return fb::QuoteName(a) + QLatin1Char('.') + fb::QuoteName(b); }

    // Columns of an index, in order.
    QString indexColumns(const QString& index) const
    {
        // QMap returns segments in ascending position order: segments 1→B and 0→A give "(A,B)"
        // with each name passed through QuoteName. An unknown index gives "()".
        return QLatin1Char('(') + QStringList(m_segments.value(index).values()).join(QLatin1Char(',')) + QLatin1Char(')');
    }

    // A constraint as its made-up name's description, or by the name it was given.
    QString constraintLabel(const QString& name) const
    {
        const QString made = describe(Space::Constraint, name);
        // Strips the < > added by set. A constraint with a chosen name is shown as "constraint "
        // followed by its quoted name.
        return made.isEmpty() ? QStringLiteral("constraint ") + fb::QuoteName(name) : made.mid(1, made.size() - 2);
    }

    // RDB$n field sources. Several owners may share one: a view column taken from a
    // table column, a procedure's output or another view's expression uses its
    // source's field, and so does a parameter declared TYPE OF COLUMN. The owner is
    // the table column or view expression (no view context), else the parameter or
    // argument declared with its own type, else the first of the others.
    void describeFields()
    {
        // Only sources of the form RDB$ followed by digits are described; named domains print as
        // they are.
        static const QRegularExpression madeUp(QStringLiteral("^RDB\\$\\d+$"));
        QHash<QString, std::pair<int, QString>> owners;
        // Keeps the smallest (rank, description) pair, with ties decided by description text, so
        // the read order does not matter. For example, RDB$7 used by table column T.A (rank 0) and
        // by view column V.A (rank 2) becomes "<column T.A>".
        const auto own = [&](const QString& source, int rank, const QString& d) {
            if (!madeUp.match(source).hasMatch())
                return;
            const auto it = owners.constFind(source);
            if (it == owners.constEnd() || std::make_pair(rank, d) < *it)
                owners.insert(source, {rank, d});
        };
        // Prefixes the quoted package name when there is one.
        const auto routine = [](const Row& r, const char* nameColumn) {
            const QString package = r.text(QStringLiteral("RDB$PACKAGE_NAME"));
            const QString name = fb::QuoteName(r.text(QLatin1String(nameColumn)));
            return package.isEmpty() ? name : fb::QuoteName(package) + QLatin1Char('.') + name;
        };
        // Rank 0 when there is no view context (a table column or view expression), else 2.
        for (const Row& f : rows("RDB$RELATION_FIELDS"))
            own(f.text(QStringLiteral("RDB$FIELD_SOURCE")), f.isNull(QStringLiteral("RDB$VIEW_CONTEXT")) ? 0 : 2,
                QStringLiteral("column ") + Qualified(f.text(QStringLiteral("RDB$RELATION_NAME")), f.text(QStringLiteral("RDB$FIELD_NAME"))));
        // Rank 1 when no relation name is set (a type of its own), 2 otherwise. A parameter type
        // of 0 reads as input, any other value as output.
        for (const Row& p : rows("RDB$PROCEDURE_PARAMETERS"))
            own(p.text(QStringLiteral("RDB$FIELD_SOURCE")), p.isNull(QStringLiteral("RDB$RELATION_NAME")) ? 1 : 2,
                (p.value(QStringLiteral("RDB$PARAMETER_TYPE")).toInt() == 0 ? QStringLiteral("input ") : QStringLiteral("output "))
                    + QStringLiteral("parameter ") + routine(p, "RDB$PROCEDURE_NAME") + QLatin1Char('.')
                    + fb::QuoteName(p.text(QStringLiteral("RDB$PARAMETER_NAME"))));
        // An argument without a name is described as the function's result.
        for (const Row& a : rows("RDB$FUNCTION_ARGUMENTS"))
            own(a.text(QStringLiteral("RDB$FIELD_SOURCE")), a.isNull(QStringLiteral("RDB$RELATION_NAME")) ? 1 : 2,
                a.isNull(QStringLiteral("RDB$ARGUMENT_NAME"))
                    ? QStringLiteral("result of ") + routine(a, "RDB$FUNCTION_NAME")
                    : QStringLiteral("argument ") + routine(a, "RDB$FUNCTION_NAME") + QLatin1Char('.')
                          + fb::QuoteName(a.text(QStringLiteral("RDB$ARGUMENT_NAME"))));
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            set(Space::Field, it.key(), it.value().second);
    }

    // Identity sequences (system flag 6) by their column.
    void describeGenerators()
    {
        // Identity sequences whose name no relation field refers to are never described and print
        // as stored.
        QSet<QString> identities;
        for (const Row& g : rows("RDB$GENERATORS"))
            if (g.value(QStringLiteral("RDB$SYSTEM_FLAG")).toInt() == 6)
                identities.insert(g.text(QStringLiteral("RDB$GENERATOR_NAME")));
        for (const Row& f : rows("RDB$RELATION_FIELDS")) {
            const QString generator = f.text(QStringLiteral("RDB$GENERATOR_NAME"));
            if (identities.contains(generator))
                set(Space::Generator, generator,
                    QStringLiteral("identity of ") + Qualified(f.text(QStringLiteral("RDB$RELATION_NAME")), f.text(QStringLiteral("RDB$FIELD_NAME"))));
        }
    }

    // INTEG_n by kind, table and columns; a check by its condition; a foreign key
    // with the table and columns it refers to.
    void describeConstraints()
    {
        // Only INTEG_ followed by digits; constraints with chosen names print by name.
        static const QRegularExpression madeUp(QStringLiteral("^INTEG_\\d+$"));
        for (const Row& c : rows("RDB$RELATION_CONSTRAINTS")) {
            const QString name = c.text(QStringLiteral("RDB$CONSTRAINT_NAME"));
            if (!madeUp.match(name).hasMatch())
                continue;
            const QString type = c.text(QStringLiteral("RDB$CONSTRAINT_TYPE"));
            const QString table = fb::QuoteName(c.text(QStringLiteral("RDB$RELATION_NAME")));
            QString d = type + QStringLiteral(" on ") + table;
            if (type == QLatin1String("NOT NULL") || type == QLatin1String("CHECK")) {
                QStringList parts; // columns of a NOT NULL, trigger texts of a check
                // A constraint may have several rows, so the parts are sorted and duplicates
                // dropped, leaving neither order nor repeats in the text. This gives "NOT NULL on
                // T(A)", or "CHECK on T: " followed by trigger sources joined by " / ".
                for (const QString& trigger : m_checks.values(name))
                    parts << (type == QLatin1String("NOT NULL") ? fb::QuoteName(trigger) : m_triggerSources.value(trigger));
                parts.sort();
                parts.removeDuplicates();
                d += type == QLatin1String("NOT NULL") ? QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')')
                                                       : QStringLiteral(": ") + parts.join(QStringLiteral(" / "));
            } else {
                // Primary, unique and foreign keys list their index's columns.
                d += indexColumns(c.text(QStringLiteral("RDB$INDEX_NAME")));
                // Only foreign keys have an m_referenced entry. For any other constraint the empty
                // name finds no row (nullptr), so no arrow is added. A foreign key adds " -> "
                // with the referenced table and its key's columns.
                if (const Row* unique = m_constraints.value(m_referenced.value(name)))
                    d += QStringLiteral(" -> ") + fb::QuoteName(unique->text(QStringLiteral("RDB$RELATION_NAME")))
                         + indexColumns(unique->text(QStringLiteral("RDB$INDEX_NAME")));
            }
            set(Space::Constraint, name, d);
        }
    }

    // RDB$PRIMARYn, RDB$FOREIGNn and RDB$n by the constraint they serve.
    void describeIndexes()
    {
        // Matches RDB$PRIMARY and RDB$FOREIGN followed by digits, and RDB$ followed only by
        // digits.
        static const QRegularExpression madeUp(QStringLiteral("^RDB\\$(PRIMARY|FOREIGN)?\\d+$"));
        for (const Row& i : rows("RDB$INDICES")) {
            const QString name = i.text(QStringLiteral("RDB$INDEX_NAME"));
            if (!madeUp.match(name).hasMatch())
                continue;
            // An index that serves a constraint is described through that constraint's label, any
            // other by its table and columns.
            const QString constraint = m_constraintOfIndex.value(name);
            set(Space::Index, name,
                constraint.isEmpty() ? QStringLiteral("index on ") + fb::QuoteName(i.text(QStringLiteral("RDB$RELATION_NAME"))) + indexColumns(name)
                                     : QStringLiteral("index of ") + constraintLabel(constraint));
        }
    }

    // CHECK_n: Firebird's triggers of checks (system flag 3), of referential actions
    // (4) and of views WITH CHECK OPTION (5), by what they serve and their type.
    void describeTriggers()
    {
        for (const Row& t : rows("RDB$TRIGGERS")) {
            // User triggers are skipped: flag 0, or a NULL flag that toInt also reads as 0.
            if (t.value(QStringLiteral("RDB$SYSTEM_FLAG")).toInt() == 0)
                continue;
            const QString name = t.text(QStringLiteral("RDB$TRIGGER_NAME"));
            // Only check-constraint triggers are in m_constraintOfTrigger; other system triggers
            // are described by their relation.
            const QString constraint = m_constraintOfTrigger.value(name);
            const QString owner = constraint.isEmpty()
                                      ? QStringLiteral("relation ") + fb::QuoteName(t.text(QStringLiteral("RDB$RELATION_NAME")))
                                      : constraintLabel(constraint);
            set(Space::Trigger, name, QStringLiteral("trigger %1 of %2").arg(t.text(QStringLiteral("RDB$TRIGGER_TYPE")), owner));
        }
    }

    const QHash<QString, Rows>& m_catalogue;
    QHash<QString, QMap<int, QString>> m_segments;   // index -> position -> column
    // Pointers into m_catalogue's rows, valid while that hash stays unchanged.
    QHash<QString, const Row*> m_constraints;          // by name
    QHash<QString, QString> m_constraintOfIndex;
    QMultiHash<QString, QString> m_checks;             // constraint -> trigger, or column of a NOT NULL
    QHash<QString, QString> m_constraintOfTrigger;
    QHash<QString, QString> m_triggerSources;
    QHash<QString, QString> m_referenced;              // foreign key -> the unique constraint it refers to
    // One name table per space, indexed by the enum value. Count sets the size, and the None slot
    // stays empty.
    std::array<QHash<QString, QString>, static_cast<size_t>(Space::Count)> m_names;
};

QString FormatValue(const QVariant& v)
{
    // Both an invalid and a null QVariant print as null.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    // Checked by user type before the switch, since Numeric is a custom type that typeId alone
    // would not catch.
    if (v.userType() == qMetaTypeId<fb::Numeric>())
        return v.value<fb::Numeric>().toString();
    switch (v.typeId()) {
    case QMetaType::QString: {
        QString s = v.toString();
        // Backslashes are escaped first so the escapes added afterwards stay unambiguous; a value
        // with real line breaks still prints on one line.
        s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        s.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        s.replace(QLatin1Char('\t'), QLatin1String("\\t"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    case QMetaType::QByteArray:
        // Binary values print as hex in x'..' form.
        return QStringLiteral("x'") + QString::fromLatin1(v.toByteArray().toHex()) + QLatin1Char('\'');
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return v.toString();
    }
}

// Flags Firebird leaves NULL or sets to 0 depending on how the object was made
// (CREATE INDEX writes 0, a constraint's index NULL): both mean 0.
bool NullMeansZero(const QString& column)
{
    static const QSet<QString> flags = {
        QStringLiteral("RDB$SYSTEM_FLAG"),     QStringLiteral("RDB$NULL_FLAG"),          QStringLiteral("RDB$INDEX_INACTIVE"),
        QStringLiteral("RDB$INDEX_TYPE"),      QStringLiteral("RDB$UNIQUE_FLAG"),        QStringLiteral("RDB$TRIGGER_INACTIVE"),
        QStringLiteral("RDB$PRIVATE_FLAG"),    QStringLiteral("RDB$DETERMINISTIC_FLAG"), QStringLiteral("RDB$LEGACY_FLAG"),
        QStringLiteral("RDB$VALID_BODY_FLAG"), QStringLiteral("RDB$PARAMETER_MECHANISM"), QStringLiteral("RDB$GRANT_OPTION"),
        QStringLiteral("RDB$DIMENSIONS"),      QStringLiteral("RDB$LINGER")};
    // The set holds each flag column whose NULL prints as 0.
    return flags.contains(column);
}

QString FormatRow(const Source& source, const Row& row, const MadeUpNames& names, const QString& databaseOwner)
{
    QStringList cells;
    for (int i = 0; i < row.names.size(); ++i) {
        const QString& column = row.names.at(i);
        // NULL flags become 0 before anything else, so a NULL and a 0 both print as
        // RDB$SYSTEM_FLAG=0.
        const QVariant value = !row.values.at(i).isValid() && NullMeansZero(column) ? QVariant(0) : row.values.at(i);
        // Hidden columns are not printed, but row.value can still read them as type columns.
        if (column.startsWith(QLatin1Char('_')))
            continue;
        // An owner equal to the database owner is left out, while other owners show. When
        // databaseOwner is empty, a NULL owner also matches, because its text is empty.
        if (column == QLatin1String("RDB$OWNER_NAME") && value.toString() == databaseOwner)
            continue;
        QString described;
        for (const NameColumn& n : source.names) {
            if (column != QLatin1String(n.column))
                continue;
            // The type column is read by name from the same row, even when it is hidden.
            const Space space = n.typeColumn ? SpaceOfObjectType(row.value(QLatin1String(n.typeColumn)).toInt()) : n.space;
            // An empty description, for a chosen name, falls back to FormatValue.
            described = names.describe(space, value.toString());
        }
        cells << column + QLatin1Char('=') + (described.isEmpty() ? FormatValue(value) : described);
    }
    // Yields, for example, "RDB$INDICES: RDB$INDEX_NAME=<index of ...>|RDB$RELATION_NAME='T'|...".
    return QLatin1String(source.table) + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
}

// Lines of a and b that the other lacks, counting duplicates.
void Split(QStringList a, QStringList b, QStringList& onlyA, QStringList& onlyB)
{
    // Merges sorted copies, so duplicates count: a = [x, x, y] and b = [x, z] give onlyA = [x, y]
    // and onlyB = [z].
    a.sort();
    b.sort();
    qsizetype i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        // Takes from a when b is used up or a's line is smaller, from b in the opposite case, and
        // steps past both lines when they are equal.
        if (j == b.size() || (i < a.size() && a.at(i) < b.at(j)))
            onlyA << a.at(i++);
        else if (i == a.size() || b.at(j) < a.at(i))
            onlyB << b.at(j++);
        else
            ++i, ++j;
    }
}

} // namespace

QStringList CatalogueSnapshot(fb::Connection& connection)
{
    fb::Transaction transaction(&connection);
    // Snapshot isolation makes every query see the same state of the catalogue.
    transaction.setIsolation(fb::Transaction::Isolation::Snapshot);
    transaction.start();
    QHash<QString, Rows> catalogue;
    for (const Source& source : Sources())
        catalogue.insert(QLatin1String(source.table), Read(connection, transaction, QLatin1String(source.sql)));
    // The owner of the RDB$DATABASE relation serves as the database owner that FormatRow hides.
    const Rows owner = Read(connection, transaction,
                            QStringLiteral("SELECT RDB$OWNER_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'RDB$DATABASE'"));
    // Rolled back because nothing was written; the rows are already held in memory.
    transaction.rollback();
    // An empty result leaves the owner empty.
    const QString databaseOwner = owner.isEmpty() ? QString() : owner.first().values.value(0).toString();

    const MadeUpNames names(catalogue);
    QStringList lines;
    for (const Source& source : Sources())
        for (const Row& row : catalogue.value(QLatin1String(source.table)))
            lines << FormatRow(source, row, names, databaseOwner);
    // Sorting makes the lines independent of source and row order, which is what Split needs.
    lines.sort();
    return lines;
}

QStringList CatalogueSnapshot(const QString& database)
{
    // User and password come from the environment through Server::fromEnvironment.
    const Server server = Server::fromEnvironment();
    fb::Connection connection;
    connection.setDatabaseName(database);
    connection.setParam(fb::Connection::UserNameParam, server.user);
    connection.setParam(fb::Connection::PasswordParam, server.password);
    connection.connect();
    const QStringList lines = CatalogueSnapshot(connection);
    connection.disconnect();
    return lines;
}

// Returns the smallest line that only one side has, or an empty QString when the snapshots are
// equal (value(0) on an empty list).
QString FirstSnapshotDifference(const QStringList& a, const QStringList& b)
{
    QStringList onlyA, onlyB;
    Split(a, b, onlyA, onlyB);
    if (onlyA.isEmpty())
        return onlyB.value(0);
    if (onlyB.isEmpty())
        return onlyA.first();
    // Both sides have extra lines; the smaller of their first lines wins, matching what a merged
    // sorted listing would show first.
    return std::min(onlyA.first(), onlyB.first());
}

QString DescribeSnapshotDifference(const QStringList& a, const QStringList& b)
{
    QStringList onlyA, onlyB;
    Split(a, b, onlyA, onlyB);
    QString text;
    const auto list = [&text](const char* title, const QStringList& lines) {
        if (lines.isEmpty())
            return;
        text += QStringLiteral("%1 (%2):\n").arg(QLatin1String(title)).arg(lines.size());
        // Shows at most 20 lines per side, then "...". The header gives the full count, and the
        // text is empty when the snapshots are equal.
        for (const QString& line : lines.mid(0, 20))
            text += QStringLiteral("  ") + line + QLatin1Char('\n');
        if (lines.size() > 20)
            text += QStringLiteral("  ...\n");
    };
    list("only in the first", onlyA);
    list("only in the second", onlyB);
    return text;
}

} // namespace testsupport
