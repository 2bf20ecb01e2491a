#include "Pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace pictures {

namespace {

const QColor kInk(0x33, 0x3b, 0x45);
const QColor kBlue(0x2b, 0x6c, 0xb0);
const QColor kTeal(0x1f, 0x8a, 0x84);
const QColor kGold(0xd9, 0xa4, 0x1e);
const QColor kRed(0xc8, 0x3a, 0x32);
const QColor kGreen(0x3b, 0x8f, 0x3e);
const QColor kPaper(0xfb, 0xfb, 0xf8);

// A table box: title bar and three rows.
void tableBox(QPainter& p, const QRectF& r, const QColor& title)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawRoundedRect(r, 1.5, 1.5);
    p.setBrush(title);
    p.drawRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.3));
    p.setPen(QPen(kInk.lighter(170), 1));
    const double step = r.height() * 0.7 / 3;
    for (int i = 1; i < 3; ++i)
        p.drawLine(QPointF(r.left() + 2, r.top() + r.height() * 0.3 + step * i),
                   QPointF(r.right() - 2, r.top() + r.height() * 0.3 + step * i));
}

void badge(QPainter& p, const QPointF& c, double radius, const QColor& fill, const QString& glyph)
{
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(fill);
    p.drawEllipse(c, radius, radius);
    QPen pen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    if (glyph == QLatin1String("+")) {
        p.drawLine(QPointF(c.x() - radius * 0.5, c.y()), QPointF(c.x() + radius * 0.5, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - radius * 0.5), QPointF(c.x(), c.y() + radius * 0.5));
    } else if (glyph == QLatin1String("x")) {
        const double d = radius * 0.4;
        p.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
        p.drawLine(QPointF(c.x() - d, c.y() + d), QPointF(c.x() + d, c.y() - d));
    }
}

void arrowHead(QPainter& p, const QPointF& tip, const QPointF& from, double size, const QColor& color)
{
    const QLineF line(tip, from);
    QLineF a = line;
    a.setLength(size);
    a.setAngle(line.angle() + 28);
    QLineF b = line;
    b.setLength(size);
    b.setAngle(line.angle() - 28);
    QPolygonF head;
    head << tip << a.p2() << b.p2();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(head);
}

void text(QPainter& p, const QRectF& r, const QString& s, const QColor& color, int pixelSize, bool bold = true)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, s);
}

void database(QPainter& p, const QRectF& r, const QColor& color)
{
    const double h = r.height() * 0.25;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + h / 2);
    body.lineTo(r.left(), r.bottom() - h / 2);
    body.arcTo(QRectF(r.left(), r.bottom() - h, r.width(), h), 180, 180);
    body.lineTo(r.right(), r.top() + h / 2);
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(color);
    p.drawPath(body);
    p.setBrush(color.lighter(130));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), h));
}

