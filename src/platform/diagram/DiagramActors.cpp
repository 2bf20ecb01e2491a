/*
 * Turns mouse and wheel input on a diagram box into actions. TDCActor converts view positions to
 * diagram coordinates, finds the object under the pointer, calls the pressed, moved and released
 * hooks, then the optional callbacks. The edit actor selects objects, drags selected vertices,
 * resizes one vertex by its handles and draws a rubber band. The add-edge actor draws a dashed
 * line from a vertex and asks OnCreateEdge for the edge on release, and the zoom actor steps the
 * box's scale. Deactivate drops any drag state and temporary scene item, and each press in the
 * edit and add-edge actors calls it first.
 */
#include "DiagramActors.h"

#include "DiagramBox.h"

#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

namespace dc {

namespace {

// Items are searched top-most first and anything that is not a vertex is skipped; a vertex
// belonging to another box is skipped too.
TDCVertex* vertexAt(TDCDiagramBox* box, const QPointF& point)
{
    // An edge may lie over the vertex: look below it.
    for (QGraphicsItem* i : box->scene()->items(point, Qt::IntersectsItemShape, Qt::DescendingOrder))
        if (auto* v = dynamic_cast<TDCVertex*>(i); v && v->Box() == box)
            return v;
    return nullptr;
}

qreal snap(qreal value, const TDCBoxOptions& o)
{
    // Example: with a step of 10, the value 27 gives round(2.7) * 10 = 30.
    return o.SnapToGrid ? std::round(value / o.GridStep) * o.GridStep : value;
}

// Handle positions of a box: corners, then the middles of the edges.
QPointF handlePoint(const QRectF& r, int h)
{
    // Handles 0 to 3 are corners, 4 and 5 the top and bottom middles, 6 the left middle, and any
    // other number the right middle.
    switch (h) {
    case 0: return r.topLeft();
    case 1: return r.topRight();
    case 2: return r.bottomLeft();
    case 3: return r.bottomRight();
    case 4: return QPointF(r.center().x(), r.top());
    case 5: return QPointF(r.center().x(), r.bottom());
    case 6: return QPointF(r.left(), r.center().y());
    default: return QPointF(r.right(), r.center().y());
    }
}

// The smallest width and height a resize leaves a vertex.
constexpr qreal kMinVertexSide = 20;

} // namespace

// ---------------------------------------------------------------- base

TDCActor::TDCActor(QObject* parent) : QObject(parent) {}

void TDCActor::MouseDown(TDCDiagramBox* box, QMouseEvent* event)
{
    // pressed gets this lookup, and OnMouseDown gets a fresh one made after pressed ran.
    const QPointF point = box->ViewToDiagram(event->position().toPoint());
    TDCObject* object = box->ObjectAt(point);
    pressed(box, event, point, object);
    if (OnMouseDown)
        OnMouseDown(event->button(), point, box->ObjectAt(point));
}

void TDCActor::MouseMove(TDCDiagramBox* box, QMouseEvent* event)
{
    moved(box, event, box->ViewToDiagram(event->position().toPoint()));
}

void TDCActor::MouseUp(TDCDiagramBox* box, QMouseEvent* event)
{
    const QPointF point = box->ViewToDiagram(event->position().toPoint());
    released(box, event, point, box->ObjectAt(point));
    // Looked up again: a handler above may have removed the object.
    if (OnMouseUp)
        OnMouseUp(event->button(), point, box->ObjectAt(point));
}

void TDCActor::DoubleClick(TDCDiagramBox* box, QMouseEvent* event)
{
    if (OnDoubleClick)
        OnDoubleClick(box->ObjectAt(box->ViewToDiagram(event->position().toPoint())));
}

// The base actor takes no wheel input; false reports the event as not handled.
bool TDCActor::Wheel(TDCDiagramBox*, QWheelEvent*) { return false; }

void TDCActor::Deactivate(TDCDiagramBox*) {}

void TDCActor::pressed(TDCDiagramBox*, QMouseEvent*, const QPointF&, TDCObject*) {}

void TDCActor::moved(TDCDiagramBox*, QMouseEvent*, const QPointF&) {}

void TDCActor::released(TDCDiagramBox*, QMouseEvent*, const QPointF&, TDCObject*) {}

// ---------------------------------------------------------------- edit

TDCEditActor::TDCEditActor(QObject* parent) : TDCActor(parent) { setObjectName(QStringLiteral("DCEditActor")); }

// The band is owned here; deleting a QGraphicsItem also removes it from its scene.
TDCEditActor::~TDCEditActor() { delete m_band; }

void TDCEditActor::Deactivate(TDCDiagramBox*)
{
    delete m_band;
    m_band = nullptr;
    m_drag = Drag::None;
    m_resized = nullptr;
}

void TDCEditActor::pressed(TDCDiagramBox* box, QMouseEvent* event, const QPointF& point, TDCObject* object)
{
    // Each press first drops any band or drag left from before.
    Deactivate(box);
    // Ctrl or Shift toggles the selection instead of replacing it.
    const bool toggle = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (event->button() == Qt::RightButton) {
        // The right button selects the object only if it is not yet selected, so a multiple
        // selection stays for OnRightClick on release.
        if (object && !object->isSelected())
            box->Select(object);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A handle of a selected, resizable box first.
    const qreal grip = qMax(TDCVertex::HandleSize, 8.0 * 100.0 / box->Scale()) / 2;
    for (TDCObject* o : box->Selection()) {
        auto* v = dynamic_cast<TDCVertex*>(o);
        // Only vertices whose style allows free resizing offer handles.
        if (!v || v->Style().resizing != TDCResizing::Free)
            continue;
        for (int h = 0; h < 8; ++h) {
            const QPointF hp = handlePoint(v->BoundsRect(), h);
            if (std::fabs(hp.x() - point.x()) <= grip && std::fabs(hp.y() - point.y()) <= grip) {
                m_drag = Drag::Resize;
                m_resized = v;
                m_resizeStart = v->BoundsRect();
                m_handle = h;
                m_start = point;
                return;
            }
        }
    }
    m_start = m_last = point;
    // A click on an object toggles it with a modifier; otherwise it selects the object unless it
    // is already selected, so a drag keeps a multiple selection. A selected vertex then starts a
    // move.
    if (object) {
        if (toggle)
            object->setSelected(!object->isSelected());
        else if (!object->isSelected())
            box->Select(object);
        if (object->IsVertex() && object->isSelected())
            m_drag = Drag::Move;
        return;
    }
    // On empty space the selection is cleared unless a modifier is held, then a rubber band
    // starts.
    if (!toggle)
        box->ClearSelection();
    m_drag = Drag::Band;
    m_band = box->scene()->addRect(QRectF(point, point), QPen(Qt::black, 0, Qt::DashLine));
    m_band->setZValue(1000);
}

void TDCEditActor::moved(TDCDiagramBox* box, QMouseEvent* event, const QPointF& point)
{
    // Moves are handled only while the left button is held.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    switch (m_drag) {
    case Drag::None: break;
    case Drag::Move: {
        QList<TDCVertex*> vertices;
        QPointF lowest(std::numeric_limits<qreal>::max(), std::numeric_limits<qreal>::max());
        // lowest holds the smallest x and y over all selected vertices and keeps the group from
        // crossing zero.
        for (TDCObject* o : box->Selection())
            if (auto* v = dynamic_cast<TDCVertex*>(o)) {
                vertices.append(v);
                lowest.setX(qMin(lowest.x(), v->pos().x()));
                lowest.setY(qMin(lowest.y(), v->pos().y()));
            }
        if (vertices.isEmpty())
            break;
        // Snap the first box's corner; keep every box on the canvas's positive side.
        const QPointF corner = vertices.first()->pos();
        // Example: the first corner is at (30,40), the pointer moved (7,2) and the grid is 10.
        // Wanted is (37,42), which snaps to (40,40), so delta is (10,0). m_last advances by the
        // applied delta, not by the pointer's movement, so the remainder carries into the next
        // move.
        QPointF wanted = corner + (point - m_last);
        wanted = QPointF(std::round(snap(wanted.x(), box->Options())), std::round(snap(wanted.y(), box->Options())));
        QPointF delta = wanted - corner;
        // If the leftmost vertex is at x 5 and delta.x is -12, delta.x becomes -5.
        delta.setX(qMax(delta.x(), -lowest.x()));
        delta.setY(qMax(delta.y(), -lowest.y()));
        box->MoveVertices(vertices, delta);
        m_last += delta;
        break;
    }
    case Drag::Resize: {
        if (!m_resized)
            break;
        // Computed each time from the press point and the original rect, so snapping errors do not
        // build up.
        const QPointF d = point - m_start;
        qreal l = m_resizeStart.left(), t = m_resizeStart.top(), r = m_resizeStart.right(), b = m_resizeStart.bottom();
        const bool left = m_handle == 0 || m_handle == 2 || m_handle == 6;
        const bool right = m_handle == 1 || m_handle == 3 || m_handle == 7;
        const bool top = m_handle == 0 || m_handle == 1 || m_handle == 4;
        const bool bottom = m_handle == 2 || m_handle == 3 || m_handle == 5;
        const TDCBoxOptions& o = box->Options();
        // Left and top edges stop at zero and at kMinVertexSide before the opposite edge; right
        // and bottom edges only keep the minimum size.
        if (left)
            l = qMin(qMax(0.0, snap(l + d.x(), o)), r - kMinVertexSide);
        if (right)
            r = qMax(snap(r + d.x(), o), l + kMinVertexSide);
        if (top)
            t = qMin(qMax(0.0, snap(t + d.y(), o)), b - kMinVertexSide);
        if (bottom)
            b = qMax(snap(b + d.y(), o), t + kMinVertexSide);
        m_resized->setBoundsRect(
            QRectF(QPointF(std::round(l), std::round(t)), QPointF(std::round(r), std::round(b))));
        box->objectChanged(m_resized);
        break;
    }
    case Drag::Band:
        if (m_band)
            m_band->setRect(QRectF(m_start, point).normalized());
        break;
    }
}

void TDCEditActor::released(TDCDiagramBox* box, QMouseEvent* event, const QPointF& point, TDCObject* object)
{
    if (event->button() == Qt::RightButton) {
        if (OnRightClick)
            OnRightClick(object, event->globalPosition().toPoint());
        return;
    }
    if (m_drag == Drag::Band && m_band) {
        const QRectF band = QRectF(m_start, point).normalized();
        delete m_band;
        m_band = nullptr;
        // A band at most 2 units in both width and height selects nothing.
        if (band.width() > 2 || band.height() > 2)
            for (QGraphicsItem* i : box->scene()->items(band, Qt::IntersectsItemShape))
                if (auto* o = dynamic_cast<TDCObject*>(i); o && o->Box() == box)
                    o->setSelected(true);
    }
    m_drag = Drag::None;
    m_resized = nullptr;
}

// ---------------------------------------------------------------- user

TDCUserActor::TDCUserActor(QObject* parent) : TDCActor(parent) { setObjectName(QStringLiteral("DCUserActor")); }

// ---------------------------------------------------------------- add edge

TDCAddEdgeActor::TDCAddEdgeActor(QObject* parent) : TDCActor(parent)
{
    setObjectName(QStringLiteral("DCAddEdgeActor"));
}

TDCAddEdgeActor::~TDCAddEdgeActor() { dropLine(); }

void TDCAddEdgeActor::Deactivate(TDCDiagramBox*)
{
    dropLine();
    m_source = nullptr;
}

void TDCAddEdgeActor::dropLine()
{
    delete m_line;
    m_line = nullptr;
}

void TDCAddEdgeActor::pressed(TDCDiagramBox* box, QMouseEvent* event, const QPointF& point, TDCObject*)
{
    Deactivate(box);
    if (event->button() != Qt::LeftButton)
        return;
    // Only a press on a vertex starts a line.
    m_source = vertexAt(box, point);
    if (!m_source)
        return;
    m_start = point;
    m_line = box->scene()->addLine(QLineF(point, point), QPen(Qt::black, 0, Qt::DashLine));
    m_line->setZValue(1000);
}

void TDCAddEdgeActor::moved(TDCDiagramBox*, QMouseEvent*, const QPointF& point)
{
    if (m_line)
        m_line->setLine(QLineF(m_start, point));
}

void TDCAddEdgeActor::released(TDCDiagramBox* box, QMouseEvent* event, const QPointF& point, TDCObject*)
{
    dropLine();
    TDCVertex* source = m_source;
    m_source = nullptr;
    // The source is cleared before any check, so every release ends the gesture; a source from
    // another box is ignored.
    if (event->button() != Qt::LeftButton || !source || source->Box() != box)
        return;
    TDCVertex* target = vertexAt(box, point);
    if (!target || !OnCreateEdge)
        return;
    // OnCreateEdge gets both the release point and the press point; the box adds the edge only
    // when one is returned.
    if (TDCEdge* edge = OnCreateEdge(source, point, m_start, target))
        box->AddObject(edge);
}

// ---------------------------------------------------------------- zoom

TDCZoomActor::TDCZoomActor(QObject* parent) : TDCActor(parent) { setObjectName(QStringLiteral("DCZoomActor")); }

void TDCZoomActor::Step(TDCDiagramBox* box, int direction, const QPointF& anchor) const
{
    // Zero or negative limits mean 1 and 10000.
    const int low = MinZoom > 0 ? MinZoom : 1;
    const int high = MaxZoom > 0 ? MaxZoom : 10000;
    // Example: scale 100, Increment 25, direction -1 and MinZoom 0 give 75. An Increment below 1
    // counts as 1.
    const int next = qBound(low, box->Scale() + direction * qMax(1, Increment), high);
    if (next != box->Scale())
        box->setScaleAt(next, anchor);
}

bool TDCZoomActor::Wheel(TDCDiagramBox* box, QWheelEvent* event)
{
    // A standard wheel notch is 120. A smaller nonzero delta still steps once in its direction,
    // and a zero vertical delta steps out once.
    const int notches = event->angleDelta().y() / 120;
    const int steps = notches != 0 ? notches : (event->angleDelta().y() > 0 ? 1 : -1);
    const QPointF anchor = box->ViewToDiagram(event->position().toPoint());
    for (int i = 0; i < std::abs(steps); ++i)
        Step(box, steps > 0 ? 1 : -1, anchor);
    // Returns true to report the event as handled.
    event->accept();
    return true;
}

void TDCZoomActor::released(TDCDiagramBox* box, QMouseEvent* event, const QPointF& point, TDCObject*)
{
    // A right click or a Shift+left click zooms out around the point, and a plain left click zooms
    // in; other buttons do nothing.
    const bool out = event->button() == Qt::RightButton
        || (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
    if (event->button() == Qt::LeftButton || out)
        Step(box, out ? -1 : 1, point);
}

} // namespace dc
