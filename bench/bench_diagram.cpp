// A large diagram: 2,000 table boxes of 15 columns and 3,000 references. Times
// loading it from its stored form plus the first full paint of a 1280 x 800 view,
// one zoom step with its repaint, a fit-all paint and a save, and the resident
// memory; beside them a plain QGraphicsScene with 2,000 boxes and 3,000 lines built
// and painted the same way. Prints the figures and the goals; asserts nothing.
//
//   bench_diagram [--tables N] [--references N] [--runs N]

#include "diagrams/TableShapes.h"
#include "platform/diagram/DiagramBox.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextStream>
#include <algorithm>

namespace {

// Builds a synthetic diagram of table boxes on a 50-wide grid, with references between nearby
// tables, and stores it once. It then times two renderers on the same content. The project's
// diagram box is loaded from the stored bytes, painted offscreen, zoomed ten times, fitted and
// saved again. A plain QGraphicsScene with equal boxes and lines is built, painted, zoomed and
// fitted. Each run fills one Figures record per side, and main keeps the best values over all runs
// before printing a table. Every line of output goes through the single stdout stream returned
// here.
QTextStream& out()
{
    // The stream is static, so all callers share one buffer; the Qt::endl at the end of each line
    // flushes it.
    static QTextStream stream(stdout);
    return stream;
}

// The grid has 50 boxes per row, spaced 200 apart across and 130 apart down.
constexpr int kColumns = 50;
constexpr qreal kStepX = 200;
constexpr qreal kStepY = 130;
const QSize kView(1280, 800);

// For example, table 123 sits in column 23 and row 2, which puts its centre at (100 + 4600, 60 +
// 260) = (4700, 320).
QPointF centreOf(int i) { return QPointF(100 + (i % kColumns) * kStepX, 60 + (i / kColumns) * kStepY); }

// Pairs of nearby tables, the same for both sides.
std::vector<std::pair<int, int>> references(int tables, int count)
{
    // The fixed seed gives the same pairs on every call, so both renderers and every run draw
    // identical references.
    QRandomGenerator rng(20261213);
    std::vector<std::pair<int, int>> out;
    while (int(out.size()) < count) {
        const int a = int(rng.bounded(tables));
        // bounded(7) yields 0..6, so each offset lies in -3..3; b is the table up to three rows
        // and three columns away.
        const int dx = int(rng.bounded(7)) - 3;
        const int dy = int(rng.bounded(7)) - 3;
        const int b = a + dy * kColumns + dx;
        // Pairs whose target falls outside 0..tables-1 are dropped and drawn again, so the loop
        // ends only after count pairs are accepted; pairs with both offsets zero point a table at
        // itself and are kept.
        if (b >= 0 && b < tables)
            out.emplace_back(a, b);
    }
    return out;
}

// Returns the VmRSS figure in kB from the Linux /proc file, or -1 when the file cannot be opened
// or has no such line. For example, "VmRSS:   123456 kB" becomes "123456 kB" after the prefix is
// cut and trimmed, and its first word gives 123456.
qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Renders the viewport widget into an image of its own size and returns the elapsed milliseconds.
// Only the render is timed, not the allocation of the image.
double paint(QGraphicsView& view)
{
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer t;
    t.start();
    view.viewport()->render(&image);
    return t.nsecsElapsed() / 1e6;
}

// The reference box: a frame, a title and 15 rows of text, painted in one go.
class PlainBox : public QGraphicsItem {
public:
    PlainBox(const QString& title, const QStringList& rows) : m_title(title), m_rows(rows) {}
    QRectF boundingRect() const override { return QRectF(0, 0, 155, 95); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        p->setPen(Qt::black);
        p->setBrush(Qt::white);
        p->drawRect(boundingRect());
        p->drawText(QRectF(0, 0, 155, 18), Qt::AlignCenter, m_title);
        qreal y = 18;
        for (const QString& r : m_rows) {
            // Rows stop once the next 13-pixel line would pass the bottom edge at 95. After the
            // 18-pixel title, rows start at 18, 31, 44, 57 and 70; at 83 the check gives 96 > 95,
            // so only 5 of the 15 rows are drawn.
            if (y + 13 > 95)
                break;
            p->drawText(QRectF(34, y, 120, 13), Qt::AlignLeft | Qt::AlignVCenter, r);
            y += 13;
        }
    }

private:
    QString m_title;
    QStringList m_rows;
};

// Times are in milliseconds and rss is in kB. save stays 0 for the plain scene because it is never
// saved.
struct Figures {
    double load = 0;   // build (or load) plus the first paint
    double build = 0;
    double first = 0;
    double zoom = 0;
    double fit = 0;
    double save = 0;
    qint64 rss = 0;
};

QStringList columnsOf(int table)
{
    QStringList rows;
    for (int c = 0; c < 15; ++c)
        rows << QStringLiteral("T%1_COLUMN_%2=%3").arg(table).arg(c).arg(c == 0 ? 0 : (c % 5 == 0 ? 3 : -1));
    return rows;
}

QByteArray storedDiagram(int tables, int refs)
{
    dc::TDCDiagramBox box;
    box.setStyleLibrary(*TabellenTemplate);
    // The vertices are kept in table order, so a reference pair (a, b) from references() indexes
    // straight into this list.
    std::vector<dc::TDCVertex*> vertices;
    for (int i = 0; i < tables; ++i) {
        auto* v = new TTableVertex(centreOf(i));
        dc::TDCStyleItem* item = v->StyleItem(QStringLiteral("Felder"));
        item->text = QStringLiteral("TABLE_%1").arg(i);
        item->data = columnsOf(i);
        box.AddObject(v);
        vertices.push_back(v);
    }
    for (const auto& [a, b] : references(tables, refs))
        box.AddObject(NewReferenceEdge(vertices[size_t(a)], vertices[size_t(b)], {}, {}));
    return box.SaveToStream(TabellenTemplate);
}

// Loads the stored bytes into a fresh box sized to the view and fills one Figures record. On a
// load failure the record comes back all zero.
Figures ours(const QByteArray& bytes)
{
    Figures f;
    dc::TDCDiagramBox box;
    box.resize(kView);
    dc::TDCBoxOptions o = box.Options();
    o.Color = QColor(0, 128, 128);
    // The options are set before the timer starts, so they do not count towards the load.
    box.setOptions(o);
    QElapsedTimer t;
    t.start();
    QString reason;
    if (!box.LoadFromStream(bytes, reason)) {
        out() << "load failed: " << reason << Qt::endl;
        return f;
    }
    // The scale is set inside the timed build, to match the 0.8 transform the plain scene applies
    // before its first paint.
    box.setScale(80);
    f.build = t.nsecsElapsed() / 1e6;
    f.first = paint(box);
    f.load = f.build + f.first;
    // Zoom steps in and out around the middle, each with its repaint.
    double zoomTotal = 0;
    const int steps = 10;
    for (int i = 0; i < steps; ++i) {
        QElapsedTimer z;
        z.start();
        // Steps alternate between +4 and -4 around the visible centre, so after the ten steps the
        // scale is back at 80. The figure is the average time of one step plus its paint.
        box.setScaleAt(box.Scale() + (i % 2 == 0 ? 4 : -4), box.VisibleRect().center());
        const double set = z.nsecsElapsed() / 1e6;
        zoomTotal += set + paint(box);
    }
    f.zoom = zoomTotal / steps;
    QElapsedTimer fit;
    fit.start();
    box.FitAll();
    const double set = fit.nsecsElapsed() / 1e6;
    f.fit = set + paint(box);
    QElapsedTimer save;
    save.start();
    const QByteArray again = box.SaveToStream(TabellenTemplate);
    f.save = save.nsecsElapsed() / 1e6;
    f.rss = residentKb();
    // This is a rough check on the round trip: it prints a note when the new save is under half
    // the size of the loaded bytes.
    if (again.size() < bytes.size() / 2)
        out() << "save wrote less than it read" << Qt::endl;
    return f;
}

Figures reference(int tables, int refs)
{
    Figures f;
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    view.resize(kView);
    view.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QElapsedTimer t;
    t.start();
    std::vector<QGraphicsItem*> boxes;
    for (int i = 0; i < tables; ++i) {
        auto* b = new PlainBox(QStringLiteral("TABLE_%1").arg(i), columnsOf(i));
        // The 155 x 95 box is shifted by half its size, so its centre lands on centreOf(i), where
        // the lines start and end.
        b->setPos(centreOf(i) - QPointF(77.5, 47.5));
        scene.addItem(b);
        boxes.push_back(b);
    }
    for (const auto& [a, b] : references(tables, refs)) {
        auto* l = new QGraphicsLineItem(QLineF(centreOf(a), centreOf(b)));
        l->setPen(QPen(Qt::blue, 1));
        scene.addItem(l);
    }
    // The transform is applied inside the timed build, as setScale(80) is on the other side.
    view.setTransform(QTransform::fromScale(0.8, 0.8));
    f.build = t.nsecsElapsed() / 1e6;
    f.first = paint(view);
    f.load = f.build + f.first;
    double zoomTotal = 0;
    const int steps = 10;
    // The ±0.04 steps mirror the ±4 scale steps of the diagram box, starting and ending at 0.8.
    qreal s = 0.8;
    for (int i = 0; i < steps; ++i) {
        QElapsedTimer z;
        z.start();
        s += (i % 2 == 0 ? 0.04 : -0.04);
        view.setTransform(QTransform::fromScale(s, s));
        const double set = z.nsecsElapsed() / 1e6;
        zoomTotal += set + paint(view);
    }
    f.zoom = zoomTotal / steps;
    QElapsedTimer fit;
    fit.start();
    view.fitInView(scene.itemsBoundingRect(), Qt::KeepAspectRatio);
    const double set = fit.nsecsElapsed() / 1e6;
    f.fit = set + paint(view);
    f.rss = residentKb();
    return f;
}

// Formats a value to one decimal in a 9-wide column, so 12.345 prints as "     12.3 ms".
QString ms(double v) { return QString::number(v, 'f', 1).rightJustified(9) + QStringLiteral(" ms"); }

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is used unless the caller has chosen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption tablesOpt(QStringLiteral("tables"), QStringLiteral("Table boxes."), QStringLiteral("n"),
                                       QStringLiteral("2000"));
    const QCommandLineOption refsOpt(QStringLiteral("references"), QStringLiteral("References."), QStringLiteral("n"),
                                     QStringLiteral("3000"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Runs; the best is shown."),
                                     QStringLiteral("n"), QStringLiteral("3"));
    parser.addOptions({tablesOpt, refsOpt, runsOpt});
    parser.process(app);
    const int tables = parser.value(tablesOpt).toInt();
    const int refs = parser.value(refsOpt).toInt();
    // Non-numeric input makes toInt() return 0, so runs is clamped to at least 1. tables and refs
    // are not clamped.
    const int runs = qMax(1, parser.value(runsOpt).toInt());

    RegisterTableShapes();
    CreateTableStyleLibrary(KeyMarkerImages());
    // The stored form is built once and loaded by every run.
    const QByteArray bytes = storedDiagram(tables, refs);
    out() << tables << " table boxes of 15 columns, " << refs << " references; stored diagram "
          << bytes.size() / 1024 << " KiB" << Qt::endl;

    // The reference first, so that its memory figure does not include ours.
    Figures ref;
    Figures our;
    for (int r = 0; r < runs; ++r) {
        const Figures a = reference(tables, refs);
        const Figures b = ours(bytes);
        // The first run copies its record. Later runs keep the smallest of each time and the
        // largest memory figure.
        const auto best = [r](Figures& into, const Figures& f) {
            if (r == 0) {
                into = f;
                return;
            }
            into.load = std::min(into.load, f.load);
            into.build = std::min(into.build, f.build);
            into.first = std::min(into.first, f.first);
            into.zoom = std::min(into.zoom, f.zoom);
            into.fit = std::min(into.fit, f.fit);
            into.save = std::min(into.save, f.save);
            into.rss = std::max(into.rss, f.rss);
        };
        best(ref, a);
        best(our, b);
    }
    // A negative field width left-aligns, which leaves an empty 34-wide column above the row
    // labels.
    out() << QStringLiteral("%1 %2 %3 %4").arg(QStringLiteral(""), -34).arg(QStringLiteral("Relvane"), 12)
                 .arg(QStringLiteral("plain scene"), 12).arg(QStringLiteral("goal"), 10)
          << Qt::endl;
    const auto row = [](const QString& what, double a, double b, const QString& goal) {
        out() << what.leftJustified(34) << ms(a) << ms(b) << "  " << goal << Qt::endl;
    };
    row(QStringLiteral("build / load from the stored form"), our.build, ref.build, QString());
    row(QStringLiteral("first paint 1280x800 at 80 %"), our.first, ref.first, QString());
    row(QStringLiteral("load + first paint"), our.load, ref.load, QStringLiteral("< 500 ms"));
    row(QStringLiteral("zoom step with repaint"), our.zoom, ref.zoom, QStringLiteral("< 20 ms"));
    row(QStringLiteral("fit all with paint"), our.fit, ref.fit, QStringLiteral("< 60 ms"));
    // The plain scene is not saved, so its column shows 0.
    row(QStringLiteral("save to the stored form"), our.save, 0, QStringLiteral("< 300 ms"));
    // The kB figures are divided by 1024 and shown as whole MB.
    out() << QStringLiteral("resident memory (after)").leftJustified(34)
          << QString::number(our.rss / 1024.0, 'f', 0).rightJustified(9) << " MB"
          << QString::number(ref.rss / 1024.0, 'f', 0).rightJustified(9) << " MB  < 300 MB" << Qt::endl;
    DestroyTableStyleLibrary();
    return 0;
}
