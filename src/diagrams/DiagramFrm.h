#pragma once
// The diagram window: one submodel's diagram in an MDI child of the main window.
// Tables are dropped in from the navigator or created on the spot, references are
// drawn from table to table (the foreign key is created in the target database on
// the way), the picture is reconciled with the submodel's rows and the target
// database, and each object has a popup menu.
//
// Every operation on an object finds its table or key from the object's own row
// (by submodel and id) and positions the table catalogue on it, whatever the
// navigator's filter shows.

#include "DiagramActions.h"
#include "DiagramLayout.h"
#include "DiagramRecords.h"
#include "DiagramWindowIntf.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QMenu;
class QAction;
class QFrame;
class QToolBar;

namespace dc {
class TDCDiagramBox;
class TDCEditActor;
class TDCUserActor;
class TDCAddEdgeActor;
class TDCZoomActor;
class TDCObject;
class TDCVertex;
class TDCEdge;
} // namespace dc

namespace data {
class TSqlQuery;
}

class TFrmDiagram;

// An object of a diagram window, held as window and id so it cannot outlive either.
struct TDiagramObjectRef {
    QPointer<TFrmDiagram> window;
    int id = 0;
    dc::TDCObject* get() const;
    void clear()
    {
        window = nullptr;
        id = 0;
    }
};

class TFrmDiagram : public QWidget, public IDiagramWindow {
    Q_OBJECT
public:
    explicit TFrmDiagram(QWidget* parent = nullptr);
    ~TFrmDiagram() override;

    QFrame* ScrollBox1;
    dc::TDCDiagramBox* DiagramBox;
    dc::TDCEditActor* DCEditActor;
    dc::TDCUserActor* DCUserActor;
    dc::TDCAddEdgeActor* DCAddEdgeActor;
    dc::TDCZoomActor* DCZoomActor;
    QMenu* VertexPopUp;
    QAction* Properties1;       // "Fields"
    QAction* Indexes1;
    QAction* PrimaryKey1;
    QAction* ForeignKeys1;
    QAction* Dependencies1;     // what uses the table, what it uses
    QAction* Delete1;           // "Delete from Submodel"
    QAction* DeletefromDatabase1;
    QMenu* ReferencePopUp;
    QAction* Properties2;
    QAction* DeletefromSubmodel1;
    QAction* DeletefromDatabase2;
    data::TSqlQuery* SourceEdges;
    data::TSqlQuery* SubmodellVertices;

    static const QStringList SubmodellVerticesSql;
    static const QStringList SourceEdgesSql;
    // The smallest zoom: a scale of 0 could not be mapped back.
    static constexpr int MinimumZoom = 5;
    static constexpr int MaximumZoom = 1000;

    int Mode() const { return FMode; }

    // The one selected object of all diagram windows: selecting in one window
    // deselects in the others.
    static TDiagramObjectRef SelectedObject;

    // ---- IDiagramWindow
    QWidget* Window() override { return this; }
    void LoadDiagram() override;
    bool SaveDiagram() override;
    void UpdateGraphics() override;
    void SetMode(int mode) override;
    void UseEditActor() override;
    void UseUserActor() override;
    void RepaintDiagram() override;
    void RemoveOrphanVertices() override;
    void RemoveOrphanEdges() override;
    QWidget* OverviewTarget() override;
    QList<QAction*> WindowActions() override;
    QSize DrawingSize() const override;
    void FollowDatabase() override;

    // What the last UpdateGraphics (or Reconcile) changed, one line per change.
    QStringList LastUpdateChanges;
    // The same counted: "2 tables changed, 1 reference added", empty when nothing changed.
    QString LastUpdateSummary() const;
    // Brings every box's columns (names, order, key and reference marks) to what the
    // database holds, sizing changed boxes to them; the number of tables changed.
    int RefreshColumns();
    // UpdateGraphics without its messages: false with the reason when the picture
    // could not be brought up to date (or the rows of new lines were refused).
    bool Reconcile(QString& error);

