#pragma once
// The overview box: a miniature of a diagram box's whole diagram with the part the
// box shows framed (red while active, black while not). Pressing or dragging in it
// moves the box's view there.

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace dc {

class TDCDiagramBox;

class TDCOverviewBox : public QWidget {
    Q_OBJECT
public:
    explicit TDCOverviewBox(QWidget* parent = nullptr);

    TDCDiagramBox* Diagram() const { return m_diagram; }
    void setDiagram(TDCDiagramBox* diagram);
    bool Active() const { return m_active; }
    void setActive(bool active);
    int ZoomMin = 0;
    int ZoomMax = 0;
    QColor ActiveFrameColor = Qt::red;
    QColor InactiveFrameColor = Qt::black;

    // Where the diagram's visible part is framed, in this widget's coordinates.
    QRectF FrameRect() const;
    // Where the miniature of the drawing lies in this widget: fitted and centred.
    QRectF MiniatureRect() const;
    // Redraws the miniature now instead of after the next quiet moment.
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The part of the diagram the miniature shows.
    QRectF extent() const;
    QTransform toMiniature() const;
    void moveViewTo(const QPointF& widgetPoint);
    void rebuild();
    QPointer<TDCDiagramBox> m_diagram;
    bool m_active = false;
    QPixmap m_miniature;
    QTimer m_rebuild;
};

} // namespace dc
