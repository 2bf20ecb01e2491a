#pragma once
// Automatic layout of a diagram with Graphviz's layered ("dot") layout: referenced
// tables above the tables that refer to them, no two boxes overlapping, few crossings.

#include <QHash>
#include <QRectF>

namespace dc {
class TDCDiagramBox;
}

// Where every vertex stood (id -> bounds), to undo a layout.
using DiagramPlacement = QHash<int, QRectF>;

DiagramPlacement CurrentPlacement(const dc::TDCDiagramBox* box);
// Lays out every vertex of the box; false (with the reason) when Graphviz failed,
// and nothing moved then. `before` receives the old placement.
bool LayoutDiagram(dc::TDCDiagramBox* box, DiagramPlacement& before, QString& error);
// Puts the vertices back where the placement says.
void ApplyPlacement(dc::TDCDiagramBox* box, const DiagramPlacement& placement);
