/*
 * Vertices and edges paint themselves, track their geometry and keep each other linked, and a
 * registry maps class names to factories. A vertex paints its style items at one of three levels
 * of detail and caches the elided text of its list items. An edge appends itself to the edge lists
 * of its end vertices. A vertex's destructor nulls those edges' end pointers, so an edge destroyed
 * later does not touch a freed vertex. When a vertex moves or resizes, it calls UpdateEnds on each
 * of its edges and then reports the change to its box.
 */
#include "DiagramObjects.h"

#include "DiagramBox.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtMath>
#include <cmath>
#include <map>

namespace dc {

namespace {

// Fonts and their line heights, looked up once: a large diagram paints thousands of rows.
struct FontInfo {
    QFont font;
    // QFontMetricsF has no default constructor, so it starts with a default font and is replaced
    // when the entry is filled.
    QFontMetricsF metrics{QFont()};
    qreal height = 0;
    qreal ascent = 0;
    qreal ellipsisWidth = 0;
};

// Cached by family, point size, bold and italic, so fonts that differ only in colour share one
// entry; for example Arial at 10 points, bold and upright, has the key "Arial|10|b-".
const FontInfo& fontInfo(const TDCFontDef& def)
{
    static QHash<QString, FontInfo> cache;
    const QString key = def.family + QLatin1Char('|') + QString::number(def.pointSize) + QLatin1Char('|')
        + QLatin1Char(def.bold ? 'b' : '-') + QLatin1Char(def.italic ? 'i' : '-');
    auto it = cache.find(key);
    if (it == cache.end()) {
        FontInfo info;
        info.font = def.font();
        info.metrics = QFontMetricsF(info.font);
        info.height = info.metrics.height();
        info.ascent = info.metrics.ascent();
        info.ellipsisWidth = info.metrics.horizontalAdvance(QStringLiteral("..."));
        it = cache.insert(key, info);
    }
    return *it;
}

// Below these levels of detail a box is an outline, then an outline with its title.
constexpr qreal kOutlineOnly = 0.3;
// Below 0.3 a vertex is one plain rectangle; from 0.3 up to 0.55 text items are skipped and list
// items show only their title; from 0.55 up everything is drawn.
constexpr qreal kTitleOnly = 0.55;

void drawShape(QPainter* p, TDCShapeKind shape, const QRectF& r, const QSizeF& corner)
{
    switch (shape) {
    case TDCShapeKind::Rectangle: p->drawRect(r); break;
    // The corner size gives the ellipse diameters, so the radii are half of it: a corner of 10 by
    // 8 gives radii of 5 and 4.
    case TDCShapeKind::RoundRect: p->drawRoundedRect(r, corner.width() / 2, corner.height() / 2); break;
    case TDCShapeKind::Ellipse: p->drawEllipse(r); break;
    }
}

} // namespace

// ---------------------------------------------------------------- vertex

TDCVertex::TDCVertex() : TDCVertex(TDCVertexStyle{}, QPointF(50, 30)) {}

// The position is the top-left corner: with centre (50, 30) and a size of 41 by 21 it is
// floor(29.5), floor(19.5), which is 29, 19.
TDCVertex::TDCVertex(const TDCVertexStyle& style, const QPointF& centre) : m_style(style), m_size(style.defaultSize)
{
    // Whole pixels, so that one-pixel outlines stay sharp at 100 %.
    setPos(std::floor(centre.x() - m_size.width() / 2), std::floor(centre.y() - m_size.height() / 2));
    // Without this flag Qt does not deliver ItemPositionHasChanged to itemChange, and edges would
    // not follow a move.
    setFlag(ItemSendsGeometryChanges);
    setFlag(ItemIsSelectable);
    setZValue(0);
    updateExtent();
}

// Only the ends are nulled; the edges themselves stay alive.
TDCVertex::~TDCVertex()
{
    for (TDCEdge* e : std::as_const(m_edges)) {
        if (e->m_source == this)
            e->m_source = nullptr;
        if (e->m_target == this)
            e->m_target = nullptr;
    }
}

QString TDCVertex::HintText() const
{
    // The first item with text that is not a drawing gives the hint, whether it is a text item or
    // the title of a list.
    for (const TDCStyleItem& i : m_style.items)
        if (i.kind != TDCItemKind::Draw && !i.text.isEmpty())
            return i.text;
    return {};
}

void TDCVertex::setStyle(const TDCVertexStyle& style)
{
    m_style = style;
    StyleChanged();
}

TDCStyleItem* TDCVertex::StyleItem(const QString& name) { return m_style.item(name); }

QSizeF TDCVertex::ListContentSize(const QString& itemName) const
{
    const TDCStyleItem* item = m_style.item(itemName);
    if (!item || item->kind != TDCItemKind::List)
        return {};
    // As the painting measures: the title with its margins, then one row per entry
    // below a one-pixel gap, each name after its marker and text indents.
    const FontInfo& title = fontInfo(item->font);
    const FontInfo& row = fontInfo(item->rowFont);
    // The 6 matches the 3-pixel title margins on each side used in paintItem and listLayout; the 2
    // below matches the right margin of the rows.
    qreal width = title.metrics.horizontalAdvance(item->text) + 6;
    for (const QString& entry : item->data) {
        QString name;
        int code = -1;
        SplitEntry(entry, name, code);
        width = qMax(width, item->textIndent + item->markerIndent + row.metrics.horizontalAdvance(name) + 2);
    }
    // For a title height of 16 and three rows of 14 this gives 16 + 4 + 1 + 42 + 1 = 64.
    const qreal height = title.height + 4 + 1 + item->data.size() * row.height + 1;
    return {std::ceil(width), std::ceil(height)};
}

void TDCVertex::StyleChanged()
{
    // Must come before updateExtent, because boundingRect is derived from m_extent.
    prepareGeometryChange();
    updateExtent();
    update();
    if (Box())
        Box()->objectChanged(this);
}

void TDCVertex::setBoundsRect(const QRectF& rect)
{
    const QRectF r = rect.normalized();
    // Only a change of size resets the extent and the cached list layouts; a pure move keeps them.
    if (r.size() != m_size) {
        prepareGeometryChange();
        m_size = r.size();
        updateExtent();
    }
    setPos(r.topLeft());
    // setPos updates the edges through itemChange only when the position actually changes; this
    // loop also covers a resize at the same place.
    for (TDCEdge* e : std::as_const(m_edges))
        e->UpdateEnds();
    update();
}

void TDCVertex::updateExtent()
{
    // An empty cache has the wrong size, so listLayout rebuilds every entry on the next paint.
    m_layouts.clear();
    const QRectF box(QPointF(0, 0), m_size);
    QRectF extent = box;
    for (const TDCStyleItem& i : std::as_const(m_style.items))
        extent |= i.placement.resolve(box).adjusted(-i.pen.width, -i.pen.width, i.pen.width, i.pen.width);
    m_extent = extent;
}

QRectF TDCVertex::ConnectionRect() const { return m_style.connection.resolve(BoundsRect()); }

QPointF TDCVertex::ConnectionPointTowards(const QPointF& p) const
{
    const QRectF r = ConnectionRect();
    const QPointF c = r.center();
    const QPointF d = p - c;
    const qreal hw = r.width() / 2;
    const qreal hh = r.height() / 2;
    // The point is the centre itself, so no direction exists; the top middle is used instead.
    if (qFuzzyIsNull(d.x()) && qFuzzyIsNull(d.y()))
        return QPointF(c.x(), r.top());
    qreal t = std::numeric_limits<qreal>::max();
    if (!qFuzzyIsNull(d.x()))
        t = qMin(t, hw / qAbs(d.x()));
    if (!qFuzzyIsNull(d.y()))
        t = qMin(t, hh / qAbs(d.y()));
    // t scales d to the nearer side: for a 100 by 40 rectangle centred at 0, 0 and p = (100, 10),
    // t = min(50/100, 20/10) = 0.5, giving (50, 5) on the right side.
    return c + d * t;
}

QRectF TDCVertex::boundingRect() const
{
    // Widened by the handle size so that selection handles, which straddle the box edges, are
    // repainted; shape() leaves them out of hit testing.
    const qreal h = HandleSize;
    return m_extent.adjusted(-h, -h, h, h);
}

QPainterPath TDCVertex::shape() const
{
    QPainterPath path;
    path.addRect(m_extent);
    return path;
}

QVariant TDCVertex::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionHasChanged) {
        for (TDCEdge* e : std::as_const(m_edges))
            e->UpdateEnds();
        if (Box())
            Box()->objectChanged(this);
    }
    return QGraphicsItem::itemChange(change, value);
}

