/*
 * Builds the main window: the actions with their shortcuts, two tool bars, the menus, the status
 * bar and an MDI area for diagram windows. It also carries the commands that open a model, create,
 * open and delete submodels, handle tables and drive the active diagram. updateActions recomputes
 * which actions are enabled after each change of model, active window or window count.
 * updateStatus shows the open model from IbMasterDM->tibModell. Diagram windows come from
 * DiagramWindowFactory and are named after their submodel by addDiagramWindow. forgetGeometry
 * keeps each window's geometry by that name in m_windowPlaces when it closes. Submodel rows live
 * in IbMasterDM->Submodell, and windows are matched to them through SubmodelName().
 */
#include "Main.h"

#include "CloseVanished.h"
#include "HelpViewer.h"
#include "Pictures.h"
#include "catalogue/DMRelations.h"
#include "catalogue/FieldInfoFrm.h"
#include "catalogue/IndexInfoFrm.h"
#include "catalogue/InfoFrKeyFrm.h"
#include "catalogue/InfoPKeyFrm.h"
#include "diagrams/DGOverviewFrm.h"
#include "diagrams/DiagramFrm.h"
#include "diagrams/DiagramPictures.h"
#include "diagrams/SubModelPropFrm.h"
#include "platform/fb/FbConnection.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/IncrementalSearchEdit.h"
#include "repository/DMIbMaster.h"
#include "repository/MDLoginFrm.h"
#include "repository/ModelDocument.h"
#include "repository/UndoFrm.h"
#include "sqltools/CompareFrm.h"
#include "sqltools/FrmSnippets.h"
#include "sqltools/FrmSqlEdit.h"
#include "tabledesign/DatabaseDeletions.h"
#include "tabledesign/NewRelationFrm.h"
#include "platform/data/FieldAccess.h"
#include "schema/SchemaDocument.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Global pointer to the main window. The destructor clears it only when it still points to that
// window.
TfrmMain* frmMain = nullptr;

namespace {

const QString kRelationName = QStringLiteral("RDB$RELATION_NAME");
const QString kSubmodelName = QStringLiteral("SUBMODELLNAME");
// Used for a submodel's window when no remembered geometry is stored under its name.
const QSize kDiagramWindowSize(453, 364);

// Tooltip text for an action that stays disabled because the named part is not available.
QString notYet(const QString& what)
{
    return QStringLiteral("Needs %1, which is not part of this build yet.").arg(what);
}

} // namespace

// ---------------------------------------------------------------- building

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent), m_mdiArea(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Relvane"));
    setWindowIcon(pictures::AppIcon());
    m_mdiArea->setObjectName(QStringLiteral("MdiArea"));
    m_mdiArea->setBackground(QColor(0x8a, 0x94, 0x9e));
    // Activation cycles through the sub-windows in the order they were created.
    m_mdiArea->setActivationOrder(QMdiArea::CreationOrder);
    setCentralWidget(m_mdiArea);
    // The table shapes draw these beside the columns.
    Images = pictures::KeyMarkers();

    // Order matters here. The tool bars and menus take the actions made in buildActions, and
    // buildMenus and updateActions use CheckAll, CheckUsed, CheckUnused and the navigator buttons,
    // which must exist by then.
    buildActions();
    buildToolBars();
    buildNavigator();
    buildMenus();
    buildStatusBar();
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] { updateActions(); });
    resize(1180, 760);
    // Registers this window as the diagram host; the destructor undoes it if it is still the host.
    SetDiagramHost(this);
    updateActions();
    updateStatus();
}

