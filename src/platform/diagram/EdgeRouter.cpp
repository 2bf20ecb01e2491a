/*
 * Routes diagram edges. TDCEdgeRouter files vertex bounds into square buckets, and Route first
 * checks whether the straight centre-to-centre line crosses another vertex. Only then does it
 * gather the nearby boxes and ask RouteAround for an orthogonal path. RouteAround grows every box
 * by the clearance, builds a RoutingGrid from their borders, and runs cheapestRun, a shortest-path
 * search over (node, direction) states that charges length, bends and a caller cost. The router
 * records the runs of each routed path, and sharedCost charges later routes of the same router for
 * following them, so the order of Route calls changes the results.
 */
#include "EdgeRouter.h"

#include "DiagramBox.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <vector>

namespace dc {

namespace {

// A bend costs as much as this many pixels of line: fewer corners before shorter runs.
constexpr qreal kBendCost = 60;

// The order matters: each direction and its opposite differ only in the lowest bit, so cheapestRun
// finds the reverse of d as d ^ 1 (0↔1, 2↔3).
enum Dir { Right = 0, Left = 1, Down = 2, Up = 3 };

// True only when a–b passes through the interior for a stretch of positive length; running along a
// border or touching a corner gives false. Example: a=(0,5), b=(20,5), r from (10,0) to (15,10):
// the sides give t0=0.5 and t1=0.75, top and bottom are parallel with q=5 > 0, so true.
bool segmentCrossesRect(const QPointF& a, const QPointF& b, const QRectF& r)
{
    // Liang-Barsky clipping against the open rectangle.
    qreal t0 = 0, t1 = 1;
    const qreal dx = b.x() - a.x(), dy = b.y() - a.y();
    const qreal p[4] = {-dx, dx, -dy, dy};
    const qreal q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: a segment on or beyond its line has no part inside.
        if (qFuzzyIsNull(p[i])) {
            if (q[i] <= 0)
                return false;
            continue;
        }
        const qreal t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 >= t1)
            return false;
    }
    return true;
}

// Drops repeated points and merges three points on one vertical or horizontal line into their
// ends, leaving one point per corner. Example: (0,0), (10,0), (20,0), (20,5) becomes (0,0),
// (20,0), (20,5).
QPolygonF withoutStraightThroughPoints(const std::vector<QPointF>& points)
{
    QPolygonF out;
    for (const QPointF& p : points) {
        if (!out.isEmpty() && out.last() == p)
            continue;
        if (out.size() >= 2) {
            const QPointF& a = out[out.size() - 2];
            const QPointF& b = out.last();
            if ((a.x() == b.x() && b.x() == p.x()) || (a.y() == b.y() && b.y() == p.y())) {
                out.last() = p;
                continue;
            }
        }
        out << p;
    }
    return out;
}

// The lines a route may run on: every border of every (grown) rectangle, a second
// lane beyond each, and the given extra lines (the two centres'). The cells between
// neighbouring lines lie wholly inside or outside each rectangle.
class RoutingGrid {
public:
    // xs and ys must already hold every coordinate a caller will look up with ix or iy
    // (RouteAround passes the centres), because lower_bound is exact only for coordinates in the
    // grid; sorting and removing duplicates makes coinciding lines one.
    RoutingGrid(const std::vector<QRectF>& rects, qreal clearance, std::vector<qreal> xs, std::vector<qreal> ys)
        : m_xs(std::move(xs)), m_ys(std::move(ys))
    {
        for (const QRectF& r : rects) {
            m_xs.insert(m_xs.end(), {r.left(), r.right(), r.left() - clearance, r.right() + clearance});
            m_ys.insert(m_ys.end(), {r.top(), r.bottom(), r.top() - clearance, r.bottom() + clearance});
        }
        for (auto* v : {&m_xs, &m_ys}) {
            std::sort(v->begin(), v->end());
            v->erase(std::unique(v->begin(), v->end()), v->end());
        }
        nx = int(m_xs.size());
        ny = int(m_ys.size());
        // Cell (i, j) lies between lines i, i+1 and j, j+1; the vector is indexed with row stride
        // nx, though only nx-1 by ny-1 cells exist, which covered() enforces by treating anything
        // outside as uncovered.
        m_cover.assign(size_t(nx) * size_t(ny), 0);
        for (const QRectF& r : rects) {
            // Each border is itself a grid line, so cells from the left border up to the one
            // before the right border are marked. Example: xs = {0, 10, 40, 52} and a rect from 10
            // to 40 mark cell column 1 only.
            const int i0 = ix(r.left()), i1 = ix(r.right()), j0 = iy(r.top()), j1 = iy(r.bottom());
            for (int j = j0; j < j1; ++j)
                for (int i = i0; i < i1; ++i)
                    m_cover[size_t(j) * size_t(nx) + size_t(i)] = 1;
        }
    }