void TDCVertex::paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const qreal lod = option->levelOfDetailFromTransform(p->worldTransform());
    const QRectF box(QPointF(0, 0), m_size);
    if (lod < kOutlineOnly) {
        // Far out: one filled rectangle in the colours of the outermost shape.
        QColor fill = Qt::white;
        QColor line = Qt::black;
        for (const TDCStyleItem& i : std::as_const(m_style.items)) {
            if (i.kind == TDCItemKind::Draw) {
                fill = i.brush.color;
                line = i.pen.color;
                break;
            }
        }
        QPen pen(line, 0);
        p->setPen(pen);
        p->setBrush(fill);
        p->drawRect(box);
    } else {
        for (int i = 0; i < m_style.items.size(); ++i)
            paintItem(p, m_style.items[i], i, box, lod);
    }
    if (isSelected()) {
        p->setPen(Qt::NoPen);
        p->setBrush(Qt::black);
        const qreal h = HandleSize;
        // Eight handles: the four corners and the middles of the four sides.
        for (const QPointF& c : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight(),
                                 QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()),
                                 QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y())})
            p->drawRect(QRectF(c.x() - h / 2, c.y() - h / 2, h, h));
    }
}

void TDCVertex::paintItem(QPainter* p, const TDCStyleItem& item, int index, const QRectF& box, qreal lod) const
{
    const QRectF r = item.placement.resolve(box);
    switch (item.kind) {
    case TDCItemKind::Draw: {
        p->setPen(item.pen.style == Qt::NoPen ? QPen(Qt::NoPen) : item.pen.pen());
        p->setBrush(item.brush.brush());
        // Curves smooth, with an odd pen centred on the pixels rather than between them.
        const bool curved = item.shape != TDCShapeKind::Rectangle;
        p->setRenderHint(QPainter::Antialiasing, curved);
        // A pen of width 1 on an ellipse shifts the shape by half a pixel; even widths and
        // rectangles stay unshifted.
        const qreal half = (curved && int(item.pen.width) % 2 == 1) ? 0.5 : 0;
        drawShape(p, item.shape, r.translated(half, half), item.corner);
        // Reset so that later items, and rectangles in particular, stay unsmoothed.
        p->setRenderHint(QPainter::Antialiasing, false);
        break;
    }
    case TDCItemKind::Text: {
        if (lod < kTitleOnly)
            break;
        const FontInfo& f = fontInfo(item.font);
        p->setFont(f.font);
        p->setPen(item.font.color);
        p->drawText(r, static_cast<int>(item.alignment | Qt::AlignVCenter) | Qt::TextSingleLine, item.text);
        break;
    }
    case TDCItemKind::List: {
        const FontInfo& title = fontInfo(item.font);
        // The title band is the font height plus 4, cut down to the item's height when the item is
        // shorter; the rows take whatever remains.
        const qreal titleHeight = title.height + 4;
        const QRectF titleBox(r.left(), r.top(), r.width(), qMin(titleHeight, r.height()));
        const QRectF rows(r.left(), titleBox.bottom(), r.width(), r.bottom() - titleBox.bottom());
        p->setRenderHint(QPainter::Antialiasing, false); // straight lines on whole pixels
        p->setPen(item.pen.pen());
        p->setBrush(item.titleBrush.brush());
        p->drawRect(titleBox);
        if (rows.height() > 0) {
            p->setBrush(item.brush.brush());
            p->drawRect(rows);
        }
        if (lod < kOutlineOnly)
            break;
        const ListLayout& layout = listLayout(item, index, r);
        p->setFont(title.font);
        p->setPen(item.font.color);
        const qreal titleWidth = title.metrics.horizontalAdvance(layout.title);
        // The title is 3 pixels in from the left, centred, or 3 pixels in from the right,
        // following the item's alignment.
        qreal tx = titleBox.left() + 3;
        if (item.alignment & Qt::AlignHCenter)
            tx = titleBox.center().x() - titleWidth / 2;
        else if (item.alignment & Qt::AlignRight)
            tx = titleBox.right() - 3 - titleWidth;
        // The baseline sits where the font's line box is centred vertically in the title band.
        p->drawText(QPointF(tx, titleBox.top() + (titleBox.height() - title.height) / 2 + title.ascent), layout.title);
        if (lod < kTitleOnly || rows.height() <= 0 || layout.rows.isEmpty())
            break;
        const FontInfo& row = fontInfo(item.rowFont);
        const QList<QPixmap>* images = nullptr;
        // The pictures come from the box's style library; an object outside a box, or a code
        // outside the list, draws no picture.
        if (!item.imageList.isEmpty() && Box())
            images = Box()->StyleLibrary().Images(item.imageList);
        p->setFont(row.font);
        p->setPen(item.rowFont.color);
        const qreal textLeft = r.left() + item.textIndent + item.markerIndent;
        qreal y = rows.top() + 1;
        bool overflow = false;
        for (qsizetype k = 0; k < layout.rows.size(); ++k) {
            // Drawing stops at the first row that would not fit whole, and that row is marked as
            // overflow.
            if (y + row.height > rows.bottom()) {
                overflow = true;
                break;
            }
            const int code = layout.codes[k];
            if (images && code >= 0 && code < images->size()) {
                // The pictures keep their drawing inside the row; their margins may overlap.
                const QPixmap& pm = (*images)[code];
                // The logical height (pixels divided by the pixel ratio) is used to centre the
                // picture, so high-DPI pixmaps line up too.
                const qreal py = std::floor(y + (row.height - pm.height() / pm.devicePixelRatio()) / 2);
                p->drawPixmap(QPointF(r.left() + item.markerIndent, py), pm);
            }
            p->drawText(QPointF(textLeft, y + row.ascent), layout.rows[k]);
            y += row.height;
        }
        if (overflow) {
            // Covers the bottom-right corner of the rows with the row fill, hiding the text under
            // it, and then writes an ellipsis there.
            const QRectF corner(rows.right() - row.ellipsisWidth - 4, rows.bottom() - row.height - 1,
                                row.ellipsisWidth + 3, row.height);
            p->setPen(Qt::NoPen);
            p->setBrush(item.brush.brush());
            p->drawRect(corner);
            p->setPen(item.rowFont.color);
            p->drawText(QPointF(corner.left() + 1, corner.top() + row.ascent), QStringLiteral("..."));
        }
        break;
    }
    }
}

