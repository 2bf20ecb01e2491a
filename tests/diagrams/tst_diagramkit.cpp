// The diagram kit on its own: object ids, add and remove events, edges following
// their vertices, loops, the four actors driven by the mouse, drag and drop, the
// overview, the stored form (round trip and damaged streams) and the pictures.
#include "TestSupport.h"

#include "platform/diagram/DiagramActors.h"
#include "platform/diagram/DiagramBox.h"
#include "platform/diagram/EdgeRouter.h"
#include "platform/diagram/OverviewBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompts.h"

#include <QPrinter>
#include <QProcess>
#include <QtTest>
#include <cmath>

using namespace dc;

namespace {

// Builds a vertex style with a 100 x 60 default size and two items: a rounded white frame and a
// list with a cyan brush. A vertex made from it and centred at (100, 100) has bounds 50..150 by
// 70..130, which the hit, rubber band and edge actor checks below rely on.
TDCVertexStyle boxStyle()
{
    TDCVertexStyle s;
    s.name = QStringLiteral("Box");
    s.defaultSize = QSizeF(100, 60);
    // Edge ends are placed on ConnectionRect, which this placement derives from the bounds, so
    // onBorder checks run against that rectangle rather than BoundsRect.
    s.connection = TDCPlacement::Inset(5, 5, -5, -5);
    TDCStyleItem frame;
    frame.kind = TDCItemKind::Draw;
    frame.name = QStringLiteral("Frame");
    frame.shape = TDCShapeKind::RoundRect;
    frame.corner = QSizeF(10, 10);
    frame.pen = {Qt::darkBlue, Qt::SolidLine, 1};
    frame.brush = {Qt::white, Qt::SolidPattern};
    s.items << frame;
    TDCStyleItem list;
    list.kind = TDCItemKind::List;
    list.name = QStringLiteral("List");
    list.text = QStringLiteral("Title");
    list.font = {QStringLiteral("Arial"), 10, true, false, Qt::black};
    list.rowFont = {QStringLiteral("Arial"), 8, false, false, Qt::black};
    // The cyan that the export checks find at a box's centre comes from this brush, since it is
    // the only cyan in the style.
    list.brush = {Qt::cyan, Qt::SolidPattern};
    // Names the image list that library() registers under the same key; the round trip compares
    // the whole library after loading.
    list.imageList = QStringLiteral("Pics");
    s.items << list;
    return s;
}

// Edge style drawn all in blue, with a circle at the source end and an arrow at the target end;
// "Line" is the name the loader must find again.
TDCEdgeStyle lineStyle()
{
    TDCEdgeStyle s;
    s.name = QStringLiteral("Line");
    s.line = {Qt::blue, Qt::SolidLine, 1};
    s.decorationPen = {Qt::blue, Qt::SolidLine, 1};
    s.decorationBrush = {Qt::blue, Qt::SolidPattern};
    s.sourceDecoration = TDCDecoration::Circle;
    s.targetDecoration = TDCDecoration::Arrow;
    return s;
}

// One vertex style, one edge style and one image list holding a single 16 x 16 red pixmap. The
// stream tests save this library and expect an equal one back, and a record naming a style it
// lacks is refused.
TDCStyleLibrary library()
{
    TDCStyleLibrary l;
    l.Name = QStringLiteral("Lib");
    l.VertexStyles << boxStyle();
    l.EdgeStyles << lineStyle();
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    l.ImageLists[QStringLiteral("Pics")] = {QPixmap::fromImage(red)};
    return l;
}

// A box shown offscreen at a known size and scale 100 %, without scrolling.
struct Fixture {
    // The diagram under test; each test builds its own Fixture, so ids start at 1 every time.
    TDCDiagramBox box;
    // Waits until the window is exposed so that view mapping and the QTest mouse events sent to
    // the viewport act on a widget that is really shown.
    Fixture()
    {
        box.setStyleLibrary(library());
        box.resize(800, 600);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
    }
    // Returns nullptr when AddObject refuses the vertex, for instance when OnAddObject answers
    // false; on success the id is assigned by the box.
    TDCVertex* vertex(QPointF centre)
    {
        auto* v = new TDCVertex(boxStyle(), centre);
        return box.AddObject(v) ? v : nullptr;
    }
    // Both ends start at the vertex centres; the box moves them onto the connection rectangles.
    // Both vertices must already be in the diagram, or AddObject refuses the edge.
    TDCEdge* edge(TDCVertex* a, TDCVertex* b)
    {
        auto* e = new TDCEdge(lineStyle(), a, b, a->BoundsRect().center(), b->BoundsRect().center());
        return box.AddObject(e) ? e : nullptr;
    }
    // Mouse events go to the viewport, so diagram points are turned into viewport coordinates
    // first; this follows the current scale and scroll position.
    QPoint at(QPointF diagram) const { return box.DiagramToView(diagram); }
    QWidget* vp() const { return box.viewport(); }
};

// True when p lies inside r widened by e and within e of at least one side. With r = (0, 0, 100,
// 60): (100, 30) passes, (50, 30) fails because it is inside but far from every side, and (105,
// 30) fails because it is outside.
bool onBorder(const QRectF& r, const QPointF& p)
{
    const qreal e = 0.01;
    const bool inX = p.x() >= r.left() - e && p.x() <= r.right() + e;
    const bool inY = p.y() >= r.top() - e && p.y() <= r.bottom() + e;
    return inX && inY
        && (std::fabs(p.x() - r.left()) < e || std::fabs(p.x() - r.right()) < e || std::fabs(p.y() - r.top()) < e
            || std::fabs(p.y() - r.bottom()) < e);
}

// Waits up to 30 seconds and reports -1 as the exit code when the process did not end normally;
// stdout and stderr come back joined so failure messages show both.
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace

// QtTest runs each private slot as one test function, in declaration order; a slot ending in _data
// supplies rows for the slot of the same name.
class TestDiagramKit : public QObject {
    Q_OBJECT
private slots:
    void idsAreLastPlusOneAndNeverReused();
    void addEventsAskAndReport();
    void vertexTakesItsEdgesAlong();
    void edgesFollowTheirVertices();
    void loopEdgeKeepsItsShape();
    void objectAtPoint();
    void canvasGrowsWithItsObjects();
    void coordinatesMapBothWays();
    void editActorSelectsMovesAndResizes();
    void editActorRubberBandAndRightClick();
    void userActorReportsTheRelease();
    void addEdgeActorAsksForTheEdge();
    void zoomActorSteps();
    void dragAndDropAskTheirHandlers();
    void overviewFramesTheVisiblePart();
    void streamRoundTrip();
    void damagedStreamsAreRefused_data();
    void damagedStreamsAreRefused();
    void linesGoAroundOtherBoxes();
    void exportsOpenInTheirViewers();
    void printsOverAsManyPagesAsNeeded();
};

// Trace: a = 1, b = 2, e = 3. Removing e, the highest id, still leaves the next id at 4.
// ReserveIds(10) lifts the counter so the next vertex gets 11, and a smaller reservation leaves
// NextId at 12. Clear empties the diagram but keeps the counter.
void TestDiagramKit::idsAreLastPlusOneAndNeverReused()
{
    Fixture f;
    TDCVertex* a = f.vertex({100, 100});
    TDCVertex* b = f.vertex({300, 100});
    TDCEdge* e = f.edge(a, b);
    QCOMPARE(a->Id(), 1);
    QCOMPARE(b->Id(), 2);
    QCOMPARE(e->Id(), 3);
    f.box.RemoveObject(e);
    QCOMPARE(f.vertex({500, 100})->Id(), 4);
    f.box.ReserveIds(10);
    QCOMPARE(f.vertex({700, 100})->Id(), 11);
    f.box.ReserveIds(5); // never goes back
    QCOMPARE(f.box.NextId(), 12);
    QCOMPARE(f.box.FindObject(2), b);
    QCOMPARE(f.box.FindObject(3), nullptr);
    f.box.Clear();
    QCOMPARE(f.box.ObjectCount(), 0);
    QCOMPARE(f.vertex({100, 100})->Id(), 12);
}

// OnAddObject is asked before an id is given, so it sees id 0; OnAfterAddObject runs after, with
// the new id. The refused vertex produces an "ask" line with no "added" line and uses up no id.
void TestDiagramKit::addEventsAskAndReport()
{
    Fixture f;
    QStringList log;
    bool admit = true;
    f.box.OnAddObject = [&](TDCObject* o, bool& accept) {
        log << QStringLiteral("ask %1 id %2").arg(o->ClassName()).arg(o->Id());
        accept = admit;
    };
    f.box.OnAfterAddObject = [&](TDCObject* o) { log << QStringLiteral("added %1").arg(o->Id()); };
    TDCVertex* a = f.vertex({100, 100});
    QVERIFY(a);
    admit = false;
    QCOMPARE(f.vertex({300, 100}), nullptr);
    QCOMPARE(f.box.ObjectCount(), 1);
    admit = true;
    TDCVertex* b = f.vertex({300, 100});
    QCOMPARE(b->Id(), 2); // a refused object takes no id
    QCOMPARE(log, QStringList({"ask TDCVertex id 0", "added 1", "ask TDCVertex id 0", "ask TDCVertex id 0", "added 2"}));
    // An edge whose vertex is not in the diagram is not offered at all.
    auto* stranger = new TDCVertex(boxStyle(), {0, 0});
    log.clear();
    // The edge is refused before OnAddObject is asked, because one of its vertices is not in the
    // diagram, and it is not linked into that vertex's edge list either.
    QVERIFY(!f.box.AddObject(new TDCEdge(lineStyle(), a, stranger, {}, {})));
    QVERIFY(log.isEmpty());
    QVERIFY(stranger->Edges().isEmpty());
    // The stranger was never added, so the box does not hold it and the test frees it itself.
    delete stranger;
}

// Removing a vertex first removes every edge that touches it, in the order they were added (ab,
// cb, the loop), and then the vertex itself, id 2. Each removal passes through OnRemoveObject, the
// loop only once, and ac is left alone.
void TestDiagramKit::vertexTakesItsEdgesAlong()
{
    Fixture f;
    TDCVertex* a = f.vertex({100, 100});
    TDCVertex* b = f.vertex({300, 100});
    TDCVertex* c = f.vertex({500, 100});
    TDCEdge* ab = f.edge(a, b);
    TDCEdge* cb = f.edge(c, b);
    TDCEdge* ac = f.edge(a, c);
    TDCEdge* loop = f.edge(b, b);
    QList<int> removed;
    f.box.OnRemoveObject = [&](TDCObject* o) { removed << o->Id(); };
    // The ids are read before RemoveObject, so the expected list does not depend on the removed
    // edges afterwards.
    const QList<int> expected{ab->Id(), cb->Id(), loop->Id(), 2};
    f.box.RemoveObject(b);
    QCOMPARE(removed, expected);
    // The diagram's lists and the edge list of the remaining vertex a no longer hold any removed
    // edge.
    QCOMPARE(f.box.Edges(), QList<TDCEdge*>({ac}));
    QCOMPARE(f.box.Vertices(), QList<TDCVertex*>({a, c}));
    QCOMPARE(a->Edges(), QList<TDCEdge*>({ac}));
}

// The ends are recomputed whenever a vertex moves, but only for edges attached to it. Bends are
// kept as given unless both ends move together.
void TestDiagramKit::edgesFollowTheirVertices()
{
    Fixture f;
    TDCVertex* a = f.vertex({100, 100});
    TDCVertex* b = f.vertex({400, 300});
    TDCVertex* c = f.vertex({100, 400});
    TDCEdge* ab = f.edge(a, b);
    TDCEdge* cb = f.edge(c, b);
    // The ends lie on the connection rectangles, on the line between the centres.
    QVERIFY(onBorder(a->ConnectionRect(), ab->Points().first()));
    QVERIFY(onBorder(b->ConnectionRect(), ab->Points().last()));
    const QPolygonF cbBefore = cb->Points();
    // Moves a 250 down, so the straight edge to b must turn and still start on a's connection
    // rectangle.
    a->setPos(a->pos() + QPointF(0, 250));
    QVERIFY(onBorder(a->ConnectionRect(), ab->Points().first()));
    QVERIFY(onBorder(b->ConnectionRect(), ab->Points().last()));
    // An edge with no end on the moved vertex stays as it was.
    QCOMPARE(cb->Points(), cbBefore);
    // Bends stay; the ends turn towards them.
    ab->setPoints(QPolygonF({ab->Points().first(), QPointF(250, 100), ab->Points().last()}));
    b->setPos(b->pos() + QPointF(100, 0));
    QCOMPARE(ab->Points().size(), 3);
    QCOMPARE(ab->Points()[1], QPointF(250, 100));
    QVERIFY(onBorder(b->ConnectionRect(), ab->Points().last()));
    // Moving both ends together moves the bends with them.
    f.box.MoveVertices({a, b}, QPointF(10, 20));
    QCOMPARE(ab->Points()[1], QPointF(260, 120));
}

// A loop is laid out from the right side of the connection rectangle to its top with at least four
// points, outside the bounds. Moving the vertex shifts the whole polygon by exactly the same
// amount.
void TestDiagramKit::loopEdgeKeepsItsShape()
{
    Fixture f;
    TDCVertex* a = f.vertex({200, 200});
    TDCEdge* loop = f.edge(a, a);
    QVERIFY(loop->IsLoop());
    const QRectF r = a->ConnectionRect();
    const QPolygonF p = loop->Points();
    QVERIFY(p.size() >= 4);
    QCOMPARE(p.first().x(), r.right());
    QCOMPARE(p.last().y(), r.top());
    // It goes outside the box, so it can be seen.
    QVERIFY(p.boundingRect().right() > a->BoundsRect().right());
    QVERIFY(p.boundingRect().top() < a->BoundsRect().top());
    a->setPos(a->pos() + QPointF(50, 70));
    QCOMPARE(loop->Points(), QPolygonF(p).translated(50, 70));
    QCOMPARE(a->Edges().size(), 1);
}

// a covers 50..150 by 70..130, so (80, 80) hits it. The straight edge runs along y = 100, so (250,
// 100) hits the edge, and (250, 300) is empty space.
void TestDiagramKit::objectAtPoint()
{
    Fixture f;
    TDCVertex* a = f.vertex({100, 100});
    TDCVertex* b = f.vertex({400, 100});
    TDCEdge* e = f.edge(a, b);
    QCOMPARE(f.box.ObjectAt({80, 80}), a);
    QCOMPARE(f.box.ObjectAt({250, 100}), e);
    QCOMPARE(f.box.ObjectAt({250, 300}), nullptr);
    // The edge's end lies over the vertex: the edge is on top there.
    QCOMPARE(f.box.ObjectAt(e->Points().first()), e);
}

// The canvas starts at 2000 x 2000 and is enlarged whenever an object's bounds reach past it, both
// on adding and on moving.
void TestDiagramKit::canvasGrowsWithItsObjects()
{
    Fixture f;
    QCOMPARE(f.box.CanvasRect(), QRectF(0, 0, 2000, 2000));
    TDCVertex* far = f.vertex({3000, 2500});
    QVERIFY(f.box.CanvasRect().contains(far->BoundsRect()));
    far->setPos(QPointF(4000, 100));
    QVERIFY(f.box.CanvasRect().contains(far->BoundsRect()));
}

// A vertex far out and CenterOn put the view off the origin, so both mappings are checked with a
// real scroll offset. View coordinates are whole pixels, so a round trip may miss by under 2.
void TestDiagramKit::coordinatesMapBothWays()
{
    Fixture f;
    f.box.setScale(80);
    f.vertex({1500, 1500});
    f.box.CenterOn({1000, 1000});
    const QPointF d(1234, 987);
    const QPoint v = f.box.DiagramToView(d);
    QVERIFY((f.box.ViewToDiagram(v) - d).manhattanLength() < 2);
    const QPoint s = f.box.DiagramToScreen(d);
    QVERIFY((f.box.ScreenToDiagram(s) - d).manhattanLength() < 2);
    // 80 %: ten diagram pixels are eight view pixels.
    QCOMPARE(f.box.DiagramToView(d + QPointF(100, 0)).x() - v.x(), 80);
}

// A left press on a selects it and starts a move, and OnMouseDown receives the object under the
// press. The drag of (60, 90) moves pos by the same amount, and the edge's end follows.
void TestDiagramKit::editActorSelectsMovesAndResizes()
{
    Fixture f;
    TDCEditActor edit;
    f.box.setActor(&edit);
    TDCVertex* a = f.vertex({100, 100});
    TDCVertex* b = f.vertex({400, 100});
    TDCEdge* e = f.edge(a, b);
    QList<TDCObject*> downs;
    // Only left presses are recorded, so downs holds one entry per left press: the object hit, or
    // nullptr.
    edit.OnMouseDown = [&](Qt::MouseButton button, const QPointF&, TDCObject* o) {
        if (button == Qt::LeftButton)
            downs << o;
    };
    const QPointF before = a->pos();
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, f.at({100, 100}));
    QVERIFY(a->isSelected());
    QTest::mouseMove(f.vp(), f.at({160, 190}));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, f.at({160, 190}));
    QCOMPARE(a->pos(), before + QPointF(60, 90));
    QVERIFY(onBorder(a->ConnectionRect(), e->Points().first()));
    QCOMPARE(downs, QList<TDCObject*>({a}));
    // The lower right handle resizes the selected box; the size stays what the user made it.
    const QRectF r = a->BoundsRect();
    // The press lands exactly on the bottom right corner of the bounds, where the resize handle of
    // the selected box is hit instead of the body.
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, f.at(r.bottomRight()));
    QTest::mouseMove(f.vp(), f.at(r.bottomRight() + QPointF(40, 30)));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, f.at(r.bottomRight() + QPointF(40, 30)));
    QCOMPARE(a->BoundsRect(), r.adjusted(0, 0, 40, 30));
    // Pressing empty space selects nothing.
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.at({700, 500}));
    QVERIFY(f.box.Selection().isEmpty());
    QCOMPARE(downs.last(), nullptr);
    // Snapping to the grid.
    TDCBoxOptions o = f.box.Options();
    o.SnapToGrid = true;
    o.GridStep = 50;
    f.box.setOptions(o);
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, f.at(b->BoundsRect().center()));
    QTest::mouseMove(f.vp(), f.at(b->BoundsRect().center() + QPointF(33, 12)));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, f.at(b->BoundsRect().center() + QPointF(33, 12)));
    QCOMPARE(std::fmod(b->pos().x(), 50.0), 0.0);
    QCOMPARE(std::fmod(b->pos().y(), 50.0), 0.0);
}

