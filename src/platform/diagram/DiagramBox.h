#pragma once
// The diagram box: a view of one diagram with its vertices and edges, object ids,
// the add and remove events, the current actor (the tool the mouse works with),
// drag and drop, zoom, the stored form, export and printing.

#include "DiagramActors.h"
#include "DiagramObjects.h"
#include "DiagramStream.h"

#include <QGraphicsView>
#include <QHash>
#include <QPointer>
#include <functional>

class QIODevice;
class QPrinter;

namespace dc {

class TDCActor;

class TDCDiagramBox : public QGraphicsView {
    Q_OBJECT
public:
    explicit TDCDiagramBox(QWidget* parent = nullptr);
    ~TDCDiagramBox() override;

    // ---- settings
    const TDCBoxOptions& Options() const { return m_options; }
    void setOptions(const TDCBoxOptions& options);
    void setColor(const QColor& color);
    int Scale() const { return m_options.Scale; }
    // Percent; clamped to 1..10000.
    void setScale(int percent);
    void setScaleAt(int percent, const QPointF& diagramAnchor);
    // Scale so that every object is in view.
    void FitAll();
    int SaveOptions() const { return m_saveOptions; }
    void setSaveOptions(int options) { m_saveOptions = options; }

    // The library whose image lists the objects draw with; stored and loaded with the diagram.
    const TDCStyleLibrary& StyleLibrary() const { return m_library; }
    void setStyleLibrary(const TDCStyleLibrary& library);

    // ---- objects
    // The id the next added object gets.
    int NextId() const { return m_nextId; }
    // Makes every later id greater than highestUsed.
    void ReserveIds(int highestUsed);
    // Asks OnAddObject; if admitted gives the object its id (last + 1), adds it and
    // calls OnAfterAddObject. A refused object is deleted. True when added.
    bool AddObject(TDCObject* object);
    // Removes and deletes the object; a vertex takes its edges along (each first).
    void RemoveObject(TDCObject* object);
    // Removes everything; ids go on from where they were.
    void Clear();
    TDCObject* FindObject(int id) const { return m_byId.value(id, nullptr); }
    const QList<TDCVertex*>& Vertices() const { return m_vertices; }
    const QList<TDCEdge*>& Edges() const { return m_edges; }
    int ObjectCount() const { return int(m_vertices.size() + m_edges.size()); }
    // The topmost object at a point of the diagram (edges lie above vertices), or none.
    TDCObject* ObjectAt(const QPointF& diagramPoint) const;
    // Moves vertices by delta; edges between two moved vertices keep their shape.
    void MoveVertices(const QList<TDCVertex*>& vertices, const QPointF& delta);
    QList<TDCObject*> Selection() const;
    void Select(TDCObject* object, bool add = false);
    void ClearSelection();

    // ---- coordinates: view (the box's pixels), diagram, screen
    QPointF ViewToDiagram(const QPoint& p) const;
    QPoint DiagramToView(const QPointF& p) const;
    QPointF ScreenToDiagram(const QPoint& global) const;
    QPoint DiagramToScreen(const QPointF& p) const;
    // The diagram's extent: at least the minimum canvas, growing with its objects.
    QRectF CanvasRect() const;
    // The part of the diagram in view.
    QRectF VisibleRect() const;
    void CenterOn(const QPointF& diagramPoint);

    // ---- the tool the mouse works with (none: nothing happens)
    TDCActor* Actor() const { return m_actor; }
    void setActor(TDCActor* actor);

    // ---- stored form
    QByteArray SaveToStream(const TDCStyleLibrary* library) const;
    QByteArray SaveToStream(const TDCStyleLibrary* library, const QUuid& stamp) const;
    // Checks the whole stream first; on any fault the picture stays as it was and
    // reason says why. The stored library, when there is one, becomes the box's.
    bool LoadFromStream(const QByteArray& bytes, QString& reason, TDCStreamHeader* header = nullptr);
    TDCDiagramDocument Document() const;
    // Where the picture came from: the stamp of the stream last loaded or written
    // (null for none), and whether the last stream offered was refused and why.
    struct StreamState {
        QUuid stamp;
        bool refused = false;
        QString reason;
    };
    StreamState Stream;
    // The document must have passed DecodeDiagram's checks.
    void ApplyDocument(const TDCDiagramDocument& document);

    // ---- pictures and paper
    // The objects' extent plus a margin, as drawn at 100 %.
    QRectF ExportRect() const;
    QImage RenderImage(qreal scale = 1.0) const;
    bool ExportPng(const QString& fileName, qreal scale, QString& error) const;
    bool ExportSvg(const QString& fileName, QString& error) const;
    // The SVG document into an open device; its viewBox is ExportRect moved to 0, 0.
    bool ExportSvg(QIODevice* device) const;
    bool ExportPdf(const QString& fileName, QString& error) const;
    // At the print scale, over as many pages as the diagram needs; the page count.
    int Print(QPrinter* printer) const;
    // Modal print preview; true when printed.
    bool PrintPreview(QWidget* parent);
    void Redraw();

    // ---- drag and drop, callable directly with a known source
    bool DragOverAt(QObject* source, const QPoint& viewPoint);
    bool DropAt(QObject* source, const QPoint& viewPoint);

    // ---- events
    std::function<void(TDCObject* object, bool& accept)> OnAddObject;
    std::function<void(TDCObject* object)> OnAfterAddObject;
    std::function<void(TDCObject* object)> OnRemoveObject;
    std::function<void(QObject* source, const QPointF& diagramPoint, bool& accept)> OnDragOver;
    std::function<void(QObject* source, const QPointF& diagramPoint)> OnDragDrop;

    // Called by objects whose geometry or content changed.
    void objectChanged(TDCObject* object);

signals:
    // The picture changed (objects, geometry, content).
    void Changed();
    // The visible part or the scale changed.
    void ViewChanged();

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void insert(TDCObject* object);
    void updateCanvas(bool shrink);
    void applyScale();
    void renderTo(QPainter* painter, const QRectF& target, const QRectF& source, const QColor& background) const;
    QGraphicsScene* m_scene;
    TDCBoxOptions m_options;
    TDCStyleLibrary m_library;
    int m_saveOptions = SaveAll;
    int m_nextId = 1;
    QHash<int, TDCObject*> m_byId;
    QList<TDCVertex*> m_vertices;
    QList<TDCEdge*> m_edges;
    QPointer<TDCActor> m_actor; // actors may go before the box
    QRectF m_canvas;
    bool m_loading = false;
};

} // namespace dc
