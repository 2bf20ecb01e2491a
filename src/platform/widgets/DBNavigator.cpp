/*
 * Draws a bar of ten tool buttons that drive a dataset through a DataLink. Each button's icon is
 * painted in code, and its click runs doAction for its Button. Every signal of the link reruns
 * updateButtons, which recomputes which actions fit the dataset's position and state. Before any
 * action but Cancel, doAction has every control bound to the dataset write its unwritten change. A
 * mask of bit(Button) values decides which buttons show, independently of which are enabled.
 */
#include "DBNavigator.h"

#include "DataLink.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace widgets {

namespace {

struct ButtonInfo {
    const char* name;
    const char* hint;
};

// Indexed by the Button value, so the order must match the enum; buttonName and the tool tips both
// read from here.
const ButtonInfo kButtons[DBNavigator::ButtonCount] = {
    {"nbFirst", "First record"},   {"nbPrior", "Prior record"},    {"nbNext", "Next record"},
    {"nbLast", "Last record"},     {"nbInsert", "Insert record"},  {"nbDelete", "Delete record"},
    {"nbEdit", "Edit record"},     {"nbPost", "Post edit"},        {"nbCancel", "Cancel edit"},
    {"nbRefresh", "Refresh data"},
};

// Glyphs are drawn rather than loaded: no resource files, crisp at any scale.
QIcon glyph(DBNavigator::Button b, const QColor& ink)
{
    // The pixmap has 16 logical pixels per side times the device pixel ratio, so at a ratio of 2
    // it holds 32x32 pixels while all drawing below still uses 0..16 coordinates.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(QSize(16, 16) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Triangles are 6 wide and span y 3..13 with the tip at y 8; left(6) covers x 6..12, just
    // right of First's bar at x 3..5.
    auto left = [&](qreal x) { p.drawPolygon(QPolygonF({QPointF(x + 6, 3), QPointF(x + 6, 13), QPointF(x, 8)})); };
    auto right = [&](qreal x) { p.drawPolygon(QPolygonF({QPointF(x, 3), QPointF(x, 13), QPointF(x + 6, 8)})); };
    using B = DBNavigator::Button;
    switch (b) {
    case B::First:
        p.drawRect(QRectF(3, 3, 2, 10));
        left(6);
        break;
    case B::Prior:
        left(5);
        break;
    case B::Next:
        right(5);
        break;
    case B::Last:
        right(4);
        p.drawRect(QRectF(11, 3, 2, 10));
        break;
    case B::Insert:
        p.drawRect(QRectF(7, 3, 2, 10));
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case B::Delete:
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case B::Edit:
        p.drawPolygon(QPolygonF({QPointF(3, 11), QPointF(13, 11), QPointF(8, 4)}));
        break;
    case B::Post: {
        // Post and Cancel use fixed green and red pens rather than the palette ink.
        p.setPen(QPen(QColor(0, 128, 0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
        break;
    }
    case B::Cancel:
        p.setPen(QPen(QColor(176, 0, 0), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case B::Refresh: {
        p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree: start at 100 degrees and sweep 270, leaving
        // a gap at the top where the arrowhead polygon sits.
        p.drawArc(QRectF(3, 3, 10, 10), 100 * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(7, 0.5), QPointF(11, 3.2), QPointF(7, 6)}));
        break;
    }
    }
    return QIcon(pm);
}

} // namespace

// Valid only for the ten enum values, which index kButtons directly.
QString DBNavigator::buttonName(Button b) { return QString::fromLatin1(kButtons[static_cast<int>(b)].name); }

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent), m_link(new DataLink(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QColor ink = palette().color(QPalette::WindowText);
    for (int i = 0; i < ButtonCount; ++i) {
        const auto b = static_cast<Button>(i);
        auto* button = new QToolButton(this);
        button->setObjectName(buttonName(b));
        button->setToolTip(tr(kButtons[i].hint));
        button->setIcon(glyph(b, ink));
        button->setIconSize(QSize(16, 16));
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(false);
        button->setFixedSize(25, 25);
        // The button is captured by value, so each lambda keeps its own action.
        connect(button, &QToolButton::clicked, this, [this, b] { doAction(b); });
        layout->addWidget(button);
        m_buttons[i] = button;
    }
    // Data, state and open/close changes can all alter which actions are possible.
    connect(m_link, &DataLink::dataChanged, this, &DBNavigator::updateButtons);
    connect(m_link, &DataLink::stateChanged, this, &DBNavigator::updateButtons);
    connect(m_link, &DataLink::activeChanged, this, &DBNavigator::updateButtons);
    // With no data source yet every button starts disabled.
    updateButtons();
}

DBNavigator::~DBNavigator() = default;

void DBNavigator::setDataSource(data::TDataSource* source)
{
    m_link->setDataSource(source);
    updateButtons();
}

data::TDataSource* DBNavigator::dataSource() const { return m_link->dataSource(); }

void DBNavigator::setVisibleButtons(int buttons)
{
    // Bits above the ten buttons are dropped, e.g. 0x7FF becomes 0x3FF; bit i shows or hides
    // button i.
    m_visible = buttons & AllButtons;
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setVisible(m_visible & (1 << i));
}

void DBNavigator::setVisibleButtons(std::initializer_list<Button> buttons)
{
    // Builds the same mask the int overload takes, e.g. {First, Last} gives 1 | 8 = 9.
    int bits = 0;
    for (Button b : buttons)
        bits |= bit(b);
    setVisibleButtons(bits);
}

void DBNavigator::updateButtons()
{
    const data::TDataSet* ds = m_link->dataSet();
    const bool active = ds && ds->Active();
    const bool editing = m_link->editing();
    const bool canModify = active && ds->CanModify();
    // Where the current row is: the row being inserted is after the others.
    const int rows = active ? ds->RecordCount() : 0;
    // While inserting, the insert row is the position; e.g. with 3 rows and an insert row of 3,
    // upOk is true and downOk is false, since 3 < 2 fails.
    const int at = !active ? -1 : (ds->insertRow() >= 0 ? ds->insertRow() : ds->RecNo());
    const bool upOk = active && at > 0;
    const bool downOk = active && at >= 0 && at < rows - 1;
    // Same order as the Button enum; the entries that call ds->IsEmpty() run only when canModify
    // is true, which needs ds to be non-null.
    const bool enabled[ButtonCount] = {
        upOk,                                  // First
        upOk,                                  // Prior
        downOk,                                // Next
        downOk,                                // Last
        canModify,                             // Insert
        canModify && !ds->IsEmpty(),           // Delete
        canModify && !editing && !ds->IsEmpty(), // Edit
        editing,                               // Post
        editing,                               // Cancel
        active && !editing,                    // Refresh
    };
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setEnabled(enabled[i]);
}

void DBNavigator::doAction(Button b)
{
    // With no dataset nothing happens and clicked is not emitted.
    data::TDataSet* ds = m_link->dataSet();
    if (!ds)
        return;
    // Moving, inserting and posting post the row: collect what controls hold first.
    if (b != Button::Cancel && m_link->editing())
        DataLink::UpdateRecord(ds);
    switch (b) {
    case Button::First: ds->First(); break;
    case Button::Prior: ds->Prior(); break;
    case Button::Next: ds->Next(); break;
    case Button::Last: ds->Last(); break;
    case Button::Insert: ds->Insert(); break;
    case Button::Delete:
        // A declined confirmation returns before updateButtons and before clicked is emitted.
        if (m_confirmDelete && !ui::Confirm(tr("Delete record?")))
            return;
        ds->Delete();
        break;
    case Button::Edit: ds->Edit(); break;
    case Button::Post: ds->Post(); break;
    case Button::Cancel: ds->Cancel(); break;
    case Button::Refresh: ds->Refresh(); break;
    }
    updateButtons(); // Next at the end moves nothing and signals nothing
    // An exception from the dataset action skips this signal and the refresh above.
    emit clicked(b);
}

} // namespace widgets
