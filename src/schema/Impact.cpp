/*
 * Builds a dependency graph of a schema's objects and answers which objects use a given object, or
 * are used by it. ImpactBuilder fills the index once, from the constructor. It first creates a
 * node for each object, with columns, constraints and plain indexes recorded as parts of their
 * table or view. It then stores each use as a pair of edges, forward in m_uses and backward in
 * m_usedBy, drawn from table structure, routine parameters, catalogue dependencies and grants.
 * resolve and keyOf turn user text or a kind and name into a node key; edgesOf folds an object's
 * parts into one edge per object at the other end, and tree and direct walk those edges.
 * definition and ImpactLines turn nodes into DDL text and indented report lines.
 */
#include "Impact.h"

#include "DdlWriter.h"
#include "SchemaGraph.h"
#include "platform/fb/SqlNames.h"

#include <QMap>
#include <QSet>
#include <algorithm>

namespace ddl {

namespace {

// Puts a multi-statement script on separate lines so that a definition reads as one text.
QString Joined(const QStringList& statements) { return statements.join(QLatin1Char('\n')); }

// The words of the privileges a grant gives, by the catalogue's letter.
QString PrivilegeWord(QChar letter)
{
    // An unknown letter falls through to the letter itself, so an unexpected privilege still shows
    // up in the detail.
    switch (letter.toLatin1()) {
    case 'S': return QStringLiteral("SELECT");
    case 'I': return QStringLiteral("INSERT");
    case 'U': return QStringLiteral("UPDATE");
    case 'D': return QStringLiteral("DELETE");
    case 'R': return QStringLiteral("REFERENCES");
    case 'X': return QStringLiteral("EXECUTE");
    case 'G': return QStringLiteral("USAGE");
    case 'M': return QStringLiteral("MEMBERSHIP");
    default: return QString(letter);
    }
}

// The parts of a name as Firebird reads them: unquoted upper-cased, quoted exact
// (doubled quotes inside stand for one). Empty when the text is no name.
QStringList NameParts(const QString& text)
{
    QStringList parts;
    QString part;
    qsizetype i = 0;
    const QString s = text.trimmed();
    // The loop runs up to i == size so that a trailing dot leaves one more, empty part, which
    // rejects the name; empty text is rejected the same way. Example: a."B""c" yields A, then B"c
    // with the doubled quote made single.
    while (i <= s.size()) {
        if (i < s.size() && s.at(i) == QLatin1Char('"')) {
            ++i;
            // Inside quotes, a lone quote ends the part and a doubled one adds one quote; reaching
            // the end while still inside the quotes makes the whole text no name.
            for (;; ++i) {
                if (i >= s.size())
                    return {};
                if (s.at(i) == QLatin1Char('"')) {
                    if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('"')) {
                        part += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                part += s.at(i);
            }
        } else {
            // An unquoted part runs to the next dot and is trimmed and upper-cased, so emp . name
            // gives EMP and NAME.
            const qsizetype dot = s.indexOf(QLatin1Char('.'), i);
            const qsizetype end = dot < 0 ? s.size() : dot;
            part = s.mid(i, end - i).trimmed().toUpper();
            i = end;
        }
        // A part must be non-empty and be followed by a dot or the end, so text such as "a"b fails
        // after its closing quote.
        if (part.isEmpty() || (i < s.size() && s.at(i) != QLatin1Char('.')))
            return {};
        parts << part;
        part.clear();
        ++i; // past the dot (or the end)
    }
    return parts;
}

} // namespace

QString UseText(UseKind use, ObjectKind used)
{
    // Only Reads, Calls and TriggerOn name the kind of what is used; the other phrases are fixed.
    const QString what = KindDisplayName(used);
    switch (use) {
    case UseKind::Reads: return QStringLiteral("reads the %1").arg(what);
    case UseKind::Calls: return QStringLiteral("calls the %1").arg(what);
    case UseKind::UsesSequence: return QStringLiteral("uses the sequence");
    case UseKind::RaisesException: return QStringLiteral("raises the exception");
    case UseKind::ForeignKey: return QStringLiteral("refers by foreign key");
    case UseKind::PrimaryKey: return QStringLiteral("primary key");
    case UseKind::Unique: return QStringLiteral("unique");
    case UseKind::ForeignKeyColumn: return QStringLiteral("foreign key");
    case UseKind::TypeOfColumn: return QStringLiteral("TYPE OF COLUMN");
    case UseKind::Domain: return QStringLiteral("domain");
    case UseKind::Check: return QStringLiteral("check");
    case UseKind::Computed: return QStringLiteral("computed column");
    case UseKind::Index: return QStringLiteral("index");
    case UseKind::Grant: return QStringLiteral("grant");
    case UseKind::TriggerOn: return QStringLiteral("trigger on the %1").arg(what);
    case UseKind::PackageBody: return QStringLiteral("package body");
    case UseKind::Collation: return QStringLiteral("collation");
    case UseKind::Member: return QStringLiteral("role granted");
    }
    // Reached only for a value outside the listed cases, which then shows as an empty phrase.
    return QString();
}

QString ShownName(ObjectKind kind, const QString& name)
{
    // Only columns and constraints carry an OWNER.PART name, so only they are split at the first
    // dot with each side quoted alone; EMP.NAME becomes the quoted EMP, a dot and the quoted NAME.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if ((kind != ObjectKind::Column && kind != ObjectKind::Constraint) || dot < 0)
        return fb::QuoteName(name);
    return fb::QuoteName(name.left(dot)) + QLatin1Char('.') + fb::QuoteName(name.mid(dot + 1));
}

// ---------------------------------------------------------------- building the index

class ImpactBuilder {
public:
    // The constructor below runs this once, right after m_schema is set, and the builder writes
    // straight into the index's nodes, edges and lookup members.
    explicit ImpactBuilder(ImpactIndex& index) : m(index), s(index.m_schema) {}