QPixmap draw(Tool tool, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    switch (tool) {
    case Tool::OpenModel: {
        // A folder with a database in it.
        QPainterPath folder;
        folder.moveTo(2, 6);
        folder.lineTo(9, 6);
        folder.lineTo(11, 8);
        folder.lineTo(22, 8);
        folder.lineTo(22, 20);
        folder.lineTo(2, 20);
        folder.closeSubpath();
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(0xf2, 0xc9, 0x4c));
        p.drawPath(folder);
        database(p, QRectF(9, 10, 9, 11), kBlue);
        break;
    }
    case Tool::NewSubmodel:
        tableBox(p, QRectF(2, 3, 11, 9), kTeal);
        tableBox(p, QRectF(8, 11, 11, 9), kTeal);
        badge(p, QPointF(18, 6), 5, kGreen, QStringLiteral("+"));
        break;
    case Tool::DeleteSubmodel:
        tableBox(p, QRectF(2, 3, 11, 9), kTeal);
        tableBox(p, QRectF(8, 11, 11, 9), kTeal);
        badge(p, QPointF(18, 6), 5, kRed, QStringLiteral("x"));
        break;
    case Tool::NewTable:
        tableBox(p, QRectF(2, 5, 15, 15), kBlue);
        badge(p, QPointF(18, 6), 5, kGreen, QStringLiteral("+"));
        break;
    case Tool::DeleteTable:
        tableBox(p, QRectF(2, 5, 15, 15), kBlue);
        badge(p, QPointF(18, 6), 5, kRed, QStringLiteral("x"));
        break;
    case Tool::Undo: {
        QPainterPath arc;
        arc.moveTo(7, 9);
        arc.cubicTo(12, 4, 21, 6, 20, 14);
        arc.cubicTo(19, 19, 13, 21, 9, 19);
        p.setPen(QPen(kBlue, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        arrowHead(p, QPointF(3, 12), QPointF(9, 7), 8, kBlue);
        break;
    }
    case Tool::EditActor: {
        QPolygonF pointer;
        pointer << QPointF(6, 3) << QPointF(6, 19) << QPointF(10, 15) << QPointF(13, 21) << QPointF(15.5, 20)
                << QPointF(12.5, 14) << QPointF(18, 14);
        p.setPen(QPen(kInk, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::white);
        p.drawPolygon(pointer);
        break;
    }
    case Tool::PlaceTable:
        tableBox(p, QRectF(7, 2, 15, 13), kBlue);
        p.setPen(QPen(kInk, 1.3));
        p.drawLine(QPointF(2, 19), QPointF(10, 19));
        p.drawLine(QPointF(6, 15), QPointF(6, 23));
        break;
    case Tool::AddReference:
        tableBox(p, QRectF(1, 2, 10, 9), kBlue);
        tableBox(p, QRectF(13, 13, 10, 9), kBlue);
        p.setPen(QPen(kRed, 1.8));
        p.drawLine(QPointF(9, 11), QPointF(14.5, 16.5));
        arrowHead(p, QPointF(16, 18), QPointF(9, 11), 6, kRed);
        p.setBrush(kRed);
        p.drawEllipse(QPointF(8.5, 10.5), 1.8, 1.8);
        break;
    case Tool::Zoom:
        p.setPen(QPen(kInk, 2.2));
        p.setBrush(QColor(0xdd, 0xee, 0xfa));
        p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
        p.setPen(QPen(kInk, 3.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15, 15), QPointF(21, 21));
        p.setPen(QPen(kBlue, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 10), QPointF(13, 10));
        p.drawLine(QPointF(10, 7), QPointF(10, 13));
        break;
    case Tool::Overview:
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(2, 4, 20, 16));
        p.setBrush(kTeal.lighter(150));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(4, 7, 4, 3));
        p.drawRect(QRectF(11, 12, 4, 3));
        p.drawRect(QRectF(16, 6, 4, 3));
        p.setPen(QPen(kRed, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(9, 9, 9, 8));
        break;
    case Tool::PrintPreview:
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 2, 13, 18));
        p.setPen(QPen(kInk.lighter(170), 1));
        for (int y = 6; y <= 12; y += 3)
            p.drawLine(QPointF(6, y), QPointF(15, y));
        p.setPen(QPen(kInk, 1.8));
        p.setBrush(QColor(0xdd, 0xee, 0xfa));
        p.drawEllipse(QPointF(15, 15), 4, 4);
        p.setPen(QPen(kInk, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 18), QPointF(22, 22));
        break;
    case Tool::Update: {
        p.setPen(QPen(kGreen, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        arrowHead(p, QPointF(20.5, 9), QPointF(16, 4), 6, kGreen);
        arrowHead(p, QPointF(3.5, 15), QPointF(8, 20), 6, kGreen);
        break;
    }
    case Tool::Redraw:
        text(p, QRectF(0, 0, 24, 24), QStringLiteral("R"), kInk, 17);
        break;
    case Tool::Tile:
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3, 3, 18, 8));
        p.drawRect(QRectF(3, 13, 18, 8));
        p.setBrush(kBlue);
        p.drawRect(QRectF(3, 3, 18, 2.5));
        p.drawRect(QRectF(3, 13, 18, 2.5));
        break;
    case Tool::Cascade:
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3, 3, 8, 18));
        p.drawRect(QRectF(13, 3, 8, 18));
        p.setBrush(kBlue);
        p.drawRect(QRectF(3, 3, 8, 2.5));
        p.drawRect(QRectF(13, 3, 8, 2.5));
        break;
    case Tool::SqlEditor:
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3, 2, 18, 20));
        text(p, QRectF(3, 4, 18, 16), QStringLiteral("SQL"), kBlue, 7);
        break;
    case Tool::Snippets:
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3, 2, 18, 20));
        text(p, QRectF(3, 2, 18, 20), QStringLiteral("{ }"), kTeal, 9);
        break;
    case Tool::Help:
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        text(p, QRectF(2, 2, 20, 20), QStringLiteral("?"), Qt::white, 15);
        break;
    }
    return pm;
}