// The rubber band from (20, 20) to (380, 200) encloses a (50..150, 70..130) and b (250..350,
// 70..130) but not c (550..650, 370..430).
void TestDiagramKit::editActorRubberBandAndRightClick()
{
    Fixture f;
    TDCEditActor edit;
    f.box.setActor(&edit);
    TDCVertex* a = f.vertex({100, 100});
    TDCVertex* b = f.vertex({300, 100});
    TDCVertex* c = f.vertex({600, 400});
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, f.at({20, 20}));
    QTest::mouseMove(f.vp(), f.at({380, 200}));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, f.at({380, 200}));
    QVERIFY(a->isSelected());
    QVERIFY(b->isSelected());
    QVERIFY(!c->isSelected());
    // Dragging one of the selected boxes moves both.
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, f.at({100, 100}));
    QTest::mouseMove(f.vp(), f.at({100, 150}));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, f.at({100, 150}));
    QCOMPARE(a->BoundsRect().center(), QPointF(100, 150));
    QCOMPARE(b->BoundsRect().center(), QPointF(300, 150));
    TDCObject* clicked = nullptr;
    QPoint where;
    int calls = 0;
    // OnRightClick gets the global screen position, the viewport point mapped through mapToGlobal,
    // so a context menu can open there.
    edit.OnRightClick = [&](TDCObject* o, const QPoint& screen) {
        clicked = o;
        where = screen;
        ++calls;
    };
    QTest::mouseClick(f.vp(), Qt::RightButton, {}, f.at({600, 400}));
    QCOMPARE(calls, 1);
    QCOMPARE(clicked, c);
    QCOMPARE(where, f.vp()->mapToGlobal(f.at({600, 400})));
    // A right click on empty space still reports, once, with nullptr as the object.
    QTest::mouseClick(f.vp(), Qt::RightButton, {}, f.at({700, 50}));
    QCOMPARE(calls, 2);
    QCOMPARE(clicked, nullptr);
}