    // Order matters here. Every node exists before any edge is added, because edge() drops an end
    // it cannot find. The maps m_indexKeys, m_checkKeys and m_computedKeys, which tableEdges and
    // dependency read, are filled while the nodes are made.
    void build()
    {
        nodes();
        // The edge lists are indexed by node number, so they are sized only once the node count is
        // final.
        m.m_uses.resize(m.m_nodes.size());
        m.m_usedBy.resize(m.m_nodes.size());
        for (const Table& t : s.tables)
            tableEdges(t);
        for (const auto& d : s.domains)
            collation(GraphKey(ObjectKind::Domain, d.name), d.type.charsetId, d.type.collationId);
        // Only triggers bound to a relation get this edge; relationKey decides whether that
        // relation is a view or a table.
        for (const Trigger& t : s.triggers)
            if (!t.relation.isEmpty())
                edge(TriggerKey(t.name), relationKey(t.relation), UseKind::TriggerOn);
        for (const Package& p : s.packages)
            if (!p.body.isEmpty())
                edge(GraphKey(ObjectKind::PackageBody, p.name), GraphKey(ObjectKind::Package, p.name), UseKind::PackageBody);
        // Parameters, catalogue dependencies and grants can repeat an edge that is already stored;
        // edge() merges such repeats.
        for (const Routine& r : s.routines)
            parameters(r);
        for (const Dependency& d : s.dependencies)
            dependency(d);
        for (const Privilege& p : s.privileges)
            grant(p);
    }

private:
    using Node = ImpactIndex::Node;

    // A key that is already known returns its existing number, so adding twice yields one node. A
    // new part is also appended to its owner's list of parts, which grows as needed.
    int add(const QString& key, ObjectKind kind, const QString& name, int owner = -1)
    {
        if (const int at = m.node(key); at >= 0)
            return at;
        // A new node's number is its position at the end of m_nodes.
        const int at = static_cast<int>(m.m_nodes.size());
        m.m_nodes.push_back(Node{key, kind, name, owner});
        m.m_at.insert(key, at);
        if (owner >= 0) {
            if (m.m_parts.size() <= static_cast<size_t>(owner))
                m.m_parts.resize(static_cast<size_t>(owner) + 1);
            m.m_parts[static_cast<size_t>(owner)] << at;
        }
        return at;
    }

