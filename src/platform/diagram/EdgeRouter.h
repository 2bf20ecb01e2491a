#pragma once
// Edge routing: a line that would cross other boxes is led around them instead, in
// horizontal and vertical runs through the gaps between the boxes; a line that crosses
// nothing stays straight. The router indexes the diagram's vertices once, so routing
// many edges in a row (a reconciliation, a layout) stays cheap.

#include <QHash>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <functional>

namespace dc {

class TDCDiagramBox;
class TDCEdge;
class TDCVertex;

// An orthogonal path from the centre of source to the centre of target that keeps
// `clearance` away from every obstacle (and from source and target, apart from its
// first and last run). Empty when there is none among the obstacles given. Each gap
// offers two lanes along either box; `extraCost`, when given, adds to the cost of a
// run from a to b (so that lines keep off runs other lines use already).
QPolygonF RouteAround(const QRectF& source, const QRectF& target, const QList<QRectF>& obstacles, qreal clearance,
                      const std::function<qreal(const QPointF& a, const QPointF& b)>& extraCost = {});

class TDCEdgeRouter {
public:
    // Indexes the box's vertices as they stand now.
    explicit TDCEdgeRouter(const TDCDiagramBox* box);
    // Gives the edge a straight line when that crosses no other vertex, else a path
    // around them; loops keep their standard shape. Beyond `MaxObstacles` boxes near
    // the way the line stays straight (a path through a crowd helps nobody and costs).
    void Route(TDCEdge* edge) const;
    void RouteAll(const QList<TDCEdge*>& edges) const;

    qreal Clearance = 12;
    int MaxObstacles = 60;

private:
    // Bounds of the vertices meeting area, but for the two given.
    QList<QRectF> near(const QRectF& area, const TDCVertex* skipA, const TDCVertex* skipB) const;
    static quint64 key(int bx, int by);
    // The runs of the lines this router led so far, by their line (rounded y of a
    // horizontal run, x of a vertical one): a later line shares them only with a
    // line of the same source or target, where a shared run reads right.
    struct Run {
        qreal from, to;
        const TDCVertex* source;
        const TDCVertex* target;
    };
    qreal sharedCost(const QPointF& a, const QPointF& b, const TDCVertex* source, const TDCVertex* target) const;
    void remember(const QPolygonF& path, const TDCVertex* source, const TDCVertex* target) const;
    mutable QHash<qint64, QList<Run>> m_horizontal, m_vertical;
    static constexpr qreal kBucket = 400;
    QList<QRectF> m_rects;
    QList<const TDCVertex*> m_vertices;
    QHash<quint64, QList<int>> m_buckets;
};

} // namespace dc