// One cache entry per style item index; the whole cache is rebuilt when its size no longer matches
// the item count, which updateExtent forces by clearing it.
const TDCVertex::ListLayout& TDCVertex::listLayout(const TDCStyleItem& item, int index, const QRectF& r) const
{
    if (m_layouts.size() != size_t(m_style.items.size()))
        m_layouts.assign(size_t(m_style.items.size()), ListLayout{});
    ListLayout& l = m_layouts[size_t(index)];
    if (l.valid)
        return l;
    const FontInfo& title = fontInfo(item.font);
    const FontInfo& row = fontInfo(item.rowFont);
    // The title is elided to the item width less the 6 pixels of margin.
    l.title = title.metrics.elidedText(item.text, Qt::ElideRight, qMax<qreal>(0, r.width() - 6));
    // For an item from 0 to 120 with textIndent 4 and markerIndent 16 this gives 120 − 2 − 20 =
    // 98.
    const qreal textWidth = qMax<qreal>(0, r.right() - 2 - (r.left() + item.textIndent + item.markerIndent));
    l.rows.clear();
    l.codes.clear();
    for (const QString& entry : item.data) {
        QString name;
        int code = -1;
        SplitEntry(entry, name, code);
        // Only names wider than the room get elided; the rest are kept as they are.
        l.rows << (row.metrics.horizontalAdvance(name) > textWidth ? row.metrics.elidedText(name, Qt::ElideRight, textWidth)
                                                                  : name);
        l.codes << code;
    }
    l.valid = true;
    return l;
}

