/*
 * Renders a scaled-down picture of a diagram box and frames the part the box shows. rebuild draws
 * the picture into m_miniature at once on setDiagram or Refresh, and 150 ms after the last diagram
 * change or resize; paintEvent only copies it and draws the frame. Presses and drags map back
 * through the inverse of toMiniature to centre the diagram's view, only while active.
 */
#include "OverviewBox.h"

#include "DiagramBox.h"

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>

namespace dc {

TDCOverviewBox::TDCOverviewBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DCOverviewBox"));
    // A large diagram changes many times a second while boxes are dragged: the
    // miniature follows once things are quiet.
    m_rebuild.setSingleShot(true);
    m_rebuild.setInterval(150);
    connect(&m_rebuild, &QTimer::timeout, this, &TDCOverviewBox::rebuild);
}

void TDCOverviewBox::setDiagram(TDCDiagramBox* diagram)
{
    if (m_diagram == diagram)
        return;
    // Drops every connection from the old diagram to this widget.
    if (m_diagram)
        disconnect(m_diagram, nullptr, this, nullptr);
    m_diagram = diagram;
    if (m_diagram) {
        // Each change restarts the timer, so a burst of changes leads to one rebuild.
        connect(m_diagram, &TDCDiagramBox::Changed, this, [this] { m_rebuild.start(); });
        // Scrolling or zooming only moves the frame: a repaint suffices.
        connect(m_diagram, &TDCDiagramBox::ViewChanged, this, qOverload<>(&QWidget::update));
        // The QPointer turns null by itself; the old picture is dropped with it.
        connect(m_diagram, &QObject::destroyed, this, [this] {
            m_miniature = QPixmap();
            update();
        });
    }
    rebuild();
}

void TDCOverviewBox::setActive(bool active)
{
    m_active = active;
    update();
}

QRectF TDCOverviewBox::extent() const
{
    if (!m_diagram)
        return {};
    // The drawing itself, not the whole (mostly empty) canvas; an empty diagram shows its canvas.
    return m_diagram->ObjectCount() > 0 ? m_diagram->ExportRect() : m_diagram->CanvasRect();
}

QTransform TDCOverviewBox::toMiniature() const
{
    const QRectF area = extent();
    if (area.isEmpty())
        return {};
    // Fitted into the widget and centred in it.
    const qreal s = qMin(width() / area.width(), height() / area.height());
    QTransform t;
    t.translate((width() - area.width() * s) / 2, (height() - area.height() * s) / 2);
    t.scale(s, s);
    t.translate(-area.left(), -area.top());
    return t;
}

QRectF TDCOverviewBox::MiniatureRect() const { return m_diagram ? toMiniature().mapRect(extent()) : QRectF(); }

QRectF TDCOverviewBox::FrameRect() const
{
    if (!m_diagram)
        return {};
    // A view beyond the drawing is framed at the miniature's edge.
    // Whole pixels, so that the frame is drawn where it is said to be.
    return QRectF(toMiniature().mapRect(m_diagram->VisibleRect()).intersected(MiniatureRect()).toRect());
}

void TDCOverviewBox::Refresh() { rebuild(); }

void TDCOverviewBox::rebuild()
{
    // Keeps a pending delayed rebuild from drawing the same picture again.
    m_rebuild.stop();
    if (!m_diagram || width() <= 0 || height() <= 0) {
        m_miniature = QPixmap();
        update();
        return;
    }
    const QRectF area = extent();
    const QRectF target = toMiniature().mapRect(area);
    // Device pixels with the ratio set keep the picture sharp on dense screens while drawing in
    // widget coordinates.
    QPixmap pm(size() * devicePixelRatioF());
    pm.setDevicePixelRatio(devicePixelRatioF());
    pm.fill(palette().color(QPalette::Window));
    QPainter p(&pm);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    p.fillRect(target, m_diagram->Options().Color);
    m_diagram->scene()->render(&p, target, area, Qt::KeepAspectRatio);
    p.end();
    m_miniature = pm;
    update();
}

void TDCOverviewBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (!m_diagram)
        return;
    p.drawPixmap(0, 0, m_miniature);
    p.setPen(QPen(m_active ? ActiveFrameColor : InactiveFrameColor, 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a QRect one pixel wider and higher; shrinking by one keeps the frame
    // inside FrameRect.
    p.drawRect(FrameRect().toRect().adjusted(0, 0, -1, -1));
}

void TDCOverviewBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_rebuild.start();
}

void TDCOverviewBox::moveViewTo(const QPointF& widgetPoint)
{
    if (!m_diagram || !m_active)
        return;
    bool ok = false;
    const QTransform back = toMiniature().inverted(&ok);
    if (ok)
        m_diagram->CenterOn(back.map(widgetPoint));
}

void TDCOverviewBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        moveViewTo(event->position());
}

void TDCOverviewBox::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        moveViewTo(event->position());
}

} // namespace dc
