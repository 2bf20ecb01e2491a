/*
 * Turns stored style definitions into Qt drawing objects and finds styles and pictures by name. A
 * placement resolves four anchored offsets against a box, while pen, brush and font definitions
 * build QPen, QBrush and QFont. The lookups scan their lists and return the first entry whose name
 * matches. Library equality also compares image lists picture by picture, and SplitEntry splits a
 * data entry of the form text=code.
 */
#include "DiagramStyle.h"

#include <QImage>

namespace dc {

namespace {
qreal resolveOne(const TDCOffset& o, qreal start, qreal end)
{
    // Start takes the box's left or top edge and End takes its right or bottom edge, then the
    // offset is added, so a negative offset from End moves inward.
    return (o.anchor == TDCOffset::Start ? start : end) + o.offset;
}
} // namespace

QRectF TDCPlacement::resolve(const QRectF& box) const
{
    const qreal l = resolveOne(left, box.left(), box.right());
    const qreal t = resolveOne(top, box.top(), box.bottom());
    const qreal r = resolveOne(right, box.left(), box.right());
    const qreal b = resolveOne(bottom, box.top(), box.bottom());
    // normalized keeps width and height non-negative when offsets cross. For example, a 100 by 50
    // box at the origin with Inset(4,4,-4,-4) resolves to (4,4)-(96,46).
    return QRectF(QPointF(l, t), QPointF(r, b)).normalized();
}

TDCPlacement TDCPlacement::Inset(qreal l, qreal t, qreal r, qreal b)
{
    TDCPlacement p;
    p.left = {TDCOffset::Start, l};
    p.top = {TDCOffset::Start, t};
    p.right = {TDCOffset::End, r};
    p.bottom = {TDCOffset::End, b};
    return p;
}

QPen TDCPenDef::pen() const
{
    QPen p(color, width, style);
    p.setCosmetic(false);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

QBrush TDCBrushDef::brush() const { return QBrush(color, style); }

QFont TDCFontDef::font() const
{
    QFont f(family);
    // Points at 96 dpi, so a box holds the same rows on every screen and printer.
    f.setPixelSize(qMax(1, qRound(pointSize * 96.0 / 72.0)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

TDCStyleItem* TDCVertexStyle::item(const QString& itemName)
{
    // The first item with the name wins, so a later item with the same name is never found.
    for (TDCStyleItem& i : items)
        if (i.name == itemName)
            return &i;
    return nullptr;
}

const TDCStyleItem* TDCVertexStyle::item(const QString& itemName) const
{
    for (const TDCStyleItem& i : items)
        if (i.name == itemName)
            return &i;
    return nullptr;
}

const TDCVertexStyle* TDCStyleLibrary::VertexStyle(const QString& name) const
{
    for (const TDCVertexStyle& s : VertexStyles)
        if (s.name == name)
            return &s;
    return nullptr;
}

const TDCEdgeStyle* TDCStyleLibrary::EdgeStyle(const QString& name) const
{
    for (const TDCEdgeStyle& s : EdgeStyles)
        if (s.name == name)
            return &s;
    return nullptr;
}

const QList<QPixmap>* TDCStyleLibrary::Images(const QString& name) const
{
    const auto it = ImageLists.find(name);
    return it == ImageLists.end() ? nullptr : &it->second;
}

bool TDCStyleLibrary::operator==(const TDCStyleLibrary& other) const
{
    if (Name != other.Name || VertexStyles != other.VertexStyles || EdgeStyles != other.EdgeStyles
        || ImageLists.size() != other.ImageLists.size())
        return false;
    for (const auto& [name, list] : ImageLists) {
        const QList<QPixmap>* o = other.Images(name);
        if (!o || o->size() != list.size())
            return false;
        for (int i = 0; i < list.size(); ++i) {
            // Converting both sides to ARGB32 makes the comparison depend on pixels, not on how
            // each pixmap stores them.
            const QImage a = list[i].toImage().convertToFormat(QImage::Format_ARGB32);
            const QImage b = (*o)[i].toImage().convertToFormat(QImage::Format_ARGB32);
            if (a != b)
                return false;
        }
    }
    return true;
}

void SplitEntry(const QString& entry, QString& text, int& code)
{
    // The last '=' is used, so "a=b=3" gives text "a=b" and code 3. With no '=', or a non-number
    // after it (as in "x="), the code is -1.
    const qsizetype eq = entry.lastIndexOf(QLatin1Char('='));
    if (eq < 0) {
        text = entry;
        code = -1;
        return;
    }
    text = entry.left(eq);
    bool ok = false;
    code = entry.mid(eq + 1).toInt(&ok);
    if (!ok)
        code = -1;
}

} // namespace dc
