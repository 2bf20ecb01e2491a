// Table and reference shapes: the style library's settings, key marker codes from a
// real catalogue, a rendered table box (title, markers, overflow), and the demo's
// tables drawn as a diagram, exported and shown.
#include "Session.h"

#include "catalogue/DMRelations.h"
#include "diagrams/TableShapes.h"
#include "platform/diagram/DiagramActors.h"
#include "platform/diagram/DiagramBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompts.h"
#include "repository/DemoDatabase.h"

#include <QProcess>
#include <QtTest>

using namespace testsupport;
using namespace dc;

namespace {

// Fixture catalogue for fillMarksEveryColumn. In T each column takes a different mix of
// constraints: P1 is only in the primary key, while P2 is in the primary key, a unique key and a
// foreign key. F_NULL, F_UNIQUE and F_NN are foreign keys that are nullable, unique and not null.
// U is only unique, NN is only NOT NULL and PLAIN has nothing. LOOSE has no constraints and PARENT
// only a key.
const char* kKeys = R"(
CREATE TABLE PARENT (ID INTEGER NOT NULL PRIMARY KEY);
CREATE TABLE T (
  P1 INTEGER NOT NULL,
  P2 INTEGER NOT NULL,
  F_NULL INTEGER,
  F_UNIQUE INTEGER,
  F_NN INTEGER NOT NULL,
  U INTEGER,
  NN VARCHAR(5) NOT NULL,
  PLAIN VARCHAR(5),
  CONSTRAINT PK_T PRIMARY KEY (P1, P2),
  CONSTRAINT UQ_T_P2 UNIQUE (P2),
  CONSTRAINT FK_T_P2 FOREIGN KEY (P2) REFERENCES PARENT (ID),
  CONSTRAINT FK_T_NULL FOREIGN KEY (F_NULL) REFERENCES PARENT (ID),
  CONSTRAINT FK_T_UNIQUE FOREIGN KEY (F_UNIQUE) REFERENCES PARENT (ID),
  CONSTRAINT UQ_T_F_UNIQUE UNIQUE (F_UNIQUE),
  CONSTRAINT FK_T_NN FOREIGN KEY (F_NN) REFERENCES PARENT (ID),
  CONSTRAINT UQ_T_U UNIQUE (U));
CREATE TABLE LOOSE (A INTEGER NOT NULL, B VARCHAR(5));
)";

// NewTableVertex reads the navigator's current table, so this must run before each vertex is made.
// QVERIFY returns only from this helper, so a failed Locate is recorded but the caller goes on.
void makeCurrent(const QString& table)
{
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), table));
}

// A box at 100 % that draws with the program's library.
struct Canvas {
    // Each Canvas owns its box, so every test that builds one draws on a fresh box with the
    // program's library and the teal background.
    TDCDiagramBox box;
    Canvas()
    {
        box.setStyleLibrary(*TabellenTemplate);
        box.setColor(QColor(0, 128, 128));
        box.resize(900, 700);
    }
};

// Builds a vertex without a catalogue by writing the title and "NAME=CODE" entries straight into
// its "Felder" item. StyleChanged is called after the edits and before the vertex joins the box.
TTableVertex* tableVertex(TDCDiagramBox& box, const QString& title, const QStringList& entries, QPointF centre)
{
    auto* v = new TTableVertex(centre);
    dc::TDCStyleItem* item = v->StyleItem(QStringLiteral("Felder"));
    item->text = title;
    item->data = entries;
    v->StyleChanged();
    box.AddObject(v);
    return v;
}

// Colours inside a rectangle of an image.
QSet<QRgb> colours(const QImage& img, const QRect& r)
{
    // Bounds are inclusive on both ends. Alpha is forced to opaque so that a pixel compares equal
    // to a qRgb value of the same colour.
    QSet<QRgb> out;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            out.insert(img.pixel(x, y) | 0xff000000u);
    return out;
}

// Counts pixels whose gray level is under 100 in an inclusive rectangle; the checks use it as
// "something dark is drawn here".
int darkPixels(const QImage& img, const QRect& r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 100)
                ++n;
    return n;
}

} // namespace

