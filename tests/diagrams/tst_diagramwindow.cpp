// The diagram window on real databases, inside the real main window: tables dropped
// in from the navigator, a reference drawn with the mouse (kept only when its key
// is in the target), the popup items finding their table from the box's own row,
// reconciliation after changes made outside the program, and the stored diagram.
#include "../mainwindow/Shop.h"
#include "../repository/Pilot.h"
#include "DemoSession.h"
#include "DiagramMouse.h"
#include "mainwindow/Startup.h"
#include "platform/ui/Application.h"
#include "platform/ui/Process.h"
#include "repository/ChangeProtocol.h"
#include "repository/RunAndRecord.h"
#include "repository/AppSettings.h"
#include "repository/DemoDatabase.h"

#include "diagrams/DGOverviewFrm.h"
#include "diagrams/DiagramFrm.h"
#include "diagrams/DiagramRecords.h"
#include "diagrams/TableShapes.h"
#include "platform/diagram/DiagramActors.h"
#include "platform/diagram/DiagramBox.h"
#include "platform/diagram/OverviewBox.h"

#include "repository/MDLoginFrm.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolBar>
#include <QPushButton>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

using namespace testsupport;

namespace {

// A real foreign key, created the way the foreign key dialog's action would run it
// (script connection, target refreshed), or nothing.
struct KeyMaker {
    // The three kinds match the rows of drawingAReference: a real key, a cancelled dialog, and a
    // name with no key behind it.
    enum Kind { Create, Cancel, NameOnly } kind = Create;
    // The default name is the constraint the test looks for in the target and in MODELLEDGES.
    QString name = QStringLiteral("FK_LONER_PARENT");
    // Each call records the parent it was asked for; the test expects a single call for PARENT.
    QStringList parents;
    // Returns the key's name when a key exists, or an empty string as a cancelled dialog would.
    QString operator()(const QString& parent)
    {
        parents << parent;
        if (kind == Cancel)
            return {};
        if (kind == NameOnly)
            return name; // answers a name but created nothing
        // The child is whatever table the navigator stands on at the time of the call; since the
        // key is expected with LONER as its source, the window must have moved the navigator to
        // the source box's table first.
        const QString child = RelationsDM->Relations->FieldByName(QStringLiteral("RDB$RELATION_NAME"))->AsString();
        // The key ties the child's ID column to the parent's ID.
        const QStringList script{QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 FOREIGN KEY (ID) REFERENCES %3 (ID);")
                                     .arg(child, name, parent)};
        // RunScript returns 0 on success; the target is closed and the catalogue reopened so that
        // later lookups see the new constraint, and any failure comes back as an empty name.
        return IbMasterDM->RunScript(&script, {.closeTarget = true, .reopenCatalogue = true}) == 0 ? name : QString();
    }
};

} // namespace

class TestDiagramWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void dropsAcceptOnlyTheNavigatorsTable();
    void drawingAReference_data();
    void drawingAReference();
    void popupItemsTakeTheBoxsOwnTable();
    void reconcilesChangesMadeOutside();
    void storedDiagramReopensIdentical();
    void overviewUnbindsFromADestroyedWindow();
    void droppedTableLeavesEverySubmodel();
    void demoByMouse();
    void demoOpensDrawnAndAsksBeforeDeleting();
    void keysAndMouse();

private:
    // Most slots work on a submodel named D.
    TFrmDiagram* openD(Shop& shop) { return openNew(shop, QStringLiteral("D")); }
    TFrmDiagram* openNew(Shop& shop, const QString& submodel);
    // The factory belongs to the test object and is installed before each window is opened, so
    // OpenSubModel builds TFrmDiagram windows.
    TFrmDiagramFactory m_factory;
};

void TestDiagramWindow::initTestCase()
{
    RegisterTableShapes();
    CreateTableStyleLibrary(KeyMarkerImages());
}

void TestDiagramWindow::cleanupTestCase() { DestroyTableStyleLibrary(); }

void TestDiagramWindow::init()
{
    // DiagramActions and SelectedObject are global; drawingAReference puts a lambda that refers to
    // a local KeyMaker into DiagramActions, so it must not reach the next slot, and a selection
    // from an earlier window would point at a dead picture.
    DiagramActions() = {};
    TFrmDiagram::SelectedObject.clear();
}

// A new submodel, opened in a real diagram window.
TFrmDiagram* TestDiagramWindow::openNew(Shop& shop, const QString& submodel)
{
    SetDiagramWindowFactory(&m_factory);
    // The submodel row is inserted straight into the repository, so the dataset has to be
    // refreshed before Locate can find it.
    shop.repo(QStringLiteral("INSERT INTO SUBMODELL (MODELLID, SUBMODELLNAME) VALUES (%1, '%2')").arg(shop.model).arg(submodel));
    IbMasterDM->Submodell->Refresh();
    // Returns nullptr when the row cannot be found; callers check with QVERIFY.
    if (!IbMasterDM->Submodell->Locate(QStringLiteral("SUBMODELLNAME"), submodel))
        return nullptr;
    // OpenSubModel opens whichever submodel the dataset stands on, which is the one just located.
    shop.main->OpenSubModel->trigger();
    auto* w = dynamic_cast<TFrmDiagram*>(shop.main->FindDiagramWindow(submodel));
    if (w) {
        // Fixed window sizes and scale 100 keep the view positions that ViewPointOf computes the
        // same from run to run.
        shop.main->resize(1400, 900);
        w->parentWidget()->resize(900, 600);
        w->DiagramBox->setScale(100);
        // The edit actor makes clicks select objects instead of drawing.
        w->UseEditActor();
    }
    return w;
}