// With scale 80 and no scroll, view (80, 160) maps to diagram (80 / 0.8, 160 / 0.8) = (100, 200).
// The user actor only reports the release; it adds nothing.
void TestDiagramKit::userActorReportsTheRelease()
{
    Fixture f;
    TDCUserActor user;
    f.box.setScale(80);
    f.box.setActor(&user);
    QPointF released;
    int ups = 0;
    user.OnMouseUp = [&](Qt::MouseButton, const QPointF& p, TDCObject*) {
        released = p;
        ++ups;
    };
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, QPoint(80, 160));
    QCOMPARE(ups, 1);
    QCOMPARE(released, QPointF(100, 200));
    QCOMPARE(f.box.ObjectCount(), 0);
}

// A press inside a at (110, 90) and a release inside b at (390, 310) ask OnCreateEdge once, with
// source, release point, press point and target in that order. The edge it returns is added and
// gets the next id, 3.
void TestDiagramKit::addEdgeActorAsksForTheEdge()
{
    Fixture f;
    TDCAddEdgeActor add;
    f.box.setActor(&add);
    TDCVertex* a = f.vertex({100, 100});
    TDCVertex* b = f.vertex({400, 300});
    QList<QVariantList> asked;
    bool answer = true;
    add.OnCreateEdge = [&](TDCVertex* s, const QPointF& end, const QPointF& start, TDCVertex* t) -> TDCEdge* {
        asked << QVariantList{s->Id(), end, start, t->Id()};
        // The handler passes the points to TDCEdge as start then end, the reverse of its own
        // parameter order.
        return answer ? new TDCEdge(lineStyle(), s, t, start, end) : nullptr;
    };
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, f.at({110, 90}));
    QTest::mouseMove(f.vp(), f.at({300, 200}));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, f.at({390, 310}));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0], QVariantList({1, QPointF(390, 310), QPointF(110, 90), 2}));
    QCOMPARE(f.box.Edges().size(), 1);
    TDCEdge* e = f.box.Edges().first();
    QCOMPARE(e->Id(), 3);
    QCOMPARE(e->Source(), a);
    QCOMPARE(e->Target(), b);
    QVERIFY(onBorder(b->ConnectionRect(), e->Points().last()));
    // Released on empty space: nobody is asked.
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, f.at({100, 100}));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, f.at({700, 500}));
    QCOMPARE(asked.size(), 1);
    // No edge in answer: nothing added. From a box to itself: asked with the same vertex.
    answer = false;
    // Press and release both fall inside a, so the handler is asked with the same vertex as source
    // and target; returning nullptr adds nothing.
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, f.at({100, 100}));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, f.at({120, 110}));
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[1][0], asked[1][3]);
    QCOMPARE(f.box.Edges().size(), 1);
    // The rubber line is gone.
    int lines = 0;
    for (QGraphicsItem* i : f.box.scene()->items())
        if (i->type() == QGraphicsLineItem::Type)
            ++lines;
    QCOMPARE(lines, 0);
}