TfrmMain::~TfrmMain()
{
    // The windows go while everything they report to is still there.
    disconnect(m_mdiArea, nullptr, this, nullptr);
    const QList<QMdiSubWindow*> subs = m_mdiArea->subWindowList();
    for (QMdiSubWindow* sub : subs) {
        // Also drops the sub-window's own connection to this window, the queued destroyed handler
        // from addDiagramWindow, so no updateActions is posted for a window that is gone.
        sub->disconnect(this);
        delete sub;
    }
    if (DiagramHost() == this)
        SetDiagramHost(nullptr);
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::buildActions()
{
    MainActions = new QObject(this);
    MainActions->setObjectName(QStringLiteral("MainActions"));
    // Each action is owned by MainActions and named for lookup. An action with keys gets a
    // window-wide shortcut. addAction puts it on the main window, so the shortcut works even
    // without a visible menu entry or button. A null handler means it is connected separately
    // below.
    auto make = [this](const char* name, const QString& text, const QIcon& icon, const QKeySequence& keys,
                       void (TfrmMain::*handler)()) {
        auto* a = new QAction(text, MainActions);
        a->setObjectName(QString::fromLatin1(name));
        a->setIcon(icon);
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        if (handler)
            connect(a, &QAction::triggered, this, handler);
        addAction(a);
        return a;
    };
    auto tool = [](pictures::Tool t) { return pictures::ToolIcon(t); };
    using T = pictures::Tool;
    OpenModellAct = make("OpenModellAct", QStringLiteral("&Open Model..."), tool(T::OpenModel),
                         QKeySequence(Qt::CTRL | Qt::Key_O), &TfrmMain::OpenModellActExecute);
    NewSubModell = make("NewSubModell", QStringLiteral("&New Submodel..."), tool(T::NewSubmodel),
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), &TfrmMain::NewSubModellExecute);
    OpenSubModel = make("OpenSubModel", QStringLiteral("Open &Submodel"), QIcon(),
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &TfrmMain::OpenSubModelExecute);
    DeleteSubModel = make("DeleteSubModel", QStringLiteral("&Delete Submodel"), tool(T::DeleteSubmodel), {},
                          &TfrmMain::DeleteSubModellBtnClick);
    // SaveAllFormsExecute returns bool, which the void handler pointer of make cannot take, so it
    // is connected through a lambda.
    SaveAllForms = make("SaveAllForms", QStringLiteral("Save &All Diagrams"), QIcon(),
                        QKeySequence(Qt::CTRL | Qt::Key_S), nullptr);
    connect(SaveAllForms, &QAction::triggered, this, [this] { SaveAllFormsExecute(); });
    CloseAllForms = make("CloseAllForms", QStringLiteral("&Close All Diagrams"), QIcon(),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W), &TfrmMain::CloseAllFormsExecute);
    DeleteRelationFromDataBase = make("DeleteRelationFromDataBase", QStringLiteral("&Drop Table"),
                                      tool(T::DeleteTable), {}, &TfrmMain::DeleteRelBtnClick);
    DeleteForeignKeyFromDataBase = make("DeleteForeignKeyFromDataBase", QStringLiteral("Drop Foreign Key"), QIcon(),
                                        {}, &TfrmMain::DeleteForeignKeyFromDataBaseExecute);
    UndoAct = make("UndoAct", QStringLiteral("&Undo Window..."), tool(T::Undo), QKeySequence(Qt::CTRL | Qt::Key_U),
                   nullptr);
    EditActorAct = make("EditActorAct", QStringLiteral("&Select and Move"), tool(T::EditActor), {},
                        &TfrmMain::EditActorBtnClick);
    PlaceTableAct = make("PlaceTableAct", QStringLiteral("&Place New Table"), tool(T::PlaceTable), {},
                         &TfrmMain::SpeedButton1Click);
    AddReferenceAct = make("AddReferenceAct", QStringLiteral("Add &Reference"), tool(T::AddReference), {},
                           &TfrmMain::AddReferenceActorBtnClick);
    ZoomAct = make("ZoomAct", QStringLiteral("&Zoom"), tool(T::Zoom), {}, &TfrmMain::SpeedButton3Click);
    OverviewAct = make("OverviewAct", QStringLiteral("&Overview"), tool(T::Overview), {},
                       &TfrmMain::ShowOverviewClick);
    OverviewAct->setCheckable(true);
    PrintPreviewAct = make("PrintPreviewAct", QStringLiteral("Print Pre&view..."), tool(T::PrintPreview), {},
                           nullptr);
    UpdateGraphicsAct = make("UpdateGraphicsAct", QStringLiteral("&Update from Database"), tool(T::Update),
                             QKeySequence(Qt::Key_F5), &TfrmMain::SpeedButton6Click);
    RedrawAct = make("RedrawAct", QStringLiteral("Re&draw"), tool(T::Redraw), QKeySequence(Qt::CTRL | Qt::Key_R),
                     &TfrmMain::SpeedButton2Click);
    TileAct = make("TileAct", QStringLiteral("&Tile"), tool(T::Tile), {}, &TfrmMain::WinTileClick);
    CascadeAct = make("CascadeAct", QStringLiteral("&Cas."), tool(T::Cascade), {}, &TfrmMain::WinCascadeClick);
    NewTableAct = make("NewTableAct", QStringLiteral("&New Table..."), tool(T::NewTable),
                       QKeySequence(Qt::CTRL | Qt::Key_T), &TfrmMain::NewRelBtnClick);
    LocateTableAct = make("LocateTableAct", QStringLiteral("&Locate Table"), QIcon(),
                          QKeySequence(Qt::CTRL | Qt::Key_L), nullptr);
    LocateSubmodelAct = make("LocateSubmodelAct", QStringLiteral("Locate Su&bmodel"), QIcon(),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), nullptr);
    FieldsInfoAct = make("FieldsInfoAct", QStringLiteral("&Fields..."), QIcon(),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), nullptr);
    IndexInfoAct = make("IndexInfoAct", QStringLiteral("&Indexes..."), QIcon(),
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), nullptr);
    PrimaryKeyInfoAct = make("PrimaryKeyInfoAct", QStringLiteral("&Primary Key..."), QIcon(),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), nullptr);
    ForeignKeyInfoAct = make("ForeignKeyInfoAct", QStringLiteral("F&oreign Keys..."), QIcon(),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K), nullptr);
    SqlEditorAct = make("SqlEditorAct", QStringLiteral("S&QL Editor..."), tool(T::SqlEditor),
                        QKeySequence(Qt::CTRL | Qt::Key_E), nullptr);
    SnippetsAct = make("SnippetsAct", QStringLiteral("&Snippets..."), tool(T::Snippets),
                       QKeySequence(Qt::CTRL | Qt::Key_J), nullptr);
    CompareSchemasAct = make("CompareSchemasAct", QStringLiteral("Co&mpare Schemas..."), QIcon(), {}, nullptr);
    DocumentModelAct = make("DocumentModelAct", QStringLiteral("&Document Model..."), QIcon(), {}, nullptr);
    // Uses the platform's standard help key sequence rather than a fixed one.
    HelpAct = make("HelpAct", QStringLiteral("&Contents"), tool(T::Help), QKeySequence::HelpContents, nullptr);
    AboutAct = make("AboutAct", QStringLiteral("&About Relvane"), QIcon(), {}, nullptr);
    ExitAct = make("ExitAct", QStringLiteral("E&xit"), QIcon(), QKeySequence(Qt::CTRL | Qt::Key_Q), nullptr);

    const QString info = QStringLiteral("Shows the current table's %1.");
    OpenModellAct->setStatusTip(QStringLiteral("Saves the diagrams, closes them and logs in to a model."));
    NewSubModell->setStatusTip(QStringLiteral("Creates a submodel of the open model and opens its diagram."));
    DeleteSubModel->setStatusTip(QStringLiteral("Deletes the current submodel with its diagram, after a question."));
    PrintPreviewAct->setStatusTip(QStringLiteral("Shows the active diagram as it will be printed."));
    connect(PrintPreviewAct, &QAction::triggered, this, [this] {
        if (auto* diagram = dynamic_cast<TFrmDiagram*>(ActiveDiagramWindow()))
            diagram->PrintPreview();
    });
    NewTableAct->setStatusTip(QStringLiteral("Designs a new table in the table dialog and creates it."));
    UndoAct->setStatusTip(QStringLiteral("Lists the recorded changes of this version; undoes them."));
    connect(UndoAct, &QAction::triggered, this, [] { ShowUndoWindow(); });
    FieldsInfoAct->setStatusTip(info.arg(QStringLiteral("columns")));
    IndexInfoAct->setStatusTip(info.arg(QStringLiteral("indexes")));
    PrimaryKeyInfoAct->setStatusTip(info.arg(QStringLiteral("primary key")));
    ForeignKeyInfoAct->setStatusTip(info.arg(QStringLiteral("foreign keys")));

    connect(FieldsInfoAct, &QAction::triggered, this, [] { ShowFieldsInfo(); });
    connect(IndexInfoAct, &QAction::triggered, this, [] { ShowIndexInfo(); });
    connect(PrimaryKeyInfoAct, &QAction::triggered, this, [] { ShowPrimaryKeyInfo(); });
    connect(ForeignKeyInfoAct, &QAction::triggered, this, [] { ShowForeignKeyInfo(); });
    connect(SqlEditorAct, &QAction::triggered, this, &TfrmMain::showSqlEditor);
    connect(SnippetsAct, &QAction::triggered, this, &TfrmMain::showSnippets);
    CompareSchemasAct->setStatusTip(QStringLiteral("Compares two schemas (the target, a version, a database, a script); "
                                                   "migrates the target."));
    connect(CompareSchemasAct, &QAction::triggered, this, [] { ShowCompareSchemas(); });
    DocumentModelAct->setStatusTip(QStringLiteral("Writes the target's data dictionary with the model's diagrams "
                                                  "into a folder: HTML pages to read in any browser."));
    connect(DocumentModelAct, &QAction::triggered, this, [this] { DocumentModelActExecute(); });
    connect(HelpAct, &QAction::triggered, this, [this] {
        // F1 in a diagram window opens the diagram window's page.
        QMdiSubWindow* sub = m_mdiArea->currentSubWindow();
        QWidget* focus = QApplication::focusWidget();
        // Uses the diagram window's page only when the focus lies inside the current sub-window,
        // and otherwise the main window's page. HelpKeyOf reads the helpFile property that
        // addDiagramWindow keeps.
        const bool inDiagram = sub && sub->widget() && focus && sub->isAncestorOf(focus);
        ShowHelp(HelpKeyOf(inDiagram ? sub->widget() : this));
    });
    connect(AboutAct, &QAction::triggered, this, &TfrmMain::showAbout);
    connect(ExitAct, &QAction::triggered, this, &QWidget::close);
}

