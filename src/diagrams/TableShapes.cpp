/*
 * Builds the table diagram's style library and the shapes drawn with it, and fills a table box's
 * column list. The library lives in the global TabellenTemplate: CreateTableStyleLibrary makes it
 * and DestroyTableStyleLibrary frees it. Constructors that take a position or end vertices read it
 * through library() and throw std::logic_error when it is missing. Default constructors fall back
 * to default-constructed styles instead. A box's columns are "NAME=code" strings in its "Felder"
 * list item; the code picks one of the seven pictures from KeyMarkerImages, which the library
 * carries as "Images". FillTableVertex reads the columns from the catalogue's current table,
 * TableColumnEntries builds them from column rows or a schema table, and SetTableColumns and
 * FitTableVertex apply them and size the box.
 */
#include "TableShapes.h"

#include "catalogue/DMRelations.h"
#include "platform/data/FieldAccess.h"

#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <stdexcept>

using namespace dc;

// Owned here. CreateTableStyleLibrary replaces it, and DestroyTableStyleLibrary deletes it and
// sets it back to null.
TDCStyleLibrary* TabellenTemplate = nullptr;

namespace {

const QString kTabelle = QStringLiteral("Tabelle");
const QString kDMTabelle = QStringLiteral("DMTabelle");
const QString kReference = QStringLiteral("Reference");
const QString kJoin = QStringLiteral("Join");
const QString kFelder = QStringLiteral("Felder");
const QString kImages = QStringLiteral("Images");

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kAqua(0, 255, 255); // clAqua
const QColor kLime(0, 255, 0);   // clLime

// Used by the constructors that place a shape into a diagram, which need the real styles. A
// missing library is reported as an exception there, not quietly replaced by a default style.
const TDCStyleLibrary& library()
{
    if (!TabellenTemplate)
        throw std::logic_error("The diagram style library has not been created");
    return *TabellenTemplate;
}

// Returns a copy of the "Tabelle" vertex style. It gives a default-constructed style when lib is
// null or has no such style. The default constructors pass the global as it stands, so for them it
// may be null.
TDCVertexStyle tableStyle(const TDCStyleLibrary* lib)
{
    const TDCVertexStyle* s = lib ? lib->VertexStyle(kTabelle) : nullptr;
    return s ? *s : TDCVertexStyle{};
}

// Works like tableStyle, for an edge style looked up by name.
TDCEdgeStyle edgeStyle(const TDCStyleLibrary* lib, const QString& name)
{
    const TDCEdgeStyle* s = lib ? lib->EdgeStyle(name) : nullptr;
    return s ? *s : TDCEdgeStyle{};
}

// Builds the "Tabelle" style from two items: the rounded outline "TabShape" and the list "Felder",
// whose title is the table name and whose rows are the columns. The list's imageList names the
// library's "Images" list, so the number after '=' in a row selects that row's picture.
TDCVertexStyle makeTabelle()
{
    TDCVertexStyle s;
    s.name = kTabelle;
    s.defaultSize = QSizeF(155, 95);
    s.resizing = TDCResizing::Free;
    // Lines end inside the rounded outline.
    s.connection = TDCPlacement::Inset(6, 6, -6, -6);

    TDCStyleItem shape;
    shape.kind = TDCItemKind::Draw;
    shape.name = QStringLiteral("TabShape");
    shape.shape = TDCShapeKind::RoundRect;
    shape.corner = QSizeF(20, 20);
    shape.placement = TDCPlacement::Inset(-3, -3, 3, 3);
    shape.pen = {kBlue, Qt::SolidLine, 1};
    shape.copyMode = true;
    shape.brush = {Qt::white, Qt::SolidPattern};
    s.items.append(shape);

    TDCStyleItem fields;
    fields.kind = TDCItemKind::List;
    fields.name = kFelder;
    fields.placement = TDCPlacement::Inset(0, 0, 0, 0);
    fields.text = QStringLiteral("Tabellenname");
    fields.alignment = Qt::AlignHCenter;
    fields.titleBrush = {Qt::white, Qt::SolidPattern};
    fields.font = {QStringLiteral("Arial"), 10, true, false, Qt::black};
    fields.rowFont = {QStringLiteral("Arial"), 8, false, false, Qt::black};
    fields.pen = {Qt::black, Qt::SolidLine, 1};
    fields.brush = {kAqua, Qt::SolidPattern};
    fields.imageList = kImages;
    fields.markerIndent = 2;
    fields.textIndent = 32;
    s.items.append(fields);
    return s;
}

// Both edge styles are built here: a blue line with an arrow of size 5 at the target end and a
// circle of size 5 at the source end. "Reference" and "Join" differ only in their name.
TDCEdgeStyle makeReference(const QString& name)
{
    TDCEdgeStyle s;
    s.name = name;
    s.line = {kBlue, Qt::SolidLine, 1};
    s.decorationPen = {kBlue, Qt::SolidLine, 1};
    s.decorationBrush = {kBlue, Qt::SolidPattern};
    s.targetDecoration = TDCDecoration::Arrow;
    s.targetSize = 5;
    s.sourceDecoration = TDCDecoration::Circle;
    s.sourceSize = 5;
    return s;
}

// A small key: ring head on the left, bit to the right.
void drawKey(QPainter& p, const QColor& fill, const QColor& line, bool hollow)
{
    p.setPen(QPen(line, 1));
    // Only KeyMarkerForeign passes hollow = true. Its ring is white while the bit keeps the
    // colour; every other key has a filled ring.
    p.setBrush(hollow ? QBrush(Qt::white) : QBrush(fill));
    p.drawEllipse(QRectF(1.5, 4.5, 6, 6));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(line, 1));
    // Marks the ring's centre. The ellipse spans 1.5 to 7.5 across and 4.5 to 10.5 down, so its
    // centre is (4.5, 7.5).
    p.drawPoint(QPointF(4.5, 7.5));
    QPainterPath bit;
    bit.addRect(QRectF(7.5, 6.5, 6, 2));
    bit.addRect(QRectF(10.5, 8.5, 1.5, 2.5));
    bit.addRect(QRectF(12.5, 8.5, 1.5, 2));
    // The three rectangles are filled first, then outlined together as one path, so the bit reads
    // as a single shape with an edge.
    p.fillPath(bit, fill);
    p.drawPath(bit);
}

