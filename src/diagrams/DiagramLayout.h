#pragma once
// Automatic layout of a diagram with Graphviz's layered ("dot") layout: referenced
// tables above the tables that refer to them, no two boxes overlapping, few crossings.

#include <QHash>
#include <QPolygonF>
#include <QRectF>

namespace dc {
class TDCDiagramBox;
}

// Where every vertex stood (id -> bounds), to undo a layout.
using DiagramPlacement = QHash<int, QRectF>;
// The course of every edge (id -> points).
using DiagramRoutes = QHash<int, QPolygonF>;

DiagramPlacement CurrentPlacement(const dc::TDCDiagramBox* box);
DiagramRoutes CurrentRoutes(const dc::TDCDiagramBox* box);
// Lays out every vertex of the box and leads the edges around the boxes; false (with
// the reason) when Graphviz failed, and nothing moved then. `before` and `routesBefore`
// receive the old placement and edges.
bool LayoutDiagram(dc::TDCDiagramBox* box, DiagramPlacement& before, QString& error,
                   DiagramRoutes* routesBefore = nullptr);
// Puts the vertices back where the placement says; the edges take the given routes,
// and where none is given they are led around the boxes afresh.
void ApplyPlacement(dc::TDCDiagramBox* box, const DiagramPlacement& placement, const DiagramRoutes& routes = {});