// Each click steps the scale by Increment = 4: a left click zooms in (80 to 84), and a right click
// or Shift with left zooms out (84 to 80 to 76). 998 + 4 is held at MaxZoom 1000, and 3 - 4 ends
// at 1 even though MinZoom is 0.
void TestDiagramKit::zoomActorSteps()
{
    Fixture f;
    TDCZoomActor zoom;
    zoom.Increment = 4;
    zoom.MinZoom = 0;
    zoom.MaxZoom = 1000;
    f.box.setScale(80);
    f.box.setActor(&zoom);
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(f.box.Scale(), 84);
    QTest::mouseClick(f.vp(), Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 100));
    QCOMPARE(f.box.Scale(), 76);
    // The point under the mouse stays under it.
    const QPointF anchor = f.box.ViewToDiagram(QPoint(300, 200));
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, QPoint(300, 200));
    QVERIFY((f.box.ViewToDiagram(QPoint(300, 200)) - anchor).manhattanLength() < 3);
    f.box.setScale(998);
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(f.box.Scale(), 1000);
    f.box.setScale(3);
    QTest::mouseClick(f.vp(), Qt::RightButton, {}, QPoint(100, 100));
    QCOMPARE(f.box.Scale(), 1);
}

// DragOverAt and DropAt take view points and pass diagram points to the handlers. OnDragOver
// decides acceptance; a refused drop returns false and does not reach OnDragDrop. At scale 80,
// view (80, 40) becomes diagram (100, 50).
void TestDiagramKit::dragAndDropAskTheirHandlers()
{
    Fixture f;
    f.box.setScale(80);
    QObject grid;
    grid.setObjectName(QStringLiteral("RelationsGrid"));
    QObject other;
    other.setObjectName(QStringLiteral("SomethingElse"));
    QList<QPointF> drops;
    // A null source fails the first test, so drags that carry no source object are refused as
    // well.
    f.box.OnDragOver = [](QObject* source, const QPointF&, bool& accept) {
        accept = source && source->objectName() == QLatin1String("RelationsGrid");
    };
    f.box.OnDragDrop = [&](QObject*, const QPointF& p) { drops << p; };
    QVERIFY(f.box.DragOverAt(&grid, QPoint(40, 40)));
    QVERIFY(!f.box.DragOverAt(&other, QPoint(40, 40)));
    QVERIFY(!f.box.DropAt(&other, QPoint(40, 40)));
    QVERIFY(f.box.DropAt(&grid, QPoint(80, 40)));
    QCOMPARE(drops, QList<QPointF>({QPointF(100, 50)}));
    // A real drop event from outside the program has no source widget: refused.
    QMimeData mime;
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(f.vp(), &enter);
    QVERIFY(!enter.isAccepted());
}

