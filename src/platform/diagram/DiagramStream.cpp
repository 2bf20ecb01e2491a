/*
 * Turns a TDCDiagramDocument into a stored byte stream and back again. EncodeDiagram streams the
 * document as CBOR through Writer, then putHeader puts a 36-byte header in front that carries the
 * payload length and its CRC-32. DecodeDiagram reverses this in a fixed order: readHeader, then
 * the length and the checksum, then a full CBOR parse. After that, Reader walks the tree field by
 * field and keeps only the first failure as the reason. Objects are checked in stored order, so
 * each edge's endpoints must be vertices read earlier, and the caller's document is replaced only
 * when every check passes.
 */
#include "DiagramStream.h"

#include "DiagramObjects.h"

#include <QBuffer>
#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QHash>
#include <QSet>
#include <memory>
#include <QtEndian>
#include <cmath>

namespace dc {

namespace {

// These are the first eight header bytes, and readHeader compares them byte for byte, so any
// change here makes streams written with the old bytes unreadable.
const char kMagic[8] = {'R', 'L', 'V', 'D', 'I', 'A', 'G', '\x1a'};

// This is the longest accepted text value in characters; Reader::text refuses longer strings.
constexpr int kMaxText = 4096;
// This caps the number of entries in a style item's data list.
constexpr int kMaxList = 100000;
// This caps the number of pictures in one image list.
constexpr int kMaxImages = 1024;
// This caps each decoded picture's width and height in pixels.
constexpr int kMaxImageSide = 1024;

// ---------------------------------------------------------------- writing
// Written straight to the stream: a large diagram has hundreds of thousands of values.

class Writer {
public:
    // The stream writer appends straight into the caller's byte array, so values land in the
    // payload as they are emitted and no QCborValue tree is built.
    explicit Writer(QByteArray* out) : w(out) {}
    QCborStreamWriter w;

    void key(const char* k) { w.append(QLatin1StringView(k)); }
    void text(const QString& t) { w.append(t); }
    void number(qreal v) { w.append(double(v)); }
    // A colour is stored as its 32-bit ARGB value widened to a signed 64-bit integer, so it is
    // never negative; Reader::color accepts 0 through 0xffffffff.
    void colour(const QColor& c) { w.append(qint64(c.rgba())); }