QPixmap key(const QColor& color)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color.darker(160), 1));
    p.setBrush(color);
    p.drawEllipse(QRectF(1.5, 4.5, 7, 7));
    p.drawRect(QRectF(8, 7, 7, 2));
    p.drawRect(QRectF(11, 9, 1.8, 2.5));
    p.drawRect(QRectF(13.2, 9, 1.8, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(3.5, 6.5, 2.5, 2.5));
    return pm;
}

// A link arrow for foreign-key columns: hollow for nullable, filled for not null.
void link(QPainter& p, const QColor& color, bool filled)
{
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2, 8), QPointF(10, 8));
    QPolygonF head;
    head << QPointF(14.5, 8) << QPointF(9, 4) << QPointF(9, 12);
    p.setPen(QPen(color, 1.2));
    p.setBrush(filled ? color : QColor(Qt::white));
    p.drawPolygon(head);
}

QPixmap marker(int code)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (code) {
    case 0:
        p.drawPixmap(0, 0, key(kGold));
        break;
    case 1:
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(8, 8), 3.2, 3.2);
        break;
    case 2: {
        QPixmap k = key(kGold);
        p.drawPixmap(0, -3, k);
        p.setPen(QPen(kBlue, 1.4));
        p.drawLine(QPointF(3, 13.5), QPointF(10, 13.5));
        QPolygonF head;
        head << QPointF(14, 13.5) << QPointF(10, 11) << QPointF(10, 16);
        p.setBrush(kBlue);
        p.drawPolygon(head);
        break;
    }
    case 3:
        link(p, kBlue, false);
        break;
    case 4:
        link(p, kBlue, true);
        p.setPen(QPen(kTeal, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.8, 0.8, 14.4, 14.4));
        break;
    case 5:
        link(p, kBlue, true);
        break;
    case 6:
        p.setPen(QPen(kTeal.darker(130), 1));
        p.setBrush(kTeal);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
        text(p, QRectF(1.5, 1.5, 13, 13), QStringLiteral("U"), Qt::white, 11);
        break;
    default:
        break;
    }
    return pm;
}

} // namespace

QIcon ToolIcon(Tool tool)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(draw(tool, size));
    return icon;
}

QList<QPixmap> KeyMarkers()
{
    QList<QPixmap> list;
    for (int code = 0; code <= 6; ++code)
        list << marker(code);
    return list;
}

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 24.0, size / 24.0);
        p.setPen(Qt::NoPen);
        p.setBrush(kTeal);
        p.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
        tableBox(p, QRectF(3.5, 4, 8, 7), kBlue);
        tableBox(p, QRectF(12.5, 13, 8, 7), kBlue);
        p.setPen(QPen(Qt::white, 1.5));
        p.drawLine(QPointF(9, 11), QPointF(14, 13));
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace pictures