// ---------------------------------------------------------------- edge

TDCEdge::TDCEdge()
{
    setFlag(ItemIsSelectable);
    // Edges lie at z 1, above vertices at z 0, so they paint on top and are found first by hit
    // tests.
    setZValue(1);
}

TDCEdge::TDCEdge(const TDCEdgeStyle& style, TDCVertex* source, TDCVertex* target, const QPointF& sourcePoint,
                 const QPointF& targetPoint)
    : m_style(style)
{
    setFlag(ItemIsSelectable);
    setZValue(1);
    // Known to its vertices at once, so that either side going away is safe.
    attach(source, target);
    // Two points to start with; UpdateEnds later moves them onto the connection rectangles.
    m_points << sourcePoint << targetPoint;
    geometryChanged();
}

TDCEdge::~TDCEdge() { detach(); }

void TDCEdge::setStyle(const TDCEdgeStyle& style)
{
    m_style = style;
    geometryChanged();
}

void TDCEdge::attach(TDCVertex* source, TDCVertex* target)
{
    // Detaching first means re-attaching never leaves the edge in the list of an old vertex.
    detach();
    m_source = source;
    m_target = target;
    if (m_source)
        m_source->m_edges.append(this);
    // A loop is listed only once on its vertex; detach() mirrors this test.
    if (m_target && m_target != m_source)
        m_target->m_edges.append(this);
}