    // A pen is a fixed three-element array in the order colour, style, width; Reader::pen expects
    // exactly this length and order.
    void pen(const TDCPenDef& p)
    {
        w.startArray(3);
        colour(p.color);
        w.append(qint64(p.style));
        number(p.width);
        w.endArray();
    }
    void brush(const TDCBrushDef& b)
    {
        w.startArray(2);
        colour(b.color);
        w.append(qint64(b.style));
        w.endArray();
    }
    // A font is five elements in the order family, point size, bold, italic, colour, which are the
    // indices Reader::font reads.
    void font(const TDCFontDef& f)
    {
        w.startArray(5);
        text(f.family);
        number(f.pointSize);
        w.append(f.bold);
        w.append(f.italic);
        colour(f.color);
        w.endArray();
    }
    // A placement is eight values: anchor/offset pairs for left, top, right and bottom in that
    // order. Reader::placement reads index 2*i as the anchor and 2*i+1 as the offset.
    void placement(const TDCPlacement& p)
    {
        w.startArray(8);
        for (const TDCOffset* o : {&p.left, &p.top, &p.right, &p.bottom}) {
            w.append(qint64(o->anchor));
            number(o->offset);
        }
        w.endArray();
    }
    void size(const QSizeF& s)
    {
        w.startArray(2);
        number(s.width());
        number(s.height());
        w.endArray();
    }
    void item(const TDCStyleItem& i)
    {
        // The map has a definite length, so the 17 given here must equal the number of keys
        // written below; adding a field means raising the count as well.
        w.startMap(17);
        key("kind"), w.append(qint64(i.kind));
        key("name"), text(i.name);
        key("place"), placement(i.placement);
        key("pen"), pen(i.pen);
        key("brush"), brush(i.brush);
        key("shape"), w.append(qint64(i.shape));
        key("corner"), size(i.corner);
        key("copy"), w.append(i.copyMode);
        key("text"), text(i.text);
        key("align"), w.append(qint64(int(i.alignment)));
        key("font"), font(i.font);
        key("titleBrush"), brush(i.titleBrush);
        key("rowFont"), font(i.rowFont);
        key("images"), text(i.imageList);
        key("markerIndent"), number(i.markerIndent);
        key("textIndent"), number(i.textIndent);
        // The data list length is fixed up front from the list size, and each entry is written as
        // a plain string.
        key("data");
        w.startArray(quint64(i.data.size()));
        for (const QString& e : i.data)
            text(e);
        w.endArray();
        w.endMap();
    }
    void vertexStyle(const TDCVertexStyle& s)
    {
        // The rule that the declared count must match what follows holds for every startMap and
        // startArray call in this class.
        w.startMap(5);
        key("name"), text(s.name);
        key("size"), size(s.defaultSize);
        key("resizing"), w.append(qint64(s.resizing));
        key("connection"), placement(s.connection);
        key("items");
        w.startArray(quint64(s.items.size()));
        for (const TDCStyleItem& i : s.items)
            item(i);
        w.endArray();
        w.endMap();
    }
    void edgeStyle(const TDCEdgeStyle& s)
    {
        w.startMap(6);
        key("name"), text(s.name);
        key("line"), pen(s.line);
        key("decoPen"), pen(s.decorationPen);
        key("decoBrush"), brush(s.decorationBrush);
        // Each end decoration is a two-element array of kind and size, and Reader::edgeStyle reads
        // it back by index.
        key("source");
        w.startArray(2);
        w.append(qint64(s.sourceDecoration));
        number(s.sourceSize);
        w.endArray();
        key("target");
        w.startArray(2);
        w.append(qint64(s.targetDecoration));
        number(s.targetSize);
        w.endArray();
        w.endMap();
    }
    void options(const TDCBoxOptions& o)
    {
        // There are 14 keys, counted through "canvas".
        w.startMap(14);
        key("color"), colour(o.Color);
        key("scale"), w.append(qint64(o.Scale));
        key("printScale"), w.append(qint64(o.PrintScale));
        key("gridVisible"), w.append(o.GridVisible);
        key("gridStep"), w.append(qint64(o.GridStep));
        key("gridPen"), pen(o.GridPen);
        key("snap"), w.append(o.SnapToGrid);
        key("printerPage"), w.append(o.ShowPrinterPage);
        key("hints"), w.append(o.Hints);
        key("hintPause"), w.append(qint64(o.HintPause));
        key("autoSize"), w.append(o.AutoSize);
        key("immediateRedraw"), w.append(o.ImmediateRedraw);
        key("dataUpdateAuto"), w.append(o.DataUpdateAuto);
        key("canvas");
        w.startArray(2);
        // The minimum canvas is stored as integers, whereas item sizes go through number as
        // doubles; the reader accepts either form.
        w.append(qint64(o.MinimumCanvas.width()));
        w.append(qint64(o.MinimumCanvas.height()));
        w.endArray();
        w.endMap();
    }
    void library(const TDCStyleLibrary& l)
    {
        w.startMap(4);
        key("name"), text(l.Name);
        key("vertexStyles");
        w.startArray(quint64(l.VertexStyles.size()));
        for (const TDCVertexStyle& s : l.VertexStyles)
            vertexStyle(s);
        w.endArray();
        key("edgeStyles");
        w.startArray(quint64(l.EdgeStyles.size()));
        for (const TDCEdgeStyle& s : l.EdgeStyles)
            edgeStyle(s);
        w.endArray();
        key("imageLists");
        // Image lists become a map from list name to an array of PNG byte strings, with each
        // pixmap converted to an image and encoded on its own.
        w.startMap(quint64(l.ImageLists.size()));
        for (const auto& [name, pixmaps] : l.ImageLists) {
            text(name);
            w.startArray(quint64(pixmaps.size()));
            for (const QPixmap& pm : pixmaps) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                pm.toImage().save(&buffer, "PNG");
                w.append(png);
            }
            w.endArray();
        }
        w.endMap();
        w.endMap();
    }
};

// The header is 8 magic bytes, then big-endian version (2), header size (2), payload length (4)
// and checksum (4), then the 16-byte stamp: 8+2+2+4+4+16 = 36 bytes, which equals
// DiagramHeaderSize.
void putHeader(QByteArray& out, const TDCStreamHeader& h)
{
    out.append(kMagic, 8);
    char buf[4];
    qToBigEndian<quint16>(h.version, buf);
    out.append(buf, 2);
    // The header size comes from the constant rather than from the struct, so readHeader can
    // refuse a header whose layout differs from this one.
    qToBigEndian<quint16>(DiagramHeaderSize, buf);
    out.append(buf, 2);
    qToBigEndian<quint32>(h.length, buf);
    out.append(buf, 4);
    qToBigEndian<quint32>(h.checksum, buf);
    out.append(buf, 4);
    out.append(h.stamp.toRfc4122());
}

// ---------------------------------------------------------------- reading

// Reads and checks the payload; the first problem found becomes the reason.
class Reader {
public:
    // The reason stays empty while no check has failed. Because fail fills it only once, later
    // checks keep running on default values but cannot overwrite the first reason.
    QString reason;
    bool ok() const { return reason.isEmpty(); }
    void fail(const QString& why)
    {
        if (reason.isEmpty())
            reason = why;
    }

