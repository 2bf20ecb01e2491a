/*
 * Builds the dependency graph of a schema. Its nodes are string keys made by GraphKey and the
 * helpers here, and each edge runs from an object to something it needs. GraphBuilder first
 * indexes which keys stand for check triggers, constraint indexes and computed field sources. It
 * then adds nodes kind by kind, and last it maps each catalogue dependency onto those keys,
 * keeping only edges whose two ends are already nodes. ViewExpressionOwners picks which view owns
 * a generated expression field that several views share, and DependentsOf walks the edges
 * backwards to find everything that depends on a set of roots.
 */
#include "SchemaGraph.h"

#include "SchemaKinds.h"

#include <QHash>
#include <QSet>

namespace ddl {

QString TableKey(const QString& table) { return GraphKey(ObjectKind::Table, table); }

// Column and constraint keys are qualified by their table; for example, table ORDERS and column ID
// give GraphKey(Column, "ORDERS") + ".ID". Index and trigger keys use the name alone.
QString ColumnKey(const QString& table, const QString& column)
{
    return GraphKey(ObjectKind::Column, table) + QLatin1Char('.') + column;
}

QString ConstraintKey(const QString& table, const QString& constraint)
{
    return GraphKey(ObjectKind::Constraint, table) + QLatin1Char('.') + constraint;
}

QString IndexKey(const QString& index) { return GraphKey(ObjectKind::Index, index); }

QString TriggerKey(const QString& trigger) { return GraphKey(ObjectKind::Trigger, trigger); }

// Finds the generated field sources used by view columns, leaving out the sources of computed
// table columns, which belong to those tables.
QHash<QString, QString> ViewExpressionOwners(const Schema& schema)
{
    QSet<QString> computed;
    for (const Table& t : schema.tables)
        for (const Column& c : t.columns)
            if (!c.computed.isEmpty())
                computed.insert(c.source);
    QHash<QString, QStringList> viewsOfSource;
    for (const View& v : schema.views)
        for (const Column& c : v.columns)
            if (IsGeneratedFieldName(c.source) && !computed.contains(c.source))
                viewsOfSource[c.source] << v.name;
    QHash<QString, QString> owners;
    if (viewsOfSource.isEmpty())
        return owners;
    // Only dependencies between relations and views count; each pair is (reader, read).
    QSet<QPair<QString, QString>> reads;
    for (const Dependency& d : schema.dependencies)
        if ((d.dependentType == CatalogueType::Relation || d.dependentType == CatalogueType::View)
            && (d.dependedOnType == CatalogueType::Relation || d.dependedOnType == CatalogueType::View))
            reads.insert({d.dependent, d.dependedOn});
    // For each source, the owner is the first view in the list that reads none of the other views
    // sharing that source. For example, if views [V2, V1] both show field F and V2 reads V1, then
    // V2 is passed over and V1 owns F. If every view reads another, the first one listed is kept.
    for (auto it = viewsOfSource.cbegin(); it != viewsOfSource.cend(); ++it) {
        QString origin = it->first();
        for (const QString& v : *it) {
            bool readsOther = false;
            for (const QString& w : *it)
                readsOther = readsOther || (w != v && reads.contains({v, w}));
            if (!readsOther) {
                origin = v;
                break;
            }
        }
        owners.insert(it.key(), origin);
    }
    return owners;
}

namespace {

class GraphBuilder {
public:
    // These indexes must exist before build(), because the constraint edges and dependentKey look
    // them up.
    explicit GraphBuilder(const Schema& schema) : m_schema(schema)
    {
        for (const Collation& c : schema.userCollations)
            m_userCollations.insert(c.name);
        for (const Table& t : schema.tables)
            for (const Constraint& c : t.constraints) {
                if (!c.checkTrigger.isEmpty())
                    m_checkKeys.insert(c.checkTrigger, ConstraintKey(t.name, c.name));
                if (!c.index.isEmpty())
                    m_keyOfIndex.insert(c.index, ConstraintKey(t.name, c.name));
            }
        for (const Table& t : schema.tables)
            for (const Column& c : t.columns)
                if (!c.computed.isEmpty())
                    m_computedKeys.insert(c.source, ColumnKey(t.name, c.name));
        const QHash<QString, QString> owners = ViewExpressionOwners(schema);
        // Sources of computed columns were left out of ViewExpressionOwners, so these inserts
        // never replace a column key.
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            m_computedKeys.insert(it.key(), GraphKey(ObjectKind::View, *it));
    }