// Draws a 5 by 5 dot of a second colour in the picture's top right, outlined a shade darker. It is
// painted over a key to show a second property of the column.
void drawDot(QPainter& p, const QColor& c)
{
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush(c);
    p.drawEllipse(QRectF(10.5, 1.5, 5, 5));
}

} // namespace

// ---------------------------------------------------------------- classes

TTableVertex::TTableVertex() : TDCVertex(tableStyle(TabellenTemplate), QPointF(77.5, 47.5)) {}

// Throws through library() when the style library has not been created yet.
TTableVertex::TTableVertex(const QPointF& centre) : TDCVertex(tableStyle(&library()), centre) {}

// Used to re-create a stored line. The style comes from the global as it is, and is a default
// style when there is none.
TReferenceEdge::TReferenceEdge() { setStyle(edgeStyle(TabellenTemplate, kReference)); }

TReferenceEdge::TReferenceEdge(TDCVertex* source, TDCVertex* target, const QPointF& sourcePoint,
                               const QPointF& targetPoint)
    : TDCEdge(edgeStyle(&library(), kReference), source, target, sourcePoint, targetPoint)
{
}

TJoinEdge::TJoinEdge() { setStyle(edgeStyle(TabellenTemplate, kJoin)); }

TJoinEdge::TJoinEdge(TDCVertex* source, TDCVertex* target, const QPointF& sourcePoint, const QPointF& targetPoint)
    : TDCEdge(edgeStyle(&library(), kJoin), source, target, sourcePoint, targetPoint)
{
}

// Registers each class under the same string its ClassName() returns, so a name read from a stored
// diagram maps back to its class.
void RegisterTableShapes()
{
    RegisterDiagramClass<TTableVertex>(QStringLiteral("TTableVertex"));
    RegisterDiagramClass<TReferenceEdge>(QStringLiteral("TReferenceEdge"));
    RegisterDiagramClass<TJoinEdge>(QStringLiteral("TJoinEdge"));
}

// ---------------------------------------------------------------- library

int KeyMarkerCode(bool primary, bool foreign, bool unique, bool notNull)
{
    // Precedence: primary beats foreign, foreign beats unique, unique beats not-null. A primary
    // column that is also foreign gives KeyMarkerPrimaryForeign (2). A foreign, unique, not-null
    // column gives KeyMarkerForeignUnique (4), and the not-null flag drops out. A primary key
    // column gives 0 whether or not it is not-null. A plain nullable column gives KeyMarkerNone
    // (-1), which has no picture.
    if (primary)
        return foreign ? KeyMarkerPrimaryForeign : KeyMarkerPrimary;
    if (foreign) {
        if (unique)
            return KeyMarkerForeignUnique;
        return notNull ? KeyMarkerForeignNotNull : KeyMarkerForeign;
    }
    if (unique)
        return KeyMarkerUnique;
    return notNull ? KeyMarkerNotNull : KeyMarkerNone;
}

