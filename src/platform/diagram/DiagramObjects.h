#pragma once
// Vertices and edges of a diagram. Each object has an id given by its diagram box,
// its own copy of its style, and a class name under which a stored diagram
// re-creates it. Edges end on their vertices' connection rectangles and follow
// them when they move.

#include "DiagramStyle.h"

#include <QGraphicsItem>
#include <QPolygonF>
#include <functional>
#include <vector>

namespace dc {

class TDCDiagramBox;
class TDCEdge;

class TDCObject : public QGraphicsItem {
public:
    ~TDCObject() override = default;
    int Id() const { return m_id; }
    // The name the class is registered under (see RegisterDiagramClass).
    virtual QString ClassName() const = 0;
    virtual bool IsVertex() const { return false; }
    virtual bool IsEdge() const { return false; }
    TDCDiagramBox* Box() const { return m_box; }
    // The style name this object was created with.
    virtual QString StyleName() const = 0;
    // Text shown as hint (when the box shows hints).
    virtual QString HintText() const { return {}; }

protected:
    TDCObject() = default;

private:
    friend class TDCDiagramBox;
    int m_id = 0;
    TDCDiagramBox* m_box = nullptr;
};

class TDCVertex : public TDCObject {
public:
    // Created with a copy of style, its default size centred on centre.
    TDCVertex(const TDCVertexStyle& style, const QPointF& centre);
    TDCVertex();
    ~TDCVertex() override;

    QString ClassName() const override { return QStringLiteral("TDCVertex"); }
    bool IsVertex() const override { return true; }
    QString StyleName() const override { return m_style.name; }
    QString HintText() const override;

    // The object's own style; changing it leaves the library alone.
    const TDCVertexStyle& Style() const { return m_style; }
    void setStyle(const TDCVertexStyle& style);
    // The named item of the own style, for changing its title, text or data.
    TDCStyleItem* StyleItem(const QString& name);
    // Call after changing an item obtained from StyleItem.
    void StyleChanged();
    // The size at which the named list item shows its whole title and every row, for
    // a list item that fills the box (empty when there is no such list item).
    QSizeF ListContentSize(const QString& itemName) const;

    // Bounding box in diagram coordinates.
    QRectF BoundsRect() const { return QRectF(pos(), m_size); }
    void setBoundsRect(const QRectF& rect);
    QRectF ConnectionRect() const;
    // Where a line from the connection rectangle's centre towards p leaves it.
    QPointF ConnectionPointTowards(const QPointF& p) const;
    const QList<TDCEdge*>& Edges() const { return m_edges; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    static constexpr qreal HandleSize = 6;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    friend class TDCEdge;
    friend class TDCDiagramBox;
    // What a list item shows, worked out once per content and size: painting a large
    // diagram must not measure text again and again.
    struct ListLayout {
        bool valid = false;
        QString title;
        QStringList rows;
        QList<int> codes;
    };
    void paintItem(QPainter* p, const TDCStyleItem& item, int index, const QRectF& box, qreal lod) const;
    const ListLayout& listLayout(const TDCStyleItem& item, int index, const QRectF& r) const;
    void updateExtent();
    mutable std::vector<ListLayout> m_layouts;
    TDCVertexStyle m_style;
    QSizeF m_size;
    QRectF m_extent; // box plus everything the items draw outside it
    QList<TDCEdge*> m_edges;
};

class TDCEdge : public TDCObject {
public:
    // First point at sourcePoint (on source), last at targetPoint (on target); the
    // ends move onto the connection rectangles once the edge is in a diagram.
    TDCEdge(const TDCEdgeStyle& style, TDCVertex* source, TDCVertex* target, const QPointF& sourcePoint,
            const QPointF& targetPoint);
    TDCEdge();
    ~TDCEdge() override;

    QString ClassName() const override { return QStringLiteral("TDCEdge"); }
    bool IsEdge() const override { return true; }
    QString StyleName() const override { return m_style.name; }

    const TDCEdgeStyle& Style() const { return m_style; }
    void setStyle(const TDCEdgeStyle& style);

    TDCVertex* Source() const { return m_source; }
    TDCVertex* Target() const { return m_target; }
    bool IsLoop() const { return m_source && m_source == m_target; }
    // Points in diagram coordinates, first on the source, last on the target.
    const QPolygonF& Points() const { return m_points; }
    void setPoints(const QPolygonF& points);
    // Puts the ends back on the vertices (a loop gets its standard shape).
    void UpdateEnds();

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    friend class TDCDiagramBox;
    friend class TDCVertex;
    void attach(TDCVertex* source, TDCVertex* target);
    void detach();
    void geometryChanged();
    TDCEdgeStyle m_style;
    TDCVertex* m_source = nullptr;
    TDCVertex* m_target = nullptr;
    QPolygonF m_points;
    QRectF m_bounds;
};

// Classes by name, so that a stored diagram re-creates the program's own classes.
using TDCObjectFactory = std::function<TDCObject*()>;
void RegisterDiagramClass(const QString& className, TDCObjectFactory factory);
bool IsDiagramClassRegistered(const QString& className);
TDCObject* CreateDiagramObject(const QString& className); // nullptr when unknown

template <class T>
void RegisterDiagramClass(const QString& className)
{
    RegisterDiagramClass(className, [] { return new T(); });
}

} // namespace dc