// Lines that run through a box other than their own two, named "SOURCE>TARGET@BOX".
static QStringList linesThroughBoxes(TFrmDiagram* w)
{
    // Collects each line that passes through a box other than its own two ends.
    QStringList crossings;
    const auto title = [](dc::TDCVertex* v) { return v->StyleItem(QStringLiteral("Felder"))->text; };
    for (dc::TDCEdge* e : w->DiagramBox->Edges()) {
        const QPolygonF points = e->Points();
        for (dc::TDCVertex* v : w->DiagramBox->Vertices()) {
            if (v == e->Source() || v == e->Target())
                continue;
            // Each box is shrunk by one unit on every side, so a line that only grazes or ends on
            // a border does not count.
            const QRectF inside = v->BoundsRect().adjusted(1, 1, -1, -1);
            bool through = false;
            // Each segment is sampled about every 2 units: a 100-long segment gets a step of 1/50
            // = 0.02, and a segment shorter than 2 gets a step of 1, so only its two ends are
            // tested.
            for (qsizetype i = 1; i < points.size() && !through; ++i) {
                const QLineF run(points[i - 1], points[i]);
                for (qreal t = 0; t <= 1 && !through; t += 1 / std::max<qreal>(1, run.length() / 2))
                    through = inside.contains(run.pointAt(t));
            }
            if (through)
                crossings << title(e->Source()) + QLatin1Char('>') + title(e->Target()) + QLatin1Char('@') + title(v);
        }
    }
    return crossings;
}

void TestDiagramWindow::dropsAcceptOnlyTheNavigatorsTable()
{
    Shop shop;
    TFrmDiagram* w = openD(shop);
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("D"));
    bool accept = true;
    // A drag from the submodel grid is refused, and a drop from it adds nothing.
    w->DiagramBoxDragOver(shop.main->SubModellGrid, {100, 100}, accept);
    QVERIFY(!accept);
    w->DiagramBoxDragDrop(shop.main->SubModellGrid, {100, 100}, QStringLiteral("PARENT"));
    QCOMPARE(w->DiagramBox->Vertices().size(), 0);

    // The navigator stands on CHILD; the dragged table is PARENT, and PARENT comes in.
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("CHILD")));
    // Drags from the relations grid are accepted.
    w->DiagramBoxDragOver(shop.main->RelationsGrid, {100, 100}, accept);
    QVERIFY(accept);
    // The dropped name decides the table, not the navigator's current row.
    w->DiagramBoxDragDrop(shop.main->RelationsGrid, {200, 150}, QStringLiteral("PARENT"));
    QCOMPARE(w->DiagramBox->Vertices().size(), 1);
    QString table;
    // The vertex row shares its id with the box.
    QVERIFY(FindVertexRecord(QStringLiteral("D"), w->DiagramBox->Vertices().first()->Id(), table));
    QCOMPARE(table, QStringLiteral("PARENT"));
    // The same table again: the row is refused and the second box goes.
    w->DiagramBoxDragDrop(shop.main->RelationsGrid, {500, 150}, QStringLiteral("PARENT"));
    // The refused row means no second box and no second vertex row.
    QCOMPARE(w->DiagramBox->Vertices().size(), 1);
    QCOMPARE(shop.repoCount(QStringLiteral("SELECT COUNT(*) FROM MODELLVERTICES WHERE SUBMODELLNAME = 'D'")), 1);
    // Saved at once.
    QCOMPARE(shop.repoCount(QStringLiteral("SELECT COUNT(*) FROM SUBMODELL WHERE SUBMODELLNAME = 'D' AND DIAGRAM IS NOT NULL")), 1);
}

void TestDiagramWindow::drawingAReference_data()
{
    // kind selects the KeyMaker behaviour; kept says whether the key, its edge row and its line
    // should all survive.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("kept");
    QTest::newRow("created") << int(KeyMaker::Create) << true;
    QTest::newRow("cancelled") << int(KeyMaker::Cancel) << false;
    QTest::newRow("name without a key") << int(KeyMaker::NameOnly) << false;
}

void TestDiagramWindow::drawingAReference()
{
    QFETCH(int, kind);
    QFETCH(bool, kept);
    Shop shop;
    TFrmDiagram* w = openD(shop);
    QVERIFY(w);
    // The two boxes are far apart, so the drag's start and end fall on different boxes.
    w->DiagramBoxDragDrop(shop.main->RelationsGrid, {150, 150}, QStringLiteral("PARENT"));
    w->DiagramBoxDragDrop(shop.main->RelationsGrid, {500, 350}, QStringLiteral("LONER"));
    QCOMPARE(w->DiagramBox->Vertices().size(), 2);

    KeyMaker maker;
    maker.kind = KeyMaker::Kind(kind);
    // The lambda captures maker by reference; init clears DiagramActions before the next slot,
    // after maker is gone.
    DiagramActions().AddForeignKey = [&maker](const QString& parent) { return maker(parent); };
    w->SetMode(AddReferenceMode);
    // In AddReferenceMode the box uses the add-edge actor.
    QCOMPARE(w->DiagramBox->Actor(), w->DCAddEdgeActor);

    // From the child's box to the parent's, by mouse.
    DragFromTo(w, QStringLiteral("LONER"), QStringLiteral("PARENT"));

    QCOMPARE(maker.parents, QStringList{QStringLiteral("PARENT")});
    // After the drag the box is back on the edit actor, while the window stays in
    // AddReferenceMode.
    QCOMPARE(w->DiagramBox->Actor(), w->DCEditActor);
    QCOMPARE(w->Mode(), int(AddReferenceMode));
    const int keys = shop.targetCount(QStringLiteral(
        "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = 'FK_LONER_PARENT'"));
    const int rows = shop.repoCount(QStringLiteral(
        "SELECT COUNT(*) FROM MODELLEDGES WHERE SUBMODELLNAME = 'D' AND EDGENAME = 'FK_LONER_PARENT' AND "
        "SOURCE_RELATION = 'LONER' AND TARGET_RELATION = 'PARENT' AND EDGETYPE = 1"));
    // Key, edge row and line are all there or all absent; with NameOnly, the window checks the
    // name against the target, finds no key and warns.
    QCOMPARE(keys, kept ? 1 : 0);
    QCOMPARE(rows, kept ? 1 : 0);
    QCOMPARE(w->DiagramBox->Edges().size(), kept ? 1 : 0);
    if (kind == KeyMaker::NameOnly)
        QVERIFY(shop.prompts.messages.join(QLatin1Char('\n')).contains(QStringLiteral("is not in the database")));
    if (kept) {
        QString name;
        QVERIFY(FindEdgeRecord(QStringLiteral("D"), w->DiagramBox->Edges().first()->Id(), name));
        QCOMPARE(name, QStringLiteral("FK_LONER_PARENT"));
        // Saved at once with its edge.
        QByteArray stored;
        // The drawing is saved at once, and the stored bytes decode to 3 objects: two boxes and
        // the new edge.
        QVERIFY(ReadStoredDiagram(QStringLiteral("D"), stored));
        dc::TDCDiagramDocument doc;
        QString reason;
        QVERIFY(dc::DecodeDiagram(stored, doc, reason));
        QCOMPARE(int(doc.objects.size()), 3);
    }
}