void TDCEdge::detach()
{
    if (m_source)
        m_source->m_edges.removeOne(this);
    if (m_target && m_target != m_source)
        m_target->m_edges.removeOne(this);
}

void TDCEdge::setPoints(const QPolygonF& points)
{
    m_points = points;
    geometryChanged();
}

void TDCEdge::UpdateEnds()
{
    // An edge with a missing end keeps its points as they are.
    if (!m_source || !m_target)
        return;
    if (IsLoop()) {
        // The standard loop: out of the right side, round over the top right corner.
        const QRectF r = m_source->ConnectionRect();
        const qreal out = 30;
        const QPointF start(r.right(), r.top() + r.height() * 0.25);
        const QPointF end(r.right() - r.width() * 0.25, r.top());
        // For a connection rectangle at 0, 0 of size 100 by 40 this gives (100, 10), (130, 10),
        // (130, −30), (75, −30) and (75, 0).
        m_points = QPolygonF({start, QPointF(r.right() + out, start.y()), QPointF(r.right() + out, r.top() - out),
                              QPointF(end.x(), r.top() - out), end});
    } else {
        // With fewer than two points the edge falls back to a straight line between the two
        // centres.
        if (m_points.size() < 2)
            m_points = QPolygonF({m_source->ConnectionRect().center(), m_target->ConnectionRect().center()});
        const qsizetype n = m_points.size();
        // With bend points each end aims at its neighbouring bend; a straight edge aims at the
        // other vertex's centre.
        const QPointF towardsTarget = n > 2 ? m_points[1] : m_target->ConnectionRect().center();
        const QPointF towardsSource = n > 2 ? m_points[n - 2] : m_source->ConnectionRect().center();
        m_points[0] = m_source->ConnectionPointTowards(towardsTarget);
        m_points[n - 1] = m_target->ConnectionPointTowards(towardsSource);
    }
    geometryChanged();
}

void TDCEdge::geometryChanged()
{
    prepareGeometryChange();
    // Leaves room for an arrow up to twice the decoration size, the line width and the handles:
    // sizes 5 and 4 with a line width of 1 give 10 + 1 + 6 = 17.
    const qreal margin = qMax(m_style.sourceSize, m_style.targetSize) * 2 + m_style.line.width + TDCVertex::HandleSize;
    m_bounds = m_points.boundingRect().adjusted(-margin, -margin, margin, margin);
    update();
}

