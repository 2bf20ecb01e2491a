// Dragging a table out of the navigator's table list into a diagram window, on real
// databases. Offscreen no drag can run to its end, so the test takes what the grid
// hands to the drag and drops that into a real diagram window.
#include "../repository/Pilot.h"
#include "Shop.h"
#include "diagrams/DiagramFrm.h"
#include "diagrams/DiagramRecords.h"
#include "diagrams/TableShapes.h"
#include "platform/diagram/DiagramBox.h"

#include <QDrag>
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

private:
    TFrmDiagramFactory m_factory;
    QList<Dragged> m_drags;
};

void TestNavigatorDrag::initTestCase()
{
    RegisterTableShapes();
    CreateTableStyleLibrary(KeyMarkerImages());
    TRelationsGrid::DragRunner = [this](QDrag* drag) {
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
    TRelationsGrid::DragRunner = nullptr;
    DestroyTableStyleLibrary();
}

void TestNavigatorDrag::init() { m_drags.clear(); }

void TestNavigatorDrag::dragCarriesTheRowUnderTheMouse()
{
    Shop shop;
    SetDiagramWindowFactory(&m_factory);
    shop.repo(QStringLiteral("INSERT INTO SUBMODELL (MODELLID, SUBMODELLNAME) VALUES (%1, 'D')").arg(shop.model));
    IbMasterDM->Submodell->Refresh();
    QVERIFY(IbMasterDM->Submodell->Locate(QStringLiteral("SUBMODELLNAME"), QStringLiteral("D")));
    shop.main->OpenSubModel->trigger();
    auto* diagram = dynamic_cast<TFrmDiagram*>(shop.main->FindDiagramWindow(QStringLiteral("D")));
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
    SetDiagramWindowFactory(&shop.factory);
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

int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
    TestNavigatorDrag test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_navigatordrag.moc"
