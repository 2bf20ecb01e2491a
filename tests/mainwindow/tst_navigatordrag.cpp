// The navigator and real diagram windows in the main window, on real databases:
// dragging a table out of the table list into a diagram window, and the diagram
// window's help page. Offscreen no drag can run to its end, so the test takes what
// the grid hands to the drag and drops that into the diagram window.
#include "../repository/Pilot.h"
#include "Shop.h"
#include "TableDesign.h"
#include "diagrams/DiagramFrm.h"
#include "diagrams/DiagramRecords.h"
#include "diagrams/TableShapes.h"
#include "mainwindow/HelpViewer.h"
#include "platform/widgets/IncrementalSearchEdit.h"
#include "platform/diagram/DiagramBox.h"
#include "platform/ui/Drag.h"

#include <QDrag>
#include <QToolButton>
#include <QPainter>
#include <QMimeData>

using namespace testsupport;

namespace {

// What a started drag carried; empty when none was started.
struct Dragged {
    QObject* source = nullptr;
    QStringList formats;
    QString text;
    QString table;
};

QPoint rowCentre(QAbstractItemView* view, int row) { return view->visualRect(view->model()->index(row, 0)).center(); }

void move(QWidget* viewport, const QPoint& at, Qt::MouseButtons held)
{
    QMouseEvent event(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

int rowOf(QAbstractItemView* view, const QString& table)
{
    for (int row = 0; row < view->model()->rowCount(); ++row)
        if (view->model()->index(row, 0).data().toString() == table)
            return row;
    return -1;
}

} // namespace

class TestNavigatorDrag : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void dragCarriesTheRowUnderTheMouse();
    void noDrag_data();
    void noDrag();
    void helpInADiagramWindow();
    void placeNewTable();

private:
    TFrmDiagram* openD(Shop& shop);
    TFrmDiagramFactory m_factory;
    QList<Dragged> m_drags;
    std::unique_ptr<ui::ScriptedDrags> m_dragHandler;
};

void TestNavigatorDrag::initTestCase()
{
    RegisterTableShapes();
    CreateTableStyleLibrary(KeyMarkerImages());
    m_dragHandler = std::make_unique<ui::ScriptedDrags>();
    m_dragHandler->onDrag = [this](QDrag* drag) {
        Dragged d;
        d.source = drag->source();
        d.formats = drag->mimeData()->formats();
        d.text = drag->mimeData()->text();
        d.table = QString::fromUtf8(drag->mimeData()->data(QString::fromLatin1(TRelationsGrid::TableMimeType)));
        m_drags << d;
    };
}

void TestNavigatorDrag::cleanupTestCase()
{
    m_dragHandler.reset();
    DestroyTableStyleLibrary();
}

void TestNavigatorDrag::init() { m_drags.clear(); }

// A new submodel "D", opened in a real diagram window.
TFrmDiagram* TestNavigatorDrag::openD(Shop& shop)
{
    SetDiagramWindowFactory(&m_factory);
    shop.repo(QStringLiteral("INSERT INTO SUBMODELL (MODELLID, SUBMODELLNAME) VALUES (%1, 'D')").arg(shop.model));
    IbMasterDM->Submodell->Refresh();
    if (!IbMasterDM->Submodell->Locate(QStringLiteral("SUBMODELLNAME"), QStringLiteral("D")))
        return nullptr;
    shop.main->OpenSubModel->trigger();
    SetDiagramWindowFactory(&shop.factory);
    return dynamic_cast<TFrmDiagram*>(shop.main->FindDiagramWindow(QStringLiteral("D")));
}

void TestNavigatorDrag::dragCarriesTheRowUnderTheMouse()
{
    Shop shop;
    TFrmDiagram* diagram = openD(shop);
    QVERIFY(diagram);

    TRelationsGrid* grid = shop.main->RelationsGrid;
    QWidget* viewport = grid->viewport();
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("CHILD")));
    const int parentRow = rowOf(grid, QStringLiteral("PARENT"));
    QVERIFY(parentRow > 0);
    const QPoint pressAt = rowCentre(grid, parentRow);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, pressAt);
    // Not at once: a move inside the drag distance starts nothing.
    move(viewport, pressAt + QPoint(1, 0), Qt::LeftButton);
    QVERIFY(m_drags.isEmpty());
    // Whatever moves the catalogue before the drag starts, the pressed row goes.
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("CHILD")));
    move(viewport, pressAt + QPoint(QApplication::startDragDistance() + 4, 2), Qt::LeftButton);
    QCOMPARE(m_drags.size(), 1);
    const Dragged drag = m_drags.first();
    QCOMPARE(drag.source, static_cast<QObject*>(grid));
    QCOMPARE(drag.table, QStringLiteral("PARENT"));
    QCOMPARE(drag.text, QStringLiteral("PARENT"));
    // Further moves of the same press start no second drag.
    move(viewport, pressAt + QPoint(40, 6), Qt::LeftButton);
    QCOMPARE(m_drags.size(), 1);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, pressAt + QPoint(40, 6));

    // Meanwhile the navigator stands on another table; the drop takes the dragged one.
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("LONER")));
    bool accept = false;
    diagram->DiagramBoxDragOver(drag.source, {200, 150}, accept);
    QVERIFY(accept);
    diagram->DiagramBoxDragDrop(drag.source, {200, 150}, drag.table);
    QCOMPARE(diagram->DiagramBox->Vertices().size(), 1);
    QString table;
    QVERIFY(FindVertexRecord(QStringLiteral("D"), diagram->DiagramBox->Vertices().first()->Id(), table));
    QCOMPARE(table, QStringLiteral("PARENT"));
    QCOMPARE(shop.repoCount(QStringLiteral("SELECT COUNT(*) FROM MODELLVERTICES WHERE SUBMODELLNAME = 'D' AND "
                                           "RELATION_NAME = 'PARENT'")),
             1);
    QVERIFY(shop.prompts.messages.isEmpty());
}