class TestTableShapes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void libraryHoldsTheFourStyles();
    void fillMarksEveryColumn_data();
    void fillMarksEveryColumn();
    void renderedBoxShowsTitleMarkersAndOverflow();
    void referenceIsABlueArrowWithADot();
    void storedShapesComeBackAsTheirClasses();
    void demoDiagram();
};

void TestTableShapes::initTestCase()
{
    RegisterTableShapes();
    CreateTableStyleLibrary(KeyMarkerImages());
}

void TestTableShapes::cleanupTestCase() { DestroyTableStyleLibrary(); }

// Pins down the library's order and geometry. With the box (100,100,155,95), the connection
// rectangle is inset by 6 to (106,106,143,83), and the table shape sticks out by 3 to
// (97,97,161,101).
void TestTableShapes::libraryHoldsTheFourStyles()
{
    const TDCStyleLibrary& lib = *TabellenTemplate;
    QCOMPARE(lib.Name, QStringLiteral("TabellenTemplate"));
    QCOMPARE(lib.VertexStyles.size(), 2);
    QCOMPARE(lib.VertexStyles[0].name, QStringLiteral("Tabelle"));
    QCOMPARE(lib.VertexStyles[1].name, QStringLiteral("DMTabelle"));
    QCOMPARE(lib.EdgeStyles.size(), 2);
    QCOMPARE(lib.EdgeStyles[0].name, QStringLiteral("Reference"));
    QCOMPARE(lib.EdgeStyles[1].name, QStringLiteral("Join"));
    const TDCVertexStyle& t = lib.VertexStyles[0];
    QCOMPARE(t.defaultSize, QSizeF(155, 95));
    const QRectF box(100, 100, 155, 95);
    QCOMPARE(t.connection.resolve(box), box.adjusted(6, 6, -6, -6));
    const TDCStyleItem* shape = t.item(QStringLiteral("TabShape"));
    QCOMPARE(shape->placement.resolve(box), box.adjusted(-3, -3, 3, 3));
    QCOMPARE(shape->corner, QSizeF(20, 20));
    QCOMPARE(shape->pen.color, QColor(0, 0, 255));
    QCOMPARE(shape->brush.color, QColor(Qt::white));
    const TDCStyleItem* fields = t.item(QStringLiteral("Felder"));
    QCOMPARE(fields->text, QStringLiteral("Tabellenname"));
    QCOMPARE(fields->font.family, QStringLiteral("Arial"));
    QCOMPARE(fields->font.pointSize, 10.0);
    QVERIFY(fields->font.bold);
    QCOMPARE(fields->rowFont.pointSize, 8.0);
    QCOMPARE(fields->brush.color, QColor(0, 255, 255));
    QCOMPARE(lib.Images(QStringLiteral("Images"))->size(), 7);
    const TDCVertexStyle& dm = lib.VertexStyles[1];
    QCOMPARE(dm.connection.resolve(box), box);
    QCOMPARE(dm.item(QStringLiteral("TabShape"))->placement.resolve(box), box.adjusted(-4, -4, 4, 4));
    QCOMPARE(dm.item(QStringLiteral("TabShape"))->brush.color, QColor(255, 0, 0));
    QCOMPARE(dm.item(QStringLiteral("Felder"))->brush.color, QColor(0, 255, 0));
    // The two edge styles differ only in their names: renaming a copy of Join to Reference makes
    // it compare equal.
    QVERIFY(!(lib.EdgeStyles[0] == lib.EdgeStyles[1])); // the names differ
    TDCEdgeStyle join = lib.EdgeStyles[1];
    join.name = lib.EdgeStyles[0].name;
    QVERIFY(join == lib.EdgeStyles[0]);
    QCOMPARE(join.targetDecoration, TDCDecoration::Arrow);
    QCOMPARE(join.sourceDecoration, TDCDecoration::Circle);
    // The font named in the styles is there (metric-compatible), so sizes hold.
    QCOMPARE(QFontInfo(fields->font.font()).family(), QStringLiteral("Liberation Sans"));
}

// Expected entries are "COLUMN=CODE" in column order. Each code follows the column's constraint
// mix in kKeys: 0 for primary key only, 1 for NOT NULL only and -1 for none, and so on.
void TestTableShapes::fillMarksEveryColumn_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("every code") << "T"
                                << QStringList{"P1=0",       "P2=2", "F_NULL=3", "F_UNIQUE=4",
                                               "F_NN=5",     "U=6",  "NN=1",     "PLAIN=-1"};
    QTest::newRow("no constraints") << "LOOSE" << QStringList{"A=1", "B=-1"};
    QTest::newRow("primary key only") << "PARENT" << QStringList{"ID=0"};
}