QList<QPixmap> KeyMarkerImages()
{
    const QColor gold(230, 170, 0);
    const QColor goldLine(140, 90, 0);
    const QColor blue(30, 90, 220);
    const QColor blueLine(10, 40, 130);
    const QColor green(20, 160, 60);
    const QColor greenLine(0, 90, 30);
    QList<QPixmap> out;
    // Draws one picture per code from 0 to 6, so a code is its own index into the list.
    // KeyMarkerNone gets no entry.
    for (int code = 0; code < 7; ++code) {
        QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
        // Starts from a transparent background, so only the marker itself shows over the list row.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        switch (code) {
        case KeyMarkerPrimary: drawKey(p, gold, goldLine, false); break;
        case KeyMarkerNotNull:
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(60, 60, 60));
            p.drawEllipse(QRectF(5, 5, 6, 6));
            break;
        case KeyMarkerPrimaryForeign:
            drawKey(p, gold, goldLine, false);
            drawDot(p, blue);
            break;
        case KeyMarkerForeign: drawKey(p, blue, blueLine, true); break;
        case KeyMarkerForeignUnique:
            drawKey(p, blue, blueLine, false);
            drawDot(p, green);
            break;
        case KeyMarkerForeignNotNull: drawKey(p, blue, blueLine, false); break;
        case KeyMarkerUnique: drawKey(p, green, greenLine, false); break;
        }
        // Ends painting on the image before it is converted to a pixmap.
        p.end();
        out.append(QPixmap::fromImage(img));
    }
    return out;
}

// Builds "DMTabelle" as a copy of "Tabelle": its connection inset drops to zero, its outline
// becomes red with a red fill and a wider inset, and its list body becomes lime instead of aqua.
// The items are found by name, so each change is applied only if makeTabelle still has an item of
// that name. The library's "Images" list is a copy of the pictures passed in.
TDCStyleLibrary BuildTableStyleLibrary(const QList<QPixmap>& images)
{
    TDCStyleLibrary lib;
    lib.Name = QStringLiteral("TabellenTemplate");
    lib.ImageLists[kImages] = images;

    const TDCVertexStyle tabelle = makeTabelle();
    lib.VertexStyles.append(tabelle);

    TDCVertexStyle dm = tabelle;
    dm.name = kDMTabelle;
    dm.connection = TDCPlacement::Inset(0, 0, 0, 0);
    if (TDCStyleItem* shape = dm.item(QStringLiteral("TabShape"))) {
        shape->placement = TDCPlacement::Inset(-4, -4, 4, 4);
        shape->pen = {kRed, Qt::SolidLine, 1};
        shape->brush = {kRed, Qt::SolidPattern};
    }
    if (TDCStyleItem* fields = dm.item(kFelder))
        fields->brush = {kLime, Qt::SolidPattern};
    lib.VertexStyles.append(dm);

    lib.EdgeStyles.append(makeReference(kReference));
    lib.EdgeStyles.append(makeReference(kJoin));
    return lib;
}

void CreateTableStyleLibrary(const QList<QPixmap>& images)
{
    // Destroys any earlier library first, so repeated calls leave exactly one. The value that was
    // built is copied into a new heap object.
    DestroyTableStyleLibrary();
    TabellenTemplate = new TDCStyleLibrary(BuildTableStyleLibrary(images));
}

void DestroyTableStyleLibrary()
{
    delete TabellenTemplate;
    TabellenTemplate = nullptr;
}

// ---------------------------------------------------------------- filling

TTableVertex* NewTableVertex(const QPointF& centre)
{
    // The constructor throws when the library is missing. The fill step does nothing when there is
    // no catalogue module.
    auto* vertex = new TTableVertex(centre);
    FillTableVertex(vertex);
    return vertex;
}

void FillTableVertex(TDCVertex* vertex)
{
    // Does nothing without a vertex, without its "Felder" item, or without RelationsDM. Otherwise
    // it replaces the title and every row, then signals the style change once at the end.
    TDCStyleItem* item = vertex ? vertex->StyleItem(kFelder) : nullptr;
    if (!item || !RelationsDM)
        return;
    auto* r = RelationsDM;
    item->data.clear();
    item->text = data::Str(r->Relations, "RDB$RELATION_NAME");

    // Columns of the primary key, the foreign keys and the unique constraints.
    QSet<QString> keyColumns[3];
    // keyColumns[kind - 1] puts the primary key's columns in slot 0, the foreign keys' columns in
    // slot 1 and the unique constraints' columns in slot 2. The KeyMarkerCode call below reads the
    // slots in that order.
    for (quint8 kind = constraintkind::PrimaryKey; kind <= constraintkind::Unique; ++kind) {
        // Narrows RelationConstraints to one kind of constraint. For each constraint row, the
        // segment query is walked from First, so it yields that constraint's columns.
        r->SelectConstraintKind(kind);
        QSet<QString>& into = keyColumns[kind - 1];
        for (r->RelationConstraints->First(); !r->RelationConstraints->Eof(); r->RelationConstraints->Next()) {
            data::TSqlQuery* segments = r->RelConstIndexSegInformation;
            for (segments->First(); !segments->Eof(); segments->Next())
                into.insert(data::Str(segments, "RDB$FIELD_NAME"));
        }
    }

    QStringList entries;
    data::TSqlQuery* columns = r->RelationFields;
    for (columns->First(); !columns->Eof(); columns->Next()) {
        const QString name = data::Str(columns, "RDB$FIELD_NAME");
        // Any non-zero RDB$NULL_FLAG counts as NOT NULL.
        const bool notNull = data::Int(columns, "RDB$NULL_FLAG") != 0;
        const int code = KeyMarkerCode(keyColumns[0].contains(name), keyColumns[1].contains(name),
                                       keyColumns[2].contains(name), notNull);
        // Each row has the form name, '=', code. For example, a primary key column ID gives "ID=0"
        // and a nullable column without keys gives "NOTE=-1".
        entries << name + QLatin1Char('=') + QString::number(code);
    }
    item->data = entries;
    vertex->StyleChanged();
}

