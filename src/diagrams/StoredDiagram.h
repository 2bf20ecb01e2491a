#pragma once
// A submodel's picture to and from its stored diagram, with the checks a shared
// repository needs: a stream that cannot be read is shown as nothing and is not
// overwritten without the user's Yes; a save over someone else's later save asks first.

#include <QString>

namespace dc {
class TDCDiagramBox;
}

// Replaces the box's picture with the submodel's stored diagram (an empty one when
// nothing is stored). False, after a message, when the submodel is missing or its
// diagram cannot be read; the box is then empty.
bool LoadSubmodelDiagram(dc::TDCDiagramBox* box, const QString& submodel);
// Stores the box's picture with the program's style library. False, after a message
// or a No, when nothing was written; the picture stays as it is.
bool SaveSubmodelDiagram(dc::TDCDiagramBox* box, const QString& submodel);