// Each row builds a catalogue from kKeys and makes a vertex for the chosen table. Centred on
// (300,200), a 155 by 95 box would start at 222.5 and 152.5; the expected bounds are 222 and 152.
void TestTableShapes::fillMarksEveryColumn()
{
    QFETCH(QString, table);
    QFETCH(QStringList, entries);
    Session session(QString::fromLatin1(kKeys));
    makeCurrent(table);
    TTableVertex* v = NewTableVertex(QPointF(300, 200));
    QCOMPARE(v->BoundsRect(), QRectF(222, 152, 155, 95)); // centred, on whole pixels
    const TDCStyleItem* item = v->StyleItem(QStringLiteral("Felder"));
    QCOMPARE(item->text, table);
    QCOMPARE(item->data, entries);
    // Filling the vertex is expected to leave the data module's constraint kind at 3.
    QCOMPARE(RelationsDM->FConstraintKind, quint8(3));
    // The library keeps its placeholder title and empty list.
    QCOMPARE(TabellenTemplate->VertexStyle(QStringLiteral("Tabelle"))->item(QStringLiteral("Felder"))->text,
             QStringLiteral("Tabellenname"));
    QVERIFY(TabellenTemplate->VertexStyle(QStringLiteral("Tabelle"))->item(QStringLiteral("Felder"))->data.isEmpty());
    // The vertex never joined a box, so the test deletes it itself.
    delete v;
}

