/*
 * Shows one submodel as a diagram of table boxes and reference lines, and keeps each box and each
 * line paired with a vertex or edge row of that submodel. Control comes in through the canvas
 * actor callbacks for dropping, placing and adding objects, the popup menu handlers and the view
 * actions; each one changes the canvas and the submodel rows together and usually saves the
 * diagram afterwards. Two pieces of state are shared across these handlers. The static
 * SelectedObject names the selection by window and object id. The m_filterLifted flag is set by
 * catalogueOn and cleared by restoreFilter, so a successful catalogueOn must be followed by
 * restoreFilter, either directly or through endPopupItem. Closing the window saves it and only
 * minimises it.
 */
#include "DiagramFrm.h"

#include "DGOverviewFrm.h"
#include "DiagramRecords.h"
#include "DiagramRows.h"
#include "StoredDiagram.h"
#include "TableShapes.h"
#include "catalogue/DMRelations.h"
#include "platform/data/FieldAccess.h"
#include "platform/diagram/DiagramActors.h"
#include "platform/diagram/DiagramBox.h"
#include "platform/diagram/EdgeRouter.h"
#include "platform/ui/Prompts.h"
#include "repository/DMIbMaster.h"
#include "repository/WindowCalls.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>
#include <QToolBar>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

using dc::TDCEdge;
using dc::TDCObject;
using dc::TDCVertex;

// One selection is shared by every diagram window. It is held as a window and an object id rather
// than as a pointer, so the object is looked up again each time it is used.
TDiagramObjectRef TFrmDiagram::SelectedObject;

TDCObject* TDiagramObjectRef::get() const
{
    // A missing window, or an id of zero or less, means nothing is selected. Otherwise the object
    // is found by id in that window's canvas.
    return window && id > 0 ? window->DiagramBox->FindObject(id) : nullptr;
}

// Lists each distinct relation name and vertex id pair of one submodel, bound by MODELLID and
// SUBMODELLNAME.
const QStringList TFrmDiagram::SubmodellVerticesSql = {
    QStringLiteral("SELECT DISTINCT RELATION_NAME,"),
    QStringLiteral("       VERTICES_ID FROM"),
    QStringLiteral("       MODELLVERTICES"),
    QStringLiteral("WHERE  ( MODELLID=:MODELLID )           AND"),
    QStringLiteral("       ( SUBMODELLNAME=:SUBMODELLNAME ) ")};

// Selects every edge row of one submodel whose source is the given relation.
const QStringList TFrmDiagram::SourceEdgesSql = {
    QStringLiteral("SELECT * FROM MODELLEDGES"),
    QStringLiteral("WHERE  ( MODELLID=:MODELLID ) AND"),
    QStringLiteral("       ( SUBMODELLNAME=:SUBMODELLNAME ) AND"),
    QStringLiteral("       ( SOURCE_RELATION=:RELATION_NAME )")};

using namespace diagramrows;

namespace {

const QString kRelationName = QStringLiteral("RDB$RELATION_NAME");
const QString kConstraintName = QStringLiteral("RDB$CONSTRAINT_NAME");

// Gives the relation name at the navigator's current row. When the relations data module is
// absent, nullptr is passed instead of its query.
QString currentTable()
{
    return data::CurrentStr(RelationsDM ? RelationsDM->Relations : nullptr, kRelationName);
}

} // namespace

// Clears the shared selection if it points into this window, so it cannot reach the window after
// destruction. It also detaches the overview window when that window is showing this canvas.
TFrmDiagram::~TFrmDiagram()
{
    if (SelectedObject.window == this)
        SelectedObject.clear();
    if (FrmDGoverview && FrmDGoverview->Target() == DiagramBox) {
        FrmDGoverview->Deactivate();
        FrmDGoverview->Attach(nullptr);
    }
    // Both queries are deleted here, so this window owns them.
    delete SourceEdges;
    delete SubmodellVertices;
}

// ---------------------------------------------------------------- stored diagram