void TestDiagramWindow::popupItemsTakeTheBoxsOwnTable()
{
    Shop shop;
    TFrmDiagram* w = openD(shop);
    QVERIFY(w);
    w->DiagramBoxDragDrop(shop.main->RelationsGrid, {150, 150}, QStringLiteral("PARENT"));
    w->DiagramBoxDragDrop(shop.main->RelationsGrid, {500, 350}, QStringLiteral("LONER"));
    QMenu* shown = nullptr;
    // ShowPopup is replaced so no menu runs modally; the test only records which menu the click
    // chose.
    w->ShowPopup = [&shown](QMenu* menu, const QPoint&) { shown = menu; };

    // The navigator lists only unused tables and stands on CHILD; a right click alone
    // on LONER's box must make "Delete from Database" drop LONER, nothing else.
    RelationsDM->ShowUnusedRelations();
    // The navigator stands on CHILD, a table other than the one clicked.
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("CHILD")));
    QTest::mouseClick(w->DiagramBox->viewport(), Qt::RightButton, {}, ViewPointOf(w, QStringLiteral("LONER")));
    // A right click on a box chooses the vertex popup.
    QCOMPARE(shown, w->VertexPopUp);
    QStringList items;
    for (QAction* a : w->VertexPopUp->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, (QStringList{"Fields", "Indexes", "Primary Key", "Foreign Keys", "Dependencies", "-",
                                 "Delete from Submodel", "Delete from Database"}));
    // Three Yes answers are queued for the questions the database drop asks.
    shop.prompts.confirmAnswers = {true, true, true};
    w->DeletefromDatabase1->trigger();
    // LONER is gone from the target while CHILD is untouched, so the action took its table from
    // the box's own row and not from the navigator.
    QCOMPARE(shop.targetCount(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'LONER'")), 0);
    QCOMPARE(shop.targetCount(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CHILD'")), 1);
    QCOMPARE(w->DiagramBox->Vertices().size(), 1);
    // The selection is cleared because its object no longer exists.
    QVERIFY(!TFrmDiagram::SelectedObject.get());

    // "Delete from Submodel" on the last box: row and box go, the table stays.
    QTest::mouseClick(w->DiagramBox->viewport(), Qt::RightButton, {}, ViewPointOf(w, QStringLiteral("PARENT")));
    // The right click makes PARENT the box that Delete1 acts on.
    w->Delete1->trigger();
    QCOMPARE(w->DiagramBox->Vertices().size(), 0);
    QCOMPARE(shop.repoCount(QStringLiteral("SELECT COUNT(*) FROM MODELLVERTICES WHERE SUBMODELLNAME = 'D'")), 0);
    // Only the box and its row go; the table stays in the target.
    QCOMPARE(shop.targetCount(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PARENT'")), 1);
}

void TestDiagramWindow::reconcilesChangesMadeOutside()
{
    Shop shop;
    TFrmDiagram* w = openD(shop);
    QVERIFY(w);
    // Boxes land at x = 150, 400 and 650 because each drop adds to the vertex count.
    for (const char* t : {"PARENT", "CHILD", "LONER"})
        w->DiagramBoxDragDrop(shop.main->RelationsGrid, {150.0 + 250 * w->DiagramBox->Vertices().size(), 200},
                              QLatin1String(t));
    QCOMPARE(w->DiagramBox->Vertices().size(), 3);
    // The existing key is drawn by the update only.
    QCOMPARE(w->DiagramBox->Edges().size(), 0);
    // The first update draws FK_CHILD_PARENT and reports one change; the second finds nothing more
    // to do.
    w->UpdateGraphics();
    QCOMPARE(w->DiagramBox->Edges().size(), 1);
    QCOMPARE(w->LastUpdateChanges.size(), 1);
    w->UpdateGraphics();
    QCOMPARE(w->LastUpdateChanges, QStringList());
    QCOMPARE(w->DiagramBox->Edges().size(), 1);

    // Outside the program: the key is dropped, another added, the loner dropped.
    auto run = [](const QString& sql) {
        // Each statement runs with the target closed and the catalogue reopened, so the next
        // update sees the change.
        const QStringList script{sql};
        QCOMPARE(IbMasterDM->RunScript(&script, {.closeTarget = true, .reopenCatalogue = true}), 0);
    };
    // The key is dropped, a self-reference added and LONER dropped, all outside the window.
    run(QStringLiteral("ALTER TABLE CHILD DROP CONSTRAINT FK_CHILD_PARENT;"));
    run(QStringLiteral("ALTER TABLE CHILD ADD CONSTRAINT FK_CHILD_SELF FOREIGN KEY (PARENT_ID) REFERENCES CHILD (ID);"));
    run(QStringLiteral("DROP TABLE LONER;"));
    // One update removes LONER's box and rows, removes the old line and draws the self-reference
    // as a loop, with repository rows to match.
    w->UpdateGraphics();
    QCOMPARE(w->DiagramBox->Vertices().size(), 2);
    QCOMPARE(w->DiagramBox->Edges().size(), 1);
    QVERIFY(w->DiagramBox->Edges().first()->IsLoop());
    QCOMPARE(shop.repoCount(QStringLiteral("SELECT COUNT(*) FROM MODELLEDGES WHERE SUBMODELLNAME = 'D'")), 1);
    QCOMPARE(shop.repoCount(QStringLiteral("SELECT COUNT(*) FROM MODELLEDGES WHERE SUBMODELLNAME = 'D' AND EDGENAME = 'FK_CHILD_SELF'")), 1);
    QCOMPARE(shop.repoCount(QStringLiteral("SELECT COUNT(*) FROM MODELLVERTICES WHERE SUBMODELLNAME = 'D'")), 2);
    // The active window's submodel is current again.
    QCOMPARE(shop.currentSubmodel(), QStringLiteral("D"));
    w->UpdateGraphics();
    QCOMPARE(w->LastUpdateChanges, QStringList());

    // Columns changed outside: the box shows the database's columns, in its order and
    // with their marks, and grows to them; Update says what it changed.
    auto* parent = dynamic_cast<dc::TDCVertex*>(w->DiagramBox->Vertices().first());
    // The lookup starts from the first box and moves to the box titled PARENT once it is found.
    for (dc::TDCVertex* v : w->DiagramBox->Vertices())
        if (v->StyleItem(QStringLiteral("Felder"))->text.trimmed() == QLatin1String("PARENT"))
            parent = v;
    const QRectF before = parent->BoundsRect();
    // The columns change in name, count, width of name and order, all outside the program.
    run(QStringLiteral("ALTER TABLE PARENT DROP NAME;"));
    run(QStringLiteral("ALTER TABLE PARENT ADD A_RATHER_LONG_NAME_FOR_THE_BOX VARCHAR(10) NOT NULL;"));
    run(QStringLiteral("ALTER TABLE PARENT ADD NOTE VARCHAR(10);"));
    run(QStringLiteral("ALTER TABLE PARENT ALTER NOTE POSITION 2;"));
    shop.prompts.messages.clear();
    w->UpdateGraphics();
    // The Felder entries follow the database order after the move of NOTE to position 2.
    QCOMPARE(parent->StyleItem(QStringLiteral("Felder"))->data,
             (QStringList{QStringLiteral("ID=0"), QStringLiteral("NOTE=-1"),
                          QStringLiteral("A_RATHER_LONG_NAME_FOR_THE_BOX=1")}));
    // The box grows to fit the long column name and to at least the size of its list contents.
    QVERIFY(parent->BoundsRect().width() > before.width());
    const QSizeF content = parent->ListContentSize(QStringLiteral("Felder"));
    QVERIFY(parent->BoundsRect().width() >= content.width() && parent->BoundsRect().height() >= content.height());
    QCOMPARE(w->LastUpdateChanges, QStringList{QStringLiteral("Brought the columns of PARENT up to date")});
    // A screenshot is written only when the screenshot environment variable names a folder.
    if (const QString shots = qEnvironmentVariable("RELVANE_SCREENSHOTS"); !shots.isEmpty()) {
        w->FitToWindow();
        QCoreApplication::processEvents();
        QVERIFY(w->grab().save(QDir(shots).filePath(QStringLiteral("diagram-after-outside-change.png"))));
    }
    // The update reports its change in a single message naming the submodel and the count of
    // changed tables.
    QCOMPARE(shop.prompts.messages,
             QStringList{QStringLiteral("Submodel D was brought up to date (1 table changed):\n\n"
                                        "Brought the columns of PARENT up to date")});
    // Stored and opened again after another change: the opened picture is current too.
    QVERIFY(w->SaveDiagram());
    // NOTE is dropped after the save, so the stored picture is out of date until it is loaded.
    run(QStringLiteral("ALTER TABLE PARENT DROP NOTE;"));
    w->DiagramBox->Clear();
    // Loading brings the columns up to date straight away, so the following update finds nothing
    // to mend.
    w->LoadDiagram();
    for (dc::TDCVertex* v : w->DiagramBox->Vertices())
        if (v->StyleItem(QStringLiteral("Felder"))->text.trimmed() == QLatin1String("PARENT"))
            QCOMPARE(v->StyleItem(QStringLiteral("Felder"))->data,
                     (QStringList{QStringLiteral("ID=0"), QStringLiteral("A_RATHER_LONG_NAME_FOR_THE_BOX=1")}));
    w->UpdateGraphics();
    QCOMPARE(w->LastUpdateChanges, QStringList());

    // A change the program runs and records, and its undo: the open picture follows at once.
    const auto parentColumns = [&] {
        // Returns the PARENT box's Felder data, or an empty list when there is no such box.
        for (dc::TDCVertex* v : w->DiagramBox->Vertices())
            if (v->StyleItem(QStringLiteral("Felder"))->text.trimmed() == QLatin1String("PARENT"))
                return v->StyleItem(QStringLiteral("Felder"))->data;
        return QStringList();
    };
    // RunAndRecord runs the ALTER, keeps the DROP as its undo and records the change description;
    // the open picture shows FOLLOWED as soon as it returns.
    const RunAndRecordResult made =
        RunAndRecord({QStringLiteral("ALTER TABLE PARENT ADD FOLLOWED INTEGER;")}, QStringLiteral("ALTER TABLE PARENT DROP FOLLOWED;"),
                     ChangeDescription{ActionCode::AddField, QStringLiteral("PARENT"), QStringLiteral("FOLLOWED")},
                     {.run = {.closeTarget = true, .reopenCatalogue = true}});
    QCOMPARE(made.outcome, RunOutcome::Recorded);
    QVERIFY(parentColumns().contains(QStringLiteral("FOLLOWED=-1")));
    // The recorded change is found in ModellChangen under the field's name.
    QVERIFY(IbMasterDM->ModellChangen->Locate(QStringLiteral("FIELDREL"), QStringLiteral("FOLLOWED")));
    // Undo returns 0, and the column leaves the open picture at once.
    QCOMPARE(IbMasterDM->Undo(UndoCurrent, false), 0);
    QVERIFY(!parentColumns().join(QLatin1Char(' ')).contains(QStringLiteral("FOLLOWED")));
}

void TestDiagramWindow::storedDiagramReopensIdentical()
{
    Shop shop;
    TFrmDiagram* w = openD(shop);
    QVERIFY(w);
    w->DiagramBoxDragDrop(shop.main->RelationsGrid, {150, 150}, QStringLiteral("PARENT"));
    w->DiagramBoxDragDrop(shop.main->RelationsGrid, {500, 350}, QStringLiteral("CHILD"));
    // The update draws the key, so the document compared below includes an edge.
    w->UpdateGraphics();
    // Closing saves and only minimises.
    w->parentWidget()->close();
    // After close the window is still found, since closing only minimises it.
    QVERIFY(shop.main->FindDiagramWindow(QStringLiteral("D")));
    // The snapshot is taken after the close, that is after the save it made.
    const dc::TDCDiagramDocument before = w->DiagramBox->Document();
    // CloseAllForms destroys the window, so reopening has to build the picture from the stored
    // diagram.
    shop.main->CloseAllForms->trigger();
    QVERIFY(!shop.main->FindDiagramWindow(QStringLiteral("D")));
    QVERIFY(IbMasterDM->Submodell->Locate(QStringLiteral("SUBMODELLNAME"), QStringLiteral("D")));
    shop.main->OpenSubModel->trigger();
    auto* again = dynamic_cast<TFrmDiagram*>(shop.main->FindDiagramWindow(QStringLiteral("D")));
    QVERIFY(again);
    const dc::TDCDiagramDocument after = again->DiagramBox->Document();
    QCOMPARE(after.objects.size(), before.objects.size());
    // Objects are compared in order by id, class name, rectangle and points.
    for (size_t i = 0; i < before.objects.size(); ++i) {
        QCOMPARE(after.objects[i].id, before.objects[i].id);
        QCOMPARE(after.objects[i].className, before.objects[i].className);
        QCOMPARE(after.objects[i].rect, before.objects[i].rect);
        QCOMPARE(after.objects[i].points, before.objects[i].points);
    }
}

void TestDiagramWindow::overviewUnbindsFromADestroyedWindow()
{
    Shop shop;
    TFrmDGoverview overview;
    // The global overview pointer is set before the window opens, so the new window binds the
    // overview.
    FrmDGoverview = &overview;
    TFrmDiagram* w = openD(shop);
    QVERIFY(w);
    QCOMPARE(overview.DCOverviewBox->Diagram(), w->DiagramBox);
    overview.show();
    overview.Activate();
    QVERIFY(overview.DCOverviewBox->Active());
    // Deleting the subwindow destroys w; the overview must drop its diagram and go inactive rather
    // than keep a dangling pointer.
    delete w->parentWidget();
    QVERIFY(!overview.DCOverviewBox->Diagram());
    QVERIFY(!overview.IsActive());
    // The overview lives on the stack, so the global pointer is cleared before it goes out of
    // scope.
    FrmDGoverview = nullptr;
}

// Dropping a table from one window takes its boxes, vertex rows and edge rows out of
// every submodel: open windows (D, E) and closed ones (S1, S2, S3).
void TestDiagramWindow::droppedTableLeavesEverySubmodel()
{
    Shop shop;
    TFrmDiagram* d = openD(shop);
    TFrmDiagram* e = openNew(shop, QStringLiteral("E"));
    QVERIFY(d && e);
    for (TFrmDiagram* w : {d, e}) {
        w->DiagramBoxDragDrop(shop.main->RelationsGrid, {150, 150}, QStringLiteral("PARENT"));
        w->DiagramBoxDragDrop(shop.main->RelationsGrid, {500, 350}, QStringLiteral("CHILD"));
        // Each update draws the key between PARENT and CHILD in its window.
        w->UpdateGraphics();
        QCOMPARE(w->DiagramBox->Edges().size(), 1);
    }
    // CHILD has vertex rows in five submodels (D, E and the three closed ones); the four edge rows
    // are D's and E's lines plus two in closed submodels.
    QCOMPARE(shop.repoCount(QStringLiteral("SELECT COUNT(*) FROM MODELLVERTICES WHERE RELATION_NAME = 'CHILD'")), 5);
    QCOMPARE(shop.repoCount(QStringLiteral("SELECT COUNT(*) FROM MODELLEDGES")), 4);

    // The popup is stubbed, so the right click only selects CHILD's box.
    d->ShowPopup = [](QMenu*, const QPoint&) {};
    QTest::mouseClick(d->DiagramBox->viewport(), Qt::RightButton, {}, ViewPointOf(d, QStringLiteral("CHILD")));
    shop.prompts.confirmAnswers = {true, true, true};
    d->DeletefromDatabase1->trigger();
    // The table is gone from the target, every vertex row and edge row naming CHILD is gone, and
    // PARENT keeps its 4 rows.
    QCOMPARE(shop.targetCount(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CHILD'")), 0);
    QCOMPARE(shop.repoCount(QStringLiteral("SELECT COUNT(*) FROM MODELLVERTICES WHERE RELATION_NAME = 'CHILD'")), 0);
    QCOMPARE(shop.repoCount(QStringLiteral("SELECT COUNT(*) FROM MODELLEDGES")), 0);
    QCOMPARE(shop.repoCount(QStringLiteral("SELECT COUNT(*) FROM MODELLVERTICES WHERE RELATION_NAME = 'PARENT'")), 4);
    // Both open windows have lost the CHILD box and its line, and each remaining box still maps to
    // PARENT.
    for (TFrmDiagram* w : {d, e}) {
        QCOMPARE(w->DiagramBox->Vertices().size(), 1);
        QVERIFY(w->DiagramBox->Edges().isEmpty());
        QString table;
        QVERIFY(FindVertexRecord(w->objectName(), w->DiagramBox->Vertices().first()->Id(), table));
        QCOMPARE(table, QStringLiteral("PARENT"));
        // Nothing left for the update to mend.
        w->UpdateGraphics();
        QCOMPARE(w->LastUpdateChanges, QStringList());
    }
}

// A fresh demo, logged in through the login dialog: all its tables dropped into a new
// submodel, the references drawn by the update, and the pictures.
void TestDiagramWindow::demoByMouse()
{
    // The scripted prompts stay installed for the whole test; DemoSession supplies a fresh demo
    // repository.
    ui::ScriptedPrompts prompts;
    DemoSession demo;
    SetDiagramWindowFactory(&m_factory);
    {
        // The pilot answers modal dialogs by object name: the login, and the submodel properties,
        // where it types Everything and presses OK.
        ModalPilot pilot;
        pilot.on(QStringLiteral("FrmLoginMD"), DemoSession::LogIn);
        pilot.on(QStringLiteral("FrmSubmodelPrp"), [](QWidget* w) {
            QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("DBEdit1")), QStringLiteral("Everything"));
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
            return true;
        });
        // The main window and overview live inside this block, so they are destroyed before the
        // demo session that holds their data.
        TfrmMain main;
        frmMain = &main;
        TFrmDGoverview overview(&main);
        FrmDGoverview = &overview;
        QVERIFY(ShowModelLogin());
        main.ModelOpened();
        main.resize(1280, 860);
        main.show();
        // The New Submodel button opens the properties dialog the pilot answers, and then the
        // window for Everything.
        QTest::mouseClick(main.NewSubMBtn, Qt::LeftButton);
        auto* w = dynamic_cast<TFrmDiagram*>(main.FindDiagramWindow(QStringLiteral("Everything")));
        QVERIFY(w);
        w->parentWidget()->showMaximized();
        QStringList tables;
        // Table names are read from the first column of the navigator's model.
        for (int row = 0; row < main.RelationsGrid->model()->rowCount(); ++row)
            tables << main.RelationsGrid->model()->index(row, 0).data().toString();
        // Names starting with V_ are skipped in the loop as well.
        tables.removeAll(QStringLiteral("CUSTOMER_ORDERS")); // the view
        int placed = 0;
        for (const QString& t : tables) {
            if (t.startsWith(QLatin1String("V_")))
                continue;
            // A grid of four columns: the sixth table (placed = 5) lands at 130 + 230 × 1 = 360,
            // 110 + 200 × 1 = 310.
            const QPointF at(130 + 230 * (placed % 4), 110 + 200 * (placed / 4));
            w->DiagramBoxDragDrop(main.RelationsGrid, at, t);
            ++placed;
        }
        QVERIFY(w->DiagramBox->Vertices().size() >= 12);
        w->UpdateGraphics();
        // The update draws the demo's references between the dropped boxes.
        QVERIFY(w->DiagramBox->Edges().size() >= 10);
        // In the grid as dropped, the lines find their way between the boxes.
        QCOMPARE(linesThroughBoxes(w), QStringList());
        // The automatic layout: parents above children, no two boxes overlapping, undoable.
        const DiagramPlacement dropped = CurrentPlacement(w->DiagramBox);
        // Placement and routes are saved before the layout so that UndoLayout can be compared
        // exactly.
        const DiagramRoutes droppedRoutes = CurrentRoutes(w->DiagramBox);
        QVERIFY(w->AutoLayout());
        const QList<dc::TDCVertex*> boxes = w->DiagramBox->Vertices();
        // No two boxes overlap after the layout.
        for (int i = 0; i < boxes.size(); ++i)
            for (int j = i + 1; j < boxes.size(); ++j)
                QVERIFY(!boxes[i]->BoundsRect().intersects(boxes[j]->BoundsRect()));
        // For every line that is not a loop, the target's box ends above the top of the source's
        // box.
        for (dc::TDCEdge* e : w->DiagramBox->Edges())
            if (!e->IsLoop())
                QVERIFY(e->Target()->BoundsRect().bottom() < e->Source()->BoundsRect().top());
        QCOMPARE(linesThroughBoxes(w), QStringList());
        const QString shots = qEnvironmentVariable("RELVANE_SCREENSHOTS");
        w->FitToWindow();
        QCoreApplication::processEvents();
        if (!shots.isEmpty())
            QVERIFY(main.grab().save(QDir(shots).filePath(QStringLiteral("diagram-window-layout.png"))));
        // UndoLayout brings back both the dropped placement and the dropped routes.
        w->UndoLayout();
        QCOMPARE(CurrentPlacement(w->DiagramBox), dropped);
        QCOMPARE(CurrentRoutes(w->DiagramBox), droppedRoutes);
        w->FitToWindow();
        // FindTable finds ORDERS in this picture.
        QVERIFY(w->FindTable(QStringLiteral("ORDERS")));
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCoreApplication::processEvents();
        if (!shots.isEmpty()) {
            QVERIFY(main.grab().save(QDir(shots).filePath(QStringLiteral("diagram-window-demo.png"))));
            overview.show();
            overview.Activate();
            overview.DCOverviewBox->Refresh();
            QCoreApplication::processEvents();
            QVERIFY(overview.grab().save(QDir(shots).filePath(QStringLiteral("diagram-window-overview.png"))));
            for (QMenu* menu : {w->VertexPopUp, w->ReferencePopUp}) {
                menu->popup(main.mapToGlobal(QPoint(400, 300)));
                QVERIFY(QTest::qWaitForWindowExposed(menu));
                QVERIFY(menu->grab().save(QDir(shots).filePath(QStringLiteral("diagram-window-%1.png").arg(menu->objectName()))));
                menu->hide();
            }
        }
        // The global pointers are cleared before main and overview are destroyed at the end of the
        // block.
        FrmDGoverview = nullptr;
        frmMain = nullptr;
    }
}

// The demo as --create-demo leaves it: the first Open Submodel shows a finished
// diagram that the update finds nothing to mend in; deleting a submodel asks first.
void TestDiagramWindow::demoOpensDrawnAndAsksBeforeDeleting()
{
    // The prompts are scripted for the whole test, except while the real delete question is shown.
    ui::ScriptedPrompts prompts;
    DemoSession demo;
    SetDiagramWindowFactory(&m_factory);
    ModalPilot pilot;
    pilot.on(QStringLiteral("FrmLoginMD"), DemoSession::LogIn);
    TfrmMain main;
    frmMain = &main;
    QVERIFY(ShowModelLogin());
    main.ModelOpened();
    main.resize(1280, 860);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const QString shots = qEnvironmentVariable("RELVANE_SCREENSHOTS");

    QVERIFY(IbMasterDM->Submodell->Locate(QStringLiteral("SUBMODELLNAME"), QStringLiteral("Sales")));
    main.OpenSubModel->trigger();
    auto* w = dynamic_cast<TFrmDiagram*>(main.FindDiagramWindow(QStringLiteral("Sales")));
    QVERIFY(w);
    // The first open shows the stored demo picture: 6 boxes and 6 lines.
    QCOMPARE(w->DiagramBox->Vertices().size(), 6);
    QCOMPARE(w->DiagramBox->Edges().size(), 6);
    QCoreApplication::processEvents();
    if (!shots.isEmpty())
        QVERIFY(main.grab().save(QDir(shots).filePath(QStringLiteral("demo-first-open-submodel.png"))));
    w->UpdateGraphics();
    QCOMPARE(w->LastUpdateChanges, QStringList());
    // Even an update with nothing to do reports so in a message.
    QCOMPARE(prompts.messages, QStringList{QStringLiteral("Submodel Sales is up to date: nothing changed.")});
    prompts.messages.clear();

    // Find Table by a name's beginning: a name is found before the longer names it begins,
    // one table that has the beginning is found at once, several are offered to choose from.
    QCOMPARE(w->TablesMatching(QStringLiteral("ord")), (QStringList{QStringLiteral("ORDERS"), QStringLiteral("ORDER_LINE")}));
    // An exact name returns just that table, so it is chosen before longer names that begin with
    // it.
    QCOMPARE(w->TablesMatching(QStringLiteral("orders")), QStringList{QStringLiteral("ORDERS")});
    // Maps the selected object's id to its vertex row in Sales, or returns an empty string when
    // nothing is selected or no row matches.
    const auto selectedTable = [] {
        QString table;
        return TFrmDiagram::SelectedObject.get()
                    && FindVertexRecord(QStringLiteral("Sales"), TFrmDiagram::SelectedObject.id, table)
                 ? table
                 : QString();
    };
    // "cust" matches a single table, so it is selected without a second question.
    prompts.inputAnswers = {QStringLiteral("cust")};
    w->AskFindTable();
    QCOMPARE(selectedTable(), QStringLiteral("CUSTOMER"));
    prompts.inputPrompts.clear();
    // "ord" matches two tables, so a second prompt lists them and the answer ORDER_LINE picks one.
    prompts.inputAnswers = {QStringLiteral("ord"), QStringLiteral("ORDER_LINE")};
    w->AskFindTable();
    QCOMPARE(prompts.inputPrompts, (QStringList{QStringLiteral("Table name:"), QStringLiteral("Tables beginning with ord:")}));
    QCOMPARE(selectedTable(), QStringLiteral("ORDER_LINE"));
    // No table starts with zz, so a message is shown and nothing is selected.
    prompts.inputAnswers = {QStringLiteral("zz")};
    w->AskFindTable();
    QCOMPARE(prompts.messages, QStringList{QStringLiteral("Table zz is not in this diagram.")});
    prompts.messages.clear();

    // The real question, No by default: Enter keeps the submodel.
    QVERIFY(IbMasterDM->Submodell->Locate(QStringLiteral("SUBMODELLNAME"), QStringLiteral("Purchasing")));
    // Removing the handler lets the real QMessageBox appear; the zero-time timer fires once its
    // modal loop is running.
    ui::SetPromptHandler(nullptr);
    QString asked;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Without a modal box, asked stays empty and the check after the click fails.
        if (!box)
            return;
        asked = box->text();
        // No must be the default button, so Return keeps the submodel.
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        if (!shots.isEmpty()) {
            QCoreApplication::processEvents();
            box->grab().save(QDir(shots).filePath(QStringLiteral("demo-delete-submodel-question.png")));
            // Over the main window, where it is seen.
            QPixmap scene = main.grab();
            QPainter painter(&scene);
            // The box's grab is painted at its own position, mapped from global into the main
            // window's coordinates.
            painter.drawPixmap(main.mapFromGlobal(box->mapToGlobal(QPoint())), box->grab());
            painter.end();
            scene.save(QDir(shots).filePath(QStringLiteral("demo-delete-submodel-over-window.png")));
        }
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::mouseClick(main.DeleteSubModellBtn, Qt::LeftButton);
    // The scripted handler is restored for the rest of the test.
    ui::SetPromptHandler(&prompts);
    QVERIFY2(asked.startsWith(QStringLiteral("Delete the submodel Purchasing?")), qPrintable(asked));
    QVERIFY2(asked.contains(QStringLiteral("draws 5 tables")), qPrintable(asked));
    // Both submodels are kept, and Purchasing keeps its 5 vertex rows.
    QCOMPARE(IbMasterDM->Submodell->RecordCount(), 2);
    QCOMPARE(CountIn(demo.repositoryPath(), QStringLiteral("SELECT COUNT(*) FROM MODELLVERTICES WHERE "
                                                           "SUBMODELLNAME = 'Purchasing'")),
             5);
    // The other one, with its category's reference to itself.
    main.OpenSubModel->trigger();
    // The dataset still stands on Purchasing, so OpenSubModel opens it: 5 boxes and 5 lines, one
    // of them the self-reference.
    auto* purchasing = dynamic_cast<TFrmDiagram*>(main.FindDiagramWindow(QStringLiteral("Purchasing")));
    QVERIFY(purchasing);
    QCOMPARE(purchasing->DiagramBox->Vertices().size(), 5);
    QCOMPARE(purchasing->DiagramBox->Edges().size(), 5);
    QCoreApplication::processEvents();
    if (!shots.isEmpty())
        QVERIFY(main.grab().save(QDir(shots).filePath(QStringLiteral("demo-purchasing.png"))));
    // frmMain is cleared before main goes out of scope.
    frmMain = nullptr;
}

// The designer's keys and mouse in a diagram window, and the menus that show them.
void TestDiagramWindow::keysAndMouse()
{
    Shop shop;
    TFrmDiagram* w = openD(shop);
    QVERIFY(w);
    w->DiagramBoxDragDrop(shop.main->RelationsGrid, {150, 150}, QStringLiteral("PARENT"));
    w->DiagramBoxDragDrop(shop.main->RelationsGrid, {520, 380}, QStringLiteral("CHILD"));
    w->UpdateGraphics();
    // The update draws FK_CHILD_PARENT, the line used further down.
    QCOMPARE(w->DiagramBox->Edges().size(), 1);
    shop.main->activateWindow();
    // The window must be active for the key clicks to reach the box.
    QVERIFY(QTest::qWaitForWindowActive(shop.main.get()));
    dc::TDCDiagramBox* box = w->DiagramBox;
    QWidget* viewport = box->viewport();
    box->setFocus();
    // The helper splits a key combination into key and modifiers for QTest::keyClick.
    const auto press = [box](QKeyCombination keys) { QTest::keyClick(box, keys.key(), keys.keyboardModifiers()); };

    // Zoom by keys, a fifth per step, and back.
    box->setScale(100);
    // Each step scales by a fifth: 100 × 1.2 = 120, then 144; Ctrl+= zooms in like Ctrl++, and
    // Ctrl+- divides by 1.2 back to 120.
    press(Qt::CTRL | Qt::Key_Plus);
    QCOMPARE(box->Scale(), 120);
    press(Qt::CTRL | Qt::Key_Equal);
    QCOMPARE(box->Scale(), 144);
    press(Qt::CTRL | Qt::Key_Minus);
    QCOMPARE(box->Scale(), 120);
    // Ctrl and the wheel zoom around the pointer: the point under it stays there.
    const QPoint pointer = ViewPointOf(w, QStringLiteral("CHILD")) + QPoint(-20, 10);
    // The diagram point under the pointer is noted before the wheel turns.
    const QPointF under = box->ViewToDiagram(pointer);
    // One notch of 120 with Ctrl zooms from 120 to 144; the noted point must then be within 2
    // units of the pointer.
    QWheelEvent wheel(pointer, viewport->mapToGlobal(pointer), {}, {0, 120}, Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    QCOMPARE(box->Scale(), 144);
    QVERIFY2((box->DiagramToView(under) - pointer).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(box->DiagramToView(under).x()).arg(box->DiagramToView(under).y())));
    // Fit shows every box.
    press(Qt::CTRL | Qt::Key_0);
    // After the fit, every box's view rectangle lies inside the viewport.
    for (dc::TDCVertex* v : box->Vertices())
        QVERIFY(viewport->rect().contains(QRect(box->DiagramToView(v->BoundsRect().topLeft()),
                                                box->DiagramToView(v->BoundsRect().bottomRight()))));

    // Ctrl+F asks for a table and selects it; Delete takes its box out of the submodel.
    shop.prompts.inputAnswers = {QStringLiteral("child")};
    // The answer "child" selects CHILD, so the search ignores case.
    press(Qt::CTRL | Qt::Key_F);
    QCOMPARE(shop.prompts.inputPrompts, QStringList{QStringLiteral("Table name:")});
    QString table;
    QVERIFY(TFrmDiagram::SelectedObject.get() && FindVertexRecord(QStringLiteral("D"), TFrmDiagram::SelectedObject.id, table));
    QCOMPARE(table, QStringLiteral("CHILD"));
    // Delete removes the box with its line and its vertex row, but the table stays in the target.
    press(Qt::Key_Delete);
    QCOMPARE(box->Vertices().size(), 1);
    QCOMPARE(box->Edges().size(), 0);
    QCOMPARE(shop.repoCount(QStringLiteral("SELECT COUNT(*) FROM MODELLVERTICES WHERE SUBMODELLNAME = 'D'")), 1);
    QCOMPARE(shop.targetCount(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CHILD'")), 1);

    // A line pressed and Delete: the line goes, its key stays.
    w->DiagramBoxDragDrop(shop.main->RelationsGrid, {520, 380}, QStringLiteral("CHILD"));
    // CHILD is dropped again, and the update redraws the key's line.
    w->UpdateGraphics();
    QCOMPARE(box->Edges().size(), 1);
    // A click on the middle of the line's longest segment hits the line well away from either box.
    const QPolygonF line = box->Edges().first()->Points();
    QLineF longest;
    for (qsizetype i = 1; i < line.size(); ++i)
        if (QLineF(line[i - 1], line[i]).length() > longest.length())
            longest = QLineF(line[i - 1], line[i]);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, box->DiagramToView(longest.center()));
    QVERIFY(TFrmDiagram::SelectedObject.get() && TFrmDiagram::SelectedObject.get()->IsEdge());
    // Delete on a selected line removes the line and its edge row; the foreign key stays in the
    // target.
    press(Qt::Key_Delete);
    QCOMPARE(box->Edges().size(), 0);
    QCOMPARE(box->Vertices().size(), 2);
    QCOMPARE(shop.repoCount(QStringLiteral("SELECT COUNT(*) FROM MODELLEDGES WHERE SUBMODELLNAME = 'D'")), 0);
    QCOMPARE(shop.targetCount(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE "
                                             "RDB$CONSTRAINT_NAME = 'FK_CHILD_PARENT'")),
             1);

    // A double click on a box opens its table's fields.
    ModalPilot pilot;
    // The pilot notes which table is current when the fields dialog opens, then rejects the
    // dialog.
    QString fieldsOf;
    pilot.on(QStringLiteral("FrmFieldsInfo"), [&fieldsOf, &shop](QWidget* d) {
        fieldsOf = shop.currentTable();
        static_cast<QDialog*>(d)->reject();
        return true;
    });
    // The double click makes PARENT current and opens its fields.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, ViewPointOf(w, QStringLiteral("PARENT")));
    QCOMPARE(pilot.seen, QStringList{QStringLiteral("FrmFieldsInfo")});
    QCOMPARE(fieldsOf, QStringLiteral("PARENT"));

    // Menus show the keys: the popups, the tool tips and the main window's Diagram menu.
    QCOMPARE(w->Delete1->shortcut(), QKeySequence(QKeySequence::Delete));
    // Both delete entries show the Delete key.
    QCOMPARE(w->DeletefromSubmodel1->shortcut(), QKeySequence(QKeySequence::Delete));
    QCOMPARE(w->FitAct->toolTip(), QStringLiteral("Fit (Ctrl+0)"));
    QCOMPARE(w->FindAct->toolTip(), QStringLiteral("Find Table (Ctrl+F)"));
    auto* diagramMenu = shop.main->menuBar()->findChild<QMenu*>(QStringLiteral("DiagramMenu"));
    QVERIFY(diagramMenu);
    // aboutToShow is emitted before the actions are read, as opening the menu would do.
    emit diagramMenu->aboutToShow();
    QStringList keys;
    for (QAction* a : diagramMenu->actions())
        if (!a->shortcut().isEmpty())
            keys << a->text() + QLatin1Char(' ') + a->shortcut().toString();
    // Each expected entry is an action text followed by its shortcut as text.
    for (const QString& shown : {QStringLiteral("Fit Ctrl+0"), QStringLiteral("Zoom In Ctrl++"),
                                 QStringLiteral("Zoom Out Ctrl+-"), QStringLiteral("Find Table... Ctrl+F"),
                                 QStringLiteral("Delete from Submodel Del")})
        QVERIFY2(keys.contains(shown), qPrintable(keys.join(QLatin1String(", "))));
}

int main(int argc, char** argv)
{
    // The application exists for the whole qExec run, before the test object does any widget work.
    ui::Application app(argc, argv);
    TestDiagramWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_diagramwindow.moc"