// Renders two boxes with the same entries: CUSTOMER's ten rows overflow the default height, while
// FEW's two fit.
void TestTableShapes::renderedBoxShowsTitleMarkersAndOverflow()
{
    Canvas c;
    const QStringList entries{"ID=0", "CODE=6", "NAME=1", "NOTE=-1", "PARENT_ID=3", "A=2", "B=4", "C=5", "D=-1", "E=-1"};
    TTableVertex* v = tableVertex(c.box, QStringLiteral("CUSTOMER"), entries, QPointF(200, 150));
    TTableVertex* few = tableVertex(c.box, QStringLiteral("FEW"), entries.mid(0, 2), QPointF(500, 150));
    const QRectF r = v->BoundsRect();
    const QImage img = c.box.RenderImage(1.0);
    // Rendering starts at the export rectangle's top left, so px subtracts that point to turn
    // diagram coordinates into image pixels.
    const QPointF origin = c.box.ExportRect().topLeft();
    const auto px = [&](QPointF p) { return (p - origin).toPoint(); };

    // Title box: white with dark text in its middle.
    const QFontMetricsF title(v->Style().item(QStringLiteral("Felder"))->font.font());
    const QFontMetricsF rowMetrics(v->Style().item(QStringLiteral("Felder"))->rowFont.font());
    // The title band is the title font's height plus 4. demoDiagram sizes its boxes with the same
    // formula.
    const qreal titleHeight = title.height() + 4;
    const QRect titleBand(px(r.topLeft() + QPointF(40, 3)), px(r.topLeft() + QPointF(115, titleHeight - 3)));
    QVERIFY(darkPixels(img, titleBand) > 20);
    QVERIFY(colours(img, titleBand).contains(qRgb(255, 255, 255)));
    // The rounded outline is blue, three pixels outside the box.
    QCOMPARE(img.pixelColor(px(QPointF(r.center().x(), r.top() - 3))), QColor(0, 0, 255));

    // Rows: a marker picture where the code names one, aqua where it is -1.
    const QList<QPixmap> pics = KeyMarkerImages();
    const qreal rowHeight = rowMetrics.height();
    // Rows that fit below the title and a 1-pixel gap, truncated. For example, a 20-pixel title
    // band and 14-pixel rows give (95-20-1)/14 = 5. The check needs at least 4, and fewer than the
    // ten entries, so that this box must overflow.
    const int fitting = int((r.height() - titleHeight - 1) / rowHeight);
    QVERIFY(fitting >= 4 && fitting < entries.size());
    for (int i = 0; i < fitting; ++i) {
        const qreal y = r.top() + titleHeight + 1 + i * rowHeight;
        const QRect marker(px(QPointF(r.left() + 4, y + 2)), px(QPointF(r.left() + 16, y + rowHeight - 2)));
        QString name;
        int code = -1;
        // Splits an entry at "=" into the column name and its marker code; PLAIN-style entries
        // give -1.
        SplitEntry(entries[i], name, code);
        const QSet<QRgb> seen = colours(img, marker);
        if (code < 0) {
            QCOMPARE(seen, QSet<QRgb>({qRgb(0, 255, 255)}));
        } else {
            // The picture's own fill colour shows up (a key's head).
            const QImage pic = pics[code].toImage();
            // The colour is taken from a fixed point of the marker picture for that code, and must
            // appear where the marker is drawn.
            const QRgb fill = pic.pixel(code == 1 ? 8 : 3, code == 1 ? 8 : 7) | 0xff000000u;
            QVERIFY2(seen.contains(fill), qPrintable(entries[i]));
        }
        // The column name is written right of the marker.
        const QRect text(px(QPointF(r.left() + 35, y + 2)), px(QPointF(r.left() + 60, y + rowHeight - 2)));
        QVERIFY2(darkPixels(img, text) > 3, qPrintable(entries[i]));
    }
    // Overflow: "..." at the bottom right; none when all rows fit.
    const auto corner = [&](const QRectF& b) {
        return QRect(px(b.bottomRight() - QPointF(20, rowHeight)), px(b.bottomRight() - QPointF(3, 2)));
    };
    QVERIFY(darkPixels(img, corner(r)) > 2);
    // FEW's two rows fit, so its corner must stay free of dark pixels.
    QCOMPARE(darkPixels(img, corner(few->BoundsRect())), 0);
    // Enlarged, the box shows every row and no "...".
    v->setBoundsRect(QRectF(r.topLeft(), QSizeF(155, titleHeight + entries.size() * rowHeight + 4)));
    const QImage tall = c.box.RenderImage(1.0);
    const QPointF o2 = c.box.ExportRect().topLeft();
    const QRectF r2 = v->BoundsRect();
    // The top of the tenth row: the title band, the 1-pixel gap and nine row heights below the box
    // top.
    const qreal lastY = r2.top() + titleHeight + 1 + (entries.size() - 1) * rowHeight;
    QVERIFY(darkPixels(tall, QRect((QPointF(r2.left() + 35, lastY + 2) - o2).toPoint(),
                                   (QPointF(r2.left() + 50, lastY + rowHeight - 2) - o2).toPoint()))
            > 2);
    QCOMPARE(darkPixels(tall, QRect((r2.bottomRight() - QPointF(20, rowHeight) - o2).toPoint(),
                                    (r2.bottomRight() - QPointF(3, 2) - o2).toPoint())),
             0);
}

void TestTableShapes::referenceIsABlueArrowWithADot()
{
    Canvas c;
    TTableVertex* child = tableVertex(c.box, QStringLiteral("CHILD"), {}, QPointF(150, 150));
    TTableVertex* parent = tableVertex(c.box, QStringLiteral("PARENT"), {}, QPointF(550, 150));
    // The parent is to the right of the child, so the edge runs from the right middle of the
    // child's connection rectangle to the left middle of the parent's.
    TReferenceEdge* e = NewReferenceEdge(child, parent, child->BoundsRect().center(), parent->BoundsRect().center());
    QVERIFY(c.box.AddObject(e));
    QCOMPARE(e->ClassName(), QStringLiteral("TReferenceEdge"));
    // From the owning table's connection rectangle to the referred one's.
    QCOMPARE(e->Points().first(), QPointF(child->ConnectionRect().right(), child->ConnectionRect().center().y()));
    QCOMPARE(e->Points().last(), QPointF(parent->ConnectionRect().left(), parent->ConnectionRect().center().y()));
    const QImage img = c.box.RenderImage(1.0);
    const QPointF origin = c.box.ExportRect().topLeft();
    const auto at = [&](QPointF p) {
        const QPointF q = p - origin;
        return img.pixelColor(int(std::floor(q.x())), int(std::floor(q.y())));
    };
    // Lines are smoothed: blue is what dominates where they run.
    const auto blue = [&](QPointF p) {
        const QColor c = at(p);
        return c.blue() > 200 && c.red() < 160 && c.green() < 160;
    };
    QVERIFY(blue(QPointF(350, e->Points().first().y())));     // the line
    QVERIFY(blue(e->Points().first() + QPointF(0, 3)));        // the dot
    QVERIFY(blue(e->Points().last() + QPointF(-6, 1)));        // the arrowhead
    // Just past the arrowhead, inside the parent box, the pixel is the aqua fill of the "Felder"
    // item.
    QCOMPARE(at(e->Points().last() + QPointF(4, 10)), QColor(0, 255, 255)); // beside it: the rows
    QVERIFY(!blue(QPointF(350, e->Points().first().y() + 6))); // and nothing below the line
    // A table that refers to itself gets the loop.
    TReferenceEdge* loop = NewReferenceEdge(child, child, {}, {});
    QVERIFY(c.box.AddObject(loop));
    QVERIFY(loop->IsLoop());
    QCOMPARE(NewJoinEdge(child, parent, {}, {})->StyleName(), QStringLiteral("Join"));
}