void TFrmDiagram::LoadDiagram()
{
    // The stored picture is loaded under the window's submodel name, and the selection is dropped
    // because it named objects of the previous picture.
    LoadSubmodelDiagram(DiagramBox, name());
    SelectedObject.clear();
    // The stored picture shows the columns as they were when it was saved.
    try {
        RefreshColumns();
    } catch (const std::exception&) {
        // Not connected: the stored columns are shown; Update says why.
    }
    // Emptied after the refresh, so a load leaves no recorded changes behind.
    LastUpdateChanges.clear();
}

bool TFrmDiagram::SaveDiagram() { return SaveSubmodelDiagram(DiagramBox, name()); }

void TFrmDiagram::closeEvent(QCloseEvent* event)
{
    // The diagram is saved on every close attempt, so the stored picture matches the canvas even
    // though the window stays alive.
    SaveDiagram();
    // Closing only minimises; the main window's close-all destroys the window.
    event->ignore();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->showMinimized();
    else
        showMinimized();
}

// Covers activation of a window that has no MDI area; showEvent connects the MDI case.
bool TFrmDiagram::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(event);
}

void TFrmDiagram::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // MDI children learn of their activation from the area.
    if (m_watchingArea)
        return;
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area)
        return;
    m_watchingArea = true;
    // The connection uses this as its context, so it ends when the window is destroyed; only the
    // activation of this window's own sub-window counts.
    connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* active) {
        if (active == sub)
            FormActivate();
    });
}

// Does nothing while a submodel is being inserted. Otherwise it positions the submodel records on
// this window's name, so later record lookups act on this submodel, and then redraws.
void TFrmDiagram::FormActivate()
{
    if (SubmodelInserting)
        return;
    LocateSubmodel(name());
    DiagramBox->Redraw();
}

// ---------------------------------------------------------------- modes

void TFrmDiagram::SetMode(int mode)
{
    // The needed callback is checked before FMode changes, so a refused mode leaves the current
    // mode and actor in place.
    if (mode == PlaceTableMode && !DiagramActions().NewTable) {
        ui::ShowMessage(QStringLiteral("Placing a new table needs the table dialog, which is not part of this build."));
        return;
    }
    if (mode == AddReferenceMode && !DiagramActions().AddForeignKey) {
        ui::ShowMessage(
            QStringLiteral("Drawing a reference needs the foreign key dialog, which is not part of this build."));
        return;
    }
    // EditMode and any unknown value both fall back to the edit actor.
    FMode = mode;
    switch (mode) {
    case PlaceTableMode: DiagramBox->setActor(DCUserActor); break;
    case AddReferenceMode: DiagramBox->setActor(DCAddEdgeActor); break;
    case ZoomMode: DiagramBox->setActor(DCZoomActor); break;
    default: DiagramBox->setActor(DCEditActor); break;
    }
}

void TFrmDiagram::UseEditActor() { DiagramBox->setActor(DCEditActor); }
void TFrmDiagram::UseUserActor() { DiagramBox->setActor(DCUserActor); }
void TFrmDiagram::RepaintDiagram() { DiagramBox->Redraw(); }
QWidget* TFrmDiagram::OverviewTarget() { return DiagramBox; }

// Returns the window size needed to show the whole drawing at the current zoom, or an empty size
// when there are no boxes. The size is measured from the canvas origin, and negative far edges
// count as 0. For example, a drawing right edge of 500 at scale 150 gives 750, plus the scroll bar
// extent and both frames; the height also adds the toolbar.
QSize TFrmDiagram::DrawingSize() const
{
    if (DiagramBox->Vertices().isEmpty())
        return {};
    // From the canvas's corner, where the view starts, to the drawing's far corner.
    const QRectF drawing = DiagramBox->ExportRect();
    const qreal scale = DiagramBox->Scale() / 100.0;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int frame = 2 * DiagramBox->frameWidth();
    return {int(std::ceil(qMax<qreal>(0, drawing.right()) * scale)) + scrollBar + frame,
            int(std::ceil(qMax<qreal>(0, drawing.bottom()) * scale)) + scrollBar + frame
                + DiagramBar->sizeHint().height()};
}