    // This accepts a CBOR integer or double and refuses NaN, infinities and any value whose
    // magnitude exceeds limit. For example, with limit 100, -100 passes and 100.5 fails. On
    // failure it returns 0.
    qreal number(const QCborValue& v, qreal limit, const char* what)
    {
        if (!v.isDouble() && !v.isInteger()) {
            fail(QStringLiteral("%1 is not a number").arg(QLatin1String(what)));
            return 0;
        }
        const qreal d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) > limit) {
            fail(QStringLiteral("%1 is out of range").arg(QLatin1String(what)));
            return 0;
        }
        return d;
    }
    // Only a CBOR integer within [low, high], both ends inclusive, passes; a missing key reads as
    // undefined and fails here. On failure it returns low, so enum casts still receive a value
    // inside their range.
    int integer(const QCborValue& v, qint64 low, qint64 high, const char* what)
    {
        if (!v.isInteger() || v.toInteger() < low || v.toInteger() > high) {
            fail(QStringLiteral("%1 is out of range").arg(QLatin1String(what)));
            return int(low);
        }
        return int(v.toInteger());
    }
    QString text(const QCborValue& v, const char* what)
    {
        // A missing field yields an empty string without failing, so every text field may be
        // absent.
        if (v.isUndefined())
            return {};
        if (!v.isString() || v.toString().size() > kMaxText) {
            fail(QStringLiteral("%1 is not a valid text").arg(QLatin1String(what)));
            return {};
        }
        return v.toString();
    }
    bool boolean(const QCborValue& v, const char* what)
    {
        if (!v.isBool()) {
            fail(QStringLiteral("%1 is not a switch").arg(QLatin1String(what)));
            return false;
        }
        return v.toBool();
    }
    QColor color(const QCborValue& v, const char* what)
    {
        // This mirrors Writer::colour: any integer from 0 to 0xffffffff maps directly to an ARGB
        // colour.
        if (!v.isInteger() || v.toInteger() < 0 || v.toInteger() > 0xffffffffLL) {
            fail(QStringLiteral("%1 is not a colour").arg(QLatin1String(what)));
            return {};
        }
        return QColor::fromRgba(QRgb(v.toInteger()));
    }
    // The length bounds are inclusive. On failure an empty array comes back, so loops over the
    // result do nothing.
    QCborArray array(const QCborValue& v, qsizetype min, qsizetype max, const char* what)
    {
        if (!v.isArray() || v.toArray().size() < min || v.toArray().size() > max) {
            fail(QStringLiteral("%1 is malformed").arg(QLatin1String(what)));
            return {};
        }
        return v.toArray();
    }
    QCborMap map(const QCborValue& v, const char* what)
    {
        if (!v.isMap()) {
            fail(QStringLiteral("%1 is malformed").arg(QLatin1String(what)));
            return {};
        }
        return v.toMap();
    }

    TDCPenDef pen(const QCborValue& v)
    {
        // The early return covers a wrong length as well as any earlier failure, so a[0] through
        // a[2] are only read from a three-element array.
        const QCborArray a = array(v, 3, 3, "a pen");
        TDCPenDef p;
        if (!ok())
            return p;
        p.color = color(a[0], "a pen colour");
        // The style must lie between Qt::NoPen and Qt::DashDotDotLine inclusive. The width is
        // capped at 100 by number and checked for sign just below.
        p.style = Qt::PenStyle(integer(a[1], Qt::NoPen, Qt::DashDotDotLine, "a pen style"));
        p.width = number(a[2], 100, "a pen width");
        if (p.width < 0)
            fail(QStringLiteral("a pen width is negative"));
        return p;
    }
    TDCBrushDef brush(const QCborValue& v)
    {
        const QCborArray a = array(v, 2, 2, "a brush");
        TDCBrushDef b;
        if (!ok())
            return b;
        b.color = color(a[0], "a brush colour");
        b.style = Qt::BrushStyle(integer(a[1], Qt::NoBrush, Qt::DiagCrossPattern, "a brush style"));
        return b;
    }
    TDCFontDef font(const QCborValue& v)
    {
        const QCborArray a = array(v, 5, 5, "a font");
        TDCFontDef f;
        if (!ok())
            return f;
        f.family = text(a[0], "a font name");
        f.pointSize = number(a[1], 500, "a font size");
        // number already caps the size at 500; this check adds that zero and negative sizes are
        // refused.
        if (f.pointSize <= 0)
            fail(QStringLiteral("a font size is out of range"));
        f.bold = boolean(a[2], "bold");
        f.italic = boolean(a[3], "italic");
        f.color = color(a[4], "a font colour");
        return f;
    }
    TDCPlacement placement(const QCborValue& v)
    {
        const QCborArray a = array(v, 8, 8, "a placement");
        TDCPlacement p;
        if (!ok())
            return p;
        // Pointers let one loop fill the four sides in the same order Writer::placement wrote
        // them.
        TDCOffset* parts[4] = {&p.left, &p.top, &p.right, &p.bottom};
        for (int i = 0; i < 4; ++i) {
            parts[i]->anchor = TDCOffset::Anchor(integer(a[2 * i], 0, 1, "an anchor"));
            parts[i]->offset = number(a[2 * i + 1], MaxExtent, "an offset");
        }
        return p;
    }
    QSizeF size(const QCborValue& v, bool positive, const char* what)
    {
        const QCborArray a = array(v, 2, 2, what);
        if (!ok())
            return {};
        const QSizeF s(number(a[0], MaxExtent, what), number(a[1], MaxExtent, what));
        // Negative sides always fail. When positive is set, zero sides fail too, so a default size
        // must cover some area while a corner may be 0 by 0.
        if (s.width() < 0 || s.height() < 0 || (positive && (s.width() <= 0 || s.height() <= 0)))
            fail(QStringLiteral("%1 is out of range").arg(QLatin1String(what)));
        return s;
    }
    TDCStyleItem item(const QCborValue& v)
    {
        const QCborMap m = map(v, "a style item");
        TDCStyleItem i;
        if (!ok())
            return i;
        // Every field is looked up by key, so key order in the stream does not matter and keys
        // this reader never asks for are ignored.
        i.kind = TDCItemKind(integer(m[QLatin1String("kind")], 0, 2, "an item kind"));
        i.name = text(m[QLatin1String("name")], "an item name");
        i.placement = placement(m[QLatin1String("place")]);
        i.pen = pen(m[QLatin1String("pen")]);
        i.brush = brush(m[QLatin1String("brush")]);
        i.shape = TDCShapeKind(integer(m[QLatin1String("shape")], 0, 2, "a shape"));
        i.corner = size(m[QLatin1String("corner")], false, "a corner");
        i.copyMode = boolean(m[QLatin1String("copy")], "the drawing mode");
        i.text = text(m[QLatin1String("text")], "an item text");
        // Any value up to 0xffff passes the range check, and then only the horizontal and vertical
        // alignment bits are kept; other flag bits are dropped without a failure.
        i.alignment = Qt::Alignment(integer(m[QLatin1String("align")], 0, 0xffff, "an alignment"))
            & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask);
        i.font = font(m[QLatin1String("font")]);
        i.titleBrush = brush(m[QLatin1String("titleBrush")]);
        i.rowFont = font(m[QLatin1String("rowFont")]);
        i.imageList = text(m[QLatin1String("images")], "an image list name");
        i.markerIndent = number(m[QLatin1String("markerIndent")], MaxExtent, "an indent");
        i.textIndent = number(m[QLatin1String("textIndent")], MaxExtent, "an indent");
        // Each entry goes through text, so a non-string entry fails, while an empty list is
        // accepted.
        const QCborArray data = array(m[QLatin1String("data")], 0, kMaxList, "a data list");
        for (const QCborValue& e : data)
            i.data.append(text(e, "a list entry"));
        return i;
    }
    TDCVertexStyle vertexStyle(const QCborValue& v)
    {
        const QCborMap m = map(v, "a vertex style");
        TDCVertexStyle s;
        if (!ok())
            return s;
        s.name = text(m[QLatin1String("name")], "a style name");
        s.defaultSize = size(m[QLatin1String("size")], true, "a default size");
        s.resizing = TDCResizing(integer(m[QLatin1String("resizing")], 0, 1, "a resizing mode"));
        s.connection = placement(m[QLatin1String("connection")]);
        // A vertex style may hold up to 256 items, and each one is read even after an earlier
        // failure, though only the first reason survives.
        const QCborArray items = array(m[QLatin1String("items")], 0, 256, "a style's items");
        for (const QCborValue& i : items)
            s.items.append(item(i));
        return s;
    }
    TDCEdgeStyle edgeStyle(const QCborValue& v)
    {
        const QCborMap m = map(v, "an edge style");
        TDCEdgeStyle s;
        if (!ok())
            return s;
        s.name = text(m[QLatin1String("name")], "a style name");
        s.line = pen(m[QLatin1String("line")]);
        s.decorationPen = pen(m[QLatin1String("decoPen")]);
        s.decorationBrush = brush(m[QLatin1String("decoBrush")]);
        // Both arrays are fetched before ok() is tested, so src and dst are only indexed when both
        // had exactly two elements.
        const QCborArray src = array(m[QLatin1String("source")], 2, 2, "an end decoration");
        const QCborArray dst = array(m[QLatin1String("target")], 2, 2, "an end decoration");
        if (!ok())
            return s;
        s.sourceDecoration = TDCDecoration(integer(src[0], 0, 2, "an end decoration"));
        s.sourceSize = number(src[1], 1000, "a decoration size");
        s.targetDecoration = TDCDecoration(integer(dst[0], 0, 2, "an end decoration"));
        s.targetSize = number(dst[1], 1000, "a decoration size");
        return s;
    }
    TDCBoxOptions options(const QCborValue& v)
    {
        const QCborMap m = map(v, "the box options");
        TDCBoxOptions o;
        if (!ok())
            return o;
        o.Color = color(m[QLatin1String("color")], "the box colour");
        o.Scale = integer(m[QLatin1String("scale")], 1, 10000, "the scale");
        o.PrintScale = integer(m[QLatin1String("printScale")], 1, 10000, "the print scale");
        o.GridVisible = boolean(m[QLatin1String("gridVisible")], "the grid switch");
        o.GridStep = integer(m[QLatin1String("gridStep")], 1, 100000, "the grid step");
        o.GridPen = pen(m[QLatin1String("gridPen")]);
        o.SnapToGrid = boolean(m[QLatin1String("snap")], "the snap switch");
        o.ShowPrinterPage = boolean(m[QLatin1String("printerPage")], "the printer page switch");
        o.Hints = boolean(m[QLatin1String("hints")], "the hints switch");
        o.HintPause = integer(m[QLatin1String("hintPause")], 0, 3600000, "the hint pause");
        o.AutoSize = boolean(m[QLatin1String("autoSize")], "the auto size switch");
        o.ImmediateRedraw = boolean(m[QLatin1String("immediateRedraw")], "the redraw switch");
        o.DataUpdateAuto = boolean(m[QLatin1String("dataUpdateAuto")], "the update switch");
        const QSizeF canvas = size(m[QLatin1String("canvas")], true, "the canvas size");
        // The canvas is read as doubles and must be positive in both sides; toSize then rounds
        // each side to the nearest integer.
        o.MinimumCanvas = canvas.toSize();
        return o;
    }
    TDCStyleLibrary library(const QCborValue& v)
    {
        const QCborMap m = map(v, "the style library");
        TDCStyleLibrary l;
        if (!ok())
            return l;
        l.Name = text(m[QLatin1String("name")], "the library name");
        // There may be up to 4096 vertex styles and 4096 edge styles. An out-of-range count yields
        // an empty array, so the loop reads nothing.
        for (const QCborValue& s : array(m[QLatin1String("vertexStyles")], 0, 4096, "the vertex styles"))
            l.VertexStyles.append(vertexStyle(s));
        for (const QCborValue& s : array(m[QLatin1String("edgeStyles")], 0, 4096, "the edge styles"))
            l.EdgeStyles.append(edgeStyle(s));
        const QCborMap lists = map(m[QLatin1String("imageLists")], "the image lists");
        // Having more than 64 lists only records the failure; the loop below then ends at once
        // because it tests ok() before each list.
        if (lists.size() > 64)
            fail(QStringLiteral("the image lists are too many"));
        for (auto it = lists.begin(); ok() && it != lists.end(); ++it) {
            // Map keys are CBOR values, so a non-string key fails through text just as a field
            // would.
            const QString name = text(it.key(), "an image list name");
            QList<QPixmap> pictures;
            for (const QCborValue& png : array(it.value(), 0, kMaxImages, "an image list")) {
                QImage image;
                // Each entry must be a byte string that decodes as PNG and is at most 1024 pixels
                // on each side. The first bad picture stops this list, and the failed ok() then
                // ends the outer loop.
                if (!png.isByteArray() || !image.loadFromData(png.toByteArray(), "PNG")
                    || image.width() > kMaxImageSide || image.height() > kMaxImageSide) {
                    fail(QStringLiteral("a picture of image list %1 cannot be read").arg(name));
                    break;
                }
                pictures.append(QPixmap::fromImage(image));
            }
            // A list is stored even when it was cut short, but the recorded failure makes
            // DecodeDiagram refuse the whole document.
            l.ImageLists[name] = pictures;
        }
        return l;
    }
    QPolygonF points(const QCborValue& v)
    {
        // Points form a flat array of x,y pairs with 4 to 20000 numbers, that is two to 10000
        // points, and the count must be even. For example, 6 numbers give three points and 5
        // numbers are refused.
        const QCborArray a = array(v, 4, 20000, "an edge's points");
        QPolygonF p;
        if (!ok() || a.size() % 2 != 0) {
            fail(QStringLiteral("an edge's points are malformed"));
            return p;
        }
        for (qsizetype i = 0; i < a.size(); i += 2)
            p << QPointF(number(a[i], MaxCoordinate, "a coordinate"), number(a[i + 1], MaxCoordinate, "a coordinate"));
        return p;
    }
};