void TfrmMain::buildToolBars()
{
    // With an empty caption the button shows only its icon. With a caption it shows the caption,
    // as text only when the action has no icon and beside the icon otherwise.
    auto button = [this](QToolBar* bar, const char* name, QAction* action, const QString& caption) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(action);
        b->setMinimumHeight(29);
        b->setAutoRaise(true);
        if (caption.isEmpty()) {
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        } else {
            b->setText(caption);
            b->setToolButtonStyle(action->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
        }
        // The button's own caption stays when the action changes.
        if (!caption.isEmpty())
            connect(action, &QAction::changed, b, [b, caption] { b->setText(caption); });
        bar->addWidget(b);
        return b;
    };
    MasterTools = new QToolBar(QStringLiteral("Model"), this);
    MasterTools->setObjectName(QStringLiteral("MasterTools"));
    MasterTools->setIconSize(QSize(22, 22));
    DiagramTools = new QToolBar(QStringLiteral("Diagram"), this);
    DiagramTools->setObjectName(QStringLiteral("DiagramTools"));
    DiagramTools->setIconSize(QSize(22, 22));
    // Both bars dock only at the top or bottom, and start at the top.
    for (QToolBar* bar : {MasterTools, DiagramTools}) {
        bar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
    }

    BtnOpenModel = button(MasterTools, "BtnOpenModel", OpenModellAct, {});
    NewSubModellBtn = button(MasterTools, "NewSubModellBtn", NewSubModell, {});
    SpeedButton4 = button(MasterTools, "SpeedButton4", DeleteSubModel, {});
    MasterTools->addSeparator();
    UndoButton = button(MasterTools, "UndoButton", UndoAct, QStringLiteral("Undo"));

    EditActorBtn = button(DiagramTools, "EditActorBtn", EditActorAct, {});
    SpeedButton1 = button(DiagramTools, "SpeedButton1", PlaceTableAct, {});
    AddReferenceActorBtn = button(DiagramTools, "AddReferenceActorBtn", AddReferenceAct, {});
    SpeedButton3 = button(DiagramTools, "SpeedButton3", ZoomAct, {});
    DiagramTools->addSeparator();
    ShowOverview = button(DiagramTools, "ShowOverview", OverviewAct, {});
    PrintPreviewBtn = button(DiagramTools, "PrintPreviewBtn", PrintPreviewAct, {});
    SpeedButton6 = button(DiagramTools, "SpeedButton6", UpdateGraphicsAct, {});
    SpeedButton2 = button(DiagramTools, "SpeedButton2", RedrawAct, QStringLiteral("R"));
    // Set again after button() so the Redraw button shows only its "R" caption, even though its
    // action has an icon.
    SpeedButton2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    DiagramTools->addSeparator();
    WinTile = button(DiagramTools, "WinTile", TileAct, QStringLiteral("Tile"));
    WinCascade = button(DiagramTools, "WinCascade", CascadeAct, QStringLiteral("Cas."));
}

void TfrmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    auto menu = [bar](const char* name, const QString& title) {
        QMenu* m = bar->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    QMenu* model = menu("ModelMenu", QStringLiteral("&Model"));
    model->addAction(OpenModellAct);
    model->addSeparator();
    model->addAction(NewSubModell);
    model->addAction(OpenSubModel);
    model->addAction(DeleteSubModel);
    model->addAction(LocateSubmodelAct);
    model->addSeparator();
    model->addAction(SaveAllForms);
    model->addAction(CloseAllForms);
    model->addSeparator();
    model->addAction(ExitAct);

    QMenu* table = menu("TableMenu", QStringLiteral("&Table"));
    table->addAction(NewTableAct);
    table->addAction(DeleteRelationFromDataBase);
    table->addAction(LocateTableAct);
    table->addSeparator();
    QMenu* show = table->addMenu(QStringLiteral("&Show"));
    show->setObjectName(QStringLiteral("ShowMenu"));
    // Each Show entry mirrors one radio button both ways: the radio's toggled signal sets the
    // entry's check, and triggering the entry clicks the radio. A radio captioned "All" gives the
    // entry "All tables".
    for (QRadioButton* radio : {CheckAll, CheckUsed, CheckUnused}) {
        QAction* a = show->addAction(QStringLiteral("%1 tables").arg(radio->text()));
        a->setObjectName(radio->objectName() + QStringLiteral("Act"));
        a->setCheckable(true);
        a->setChecked(radio->isChecked());
        connect(radio, &QRadioButton::toggled, a, &QAction::setChecked);
        connect(a, &QAction::triggered, radio, [radio] { radio->click(); });
    }
    table->addSeparator();
    table->addAction(FieldsInfoAct);
    table->addAction(IndexInfoAct);
    table->addAction(PrimaryKeyInfoAct);
    table->addAction(ForeignKeyInfoAct);
    table->addAction(DependenciesAct);

    QMenu* diagram = menu("DiagramMenu", QStringLiteral("&Diagram"));
    diagram->addAction(EditActorAct);
    diagram->addAction(PlaceTableAct);
    diagram->addAction(AddReferenceAct);
    diagram->addAction(ZoomAct);
    diagram->addSeparator();
    diagram->addAction(UpdateGraphicsAct);
    diagram->addAction(RedrawAct);
    diagram->addAction(OverviewAct);
    diagram->addAction(PrintPreviewAct);
    // Below these, the active diagram window's own commands with their keys.
    QAction* windowPart = diagram->addSeparator();
    windowPart->setObjectName(QStringLiteral("DiagramWindowPart"));
    // Rebuilt each time the menu opens. Everything after the separator is removed and the active
    // window's WindowActions are added. The separator is hidden when there are none, or when no
    // diagram window is active.
    connect(diagram, &QMenu::aboutToShow, this, [this, diagram, windowPart] {
        const QList<QAction*> all = diagram->actions();
        // Indexes run over the snapshot in all, so removing entries does not shift them.
        for (qsizetype i = all.indexOf(windowPart) + 1; i < all.size(); ++i)
            diagram->removeAction(all[i]);
        IDiagramWindow* active = ActiveDiagramWindow();
        const QList<QAction*> own = active ? active->WindowActions() : QList<QAction*>();
        windowPart->setVisible(!own.isEmpty());
        diagram->addActions(own);
    });

    QMenu* tools = menu("ToolsMenu", QStringLiteral("T&ools"));
    tools->addAction(SqlEditorAct);
    tools->addAction(SnippetsAct);
    tools->addAction(CompareSchemasAct);
    tools->addAction(DocumentModelAct);
    tools->addSeparator();
    tools->addAction(UndoAct);

    QMenu* window = menu("WindowMenu", QStringLiteral("&Window"));
    // Rebuilt on each opening: Tile and Cascade, the toggles for the panel and tool bars, then one
    // numbered, checkable entry per sub-window, such as "&1 ORDERS" and "&2 SALES". The current
    // window's entry is checked. Choosing an entry restores a minimised window before making it
    // active.
    connect(window, &QMenu::aboutToShow, this, [this, window] {
        window->clear();
        window->addAction(TileAct);
        window->addAction(CascadeAct);
        window->addSeparator();
        window->addAction(NavigatorPanel->toggleViewAction());
        window->addAction(MasterTools->toggleViewAction());
        window->addAction(DiagramTools->toggleViewAction());
        const QList<QMdiSubWindow*> subs = m_mdiArea->subWindowList();
        if (!subs.isEmpty())
            window->addSeparator();
        int n = 0;
        for (QMdiSubWindow* sub : subs) {
            QAction* a = window->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
            a->setCheckable(true);
            a->setChecked(sub == m_mdiArea->currentSubWindow());
            connect(a, &QAction::triggered, this, [this, sub] {
                if (sub->isMinimized())
                    sub->showNormal();
                m_mdiArea->setActiveSubWindow(sub);
            });
        }
    });
    // Filled when shown; the tool bars' actions are there from the start.
    window->addAction(TileAct);
    window->addAction(CascadeAct);

    QMenu* help = menu("HelpMenu", QStringLiteral("&Help"));
    help->addAction(HelpAct);
    help->addSeparator();
    help->addAction(AboutAct);
}

void TfrmMain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // Every label is a permanent widget, so temporary status tips do not hide it. Only the
    // database label stretches.
    auto label = [bar](const char* name, int stretch) {
        auto* l = new QLabel(bar);
        l->setObjectName(QString::fromLatin1(name));
        l->setContentsMargins(6, 0, 6, 0);
        bar->addPermanentWidget(l, stretch);
        return l;
    };
    StatusModel = label("StatusModel", 0);
    StatusVersion = label("StatusVersion", 0);
    StatusUser = label("StatusUser", 0);
    StatusDatabase = label("StatusDatabase", 1);
    StatusDatabase->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

// ---------------------------------------------------------------- state