QList<QAction*> TFrmDiagram::WindowActions()
{
    // The order of this list is the order in which the window offers these actions.
    return {FitAct, ZoomInAct, ZoomOutAct, FindAct, DeleteFromSubmodelAct, LayoutAct, UndoLayoutAct};
}

// ---------------------------------------------------------------- helpers

TDCObject* TFrmDiagram::selected() const { return SelectedObject.window == this ? SelectedObject.get() : nullptr; }

// Finds the vertex row for the object's id in this submodel and puts its table name in table. With
// quiet set, a missing row fails without a message, which lets a plain click stay silent.
bool TFrmDiagram::vertexTable(TDCObject* object, QString& table, bool quiet)
{
    if (!object || !FindVertexRecord(name(), object->Id(), table)) {
        if (!quiet)
            ui::ShowMessage(QStringLiteral("This table box has no row in submodel %1; update the diagram.").arg(name()));
        return false;
    }
    return true;
}

// After the edge row is found by id, the source and target tables are read from the current row of
// ModellEdges. A missing row always shows a message.
bool TFrmDiagram::edgeKey(TDCObject* object, QString& constraint, QString& source, QString& target)
{
    if (!object || !FindEdgeRecord(name(), object->Id(), constraint)) {
        ui::ShowMessage(QStringLiteral("This reference has no row in submodel %1; update the diagram.").arg(name()));
        return false;
    }
    source = data::Str(IbMasterDM->ModellEdges, "SOURCE_RELATION");
    target = data::Str(IbMasterDM->ModellEdges, "TARGET_RELATION");
    return true;
}

// Moves the relations navigator onto table. The current row is tried first, then a locate, and
// then, if a filter is active, the filter is lifted and the locate is tried again. On success the
// caller must call restoreFilter; on failure the filter is already back.
bool TFrmDiagram::catalogueOn(const QString& table)
{
    m_filterLifted = false;
    data::TSqlQuery* relations = RelationsDM->Relations;
    if (relations->Active() && (currentTable() == table || relations->Locate(kRelationName, table)))
        return true;
    // An inactive query skips straight to the not-found message.
    if (relations->Active() && relations->Filtered()) {
        // The navigator's filter hides it: lift the filter for the operation.
        RelationsDM->ShowAllRelations();
        m_filterLifted = true;
        if (relations->Locate(kRelationName, table))
            return true;
        restoreFilter();
    }
    ui::ShowMessage(QStringLiteral("Table %1 was not found in the database.").arg(table));
    return false;
}

// Safe to call repeatedly: it acts only after a lift. It puts back the used or unused view
// according to FUsedOnly.
void TFrmDiagram::restoreFilter()
{
    if (!m_filterLifted)
        return;
    m_filterLifted = false;
    if (RelationsDM->FUsedOnly)
        RelationsDM->ShowUsedRelations();
    else
        RelationsDM->ShowUnusedRelations();
}

void TFrmDiagram::endPopupItem()
{
    // This is the shared tail of the popup handlers: the filter is restored first, then the canvas
    // is redrawn.
    restoreFilter();
    DiagramBox->Redraw();
}

// ---------------------------------------------------------------- tables in

void TFrmDiagram::DiagramBoxDragOver(QObject* source, const QPointF&, bool& accept)
{
    // Only drags whose source object is named RelationsGrid are accepted.
    accept = source && source->objectName() == QStringLiteral("RelationsGrid");
}

