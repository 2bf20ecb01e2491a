/*
 * Keeps the registered window factory and host in file-level pointers, which stay null until they
 * are set. It also derives a window's submodel name from its widget's object name.
 */
#include "DiagramWindowIntf.h"

#include "repository/DMIbMaster.h"

#include <QWidget>

namespace {
IDiagramWindowFactory* g_factory = nullptr;
IDiagramHost* g_host = nullptr;
} // namespace

QString IDiagramWindow::SubmodelName()
{
    QWidget* w = Window();
    // A window without a widget has an empty name.
    return w ? w->objectName() : QString();
}

void SetDiagramWindowFactory(IDiagramWindowFactory* factory) { g_factory = factory; }
IDiagramWindowFactory* DiagramWindowFactory() { return g_factory; }
void SetDiagramHost(IDiagramHost* host) { g_host = host; }
IDiagramHost* DiagramHost() { return g_host; }

void ReselectActiveSubmodel()
{
    IDiagramHost* host = DiagramHost();
    IDiagramWindow* active = host ? host->ActiveDiagramWindow() : nullptr;
    data::TSqlQuery* submodels = IbMasterDM->Submodell;
    // Nothing moves without a host and an active window, while the submodel query is closed, or
    // while a submodel is being inserted.
    if (active && submodels->Active() && !SubmodelInserting)
        submodels->Locate(QStringLiteral("SUBMODELLNAME"), active->SubmodelName());
}