// Whether a registered class makes edges; learnt once per class.
bool classIsEdge(const QString& className)
{
    // The cache is keyed by class name and never cleared, so CreateDiagramObject runs at most once
    // per name. A name for which it returns null is cached as not an edge.
    static QHash<QString, bool> kinds;
    const auto it = kinds.constFind(className);
    if (it != kinds.constEnd())
        return *it;
    // The probe is owned by unique_ptr and destroyed on return; only its IsEdge answer is kept.
    std::unique_ptr<TDCObject> probe(CreateDiagramObject(className));
    const bool edge = probe && probe->IsEdge();
    kinds.insert(className, edge);
    return edge;
}

bool readHeader(const QByteArray& bytes, TDCStreamHeader& h, QString& reason)
{
    // The size and magic checks come first, so the fields below are only read from at least 36
    // bytes.
    if (bytes.size() < DiagramHeaderSize) {
        reason = QStringLiteral("it is too short to be a diagram (truncated)");
        return false;
    }
    if (memcmp(bytes.constData(), kMagic, 8) != 0) {
        reason = QStringLiteral("it is not a diagram of this program");
        return false;
    }
    const char* d = bytes.constData();
    h.version = qFromBigEndian<quint16>(d + 8);
    const quint16 headerSize = qFromBigEndian<quint16>(d + 10);
    h.length = qFromBigEndian<quint32>(d + 12);
    h.checksum = qFromBigEndian<quint32>(d + 16);
    h.stamp = QUuid::fromRfc4122(QByteArrayView(d + 20, 16));
    // The newer-version check runs before the header-size check, so a stream from a later format
    // with a different header layout gets the version message rather than "damaged".
    if (h.version > DiagramFormatVersion) {
        reason = QStringLiteral("it was saved by a newer version of the program (diagram format %1, this program reads up to %2)")
                     .arg(h.version)
                     .arg(DiagramFormatVersion);
        return false;
    }
    // EncodeDiagram never writes version 0, so a zero version is treated as damage.
    if (h.version == 0 || headerSize != DiagramHeaderSize) {
        reason = QStringLiteral("its header is damaged");
        return false;
    }
    return true;
}

} // namespace