    // Dependency edges come last, because they are kept only when both ends are already in the
    // graph.
    DependencyGraph build()
    {
        for (const Role& r : m_schema.roles)
            m_graph.addNode(GraphKey(ObjectKind::Role, r.name));
        for (const Domain& d : m_schema.domains) {
            m_graph.addNode(GraphKey(ObjectKind::Domain, d.name));
            collationEdge(GraphKey(ObjectKind::Domain, d.name), d.type.charsetId, d.type.collationId);
        }
        for (const Sequence& s : m_schema.sequences)
            m_graph.addNode(GraphKey(ObjectKind::Sequence, s.name));
        for (const DbException& e : m_schema.exceptions)
            m_graph.addNode(GraphKey(ObjectKind::Exception, e.name));
        for (const Table& t : m_schema.tables)
            table(t);
        for (const View& v : m_schema.views)
            m_graph.addNode(GraphKey(ObjectKind::View, v.name));
        // Only routines that are outside a package and are not legacy get a node here;
        // dependencies on packaged routines resolve to their package's key.
        for (const Routine& r : m_schema.routines)
            if (r.package.isEmpty() && !r.legacy)
                m_graph.addNode(r.key());
        for (const Package& p : m_schema.packages) {
            m_graph.addNode(GraphKey(ObjectKind::Package, p.name));
            // A package with a body gets an edge from the body key to the header key; the body key
            // is not added as a node here.
            if (!p.body.isEmpty())
                m_graph.addEdge(GraphKey(ObjectKind::PackageBody, p.name), GraphKey(ObjectKind::Package, p.name));
        }
        for (const Trigger& t : m_schema.triggers) {
            const QString key = TriggerKey(t.name);
            m_graph.addNode(key);
            // A trigger on a view points at the view's key, otherwise at the table's key; a
            // trigger with no relation gets no edge.
            if (!t.relation.isEmpty())
                m_graph.addEdge(key, m_schema.view(t.relation) ? GraphKey(ObjectKind::View, t.relation) : TableKey(t.relation));
        }
        for (const Dependency& d : m_schema.dependencies) {
            const QString from = dependentKey(d);
            const QString to = dependedOnKey(d);
            // An edge is dropped when either end maps to no key, or maps to a key that is not yet
            // in the graph; for example, a table as the dependent gives an empty key.
            if (!from.isEmpty() && !to.isEmpty() && m_graph.hasNode(from) && m_graph.hasNode(to))
                m_graph.addEdge(from, to);
        }
        // The graph is moved out, so build() runs only once per builder.
        return std::move(m_graph);
    }

private:
    void collationEdge(const QString& from, int charsetId, int collationId)
    {
        // Collations are looked up by the pair of character set id and collation id. Only user
        // collations get an edge; an unknown pair gives an empty name and no edge.
        const QString name = m_schema.collations.value({charsetId, collationId});
        if (m_userCollations.contains(name))
            m_graph.addEdge(from, GraphKey(ObjectKind::Collation, name));
    }

    void table(const Table& t)
    {
        const QString tableKey = TableKey(t.name);
        m_graph.addNode(tableKey);
        for (const Column& c : t.columns) {
            const QString key = ColumnKey(t.name, c.name);
            m_graph.addEdge(key, tableKey);
            if (c.userDomain)
                m_graph.addEdge(key, GraphKey(ObjectKind::Domain, c.source));
            // The column's own collation id is used when it is not negative; a negative id means
            // the type's collation applies.
            collationEdge(key, c.type.charsetId, c.columnCollationId >= 0 ? c.columnCollationId : c.type.collationId);
        }
        for (const Constraint& c : t.constraints) {
            const QString key = ConstraintKey(t.name, c.name);
            m_graph.addEdge(key, tableKey);
            // A check constraint depends on the columns its expression reads, and any other
            // constraint depends on its key columns.
            const QStringList& columns = c.type == ConstraintType::Check ? c.checkColumns : c.columns;
            for (const QString& column : columns)
                m_graph.addEdge(key, ColumnKey(t.name, column));
            // The referenced index maps to the constraint that owns it, so a foreign key gets an
            // edge to that constraint's key. An index that no constraint owns adds no edge.
            if (!c.refIndex.isEmpty()) {
                const QString referenced = m_keyOfIndex.value(c.refIndex);
                if (!referenced.isEmpty())
                    m_graph.addEdge(key, referenced);
            }
        }
        for (const Index& i : t.indexes) {
            // Indexes that back a constraint are skipped here; the constraint key stands for them
            // through m_keyOfIndex.
            if (!i.constraint.isEmpty())
                continue;
            const QString key = IndexKey(i.name);
            m_graph.addEdge(key, tableKey);
            for (const QString& column : i.columns)
                m_graph.addEdge(key, ColumnKey(t.name, column));
        }
    }