void TfrmMain::ModelOpened()
{
    data::TDataSet* model = IbMasterDM->tibModell;
    // -1 stands for no model id when the model dataset is closed or empty.
    m_openModellId = model->Active() && !model->IsEmpty()
        ? data::Int(model, "MODELLID")
        : -1;
    // The radio buttons follow the catalogue's current filter. A filtered list with FUsedOnly set
    // checks Used, any other filtered list checks Unused, and an unfiltered list checks All.
    if (RelationsDM->Relations->Filtered())
        (RelationsDM->FUsedOnly ? CheckUsed : CheckUnused)->setChecked(true);
    else
        CheckAll->setChecked(true);
    updateActions();
    updateStatus();
}

void TfrmMain::updateActions()
{
    // Three levels of enabling: actions that need an open model, actions that also need a diagram
    // window factory, and tools that need an active diagram window. Tile and Cascade need only
    // some sub-window. Print preview also needs the active window to be a TFrmDiagram.
    const bool open = ModelIsOpen();
    const bool windows = DiagramWindowFactory() != nullptr;
    const bool diagram = ActiveDiagramWindow() != nullptr;
    for (QAction* a : {NewSubModell, DeleteSubModel, SaveAllForms, CloseAllForms, NewTableAct, UndoAct,
                       DeleteRelationFromDataBase, DeleteForeignKeyFromDataBase, LocateTableAct, LocateSubmodelAct,
                       FieldsInfoAct, IndexInfoAct, PrimaryKeyInfoAct, ForeignKeyInfoAct, DependenciesAct, SqlEditorAct, SnippetsAct,
                       CompareSchemasAct, DocumentModelAct})
        a->setEnabled(open);
    OpenSubModel->setEnabled(open && windows);
    // Without a factory the tooltip says why Open Submodel stays disabled; with a factory the
    // tooltip is cleared.
    OpenSubModel->setToolTip(windows ? QString() : notYet(QStringLiteral("the diagram window")));
    OverviewAct->setEnabled(open && windows);
    for (QAction* a : {EditActorAct, PlaceTableAct, AddReferenceAct, ZoomAct, UpdateGraphicsAct, RedrawAct})
        a->setEnabled(open && diagram);
    TileAct->setEnabled(!m_mdiArea->subWindowList().isEmpty());
    CascadeAct->setEnabled(TileAct->isEnabled());
    PrintPreviewAct->setEnabled(open && dynamic_cast<TFrmDiagram*>(ActiveDiagramWindow()) != nullptr);
    for (QWidget* w : {static_cast<QWidget*>(NewSubMBtn), static_cast<QWidget*>(DeleteSubModellBtn),
                       static_cast<QWidget*>(DeleteRelBtn), static_cast<QWidget*>(LocateRelation),
                       static_cast<QWidget*>(LocateSubModell), static_cast<QWidget*>(CheckAll),
                       static_cast<QWidget*>(CheckUsed), static_cast<QWidget*>(CheckUnused)})
        w->setEnabled(open);
    // The navigator's New button follows the New Table action.
    NewRelBtn->setEnabled(NewTableAct->isEnabled());
}

void TfrmMain::updateStatus()
{
    if (!ModelIsOpen()) {
        StatusModel->setText(QStringLiteral("No model open"));
        StatusVersion->clear();
        StatusUser->clear();
        StatusDatabase->clear();
        setWindowTitle(QStringLiteral("Relvane"));
        return;
    }
    data::TDataSet* model = IbMasterDM->tibModell;
    StatusModel->setText(QStringLiteral("Model: %1").arg(data::Str(model, "MODELLNAME")));
    StatusVersion->setText(QStringLiteral("Version %1 / %2").arg(data::Str(model, "VERSION"), data::Str(model, "REVISION")));
    // CurrentRights below 5 adds " (read only)" after the user name.
    StatusUser->setText(QStringLiteral("User: %1%2").arg(
        CurrentUser, CurrentRights < 5 ? QStringLiteral(" (read only)") : QString()));
    const QString server = data::Str(model, "SERVER");
    const QString path = data::Str(model, "DBPATH");
    // A server "db1" with path "/data/m.fdb" gives "db1:/data/m.fdb"; an empty server shows the
    // path alone.
    StatusDatabase->setText(QStringLiteral("Database: %1").arg(server.isEmpty() ? path : server + QLatin1Char(':') + path));
    setWindowTitle(QStringLiteral("Relvane - %1").arg(data::Str(model, "MODELLNAME")));
}

// ---------------------------------------------------------------- diagram windows

QList<IDiagramWindow*> TfrmMain::DiagramWindows() const
{
    // Lists sub-windows in creation order and skips those whose widget is not a diagram window.
    QList<IDiagramWindow*> list;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* w = dynamic_cast<IDiagramWindow*>(sub->widget()))
            list << w;
    return list;
}

IDiagramWindow* TfrmMain::ActiveDiagramWindow() const
{
    QMdiSubWindow* sub = m_mdiArea->currentSubWindow();
    return sub ? dynamic_cast<IDiagramWindow*>(sub->widget()) : nullptr;
}

// Returns the first window whose SubmodelName() equals the name exactly, or null.
IDiagramWindow* TfrmMain::FindDiagramWindow(const QString& submodel) const
{
    for (IDiagramWindow* w : DiagramWindows())
        if (w->SubmodelName() == submodel)
            return w;
    return nullptr;
}

QMdiSubWindow* TfrmMain::addDiagramWindow(IDiagramWindow* window, const QString& name)
{
    QWidget* widget = window->Window();
    // Named after its submodel; its help page keeps the name the window had.
    if (widget->property("helpFile").toString().isEmpty() && !widget->objectName().isEmpty())
        widget->setProperty("helpFile", widget->objectName());
    // The submodel name becomes the widget's object name and title, and the sub-window gets the
    // name plus "Window".
    widget->setObjectName(name);
    widget->setWindowTitle(name);
    QMdiSubWindow* sub = m_mdiArea->addSubWindow(widget);
    sub->setObjectName(name + QStringLiteral("Window"));
    sub->setWindowIcon(pictures::ToolIcon(pictures::Tool::NewSubmodel));
    // A submodel reopened in this session gets back the geometry stored when its window closed.
    // Otherwise the window gets the default size.
    const auto place = m_windowPlaces.constFind(name);
    if (place != m_windowPlaces.constEnd())
        sub->setGeometry(*place);
    else
        sub->resize(kDiagramWindowSize);
    // Queued: while the sub-window is being destroyed the area still lists it, half gone.
    connect(sub, &QObject::destroyed, this, [this] { updateActions(); }, Qt::QueuedConnection);
    return sub;
}

