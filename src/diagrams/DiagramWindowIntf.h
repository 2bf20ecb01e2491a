#pragma once
// What the main window and the database deletions need of a diagram window, so
// they can drive diagram windows without knowing how one is built: load and save
// the stored diagram, reconcile it, switch its mode and actor, repaint it, drop
// objects whose rows are gone, and the box the overview shows. The window kind
// registers a factory at start-up; the main window registers itself as the host
// that knows the open windows and the open model.

#include <QList>
#include <QSize>
#include <QString>

class QAction;
class QWidget;

// Window modes: what the next click or line in the diagram does.
enum DiagramMode { EditMode = 0, PlaceTableMode = 2, AddReferenceMode = 10, ZoomMode = 100 };

class IDiagramWindow {
public:
    virtual ~IDiagramWindow() = default;
    // The widget that lives in the main window's MDI area; its object name and its
    // title are the submodel's name.
    virtual QWidget* Window() = 0;
    virtual void LoadDiagram() = 0;
    // False when the diagram could not be stored (the window said why).
    virtual bool SaveDiagram() = 0;
    virtual void UpdateGraphics() = 0;
    virtual void SetMode(int mode) = 0;
    // Make the edit actor / the user actor current, leaving the mode as it is.
    virtual void UseEditActor() = 0;
    virtual void UseUserActor() = 0;
    virtual void RepaintDiagram() = 0;
    virtual void RemoveOrphanVertices() = 0;
    virtual void RemoveOrphanEdges() = 0;
    // The diagram box the overview window shows while this window is bound to it.
    virtual QWidget* OverviewTarget() = 0;
    // The window's own commands with their keys, for the main window's Diagram menu
    // while this window is the active one.
    virtual QList<QAction*> WindowActions() { return {}; }
    // The size at which the window shows its whole drawing at the drawing's scale;
    // invalid when it has no preference.
    virtual QSize DrawingSize() const { return {}; }
    // The database changed (a migration, an undo): the picture follows its tables,
    // columns and references, as Update does, without a word.
    virtual void FollowDatabase() {}

    QString SubmodelName();
};

class IDiagramWindowFactory {
public:
    virtual ~IDiagramWindowFactory() = default;
    // A new, hidden diagram window whose widget is a child of `parent`.
    virtual IDiagramWindow* CreateDiagramWindow(QWidget* parent) = 0;
};

class IDiagramHost {
public:
    virtual ~IDiagramHost() = default;
    // Every open diagram window, in window order.
    virtual QList<IDiagramWindow*> DiagramWindows() const = 0;
    virtual IDiagramWindow* ActiveDiagramWindow() const = 0;
    // The MODELLID of the model that is open, -1 while none is.
    virtual int OpenModellId() const = 0;
};

// None installed: diagram windows cannot be opened (the actions say so by being disabled).
void SetDiagramWindowFactory(IDiagramWindowFactory* factory);
IDiagramWindowFactory* DiagramWindowFactory();
void SetDiagramHost(IDiagramHost* host);
IDiagramHost* DiagramHost();

// Makes the submodel of the active diagram window current again (walking the
// windows moves the submodel query from one to the next).
void ReselectActiveSubmodel();
