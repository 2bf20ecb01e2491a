/*
 * Cycles a centred bold label through its lines: start shows the first at once and starts a 600 ms
 * repeating timer whose timeout calls advance, and stop halts the timer.
 */
#include "AnimatedCaption.h"

#include <QTimer>

namespace widgets {

AnimatedCaption::AnimatedCaption(const QStringList& lines, qreal scale, QWidget* parent)
    : QLabel(parent), m_lines(lines), m_timer(new QTimer(this))
{
    setAlignment(Qt::AlignCenter);
    QFont big = font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * scale);
    setFont(big);
    setMinimumHeight(fontMetrics().height() + 8);
    m_timer->setInterval(600);
    connect(m_timer, &QTimer::timeout, this, &AnimatedCaption::advance);
}

AnimatedCaption::~AnimatedCaption() = default;

void AnimatedCaption::start()
{
    m_next = 0;
    advance();
    m_timer->start();
}

void AnimatedCaption::stop(const QString& last)
{
    m_timer->stop();
    // A default QString is null, so stop() with no argument keeps the line shown, while an empty
    // string blanks the label.
    if (!last.isNull())
        setText(last);
}

bool AnimatedCaption::running() const { return m_timer->isActive(); }

void AnimatedCaption::advance()
{
    if (m_lines.isEmpty())
        return;
    setText(m_lines[m_next]);
    m_next = (m_next + 1) % static_cast<int>(m_lines.size());
}

} // namespace widgets
