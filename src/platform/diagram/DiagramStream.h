#pragma once
// The stored form of a diagram. A fixed header (magic, format version, payload
// length, checksum, save stamp) is followed by a CBOR payload of named fields, so a
// later version can add fields that this one skips. Decoding checks everything into
// a plain document before any diagram is touched; a damaged or foreign stream is
// refused with the reason.

#include "DiagramStyle.h"

#include <QByteArray>
#include <QPolygonF>
#include <QUuid>
#include <optional>
#include <vector>

namespace dc {

struct TDCBoxOptions {
    QColor Color = Qt::white;
    int Scale = 100;      // percent
    int PrintScale = 100; // percent
    bool GridVisible = false;
    int GridStep = 50;
    TDCPenDef GridPen{Qt::black, Qt::SolidLine, 1};
    bool SnapToGrid = false;
    bool ShowPrinterPage = false;
    bool Hints = false;
    int HintPause = 1000; // milliseconds
    bool AutoSize = false;
    bool ImmediateRedraw = true;
    bool DataUpdateAuto = true;
    QSize MinimumCanvas{2000, 2000};
    bool operator==(const TDCBoxOptions&) const = default;
};

// What a save writes.
enum TDCSaveOption : int { SaveDiagramObjects = 1, SaveStyles = 2, SaveBoxOptions = 4, SaveAll = 7 };

struct TDCObjectRecord {
    int id = 0;
    QString className;
    bool edge = false;
    // Vertex.
    QRectF rect;
    TDCVertexStyle vertexStyle;
    // Edge.
    TDCEdgeStyle edgeStyle;
    int source = 0;
    int target = 0;
    QPolygonF points;
};

struct TDCDiagramDocument {
    int nextId = 1; // the id the next new object gets
    int saveOptions = SaveAll;
    std::optional<TDCBoxOptions> options;
    std::optional<TDCStyleLibrary> library;
    std::vector<TDCObjectRecord> objects; // vertices before the edges that use them
};

struct TDCStreamHeader {
    quint16 version = 0;
    quint32 length = 0;
    quint32 checksum = 0;
    QUuid stamp; // new for every save: tells one save from another
};

inline constexpr quint16 DiagramFormatVersion = 1;
inline constexpr int DiagramHeaderSize = 36;

// Limits a stored diagram must keep; anything beyond is taken for damage.
inline constexpr qreal MaxCoordinate = 1.0e6;
inline constexpr qreal MaxExtent = 1.0e5;
inline constexpr int MaxObjects = 1000000;
inline constexpr int MaxPayload = 256 * 1024 * 1024;

QByteArray EncodeDiagram(const TDCDiagramDocument& document, const QUuid& stamp);
// False with a reason ("its checksum does not match", ...) for anything unsound.
bool DecodeDiagram(const QByteArray& bytes, TDCDiagramDocument& document, QString& reason,
                   TDCStreamHeader* header = nullptr);
// Only the header, e.g. to see whether someone else saved since.
bool ReadDiagramHeader(const QByteArray& bytes, TDCStreamHeader& header, QString& reason);

quint32 Crc32(const QByteArray& bytes);

} // namespace dc