    void nodes()
    {
        for (const Table& t : s.tables) {
            const int owner = add(TableKey(t.name), ObjectKind::Table, t.name);
            for (const Column& c : t.columns)
                add(ColumnKey(t.name, c.name), ObjectKind::Column, t.name + QLatin1Char('.') + c.name, owner);
            for (const Constraint& c : t.constraints) {
                add(ConstraintKey(t.name, c.name), ObjectKind::Constraint, t.name + QLatin1Char('.') + c.name, owner);
                if (!c.index.isEmpty())
                    m_indexKeys.insert(c.index, ConstraintKey(t.name, c.name));
                // The check trigger maps to its constraint, so dependentKey reports catalogue
                // dependencies of that trigger on the constraint.
                if (!c.checkTrigger.isEmpty())
                    m_checkKeys.insert(c.checkTrigger, ConstraintKey(t.name, c.name));
            }
            // An index that backs a constraint gets no node of its own; m_indexKeys lets a foreign
            // key's referenced index resolve to the constraint instead.
            for (const Index& i : t.indexes)
                if (i.constraint.isEmpty())
                    add(IndexKey(i.name), ObjectKind::Index, i.name, owner);
            // dependentKey looks up a computed field's dependency by this source name, so the
            // source is mapped here to the column's key.
            for (const Column& c : t.columns)
                if (!c.computed.isEmpty())
                    m_computedKeys.insert(c.source, ColumnKey(t.name, c.name));
        }
        for (const View& v : s.views) {
            const int owner = add(GraphKey(ObjectKind::View, v.name), ObjectKind::View, v.name);
            for (const Column& c : v.columns)
                add(ColumnKey(v.name, c.name), ObjectKind::Column, v.name + QLatin1Char('.') + c.name, owner);
        }
        // Adds view-column expression sources to the same map, but pointing at the whole view
        // rather than at a column.
        viewExpressions();
        // Packaged routines get no node; uses of them resolve to their package, as usedKey and
        // resolve do.
        for (const Routine& r : s.routines)
            if (r.package.isEmpty())
                add(r.key(), r.kind == RoutineKind::Procedure ? ObjectKind::Procedure : ObjectKind::Function, r.name);
        for (const Package& p : s.packages) {
            add(GraphKey(ObjectKind::Package, p.name), ObjectKind::Package, p.name);
            if (!p.body.isEmpty())
                add(GraphKey(ObjectKind::PackageBody, p.name), ObjectKind::PackageBody, p.name);
        }
        const auto plain = [this](ObjectKind kind, const QString& name) { add(GraphKey(kind, name), kind, name); };
        for (const Trigger& t : s.triggers)
            plain(ObjectKind::Trigger, t.name);
        for (const auto& d : s.domains)
            plain(ObjectKind::Domain, d.name);
        for (const Sequence& q : s.sequences)
            plain(ObjectKind::Sequence, q.name);
        for (const DbException& e : s.exceptions)
            plain(ObjectKind::Exception, e.name);
        for (const Collation& c : s.userCollations)
            plain(ObjectKind::Collation, c.name);
        for (const Role& r : s.roles)
            plain(ObjectKind::Role, r.name);
        // Gives every node an entry in m_parts, including nodes with no parts, because edgesOf
        // reads m_parts by node number without a bounds check.
        m.m_parts.resize(m.m_nodes.size());
    }

    // What a view column's expression reads belongs to the view that defines it.
    void viewExpressions()
    {
        const QHash<QString, QString> owners = ViewExpressionOwners(s);
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            m_computedKeys.insert(it.key(), GraphKey(ObjectKind::View, *it));
    }

    // `dependent` uses `used`; either missing (an object of the system, one not read): nothing.
    void edge(const QString& dependent, const QString& used, UseKind use, const QString& detail = {})
    {
        // A self-use, where both keys resolve to the same node, is dropped as well.
        const int from = m.node(dependent);
        const int to = m.node(used);
        if (from < 0 || to < 0 || from == to)
            return;
        QList<ImpactIndex::Edge>& uses = m.m_uses[static_cast<size_t>(from)];
        // The same target with the same use makes one edge. A new detail is appended to a comma
        // list unless it is already there, and the matching back edge gets the merged text so both
        // directions agree. Example: parameters A and B typed from the same column give one edge
        // with detail "A, B".
        for (ImpactIndex::Edge& e : uses)
            if (e.to == to && e.use == use) {
                if (!detail.isEmpty() && !e.detail.split(QStringLiteral(", ")).contains(detail))
                    e.detail += (e.detail.isEmpty() ? QString() : QStringLiteral(", ")) + detail;
                for (ImpactIndex::Edge& back : m.m_usedBy[static_cast<size_t>(to)])
                    if (back.to == from && back.use == use)
                        back.detail = e.detail;
                return;
            }
        // A new use is stored twice, forward from the dependent and backward from the used object,
        // with the same detail.
        uses << ImpactIndex::Edge{to, use, detail};
        m.m_usedBy[static_cast<size_t>(to)] << ImpactIndex::Edge{from, use, detail};
    }

    QString relationKey(const QString& relation) const
    {
        // A relation that the schema does not list as a view is taken as a table.
        return s.view(relation) ? GraphKey(ObjectKind::View, relation) : TableKey(relation);
    }

    void collation(const QString& from, int charsetId, int collationId)
    {
        // Only user collations have nodes, so a name found here that is not a user collation still
        // gets no edge from edge().
        const QString name = s.collations.value({charsetId, collationId});
        if (!name.isEmpty())
            edge(from, GraphKey(ObjectKind::Collation, name), UseKind::Collation);
    }