void TfrmMain::forgetGeometry(QMdiSubWindow* sub)
{
    // A minimised or maximised window stores its normal geometry, so reopening brings back its
    // restored size, not the icon or full-area rectangle.
    if (auto* w = dynamic_cast<IDiagramWindow*>(sub->widget()))
        m_windowPlaces.insert(w->SubmodelName(), sub->isMinimized() || sub->isMaximized() ? sub->normalGeometry()
                                                                                          : sub->geometry());
}

// Does nothing when no diagram window is active, so the tool handlers need no check of their own.
void TfrmMain::withActiveDiagram(const std::function<void(IDiagramWindow*)>& step)
{
    if (IDiagramWindow* w = ActiveDiagramWindow())
        step(w);
}

// ---------------------------------------------------------------- model and submodels

void TfrmMain::OpenModellActExecute()
{
    // Over a copy: saving must not meet a list that changes under it.
    const QList<IDiagramWindow*> windows = DiagramWindows();
    // The first failed save stops the whole command before any window is closed.
    for (IDiagramWindow* w : windows)
        if (!w->SaveDiagram()) {
            // The window said why its save failed; here is what that means for the model.
            ui::ShowMessage(QStringLiteral(
                "Open Model stopped: the diagram of submodel %1 is not saved, and opening a model closes every "
                "diagram window.\n\nMend what kept it from being saved and choose Open Model again; or, to give "
                "up its changes since the last save, close the diagram windows with Close All Diagrams first.")
                                .arg(w->SubmodelName()));
            return;
        }
    // With everything saved, the windows are closed, and each close saves again. The model is then
    // marked closed before the login, so a cancelled login leaves m_openModellId at -1.
    CloseAllFormsExecute();
    m_openModellId = -1;
    updateActions();
    updateStatus();
    if (ShowModelLogin()) {
        // The catalogues are opened only while the relations query is not active yet.
        if (!RelationsDM->Relations->Active())
            IbMasterDM->OpenAllCatalogues();
        ModelOpened();
    }
}

void TfrmMain::NewSubModellExecute()
{
    if (!ModelIsOpen())
        return;
    data::TSqlQuery* submodels = IbMasterDM->Submodell;
    // Insert puts the query into insert mode before the dialog opens. The dialog names the new row
    // and refuses OK for an empty, too long or taken name.
    submodels->Insert();
    bool confirmed = false;
    {
        // Scoped so the dialog is destroyed before the row is posted or cancelled.
        TFrmSubmodelPrp dialog(this);
        confirmed = dialog.exec() == QDialog::Accepted;
    }
    if (!confirmed) {
        submodels->Cancel();
        // SubmodelInserting is cleared on every way out after Insert: cancel, failed post and
        // success.
        SubmodelInserting = false;
        return;
    }
    // The row first: a window must never stand for a submodel that is not stored.
    try {
        submodels->Post();
    } catch (const std::exception& e) {
        submodels->Cancel();
        SubmodelInserting = false;
        ui::ShowMessage(QStringLiteral("Could not create the submodel:\n\n%1").arg(QString::fromUtf8(e.what())));
        return;
    }
    SubmodelInserting = false;
    // The name is read from the row that was just posted.
    const QString name = data::CurrentStr(submodels, kSubmodelName);
    IDiagramWindowFactory* factory = DiagramWindowFactory();
    // Without a factory, the row stays stored but no window opens.
    if (!factory)
        return;
    IDiagramWindow* window = factory->CreateDiagramWindow(m_mdiArea);
    QMdiSubWindow* sub = addDiagramWindow(window, name);
    // The new submodel's diagram has nothing stored yet, so the window is shown without
    // LoadDiagram.
    window->Window()->show();
    sub->show();
    m_mdiArea->setActiveSubWindow(sub);
    updateActions();
}

void TfrmMain::OpenSubModelExecute()
{
    data::TSqlQuery* submodels = IbMasterDM->Submodell;
    if (!submodels->Active() || submodels->IsEmpty())
        return;
    const QString name = data::CurrentStr(submodels, kSubmodelName);
    // An open window for this submodel is brought forward. Otherwise a new one is created and its
    // stored diagram loaded.
    IDiagramWindow* window = FindDiagramWindow(name);
    if (window) {
        // The widget's parent is the QMdiSubWindow that addSubWindow created for it.
        auto* sub = qobject_cast<QMdiSubWindow*>(window->Window()->parentWidget());
        if (sub) {
            if (sub->isMinimized())
                sub->showNormal();
            sub->show();
            m_mdiArea->setActiveSubWindow(sub);
            sub->raise();
        }
    } else {
        IDiagramWindowFactory* factory = DiagramWindowFactory();
        if (!factory)
            return;
        // Another window maximised: the new one opens maximised too, as the area shows one
        // window at a time then.
        const QMdiSubWindow* active = m_mdiArea->activeSubWindow();
        const bool maximised = active && active->isMaximized();
        window = factory->CreateDiagramWindow(m_mdiArea);
        QMdiSubWindow* sub = addDiagramWindow(window, name);
        window->Window()->show();
        window->LoadDiagram();
        // Opened for the first time it has the size of a new diagram window; Fit shows
        // the whole drawing.
        if (maximised)
            sub->showMaximized();
        else
            sub->show();
        m_mdiArea->setActiveSubWindow(sub);
    }
    // The overview is re-attached to the window now current, found or new, and is reactivated only
    // while it is visible.
    if (FrmDGoverview) {
        FrmDGoverview->Deactivate();
        FrmDGoverview->Attach(window->OverviewTarget());
        if (FrmDGoverview->isVisible())
            FrmDGoverview->Activate();
    }
    // Both paths end with the window on UseUserActor and the actions updated.
    window->UseUserActor();
    updateActions();
}

