#pragma once
// What uses an object and what it uses, from a schema read whole: the catalogue's
// dependencies (with the columns they name), the structure (keys, foreign keys,
// indexes, checks, computed columns, domains, TYPE OF COLUMN parameters, triggers on
// a relation, package bodies) and the privileges granted to objects. Built once per
// schema into an index of nodes and edges, so that a tree for one object costs only
// the walk over the nodes it reaches.
//
// A table's or a view's own parts (its columns, keys, checks and indexes) are seen
// through: what uses a part uses the table, and is listed under it with the part
// named in how it uses it.

#include "SchemaKinds.h"
#include "SchemaTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace ddl {

// How a dependent uses what it depends on.
enum class UseKind {
    Reads,        // a view, routine, trigger or package reads a column, table or view
    Calls,        // ... calls a routine or a package's routine
    UsesSequence,
    RaisesException,
    ForeignKey,   // a foreign key refers to a key
    PrimaryKey,   // the primary key holds the column
    Unique,       // a unique constraint holds the column
    ForeignKeyColumn, // a foreign key holds the column
    TypeOfColumn, // a parameter declared TYPE OF COLUMN
    Domain,       // a column or parameter of the domain
    Check,        // a check constraint (or a domain's check) reads it
    Computed,     // a computed column reads it
    Index,        // an index holds the column or reads it in its expression
    Grant,        // a privilege granted on it
    TriggerOn,    // a trigger of the table or view
    PackageBody,  // the body of the package
    Collation,
    Member,       // a role granted to a role
};

struct ImpactNode {
    QString key;        // the dependency graph's key ("C:T.A", "V:V1")
    ObjectKind kind = ObjectKind::Table;
    QString name;       // as stored ("T.A" for a column or a constraint)
    QString how;        // how it uses its parent (used by) or how its parent uses it (uses)
    QString definition; // the writer's CREATE text
    bool repeated = false; // already listed in this tree: not walked again
    QList<ImpactNode> children;
};

// Which of the two trees.
enum class ImpactDirection { UsedBy, Uses };

class ImpactIndex {
public:
    explicit ImpactIndex(const Schema& schema);

    // The key of the object a name gives, compared as Firebird compares names: an
    // unquoted part in upper case, a quoted one exactly. "T.C" is a column of a table
    // or view; one name is looked for in the kinds' order (table, view, procedure,
    // function, package, trigger, domain, sequence, exception, collation, role), or in
    // `kind` only. None when nothing has that name.
    std::optional<QString> resolve(const QString& text, std::optional<ObjectKind> kind = std::nullopt) const;
    // The key of an object by its kind and stored name ("T.C" for a column, "PKG.P" for
    // a packaged routine, which is found as its package; a table's name finds a view too).
    std::optional<QString> keyOf(ObjectKind kind, const QString& name) const;
    bool contains(const QString& key) const { return m_at.contains(key); }

    // The tree of one object, transitive; each node walked once per tree (a node met
    // again, also through a circle, is a leaf marked repeated).
    ImpactNode tree(const QString& key, ImpactDirection direction, bool withDefinitions = true) const;
    // The objects one level away, with how (the first level of tree()).
    QList<ImpactNode> direct(const QString& key, ImpactDirection direction) const;

    QString definition(const QString& key) const;
    const Schema& schema() const { return m_schema; }

    struct Edge {
        int to = 0;
        UseKind use = UseKind::Reads;
        QString detail; // the part or parameter it goes through, the privileges
    };

private:
    friend class ImpactBuilder;
    struct Node {
        QString key;
        ObjectKind kind;
        QString name;
        int owner = -1; // the table or view of a part
    };
    int node(const QString& key) const { return m_at.value(key, -1); }
    // Edges of a node with its parts seen through, each to an object outside it.
    QList<Edge> edgesOf(int at, ImpactDirection direction) const;
    ImpactNode makeNode(int at, bool withDefinitions) const;
    QString otherDefinition(ObjectKind kind, const QString& name) const;

    Schema m_schema; // a shallow copy: the lists share their data with the caller's
    std::vector<Node> m_nodes;
    QHash<QString, int> m_at;
    std::vector<QList<Edge>> m_uses;   // node -> what it uses
    std::vector<QList<Edge>> m_usedBy; // node -> what uses it
    std::vector<QList<int>> m_parts;   // table or view -> its parts
};

// "reads the column", "refers by foreign key", "TYPE OF COLUMN", ...: how something
// uses an object of the kind `used`.
QString UseText(UseKind use, ObjectKind used);

// A name as a statement writes it: a column's or a constraint's table and own name
// ("T.C") each quoted where it needs it, any other name whole.
QString ShownName(ObjectKind kind, const QString& name);

// The tree as indented text: two spaces per level, each line the kind, the name (quoted
// where it needs it) and how it uses its parent.
QStringList ImpactLines(const ImpactNode& root);

} // namespace ddl