    void tableEdges(const Table& t)
    {
        for (const Column& c : t.columns) {
            const QString key = ColumnKey(t.name, c.name);
            // Only columns marked userDomain link to a domain, and their source names it.
            if (c.userDomain)
                edge(key, GraphKey(ObjectKind::Domain, c.source), UseKind::Domain);
            // A collation set on the column itself (an id of 0 or more) wins over the collation of
            // its type.
            collation(key, c.type.charsetId, c.columnCollationId >= 0 ? c.columnCollationId : c.type.collationId);
        }
        for (const Constraint& c : t.constraints) {
            const QString key = ConstraintKey(t.name, c.name);
            const ConstraintType type = c.type;
            // Any type other than primary key, unique or check is taken as a foreign key here.
            const UseKind use = type == ConstraintType::PrimaryKey ? UseKind::PrimaryKey
                              : type == ConstraintType::Unique     ? UseKind::Unique
                              : type == ConstraintType::Check      ? UseKind::Check
                                                                   : UseKind::ForeignKeyColumn;
            // A check constraint points at the columns its condition reads; the other constraints
            // point at their key columns.
            for (const QString& column : type == ConstraintType::Check ? c.checkColumns : c.columns)
                edge(key, ColumnKey(t.name, column), use);
            // A foreign key also points at the constraint that owns the referenced index, found
            // through m_indexKeys.
            if (!c.refIndex.isEmpty())
                edge(key, m_indexKeys.value(c.refIndex), UseKind::ForeignKey);
        }
        // Only plain indexes get these edges; a constraint's index is represented by the
        // constraint.
        for (const Index& i : t.indexes)
            if (i.constraint.isEmpty())
                for (const QString& column : i.columns)
                    edge(IndexKey(i.name), ColumnKey(t.name, column), UseKind::Index);
    }

    void parameters(const Routine& r)
    {
        // A packaged routine's parameters are declared in its package's header.
        const QString owner = r.package.isEmpty() ? r.key() : GraphKey(ObjectKind::Package, r.package);
        // Inputs and outputs are walked with the same rules.
        for (const QList<Parameter>* list : {&r.inputs, &r.outputs})
            for (const Parameter& p : *list) {
                // An unnamed parameter is shown as the return value.
                const QString detail = p.name.isEmpty() ? QStringLiteral("return value") : p.name;
                // TYPE OF COLUMN wins when both the relation and the field are given; otherwise a
                // user domain gets the edge; otherwise no edge is made.
                if (!p.relationName.isEmpty() && !p.fieldName.isEmpty())
                    edge(owner, ColumnKey(p.relationName, p.fieldName), UseKind::TypeOfColumn, detail);
                else if (p.userDomain)
                    edge(owner, GraphKey(ObjectKind::Domain, p.source), UseKind::Domain, detail);
            }
    }

    QString dependentKey(const Dependency& d) const
    {
        // An empty result makes dependency() skip the catalogue row.
        switch (d.dependentType) {
        // A relation that appears as a dependent is keyed as a view.
        case CatalogueType::Relation:
        case CatalogueType::View: return GraphKey(ObjectKind::View, d.dependent);
        // A check trigger is reported as its constraint; any other trigger is reported as itself.
        case CatalogueType::Trigger: return m_checkKeys.value(d.dependent, TriggerKey(d.dependent));
        // Resolves to the computed column, or to the whole view for a view-column expression; an
        // unknown source gives an empty key.
        case CatalogueType::ComputedField: return m_computedKeys.value(d.dependent);
        case CatalogueType::Validation: return GraphKey(ObjectKind::Domain, d.dependent);
        case CatalogueType::Procedure: return GraphKey(ObjectKind::Procedure, d.dependent);
        case CatalogueType::ExpressionIndex: return IndexKey(d.dependent);
        case CatalogueType::Function: return GraphKey(ObjectKind::Function, d.dependent);
        case CatalogueType::PackageHeader: return GraphKey(ObjectKind::Package, d.dependent);
        case CatalogueType::PackageBody: return GraphKey(ObjectKind::PackageBody, d.dependent);
        default: return QString();
        }
    }

    // The used object's key and how a dependent of that kind uses it.
    QPair<QString, UseKind> usedKey(const Dependency& d) const
    {
        switch (CatalogueType(d.dependedOnType)) {
        case CatalogueType::Relation:
        case CatalogueType::View: {
            // A column is used only when the row names a field and that column has a node;
            // otherwise the use falls back to the whole table or view.
            const QString column = ColumnKey(d.dependedOn, d.field);
            if (!d.field.isEmpty() && m.contains(column))
                return {column, UseKind::Reads};
            return {relationKey(d.dependedOn), UseKind::Reads};
        }
        // Calls to a packaged routine land on its package, because packaged routines have no node.
        case CatalogueType::Procedure:
            return {d.package.isEmpty() ? GraphKey(ObjectKind::Procedure, d.dependedOn) : GraphKey(ObjectKind::Package, d.package),
                    UseKind::Calls};
        case CatalogueType::Function:
            return {d.package.isEmpty() ? GraphKey(ObjectKind::Function, d.dependedOn) : GraphKey(ObjectKind::Package, d.package),
                    UseKind::Calls};
        case CatalogueType::PackageHeader:
        // Rows about a package header and rows about a package body both point at the header's
        // node.
        case CatalogueType::PackageBody: return {GraphKey(ObjectKind::Package, d.dependedOn), UseKind::Calls};
        case CatalogueType::ExpressionIndex: return {IndexKey(d.dependedOn), UseKind::Reads};
        case CatalogueType::Exception: return {GraphKey(ObjectKind::Exception, d.dependedOn), UseKind::RaisesException};
        case CatalogueType::Field: return {GraphKey(ObjectKind::Domain, d.dependedOn), UseKind::Domain};
        case CatalogueType::Generator: return {GraphKey(ObjectKind::Sequence, d.dependedOn), UseKind::UsesSequence};
        case CatalogueType::Collation: return {GraphKey(ObjectKind::Collation, d.dependedOn), UseKind::Collation};
        default: return {};
        }
    }