void TFrmDiagram::DiagramBoxDragDrop(QObject* source, const QPointF& point, const QString& dragged)
{
    bool accept = false;
    DiagramBoxDragOver(source, point, accept);
    if (!accept)
        return;
    // A dragged name takes precedence; an empty one falls back to the navigator's current row.
    const QString table = dragged.isEmpty() ? currentTable() : dragged;
    if (table.isEmpty() || !catalogueOn(table))
        return;
    // The box is created while the navigator stands on the table, and only after that is the
    // filter put back.
    TTableVertex* vertex = NewTableVertex(point);
    restoreFilter();
    // A box the canvas refuses adds nothing. A box whose row is refused is removed again, so boxes
    // and rows stay paired, and the diagram is saved only when both succeed.
    if (DiagramBox->AddObject(vertex)) {
        if (!AddVertexRecord(name(), table, VertexKindTable, vertex->Id()))
            DiagramBox->RemoveObject(vertex); // a second box for the table, or the row was refused
        else
            SaveDiagram();
    }
    // The edit actor returns whether or not the drop succeeded.
    DiagramBox->setActor(DCEditActor);
}

void TFrmDiagram::DCUserActorMouseUp(Qt::MouseButton, const QPointF& point, TDCObject*)
{
    if (FMode == PlaceTableMode && DiagramActions().NewTable) {
        QString table;
        // A result of -1 from the dialog, or an empty table name, places nothing.
        if (DiagramActions().NewTable(table) != -1 && !table.isEmpty() && catalogueOn(table)) {
            TTableVertex* vertex = NewTableVertex(point);
            restoreFilter();
            if (DiagramBox->AddObject(vertex)) {
                // Only the new box goes: edges drawn since the last save stay.
                if (!AddVertexRecord(name(), table, VertexKindTable, vertex->Id()))
                    DiagramBox->RemoveObject(vertex);
            }
            DiagramBox->Redraw();
            SaveDiagram();
        }
    }
    // After one attempt at placing, the window always goes back to edit mode.
    DiagramBox->setActor(DCEditActor);
    FMode = EditMode;
}

// ---------------------------------------------------------------- references

TDCEdge* TFrmDiagram::DCAddEdgeActorCreateEdge(TDCVertex* source, const QPointF& endPoint, const QPointF& startPoint,
                                               TDCVertex* target)
{
    // Creates a line only in reference mode, and only when both ends have vertex rows with
    // non-empty table names. The target is looked up first. Otherwise nullptr is returned, and the
    // edit actor is restored either way.
    TDCEdge* edge = nullptr;
    ReferenceKey key;
    // The line carries its two tables to the add below; the key's name comes there.
    if (FMode == AddReferenceMode && FindVertexRecord(name(), target->Id(), key.target)
        && FindVertexRecord(name(), source->Id(), key.source) && !key.source.isEmpty() && !key.target.isEmpty())
        edge = NewReferenceEdge(source, target, startPoint, endPoint, key);
    DiagramBox->setActor(DCEditActor);
    return edge;
}

namespace {
// The key of a reference line on its way in; nullptr for anything else.
ReferenceKey* incomingKey(TDCObject* object)
{
    // The kind is checked before the static_cast. A reference that lacks either table name also
    // yields nullptr.
    auto* edge = isReference(object) ? static_cast<TReferenceEdge*>(object) : nullptr;
    return edge && !edge->Key.source.isEmpty() && !edge->Key.target.isEmpty() ? &edge->Key : nullptr;
}
} // namespace

// Decides whether the canvas keeps a new object. A non-reference object is accepted only if it is
// a table box. A line for an already existing key is accepted at once. A new line is accepted only
// when the foreign key dialog creates a key that the database then confirms.
void TFrmDiagram::DiagramBoxAddObject(TDCObject* object, bool& accept)
{
    ReferenceKey* key = incomingKey(object);
    if (!key) {
        accept = isTableVertex(object);
        return;
    }
    if (key->existing) {
        accept = true;
        return;
    }
    accept = false;
    key->name.clear();
    if (!DiagramActions().AddForeignKey || !catalogueOn(key->source))
        return;
    // The window draws the key it makes itself: it does not follow its own change.
    ++m_ownChange;
    try {
        key->name = DiagramActions().AddForeignKey(key->target);
    } catch (...) {
        --m_ownChange;
        restoreFilter();
        throw;
    }
    --m_ownChange;
    // The filter lifted by catalogueOn is put back whatever the dialog returned.
    restoreFilter();
    if (key->name.isEmpty())
        return; // cancelled, or nothing was created
    // Kept only when the key is really there, between these two tables.
    if (!foreignKeyExists(key->name, key->source, key->target)) {
        ui::ShowMessage(QStringLiteral("The foreign key %1 from %2 to %3 is not in the database; no reference is drawn.")
                            .arg(key->name, key->source, key->target));
        return;
    }
    accept = true;
}

