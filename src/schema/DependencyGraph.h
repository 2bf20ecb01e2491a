#pragma once
// Which object needs which: nodes by key ("V:NAME", "P:NAME", ...), an edge from a
// dependent to what it depends on. Orders the nodes so that each comes after what it
// needs, and names the circles (objects that need each other), which callers break
// with stand-ins.

#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace ddl {

class DependencyGraph {
public:
    // Adds a node once; later calls do nothing.
    void addNode(const QString& key);
    bool hasNode(const QString& key) const { return m_index.contains(key); }
    // `dependent` needs `dependedOn`; both are added as nodes when missing.
    void addEdge(const QString& dependent, const QString& dependedOn);
    QStringList dependenciesOf(const QString& key) const;
    // Every node's dependents, by key.
    QHash<QString, QStringList> reverseEdges() const;
    const QStringList& keys() const { return m_keys; }

    // The strongly connected components, each after every component it depends on;
    // ties are broken by the order in which nodes were added. Within a component the
    // nodes keep that order too. A component of more than one node, or of one node
    // that depends on itself, is a circle.
    QList<QStringList> orderedComponents() const;
    bool dependsOnItself(const QString& key) const;

    // The nodes in an order that respects every edge except those into `ignored`
    // nodes; where a circle remains, its nodes follow in the order they were added.
    QStringList order(const QStringList& nodes, const QSet<QString>& ignored) const;

private:
    QStringList m_keys;
    QHash<QString, int> m_index;
    std::vector<std::vector<int>> m_edges; // node -> what it depends on, in the order added
};

} // namespace ddl