void TfrmMain::DeleteSubModellBtnClick()
{
    data::TSqlQuery* submodels = IbMasterDM->Submodell;
    if (!ModelIsOpen() || !submodels->Active() || submodels->IsEmpty())
        return;
    const QString name = data::CurrentStr(submodels, kSubmodelName);
    // One click must not take a diagram's layout work: ask, No by default. The vertex
    // query holds the current submodel's rows, one per table drawn.
    data::TSqlQuery* vertices = IbMasterDM->ModellVertices;
    // Gives the count for the confirm text, for example 1 gives "draws 1 table" and 3 gives "draws
    // 3 tables". A closed vertex query counts as none.
    const int tables = vertices->Active() ? vertices->RecordCount() : 0;
    const QString drawn = tables == 0 ? QStringLiteral("draws no tables")
                        : tables == 1 ? QStringLiteral("draws 1 table")
                                      : QStringLiteral("draws %1 tables").arg(tables);
    if (!ui::Confirm(QStringLiteral("Delete the submodel %1?\n\nIts diagram %2; the diagram and its layout are "
                                    "deleted with it. The tables stay in the database.")
                         .arg(name, drawn)))
        return;
    // When the delete fails or is refused, no window is closed.
    if (!DeleteSubmodel(m_openModellId, name))
        return;
    // Finds the window of the deleted submodel by its row no longer being found. That search moves
    // the submodel query, so the reselect runs after it.
    CloseVanishedDiagram(m_mdiArea);
    ReselectActiveSubmodel();
    updateActions();
}

bool TfrmMain::SaveAllFormsExecute()
{
    bool all = true;
    // Calls SaveDiagram before the &&, so every window saves even after one fails. The result is
    // false if any save failed.
    for (IDiagramWindow* w : DiagramWindows())
        all = w->SaveDiagram() && all;
    return all;
}

void TfrmMain::DocumentModelActExecute()
{
    // A site goes into a folder of its own: an existing one, or one still to be made.
    const QString folder = ui::ChooseFolder(this, QStringLiteral("DocumentFolderDialog"),
                                            QStringLiteral("Folder for the Data Dictionary"), QDir::currentPath());
    if (folder.isEmpty())
        return;
    QString report;
    // The returned bool is not needed: the report text covers both outcomes.
    DocumentModel(folder, report);
    ui::ShowMessage(report);
}

bool TfrmMain::DocumentModel(const QString& folder, QString& report)
{
    const QString model = data::Str(IbMasterDM->tibModell, "MODELLNAME");
    QString error;
    // Without a model, the report ends with "No model is open." Otherwise a folder check failure
    // passes on the check's own error text.
    if (!ModelIsOpen() || !ddl::CheckDictionaryFolder(folder, error)) {
        report = QStringLiteral("The data dictionary was not written.\n\n%1")
                     .arg(ModelIsOpen() ? error : QStringLiteral("No model is open."));
        return false;
    }
    // The pictures come from the stored diagrams: what the open windows show is stored first.
    if (!SaveAllFormsExecute()) {
        report = QStringLiteral("The data dictionary was not written: a diagram could not be saved.");
        return false;
    }
    repository::ModelSource source;
    source.target = IbMasterDM->DefaultDatabase;
    source.repositoryConnection = IbMasterDM->IBModellConnection;
    source.repositoryTransaction = IbMasterDM->IbModellTransaction;
    source.modelId = m_openModellId;
    // The wait cursor covers the whole documentation run, from reading the sources to writing the
    // files.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Adapts DrawStoredDiagrams to the callback that repository::DocumentModel takes, passing the
    // schema by address.
    const auto draw = [](const QList<repository::StoredSubmodel>& stored, const ddl::Schema& schema,
                         QStringList& problems) { return DrawStoredDiagrams(stored, problems, &schema); };
    const repository::ModelDocumentResult result = repository::DocumentModel(source, model, folder, draw);
    QApplication::restoreOverrideCursor();
    if (!result.ok) {
        report = QStringLiteral("The data dictionary of the model %1 was not written.\n\n%2").arg(model, result.error);
        return false;
    }
    // The report gives the absolute folder, the number of files written and the number of
    // findings. The problems met while drawing are added one per line.
    report = QStringLiteral("The data dictionary of the model %1 is in %2 (%3 files); open index.html there.\n\n"
                            "The checks page lists %4 findings.")
                 .arg(model, QDir(folder).absolutePath())
                 .arg(result.written.files)
                 .arg(result.written.findings);
    if (!result.problems.isEmpty())
        report += QStringLiteral("\n\n") + result.problems.join(QLatin1Char('\n'));
    return true;
}

void TfrmMain::CloseAllFormsExecute()
{
    // Only diagram windows are closed; any other sub-window stays open.
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!dynamic_cast<IDiagramWindow*>(sub->widget()))
            continue;
        // The geometry is stored before the close, so reopening the submodel finds it.
        forgetGeometry(sub);
        // Its close saves the diagram; it is destroyed whatever the close did.
        sub->close();
        delete sub;
    }
    // The overview is detached from the deleted windows and deactivated.
    if (FrmDGoverview) {
        FrmDGoverview->Deactivate();
        FrmDGoverview->Attach(nullptr);
    }
    updateActions();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Saves every diagram, then accepts the close even when a save failed.
    SaveAllFormsExecute();
    event->accept();
}

// ---------------------------------------------------------------- tables