// Runs after the canvas has taken a reference line; non-reference objects are ignored.
void TFrmDiagram::DiagramBoxAfterAddObject(TDCObject* object)
{
    const ReferenceKey* key = incomingKey(object);
    if (!key)
        return;
    if (key->existing) {
        // The update writes the rows of all the lines it drew at once, afterwards.
        m_reconciledRows.append({key->name, key->source, key->target, object->Id()});
        return;
    }
    // A new key gets its edge row here. If the row is refused, the line is removed from the canvas
    // again.
    if (!AddEdgeRecord(name(), key->name, key->source, object->Id(), EdgeKindReference, key->target)) {
        // A refused row takes its edge along; the key itself stays in the database.
        const QString edgeName = key->name;
        DiagramBox->RemoveObject(object);
        ui::ShowMessage(QStringLiteral("The reference %1 could not be recorded in submodel %2 and is not drawn.")
                            .arg(edgeName, name()));
        return;
    }
    // Around the boxes in its way, like the lines the update draws.
    dc::TDCEdgeRouter(DiagramBox).Route(static_cast<TDCEdge*>(object));
    SaveDiagram();
}

// ---------------------------------------------------------------- pressing and popups

void TFrmDiagram::DCEditActorMouseDown(Qt::MouseButton button, const QPointF&, TDCObject* object)
{
    // Only the left button changes the selection; clicking empty space clears it.
    if (button != Qt::LeftButton)
        return;
    if (!object) {
        SelectedObject.clear();
        return;
    }
    SelectedObject = {this, object->Id()};
    QString table;
    // The navigator follows the selection where it lists the table.
    if (isTableVertex(object) && vertexTable(object, table, true) && currentTable() != table)
        RelationsDM->Relations->Locate(kRelationName, table);
}

void TFrmDiagram::DCEditActorDoubleClick(TDCObject* object)
{
    // Double-clicking opens the properties only for table boxes.
    if (!isTableVertex(object))
        return;
    SelectedObject = {this, object->Id()};
    Properties1Click();
}

void TFrmDiagram::DCEditActorRightClick(TDCObject* object, const QPoint& screenPoint)
{
    if (object)
        SelectedObject = {this, object->Id()};
    else
        SelectedObject.clear();
    // The menu is chosen by object kind; empty space and other kinds get no menu, although the
    // selection is still updated.
    QMenu* menu = isTableVertex(object) ? VertexPopUp : isReference(object) ? ReferencePopUp : nullptr;
    if (!menu)
        return;
    const DiagramWindowLinks& links = DiagramLinks();
    // Each item is enabled only when its callback is set, so the menu offers only the actions that
    // can run.
    Properties1->setEnabled(bool(links.ShowFields));
    Indexes1->setEnabled(bool(links.ShowIndexes));
    PrimaryKey1->setEnabled(bool(links.ShowPrimaryKey));
    ForeignKeys1->setEnabled(bool(links.ShowForeignKeys));
    DeletefromDatabase1->setEnabled(bool(links.DropTable));
    Properties2->setEnabled(bool(DiagramActions().AlterForeignKey));
    DeletefromDatabase2->setEnabled(bool(links.DropForeignKey));
    // A ShowPopup hook, when set, replaces Qt's own popup.
    if (ShowPopup)
        ShowPopup(menu, screenPoint);
    else
        menu->popup(screenPoint);
}


// Runs window with the navigator on the selected table's row, then restores the filter and
// redraws. Any failed check returns before window runs.
void TFrmDiagram::onSelectedTable(const std::function<void()>& window)
{
    TDCObject* object = selected();
    QString table;
    if (!window || !isTableVertex(object) || !vertexTable(object, table) || !catalogueOn(table))
        return;
    window();
    endPopupItem();
}

