/*
 * Builds the main window's navigator dock, which holds a submodel list and a table list, and gives
 * the table list its own drag of a table name. buildNavigator puts two group boxes into a vertical
 * splitter inside a dock widget. Each box holds an incremental search edit and a read-only
 * one-column grid on the same data source, plus New and Delete buttons whose enabled state and
 * tool tip follow their actions through NavigatorButton. The table grid is a TRelationsGrid: a
 * left press records the row's name, and a move past the platform's drag distance turns it into a
 * copy drag. The Locate actions show the dock and put the focus in the matching search field.
 */
#include "Navigator.h"

#include "Main.h"
#include "catalogue/DMRelations.h"
#include "platform/ui/Drag.h"
#include "platform/widgets/IncrementalSearchEdit.h"
#include "platform/data/FieldAccess.h"
#include "repository/DMIbMaster.h"
#include "repository/WindowCalls.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QDrag>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

// ---------------------------------------------------------------- the table list

const char* const TRelationsGrid::TableMimeType = "application/x-relvane-table";

TRelationsGrid::TRelationsGrid(QWidget* parent) : widgets::DBGrid(parent) {}

void TRelationsGrid::mousePressEvent(QMouseEvent* event)
{
    // Cleared on every press, so a right press or a press on empty space leaves nothing for
    // mouseMoveEvent to drag.
    m_pressedTable.clear();
    if (event->button() == Qt::LeftButton) {
        // Kept in widget coordinates so that mouseMoveEvent can measure how far the mouse has
        // moved since the press.
        m_pressAt = event->position().toPoint();
        const QModelIndex index = indexAt(m_pressAt);
        // Column 0 of the pressed row is read whichever cell was hit, so a press anywhere on the
        // row picks the same name.
        if (index.isValid())
            m_pressedTable = model()->index(index.row(), 0).data().toString();
    }
    // Called after the name is recorded so that selection and the current row still change as
    // usual on the press.
    widgets::DBGrid::mousePressEvent(event);
}