void TfrmMain::CheckAllClick()
{
    // Does nothing for a button that is not checked, so only the newly chosen filter is applied.
    if (CheckAll->isChecked())
        RelationsDM->ShowAllRelations();
}

void TfrmMain::CheckUsedClick()
{
    if (CheckUsed->isChecked())
        RelationsDM->ShowUsedRelations();
}

void TfrmMain::CheckUnusedClick()
{
    if (CheckUnused->isChecked())
        RelationsDM->ShowUnusedRelations();
}

void TfrmMain::NewRelBtnClick()
{
    if (!ModelIsOpen())
        return;
    QString table;
    {
        CataloguePositionsKept positions;
        // NewTableAction returning -1 ends the command. Otherwise table holds the new table's
        // name.
        if (NewTableAction(table) == -1)
            return;
        positions.Dismiss(); // the navigator goes to the new table instead
    }
    // Refreshed so the grid contains the new table.
    RelationsDM->Relations->Refresh();
    // The grid moves to the new table; "used" hides it, as no diagram shows it yet.
    if (!LocateRelation->search(table) && !CheckAll->isChecked()) {
        CheckAll->setChecked(true);
        CheckAllClick();
        LocateRelation->search(table);
    }
    LocateRelation->setText(table);
}

void TfrmMain::DeleteRelBtnClick() { DeleteRelationFromDataBaseExecute(); }

void TfrmMain::DeleteRelationFromDataBaseExecute()
{
    // Acts on the catalogue's current table. The leading :: calls the free function of the same
    // name, not this member.
    const QString table = data::CurrentStr(RelationsDM->Relations, kRelationName);
    if (ModelIsOpen() && !table.isEmpty())
        ::DeleteRelationFromDataBase(table);
}

void TfrmMain::DeleteForeignKeyFromDataBaseExecute()
{
    const QString table = data::CurrentStr(RelationsDM->Relations, kRelationName);
    // The constraint is the current row of RelationConstraints. Nothing happens when either name
    // is empty.
    const QString constraint = data::CurrentStr(RelationsDM->RelationConstraints, QStringLiteral("RDB$CONSTRAINT_NAME"));
    if (ModelIsOpen() && !table.isEmpty() && !constraint.isEmpty())
        ::DeleteForeignKeyFromDataBase(table, constraint);
}

// ---------------------------------------------------------------- diagram tools

void TfrmMain::EditActorBtnClick()
{
    withActiveDiagram([](IDiagramWindow* w) { w->UseEditActor(); });
}

void TfrmMain::SpeedButton1Click()
{
    // Like the other tool handlers, it sets the mode only on the active diagram window.
    withActiveDiagram([](IDiagramWindow* w) { w->SetMode(PlaceTableMode); });
}

void TfrmMain::AddReferenceActorBtnClick()
{
    withActiveDiagram([](IDiagramWindow* w) { w->SetMode(AddReferenceMode); });
}

void TfrmMain::SpeedButton3Click()
{
    withActiveDiagram([](IDiagramWindow* w) { w->SetMode(ZoomMode); });
}

void TfrmMain::ShowOverviewClick()
{
    if (!FrmDGoverview)
        return;
    // Toggles the overview, and the action's check follows its visibility. Shown with no active
    // diagram window, it is made visible but left unattached.
    const bool show = !FrmDGoverview->isVisible();
    FrmDGoverview->setVisible(show);
    OverviewAct->setChecked(show);
    if (!show) {
        FrmDGoverview->Deactivate();
    } else if (IDiagramWindow* w = ActiveDiagramWindow()) {
        FrmDGoverview->Attach(w->OverviewTarget());
        FrmDGoverview->Activate();
    }
}

void TfrmMain::SpeedButton6Click()
{
    withActiveDiagram([](IDiagramWindow* w) { w->UpdateGraphics(); });
}

void TfrmMain::SpeedButton2Click()
{
    withActiveDiagram([](IDiagramWindow* w) { w->RepaintDiagram(); });
}

void TfrmMain::arrange(bool oneAboveTheOther)
{
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (sub->isVisible() && !sub->isMinimized())
            shown << sub;
    if (shown.isEmpty())
        return;
    // Splits the viewport among the visible, non-minimised windows in creation order: in rows for
    // Tile, in columns for Cascade. With height 100 and three windows, the tops are 0, 33 and 66
    // and the heights 33, 33 and 34, so the last window takes the remainder and no gap is left.
    const QRect area = m_mdiArea->viewport()->rect();
    const int n = static_cast<int>(shown.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = shown[i];
        // A maximised window is restored first so the new geometry takes effect.
        if (sub->isMaximized())
            sub->showNormal();
        if (oneAboveTheOther) {
            const int top = area.height() * i / n;
            sub->setGeometry(0, top, area.width(), area.height() * (i + 1) / n - top);
        } else {
            const int left = area.width() * i / n;
            sub->setGeometry(left, 0, area.width() * (i + 1) / n - left, area.height());
        }
    }
}

void TfrmMain::WinTileClick() { arrange(true); }

void TfrmMain::WinCascadeClick() { arrange(false); }

// ---------------------------------------------------------------- tools

void TfrmMain::showSqlEditor() { ReviewScript(nullptr); }

void TfrmMain::showSnippets()
{
    const QString text = ShowSnippets();
    // Empty text means no snippet was chosen, so the editor is not opened.
    if (text.isEmpty())
        return;
    // The snippet is handed to the script editor as a list of lines.
    QStringList lines = text.split(QLatin1Char('\n'));
    ReviewScript(&lines);
}

void TfrmMain::showAbout()
{
    // The two placeholders take the application's version and the Qt version in use at run time.
    ui::ShowMessage(QStringLiteral("Relvane %1\n\nSchema design for Firebird databases: models and their versions, "
                                   "diagrams of submodels, tables designed in dialogs and every change recorded "
                                   "with its undo.\n\nQt %2")
                        .arg(QApplication::applicationVersion(), QString::fromLatin1(qVersion())));
}