void TFrmDiagram::Properties1Click()
{
    onSelectedTable([this] {
        DiagramLinks().ShowFields();
        // The columns may have changed in the window.
        if (auto* v = dynamic_cast<TDCVertex*>(selected()))
            FillTableVertex(v);
    });
}

// Each of these passes the link callback itself; an unset callback makes onSelectedTable return
// early.
void TFrmDiagram::Indexes1Click() { onSelectedTable(DiagramLinks().ShowIndexes); }
void TFrmDiagram::PrimaryKey1Click() { onSelectedTable(DiagramLinks().ShowPrimaryKey); }
void TFrmDiagram::ForeignKeys1Click() { onSelectedTable(DiagramLinks().ShowForeignKeys); }

void TFrmDiagram::Dependencies1Click()
{
    TDCObject* object = selected();
    QString table;
    if (isTableVertex(object) && vertexTable(object, table))
        Windows().ShowDependencies(ddl::ObjectKind::Table, table);
    // Runs even when the lookup fails; restoreFilter does nothing here because no filter was
    // lifted.
    endPopupItem();
}

// Only table boxes have a vertex row deleted. Any selected object leaves the canvas, and the
// selection is cleared.
void TFrmDiagram::Delete1Click()
{
    TDCObject* object = selected();
    if (!object)
        return;
    if (isTableVertex(object))
        DeleteVertexRecord(name(), object->Id());
    DiagramBox->RemoveObject(object);
    SelectedObject.clear();
    DiagramBox->Redraw();
}

// Here the box's own row decides which table is dropped, and the box itself is left for the
// redraw.
void TFrmDiagram::DeletefromDatabase1Click()
{
    TDCObject* object = selected();
    QString table;
    // The table comes from the box's own row, never from the navigator.
    if (!DiagramLinks().DropTable || !isTableVertex(object) || !vertexTable(object, table))
        return;
    DiagramLinks().DropTable(table);
    SelectedObject.clear();
    DiagramBox->Redraw();
}

// Puts the navigator on the key's source table and switches the constraint list to foreign keys,
// then locates the key by name. The key is changed only if it is found.
void TFrmDiagram::Properties2Click()
{
    QString constraint, source, target;
    if (!DiagramActions().AlterForeignKey || !isReference(selected()) || !edgeKey(selected(), constraint, source, target))
        return;
    if (!catalogueOn(source))
        return;
    RelationsDM->SelectConstraintKind(constraintkind::ForeignKey);
    if (RelationsDM->RelationConstraints->Locate(kConstraintName, constraint))
        DiagramActions().AlterForeignKey();
    else
        ui::ShowMessage(QStringLiteral("Foreign key %1 of table %2 was not found in the database.").arg(constraint, source));
    endPopupItem();
}

// The edge row is deleted by the object's id, then the line leaves the canvas and the selection is
// cleared.
void TFrmDiagram::DeletefromSubmodel1Click()
{
    TDCObject* object = selected();
    if (!object)
        return;
    DeleteEdgeRecord(name(), object->Id());
    DiagramBox->RemoveObject(object);
    SelectedObject.clear();
    DiagramBox->Redraw();
}

// The source table and the constraint name are passed on; the line and the selection are left as
// they are.
void TFrmDiagram::DeletefromDatabase2Click()
{
    QString constraint, source, target;
    if (!DiagramLinks().DropForeignKey || !isReference(selected()) || !edgeKey(selected(), constraint, source, target))
        return;
    DiagramLinks().DropForeignKey(source, constraint);
    DiagramBox->Redraw();
}

// Sends a table box to Delete1Click and a reference line to DeletefromSubmodel1Click; other
// objects are ignored.
void TFrmDiagram::DeleteSelectedFromSubmodel()
{
    TDCObject* object = selected();
    if (isTableVertex(object))
        Delete1Click();
    else if (isReference(object))
        DeletefromSubmodel1Click();
}