// The boxes cover about 350..1450 by 270..1130, so the drawing is 1100 wide and 860 high. In the
// 133 x 159 overview the width limits it: it fills about 133 across and leaves equal bands above
// and below.
void TestDiagramKit::overviewFramesTheVisiblePart()
{
    Fixture f;
    f.box.setColor(QColor(0, 128, 128));
    f.vertex({400, 300});
    f.vertex({1400, 1100});
    f.box.setScale(100);
    f.box.CenterOn({900, 700});
    TDCOverviewBox overview;
    overview.resize(133, 159);
    overview.setDiagram(&f.box);
    overview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overview));
    // Taken before setActive, so the corner colour checks see the inactive overview.
    const QImage img = overview.grab().toImage();
    // Grabs a fresh image on each call and reads the pixel at the middle of the frame's top edge,
    // so the colour reflects the current active state.
    const auto frameColor = [&] {
        const QImage shot = overview.grab().toImage();
        const QRectF fr = overview.FrameRect();
        return shot.pixelColor(QPoint(qRound(fr.center().x()), qRound(fr.top())));
    };
    // The drawing, not the mostly empty canvas, fills the width and is centred.
    const QRectF mini = overview.MiniatureRect();
    QVERIFY2(mini.width() > 130, qPrintable(QString::number(mini.width())));
    QVERIFY(std::fabs(mini.top() - (159 - mini.bottom())) < 1.5);
    // Counts a pixel as teal when its channels differ from (0, 128, 128) by less than 8 in total.
    const auto teal = [&img](QPoint p) {
        const QColor c = img.pixelColor(p);
        return std::abs(c.red()) + std::abs(c.green() - 128) + std::abs(c.blue() - 128) < 8;
    };
    // The corners away from the boxes show the diagram's colour.
    QVERIFY(teal(QPoint(qRound(mini.right()) - 3, qRound(mini.top()) + 3)));
    QVERIFY(teal(QPoint(qRound(mini.left()) + 3, qRound(mini.bottom()) - 3)));
    // An 800 x 600 view in the middle of it.
    const QRectF fr = overview.FrameRect();
    QVERIFY(std::fabs(fr.width() / fr.height() - 800.0 / 600.0) < 0.1);
    QVERIFY(mini.contains(fr));
    QCOMPARE(frameColor(), QColor(Qt::black));
    overview.setActive(true);
    QCOMPARE(frameColor(), QColor(Qt::red));
    // Pressing in the miniature moves the view there: the first box's corner of it.
    const QPointF firstBox = mini.topLeft() + QPointF(mini.width() * 0.15, mini.height() * 0.15);
    QTest::mouseClick(&overview, Qt::LeftButton, {}, firstBox.toPoint());
    QVERIFY(f.box.VisibleRect().contains(QPointF(400, 300)));
    QVERIFY(!f.box.VisibleRect().contains(QPointF(1400, 1100)));
    QVERIFY(overview.FrameRect() != fr);
    // The overview is saved as an image only when the variable names a folder.
    const QString folder = qEnvironmentVariable("RELVANE_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(overview.grab().save(folder + QStringLiteral("/diagram-overview.png")));
}

