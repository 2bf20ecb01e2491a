#pragma once
// How tables and references look in a diagram: the program's style library
// "TabellenTemplate" (vertex styles "Tabelle", "DMTabelle", edge styles "Reference",
// "Join"), the object classes TTableVertex, TReferenceEdge and TJoinEdge, and the
// filling of a table box from the catalogue's current table.

#include "DiagramRows.h"
#include "platform/diagram/DiagramObjects.h"
#include "schema/SchemaTypes.h"

#include <QList>
#include <QPixmap>
#include <memory>

class TTableVertex : public dc::TDCVertex {
public:
    TTableVertex(); // for re-creating a stored one
    explicit TTableVertex(const QPointF& centre);
    QString ClassName() const override { return QStringLiteral("TTableVertex"); }
};

// The foreign key a reference line stands for, carried by the line on its way into
// a diagram: the key's name (empty until the key exists), its table and the table it
// refers to. `existing`: the key is in the database already (the update draws it),
// so adding the line creates nothing. A stored line finds its key from its row.
struct ReferenceKey {
    QString name;
    QString source;
    QString target;
    bool existing = false;
};

class TReferenceEdge : public dc::TDCEdge {
public:
    TReferenceEdge();
    TReferenceEdge(dc::TDCVertex* source, dc::TDCVertex* target, const QPointF& sourcePoint, const QPointF& targetPoint);
    QString ClassName() const override { return QStringLiteral("TReferenceEdge"); }
    ReferenceKey Key;
};

class TJoinEdge : public dc::TDCEdge {
public:
    TJoinEdge();
    TJoinEdge(dc::TDCVertex* source, dc::TDCVertex* target, const QPointF& sourcePoint, const QPointF& targetPoint);
    QString ClassName() const override { return QStringLiteral("TJoinEdge"); }
};

// Key marker codes: the index of the marker picture.
enum KeyMarker : int {
    KeyMarkerNone = -1,
    KeyMarkerPrimary = 0,
    KeyMarkerNotNull = 1,
    KeyMarkerPrimaryForeign = 2,
    KeyMarkerForeign = 3,
    KeyMarkerForeignUnique = 4,
    KeyMarkerForeignNotNull = 5,
    KeyMarkerUnique = 6,
};
int KeyMarkerCode(bool primary, bool foreign, bool unique, bool notNull);

// The seven 16 x 16 marker pictures, index = code; the main window keeps them as Images.
QList<QPixmap> KeyMarkerImages();

// The library with a copy of the given pictures as its image list "Images".
dc::TDCStyleLibrary BuildTableStyleLibrary(const QList<QPixmap>& images);

// The program's one library, built when the main window is created.
extern dc::TDCStyleLibrary* TabellenTemplate;
void CreateTableStyleLibrary(const QList<QPixmap>& images);
void DestroyTableStyleLibrary();

// Registers the three classes with the diagram kit (at start).
void RegisterTableShapes();

// A table box centred on centre, filled from the catalogue's current table. Not yet in a diagram.
TTableVertex* NewTableVertex(const QPointF& centre);
// Title and field list of the vertex's own "Felder" item from the catalogue's current table.
void FillTableVertex(dc::TDCVertex* vertex);
// The box's column list, "NAME=marker code" each, from the columns as the database holds them.
QStringList TableColumnEntries(const QList<diagramrows::TableColumn>& columns);
// The same from a table of a schema read from the catalogue.
QStringList TableColumnEntries(const ddl::Table& table);
// Gives the box these columns and sizes it to them; false when it showed them already.
bool SetTableColumns(dc::TDCVertex* vertex, const QStringList& entries);
// Sizes the box to its title and columns: every column shows, no row is left
// empty, and it is no narrower than a new box.
void FitTableVertex(dc::TDCVertex* vertex);
TReferenceEdge* NewReferenceEdge(dc::TDCVertex* source, dc::TDCVertex* target, const QPointF& sourcePoint,
                                 const QPointF& targetPoint, const ReferenceKey& key = {});
TJoinEdge* NewJoinEdge(dc::TDCVertex* source, dc::TDCVertex* target, const QPointF& sourcePoint,
                       const QPointF& targetPoint);
