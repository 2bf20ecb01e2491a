// The diagram window's controls: its tool bar with the window's keys, the diagram box
// with its actors, and the popups of boxes and lines.

#include "DiagramFrm.h"
#include "TableShapes.h"
#include "platform/data/SqlQuery.h"
#include "platform/diagram/DiagramActors.h"
#include "platform/diagram/DiagramBox.h"
#include "repository/DMIbMaster.h"

#include <QDropEvent>
#include <QFileDialog>
#include <QFrame>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

using dc::TDCObject;
using dc::TDCVertex;

namespace {

// The mime type under which the navigator's table list drags a table's name.
const QString kTableMime = QStringLiteral("application/x-relvane-table");

} // namespace

// The diagram box with the dragged table's name taken from the drop.
class TFrmDiagram::Box : public dc::TDCDiagramBox {
public:
    // m_window is not owned; the box is a child of the window's frame and is destroyed with it.
    Box(TFrmDiagram* window, QWidget* parent) : dc::TDCDiagramBox(parent), m_window(window) {}

protected:
    void dropEvent(QDropEvent* event) override
    {
        const QMimeData* mime = event->mimeData();
        // The name is empty when the drag carries no table mime data; the bytes are read as UTF-8.
        const QString table = mime && mime->hasFormat(kTableMime) ? QString::fromUtf8(mime->data(kTableMime)) : QString();
        // The handlers get diagram coordinates, independent of the current zoom and scroll.
        const QPointF point = ViewToDiagram(event->position().toPoint());
        bool accept = false;
        // The drop asks the drag-over check again; on refusal the event is ignored and
        // DiagramBoxDragDrop is never called.
        m_window->DiagramBoxDragOver(event->source(), point, accept);
        if (!accept) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        m_window->DiagramBoxDragDrop(event->source(), point, table);
    }

    void wheelEvent(QWheelEvent* event) override
    {
        // Ctrl and the wheel zoom around the pointer, in the steps of the zoom keys.
        if (!(event->modifiers() & Qt::ControlModifier)) {
            dc::TDCDiagramBox::wheelEvent(event);
            return;
        }
        // A wheel notch is 120 units, so a delta of 240 gives 2 steps; a smaller delta, such as 30
        // from a touchpad, gives 0 notches and falls back to one step in its direction.
        const int notches = event->angleDelta().y() / 120;
        const int steps = notches != 0 ? notches : (event->angleDelta().y() > 0 ? 1 : -1);
        // A purely horizontal delta of 0 does not zoom.
        if (event->angleDelta().y() != 0)
            m_window->ZoomBy(steps, event->position().toPoint());
        // Accepted even when nothing zoomed, so Ctrl with the wheel never scrolls the box.
        event->accept();
    }

private:
    TFrmDiagram* m_window;
};