// ---------------------------------------------------------------- view

void TFrmDiagram::FitToWindow() { DiagramBox->FitAll(); }

// Each step multiplies or divides the scale by 1.2, and the result is rounded and clamped to the
// zoom limits. For example, 100 with 2 steps gives 144, and 100 with -1 step gives 83. The new
// scale is anchored at the diagram point under viewPoint.
void TFrmDiagram::ZoomBy(int steps, const QPoint& viewPoint)
{
    // A fifth per step: even steps on the eye, at any scale.
    qreal scale = DiagramBox->Scale();
    for (int i = 0; i < std::abs(steps); ++i)
        scale = steps > 0 ? scale * 1.2 : scale / 1.2;
    const int next = qBound(MinimumZoom, int(std::lround(scale)), MaximumZoom);
    if (next != DiagramBox->Scale())
        DiagramBox->setScaleAt(next, DiagramBox->ViewToDiagram(viewPoint));
}

// A case-insensitive exact match returns that one table alone. Otherwise every table that starts
// with text is returned, sorted and without duplicates. Empty text matches every table. With text
// "order" and tables ORDER and ORDERS, only ORDER comes back.
QStringList TFrmDiagram::TablesMatching(const QString& text)
{
    QStringList tables, matches;
    if (LocateSubmodel(name()))
        for (const VertexRow& r : vertexRows())
            tables << r.table;
    for (const QString& t : tables)
        if (t.compare(text, Qt::CaseInsensitive) == 0)
            return {t};
    for (const QString& t : tables)
        if (t.startsWith(text, Qt::CaseInsensitive))
            matches << t;
    matches.sort();
    matches.removeDuplicates();
    return matches;
}

void TFrmDiagram::AskFindTable()
{
    // Every table of the diagram is offered as a choice, and the user may also type a name.
    QStringList tables = TablesMatching(QString());
    QString text;
    if (!ui::ChooseItem(QStringLiteral("Find Table"), QStringLiteral("Table name:"), tables, true, text)
        || text.trimmed().isEmpty())
        return;
    text = text.trimmed();
    const QStringList matches = TablesMatching(text);
    if (matches.isEmpty()) {
        ui::ShowMessage(QStringLiteral("Table %1 is not in this diagram.").arg(text));
        return;
    }
    QString table = matches.first();
    // A beginning that several tables share: the user picks one of them.
    if (matches.size() > 1
        && !ui::ChooseItem(QStringLiteral("Find Table"), QStringLiteral("Tables beginning with %1:").arg(text), matches,
                           false, table))
        return;
    // Whether the table was found is not checked here.
    FindTable(table);
}