void TRelationsGrid::mouseMoveEvent(QMouseEvent* event)
{
    // Not at once: only after the platform's drag distance.
    if (!(event->buttons() & Qt::LeftButton) || m_pressedTable.isEmpty()
        || (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance()) {
        // Moves without the left button, after a press on no row, or within the distance go to the
        // grid's own handling. With a start distance of 10, a move of 4 right and 5 down has a
        // Manhattan length of 9 and stays here; 6 right and 5 down makes 11 and starts the drag.
        widgets::DBGrid::mouseMoveEvent(event);
        return;
    }
    auto* mime = new QMimeData;
    mime->setText(m_pressedTable);
    // The name goes out twice: as plain text for any target that takes text, and as UTF-8 under
    // TableMimeType so a target can tell a table drag from ordinary text.
    mime->setData(QString::fromLatin1(TableMimeType), m_pressedTable.toUtf8());
    // QDrag takes ownership of the mime data given to it; the drag itself is parented to the grid.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // Cleared before the drag runs, so further moves do not start a second drag until the next
    // left press.
    m_pressedTable.clear();
    ui::RunDrag(drag, Qt::CopyAction);
}

// ---------------------------------------------------------------- the navigator

namespace {

// Takes a grid that is already constructed so the caller can pass a subclass such as
// TRelationsGrid; the grid is returned so the submodel grid can be created and assigned in one
// expression.
widgets::DBGrid* NavigatorGrid(QWidget* parent, widgets::DBGrid* g, const char* name, data::TDataSource* source,
                               const char* field, const char* title, int width)
{
    g->setParent(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setDataSource(source);
    g->setColumns({widgets::GridColumn::Text(QString::fromLatin1(field), QString::fromLatin1(title), width, true)});
    g->setReadOnly(true);
    g->setRowSelect(true);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    // The row height follows the font: a 16-pixel font height gives 22-pixel rows.
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    // The only column stretches to fill the grid's width.
    g->horizontalHeader()->setStretchLastSection(true);
    g->setAlternatingRowColors(true);
    g->setShowGrid(false);
    return g;
}

// Search edits are given the same data source and field as the grid beside them in buildNavigator.
widgets::IncrementalSearchEdit* NavigatorSearch(QWidget* parent, const char* name, data::TDataSource* source,
                                                const char* field, const QString& hint)
{
    auto* e = new widgets::IncrementalSearchEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDataSource(source);
    e->setSearchField(QString::fromLatin1(field));
    e->setPlaceholderText(hint);
    return e;
}

// A button that follows its action's state and tool tip.
QPushButton* NavigatorButton(QWidget* parent, const char* name, const QString& caption, QAction* action)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // With auto-default off, the button never becomes the default button that Enter would press.
    b->setAutoDefault(false);
    // With a null action the button is plain and its state is left alone.
    if (action) {
        b->setToolTip(action->toolTip());
        // Connected with the button as context object, so the connection goes away with the
        // button; each change of the action copies its enabled state and tool tip again.
        QObject::connect(action, &QAction::changed, b, [b, action] {
            b->setEnabled(action->isEnabled());
            b->setToolTip(action->toolTip());
        });
    }
    return b;
}

// What uses the current table: the table list's popup and the Table menu.
QAction* TableDependenciesAction(QObject* parent)
{
    auto* action = new QAction(QStringLiteral("&Dependencies..."), parent);
    action->setObjectName(QStringLiteral("DependenciesAct"));
    action->setStatusTip(QStringLiteral("Shows what uses the current table and what it uses."));
    QObject::connect(action, &QAction::triggered, parent, [] {
        // The name is read from the current row when the action fires, not when it is built; with
        // no current row the name is empty and nothing is shown.
        const QString table = data::Str(RelationsDM->Relations, "RDB$RELATION_NAME");
        if (!table.isEmpty())
            Windows().ShowDependencies(ddl::ObjectKind::Table, table);
    });
    return action;
}

} // namespace

void TfrmMain::buildNavigator()
{
    NavigatorPanel = new QDockWidget(QStringLiteral("Navigator"), this);
    NavigatorPanel->setObjectName(QStringLiteral("NavigatorPanel"));
    NavigatorPanel->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    NavigatorPanel->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable
                                | QDockWidget::DockWidgetFloatable);
    // The splitter is given the dock as parent at once; setWidget later makes it the dock's
    // content.
    Splitter1 = new QSplitter(Qt::Vertical, NavigatorPanel);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Neither list can be dragged down to zero height.
    Splitter1->setChildrenCollapsible(false);

    SubModPanel = new QGroupBox(QStringLiteral("Submodels"), Splitter1);
    SubModPanel->setObjectName(QStringLiteral("SubModPanel"));
    LocateSubModell = NavigatorSearch(SubModPanel, "LocateSubModell", IbMasterDM->SubmodellSrc, "SUBMODELLNAME",
                             QStringLiteral("Locate submodel"));
    SubModellGrid = NavigatorGrid(SubModPanel, new widgets::DBGrid, "SubModellGrid", IbMasterDM->SubmodellSrc,
                         "SUBMODELLNAME", "Submodel", 40);
    NewSubMBtn = NavigatorButton(SubModPanel, "NewSubMBtn", QStringLiteral("New"), NewSubModell);
    DeleteSubModellBtn = NavigatorButton(SubModPanel, "DeleteSubModellBtn", QStringLiteral("Delete"), DeleteSubModel);
    connect(NewSubMBtn, &QPushButton::clicked, this, &TfrmMain::NewSubModellExecute);
    connect(DeleteSubModellBtn, &QPushButton::clicked, this, &TfrmMain::DeleteSubModellBtnClick);
    // A double-click or Enter.
    connect(SubModellGrid, &QAbstractItemView::activated, this, [this] {
        // Activation opens the submodel only while OpenSubModel is enabled, so it keeps the same
        // rule as the menu command.
        if (OpenSubModel->isEnabled())
            OpenSubModelExecute();
    });
    auto* subLayout = new QVBoxLayout(SubModPanel);
    subLayout->addWidget(LocateSubModell);
    subLayout->addWidget(SubModellGrid, 1);
    auto* subButtons = new QHBoxLayout;
    subButtons->addWidget(NewSubMBtn);
    subButtons->addWidget(DeleteSubModellBtn);
    subLayout->addLayout(subButtons);

    RelationsPanel = new QGroupBox(QStringLiteral("Tables"), Splitter1);
    RelationsPanel->setObjectName(QStringLiteral("RelationsPanel"));
    LocateRelation = NavigatorSearch(RelationsPanel, "LocateRelation", RelationsDM->RelationsSrc, "RDB$RELATION_NAME",
                            QStringLiteral("Locate table"));
    CheckAll = new QRadioButton(QStringLiteral("all"), RelationsPanel);
    CheckAll->setObjectName(QStringLiteral("CheckAll"));
    CheckUsed = new QRadioButton(QStringLiteral("used"), RelationsPanel);
    CheckUsed->setObjectName(QStringLiteral("CheckUsed"));
    CheckUnused = new QRadioButton(QStringLiteral("unused"), RelationsPanel);
    CheckUnused->setObjectName(QStringLiteral("CheckUnused"));
    // The three radio buttons share RelationsPanel as parent, so Qt's auto-exclusive grouping lets
    // only one of them be checked at a time.
    CheckAll->setChecked(true);
    CheckUsed->setToolTip(QStringLiteral("Tables drawn in the current submodel"));
    CheckUnused->setToolTip(QStringLiteral("Tables not drawn in the current submodel"));
    // These handlers are connected to clicked rather than toggled, so setChecked above calls none
    // of them; only user clicks do.
    connect(CheckAll, &QRadioButton::clicked, this, &TfrmMain::CheckAllClick);
    connect(CheckUsed, &QRadioButton::clicked, this, &TfrmMain::CheckUsedClick);
    connect(CheckUnused, &QRadioButton::clicked, this, &TfrmMain::CheckUnusedClick);
    // Created without a parent; NavigatorGrid gives it RelationsPanel.
    RelationsGrid = new TRelationsGrid;
    NavigatorGrid(RelationsPanel, RelationsGrid, "RelationsGrid", RelationsDM->RelationsSrc, "RDB$RELATION_NAME", "Table", 31);
    RelationsGrid->setDragEnabled(false); // dragging is the grid's own, after the drag distance
    DependenciesAct = TableDependenciesAction(this);
    RelationsGrid->addAction(DependenciesAct);
    // A right click shows the grid's own actions as the popup, here only Dependencies.
    RelationsGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    NewRelBtn = NavigatorButton(RelationsPanel, "NewRelBtn", QStringLiteral("New"), NewTableAct);
    DeleteRelBtn = NavigatorButton(RelationsPanel, "DeleteRelBtn", QStringLiteral("Delete"), DeleteRelationFromDataBase);
    // This replaces the tip copied from the action. A later change of DeleteRelationFromDataBase
    // sets the action's tip again through the connection made in NavigatorButton.
    DeleteRelBtn->setToolTip(QStringLiteral("Drops the selected table from the database"));
    connect(NewRelBtn, &QPushButton::clicked, this, &TfrmMain::NewRelBtnClick);
    connect(DeleteRelBtn, &QPushButton::clicked, this, &TfrmMain::DeleteRelBtnClick);
    auto* relLayout = new QVBoxLayout(RelationsPanel);
    relLayout->addWidget(LocateRelation);
    auto* filters = new QHBoxLayout;
    filters->addWidget(CheckAll);
    filters->addWidget(CheckUsed);
    filters->addWidget(CheckUnused);
    filters->addStretch();
    relLayout->addLayout(filters);
    relLayout->addWidget(RelationsGrid, 1);
    auto* relButtons = new QHBoxLayout;
    relButtons->addWidget(NewRelBtn);
    relButtons->addWidget(DeleteRelBtn);
    relLayout->addLayout(relButtons);

    Splitter1->addWidget(SubModPanel);
    Splitter1->addWidget(RelationsPanel);
    // The stretch factors share any extra height 1 to 3 when the dock is resized. setSizes only
    // sets the starting heights of 220 and 480.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 3);
    Splitter1->setSizes({220, 480});
    NavigatorPanel->setWidget(Splitter1);
    NavigatorPanel->setMinimumWidth(220);
    addDockWidget(Qt::LeftDockWidgetArea, NavigatorPanel);
    // The starting width is 260, above the 220 minimum set on the dock.
    resizeDocks({NavigatorPanel}, {260}, Qt::Horizontal);

    connect(LocateTableAct, &QAction::triggered, this, [this] {
        // The dock is closable, so it is shown again in case it was closed.
        NavigatorPanel->show();
        LocateRelation->setFocus();
        // The old search text is selected so that typing replaces it.
        LocateRelation->selectAll();
    });
    connect(LocateSubmodelAct, &QAction::triggered, this, [this] {
        NavigatorPanel->show();
        LocateSubModell->setFocus();
        LocateSubModell->selectAll();
    });
}
