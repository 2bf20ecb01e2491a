/*
 * Implements the diagram box as a graphics view over its own scene: it owns vertex and edge
 * objects, gives them ids, and keeps vertex and edge lists and an id map next to the scene items.
 * Mouse and wheel input goes to the current actor, while drag and drop and tooltips go to
 * callbacks and to objects. Objects report changes through objectChanged, which lets the canvas
 * rectangle grow. The m_loading flag, set by ApplyDocument and the destructor, stops edge end
 * updates, canvas growth and Changed signals during bulk work. The same scene is rendered, with
 * selection marks hidden, into images, SVG, PDF and printed pages.
 */
#include "DiagramBox.h"

#include "DiagramActors.h"

#include <QDragMoveEvent>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QFile>
#include <QSvgGenerator>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>
#include <map>

namespace dc {

namespace {
// Space added around the items when the canvas grows, in diagram units.
constexpr qreal kCanvasMargin = 50;
// Space around the drawing used by FitAll and ExportRect.
constexpr qreal kExportMargin = 20;
// Bounds, in percent, for both Scale and PrintScale.
constexpr int kMinScale = 1;
constexpr int kMaxScale = 10000;

// Paper size of the printer page frame: A4 at 96 dpi.
QSizeF pageFrame(int printScale)
{
    // The frame shrinks as the print scale grows: A4 at 96 dpi is about 794×1123, so PrintScale
    // 200 gives about 397×561 diagram units per page; qMax guards against dividing by zero.
    const QSizeF a4 = QPageSize(QPageSize::A4).sizePixels(96);
    return a4 * (100.0 / qMax(1, printScale));
}

// Objects drawn without their selection marks, for pictures and paper.
class SelectionHidden {
public:
    // The constructor takes a copy of the selected items and deselects them. The destructor
    // reselects exactly those items at scope end, after renderTo has painted.
    explicit SelectionHidden(QGraphicsScene* scene) : m_items(scene->selectedItems())
    {
        for (QGraphicsItem* i : std::as_const(m_items))
            i->setSelected(false);
    }
    ~SelectionHidden()
    {
        for (QGraphicsItem* i : std::as_const(m_items))
            i->setSelected(true);
    }

private:
    QList<QGraphicsItem*> m_items;
};
} // namespace

// The box creates and owns its scene, which is parented to the view.
TDCDiagramBox::TDCDiagramBox(QWidget* parent) : QGraphicsView(parent), m_scene(new QGraphicsScene(this))
{
    setScene(m_scene);
    // With no transformation anchor, setTransform in applyScale leaves the scroll position alone;
    // setScaleAt keeps its anchor point by moving the scroll bars itself.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setDragMode(QGraphicsView::NoDrag);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setOptimizationFlags(QGraphicsView::DontSavePainterState | QGraphicsView::DontAdjustForAntialiasing);
    // The background, grid included, is cached. Every change to the colour, grid or scale must
    // therefore call resetCachedContent, as setOptions, applyScale and Redraw do.
    setCacheMode(QGraphicsView::CacheBackground);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Tracking sends moves with no button held to the actor too.
    setMouseTracking(true);
    // The scene's own item index: cheap lookups for painting what is visible.
    m_scene->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    // Sets the scene rect from MinimumCanvas before the first scale is applied.
    updateCanvas(true);
    applyScale();
}

TDCDiagramBox::~TDCDiagramBox()
{
    // Deactivating first lets an actor drop its temporary items before the objects go.
    if (m_actor)
        m_actor->Deactivate(this);
    // Makes Clear skip the canvas update and the Changed signal while the widget is being
    // destroyed.
    m_loading = true;
    Clear();
}

// ---------------------------------------------------------------- settings

void TDCDiagramBox::setOptions(const TDCBoxOptions& options)
{
    // Works on a copy and clamps it: Scale 0 becomes 1, and GridStep is at least 1, so the grid
    // loops in drawBackground always advance.
    TDCBoxOptions o = options;
    o.Scale = qBound(kMinScale, o.Scale, kMaxScale);
    o.PrintScale = qBound(kMinScale, o.PrintScale, kMaxScale);
    o.GridStep = qMax(1, o.GridStep);
    m_options = o;
    applyScale();
    // Shrinking is allowed here because MinimumCanvas may have become smaller.
    updateCanvas(true);
    resetCachedContent();
    viewport()->update();
}

void TDCDiagramBox::setColor(const QColor& color)
{
    // Goes through setOptions so that the cached background is rebuilt with the new colour.
    TDCBoxOptions o = m_options;
    o.Color = color;
    setOptions(o);
}

void TDCDiagramBox::setScale(int percent)
{
    // Only the scale changes; the canvas and the other options stay as they are.
    m_options.Scale = qBound(kMinScale, percent, kMaxScale);
    applyScale();
}

void TDCDiagramBox::setScaleAt(int percent, const QPointF& anchor)
{
    // Example: the anchor at scene (100,50) sits at view (100,50) with scroll 0; at 200% it maps
    // to (200,100), so both scroll bars move by +100 and +50 and the point returns to its place.
    const QPointF before = mapFromScene(anchor);
    setScale(percent);
    const QPointF after = mapFromScene(anchor);
    const QPointF d = after - before;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(d.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(d.y()));
}

void TDCDiagramBox::applyScale()
{
    // 150 percent gives factor 1.5. This replaces the whole view transform.
    const qreal s = m_options.Scale / 100.0;
    setTransform(QTransform::fromScale(s, s));
    resetCachedContent(); // the grid is drawn at the scale
    emit ViewChanged();
}

void TDCDiagramBox::FitAll()
{
    // Example: items of 760×560 plus 20 on each side give 800×600. A 400×400 viewport then gives s
    // = min(0.5, 0.667) = 0.5, which is 50%; rounding down keeps everything inside.
    QRectF r = m_scene->itemsBoundingRect();
    if (r.isEmpty())
        r = CanvasRect();
    r.adjust(-kExportMargin, -kExportMargin, kExportMargin, kExportMargin);
    const QSize v = viewport()->size();
    const qreal s = qMin(v.width() / r.width(), v.height() / r.height());
    setScale(qMax(kMinScale, int(std::floor(s * 100))));
    centerOn(r.center());
}

void TDCDiagramBox::setStyleLibrary(const TDCStyleLibrary& library)
{
    m_library = library;
    viewport()->update();
}

// ---------------------------------------------------------------- objects

void TDCDiagramBox::ReserveIds(int highestUsed)
{
    // Only raises the counter, never lowers it. With m_nextId 10 and highestUsed 41, the next id
    // becomes 42.
    if (highestUsed >= m_nextId)
        m_nextId = highestUsed + 1;
}

bool TDCDiagramBox::AddObject(TDCObject* object)
{
    // The box takes ownership: every refusal deletes the object, so a caller must not touch the
    // pointer after false.
    if (!object)
        return false;
    if (object->IsEdge()) {
        auto* e = static_cast<TDCEdge*>(object);
        // An edge is accepted only when both ends already belong to this box.
        const bool ends = e->Source() && e->Target() && e->Source()->Box() == this && e->Target()->Box() == this;
        if (!ends) {
            delete object;
            return false;
        }
    }
    bool accept = true;
    if (OnAddObject)
        OnAddObject(object, accept);
    if (!accept) {
        delete object;
        return false;
    }
    // Ids are handed out only after acceptance, so refused objects do not use up ids.
    object->m_id = m_nextId++;
    insert(object);
    if (OnAfterAddObject)
        OnAfterAddObject(object);
    emit Changed();
    return true;
}

void TDCDiagramBox::insert(TDCObject* object)
{
    // Registers an object that already has its id. While loading, edges skip UpdateEnds and the
    // canvas is left alone; ApplyDocument sets points and canvas itself.
    object->m_box = this;
    m_byId.insert(object->m_id, object);
    if (object->IsVertex()) {
        m_vertices.append(static_cast<TDCVertex*>(object));
    } else {
        auto* e = static_cast<TDCEdge*>(object);
        m_edges.append(e);
        if (!m_loading)
            e->UpdateEnds();
    }
    m_scene->addItem(object);
    if (!m_loading)
        objectChanged(object);
}

void TDCDiagramBox::RemoveObject(TDCObject* object)
{
    if (!object || object->Box() != this)
        return;
    // A drag under way may hold the object.
    if (m_actor)
        m_actor->Deactivate(this);
    if (object->IsVertex()) {
        // Attached edges are removed first, by recursion, so no edge outlives one of its ends. The
        // loop runs over its own copy of the list.
        const QList<TDCEdge*> edges = static_cast<TDCVertex*>(object)->Edges();
        for (TDCEdge* e : edges)
            if (e->Box() == this)
                RemoveObject(e);
    }
    // The handler runs while the object is still registered and in the scene.
    if (OnRemoveObject)
        OnRemoveObject(object);
    m_byId.remove(object->m_id);
    if (object->IsVertex())
        m_vertices.removeOne(static_cast<TDCVertex*>(object));
    else
        m_edges.removeOne(static_cast<TDCEdge*>(object));
    m_scene->removeItem(object);
    delete object;
    // Changed is emitted once for each removed object, so a vertex with two edges gives three
    // signals.
    emit Changed();
}

void TDCDiagramBox::Clear()
{
    if (m_actor)
        m_actor->Deactivate(this);
    // Lists are copied and emptied before deleting, and edges are deleted before their vertices.
    // OnRemoveObject is not called here, and m_nextId keeps counting.
    const QList<TDCEdge*> edges = m_edges;
    const QList<TDCVertex*> vertices = m_vertices;
    m_edges.clear();
    m_vertices.clear();
    m_byId.clear();
    for (TDCEdge* e : edges)
        delete e; // leaves the scene on its own
    for (TDCVertex* v : vertices)
        delete v;
    if (!m_loading) {
        updateCanvas(true);
        emit Changed();
    }
}

TDCObject* TDCDiagramBox::ObjectAt(const QPointF& point) const
{
    // Topmost first. Scene items that are not objects of this box, such as an actor's band or
    // line, are skipped.
    const QList<QGraphicsItem*> hits = m_scene->items(point, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem* i : hits)
        if (auto* o = dynamic_cast<TDCObject*>(i); o && o->Box() == this)
            return o;
    return nullptr;
}

void TDCDiagramBox::MoveVertices(const QList<TDCVertex*>& vertices, const QPointF& delta)
{
    // Bends move only when the edge has more than two points and both its ends are in the list.
    // The seen set stops such an edge from being moved twice, once from each end. Edges with only
    // one moving end keep their bends.
    if (vertices.isEmpty() || delta.isNull())
        return;
    // The bends of an edge whose two ends both move go along with them.
    QSet<TDCEdge*> seen;
    for (TDCVertex* v : vertices)
        for (TDCEdge* e : v->Edges())
            if (!seen.contains(e) && e->Points().size() > 2 && vertices.contains(e->Source())
                && vertices.contains(e->Target())) {
                seen.insert(e);
                QPolygonF p = e->Points();
                p.translate(delta);
                e->setPoints(p);
            }
    for (TDCVertex* v : vertices)
        v->setPos(v->pos() + delta);
}

QList<TDCObject*> TDCDiagramBox::Selection() const
{
    QList<TDCObject*> out;
    // Keeps only diagram objects and ignores other selected scene items.
    for (QGraphicsItem* i : m_scene->selectedItems())
        if (auto* o = dynamic_cast<TDCObject*>(i))
            out.append(o);
    return out;
}

void TDCDiagramBox::Select(TDCObject* object, bool add)
{
    // With add false the selection is replaced; a null object then just clears it.
    if (!add)
        ClearSelection();
    if (object)
        object->setSelected(true);
}

void TDCDiagramBox::ClearSelection() { m_scene->clearSelection(); }

void TDCDiagramBox::objectChanged(TDCObject* object)
{
    // Canvas growth and Changed are both skipped while loading.
    if (m_loading)
        return;
    if (object) {
        const QRectF r = object->sceneBoundingRect();
        // Here the canvas can only grow: a vertex dragged past the right edge widens it to the
        // vertex plus 50.
        if (!m_canvas.contains(r))
            updateCanvas(false);
    }
    emit Changed();
}

// ---------------------------------------------------------------- coordinates

QPointF TDCDiagramBox::ViewToDiagram(const QPoint& p) const { return mapToScene(p); }

QPoint TDCDiagramBox::DiagramToView(const QPointF& p) const { return mapFromScene(p); }

QPointF TDCDiagramBox::ScreenToDiagram(const QPoint& global) const
{
    // A global point is first mapped into the viewport, then into the scene.
    return mapToScene(viewport()->mapFromGlobal(global));
}

QPoint TDCDiagramBox::DiagramToScreen(const QPointF& p) const { return viewport()->mapToGlobal(mapFromScene(p)); }

QRectF TDCDiagramBox::CanvasRect() const { return m_canvas; }

// The bounding box of the mapped viewport polygon, in diagram units.
QRectF TDCDiagramBox::VisibleRect() const { return mapToScene(viewport()->rect()).boundingRect(); }

void TDCDiagramBox::CenterOn(const QPointF& p) { centerOn(p); }

void TDCDiagramBox::updateCanvas(bool shrink)
{
    // Starts at the origin with MinimumCanvas. With shrink false the old canvas is kept. Example:
    // minimum 1000×800 and items spanning (900,700)-(1200,760) give (0,0)-(1250,810).
    QRectF r(QPointF(0, 0), QSizeF(m_options.MinimumCanvas));
    if (!shrink)
        r |= m_canvas;
    const QRectF items = m_scene->itemsBoundingRect();
    if (!items.isEmpty())
        r |= items.adjusted(-kCanvasMargin, -kCanvasMargin, kCanvasMargin, kCanvasMargin);
    if (r != m_canvas) {
        m_canvas = r;
        // A fixed scene rect stops the scene from growing by itself, so only this method sizes the
        // scrollable area.
        m_scene->setSceneRect(r);
        emit ViewChanged();
    }
}

// ---------------------------------------------------------------- actors

void TDCDiagramBox::setActor(TDCActor* actor)
{
    // Choosing the current actor again does nothing, so a drag under way is not dropped. The box
    // does not delete actors.
    if (actor == m_actor)
        return;
    if (m_actor)
        m_actor->Deactivate(this);
    m_actor = actor;
    viewport()->setCursor(actor ? actor->Cursor() : Qt::ArrowCursor);
}

void TDCDiagramBox::mousePressEvent(QMouseEvent* event)
{
    // Events are always accepted and never passed to QGraphicsView, so its built-in item selection
    // and dragging never run; actors do all of that.
    if (m_actor)
        m_actor->MouseDown(this, event);
    event->accept();
}

void TDCDiagramBox::mouseMoveEvent(QMouseEvent* event)
{
    if (m_actor)
        m_actor->MouseMove(this, event);
    event->accept();
}

void TDCDiagramBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_actor)
        m_actor->MouseUp(this, event);
    event->accept();
}

void TDCDiagramBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_actor)
        m_actor->DoubleClick(this, event);
    event->accept();
}

void TDCDiagramBox::wheelEvent(QWheelEvent* event)
{
    // The actor gets the wheel first. Ctrl then zooms through a temporary zoom actor with the
    // default Increment and limits, and anything else scrolls.
    if (m_actor && m_actor->Wheel(this, event))
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl+wheel zooms with any tool, in the zoom tool's steps.
        TDCZoomActor zoom;
        zoom.Wheel(this, event);
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void TDCDiagramBox::contextMenuEvent(QContextMenuEvent* event)
{
    // Right clicks belong to the actor (a popup comes from its release).
    event->accept();
}

bool TDCDiagramBox::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // When hints are off, or there is no object or no text, any shown tip is hidden. Returning
        // true keeps the view from handling the event again.
        TDCObject* o = m_options.Hints ? ObjectAt(mapToScene(help->pos())) : nullptr;
        const QString text = o ? o->HintText() : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QGraphicsView::viewportEvent(event);
}

void TDCDiagramBox::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // Scrolling and resizing change VisibleRect, hence the signal.
    emit ViewChanged();
}

void TDCDiagramBox::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    emit ViewChanged();
}

// ---------------------------------------------------------------- drag and drop

bool TDCDiagramBox::DragOverAt(QObject* source, const QPoint& viewPoint)
{
    // Refused by default: without OnDragOver nothing can be dropped. source is null for drags from
    // other applications.
    bool accept = false;
    if (OnDragOver)
        OnDragOver(source, mapToScene(viewPoint), accept);
    return accept;
}

