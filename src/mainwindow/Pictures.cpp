/*
 * Renders the program's SVG pictures from the resource tree into pixmaps and icons. pathOf turns a
 * name into a resource path, and render paints one drawing into a square transparent pixmap. icon
 * gathers several sizes of one drawing into a QIcon, so Qt can use the size closest to the one
 * needed. ToolIcon maps each Tool value to its drawing, KeyMarkers returns the seven 16-pixel
 * markers in a fixed order, and AppIcon builds the program icon.
 */
#include "Pictures.h"

#include <QPainter>
#include <QSvgRenderer>

namespace pictures {

namespace {

// The pictures are SVG drawings shipped inside the program (pictures/*.svg).
QString pathOf(const char* name) { return QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(name)); }

QPixmap render(const QString& path, int size)
{
    QPixmap pm(size, size);
    // A new QPixmap is uninitialized, so it is cleared to transparent before painting; otherwise
    // stray pixels would show around the drawing.
    pm.fill(Qt::transparent);
    QSvgRenderer svg(path);
    QPainter p(&pm);
    // The drawing is scaled to fill the whole pixmap, whatever its own size.
    svg.render(&p);
    return pm;
}

QIcon icon(const char* name, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (int size : sizes)
        icon.addPixmap(render(pathOf(name), size));
    return icon;
}

const char* toolName(Tool tool)
{
    switch (tool) {
    case Tool::OpenModel: return "tool-open-model";
    case Tool::NewSubmodel: return "tool-new-submodel";
    case Tool::DeleteSubmodel: return "tool-delete-submodel";
    case Tool::Undo: return "tool-undo";
    case Tool::EditActor: return "tool-edit-actor";
    case Tool::PlaceTable: return "tool-place-table";
    case Tool::AddReference: return "tool-add-reference";
    case Tool::Zoom: return "tool-zoom";
    case Tool::Overview: return "tool-overview";
    case Tool::PrintPreview: return "tool-print-preview";
    case Tool::Update: return "tool-update";
    case Tool::Redraw: return "tool-redraw";
    case Tool::Tile: return "tool-tile";
    case Tool::Cascade: return "tool-cascade";
    case Tool::NewTable: return "tool-new-table";
    case Tool::DeleteTable: return "tool-delete-table";
    case Tool::SqlEditor: return "tool-sql-editor";
    case Tool::Snippets: return "tool-snippets";
    case Tool::Help: return "tool-help";
    }
    // Reached only for a value outside the enumerators, which gets the help picture.
    return "tool-help";
}

} // namespace

QIcon ToolIcon(Tool tool) { return icon(toolName(tool), {16, 24, 32, 48}); }

QList<QPixmap> KeyMarkers()
{
    QList<QPixmap> list;
    // The order of this list is the index callers use: the marker at position 0 is key-primary,
    // and so on up to position 6.
    for (const char* name : {"key-primary", "key-not-null", "key-primary-foreign", "key-foreign", "key-foreign-unique",
                             "key-foreign-not-null", "key-unique"})
        list << render(pathOf(name), 16);
    return list;
}

QIcon AppIcon() { return icon("relvane", {16, 32, 48, 64}); }

} // namespace pictures