    void dependency(const Dependency& d)
    {
        const QString from = dependentKey(d);
        auto [to, use] = usedKey(d);
        if (from.isEmpty() || to.isEmpty())
            return;
        // What reads a column is named by what it is.
        if (use == UseKind::Reads) {
            // Refines a plain Reads by the dependent's node kind. A constraint, or a domain
            // validation (whose key is the domain itself), becomes Check; a computed column
            // becomes Computed; an index becomes Index. Any other dependent keeps Reads.
            const int at = m.node(from);
            if (at >= 0) {
                const ObjectKind kind = m.m_nodes[static_cast<size_t>(at)].kind;
                if (kind == ObjectKind::Constraint || d.dependentType == CatalogueType::Validation)
                    use = UseKind::Check;
                else if (kind == ObjectKind::Column)
                    use = UseKind::Computed;
                else if (kind == ObjectKind::Index)
                    use = UseKind::Index;
            }
        }
        edge(from, to, use);
    }

    QString granteeKey(const Privilege& p) const
    {
        switch (p.userType) {
        case CatalogueType::Relation:
        case CatalogueType::View: return GraphKey(ObjectKind::View, p.user);
        case CatalogueType::Trigger: return TriggerKey(p.user);
        case CatalogueType::Procedure: return GraphKey(ObjectKind::Procedure, p.user);
        case CatalogueType::Function: return GraphKey(ObjectKind::Function, p.user);
        case CatalogueType::PackageHeader: return GraphKey(ObjectKind::Package, p.user);
        case CatalogueType::Role: return GraphKey(ObjectKind::Role, p.user);
        default: return QString(); // users: no object of the schema
        }
    }

    QString grantedKey(const Privilege& p) const
    {
        switch (p.objectType) {
        case CatalogueType::Relation:
        case CatalogueType::View:
            // A grant on one column points at that column; otherwise it points at the whole table
            // or view.
            return p.field.isEmpty() ? relationKey(p.object) : ColumnKey(p.object, p.field);
        case CatalogueType::Procedure: return GraphKey(ObjectKind::Procedure, p.object);
        case CatalogueType::Function: return GraphKey(ObjectKind::Function, p.object);
        case CatalogueType::PackageHeader: return GraphKey(ObjectKind::Package, p.object);
        case CatalogueType::Generator: return GraphKey(ObjectKind::Sequence, p.object);
        case CatalogueType::Exception: return GraphKey(ObjectKind::Exception, p.object);
        case CatalogueType::Role: return GraphKey(ObjectKind::Role, p.object);
        case CatalogueType::Field: return GraphKey(ObjectKind::Domain, p.object);
        case CatalogueType::Collation: return GraphKey(ObjectKind::Collation, p.object);
        default: return QString();
        }
    }

    void grant(const Privilege& p)
    {
        // Grants to users have no grantee node and are skipped.
        const QString grantee = granteeKey(p);
        if (grantee.isEmpty())
            return;
        // Role membership ('M') carries no detail. Other privileges carry their word, and repeated
        // grants to the same object merge, so SELECT then INSERT give "SELECT, INSERT".
        if (p.privilege == QLatin1Char('M'))
            edge(grantee, grantedKey(p), UseKind::Member);
        else
            edge(grantee, grantedKey(p), UseKind::Grant, PrivilegeWord(p.privilege));
    }

