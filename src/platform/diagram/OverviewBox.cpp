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
    if (m_diagram)
        disconnect(m_diagram, nullptr, this, nullptr);
    m_diagram = diagram;
    if (m_diagram) {
        connect(m_diagram, &TDCDiagramBox::Changed, this, [this] { m_rebuild.start(); });
        connect(m_diagram, &TDCDiagramBox::ViewChanged, this, qOverload<>(&QWidget::update));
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

QTransform TDCOverviewBox::toMiniature() const
{
    if (!m_diagram)
        return {};
    const QRectF canvas = m_diagram->CanvasRect();
    const qreal s = qMin(width() / canvas.width(), height() / canvas.height());
    QTransform t;
    t.scale(s, s);
    t.translate(-canvas.left(), -canvas.top());
    return t;
}

QRectF TDCOverviewBox::FrameRect() const
{
    if (!m_diagram)
        return {};
    return toMiniature().mapRect(m_diagram->VisibleRect().intersected(m_diagram->CanvasRect()));
}

void TDCOverviewBox::Refresh() { rebuild(); }

void TDCOverviewBox::rebuild()
{
    m_rebuild.stop();
    if (!m_diagram || width() <= 0 || height() <= 0) {
        m_miniature = QPixmap();
        update();
        return;
    }
    const QRectF canvas = m_diagram->CanvasRect();
    const QRectF target = toMiniature().mapRect(canvas);
    QPixmap pm(size() * devicePixelRatioF());
    pm.setDevicePixelRatio(devicePixelRatioF());
    pm.fill(palette().color(QPalette::Window));
    QPainter p(&pm);
    p.fillRect(target, m_diagram->Options().Color);
    m_diagram->scene()->render(&p, target, canvas, Qt::KeepAspectRatio);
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
    p.drawRect(FrameRect().adjusted(0, 0, -1, -1));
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
