#pragma once
// A bold caption that runs through its lines, one every 600 ms, while something
// long is under way ("Wait", "until", ...), and holds a last text once it ends.

#include <QLabel>
#include <QStringList>

class QTimer;

namespace widgets {

class AnimatedCaption : public QLabel {
    Q_OBJECT
public:
    // `scale` enlarges the font of the parent's captions.
    explicit AnimatedCaption(const QStringList& lines, qreal scale, QWidget* parent = nullptr);
    ~AnimatedCaption() override;

    QStringList lines() const { return m_lines; }
    // Shows the first line and runs through the others, over and over.
    void start();
    // Stops on the line shown, or on `last` when given.
    void stop(const QString& last = QString());
    bool running() const;

private:
    void advance();

    QStringList m_lines;
    QTimer* m_timer;
    int m_next = 0;
};

} // namespace widgets