// Takes the first vertex row that names the table and has a vertex on the canvas. It centres the
// view on that box, selects it and records it as the shared selection. Rows with no box are
// skipped, and false means nothing was found.
bool TFrmDiagram::FindTable(const QString& table)
{
    if (!LocateSubmodel(name()))
        return false;
    for (const VertexRow& r : vertexRows()) {
        if (r.table.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        auto* v = dynamic_cast<TDCVertex*>(DiagramBox->FindObject(r.id));
        if (!v)
            continue;
        DiagramBox->CenterOn(v->BoundsRect().center());
        DiagramBox->Select(v);
        SelectedObject = {this, v->Id()};
        return true;
    }
    return false;
}

// A read error becomes a message instead of leaving the method, so the reselect and the redraw
// still happen.
void TFrmDiagram::RefreshAllTables()
{
    try {
        RefreshColumns();
    } catch (const std::exception& e) {
        ui::ShowMessage(QStringLiteral("The columns could not be read: %1").arg(QString::fromUtf8(e.what())));
    }
    ReselectActiveSubmodel();
    DiagramBox->Redraw();
}

bool TFrmDiagram::PrintPreview() { return DiagramBox->PrintPreview(this); }

// Keeps the placement and routes from before the layout for a single undo. A failed layout leaves
// any earlier undo state as it was.
bool TFrmDiagram::AutoLayout()
{
    DiagramPlacement before;
    QString error;
    DiagramRoutes routes;
    if (!LayoutDiagram(DiagramBox, before, error, &routes)) {
        ui::ShowMessage(QStringLiteral("The diagram could not be laid out: %1.").arg(error));
        return false;
    }
    m_beforeLayout = before;
    m_routesBeforeLayout = routes;
    UndoLayoutAct->setEnabled(true);
    return true;
}

// There is only one level of undo; clearing the state makes a second undo do nothing.
void TFrmDiagram::UndoLayout()
{
    if (m_beforeLayout.isEmpty())
        return;
    ApplyPlacement(DiagramBox, m_beforeLayout, m_routesBeforeLayout);
    m_beforeLayout.clear();
    m_routesBeforeLayout.clear();
    UndoLayoutAct->setEnabled(false);
}

// Adds a box for each listed table the submodel does not yet show, then reconciles, lays out and
// saves. Boxes start in a row 40 apart: widths of 120 and 200 give left edges of 0, 160 and 400.
// It stops at the first failure, and boxes added before that stay.
bool TFrmDiagram::DrawTables(const QStringList& tables)
{
    if (!LocateSubmodel(name())) {
        ui::ShowMessage(QStringLiteral("Error, could not locate Submodel ") + name());
        return false;
    }
    QSet<QString> shown;
    for (const VertexRow& r : vertexRows())
        shown.insert(r.table);
    // Side by side for a start; the layout places them.
    qreal left = 0;
    for (const QString& table : tables) {
        // Skipping shown tables also skips duplicates in the list, because each added table joins
        // shown.
        if (shown.contains(table))
            continue;
        if (!catalogueOn(table))
            return false;
        TTableVertex* vertex = NewTableVertex({});
        restoreFilter();
        FitTableVertex(vertex);
        const QRectF bounds = vertex->BoundsRect();
        vertex->setBoundsRect(QRectF(QPointF(left, 0), bounds.size()));
        left += bounds.width() + 40;
        // A refused box is gone already; a refused row takes its box along.
        const bool added = DiagramBox->AddObject(vertex);
        if (!added || !AddVertexRecord(name(), table, VertexKindTable, vertex->Id())) {
            if (added)
                DiagramBox->RemoveObject(vertex);
            ui::ShowMessage(QStringLiteral("Table %1 could not be recorded in submodel %2.").arg(table, name()));
            return false;
        }
        shown.insert(table);
    }
    QString error;
    // Reconcile runs only after every box is on the canvas and recorded.
    if (!Reconcile(error)) {
        ui::ShowMessage(error);
        return false;
    }
    DiagramPlacement before;
    // This layout is not kept for undo: the placement from before it is discarded.
    if (!LayoutDiagram(DiagramBox, before, error)) {
        ui::ShowMessage(QStringLiteral("The diagram could not be laid out: %1.").arg(error));
        return false;
    }
    return SaveDiagram();
}

bool TFrmDiagram::ExportTo(const QString& fileName)
{
    QString error;
    // The format is chosen by the lower-cased suffix; any other suffix, or none, gives a PNG at
    // factor 1.0.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    bool ok = false;
    if (suffix == QLatin1String("svg"))
        ok = DiagramBox->ExportSvg(fileName, error);
    else if (suffix == QLatin1String("pdf"))
        ok = DiagramBox->ExportPdf(fileName, error);
    else
        ok = DiagramBox->ExportPng(fileName, 1.0, error);
    if (!ok)
        ui::ShowMessage(QStringLiteral("The diagram could not be exported to %1: %2").arg(fileName, error));
    return ok;
}

// ---------------------------------------------------------------- factory

IDiagramWindow* TFrmDiagramFactory::CreateDiagramWindow(QWidget* parent) { return new TFrmDiagram(parent); }

void InstallDiagramWindows()
{
    // The static factory lives for the whole program, so installing again passes the same pointer.
    static TFrmDiagramFactory factory;
    SetDiagramWindowFactory(&factory);
}
