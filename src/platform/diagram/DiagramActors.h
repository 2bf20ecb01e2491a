#pragma once
// Actors: what the mouse does in a diagram box. The box hands every mouse event to
// its current actor; each actor reports what happened through its events.
//   TDCEditActor     select, move and resize objects, rubber-band selection, right click
//   TDCUserActor     only reports presses and releases (e.g. to place something)
//   TDCAddEdgeActor  draws a line from one vertex to another and asks for the edge
//   TDCZoomActor     left click zooms in, right click (or Shift) zooms out, wheel both

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <functional>

class QMouseEvent;
class QWheelEvent;
class QGraphicsRectItem;
class QGraphicsLineItem;

namespace dc {

class TDCDiagramBox;
class TDCObject;
class TDCVertex;
class TDCEdge;

class TDCActor : public QObject {
    Q_OBJECT
public:
    explicit TDCActor(QObject* parent = nullptr);

    // Called by the box.
    void MouseDown(TDCDiagramBox* box, QMouseEvent* event);
    void MouseMove(TDCDiagramBox* box, QMouseEvent* event);
    void MouseUp(TDCDiagramBox* box, QMouseEvent* event);
    void DoubleClick(TDCDiagramBox* box, QMouseEvent* event);
    // True when the actor used the wheel.
    virtual bool Wheel(TDCDiagramBox* box, QWheelEvent* event);
    // The box changes to another actor: drop whatever is under way.
    virtual void Deactivate(TDCDiagramBox* box);
    virtual Qt::CursorShape Cursor() const { return Qt::ArrowCursor; }

    // point: diagram coordinates; object: the object under the mouse or none.
    std::function<void(Qt::MouseButton button, const QPointF& point, TDCObject* object)> OnMouseDown;
    std::function<void(Qt::MouseButton button, const QPointF& point, TDCObject* object)> OnMouseUp;
    std::function<void(TDCObject* object)> OnDoubleClick;

protected:
    virtual void pressed(TDCDiagramBox* box, QMouseEvent* event, const QPointF& point, TDCObject* object);
    virtual void moved(TDCDiagramBox* box, QMouseEvent* event, const QPointF& point);
    virtual void released(TDCDiagramBox* box, QMouseEvent* event, const QPointF& point, TDCObject* object);
};

class TDCEditActor : public TDCActor {
    Q_OBJECT
public:
    explicit TDCEditActor(QObject* parent = nullptr);
    ~TDCEditActor() override;
    void Deactivate(TDCDiagramBox* box) override;
    // object: under the mouse or none; screenPoint: global, for a popup menu.
    std::function<void(TDCObject* object, const QPoint& screenPoint)> OnRightClick;

protected:
    void pressed(TDCDiagramBox* box, QMouseEvent* event, const QPointF& point, TDCObject* object) override;
    void moved(TDCDiagramBox* box, QMouseEvent* event, const QPointF& point) override;
    void released(TDCDiagramBox* box, QMouseEvent* event, const QPointF& point, TDCObject* object) override;

private:
    enum class Drag { None, Move, Resize, Band };
    Drag m_drag = Drag::None;
    QPointF m_start;
    QPointF m_last;
    TDCVertex* m_resized = nullptr;
    QRectF m_resizeStart;
    int m_handle = -1; // 0..7: corners then edge middles
    QGraphicsRectItem* m_band = nullptr;
};

class TDCUserActor : public TDCActor {
    Q_OBJECT
public:
    explicit TDCUserActor(QObject* parent = nullptr);
    Qt::CursorShape Cursor() const override { return Qt::CrossCursor; }
};

class TDCAddEdgeActor : public TDCActor {
    Q_OBJECT
public:
    explicit TDCAddEdgeActor(QObject* parent = nullptr);
    ~TDCAddEdgeActor() override;
    void Deactivate(TDCDiagramBox* box) override;
    Qt::CursorShape Cursor() const override { return Qt::CrossCursor; }
    // A line was drawn from source (pressed at startPoint) to target (released at
    // endPoint). Answer the new edge, or nullptr to add nothing; the box adds it.
    std::function<TDCEdge*(TDCVertex* source, const QPointF& endPoint, const QPointF& startPoint, TDCVertex* target)>
        OnCreateEdge;

protected:
    void pressed(TDCDiagramBox* box, QMouseEvent* event, const QPointF& point, TDCObject* object) override;
    void moved(TDCDiagramBox* box, QMouseEvent* event, const QPointF& point) override;
    void released(TDCDiagramBox* box, QMouseEvent* event, const QPointF& point, TDCObject* object) override;

private:
    void dropLine();
    TDCVertex* m_source = nullptr;
    QPointF m_start;
    QGraphicsLineItem* m_line = nullptr;
};

class TDCZoomActor : public TDCActor {
    Q_OBJECT
public:
    explicit TDCZoomActor(QObject* parent = nullptr);
    int Increment = 4;  // percent points per step
    int MinZoom = 0;    // percent; 0: no lower limit (the box's own)
    int MaxZoom = 1000; // percent; 0: no upper limit
    // One step in (+1) or out (-1), keeping anchor where it is on the screen.
    void Step(TDCDiagramBox* box, int direction, const QPointF& anchor) const;
    bool Wheel(TDCDiagramBox* box, QWheelEvent* event) override;
    Qt::CursorShape Cursor() const override { return Qt::PointingHandCursor; }

protected:
    void released(TDCDiagramBox* box, QMouseEvent* event, const QPointF& point, TDCObject* object) override;
};

} // namespace dc
