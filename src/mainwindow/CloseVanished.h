#pragma once
// After a submodel row was deleted: the diagram window whose submodel is gone.

class QMdiArea;

// Goes through the MDI children in order and destroys the first diagram window
// whose submodel row cannot be found by its exact name (the search moves the
// submodel query). Closes at most one window.
void CloseVanishedDiagram(QMdiArea* area);
