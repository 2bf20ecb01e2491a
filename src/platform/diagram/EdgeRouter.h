#pragma once
// Edge routing: a line that would cross other boxes is led around them instead, in
// horizontal and vertical runs through the gaps between the boxes; a line that crosses
// nothing stays straight. The router indexes the diagram's vertices once, so routing
// many edges in a row (a reconciliation, a layout) stays cheap.

#include <QHash>
#include <QList>
#include <QPolygonF>
#include <QRectF>

namespace dc {

class TDCDiagramBox;
class TDCEdge;
class TDCVertex;

// An orthogonal path from the centre of source to the centre of target that keeps
// `clearance` away from every obstacle (and from source and target, apart from its
// first and last run). Empty when there is none among the obstacles given.
QPolygonF RouteAround(const QRectF& source, const QRectF& target, const QList<QRectF>& obstacles, qreal clearance);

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
    static constexpr qreal kBucket = 400;
    QList<QRectF> m_rects;
    QList<const TDCVertex*> m_vertices;
    QHash<quint64, QList<int>> m_buckets;
};

} // namespace dc