    int nx = 0, ny = 0;
    int ix(qreal x) const { return int(std::lower_bound(m_xs.begin(), m_xs.end(), x) - m_xs.begin()); }
    int iy(qreal y) const { return int(std::lower_bound(m_ys.begin(), m_ys.end(), y) - m_ys.begin()); }
    QPointF point(int i, int j) const { return {m_xs[size_t(i)], m_ys[size_t(j)]}; }

    // Blocked only when all four cells around are covered, i.e. strictly inside a rectangle; nodes
    // on borders and corners stay usable, so routes may run along grown borders.
    bool nodeFree(int i, int j) const
    {
        return !(covered(i - 1, j - 1) && covered(i, j - 1) && covered(i - 1, j) && covered(i, j));
    }
    // The run from node (i, j) one step in direction d, when it stays out of the rectangles.
    bool step(int i, int j, int d, int& ni, int& nj) const
    {
        ni = i + (d == Right) - (d == Left);
        nj = j + (d == Down) - (d == Up);
        if (ni < 0 || nj < 0 || ni >= nx || nj >= ny)
            return false;
        // Blocked only when the cells on both sides of the step are covered (through an interior);
        // with one side covered the step runs along a border and is allowed.
        if (d == Right || d == Left) {
            const int c = std::min(i, ni);
            if (covered(c, j - 1) && covered(c, j))
                return false;
        } else {
            const int c = std::min(j, nj);
            if (covered(i - 1, c) && covered(i, c))
                return false;
        }
        return nodeFree(ni, nj);
    }

private:
    bool covered(int i, int j) const
    {
        return i >= 0 && j >= 0 && i < nx - 1 && j < ny - 1 && m_cover[size_t(j) * size_t(nx) + size_t(i)];
    }

    std::vector<qreal> m_xs, m_ys;
    std::vector<unsigned char> m_cover;
};

// A way into or out of a box: the grid node in the middle of one of its sides, the
// direction of the run there and the length from the centre.
struct Exit {
    int i, j, dir;
    qreal length;
};

// The cheapest run of grid nodes from one of the starts to one of the goals, by
// length, bends (kBendCost each) and extraCost; empty when there is none.
std::vector<QPointF> cheapestRun(const RoutingGrid& grid, const QList<Exit>& starts, const QList<Exit>& goals,
                                 const std::function<qreal(const QPointF& a, const QPointF& b)>& extraCost)
{
    // A state is a node plus the direction the route moved into it, so a change of direction on
    // the next step can be charged as a bend; index = node * 4 + direction.
    const auto state = [&](int i, int j, int d) {
        return (size_t(j) * size_t(grid.nx) + size_t(i)) * 4 + size_t(d);
    };
    const size_t states = size_t(grid.nx) * size_t(grid.ny) * 4;
    std::vector<qreal> cost(states, std::numeric_limits<qreal>::infinity());
    std::vector<int> from(states, -1);
    using Entry = std::pair<qreal, size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    for (const Exit& e : starts) {
        const size_t s = state(e.i, e.j, e.dir);
        if (e.length < cost[s]) {
            cost[s] = e.length;
            open.push({e.length, s});
        }
    }
    qreal best = std::numeric_limits<qreal>::infinity();
    size_t bestState = 0;
    while (!open.empty()) {
        const auto [c, s] = open.top();
        open.pop();
        // Skips stale entries, whose state was since reached more cheaply, and entries that can no
        // longer beat the best goal found.
        if (c > cost[s] || c >= best)
            continue;
        const int d = int(s % 4);
        const size_t node = s / 4;
        const int i = int(node % size_t(grid.nx)), j = int(node / size_t(grid.nx));
        // A goal's length brings the route on to the target centre, with a bend charged unless it
        // already moves inwards; the search continues, since another goal may still total less.
        for (const Exit& g : goals)
            if (g.i == i && g.j == j) {
                const qreal total = c + g.length + (g.dir == d ? 0 : kBendCost);
                if (total < best) {
                    best = total;
                    bestState = s;
                }
            }
        for (int nd = 0; nd < 4; ++nd) {
            if ((nd ^ 1) == d)
                continue; // no turning back
            int ni, nj;
            if (!grid.step(i, j, nd, ni, nj))
                continue;
            const QPointF a = grid.point(i, j), b = grid.point(ni, nj);
            const qreal length = std::abs(b.x() - a.x()) + std::abs(b.y() - a.y());
            // Example: a 40-pixel step that turns costs 40 + 60 = 100 plus extraCost; going
            // straight, 40.
            qreal next = c + length + (nd == d ? 0 : kBendCost);
            if (extraCost)
                next += extraCost(a, b);
            const size_t ns = state(ni, nj, nd);
            if (next < cost[ns]) {
                cost[ns] = next;
                from[ns] = int(s);
                open.push({next, ns});
            }
        }
    }
    std::vector<QPointF> run;
    if (!std::isfinite(best))
        return run;
    // Walks back from the best goal state through from until a start's -1, then reverses;
    // straight-through nodes are merged by the caller.
    for (int s = int(bestState); s >= 0; s = from[size_t(s)]) {
        const size_t node = size_t(s) / 4;
        run.push_back(grid.point(int(node % size_t(grid.nx)), int(node / size_t(grid.nx))));
    }
    std::reverse(run.begin(), run.end());
    return run;
}

} // namespace