// This is a table-driven reflected CRC-32. The 256-entry table is built once on first use, the
// register starts at all ones, and the result is inverted at the end, so an empty array gives 0.
quint32 Crc32(const QByteArray& bytes)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes)
        crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray EncodeDiagram(const TDCDiagramDocument& doc, const QUuid& stamp)
{
    QByteArray payload;
    // This reserves an estimate of 1400 bytes per object plus 4096, so 1000 objects reserve
    // 1,404,096 bytes. It is only a capacity hint, and the array still grows past it.
    payload.reserve(qsizetype(doc.objects.size()) * 1400 + 4096);
    {
        // The inner block ends the writer's lifetime before the payload's size and checksum are
        // taken.
        Writer out(&payload);
        QCborStreamWriter& w = out.w;
        // Three keys are always present (nextId, saveOptions, objects), and options and library
        // each add one only when set; with both set the map has 5 keys.
        w.startMap(quint64(3 + (doc.options ? 1 : 0) + (doc.library ? 1 : 0)));
        out.key("nextId"), w.append(qint64(doc.nextId));
        out.key("saveOptions"), w.append(qint64(doc.saveOptions));
        if (doc.options)
            out.key("options"), out.options(*doc.options);
        if (doc.library)
            out.key("library"), out.library(*doc.library);
        out.key("objects");
        w.startArray(quint64(doc.objects.size()));
        for (const TDCObjectRecord& o : doc.objects) {
            // Edges carry 7 keys (id, class, edge, style, source, target, points) and vertices
            // carry 5 (id, class, edge, style, rect).
            w.startMap(o.edge ? 7 : 5);
            out.key("id"), w.append(qint64(o.id));
            out.key("class"), out.text(o.className);
            out.key("edge"), w.append(o.edge);
            if (o.edge) {
                out.key("style"), out.edgeStyle(o.edgeStyle);
                out.key("source"), w.append(qint64(o.source));
                out.key("target"), w.append(qint64(o.target));
                out.key("points");
                // Points are flattened, so the array holds twice as many numbers as there are
                // points.
                w.startArray(quint64(o.points.size()) * 2);
                for (const QPointF& p : o.points) {
                    out.number(p.x());
                    out.number(p.y());
                }
                w.endArray();
            } else {
                out.key("style"), out.vertexStyle(o.vertexStyle);
                out.key("rect");
                // The rectangle is stored as x, y, width, height, and DecodeDiagram reads it back
                // in that order.
                w.startArray(4);
                out.number(o.rect.x());
                out.number(o.rect.y());
                out.number(o.rect.width());
                out.number(o.rect.height());
                w.endArray();
            }
            w.endMap();
        }
        w.endArray();
        w.endMap();
    }

    TDCStreamHeader h;
    h.version = DiagramFormatVersion;
    h.length = quint32(payload.size());
    // The checksum covers only the payload, so the header fields themselves are not protected by
    // it.
    h.checksum = Crc32(payload);
    h.stamp = stamp;
    QByteArray out;
    out.reserve(DiagramHeaderSize + payload.size());
    putHeader(out, h);
    out.append(payload);
    return out;
}

