#include "DiagramLayout.h"

#include "platform/diagram/DiagramBox.h"
#include "platform/diagram/EdgeRouter.h"

#include <graphviz/gvc.h>

using dc::TDCEdge;
using dc::TDCVertex;

namespace {

// Space between boxes and around the drawing, in diagram pixels.
constexpr qreal kMargin = 40;

void set(void* object, const char* name, const QByteArray& value)
{
    agsafeset(object, const_cast<char*>(name), const_cast<char*>(value.constData()), const_cast<char*>(""));
}

} // namespace

DiagramPlacement CurrentPlacement(const dc::TDCDiagramBox* box)
{
    DiagramPlacement p;
    for (TDCVertex* v : box->Vertices())
        p.insert(v->Id(), v->BoundsRect());
    return p;
}

DiagramRoutes CurrentRoutes(const dc::TDCDiagramBox* box)
{
    DiagramRoutes r;
    for (TDCEdge* e : box->Edges())
        r.insert(e->Id(), e->Points());
    return r;
}

void ApplyPlacement(dc::TDCDiagramBox* box, const DiagramPlacement& placement, const DiagramRoutes& routes)
{
    for (TDCVertex* v : box->Vertices()) {
        const auto it = placement.constFind(v->Id());
        if (it != placement.constEnd())
            v->setBoundsRect(*it);
    }
    const dc::TDCEdgeRouter router(box);
    for (TDCEdge* e : box->Edges()) {
        const auto it = routes.constFind(e->Id());
        if (it == routes.constEnd()) {
            router.Route(e);
        } else {
            e->setPoints(*it);
            e->UpdateEnds();
        }
    }
    box->Redraw();
}

bool LayoutDiagram(dc::TDCDiagramBox* box, DiagramPlacement& before, QString& error, DiagramRoutes* routesBefore)
{
    before = CurrentPlacement(box);
    if (routesBefore)
        *routesBefore = CurrentRoutes(box);
    if (box->Vertices().isEmpty())
        return true;
    // One context for the program's life: Graphviz 2.42's text layout keeps a font
    // name of the last context it measured text for, which freeing it would leave
    // dangling for the next one.
    static GVC_t* const gvc = gvContext();
    if (!gvc) {
        error = QStringLiteral("Graphviz could not be started");
        return false;
    }
    Agraph_t* g = agopen(const_cast<char*>("diagram"), Agdirected, nullptr);
    set(g, "rankdir", "TB");
    // Graphviz works in points; one point stands for one diagram pixel here.
    set(g, "nodesep", QByteArray::number(kMargin / 72.0));
    set(g, "ranksep", QByteArray::number(kMargin * 1.5 / 72.0));
    QHash<int, Agnode_t*> nodes;
    for (TDCVertex* v : box->Vertices()) {
        Agnode_t* n = agnode(g, QByteArray::number(v->Id()).data(), 1);
        set(n, "shape", "box");
        set(n, "fixedsize", "true");
        set(n, "width", QByteArray::number(v->BoundsRect().width() / 72.0));
        set(n, "height", QByteArray::number(v->BoundsRect().height() / 72.0));
        nodes.insert(v->Id(), n);
    }
    for (TDCEdge* e : box->Edges()) {
        if (e->IsLoop() || !e->Source() || !e->Target())
            continue;
        // The referenced table (the edge's target) ranks above the one that refers to it.
        agedge(g, nodes.value(e->Target()->Id()), nodes.value(e->Source()->Id()), nullptr, 1);
    }
    const int rc = gvLayout(gvc, g, "dot");
    if (rc != 0) {
        error = QStringLiteral("Graphviz could not lay the diagram out");
        agclose(g);
        return false;
    }
    qreal top = 0;
    for (Agnode_t* n : std::as_const(nodes))
        top = qMax(top, ND_coord(n).y + ND_height(n) * 36.0);
    DiagramPlacement after;
    for (TDCVertex* v : box->Vertices()) {
        Agnode_t* n = nodes.value(v->Id());
        const QSizeF size = v->BoundsRect().size();
        // Graphviz's y grows upwards; the diagram's downwards.
        const QPointF centre(kMargin + ND_coord(n).x, kMargin + top - ND_coord(n).y);
        after.insert(v->Id(), QRectF(QPointF(std::round(centre.x() - size.width() / 2),
                                             std::round(centre.y() - size.height() / 2)),
                                     size));
    }
    gvFreeLayout(gvc, g);
    agclose(g);
    ApplyPlacement(box, after);
    return true;
}