// Source and target are grown and entered into the grid like obstacles, so the route leaves and
// enters them only by the exits, whose length covers centre to grown side.
QPolygonF RouteAround(const QRectF& source, const QRectF& target, const QList<QRectF>& obstacles, qreal clearance,
                      const std::function<qreal(const QPointF& a, const QPointF& b)>& extraCost)
{
    // Rounding puts every grid line on a whole pixel, so lines of different boxes that round alike
    // merge in the grid's de-duplication.
    const auto snap = [](qreal v) { return std::round(v); };
    const auto grow = [&](const QRectF& r) {
        return QRectF(QPointF(snap(r.left() - clearance), snap(r.top() - clearance)),
                      QPointF(snap(r.right() + clearance), snap(r.bottom() + clearance)));
    };
    const QPointF cs(snap(source.center().x()), snap(source.center().y()));
    const QPointF ct(snap(target.center().x()), snap(target.center().y()));
    std::vector<QRectF> rects;
    rects.reserve(size_t(obstacles.size()) + 2);
    const QRectF si = grow(source), ti = grow(target);
    rects.push_back(si);
    rects.push_back(ti);
    for (const QRectF& o : obstacles)
        rects.push_back(grow(o));
    const RoutingGrid grid(rects, clearance, {cs.x(), ct.x()}, {cs.y(), ct.y()});

    // Out of the source through the middle of one of its sides, not straight into the target.
    QList<Exit> starts;
    // Example: source (0,0,100,60), clearance 12, grows to (-12,-12)-(112,72) with centre (50,30):
    // exits (50,-12) up and (50,72) down with length 42, (-12,30) left and (112,30) right with
    // length 62.
    for (const Exit& e : {Exit{grid.ix(cs.x()), grid.iy(si.top()), Up, cs.y() - si.top()},
                          Exit{grid.ix(cs.x()), grid.iy(si.bottom()), Down, si.bottom() - cs.y()},
                          Exit{grid.ix(si.left()), grid.iy(cs.y()), Left, cs.x() - si.left()},
                          Exit{grid.ix(si.right()), grid.iy(cs.y()), Right, si.right() - cs.x()}})
        if (grid.nodeFree(e.i, e.j) && !ti.contains(grid.point(e.i, e.j)))
            starts << e;
    // Into the target through the middle of one of its sides, moving inwards.
    const QList<Exit> goals{{grid.ix(ct.x()), grid.iy(ti.top()), Down, ct.y() - ti.top()},
                            {grid.ix(ct.x()), grid.iy(ti.bottom()), Up, ti.bottom() - ct.y()},
                            {grid.ix(ti.left()), grid.iy(ct.y()), Right, ct.x() - ti.left()},
                            {grid.ix(ti.right()), grid.iy(ct.y()), Left, ti.right() - ct.x()}};

    std::vector<QPointF> points = cheapestRun(grid, starts, goals, extraCost);
    if (points.empty())
        return {};
    points.insert(points.begin(), cs);
    points.push_back(ct);
    return withoutStraightThroughPoints(points);
}

// Each vertex goes into every 400-pixel bucket its bounds touch, e.g. x 390 to 810, y 10 to 50
// land in buckets (0,0), (1,0), (2,0). Vertices added or moved afterwards are not seen.
TDCEdgeRouter::TDCEdgeRouter(const TDCDiagramBox* box)
{
    for (const TDCVertex* v : box->Vertices()) {
        const QRectF r = v->BoundsRect();
        const int index = int(m_rects.size());
        m_rects << r;
        m_vertices << v;
        for (int by = int(std::floor(r.top() / kBucket)); by <= int(std::floor(r.bottom() / kBucket)); ++by)
            for (int bx = int(std::floor(r.left() / kBucket)); bx <= int(std::floor(r.right() / kBucket)); ++bx)
                m_buckets[key(bx, by)] << index;
    }
}

// Two signed bucket numbers, 32 bits each; the unsigned casts keep a negative by from filling the
// upper half with sign bits.
quint64 TDCEdgeRouter::key(int bx, int by) { return (quint64(quint32(bx)) << 32) | quint32(by); }