bool ReadDiagramHeader(const QByteArray& bytes, TDCStreamHeader& header, QString& reason)
{
    return readHeader(bytes, header, reason);
}

bool DecodeDiagram(const QByteArray& bytes, TDCDiagramDocument& document, QString& reason, TDCStreamHeader* headerOut)
{
    TDCStreamHeader h;
    if (!readHeader(bytes, h, reason))
        return false;
    // The length must match exactly: a 100-byte payload needs a 136-byte stream, and both trailing
    // bytes and truncation fail. The MaxPayload cap is tested first.
    if (h.length > quint32(MaxPayload) || qint64(h.length) != qint64(bytes.size()) - DiagramHeaderSize) {
        reason = QStringLiteral("its length does not match its header (truncated or damaged)");
        return false;
    }
    const QByteArray payload = bytes.mid(DiagramHeaderSize);
    // The checksum is verified before the CBOR parse, so damaged bytes never reach the parser.
    if (Crc32(payload) != h.checksum) {
        reason = QStringLiteral("its checksum does not match (damaged)");
        return false;
    }
    QCborParserError error;
    const QCborValue rootValue = QCborValue::fromCbor(payload, &error);
    if (error.error != QCborError::NoError || !rootValue.isMap()) {
        reason = QStringLiteral("its content cannot be read (damaged)");
        return false;
    }
    const QCborMap root = rootValue.toMap();
    Reader r;
    TDCDiagramDocument doc;
    // nextId must be at least 1 and saveOptions must lie between 0 and SaveAll. A failure leaves
    // low in place and records the reason.
    doc.nextId = r.integer(root[QLatin1String("nextId")], 1, std::numeric_limits<int>::max(), "the next id");
    doc.saveOptions = r.integer(root[QLatin1String("saveOptions")], 0, SaveAll, "the save options");
    // options and library are optional: an absent key leaves the optional empty, while a present
    // key must hold a valid map.
    if (root.contains(QLatin1String("options")))
        doc.options = r.options(root[QLatin1String("options")]);
    if (root.contains(QLatin1String("library")))
        doc.library = r.library(root[QLatin1String("library")]);
    const QCborArray objects = r.array(root[QLatin1String("objects")], 0, MaxObjects, "the object list");
    QSet<int> vertexIds;
    QSet<int> ids;
    int highest = 0;
    doc.objects.reserve(size_t(objects.size()));
    for (qsizetype k = 0; r.ok() && k < objects.size(); ++k) {
        const QCborMap m = r.map(objects[k], "an object");
        if (!r.ok())
            break;
        TDCObjectRecord o;
        // The id is read over the whole int range so that a zero or negative id gets its own
        // message below instead of a range error.
        o.id = r.integer(m[QLatin1String("id")], std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                         "an object id");
        if (!r.ok())
            break;
        if (o.id <= 0) {
            r.fail(QStringLiteral("object id %1 is not positive").arg(o.id));
            break;
        }
        if (ids.contains(o.id)) {
            r.fail(QStringLiteral("object id %1 is used twice").arg(o.id));
            break;
        }
        // ids tracks every object to catch duplicates, while vertexIds holds only vertices so that
        // edges can be checked against them.
        ids.insert(o.id);
        highest = qMax(highest, o.id);
        o.className = r.text(m[QLatin1String("class")], "a class name");
        o.edge = r.boolean(m[QLatin1String("edge")], "an object kind");
        if (!r.ok())
            break;
        if (!IsDiagramClassRegistered(o.className)) {
            r.fail(QStringLiteral("it holds objects of the unknown class %1").arg(o.className));
            break;
        }
        // The stored edge flag must agree with what an instance of the class reports, so a vertex
        // class cannot be loaded as an edge or the other way round.
        if (classIsEdge(o.className) != o.edge) {
            r.fail(QStringLiteral("object %1 is not of the kind its class %2 makes").arg(o.id).arg(o.className));
            break;
        }
        if (o.edge) {
            o.edgeStyle = r.edgeStyle(m[QLatin1String("style")]);
            o.source = r.integer(m[QLatin1String("source")], 1, std::numeric_limits<int>::max(), "an edge's source");
            o.target = r.integer(m[QLatin1String("target")], 1, std::numeric_limits<int>::max(), "an edge's target");
            o.points = r.points(m[QLatin1String("points")]);
            // Only vertices read earlier count, so an edge stored before its vertex is refused
            // even if that vertex comes later.
            if (r.ok() && (!vertexIds.contains(o.source) || !vertexIds.contains(o.target)))
                r.fail(QStringLiteral("edge %1 ends at a vertex that does not exist").arg(o.id));
        } else {
            o.vertexStyle = r.vertexStyle(m[QLatin1String("style")]);
            const QCborArray rect = r.array(m[QLatin1String("rect")], 4, 4, "a vertex's rectangle");
            if (r.ok()) {
                o.rect = QRectF(r.number(rect[0], MaxCoordinate, "a coordinate"),
                                r.number(rect[1], MaxCoordinate, "a coordinate"),
                                r.number(rect[2], MaxExtent, "a vertex size"),
                                r.number(rect[3], MaxExtent, "a vertex size"));
                if (r.ok() && (o.rect.width() <= 0 || o.rect.height() <= 0))
                    r.fail(QStringLiteral("vertex %1 has no size").arg(o.id));
            }
            vertexIds.insert(o.id);
        }
        if (!r.ok())
            break;
        // An object's style must be one the library knows, when the library was saved.
        const QString styleName = o.edge ? o.edgeStyle.name : o.vertexStyle.name;
        // The style check runs only when a library was stored and the name is non-empty, so
        // objects with an empty style name always pass.
        if (doc.library && !styleName.isEmpty()
            && !(o.edge ? doc.library->EdgeStyle(styleName) != nullptr : doc.library->VertexStyle(styleName) != nullptr))
            r.fail(QStringLiteral("object %1 uses the unknown style %2").arg(o.id).arg(styleName));
        // The object is appended even if the style check just failed; the loop condition then
        // stops and the whole document is discarded.
        doc.objects.push_back(std::move(o));
    }
    // For example, ids 1, 2 and 7 require nextId to be at least 8, so new objects cannot reuse a
    // stored id.
    if (r.ok() && doc.nextId <= highest)
        r.fail(QStringLiteral("its next object id %1 is not above its highest id %2").arg(doc.nextId).arg(highest));
    if (!r.ok()) {
        reason = r.reason;
        return false;
    }
    // The caller's document and header are written only here, after every check; on failure both
    // are left as they were.
    document = std::move(doc);
    if (headerOut)
        *headerOut = h;
    return true;
}

} // namespace dc
