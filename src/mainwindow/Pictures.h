#pragma once
// The pictures of the main window's buttons, the key markers of the table boxes
// and the program's icon: SVG drawings of our own (pictures/), shipped inside the
// program.

#include <QIcon>
#include <QList>
#include <QPixmap>

namespace pictures {

enum class Tool {
    OpenModel, NewSubmodel, DeleteSubmodel, Undo,
    EditActor, PlaceTable, AddReference, Zoom, Overview, PrintPreview, Update, Redraw,
    Tile, Cascade, NewTable, DeleteTable, SqlEditor, Snippets, Help,
};

QIcon ToolIcon(Tool tool);

// The seven 16 x 16 key markers, by key marker code 0..6: primary key; not null;
// primary and foreign key; foreign key; foreign key and unique; foreign key not
// null; unique.
QList<QPixmap> KeyMarkers();

// The program's own icon.
QIcon AppIcon();

} // namespace pictures