QList<QRectF> TDCEdgeRouter::near(const QRectF& area, const TDCVertex* skipA, const TDCVertex* skipB) const
{
    QList<QRectF> found;
    std::vector<int> seen;
    for (int by = int(std::floor(area.top() / kBucket)); by <= int(std::floor(area.bottom() / kBucket)); ++by)
        for (int bx = int(std::floor(area.left() / kBucket)); bx <= int(std::floor(area.right() / kBucket)); ++bx) {
            const auto it = m_buckets.constFind(key(bx, by));
            if (it == m_buckets.constEnd())
                continue;
            for (int index : *it) {
                if (m_vertices[index] == skipA || m_vertices[index] == skipB || !m_rects[index].intersects(area))
                    continue;
                // A vertex spanning several buckets turns up once per bucket; seen returns it
                // once.
                if (std::find(seen.begin(), seen.end(), index) != seen.end())
                    continue;
                seen.push_back(index);
                found << m_rects[index];
            }
        }
    return found;
}

void TDCEdgeRouter::Route(TDCEdge* edge) const
{
    TDCVertex* source = edge->Source();
    TDCVertex* target = edge->Target();
    // No routing here: only UpdateEnds runs on the edge's present points.
    if (!source || !target || edge->IsLoop()) {
        edge->UpdateEnds();
        return;
    }
    const QRectF s = source->BoundsRect();
    const QRectF t = target->BoundsRect();
    const QPointF cs = s.center(), ct = t.center();
    const auto straight = [&] {
        edge->setPoints(QPolygonF({cs, ct}));
        edge->UpdateEnds();
    };
    // The straight test grows boxes by only half the clearance, so a straight line may pass closer
    // than a routed one.
    const qreal c = Clearance / 2;
    bool crosses = false;
    for (const QRectF& r : near(QRectF(cs, ct).normalized().adjusted(-c, -c, c, c), source, target))
        if (segmentCrossesRect(cs, ct, r.adjusted(-c, -c, c, c))) {
            crosses = true;
            break;
        }
    if (!crosses) {
        straight();
        return;
    }
    // The boxes around the way: a detour of a box's size on each side is enough.
    const qreal around = std::max({s.width(), s.height(), t.width(), t.height()}) + 2 * Clearance;
    const QList<QRectF> obstacles = near(s.united(t).adjusted(-around, -around, around, around), source, target);
    if (obstacles.size() > MaxObstacles) {
        straight();
        return;
    }
    const QPolygonF path = RouteAround(s, t, obstacles, Clearance, [&](const QPointF& a, const QPointF& b) {
        return sharedCost(a, b, source, target);
    });
    // An empty path means no way among these obstacles; the straight line is the fallback.
    if (path.size() < 2) {
        straight();
        return;
    }
    remember(path, source, target);
    edge->setPoints(path);
    edge->UpdateEnds();
}

qreal TDCEdgeRouter::sharedCost(const QPointF& a, const QPointF& b, const TDCVertex* source,
                                const TDCVertex* target) const
{
    const bool horizontal = a.y() == b.y();
    const auto& lines = horizontal ? m_horizontal : m_vertical;
    const auto it = lines.constFind(qint64(std::llround(horizontal ? a.y() : a.x())));
    if (it == lines.constEnd())
        return 0;
    const qreal lo = horizontal ? std::min(a.x(), b.x()) : std::min(a.y(), b.y());
    const qreal hi = horizontal ? std::max(a.x(), b.x()) : std::max(a.y(), b.y());
    qreal shared = 0;
    for (const Run& r : *it)
        if (r.source != source && r.target != target)
            shared += std::max<qreal>(0, std::min(hi, r.to) - std::max(lo, r.from));
    // Sharing a run with an unrelated line reads wrong: a detour of three times its length is better.
    return shared * 3;
}

// Stores each horizontal or vertical segment under its rounded line; mutable members let the const
// Route do this. Straight lines are never stored.
void TDCEdgeRouter::remember(const QPolygonF& path, const TDCVertex* source, const TDCVertex* target) const
{
    for (qsizetype i = 1; i < path.size(); ++i) {
        const QPointF a = path[i - 1], b = path[i];
        if (a.y() == b.y())
            m_horizontal[qint64(std::llround(a.y()))].append(
                {std::min(a.x(), b.x()), std::max(a.x(), b.x()), source, target});
        else if (a.x() == b.x())
            m_vertical[qint64(std::llround(a.x()))].append({std::min(a.y(), b.y()), std::max(a.y(), b.y()), source, target});
    }
}

// In list order, each edge sees the runs of those before it, so reordering can change the paths.
void TDCEdgeRouter::RouteAll(const QList<TDCEdge*>& edges) const
{
    for (TDCEdge* e : edges)
        Route(e);
}

} // namespace dc