TFrmDiagram::TFrmDiagram(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmDiagram"));
    resize(453, 364);

    // A plain frame that holds the diagram box.
    ScrollBox1 = new QFrame(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The tool bar is built before the box; its zoom handlers only read DiagramBox when they are
    // triggered.
    buildToolBar();
    outer->addWidget(DiagramBar);
    outer->addWidget(ScrollBox1);
    buildBox();
    buildPopups();

    // Both queries use IbMasterDM's model connection and transaction; they are prepared here but
    // not run.
    SourceEdges = new data::TSqlQuery(IbMasterDM->IBModellConnection, IbMasterDM->IbModellTransaction,
                                      QStringLiteral("SourceEdges"));
    SourceEdges->setSQL(SourceEdgesSql);
    SubmodellVertices = new data::TSqlQuery(IbMasterDM->IBModellConnection, IbMasterDM->IbModellTransaction,
                                            QStringLiteral("SubmodellVertices"));
    SubmodellVertices->setSQL(SubmodellVerticesSql);
}

void TFrmDiagram::buildToolBar()
{
    DiagramBar = new QToolBar(this);
    DiagramBar->setObjectName(QStringLiteral("DiagramBar"));
    DiagramBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The window's keys work wherever the focus is inside it; tool tips and the main
    // window's Diagram menu show them.
    const auto keyed = [this](QAction* a, const QList<QKeySequence>& keys) {
        a->setShortcuts(keys);
        // The context is each widget the action is on: the window itself is one of them,
        // so the key works wherever the focus is inside it, not only in the tool bar.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The action is also put on the window, which is what lets the WidgetWithChildrenShortcut
        // context reach every child of it.
        addAction(a);
        QString tip = a->text();
        tip.remove(QStringLiteral("..."));
        // keyed is only called with a non-empty list; for Fit the tip reads like "Fit (Ctrl+0)" in
        // the platform's key notation.
        a->setToolTip(QStringLiteral("%1 (%2)").arg(tip, keys.first().toString(QKeySequence::NativeText)));
    };
    const auto tool = [this, keyed](const char* objectName, const QString& text, const QList<QKeySequence>& keys,
                                    auto handler) {
        QAction* a = DiagramBar->addAction(text);
        a->setObjectName(QString::fromLatin1(objectName));
        // Actions without keys get neither a window shortcut nor a keyed tip.
        if (!keys.isEmpty())
            keyed(a, keys);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    FitAct = tool("FitAct", QStringLiteral("Fit"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { FitToWindow(); });
    // Plus is a shifted key on many keyboards: Ctrl and the key under it zoom in too.
    ZoomInAct = tool("ZoomInAct", QStringLiteral("Zoom In"),
                     {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                     [this] { ZoomBy(1, DiagramBox->viewport()->rect().center()); });
    // Zoom In and Zoom Out step once around the viewport's centre, while the wheel zooms around
    // the pointer.
    ZoomOutAct = tool("ZoomOutAct", QStringLiteral("Zoom Out"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
                      [this] { ZoomBy(-1, DiagramBox->viewport()->rect().center()); });
    FindAct = tool("FindAct", QStringLiteral("Find Table..."), {QKeySequence(QKeySequence::Find)}, [this] { AskFindTable(); });
    LayoutAct = tool("LayoutAct", QStringLiteral("Layout"), {}, [this] { AutoLayout(); });
    UndoLayoutAct = tool("UndoLayoutAct", QStringLiteral("Undo Layout"), {}, [this] { UndoLayout(); });
    // Undo Layout starts disabled.
    UndoLayoutAct->setEnabled(false);
    RefreshTablesAct = tool("RefreshTablesAct", QStringLiteral("Refresh Columns"), {}, [this] { RefreshAllTables(); });
    ExportAct = tool("ExportAct", QStringLiteral("Export..."), {}, [this] {
        const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Export Diagram"), name() + QStringLiteral(".png"),
                                                          QStringLiteral("PNG picture (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)"));
        // A cancelled dialog returns an empty name, and nothing is exported.
        if (!file.isEmpty())
            ExportTo(file);
    });
    PrintPreviewAct = tool("PrintPreviewAct", QStringLiteral("Print Preview..."), {}, [this] { PrintPreview(); });
    // Not a tool of the bar: the key, and the item of the popups.
    DeleteFromSubmodelAct = new QAction(QStringLiteral("Delete from Submodel"), this);
    DeleteFromSubmodelAct->setObjectName(QStringLiteral("DeleteFromSubmodelAct"));
    // Delete becomes a window-wide key, so it works wherever the focus is inside the window, not
    // only in the popups.
    keyed(DeleteFromSubmodelAct, {QKeySequence(QKeySequence::Delete)});
    connect(DeleteFromSubmodelAct, &QAction::triggered, this, &TFrmDiagram::DeleteSelectedFromSubmodel);
}

void TFrmDiagram::buildBox()
{
    // The box scrolls its 2000 x 2000 diagram itself.
    DiagramBox = new Box(this, ScrollBox1);
    DiagramBox->setObjectName(QStringLiteral("DiagramBox"));
    auto* inner = new QVBoxLayout(ScrollBox1);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(DiagramBox);
    dc::TDCBoxOptions options;
    options.Color = QColor(0, 128, 128); // clTeal
    options.Scale = 80;
    options.PrintScale = 100;
    options.GridVisible = false;
    options.GridStep = 50;
    options.GridPen = {Qt::black, Qt::SolidLine, 1};
    options.SnapToGrid = false;
    options.ShowPrinterPage = true;
    options.ImmediateRedraw = true;
    options.DataUpdateAuto = true;
    options.Hints = false;
    options.HintPause = 1000;
    options.AutoSize = false;
    options.MinimumCanvas = QSize(2000, 2000);
    // The 2000 x 2000 minimum canvas is what the box scrolls over.
    DiagramBox->setOptions(options);
    DiagramBox->setSaveOptions(dc::SaveAll);
    // Without a style library the box keeps its own styles.
    if (TabellenTemplate)
        DiagramBox->setStyleLibrary(*TabellenTemplate);

    DCEditActor = new dc::TDCEditActor(this);
    DCEditActor->setObjectName(QStringLiteral("DCEditActor"));
    DCUserActor = new dc::TDCUserActor(this);
    DCUserActor->setObjectName(QStringLiteral("DCUserActor"));
    DCAddEdgeActor = new dc::TDCAddEdgeActor(this);
    DCAddEdgeActor->setObjectName(QStringLiteral("DCAddEdgeActor"));
    DCZoomActor = new dc::TDCZoomActor(this);
    DCZoomActor->setObjectName(QStringLiteral("DCZoomActor"));
    DCZoomActor->Increment = 4;
    DCZoomActor->MinZoom = MinimumZoom;
    DCZoomActor->MaxZoom = MaximumZoom;
    // The edit actor is active from the start; the user, edge and zoom actors are only created
    // here.
    DiagramBox->setActor(DCEditActor);

    DiagramBox->OnDragOver = [this](QObject* s, const QPointF& p, bool& a) { DiagramBoxDragOver(s, p, a); };
    // This hook carries no table name; drops that reach Box::dropEvent pass the name themselves.
    DiagramBox->OnDragDrop = [this](QObject* s, const QPointF& p) { DiagramBoxDragDrop(s, p); };
    DiagramBox->OnAddObject = [this](TDCObject* o, bool& a) { DiagramBoxAddObject(o, a); };
    DiagramBox->OnAfterAddObject = [this](TDCObject* o) { DiagramBoxAfterAddObject(o); };
    DCUserActor->OnMouseUp = [this](Qt::MouseButton b, const QPointF& p, TDCObject* o) { DCUserActorMouseUp(b, p, o); };
    DCAddEdgeActor->OnCreateEdge = [this](TDCVertex* s, const QPointF& e, const QPointF& st, TDCVertex* t) {
        return DCAddEdgeActorCreateEdge(s, e, st, t);
    };
    DCEditActor->OnMouseDown = [this](Qt::MouseButton b, const QPointF& p, TDCObject* o) { DCEditActorMouseDown(b, p, o); };
    DCEditActor->OnRightClick = [this](TDCObject* o, const QPoint& s) { DCEditActorRightClick(o, s); };
    DCEditActor->OnDoubleClick = [this](TDCObject* o) { DCEditActorDoubleClick(o); };
}

void TFrmDiagram::buildPopups()
{
    // Each popup item is named and connected to a member slot of the window.
    const auto item = [this](QMenu* menu, const char* objectName, const QString& text, void (TFrmDiagram::*slot)()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(objectName));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    VertexPopUp = new QMenu(this);
    VertexPopUp->setObjectName(QStringLiteral("VertexPopUp"));
    Properties1 = item(VertexPopUp, "Properties1", QStringLiteral("Fields"), &TFrmDiagram::Properties1Click);
    Indexes1 = item(VertexPopUp, "Indexes1", QStringLiteral("Indexes"), &TFrmDiagram::Indexes1Click);
    PrimaryKey1 = item(VertexPopUp, "PrimaryKey1", QStringLiteral("Primary Key"), &TFrmDiagram::PrimaryKey1Click);
    ForeignKeys1 = item(VertexPopUp, "ForeignKeys1", QStringLiteral("Foreign Keys"), &TFrmDiagram::ForeignKeys1Click);
    Dependencies1 = item(VertexPopUp, "Dependencies1", QStringLiteral("Dependencies"), &TFrmDiagram::Dependencies1Click);
    VertexPopUp->addSeparator();
    Delete1 = item(VertexPopUp, "Delete1", QStringLiteral("Delete from Submodel"), &TFrmDiagram::Delete1Click);
    // The popups show the window's key for the item; the window's action answers it.
    const auto showKey = [](QAction* a, const QKeySequence& keys) {
        a->setShortcut(keys);
        // WidgetShortcut keeps the item's key local to the item. The window-wide Delete action is
        // then the only active holder of the key, and the key is not ambiguous between them.
        a->setShortcutContext(Qt::WidgetShortcut);
    };
    showKey(Delete1, QKeySequence::Delete);
    // Deleting from the database has no key; it is reached only through the popup.
    DeletefromDatabase1 = item(VertexPopUp, "DeletefromDatabase1", QStringLiteral("Delete from Database"),
                               &TFrmDiagram::DeletefromDatabase1Click);

    ReferencePopUp = new QMenu(this);
    ReferencePopUp->setObjectName(QStringLiteral("ReferencePopUp"));
    // Properties is the first item of the line popup.
    Properties2 = item(ReferencePopUp, "Properties2", QStringLiteral("Properties"), &TFrmDiagram::Properties2Click);
    ReferencePopUp->addSeparator();
    DeletefromSubmodel1 = item(ReferencePopUp, "DeletefromSubmodel1", QStringLiteral("Delete from Submodel"),
                               &TFrmDiagram::DeletefromSubmodel1Click);
    showKey(DeletefromSubmodel1, QKeySequence::Delete);
    // As with tables, deleting a line from the database has no key.
    DeletefromDatabase2 = item(ReferencePopUp, "DeletefromDatabase2", QStringLiteral("Delete from Database"),
                               &TFrmDiagram::DeletefromDatabase2Click);
}