// Ids: a = 1, b = 2, c = 3, edges 4 to 7; removing 7 still leaves the next id at 8, and that
// number must survive saving. The document records are compared field by field in order.
void TestDiagramKit::streamRoundTrip()
{
    Fixture f;
    TDCBoxOptions o = f.box.Options();
    o.Color = QColor(0, 128, 128);
    o.Scale = 80;
    o.GridVisible = true;
    o.GridStep = 25;
    o.ShowPrinterPage = true;
    o.PrintScale = 75;
    o.Hints = true;
    f.box.setOptions(o);
    TDCVertex* a = f.vertex({100, 100});
    TDCVertex* b = f.vertex({400, 300});
    TDCVertex* c = f.vertex({700, 100});
    a->StyleItem(QStringLiteral("List"))->text = QStringLiteral("CUSTOMER");
    // The entries include one with a second '=', which must come back unchanged.
    a->StyleItem(QStringLiteral("List"))->data = QStringList{"ID=0", "NAME=1", "A=B=-1"};
    a->StyleChanged();
    // A size different from the style default, so the stored rectangle is checked rather than
    // re-derived.
    b->setBoundsRect(QRectF(350, 260, 220, 140));
    f.edge(a, b);
    f.edge(b, b);
    TDCEdge* bent = f.edge(c, b);
    bent->setPoints(QPolygonF({bent->Points().first(), QPointF(700, 350), bent->Points().last()}));
    TDCEdge* last = f.edge(a, c);
    f.box.RemoveObject(last); // the highest id goes; its number is not given again
    const TDCStyleLibrary lib = library();
    const QByteArray bytes = f.box.SaveToStream(&lib);
    const TDCDiagramDocument before = f.box.Document();

    TDCDiagramBox other;
    QString reason;
    QVERIFY2(other.LoadFromStream(bytes, reason), qPrintable(reason));
    const TDCDiagramDocument after = other.Document();
    QCOMPARE(after.nextId, 8);
    QCOMPARE(after.nextId, before.nextId);
    QVERIFY(after.options == before.options);
    QVERIFY(other.StyleLibrary() == lib);
    QCOMPARE(after.objects.size(), before.objects.size());
    for (size_t i = 0; i < before.objects.size(); ++i) {
        const TDCObjectRecord& x = before.objects[i];
        const TDCObjectRecord& y = after.objects[i];
        QCOMPARE(y.id, x.id);
        QCOMPARE(y.className, x.className);
        QCOMPARE(y.edge, x.edge);
        QCOMPARE(y.rect, x.rect);
        QVERIFY(y.vertexStyle == x.vertexStyle);
        QVERIFY(y.edgeStyle == x.edgeStyle);
        QCOMPARE(y.source, x.source);
        QCOMPARE(y.target, x.target);
        QCOMPARE(y.points, x.points);
    }
    auto* a2 = static_cast<TDCVertex*>(other.FindObject(1));
    QCOMPARE(a2->StyleItem(QStringLiteral("List"))->data, QStringList({"ID=0", "NAME=1", "A=B=-1"}));
    QCOMPARE(other.FindObject(5)->IsEdge(), true);
    QVERIFY(static_cast<TDCEdge*>(other.FindObject(5))->IsLoop());
    // And the same bytes again: a faithful round trip.
    QCOMPARE(other.SaveToStream(&lib, QUuid()), f.box.SaveToStream(&lib, QUuid()));
    // An empty diagram round-trips too.
    TDCDiagramBox empty;
    // Loading the empty diagram's stream replaces the three vertices and four edges loaded before,
    // leaving none.
    QVERIFY(other.LoadFromStream(empty.SaveToStream(nullptr), reason));
    QCOMPARE(other.ObjectCount(), 0);
}

