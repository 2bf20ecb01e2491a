/*
 * Closes the diagram window of a deleted submodel. It looks up each diagram window's name in the
 * submodel query and deletes the first sub-window, with its widget, whose name is not found; the
 * loop stops there.
 */
#include "CloseVanished.h"

#include "diagrams/DiagramWindowIntf.h"
#include "repository/DMIbMaster.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void CloseVanishedDiagram(QMdiArea* area)
{
    data::TSqlQuery* submodels = IbMasterDM->Submodell;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        auto* window = dynamic_cast<IDiagramWindow*>(sub->widget());
        if (!window)
            continue;
        const bool found = submodels->Active()
            && submodels->Locate(QStringLiteral("SUBMODELLNAME"), window->SubmodelName());
        if (!found) {
            delete sub;
            return;
        }
    }
}
