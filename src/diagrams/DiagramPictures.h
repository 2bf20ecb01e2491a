#pragma once
// Submodels' stored diagrams drawn as the diagram window draws them, as pictures for
// the data dictionary: the SVG of the picture and where each table box is, so that
// the dictionary can make every box a link to its table's page. Needs a GUI
// application and the table shapes registered (RegisterTableShapes).

#include "repository/ModelDiagrams.h"
#include "schema/DataDictionary.h"

#include <QStringList>

// One picture per submodel whose diagram can be read (an empty submodel gives an
// empty picture); a diagram that cannot be read is left out and `problems` says
// which and why.
// With `live`, every table's box shows the columns (names, order, key marks) the
// schema holds, sized to them, instead of the columns stored with the diagram.
QList<ddl::DiagramPicture> DrawStoredDiagrams(const QList<repository::StoredSubmodel>& submodels,
                                              QStringList& problems, const ddl::Schema* live = nullptr);