bool TDCDiagramBox::DropAt(QObject* source, const QPoint& viewPoint)
{
    // The drop point is checked again, so a drop refused there never reaches OnDragDrop.
    if (!DragOverAt(source, viewPoint))
        return false;
    if (OnDragDrop)
        OnDragDrop(source, mapToScene(viewPoint));
    return true;
}

void TDCDiagramBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (DragOverAt(event->source(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDCDiagramBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (DragOverAt(event->source(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDCDiagramBox::dropEvent(QDropEvent* event)
{
    if (DropAt(event->source(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// ---------------------------------------------------------------- painting

void TDCDiagramBox::drawBackground(QPainter* painter, const QRectF& rect)
{
    // rect is in diagram units. The grid is drawn only when a step covers at least 4 pixels: step
    // 10 at 30% is 3 pixels, so there is no grid.
    painter->fillRect(rect, m_options.Color);
    if (m_options.GridVisible && m_options.GridStep * transform().m11() >= 4) {
        QPen pen = m_options.GridPen.pen();
        // A cosmetic pen keeps a width in pixels at any zoom.
        pen.setCosmetic(true);
        painter->setPen(pen);
        const qreal step = m_options.GridStep;
        QVector<QLineF> lines;
        // Starting at floor(left/step)*step lines the grid up with multiples of step: left 37 with
        // step 10 starts at 30.
        for (qreal x = std::floor(rect.left() / step) * step; x <= rect.right(); x += step)
            lines.append(QLineF(x, rect.top(), x, rect.bottom()));
        for (qreal y = std::floor(rect.top() / step) * step; y <= rect.bottom(); y += step)
            lines.append(QLineF(rect.left(), y, rect.right(), y));
        painter->drawLines(lines);
    }
    if (m_options.ShowPrinterPage) {
        const QSizeF page = pageFrame(m_options.PrintScale);
        QPen pen(QColor(128, 128, 128), 0, Qt::DashLine);
        painter->setPen(pen);
        // Page borders fall at whole multiples of the page frame from the origin. They start at
        // one page width, so no line is drawn at 0.
        for (qreal x = page.width(); x <= rect.right(); x += page.width())
            if (x >= rect.left())
                painter->drawLine(QLineF(x, rect.top(), x, rect.bottom()));
        for (qreal y = page.height(); y <= rect.bottom(); y += page.height())
            if (y >= rect.top())
                painter->drawLine(QLineF(rect.left(), y, rect.right(), y));
    }
}

void TDCDiagramBox::Redraw()
{
    resetCachedContent();
    viewport()->update();
}

// ---------------------------------------------------------------- stored form

TDCDiagramDocument TDCDiagramBox::Document() const
{
    // Vertices are written before edges, which ApplyDocument relies on. Edges keep their ends as
    // ids, and options and styles are included only as the save flags ask.
    TDCDiagramDocument doc;
    doc.nextId = m_nextId;
    doc.saveOptions = m_saveOptions;
    if (m_saveOptions & SaveBoxOptions)
        doc.options = m_options;
    if (m_saveOptions & SaveStyles)
        doc.library = m_library;
    if (m_saveOptions & SaveDiagramObjects) {
        doc.objects.reserve(size_t(m_vertices.size() + m_edges.size()));
        for (TDCVertex* v : m_vertices) {
            TDCObjectRecord r;
            r.id = v->Id();
            r.className = v->ClassName();
            r.rect = v->BoundsRect();
            r.vertexStyle = v->Style();
            doc.objects.push_back(std::move(r));
        }
        for (TDCEdge* e : m_edges) {
            TDCObjectRecord r;
            r.id = e->Id();
            r.className = e->ClassName();
            r.edge = true;
            r.edgeStyle = e->Style();
            r.source = e->Source()->Id();
            r.target = e->Target()->Id();
            r.points = e->Points();
            doc.objects.push_back(std::move(r));
        }
    }
    return doc;
}

QByteArray TDCDiagramBox::SaveToStream(const TDCStyleLibrary* library) const
{
    // Each save gets a new random stamp.
    return SaveToStream(library, QUuid::createUuid());
}

QByteArray TDCDiagramBox::SaveToStream(const TDCStyleLibrary* library, const QUuid& stamp) const
{
    TDCDiagramDocument doc = Document();
    // A given library replaces the box's own only when styles are being saved.
    if (library && (m_saveOptions & SaveStyles))
        doc.library = *library;
    return EncodeDiagram(doc, stamp);
}

bool TDCDiagramBox::LoadFromStream(const QByteArray& bytes, QString& reason, TDCStreamHeader* header)
{
    TDCDiagramDocument doc;
    // On failure the box is left as it was, and reason comes from DecodeDiagram.
    if (!DecodeDiagram(bytes, doc, reason, header))
        return false;
    ApplyDocument(doc);
    return true;
}

void TDCDiagramBox::ApplyDocument(const TDCDiagramDocument& doc)
{
    // Set before Clear, so that Clear and insert stay quiet until the end.
    m_loading = true;
    Clear();
    if (doc.options)
        setOptions(*doc.options);
    if (doc.library)
        m_library = *doc.library;
    // Without an index while thousands of items go in; one build afterwards.
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    int highest = 0;
    for (const TDCObjectRecord& r : doc.objects) {
        // Records whose class name yields no object are skipped.
        TDCObject* o = CreateDiagramObject(r.className);
        if (!o)
            continue;
        // Saved ids are kept: with doc.nextId 5 and a record id 9, m_nextId ends as 10.
        o->m_id = r.id;
        highest = qMax(highest, r.id);
        if (!r.edge) {
            auto* v = static_cast<TDCVertex*>(o);
            v->m_style = r.vertexStyle;
            v->m_size = r.rect.size();
            v->updateExtent();
            v->setPos(r.rect.topLeft());
        } else {
            auto* e = static_cast<TDCEdge*>(o);
            // Ends are found among the objects inserted earlier in this loop, so vertices must
            // come before the edges that use them.
            auto* s = static_cast<TDCVertex*>(m_byId.value(r.source));
            auto* t = static_cast<TDCVertex*>(m_byId.value(r.target));
            e->m_style = r.edgeStyle;
            e->attach(s, t);
            // Points come from the record, because insert skips UpdateEnds while loading.
            e->setPoints(r.points);
        }
        insert(o);
    }
    m_scene->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    m_nextId = qMax(doc.nextId, highest + 1);
    m_loading = false;
    // Shrinking fits the canvas to the loaded items.
    updateCanvas(true);
    resetCachedContent();
    viewport()->update();
    emit Changed();
}

// ---------------------------------------------------------------- pictures and paper

QRectF TDCDiagramBox::ExportRect() const
{
    QRectF r;
    // Only this box's objects are counted, not actor items. An empty diagram gives 200×100, and
    // with the margin 240×140.
    for (const TDCVertex* v : m_vertices)
        r |= v->sceneBoundingRect();
    for (const TDCEdge* e : m_edges)
        r |= e->sceneBoundingRect();
    if (r.isEmpty())
        r = QRectF(0, 0, 200, 100);
    return r.adjusted(-kExportMargin, -kExportMargin, kExportMargin, kExportMargin);
}

void TDCDiagramBox::renderTo(QPainter* painter, const QRectF& target, const QRectF& source, const QColor& background) const
{
    // Selection marks stay hidden until this method returns.
    SelectionHidden hidden(m_scene);
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter->fillRect(target, background);
    // KeepAspectRatio fits source into target without distortion.
    m_scene->render(painter, target, source, Qt::KeepAspectRatio);
}

QImage TDCDiagramBox::RenderImage(qreal scale) const
{
    const QRectF source = ExportRect();
    // Example: scale 2 on a 240×140 export rect gives a 480×280 image.
    const QSize size = (source.size() * scale).toSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(m_options.Color);
    QPainter p(&image);
    renderTo(&p, QRectF(QPointF(0, 0), QSizeF(size)), source, m_options.Color);
    return image;
}

bool TDCDiagramBox::ExportPng(const QString& fileName, qreal scale, QString& error) const
{
    const QImage image = RenderImage(scale);
    // A null image, for example of zero size, is reported like a failed save.
    if (image.isNull() || !image.save(fileName, "PNG")) {
        error = QStringLiteral("Could not write %1").arg(fileName);
        return false;
    }
    return true;
}

bool TDCDiagramBox::ExportSvg(const QString& fileName, QString& error) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !ExportSvg(&file)) {
        error = QStringLiteral("Could not write %1").arg(fileName);
        return false;
    }
    // Closing flushes the file, and errors from the flush only show up in error() afterwards.
    file.close();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("Could not write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

bool TDCDiagramBox::ExportSvg(QIODevice* device) const
{
    const QRectF source = ExportRect();
    QSvgGenerator svg;
    svg.setOutputDevice(device);
    // One diagram unit becomes one SVG pixel at 96 dpi, with the view box starting at the export
    // rect's corner.
    svg.setSize(source.size().toSize());
    svg.setViewBox(QRectF(QPointF(0, 0), source.size()));
    svg.setResolution(96);
    svg.setTitle(objectName());
    QPainter p;
    if (!p.begin(&svg))
        return false;
    renderTo(&p, QRectF(QPointF(0, 0), source.size()), source, m_options.Color);
    p.end();
    return true;
}

bool TDCDiagramBox::ExportPdf(const QString& fileName, QString& error) const
{
    const QRectF source = ExportRect();
    QPdfWriter pdf(fileName);
    pdf.setResolution(96);
    // Points are pixels times 72/96: 960 pixels wide gives 720 points. With zero margins, drawing
    // at the origin fills the page.
    pdf.setPageSize(QPageSize(source.size() * 72.0 / 96.0, QPageSize::Point, QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(objectName());
    pdf.setCreator(QStringLiteral("Relvane"));
    QPainter p;
    if (!p.begin(&pdf)) {
        error = QStringLiteral("Could not write %1").arg(fileName);
        return false;
    }
    renderTo(&p, QRectF(QPointF(0, 0), source.size()), source, m_options.Color);
    p.end();
    return true;
}

int TDCDiagramBox::Print(QPrinter* printer) const
{
    QPainter p;
    // Returns 0 pages when the printer cannot be opened.
    if (!p.begin(printer))
        return 0;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    // Example: 600 dpi at PrintScale 100 gives factor 6.25. A 4800×7000 paint rect then holds a
    // 768×1120 tile, and a 1600×1000 export needs ceil(2.08) = 3 columns and 1 row, so 3 pages.
    const qreal factor = printer->resolution() / 96.0 * m_options.PrintScale / 100.0;
    const QSizeF tile = page.size() / factor;
    const QRectF all = ExportRect();
    const int columns = qMax(1, int(std::ceil(all.width() / tile.width())));
    const int rows = qMax(1, int(std::ceil(all.height() / tile.height())));
    int pages = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Tiles go row by row from the export rect's corner, and the last ones may reach past
            // it. Each tile keeps the page's aspect, so every page is printed at the same scale.
            const QRectF source(all.left() + c * tile.width(), all.top() + r * tile.height(), tile.width(), tile.height());
            // New pages are started only between pages, never before the first.
            if (pages > 0)
                printer->newPage();
            // Paper stays white: the box colour is for the screen.
            renderTo(&p, QRectF(QPointF(0, 0), page.size()), source, Qt::white);
            ++pages;
        }
    }
    p.end();
    return pages;
}

bool TDCDiagramBox::PrintPreview(QWidget* parent)
{
    // The preview repaints by running Print again whenever it needs pages. The result is true when
    // the dialog closes accepted.
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent ? parent : this);
    dialog.setObjectName(QStringLiteral("DiagramPrintPreview"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { Print(p); });
    return dialog.exec() == QDialog::Accepted;
}

} // namespace dc