// Uses the same "NAME=code" encoding as FillTableVertex, but takes columns whose flags are already
// known.
QStringList TableColumnEntries(const QList<diagramrows::TableColumn>& columns)
{
    QStringList entries;
    for (const diagramrows::TableColumn& c : columns)
        entries << c.name + QLatin1Char('=')
                       + QString::number(KeyMarkerCode(c.primary, c.foreign, c.unique, c.notNull));
    return entries;
}

QStringList TableColumnEntries(const ddl::Table& table)
{
    QList<diagramrows::TableColumn> columns;
    // Each column starts with no key flags; only its not-null setting comes from the column
    // itself.
    for (const ddl::Column& c : table.columns)
        columns.append({c.name, false, false, false, c.columnNotNull});
    // Every constraint marks each column it lists, comparing names exactly. A column in both the
    // primary key and a foreign key collects both flags and gives code 2.
    for (const ddl::Constraint& k : table.constraints)
        for (diagramrows::TableColumn& c : columns) {
            if (!k.columns.contains(c.name))
                continue;
            c.primary |= k.type == ddl::ConstraintType::PrimaryKey;
            c.foreign |= k.type == ddl::ConstraintType::ForeignKey;
            c.unique |= k.type == ddl::ConstraintType::Unique;
        }
    return TableColumnEntries(columns);
}

bool SetTableColumns(TDCVertex* vertex, const QStringList& entries)
{
    TDCStyleItem* item = vertex ? vertex->StyleItem(kFelder) : nullptr;
    if (!item)
        return false;
    // Names read through a dataset may keep the catalogue's padding: compared without it.
    QStringList shown;
    // Strips padding only from the name part, up to the last '='. A stored "ID   =0" becomes
    // "ID=0", while an entry without '=' is trimmed whole.
    for (const QString& entry : item->data) {
        const qsizetype eq = entry.lastIndexOf(QLatin1Char('='));
        shown << (eq < 0 ? entry.trimmed() : entry.left(eq).trimmed() + entry.mid(eq));
    }
    // Compares whole lists, in order. The same columns in another order count as a change.
    if (shown == entries)
        return false;
    item->data = entries;
    vertex->StyleChanged();
    // Sizes the box after the new rows are in place, so the fit measures them.
    FitTableVertex(vertex);
    return true;
}

// Keeps the top-left corner. The width never drops below the current width, and the height follows
// the content. Content 180 by 120 in a box 155 wide gives 190 by 124; content 100 by 60 keeps
// width 155 and gives height 64. No vertex, or an empty list size, leaves the box as it is.
void FitTableVertex(TDCVertex* vertex)
{
    const QSizeF content = vertex ? vertex->ListContentSize(kFelder) : QSizeF();
    if (content.isEmpty())
        return;
    const QRectF bounds = vertex->BoundsRect();
    // A little air to the right of the longest name and below the last row.
    const QSizeF size(qMax(bounds.width(), content.width() + 10), content.height() + 4);
    vertex->setBoundsRect(QRectF(bounds.topLeft(), size));
}

TReferenceEdge* NewReferenceEdge(TDCVertex* source, TDCVertex* target, const QPointF& sourcePoint,
                                 const QPointF& targetPoint, const ReferenceKey& key)
{
    auto* edge = new TReferenceEdge(source, target, sourcePoint, targetPoint);
    // Set after construction. The default key has an empty name and existing = false.
    edge->Key = key;
    return edge;
}

TJoinEdge* NewJoinEdge(TDCVertex* source, TDCVertex* target, const QPointF& sourcePoint, const QPointF& targetPoint)
{
    return new TJoinEdge(source, target, sourcePoint, targetPoint);
}