    ImpactIndex& m;
    const Schema& s;
    QHash<QString, QString> m_indexKeys;    // index of a constraint -> the constraint's key
    QHash<QString, QString> m_checkKeys;    // check trigger -> the constraint's key
    QHash<QString, QString> m_computedKeys; // field source of a computed column -> its key; of a view column -> the view
};

ImpactIndex::ImpactIndex(const Schema& schema) : m_schema(schema)
{
    // The whole graph is built here, once, after the initialiser list has set m_schema for the
    // builder to read.
    ImpactBuilder(*this).build();
}

// ---------------------------------------------------------------- finding and walking

std::optional<QString> ImpactIndex::resolve(const QString& text, std::optional<ObjectKind> kind) const
{
    // Text is split as Firebird reads names: one part names an object, two parts a column,
    // constraint or packaged routine, and more parts are rejected.
    const QStringList parts = NameParts(text);
    if (parts.isEmpty() || parts.size() > 2)
        return std::nullopt;
    QList<QString> candidates;
    if (parts.size() == 2) {
        if (!kind || kind == ObjectKind::Column)
            candidates << ColumnKey(parts[0], parts[1]);
        // A two-part name is read as a constraint only when the kind asks for one.
        if (kind == ObjectKind::Constraint)
            candidates << ConstraintKey(parts[0], parts[1]);
        // A packaged routine is found as its package.
        if (!kind || kind == ObjectKind::Procedure || kind == ObjectKind::Function || kind == ObjectKind::Package)
            for (const Routine& r : m_schema.routines)
                if (r.package == parts[0] && r.name == parts[1])
                    candidates << GraphKey(ObjectKind::Package, r.package);
    } else {
        // Without a kind, the first kind in this order whose key exists wins, so a table shadows a
        // same-named object of any later kind.
        static const ObjectKind order[] = {ObjectKind::Table,     ObjectKind::View,     ObjectKind::Procedure,
                                           ObjectKind::Function,  ObjectKind::Package,  ObjectKind::Trigger,
                                           ObjectKind::Domain,    ObjectKind::Sequence, ObjectKind::Exception,
                                           ObjectKind::Collation, ObjectKind::Role};
        if (kind) {
            // External functions share the function key.
            const ObjectKind k = *kind == ObjectKind::ExternalFunction ? ObjectKind::Function : *kind;
            // A kind without a graph letter yields no candidate from this line.
            if (Kind(k).graphLetter != 0)
                candidates << GraphKey(k, parts[0]);
            if (k == ObjectKind::Table) // the compare names views' relations as tables too
                candidates << GraphKey(ObjectKind::View, parts[0]);
        } else {
            for (ObjectKind k : order)
                candidates << GraphKey(k, parts[0]);
        }
    }
    // The first candidate that is a known node is the answer; if none is known, the result is
    // nullopt.
    for (const QString& key : candidates)
        if (m_at.contains(key))
            return key;
    return std::nullopt;
}

// Takes the name exactly as stored, with no splitting, unquoting or upper-casing, unlike resolve.
std::optional<QString> ImpactIndex::keyOf(ObjectKind kind, const QString& name) const
{
    if (kind == ObjectKind::ExternalFunction)
        kind = ObjectKind::Function;
    QStringList candidates;
    if (Kind(kind).graphLetter != 0)
        candidates << GraphKey(kind, name);
    if (kind == ObjectKind::Table)
        candidates << GraphKey(ObjectKind::View, name);
    if (kind == ObjectKind::Index) // the index of a key is found as its constraint
        for (const Table& t : m_schema.tables)
            for (const Constraint& c : t.constraints)
                if (c.index == name)
                    candidates << ConstraintKey(t.name, c.name);
    // A packaged routine, matched by its qualified name, is found as its package.
    if (kind == ObjectKind::Procedure || kind == ObjectKind::Function)
        for (const Routine& r : m_schema.routines)
            if (!r.package.isEmpty() && r.qualifiedName() == name)
                candidates << GraphKey(ObjectKind::Package, r.package);
    for (const QString& key : candidates)
        if (m_at.contains(key))
            return key;
    return std::nullopt;
}

QList<ImpactIndex::Edge> ImpactIndex::edgesOf(int at, ImpactDirection direction) const
{
    const bool down = direction == ImpactDirection::UsedBy;
    const auto& all = down ? m_usedBy : m_uses;
    // The object's own edges and the edges of each of its parts are read together.
    QList<int> own{at};
    own << m_parts[static_cast<size_t>(at)];
    // Grouped by the object at the other end, then by how and the kind of what is used
    // (the part on this side going down, the other end going up): the parts each goes through.
    QMap<int, QMap<QPair<int, int>, QStringList>> found;
    for (int part : own) {
        const Node& p = m_nodes[static_cast<size_t>(part)];
        // The part's name after "OWNER.", or empty for the object itself.
        const QString partName = part == at ? QString() : p.name.section(QLatin1Char('.'), 1);
        for (const Edge& e : all[static_cast<size_t>(part)]) {
            const Node& other = m_nodes[static_cast<size_t>(e.to)];
            // A view's columns are no objects of their own: what reads them uses the view.
            const bool viewColumn = other.owner >= 0 && m_nodes[static_cast<size_t>(other.owner)].kind == ObjectKind::View;
            const int target = viewColumn ? other.owner : e.to;
            if (target == at || m_nodes[static_cast<size_t>(target)].owner == at)
                continue; // inside the object
            // The detail starts with the view column that is read, or with the part on this side,
            // and the edge's own detail follows after ": ". Going down from table EMP, column NAME
            // typing parameter A of a procedure gives "NAME: A".
            QString detail = viewColumn ? other.name.section(QLatin1Char('.'), 1) : partName;
            if (!e.detail.isEmpty())
                detail = detail.isEmpty() ? e.detail : detail + QStringLiteral(": ") + e.detail;
            const ObjectKind used = down ? p.kind : other.kind;
            // Keyed first by target, then by use and kind, so an object's different reasons stay
            // apart while its parts under one reason are listed together.
            QStringList& details = found[target][{static_cast<int>(e.use), static_cast<int>(used)}];
            if (!detail.isEmpty() && !details.contains(detail))
                details << detail;
        }
    }
    QList<Edge> out;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        QStringList hows;
        for (auto h = it->cbegin(); h != it->cend(); ++h) {
            // Example: a procedure reading columns NAME and ID of EMP gives "reads the " plus the
            // column kind's name, then " (ID, NAME)"; several reasons for one object are joined
            // with "; ".
            const QString text = UseText(UseKind(h.key().first), ObjectKind(h.key().second));
            QStringList details = *h;
            details.sort();
            hows << (details.isEmpty() ? text : text + QStringLiteral(" (") + details.join(QStringLiteral(", ")) + QLatin1Char(')'));
        }
        // The use of the returned edge is always Reads; tree and direct read only its target and
        // its detail.
        out << Edge{it.key(), UseKind::Reads, hows.join(QStringLiteral("; "))};
    }
    // Sorted by kind, then by name, so the order does not depend on node numbers.
    std::sort(out.begin(), out.end(), [this](const Edge& a, const Edge& b) {
        const Node& x = m_nodes[static_cast<size_t>(a.to)];
        const Node& y = m_nodes[static_cast<size_t>(b.to)];
        return x.kind != y.kind ? x.kind < y.kind : x.name < y.name;
    });
    return out;
}

ImpactNode ImpactIndex::makeNode(int at, bool withDefinitions) const
{
    const Node& n = m_nodes[static_cast<size_t>(at)];
    ImpactNode node;
    node.key = n.key;
    node.kind = n.kind;
    node.name = n.name;
    // definition() renders DDL for the node only when asked.
    if (withDefinitions)
        node.definition = definition(n.key);
    return node;
}

ImpactNode ImpactIndex::tree(const QString& key, ImpactDirection direction, bool withDefinitions) const
{
    // An unknown key gives an empty node.
    const int root = node(key);
    if (root < 0)
        return {};
    // Breadth first, so that each object is walked where it is nearest to the root;
    // the nested tree is put together at the end, children after their parents.
    struct Flat {
        ImpactNode node;
        int parent;
        int at;
    };
    std::vector<Flat> flat;
    flat.push_back({makeNode(root, withDefinitions), -1, root});
    std::vector<char> seen(m_nodes.size(), 0);
    // The root is marked as seen, so an edge that leads back to it shows as repeated.
    seen[static_cast<size_t>(root)] = 1;
    for (size_t i = 0; i < flat.size(); ++i) {
        // A repeated node is listed but not expanded, which keeps the walk finite even when the
        // graph has cycles.
        if (flat[i].node.repeated)
            continue;
        const QList<Edge> edges = edgesOf(flat[i].at, direction);
        for (const Edge& e : edges) {
            Flat child{makeNode(e.to, withDefinitions), static_cast<int>(i), e.to};
            child.node.how = e.detail;
            // The first sighting, which breadth-first order makes the nearest to the root, is the
            // one that gets expanded; later sightings are marked repeated.
            child.node.repeated = seen[static_cast<size_t>(e.to)] != 0;
            seen[static_cast<size_t>(e.to)] = 1;
            flat.push_back(std::move(child));
        }
    }
    // Each child sits after its parent in flat, so walking from the end moves every subtree whole
    // before its parent moves. prepend keeps the children in edgesOf order, and the loop stops
    // before index 0, which is the root.
    for (size_t i = flat.size() - 1; i > 0; --i)
        flat[static_cast<size_t>(flat[i].parent)].node.children.prepend(std::move(flat[i].node));
    return std::move(flat[0].node);
}

QList<ImpactNode> ImpactIndex::direct(const QString& key, ImpactDirection direction) const
{
    QList<ImpactNode> out;
    const int at = node(key);
    if (at < 0)
        return out;
    // Lists one level only, with no definitions and no repeated marks.
    for (const Edge& e : edgesOf(at, direction)) {
        ImpactNode n = makeNode(e.to, false);
        n.how = e.detail;
        out << n;
    }
    return out;
}

QString ImpactIndex::definition(const QString& key) const
{
    const int at = node(key);
    if (at < 0)
        return QString();
    const Node& n = m_nodes[static_cast<size_t>(at)];
    // For a part, the owner's name and the text after "OWNER." give the table and the part;
    // EMP.NAME gives owner EMP and part NAME.
    const QString owner = n.owner >= 0 ? m_nodes[static_cast<size_t>(n.owner)].name : QString();
    const QString part = n.owner >= 0 ? n.name.mid(owner.size() + 1) : QString();
    // Looks up the owner's table for a part, or the node's own name otherwise; this is null for
    // views and for kinds other than tables.
    const Table* table = m_schema.table(n.owner >= 0 ? owner : n.name);
    switch (n.kind) {
    case ObjectKind::Table: return table ? Joined(TableScript(m_schema, *table)) : QString();
    case ObjectKind::Column:
        if (table) {
            const Column* c = table->column(part);
            return c ? AddColumnText(table->name, ColumnDefinition(m_schema, *c)) : QString();
        }
        // A view column has no statement of its own, so the whole view's statement is given.
        return m_schema.view(owner) ? ViewStatement(*m_schema.view(owner)) : QString();
    case ObjectKind::Constraint:
        // With no table, the loop runs over an empty list and the text is empty.
        for (const Constraint& c : table ? table->constraints : QList<Constraint>())
            if (c.name == part)
                return ConstraintStatement(*table, c);
        return QString();
    case ObjectKind::Index:
        for (const Index& i : table ? table->indexes : QList<Index>())
            if (i.name == n.name)
                return Joined(IndexStatements(*table, i));
        return QString();
    case ObjectKind::View: return m_schema.view(n.name) ? ViewStatement(*m_schema.view(n.name)) : QString();
    case ObjectKind::Procedure:
    case ObjectKind::Function: {
        const Routine* r = m_schema.routine(n.kind == ObjectKind::Procedure ? RoutineKind::Procedure : RoutineKind::Function, n.name);
        return r ? RoutineStatement(m_schema, *r, RoutineForm::Create) : QString();
    }
    default: break;
    }
    // Kinds not handled above are looked up by name in their own lists.
    return otherDefinition(n.kind, n.name);
}

QString ImpactIndex::otherDefinition(ObjectKind kind, const QString& name) const
{
    // Returns a pointer to the first item of that name in any list of named items, or null; the
    // return type follows the list's element type.
    const auto named = [&name](const auto& list) -> decltype(&list.first()) {
        for (const auto& item : list)
            if (item.name == name)
                return &item;
        return nullptr;
    };
    switch (kind) {
    case ObjectKind::Package:
        if (const Package* p = named(m_schema.packages))
            return PackageHeaderStatement(*p);
        break;
    case ObjectKind::PackageBody:
        if (const Package* p = named(m_schema.packages))
            return PackageBodyStatement(*p);
        break;
    case ObjectKind::Trigger:
        if (const Trigger* t = named(m_schema.triggers))
            return TriggerStatement(*t);
        break;
    case ObjectKind::Domain:
        // Domains are looked up by name as a key, not by the list search.
        if (m_schema.domains.contains(name))
            return Joined(DomainStatements(m_schema, m_schema.domains.value(name)));
        break;
    case ObjectKind::Sequence:
        if (const Sequence* q = named(m_schema.sequences))
            return SequenceStatement(*q);
        break;
    case ObjectKind::Exception:
        if (const DbException* e = named(m_schema.exceptions))
            return ExceptionStatement(*e);
        break;
    case ObjectKind::Collation:
        if (const Collation* c = named(m_schema.userCollations))
            return CollationStatement(m_schema, *c);
        break;
    case ObjectKind::Role:
        if (const Role* r = named(m_schema.roles))
            return RoleStatement(*r);
        break;
    default: break;
    }
    // An unknown kind or name gives empty text.
    return QString();
}

QStringList ImpactLines(const ImpactNode& root)
{
    QStringList lines;
    struct Item {
        const ImpactNode* node;
        int depth;
    };
    // An explicit stack replaces recursion, and the tree is printed depth first.
    QList<Item> work{{&root, 0}};
    while (!work.isEmpty()) {
        const Item item = work.takeLast();
        const ImpactNode& n = *item.node;
        // Each line is indented two spaces per level, so a root's child starts with two spaces,
        // then shows the kind, the quoted name, how it is used and a mark for repeats.
        QString line = QString(item.depth * 2, QLatin1Char(' ')) + KindDisplayName(n.kind) + QLatin1Char(' ')
                     + ShownName(n.kind, n.name);
        if (!n.how.isEmpty())
            line += QStringLiteral(": ") + n.how;
        if (n.repeated)
            line += QStringLiteral(" (see above)");
        lines << line;
        // Children are pushed last to first so that they pop in their stored order.
        for (qsizetype i = n.children.size() - 1; i >= 0; --i)
            work << Item{&n.children[i], item.depth + 1};
    }
    return lines;
}

} // namespace ddl
