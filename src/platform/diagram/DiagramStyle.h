#pragma once
// Styles of diagram objects: how a vertex or an edge is drawn, and the library that
// holds them by name. A vertex style is a list of items (draw, text, list data)
// placed by offsets from the vertex's edges; an edge style is a pen and two end
// decorations. Styles are plain values: an object keeps its own copy.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPen>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

namespace dc {

// One coordinate of a placement: an offset from the start (left/top) or end
// (right/bottom) edge of the vertex's bounding box.
struct TDCOffset {
    enum Anchor : quint8 { Start = 0, End = 1 };
    Anchor anchor = Start;
    qreal offset = 0;
    bool operator==(const TDCOffset&) const = default;
};

// Left, top, right, bottom, each anchored.
struct TDCPlacement {
    TDCOffset left{TDCOffset::Start, 0};
    TDCOffset top{TDCOffset::Start, 0};
    TDCOffset right{TDCOffset::End, 0};
    TDCOffset bottom{TDCOffset::End, 0};
    bool operator==(const TDCPlacement&) const = default;
    // The placed rectangle inside (or around) a box.
    QRectF resolve(const QRectF& box) const;
    static TDCPlacement Inset(qreal l, qreal t, qreal r, qreal b); // offsets from start/start/end/end
};

struct TDCPenDef {
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;
    qreal width = 1;
    bool operator==(const TDCPenDef&) const = default;
    QPen pen() const;
};

struct TDCBrushDef {
    QColor color = Qt::white;
    Qt::BrushStyle style = Qt::SolidPattern;
    bool operator==(const TDCBrushDef&) const = default;
    QBrush brush() const;
};

// Sizes are in points at 96 dots per inch, as the boxes are laid out in pixels.
struct TDCFontDef {
    QString family = QStringLiteral("Arial");
    qreal pointSize = 8;
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;
    bool operator==(const TDCFontDef&) const = default;
    QFont font() const;
};

enum class TDCItemKind : quint8 { Draw = 0, Text = 1, List = 2 };
enum class TDCShapeKind : quint8 { Rectangle = 0, RoundRect = 1, Ellipse = 2 };

struct TDCStyleItem {
    TDCItemKind kind = TDCItemKind::Draw;
    QString name;
    TDCPlacement placement;
    TDCPenDef pen;        // outline (draw item, list item boxes)
    TDCBrushDef brush;    // fill (draw item; list item: the rows)
    // Draw item.
    TDCShapeKind shape = TDCShapeKind::Rectangle;
    QSizeF corner{0, 0};  // ellipse of a rounded corner, in diagram pixels
    bool copyMode = true; // drawn over what lies beneath, not xor-ed
    // Text item: text; list item: the title.
    QString text;
    Qt::Alignment alignment = Qt::AlignHCenter;
    TDCFontDef font;      // text item; list item: title font
    // List data item.
    TDCBrushDef titleBrush;
    TDCFontDef rowFont;
    QString imageList;    // name of an image list of the library
    qreal markerIndent = 2;
    qreal textIndent = 32;
    QStringList data;     // entries "text=code"; the code picks the marker picture
    bool operator==(const TDCStyleItem&) const = default;
};

enum class TDCResizing : quint8 { Free = 0, Fixed = 1 };

struct TDCVertexStyle {
    QString name;
    QSizeF defaultSize{100, 60};
    TDCResizing resizing = TDCResizing::Free;
    TDCPlacement connection; // where edges end
    QList<TDCStyleItem> items;
    bool operator==(const TDCVertexStyle&) const = default;

    TDCStyleItem* item(const QString& itemName);
    const TDCStyleItem* item(const QString& itemName) const;
};

enum class TDCDecoration : quint8 { None = 0, Arrow = 1, Circle = 2 };

struct TDCEdgeStyle {
    QString name;
    TDCPenDef line;
    TDCPenDef decorationPen;
    TDCBrushDef decorationBrush;
    TDCDecoration sourceDecoration = TDCDecoration::None;
    qreal sourceSize = 5;
    TDCDecoration targetDecoration = TDCDecoration::Arrow;
    qreal targetSize = 5;
    bool operator==(const TDCEdgeStyle&) const = default;
};

// A named set of vertex styles, edge styles and image lists. Order is kept.
class TDCStyleLibrary {
public:
    QString Name;
    QList<TDCVertexStyle> VertexStyles;
    QList<TDCEdgeStyle> EdgeStyles;
    // Image lists by name; an entry's code is an index into one of them.
    std::map<QString, QList<QPixmap>> ImageLists;

    const TDCVertexStyle* VertexStyle(const QString& name) const;
    const TDCEdgeStyle* EdgeStyle(const QString& name) const;
    const QList<QPixmap>* Images(const QString& name) const;
    bool operator==(const TDCStyleLibrary& other) const; // pictures compared by content
};

// Entry "NAME=3" split at the last "=": text and code (-1 when no number follows).
void SplitEntry(const QString& entry, QString& text, int& code);

} // namespace dc