// Round trip through a stream. The checks expect ids 1 to 4 to follow the order of AddObject and
// each object to come back as its own shape class.
void TestTableShapes::storedShapesComeBackAsTheirClasses()
{
    Canvas c;
    TTableVertex* a = tableVertex(c.box, QStringLiteral("A"), {"X=0", "Y=3"}, QPointF(100, 100));
    TTableVertex* b = tableVertex(c.box, QStringLiteral("B"), {"X=0"}, QPointF(400, 100));
    c.box.AddObject(NewReferenceEdge(a, b, {}, {}));
    c.box.AddObject(NewJoinEdge(b, a, {}, {}));
    // The library is passed to the save so that the loaded box comes back with an equal one, which
    // the last check compares.
    const QByteArray bytes = c.box.SaveToStream(TabellenTemplate);
    TDCDiagramBox other;
    QString reason;
    QVERIFY2(other.LoadFromStream(bytes, reason), qPrintable(reason));
    QVERIFY(dynamic_cast<TTableVertex*>(other.FindObject(1)));
    QVERIFY(dynamic_cast<TTableVertex*>(other.FindObject(2)));
    QVERIFY(dynamic_cast<TReferenceEdge*>(other.FindObject(3)));
    QVERIFY(dynamic_cast<TJoinEdge*>(other.FindObject(4)));
    QCOMPARE(static_cast<TDCVertex*>(other.FindObject(1))->Style().item(QStringLiteral("Felder"))->data,
             QStringList({"X=0", "Y=3"}));
    QVERIFY(other.StyleLibrary() == *TabellenTemplate);
}