    // ---- beyond the basic tools
    void FitToWindow();
    // Zooms in (steps > 0) or out by a fifth per step, keeping the diagram point
    // under viewPoint (a point of the box's viewport) where it is.
    void ZoomBy(int steps, const QPoint& viewPoint);
    // Delete from Submodel for the selected box or line (the Delete key).
    void DeleteSelectedFromSubmodel();
    // Centres and selects the table's box; false when the diagram does not show it.
    bool FindTable(const QString& table);
    // The submodel's tables named `text` (case aside), else those that begin with it, sorted.
    QStringList TablesMatching(const QString& text);
    // Find Table: asks for a name or its beginning, offers the tables that share it.
    void AskFindTable();
    // Fills every box's columns afresh from the database (Refresh Columns).
    void RefreshAllTables();
    bool PrintPreview();
    // Lays the submodel out by its references (parents above children); undoable
    // with UndoLayout. False, after a message, when it failed and nothing moved.
    bool AutoLayout();
    void UndoLayout();
    bool CanUndoLayout() const { return !m_beforeLayout.isEmpty(); }
    // PNG, SVG or PDF by the file name's suffix; false after a message.
    bool ExportTo(const QString& fileName);
    // Draws a box for each of the tables that the submodel does not show yet, draws
    // every reference between the submodel's tables, lays the diagram out and saves
    // it: a submodel's first picture in one step. False, after a message, when a
    // table is not in the database or a row, the layout or the save was refused.
    bool DrawTables(const QStringList& tables);

    // The window's own tools: fit, find, layout and its undo, refresh, export, print preview.
    QToolBar* DiagramBar;
    QAction* FitAct;
    QAction* ZoomInAct;
    QAction* ZoomOutAct;
    QAction* FindAct;
    QAction* LayoutAct;
    QAction* UndoLayoutAct;
    QAction* RefreshTablesAct;
    QAction* ExportAct;
    QAction* PrintPreviewAct;
    QAction* DeleteFromSubmodelAct;

    // ---- event handlers (public so that a test can drive them like the kit does)
    void FormActivate();
    void DiagramBoxDragOver(QObject* source, const QPointF& point, bool& accept);
    // table: the dragged table's name (empty: the catalogue's current table).
    void DiagramBoxDragDrop(QObject* source, const QPointF& point, const QString& table = {});
    void DiagramBoxAddObject(dc::TDCObject* object, bool& accept);
    void DiagramBoxAfterAddObject(dc::TDCObject* object);
    void DCUserActorMouseUp(Qt::MouseButton button, const QPointF& point, dc::TDCObject* object);
    dc::TDCEdge* DCAddEdgeActorCreateEdge(dc::TDCVertex* source, const QPointF& endPoint, const QPointF& startPoint,
                                          dc::TDCVertex* target);
    void DCEditActorMouseDown(Qt::MouseButton button, const QPointF& point, dc::TDCObject* object);
    void DCEditActorRightClick(dc::TDCObject* object, const QPoint& screenPoint);
    // A double click on a table's box opens its fields window, as the popup's "Fields".
    void DCEditActorDoubleClick(dc::TDCObject* object);
    void Properties1Click();
    void Indexes1Click();
    void PrimaryKey1Click();
    void ForeignKeys1Click();
    void Dependencies1Click();
    void Delete1Click();
    void DeletefromDatabase1Click();
    void Properties2Click();
    void DeletefromSubmodel1Click();
    void DeletefromDatabase2Click();

    // The popup that the last right click would show (for a test that cannot see menus).
    std::function<void(QMenu* menu, const QPoint& screenPoint)> ShowPopup;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildToolBar();
    void buildBox();
    void buildPopups();
    class Box;
    // The selected object when it belongs to this window, else none.
    dc::TDCObject* selected() const;
    // Table of a vertex / source, key and target of an edge, from the object's row.
    bool vertexTable(dc::TDCObject* object, QString& table, bool quiet = false);
    bool edgeKey(dc::TDCObject* object, QString& constraint, QString& source, QString& target);
    // Catalogue on the table, lifting the navigator filter when it hides it.
    bool catalogueOn(const QString& table);
    void restoreFilter();
    // Opens an information window on the selected box's table (the catalogue on it).
    void onSelectedTable(const std::function<void()>& window);
    bool refuseMissingSubmodel();
    void removeLater(int id, const QString& why);
    void saveAfterEdge();
    void endPopupItem();
    QString name() const { return objectName(); }

    int FMode = 0;
    bool m_filterLifted = false;
    bool m_watchingArea = false;
    DiagramPlacement m_beforeLayout;
    DiagramRoutes m_routesBeforeLayout;
    // Rows of the lines an update is drawing, written together when it ends.
    QList<EdgeRecord> m_reconciledRows;
    int m_ownChange = 0; // inside a change this window makes and draws itself
    struct UpdateCounts {
        int tablesChanged = 0, tablesRemoved = 0, referencesAdded = 0, referencesRemoved = 0, referencesRedrawn = 0;
    } m_lastUpdate;
};

class TFrmDiagramFactory : public IDiagramWindowFactory {
public:
    IDiagramWindow* CreateDiagramWindow(QWidget* parent) override;
};

// Registers the diagram window with the main window (at start).
void InstallDiagramWindows();
