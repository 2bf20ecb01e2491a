/*
 * Runs seven independent checks over a Schema and collects what they find into one list of Finding
 * values. DictionaryFindings calls the checks in the same order as the FindingKind enum. Each
 * check only appends to the shared output list, so findings stay grouped by kind and, within a
 * kind, follow the order of the schema's own lists (ColumnTypes is the exception: it comes out
 * sorted by column name). Each finding carries the ObjectRef values it concerns and a one-line
 * text. FindingTitle and FindingReason supply the heading and the explanation shown for each kind.
 * Types are compared through their TypeText, so two columns have equal types only when their
 * rendered type text matches.
 */
#include "DictionaryChecks.h"

#include "DdlWriter.h"
#include "platform/fb/SqlNames.h"

#include <QMap>
#include <algorithm>

namespace ddl {

// Gives the heading for a kind. The empty string after the switch is returned only for a value
// outside the seven enumerators.
QString FindingTitle(FindingKind kind)
{
    switch (kind) {
    case FindingKind::NoPrimaryKey: return QStringLiteral("Tables without a primary key");
    case FindingKind::ForeignKeyTypes: return QStringLiteral("Foreign keys whose column types differ from the referenced columns'");
    case FindingKind::NullableUnique: return QStringLiteral("Nullable columns in unique constraints");
    case FindingKind::PrefixIndex: return QStringLiteral("Indexes that begin another index");
    case FindingKind::ColumnTypes: return QStringLiteral("Column names with different types across tables");
    case FindingKind::NeedsQuotes: return QStringLiteral("Names that need quotes");
    case FindingKind::NoComment: return QStringLiteral("Objects without a comment");
    }
    return QString();
}

// Gives one sentence per kind on why the finding matters. As in FindingTitle, a value outside the
// enum yields an empty string.
QString FindingReason(FindingKind kind)
{
    switch (kind) {
    case FindingKind::NoPrimaryKey:
        return QStringLiteral("Rows cannot be told apart or referred to, and replication and most tools need a key.");
    case FindingKind::ForeignKeyTypes:
        return QStringLiteral("Values that fit the referencing column may not fit the referenced one, and joins convert.");
    case FindingKind::NullableUnique:
        return QStringLiteral("Firebird lets any number of rows hold NULL in a unique column.");
    case FindingKind::PrefixIndex:
        return QStringLiteral("The longer index serves every search the shorter one serves; the shorter one only costs writes.");
    case FindingKind::ColumnTypes:
        return QStringLiteral("A name that means one thing should have one type, or joins and copies convert or cut.");
    case FindingKind::NeedsQuotes:
        return QStringLiteral("Every statement must write these names in double quotes, exactly as they are spelt.");
    case FindingKind::NoComment:
        return QStringLiteral("Nobody reading the schema learns what these are for.");
    }
    return QString();
}

namespace {

// A column counts as NOT NULL when either columnNotNull or sourceNotNull is set, so the flag on
// either side is enough to keep it out of the NullableUnique check.
bool NotNull(const Column& c) { return c.columnNotNull || c.sourceNotNull; }

// The owner is left empty for objects that stand on their own, such as tables, views and domains.
ObjectRef Ref(ObjectKind kind, const QString& name, const QString& owner = {}) { return {kind, name, owner}; }

// Builds TABLE.COLUMN for finding texts. The names are joined as they are, with no quoting.
QString Dotted(const QString& table, const QString& column) { return table + QLatin1Char('.') + column; }

// Appends one finding for each table that has no PRIMARY KEY among its constraints; the finding's
// text is the bare table name. External tables are skipped.
void NoPrimaryKey(const Schema& schema, QList<Finding>& out)
{
    for (const Table& t : schema.tables) {
        if (t.relationType == RelationType::External)
            continue;
        const bool keyed = std::any_of(t.constraints.cbegin(), t.constraints.cend(),
                                       [](const Constraint& c) { return c.type == ConstraintType::PrimaryKey; });
        if (!keyed)
            out << Finding{FindingKind::NoPrimaryKey, {Ref(ObjectKind::Table, t.name)}, t.name};
    }
}

// Gives one finding per foreign key, listing every column pair whose TypeText differs from the
// referenced column's. The objects list starts with the constraint, then adds the child column and
// the referenced column for each mismatched pair.
void ForeignKeyTypes(const Schema& schema, QList<Finding>& out)
{
    for (const Table& t : schema.tables)
        for (const Constraint& c : t.constraints) {
            if (c.type != ConstraintType::ForeignKey)
                continue;
            // A foreign key whose refTable is not found in the schema is skipped and not reported.
            const Table* parent = schema.table(c.refTable);
            if (!parent)
                continue;
            QStringList differences;
            QList<ObjectRef> objects{Ref(ObjectKind::Constraint, c.name, t.name)};
            // Pairs are matched by position, and only up to the length of the shorter list.
            // Example: local columns (A, B) against referenced (X) compare only A with X.
            for (qsizetype i = 0; i < c.columns.size() && i < c.refColumns.size(); ++i) {
                const Column* child = t.column(c.columns[i]);
                const Column* referenced = parent->column(c.refColumns[i]);
                // If either column name is missing from its table, that pair is left out.
                if (!child || !referenced)
                    continue;
                const QString childType = TypeText(schema, child->type);
                const QString parentType = TypeText(schema, referenced->type);
                if (childType == parentType)
                    continue;
                differences << QStringLiteral("%1 %2 refers to %3 %4")
                                   .arg(Dotted(t.name, child->name), childType, Dotted(parent->name, referenced->name),
                                        parentType);
                objects << Ref(ObjectKind::Column, child->name, t.name)
                        << Ref(ObjectKind::Column, referenced->name, parent->name);
            }
            // The text is the constraint name, a colon, then every differing pair joined by "; ".
            // With two mismatches, the finding holds five objects: the constraint plus two columns
            // per pair.
            if (!differences.isEmpty())
                out << Finding{FindingKind::ForeignKeyTypes, objects,
                               QStringLiteral("%1: %2").arg(c.name, differences.join(QStringLiteral("; ")))};
        }
}

// Reports each column of each UNIQUE constraint that fails NotNull, one finding per column. The
// column comes first in the objects and the constraint second. A column name the table lacks is
// skipped.
void NullableUnique(const Schema& schema, QList<Finding>& out)
{
    for (const Table& t : schema.tables)
        for (const Constraint& c : t.constraints) {
            if (c.type != ConstraintType::Unique)
                continue;
            for (const QString& name : c.columns) {
                const Column* column = t.column(name);
                if (column && !NotNull(*column))
                    out << Finding{FindingKind::NullableUnique,
                                   {Ref(ObjectKind::Column, name, t.name), Ref(ObjectKind::Constraint, c.name, t.name)},
                                   QStringLiteral("%1 in %2").arg(Dotted(t.name, name), c.name)};
            }
        }
}

// True when shorter is a non-empty leading run of longer, compared name by name; equal lists
// count. Example: (A, B) begins (A, B, C) and (A, B), but not (B) or (A, C).
bool BeginsWith(const QStringList& longer, const QStringList& shorter)
{
    if (shorter.isEmpty() || shorter.size() > longer.size())
        return false;
    for (qsizetype i = 0; i < shorter.size(); ++i)
        if (longer[i] != shorter[i])
            return false;
    return true;
}

// Reports an index that another index on the same table makes redundant. The redundant index must
// be droppable by itself. The covering index only has to be active, column-based and in the same
// direction, so it may be unique or back a constraint.
void PrefixIndexes(const Schema& schema, QList<Finding>& out)
{
    for (const Table& t : schema.tables)
        for (const Index& shorter : t.indexes) {
            // Unique, constraint-backing, inactive and expression indexes are never reported as
            // the shorter one.
            if (shorter.inactive || shorter.unique || !shorter.constraint.isEmpty() || !shorter.expression.isEmpty())
                continue;
            for (const Index& longer : t.indexes) {
                // An index never covers itself. The check compares addresses because two entries
                // can hold identical columns.
                if (&longer == &shorter || longer.inactive || !longer.expression.isEmpty()
                    || longer.descending != shorter.descending || !BeginsWith(longer.columns, shorter.columns))
                    continue;
                // Of two equal indexes of their own, the later name is the one reported.
                const bool equalTwin = longer.columns.size() == shorter.columns.size() && longer.constraint.isEmpty()
                                    && !longer.unique;
                // Example: plain indexes IX_A and IX_B, both on (C1). With IX_A as shorter, IX_B
                // sorts later, so the pair is skipped. With IX_B as shorter, IX_A sorts earlier,
                // so IX_B is reported. The pair thus yields one finding. An equal index that is
                // unique or backs a constraint is always reported against.
                if (equalTwin && longer.name > shorter.name)
                    continue;
                out << Finding{FindingKind::PrefixIndex,
                               {Ref(ObjectKind::Index, shorter.name, t.name), Ref(ObjectKind::Index, longer.name, t.name)},
                               QStringLiteral("%1 (%2) begins %3 (%4) on %5")
                                   .arg(shorter.name, shorter.columns.join(QStringLiteral(", ")), longer.name,
                                        longer.columns.join(QStringLiteral(", ")), t.name)};
                // Stopping at the first covering index reports each shorter index only once, even
                // when several indexes begin with its columns.
                break;
            }
        }
}

// Groups columns by name, then by TypeText, then by table; computed columns are left out. QMap
// keeps both levels sorted, so findings come out in column-name order with types in sorted order.
// Example: ID as INTEGER in A and B but BIGINT in C gives "ID: BIGINT in C; INTEGER in A, B".
void ColumnTypes(const Schema& schema, QList<Finding>& out)
{
    // column name -> type -> tables
    QMap<QString, QMap<QString, QStringList>> types;
    for (const Table& t : schema.tables)
        for (const Column& c : t.columns)
            if (c.computed.isEmpty())
                types[c.name][TypeText(schema, c.type)] << t.name;
    for (auto it = types.cbegin(); it != types.cend(); ++it) {
        // One distinct type for a name means no finding, however many tables use that name.
        if (it.value().size() < 2)
            continue;
        QStringList parts;
        QList<ObjectRef> objects;
        for (auto type = it.value().cbegin(); type != it.value().cend(); ++type) {
            parts << QStringLiteral("%1 in %2").arg(type.key(), type.value().join(QStringLiteral(", ")));
            for (const QString& table : type.value())
                objects << Ref(ObjectKind::Column, it.key(), table);
        }
        out << Finding{FindingKind::ColumnTypes, objects,
                       QStringLiteral("%1: %2").arg(it.key(), parts.join(QStringLiteral("; ")))};
    }
}

// Tests the name of every kind of object with fb::NeedsQuotes. The text names the kind and the
// quoted name, qualified by the quoted owner for table parts and packaged routines.
void NeedsQuotes(const Schema& schema, QList<Finding>& out)
{
    auto check = [&](const ObjectRef& ref) {
        // Only ref.name is tested. An owner that needs quotes is reported through its own table or
        // package entry, and empty names are skipped.
        if (!ref.name.isEmpty() && fb::NeedsQuotes(ref.name))
            out << Finding{FindingKind::NeedsQuotes, {ref},
                           QStringLiteral("%1 %2").arg(ObjectKindName(ref.kind),
                                                       ref.owner.isEmpty() ? fb::QuoteName(ref.name)
                                                                           : fb::QuoteName(ref.owner) + QLatin1Char('.')
                                                                                 + fb::QuoteName(ref.name))};
    };
    for (const Table& t : schema.tables) {
        check(Ref(ObjectKind::Table, t.name));
        for (const Column& c : t.columns)
            check(Ref(ObjectKind::Column, c.name, t.name));
        // Constraint names that IsGeneratedConstraintName recognises are not tested.
        for (const Constraint& c : t.constraints)
            if (!IsGeneratedConstraintName(c.name))
                check(Ref(ObjectKind::Constraint, c.name, t.name));
        // Generated index names are skipped. So is an index that shares its constraint's name, so
        // the same name is not tested again after the constraint loop.
        for (const Index& i : t.indexes)
            if (!IsGeneratedIndexName(i.name) && i.constraint != i.name)
                check(Ref(ObjectKind::Index, i.name, t.name));
    }
    for (const View& v : schema.views)
        check(Ref(ObjectKind::View, v.name));
    for (const Routine& r : schema.routines)
        check(Ref(r.kind == RoutineKind::Procedure ? ObjectKind::Procedure : ObjectKind::Function, r.name, r.package));
    for (const Package& p : schema.packages)
        check(Ref(ObjectKind::Package, p.name));
    for (const Trigger& t : schema.triggers)
        check(Ref(ObjectKind::Trigger, t.name));
    for (const Domain& d : schema.domains)
        check(Ref(ObjectKind::Domain, d.name));
    for (const Sequence& s : schema.sequences)
        check(Ref(ObjectKind::Sequence, s.name));
    for (const DbException& e : schema.exceptions)
        check(Ref(ObjectKind::Exception, e.name));
    for (const Role& r : schema.roles)
        check(Ref(ObjectKind::Role, r.name));
}

// Reports each object whose description is empty or only whitespace. Columns, constraints and
// indexes are not checked here, and the text uses the bare, unquoted name.
void NoComment(const Schema& schema, QList<Finding>& out)
{
    auto check = [&](const ObjectRef& ref, const QString& description) {
        if (description.trimmed().isEmpty())
            out << Finding{FindingKind::NoComment, {ref},
                           QStringLiteral("%1 %2").arg(ObjectKindName(ref.kind),
                                                       ref.owner.isEmpty() ? ref.name
                                                                           : ref.owner + QLatin1Char('.') + ref.name)};
    };
    for (const Table& t : schema.tables)
        check(Ref(ObjectKind::Table, t.name), t.description);
    for (const View& v : schema.views)
        check(Ref(ObjectKind::View, v.name), v.description);
    for (const Routine& r : schema.routines)
        check(Ref(r.kind == RoutineKind::Procedure ? ObjectKind::Procedure : ObjectKind::Function, r.name, r.package),
              r.description);
    for (const Package& p : schema.packages)
        check(Ref(ObjectKind::Package, p.name), p.description);
    for (const Trigger& t : schema.triggers)
        check(Ref(ObjectKind::Trigger, t.name), t.description);
    for (const Domain& d : schema.domains)
        check(Ref(ObjectKind::Domain, d.name), d.description);
    for (const Sequence& s : schema.sequences)
        check(Ref(ObjectKind::Sequence, s.name), s.description);
    for (const DbException& e : schema.exceptions)
        check(Ref(ObjectKind::Exception, e.name), e.description);
    for (const Role& r : schema.roles)
        check(Ref(ObjectKind::Role, r.name), r.description);
}

} // namespace

// All checks append to one list. The call order fixes the order of kinds in the result, which
// matches AllFindingKinds.
QList<Finding> DictionaryFindings(const Schema& schema)
{
    QList<Finding> findings;
    NoPrimaryKey(schema, findings);
    ForeignKeyTypes(schema, findings);
    NullableUnique(schema, findings);
    PrefixIndexes(schema, findings);
    ColumnTypes(schema, findings);
    NeedsQuotes(schema, findings);
    NoComment(schema, findings);
    return findings;
}

} // namespace ddl