// Draws the whole demo catalogue, exports it in three formats, checks each file with external
// tools, and then shows it in a window.
void TestTableShapes::demoDiagram()
{
    Session session(repository::DemoDefinition());
    TDCDiagramBox box;
    box.setObjectName(QStringLiteral("Demo"));
    box.setStyleLibrary(*TabellenTemplate);
    TDCBoxOptions o = box.Options();
    o.Color = QColor(0, 128, 128); // clTeal, as the diagram window has it
    o.Scale = 80;
    box.setOptions(o);
    TDCEditActor edit;
    box.setActor(&edit);
    // Laid out by hand: parents above and beside their children.
    const QList<QStringList> grid{{"EMPLOYEE", "CUSTOMER", "COUNTRY", "SUPPLIER"},
                                  {"", "ORDERS", "ADDRESS", "CATEGORY"},
                                  {"PAYMENT", "ORDER_LINE", "PRODUCT", "WAREHOUSE"},
                                  {"", "", "STOCK", ""}};
    QHash<QString, TDCVertex*> byName;
    qreal top = 40;
    const QFontMetricsF title(TabellenTemplate->VertexStyles[0].item(QStringLiteral("Felder"))->font.font());
    const QFontMetricsF rows(TabellenTemplate->VertexStyles[0].item(QStringLiteral("Felder"))->rowFont.font());
    // Columns are 270 apart and boxes are 185 wide, which leaves 85 pixels between them. Each grid
    // row starts 70 below its tallest box.
    for (const QStringList& line : grid) {
        qreal tallest = 0;
        for (int col = 0; col < line.size(); ++col) {
            if (line[col].isEmpty())
                continue;
            makeCurrent(line[col]);
            TTableVertex* v = NewTableVertex(QPointF(0, 0));
            // Sized to show every column, as a designer would drag it.
            const int n = int(v->Style().item(QStringLiteral("Felder"))->data.size());
            // Height is the title band, one row per column, and a 4-pixel margin, so no box shows
            // the overflow mark.
            const QSizeF size(185, title.height() + 4 + n * rows.height() + 4);
            v->setBoundsRect(QRectF(QPointF(40 + col * 270, top), size));
            QVERIFY(box.AddObject(v));
            byName.insert(line[col], v);
            tallest = qMax(tallest, size.height());
        }
        top += tallest + 70;
    }
    // One reference per foreign key, from the owning table to the one it refers to.
    RelationsDM->SelectConstraintKind(2);
    int references = 0;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        makeCurrent(it.key());
        auto* q = RelationsDM->RelationConstraints;
        for (q->First(); !q->Eof(); q->Next()) {
            // Every referred table must be in the grid; otherwise the failure names the missing
            // parent.
            const QString parent = RelationsDM->RefConstInd->FieldByName(QStringLiteral("RDB$RELATION_NAME"))->AsString();
            TDCVertex* target = byName.value(parent);
            QVERIFY2(target, qPrintable(parent));
            TDCVertex* source = it.value();
            // Each end starts from the connection point that faces the other box's centre.
            QVERIFY(box.AddObject(NewReferenceEdge(source, target, source->ConnectionPointTowards(target->BoundsRect().center()),
                                                   target->ConnectionPointTowards(source->BoundsRect().center()))));
            ++references;
        }
    }
    // The demo is expected to give 15 references over 12 tables, and two of those references are
    // self-loops.
    QCOMPARE(references, 15);
    QCOMPARE(box.Vertices().size(), 12);
    // A table that refers to itself gets a loop.
    int loops = 0;
    for (TDCEdge* e : box.Edges())
        loops += e->IsLoop() ? 1 : 0;
    QCOMPARE(loops, 2);

    TempFolder folder;
    QString error;
    const QString png = folder.file(QStringLiteral("demo.png"));
    const QString svg = folder.file(QStringLiteral("demo.svg"));
    const QString pdf = folder.file(QStringLiteral("demo.pdf"));
    QVERIFY(box.ExportPng(png, 1.0, error));
    QVERIFY(box.ExportSvg(svg, error));
    QVERIFY(box.ExportPdf(pdf, error));
    const QString svgPng = folder.file(QStringLiteral("demo-svg.png"));
    // Each tool's exit code must be 0 and its output must contain the expected text. The SVG
    // conversion expects an empty string, which any output contains, so only its exit code counts.
    // Each process gets 60 seconds to finish.
    for (const auto& [program, args, expect] :
         {std::tuple{"identify", QStringList{png}, "PNG"}, std::tuple{"rsvg-convert", QStringList{"-o", svgPng, svg}, ""},
          std::tuple{"identify", QStringList{svgPng}, "PNG"}, std::tuple{"pdfinfo", QStringList{pdf}, "Pages:"}}) {
        QProcess p;
        p.start(QString::fromLatin1(program), args);
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        QVERIFY2(p.exitCode() == 0 && out.contains(QLatin1String(expect)), qPrintable(out));
    }

    // Shown in a window as the user sees it, with one box selected.
    box.resize(1100, 760);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.Select(byName.value(QStringLiteral("ORDERS")));
    const QImage shot = box.grab().toImage();
    QVERIFY(!shot.isNull());
    const QString shots = qEnvironmentVariable("RELVANE_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QVERIFY(shot.save(shots + QStringLiteral("/diagram-demo.png")));
        // QFile::copy fails when the target exists, so any export shot left from an earlier run is
        // removed first.
        QFile::remove(shots + QStringLiteral("/diagram-demo-export.png"));
        QVERIFY(QFile::copy(png, shots + QStringLiteral("/diagram-demo-export.png")));
        // FitAll runs only after the first shot, so that shot shows the box as laid out at scale
        // 80.
        box.FitAll();
        QVERIFY(box.grab().save(shots + QStringLiteral("/diagram-demo-fitall.png")));
    }
}

// The application object is created first so that the rendering, fonts and windows in the tests
// have it to work with.
int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
    TestTableShapes test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tableshapes.moc"