    QString dependentKey(const Dependency& d) const
    {
        switch (d.dependentType) {
        case CatalogueType::Relation:
        // As the dependent, a relation counts only when it is a view; a table gives an empty key
        // and its dependency is dropped.
        case CatalogueType::View: return m_schema.view(d.dependent) ? GraphKey(ObjectKind::View, d.dependent) : QString();
        case CatalogueType::Trigger: {
            // A check constraint's trigger maps to the constraint key, so the check inherits what
            // its trigger reads.
            const QString check = m_checkKeys.value(d.dependent);
            return check.isEmpty() ? TriggerKey(d.dependent) : check;
        }
        // A computed field maps to its computed column or to the view that owns it; a source with
        // neither gives an empty key.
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

    QString dependedOnKey(const Dependency& d) const
    {
        switch (d.dependedOnType) {
        case CatalogueType::Relation:
        case CatalogueType::View:
            // A view that is depended on is taken whole. A table is narrowed to the column when
            // the dependency names a field, so a view reading column C of table T gets an edge to
            // ColumnKey(T, C).
            if (m_schema.view(d.dependedOn))
                return GraphKey(ObjectKind::View, d.dependedOn);
            return d.field.isEmpty() ? TableKey(d.dependedOn) : ColumnKey(d.dependedOn, d.field);
        case CatalogueType::Procedure:
            // A packaged routine resolves to its package, since packaged routines get no node of
            // their own.
            return d.package.isEmpty() ? GraphKey(ObjectKind::Procedure, d.dependedOn) : GraphKey(ObjectKind::Package, d.package);
        case CatalogueType::Function:
            return d.package.isEmpty() ? GraphKey(ObjectKind::Function, d.dependedOn) : GraphKey(ObjectKind::Package, d.package);
        case CatalogueType::PackageHeader:
        case CatalogueType::PackageBody: return GraphKey(ObjectKind::Package, d.dependedOn);
        case CatalogueType::ExpressionIndex: return IndexKey(d.dependedOn);
        case CatalogueType::Exception: return GraphKey(ObjectKind::Exception, d.dependedOn);
        case CatalogueType::Field: return GraphKey(ObjectKind::Domain, d.dependedOn);
        case CatalogueType::Generator: return GraphKey(ObjectKind::Sequence, d.dependedOn);
        case CatalogueType::Collation: return GraphKey(ObjectKind::Collation, d.dependedOn);
        default: return QString();
        }
    }

    const Schema& m_schema;
    DependencyGraph m_graph;
    QSet<QString> m_userCollations;
    QHash<QString, QString> m_checkKeys;    // check trigger -> constraint key
    QHash<QString, QString> m_keyOfIndex;   // index of a constraint -> constraint key
    QHash<QString, QString> m_computedKeys; // field source of a computed column -> column key, of a view column -> view key
};

} // namespace

DependencyGraph SchemaGraph(const Schema& schema)
{
    return GraphBuilder(schema).build();
}

QSet<QString> DependentsOf(const DependencyGraph& graph, const QSet<QString>& roots)
{
    // Maps each key to the keys that have an edge to it.
    const QHash<QString, QStringList> dependents = graph.reverseEdges();
    QSet<QString> found;
    // Roots are never reported, even when one root depends on another. Each dependent is queued
    // only once, so cycles end, and since the result is a set the order of the walk does not
    // matter.
    QStringList work(roots.begin(), roots.end());
    while (!work.isEmpty()) {
        const QString key = work.takeLast();
        for (const QString& d : dependents.value(key))
            if (!found.contains(d) && !roots.contains(d)) {
                found.insert(d);
                work << d;
            }
    }
    return found;
}

} // namespace ddl
