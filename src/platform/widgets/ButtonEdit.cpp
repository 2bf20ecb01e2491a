/*
 * Embeds a tool button at the right end of a DBEdit and forwards its click as buttonClicked.
 * placeButton sizes the button from the frame width and the font, and it runs again on each
 * resize. Alt+Down or plain F4 emit the same signal while the button is enabled.
 */
#include "ButtonEdit.h"

#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

namespace widgets {

ButtonEdit::ButtonEdit(QWidget* parent) : DBEdit(parent), m_button(new QToolButton(this))
{
    m_button->setObjectName(QStringLiteral("btnEllipsis"));
    m_button->setText(QStringLiteral("..."));
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::clicked, this, &ButtonEdit::buttonClicked);
    placeButton();
}

ButtonEdit::~ButtonEdit() = default;

void ButtonEdit::placeButton()
{
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int h = qMax(0, height() - 2 * frame);
    // The button is at least square: with h 20 and "..." 12 pixels wide, w is max(20, 12 + 8) =
    // 20.
    const int w = qMax(h, fontMetrics().horizontalAdvance(QStringLiteral("...")) + 8);
    m_button->setGeometry(width() - frame - w, frame, w, h);
    // Text must not run under the button.
    setTextMargins(0, 0, w, 0);
}

void ButtonEdit::resizeEvent(QResizeEvent* event)
{
    DBEdit::resizeEvent(event);
    placeButton();
}

void ButtonEdit::keyPressEvent(QKeyEvent* event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if ((altDown || (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)) && m_button->isEnabled()) {
        emit buttonClicked();
        // A handled key stops here, so the line edit never sees it.
        return;
    }
    DBEdit::keyPressEvent(event);
}

} // namespace widgets
