/*
 * For each stored submodel, loads its saved diagram into an unshown diagram box, optionally
 * replaces every table box's columns with those of the live schema, and exports the box as SVG.
 * Each box that has a table row in the submodel then becomes a link rectangle, measured from the
 * top-left of the exported extent. A submodel whose diagram cannot be read or drawn adds a line to
 * `problems` and gives no picture, while the loop goes on with the next one.
 */
#include "DiagramPictures.h"

#include "TableShapes.h"
#include "platform/diagram/DiagramBox.h"

#include <QBuffer>

QList<ddl::DiagramPicture> DrawStoredDiagrams(const QList<repository::StoredSubmodel>& submodels,
                                              QStringList& problems, const ddl::Schema* live)
{
    QList<ddl::DiagramPicture> pictures;
    for (const repository::StoredSubmodel& submodel : submodels) {
        // A box that is never shown: the same objects, styles and painting as the window's.
        dc::TDCDiagramBox box;
        box.setObjectName(submodel.name);
        QString reason;
        // An empty stored diagram is never loaded, so the submodel gives an empty picture rather
        // than a problem.
        if (!submodel.diagram.isEmpty() && !box.LoadFromStream(submodel.diagram, reason)) {
            problems << QStringLiteral("The diagram of the submodel %1 cannot be read: %2").arg(submodel.name, reason);
            continue;
        }
        if (live)
            for (dc::TDCVertex* vertex : box.Vertices()) {
                const auto table = submodel.tables.constFind(vertex->Id());
                if (const ddl::Table* t = table == submodel.tables.cend() ? nullptr : live->table(*table))
                    SetTableColumns(vertex, TableColumnEntries(*t));
            }
        ddl::DiagramPicture picture;
        picture.submodel = submodel.name;
        const QRectF extent = box.ExportRect();
        picture.size = extent.size();
        QBuffer svg(&picture.svg);
        svg.open(QIODevice::WriteOnly);
        if (!box.ExportSvg(&svg)) {
            problems << QStringLiteral("The diagram of the submodel %1 could not be drawn.").arg(submodel.name);
            continue;
        }
        for (const dc::TDCVertex* vertex : box.Vertices()) {
            // Only vertices with a row are tables of the submodel.
            const auto table = submodel.tables.constFind(vertex->Id());
            if (table == submodel.tables.cend())
                continue;
            // Shifting by the extent's corner puts the rectangle in picture coordinates: a box at
            // (140,90) with an extent starting at (40,40) is linked at (100,50).
            picture.boxes << ddl::DiagramBoxLink{*table, vertex->BoundsRect().translated(-extent.topLeft())};
        }
        pictures << picture;
    }
    return pictures;
}