void TestNavigatorDrag::noDrag_data()
{
    QTest::addColumn<bool>("onARow");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("right button") << true << Qt::RightButton;
    QTest::newRow("below the last row") << false << Qt::LeftButton;
}

void TestNavigatorDrag::noDrag()
{
    QFETCH(bool, onARow);
    QFETCH(Qt::MouseButton, button);
    Shop shop;
    TRelationsGrid* grid = shop.main->RelationsGrid;
    QWidget* viewport = grid->viewport();
    const QPoint pressAt = onARow ? rowCentre(grid, 0) : QPoint(20, viewport->height() - 5);
    QVERIFY(onARow || !grid->indexAt(pressAt).isValid());
    QTest::mousePress(viewport, button, Qt::NoModifier, pressAt);
    move(viewport, pressAt + QPoint(40, 6), button);
    QTest::mouseRelease(viewport, button, Qt::NoModifier, pressAt + QPoint(40, 6));
    QVERIFY(m_drags.isEmpty());
}

void TestNavigatorDrag::helpInADiagramWindow()
{
    Shop shop;
    TFrmDiagram* diagram = openD(shop);
    QVERIFY(diagram);
    // The window carries its submodel's name; its help page is the diagram window's.
    QCOMPARE(diagram->objectName(), QStringLiteral("D"));
    QVERIFY(HasHelpPage(HelpKeyOf(diagram)));
    shop.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shop.main.get()));
    diagram->DiagramBox->setFocus();
    QTest::keyClick(diagram->DiagramBox, Qt::Key_F1);
    QVERIFY(HelpViewer());
    QCOMPARE(HelpViewer()->CurrentKey(), QStringLiteral("FrmDiagram"));
    // Elsewhere in the main window, the main window's page.
    shop.main->LocateRelation->setFocus();
    QTest::keyClick(shop.main->LocateRelation, Qt::Key_F1);
    QCOMPARE(HelpViewer()->CurrentKey(), QStringLiteral("frmMain"));
    const QString folder = qEnvironmentVariable("RELVANE_SCREENSHOTS");
    if (!folder.isEmpty()) {
        // The main window with the help open on a page of its own, as the user sees both.
        diagram->DiagramBox->setFocus();
        shop.main->HelpAct->trigger();
        HelpViewer()->resize(560, 520);
        for (const char* page : {"FrmDiagram", "FrmNewRelation"}) {
            HelpViewer()->ShowPage(QString::fromLatin1(page));
            QCoreApplication::processEvents();
            QPixmap shot = shop.main->grab();
            QPainter painter(&shot);
            painter.drawPixmap(shot.width() - HelpViewer()->width() - 24, 70, HelpViewer()->grab());
            painter.end();
            QVERIFY(shot.save(QDir(folder).filePath(QStringLiteral("help-%1.png").arg(QString::fromLatin1(page)))));
        }
    }
    delete HelpViewer();
}

void TestNavigatorDrag::placeNewTable()
{
    // As the program installs it at start.
    DiagramActions().NewTable = NewTableAction;
    Shop shop;
    TFrmDiagram* diagram = openD(shop);
    QVERIFY(diagram);
    ModalPilot pilot;
    designTable(pilot, QStringLiteral("invoice"));
    QTest::mouseClick(shop.main->SpeedButton1, Qt::LeftButton);
    QCOMPARE(diagram->Mode(), static_cast<int>(PlaceTableMode));
    diagram->DCUserActorMouseUp(Qt::LeftButton, {300, 200}, nullptr);
    DiagramActions() = {};
    QVERIFY2(shop.prompts.messages.isEmpty(), qPrintable(shop.prompts.messages.join(QLatin1Char('\n'))));
    QCOMPARE(pilot.seen, (QStringList{QStringLiteral("FrmNewRelation"), QStringLiteral("SqlEditFrm")}));
    QCOMPARE(diagram->DiagramBox->Vertices().size(), 1);
    QString table;
    QVERIFY(FindVertexRecord(QStringLiteral("D"), diagram->DiagramBox->Vertices().first()->Id(), table));
    QCOMPARE(table, QStringLiteral("INVOICE"));
    QCOMPARE(shop.targetCount(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'INVOICE'")), 1);
    QVERIFY(shop.listedTables().contains(QStringLiteral("INVOICE")));
    QCOMPARE(diagram->Mode(), static_cast<int>(EditMode));
}

int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
    TestNavigatorDrag test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_navigatordrag.moc"