// Each row pairs damaged bytes with a phrase that the refusal reason must contain. The source is a
// saved diagram whose records are a (id 1), b (id 2) and the edge (id 3), in that order, which the
// index-based changes below rely on.
void TestDiagramKit::damagedStreamsAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    Fixture f;
    TDCVertex* a = f.vertex({100, 100});
    TDCVertex* b = f.vertex({300, 300});
    f.edge(a, b);
    const TDCStyleLibrary lib = library();
    const QByteArray good = f.box.SaveToStream(&lib);
    const TDCDiagramDocument doc = f.box.Document();

    QTest::newRow("truncated") << good.left(good.size() - 10) << "length";
    // One byte short of the header size is refused before any other check.
    QTest::newRow("header only") << good.left(DiagramHeaderSize - 1) << "too short";
    QByteArray flipped = good;
    // Flips one bit in the middle of the body, which only the checksum can notice.
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x10);
    QTest::newRow("byte flipped") << flipped << "checksum";
    QByteArray flippedLength = good;
    flippedLength[13] = char(flippedLength[13] ^ 0x01);
    QTest::newRow("length flipped") << flippedLength << "length";
    QTest::newRow("foreign") << QByteArray("GIF89a\x01\x00\x01\x00 some picture, not a diagram at all", 44)
                             << "not a diagram";
    QByteArray newer = good;
    newer[9] = char(DiagramFormatVersion + 1);
    QTest::newRow("newer version") << newer << "newer version";

    // Re-encodes a changed copy of the good document with a fresh QUuid, so the framing checks
    // pass and the refusal must come from checking the content.
    const auto broken = [&](const std::function<void(TDCDiagramDocument&)>& change) {
        TDCDiagramDocument d = doc;
        change(d);
        return EncodeDiagram(d, QUuid::createUuid());
    };
    QTest::newRow("edge to missing vertex") << broken([](TDCDiagramDocument& d) { d.objects[2].target = 99; })
                                            << "does not exist";
    QTest::newRow("id used twice") << broken([](TDCDiagramDocument& d) { d.objects[1].id = 1; }) << "used twice";
    QTest::newRow("id not positive") << broken([](TDCDiagramDocument& d) { d.objects[0].id = 0; }) << "not positive";
    QTest::newRow("unknown class") << broken([](TDCDiagramDocument& d) { d.objects[0].className = "TVirus"; })
                                   << "unknown class";
    QTest::newRow("class of the other kind")
        << broken([](TDCDiagramDocument& d) { d.objects[0].className = "TDCEdge"; }) << "kind";
    QTest::newRow("unknown style")
        << broken([](TDCDiagramDocument& d) { d.objects[0].vertexStyle.name = "Nowhere"; }) << "unknown style";
    QTest::newRow("coordinate not finite")
        << broken([](TDCDiagramDocument& d) { d.objects[0].rect.moveLeft(std::nan("")); }) << "out of range";
    QTest::newRow("coordinate too far")
        << broken([](TDCDiagramDocument& d) { d.objects[2].points[0].setY(1e12); }) << "out of range";
    QTest::newRow("size too large")
        << broken([](TDCDiagramDocument& d) { d.objects[1].rect.setWidth(1e7); }) << "out of range";
    // The ids go up to 3, so a next id of 2 would hand out an id that is already used.
    QTest::newRow("next id not above the ids")
        << broken([](TDCDiagramDocument& d) { d.nextId = 2; }) << "next object id";
}

// Each row is loaded into a box that already holds one vertex. A failed load must give its reason
// and leave the objects and the options exactly as they were.
void TestDiagramKit::damagedStreamsAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    Fixture f;
    TDCVertex* keep = f.vertex({500, 500});
    const TDCBoxOptions options = f.box.Options();
    QString why;
    QVERIFY(!f.box.LoadFromStream(bytes, why));
    QVERIFY2(why.contains(reason), qPrintable(why));
    // The picture is as it was.
    QCOMPARE(f.box.ObjectCount(), 1);
    QCOMPARE(f.box.FindObject(1), keep);
    QVERIFY(f.box.Options() == options);
}

// a, inBetween and b lie on y = 300, so the straight line from a to b crosses inBetween. The line
// from a to above passes over inBetween and stays straight. RouteAll reroutes every edge of the
// box.
void TestDiagramKit::linesGoAroundOtherBoxes()
{
    Fixture f;
    TDCVertex* a = f.vertex({100, 300});
    TDCVertex* b = f.vertex({700, 300});
    TDCVertex* inBetween = f.vertex({400, 300});
    TDCVertex* above = f.vertex({400, 100});
    TDCEdge* blocked = f.edge(a, b);
    TDCEdge* free = f.edge(a, above);
    QVERIFY(blocked && free);
    const TDCEdgeRouter router(&f.box);
    router.RouteAll(f.box.Edges());
    // Nothing in the way: straight, end to end.
    QCOMPARE(free->Points().size(), 2);
    QVERIFY(onBorder(a->ConnectionRect(), free->Points().first()));
    QVERIFY(onBorder(above->ConnectionRect(), free->Points().last()));
    // A box in the way: horizontal and vertical runs clear of it and of the others.
    const QPolygonF p = blocked->Points();
    QVERIFY(p.size() >= 4);
    QVERIFY(onBorder(a->ConnectionRect(), p.first()));
    QVERIFY(onBorder(b->ConnectionRect(), p.last()));
    // Each segment must be horizontal or vertical and, sampled at every hundredth, stay out of the
    // bounds of the two boxes it must avoid.
    for (qsizetype i = 1; i < p.size(); ++i) {
        const QLineF run(p[i - 1], p[i]);
        QVERIFY(run.dx() == 0 || run.dy() == 0);
        for (qreal t = 0; t <= 1; t += 0.01)
            for (TDCVertex* v : {inBetween, above})
                QVERIFY(!v->BoundsRect().contains(run.pointAt(t)));
    }
    // The ends keep following their vertices.
    a->setPos(a->pos() + QPointF(0, 20));
    QVERIFY(onBorder(a->ConnectionRect(), blocked->Points().first()));

    // A long wall between the two: round its nearer end, keeping the clearance.
    const QRectF s(0, 0, 100, 60), t(400, 0, 100, 60), wall(150, -1000, 200, 2500);
    const QPolygonF around = RouteAround(s, t, {wall}, 10);
    QCOMPARE(around.first(), s.center());
    QCOMPARE(around.last(), t.center());
    QVERIFY(std::any_of(around.begin(), around.end(), [](const QPointF& q) { return q.y() == -1010; }));
    // A target walled in on every side cannot be reached: no way is made up.
    const QList<QRectF> walls{QRectF(350, -50, 20, 160), QRectF(530, -50, 20, 160), QRectF(350, -70, 200, 20),
                              QRectF(350, 110, 200, 20)};
    QVERIFY(RouteAround(s, t, walls, 10).isEmpty());
}

