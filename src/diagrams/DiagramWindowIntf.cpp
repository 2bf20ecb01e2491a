#include "DiagramWindowIntf.h"

#include <QWidget>

namespace {
IDiagramWindowFactory* g_factory = nullptr;
IDiagramHost* g_host = nullptr;
} // namespace

QString IDiagramWindow::SubmodelName()
{
    QWidget* w = Window();
    return w ? w->objectName() : QString();
}

void SetDiagramWindowFactory(IDiagramWindowFactory* factory) { g_factory = factory; }
IDiagramWindowFactory* DiagramWindowFactory() { return g_factory; }
void SetDiagramHost(IDiagramHost* host) { g_host = host; }
IDiagramHost* DiagramHost() { return g_host; }