QRectF TDCEdge::boundingRect() const { return m_bounds; }

QPainterPath TDCEdge::shape() const
{
    QPainterPath path;
    if (m_points.isEmpty())
        return path;
    path.addPolygon(m_points);
    QPainterPathStroker stroker;
    // An 8-pixel stroke lets a click up to 4 pixels from the line hit the edge.
    stroker.setWidth(8);
    return stroker.createStroke(path);
}

namespace {

// A circle has radius size around the end point; an arrow is a triangle with its tip at the end, a
// base 2 × size back along the last segment, and a half-width of size.
void drawDecoration(QPainter* p, TDCDecoration kind, qreal size, const QPointF& at, const QPointF& from)
{
    switch (kind) {
    case TDCDecoration::None: break;
    case TDCDecoration::Circle: p->drawEllipse(at, size, size); break;
    case TDCDecoration::Arrow: {
        const QPointF d = at - from;
        const qreal len = std::hypot(d.x(), d.y());
        // A zero-length last segment has no direction, so no arrow is drawn.
        if (len < 0.001)
            break;
        const QPointF u = d / len;
        const QPointF n(-u.y(), u.x());
        const QPointF base = at - u * (size * 2);
        const QPointF tri[3] = {at, base + n * size, base - n * size};
        p->drawPolygon(tri, 3);
        break;
    }
    }
}

} // namespace

void TDCEdge::paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if (m_points.size() < 2)
        return;
    const qreal lod = option->levelOfDetailFromTransform(p->worldTransform());
    p->setRenderHint(QPainter::Antialiasing, lod >= kOutlineOnly);
    QPen line = m_style.line.pen();
    // Width 0 is a cosmetic one-pixel line when zoomed far out.
    if (lod < kOutlineOnly)
        line.setWidth(0);
    // Selection widens the line by one pixel, even at low detail.
    if (isSelected())
        line.setWidthF(m_style.line.width + 1);
    p->setPen(line);
    p->setBrush(Qt::NoBrush);
    p->drawPolyline(m_points);
    if (lod >= kOutlineOnly) {
        p->setPen(m_style.decorationPen.pen());
        p->setBrush(m_style.decorationBrush.brush());
        const qsizetype n = m_points.size();
        // Each decoration is turned by the point next to its end.
        drawDecoration(p, m_style.sourceDecoration, m_style.sourceSize, m_points[0], m_points[1]);
        drawDecoration(p, m_style.targetDecoration, m_style.targetSize, m_points[n - 1], m_points[n - 2]);
    }
    if (isSelected()) {
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(Qt::NoPen);
        p->setBrush(Qt::black);
        const qreal h = TDCVertex::HandleSize;
        for (const QPointF& c : m_points)
            p->drawRect(QRectF(c.x() - h / 2, c.y() - h / 2, h, h));
    }
}

// ---------------------------------------------------------------- classes

namespace {
std::map<QString, TDCObjectFactory>& registry()
{
    // A function-local static exists before the first call, so registrations made during static
    // initialisation still find the two built-in classes.
    static std::map<QString, TDCObjectFactory> classes = {
        {QStringLiteral("TDCVertex"), [] { return new TDCVertex(); }},
        {QStringLiteral("TDCEdge"), [] { return new TDCEdge(); }},
    };
    return classes;
}
} // namespace

// Registering an existing name replaces its factory, which also allows the two built-in classes to
// be replaced.
void RegisterDiagramClass(const QString& className, TDCObjectFactory factory) { registry()[className] = std::move(factory); }

bool IsDiagramClassRegistered(const QString& className) { return registry().count(className) > 0; }

TDCObject* CreateDiagramObject(const QString& className)
{
    const auto it = registry().find(className);
    // Returns null for a name that was never registered.
    return it == registry().end() ? nullptr : it->second();
}

} // namespace dc
