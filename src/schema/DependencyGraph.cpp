/*
 * Keeps a directed graph of string keys as integer nodes with adjacency lists, and derives orders
 * from it. addNode and addEdge fill m_index, m_keys and m_edges together, so a key's position in
 * m_keys is also its slot in m_edges. orderedComponents groups the nodes into strongly connected
 * components, dependencies first. order sorts a given list of nodes so each follows what it needs;
 * where a circle remains, it takes the first unplaced node of that list.
 */
#include "DependencyGraph.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <queue>

namespace ddl {

void DependencyGraph::addNode(const QString& key)
{
    if (m_index.contains(key))
        return;
    // The new index is the list size before appending, which keeps the three containers aligned as
    // long as they grow together.
    m_index.insert(key, static_cast<int>(m_keys.size()));
    m_keys << key;
    m_edges.emplace_back();
}

void DependencyGraph::addEdge(const QString& dependent, const QString& dependedOn)
{
    addNode(dependent);
    addNode(dependedOn);
    std::vector<int>& edges = m_edges[static_cast<size_t>(m_index.value(dependent))];
    const int to = m_index.value(dependedOn);
    // A repeated edge is stored once, so the waiting counts in order count each dependency only
    // once.
    if (std::find(edges.begin(), edges.end(), to) == edges.end())
        edges.push_back(to);
}

QStringList DependencyGraph::dependenciesOf(const QString& key) const
{
    QStringList out;
    const auto it = m_index.constFind(key);
    if (it == m_index.cend())
        return out;
    for (int to : m_edges[static_cast<size_t>(*it)])
        out << m_keys[to];
    return out;
}

QHash<QString, QStringList> DependencyGraph::reverseEdges() const
{
    QHash<QString, QStringList> out;
    // An edge from→to puts from under to's key; a node without dependents gets no entry.
    for (size_t from = 0; from < m_edges.size(); ++from)
        for (int to : m_edges[from])
            out[m_keys[to]] << m_keys[static_cast<int>(from)];
    return out;
}

bool DependencyGraph::dependsOnItself(const QString& key) const
{
    const auto it = m_index.constFind(key);
    if (it == m_index.cend())
        return false;
    const std::vector<int>& edges = m_edges[static_cast<size_t>(*it)];
    // A self-loop is the node's own index in its edge list. orderedComponents alone cannot tell
    // such a one-node component from a plain one.
    return std::find(edges.begin(), edges.end(), *it) != edges.end();
}

QList<QStringList> DependencyGraph::orderedComponents() const
{
    // Tarjan's algorithm without recursion: a component is complete only after every
    // component it reaches, so components come out dependencies first.
    const int n = static_cast<int>(m_keys.size());
    std::vector<int> index(static_cast<size_t>(n), -1), low(static_cast<size_t>(n), 0);
    std::vector<char> onStack(static_cast<size_t>(n), 0);
    std::vector<int> stack;
    // Each frame stands in for a recursive call: the node, and how far through its edges it has
    // gone, so the frame resumes there after its child finishes.
    std::vector<std::pair<int, size_t>> calls; // node, next edge
    QList<QStringList> components;
    int counter = 0;
    for (int root = 0; root < n; ++root) {
        if (index[static_cast<size_t>(root)] != -1)
            continue;
        calls.push_back({root, 0});
        while (!calls.empty()) {
            // v and next refer into calls; the push below ends this pass with continue, and the
            // next pass binds them afresh.
            auto& [v, next] = calls.back();
            const size_t vi = static_cast<size_t>(v);
            // Runs only on a node's first visit, when next is 0 and the node has no index yet.
            if (next == 0 && index[vi] == -1) {
                index[vi] = low[vi] = counter++;
                stack.push_back(v);
                onStack[vi] = 1;
            }
            const std::vector<int>& edges = m_edges[vi];
            if (next < edges.size()) {
                const int w = edges[next++];
                const size_t wi = static_cast<size_t>(w);
                if (index[wi] == -1)
                    calls.push_back({w, 0});
                else if (onStack[wi])
                    low[vi] = std::min(low[vi], index[wi]);
                continue;
            }
            // v roots a component, so its members are the stack down to v.
            if (low[vi] == index[vi]) {
                std::vector<int> members;
                int w = -1;
                do {
                    w = stack.back();
                    stack.pop_back();
                    onStack[static_cast<size_t>(w)] = 0;
                    members.push_back(w);
                } while (w != v);
                // Sorting indices restores addition order; a cycle found as nodes 2 then 0 comes
                // out as 0, 2.
                std::sort(members.begin(), members.end());
                QStringList component;
                for (int m : members)
                    component << m_keys[m];
                components << component;
            }
            // v is copied first because pop_back destroys the frame it refers to.
            const int finished = v;
            calls.pop_back();
            if (!calls.empty()) {
                const size_t parent = static_cast<size_t>(calls.back().first);
                // Passing the child's low to its parent does what a recursive return would do.
                low[parent] = std::min(low[parent], low[static_cast<size_t>(finished)]);
            }
        }
    }
    return components;
}

QStringList DependencyGraph::order(const QStringList& nodes, const QSet<QString>& ignored) const
{
    // Kahn's algorithm over the given nodes, the smallest position first.
    QHash<QString, int> position;
    for (int i = 0; i < nodes.size(); ++i)
        position.insert(nodes[i], i);
    std::vector<int> waiting(static_cast<size_t>(nodes.size()), 0);
    std::vector<std::vector<int>> dependents(static_cast<size_t>(nodes.size()));
    for (int i = 0; i < nodes.size(); ++i) {
        for (const QString& to : dependenciesOf(nodes[i])) {
            // For nodes [A, B] with edges A→B, A→A and A→C, A waits on B alone.
            if (to == nodes[i] || ignored.contains(to) || !position.contains(to))
                continue;
            ++waiting[static_cast<size_t>(i)];
            dependents[static_cast<size_t>(position.value(to))].push_back(i);
        }
    }
    // The ready nodes in a heap, smallest position on top: n log n for any number of
    // nodes (a scan for the next ready node made a whole catalogue cost seconds).
    std::priority_queue<int, std::vector<int>, std::greater<int>> ready;
    for (int i = 0; i < nodes.size(); ++i)
        if (waiting[static_cast<size_t>(i)] == 0)
            ready.push(i);
    QStringList out;
    out.reserve(nodes.size());
    std::vector<char> done(static_cast<size_t>(nodes.size()), 0);
    int firstUndone = 0;
    while (out.size() < nodes.size()) {
        // Entries for nodes already placed are dropped before the top is read.
        while (!ready.empty() && done[static_cast<size_t>(ready.top())])
            ready.pop();
        int next = -1;
        if (!ready.empty()) {
            next = ready.top();
            ready.pop();
        } else { // a circle the ignored nodes did not break
            // Placed nodes stay placed, so firstUndone only moves forward, and the fallback scans
            // the list once over the whole call.
            while (done[static_cast<size_t>(firstUndone)])
                ++firstUndone;
            next = firstUndone;
        }
        // A fallback node also releases its dependents, so the rest of its circle can continue
        // through the heap.
        done[static_cast<size_t>(next)] = 1;
        out << nodes[next];
        for (int d : dependents[static_cast<size_t>(next)])
            if (--waiting[static_cast<size_t>(d)] == 0 && !done[static_cast<size_t>(d)])
                ready.push(d);
    }
    return out;
}

} // namespace ddl