// Writes PNG, SVG and PDF and checks them with external tools that must be on the PATH: identify,
// rsvg-convert and pdfinfo. The PNG at factor 2 must be twice ExportRect in size, with the box
// colour at a corner and cyan at a's centre.
void TestDiagramKit::exportsOpenInTheirViewers()
{
    Fixture f;
    f.box.setObjectName(QStringLiteral("Export"));
    f.box.setColor(QColor(0, 128, 128));
    TDCVertex* a = f.vertex({100, 100});
    TDCVertex* b = f.vertex({400, 250});
    f.edge(a, b);
    testsupport::TempFolder folder;
    QString error;
    const QString png = folder.file(QStringLiteral("d.png"));
    const QString svg = folder.file(QStringLiteral("d.svg"));
    const QString pdf = folder.file(QStringLiteral("d.pdf"));
    QVERIFY(f.box.ExportPng(png, 2.0, error));
    QVERIFY(f.box.ExportSvg(svg, error));
    QVERIFY(f.box.ExportPdf(pdf, error));
    const QSize expected = (f.box.ExportRect().size() * 2).toSize();
    int code = 0;
    QString out = run(QStringLiteral("identify"), {png}, &code);
    QCOMPARE(code, 0);
    QVERIFY2(out.contains(QStringLiteral("PNG %1x%2").arg(expected.width()).arg(expected.height())), qPrintable(out));
    // The SVG drawn by an independent renderer, then looked at like the PNG.
    const QString svgPng = folder.file(QStringLiteral("svg.png"));
    out = run(QStringLiteral("rsvg-convert"), {QStringLiteral("-o"), svgPng, svg}, &code);
    QVERIFY2(code == 0, qPrintable(out));
    out = run(QStringLiteral("identify"), {svgPng}, &code);
    QVERIFY2(code == 0 && out.contains(QStringLiteral(" PNG ")), qPrintable(out));
    // Sizes in millimetres on the way: a pixel either side.
    const QSize svgSize = QImage(svgPng).size();
    const QSizeF want = f.box.ExportRect().size();
    // The SVG is rendered at one pixel per diagram unit, so its image must match ExportRect within
    // 1.5 pixels.
    QVERIFY(std::fabs(svgSize.width() - want.width()) <= 1.5 && std::fabs(svgSize.height() - want.height()) <= 1.5);
    QCOMPARE(QImage(svgPng).pixelColor(((QPointF(100, 100) - f.box.ExportRect().topLeft())).toPoint()),
             QColor(Qt::cyan));
    out = run(QStringLiteral("pdfinfo"), {pdf}, &code);
    QVERIFY2(code == 0 && out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1"))), qPrintable(out));
    // The PNG shows the box colour, a white box and the blue line.
    const QImage img(png);
    QCOMPARE(img.pixelColor(2, 2), QColor(0, 128, 128));
    const QPoint centreOfA = ((QPointF(100, 100) - f.box.ExportRect().topLeft()) * 2).toPoint();
    QCOMPARE(img.pixelColor(centreOfA), QColor(Qt::cyan));
}

// Boxes at x = 100 and x = 1900 make a drawing about 1900 wide. At print scale 100 it needs at
// least three A4 portrait pages, and at 30 it fits on one. Print returns the page count, and
// pdfinfo must find that many pages in the file.
void TestDiagramKit::printsOverAsManyPagesAsNeeded()
{
    Fixture f;
    f.vertex({100, 100});
    f.vertex({1900, 100});
    testsupport::TempFolder folder;
    const auto pages = [&](int printScale) {
        TDCBoxOptions o = f.box.Options();
        o.PrintScale = printScale;
        f.box.setOptions(o);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.file(QStringLiteral("p%1.pdf").arg(printScale)));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        // Each call sets the print scale on the box itself, so the two calls print the same
        // drawing at different sizes into separate files.
        return f.box.Print(&printer);
    };
    const int full = pages(100);
    const int small = pages(30);
    QVERIFY(full >= 3);
    QCOMPARE(small, 1);
    int code = 0;
    const QString out = run(QStringLiteral("pdfinfo"), {folder.file(QStringLiteral("p100.pdf"))}, &code);
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1").arg(full))), qPrintable(out));
}

int main(int argc, char** argv)
{
    // The program's own application object is built before any widget; qExec then runs each
    // private slot in turn and returns the number of failures.
    ui::Application app(argc, argv);
    TestDiagramKit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_diagramkit.moc"
