#pragma once
// Drives modal dialogs that a handler opens: while the handler's dialog runs its
// own event loop, a timer looks at the active modal window and does what the test
// asked for a window of that object name.

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace testsupport {

class ModalPilot {
public:
    // The action answers true once it has dealt with the window (it is then not
    // called again for the same window), false to be asked again on the next tick.
    using Action = std::function<bool(QWidget* window)>;

    ModalPilot()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }

    void on(const QString& objectName, Action action) { m_actions.insert(objectName, std::move(action)); }
    // Object names of the windows seen, in order (each once).
    QStringList seen;

private:
    void tick()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || done(w))
            return;
        if (m_lastSeen != w) {
            seen << w->objectName();
            m_lastSeen = w;
        }
        const auto it = m_actions.constFind(w->objectName());
        if (it == m_actions.constEnd() || busy(w))
            return;
        // Run from a timer of its own: an action that opens a modal window of its
        // own must not hold up this timer (Qt does not re-enter a timer's event).
        m_busy << QPointer<QWidget>(w);
        const QPointer<QWidget> guard(w);
        const Action action = *it;
        QTimer::singleShot(0, &m_timer, [this, guard, action] {
            const bool finished = guard && action(guard);
            m_busy.removeIf([&](const QPointer<QWidget>& p) { return !p || p == guard; });
            if (finished && guard)
                m_done << guard;
        });
    }

    bool busy(QWidget* w) const
    {
        for (const QPointer<QWidget>& p : m_busy)
            if (p.data() == w)
                return true;
        return false;
    }

    // By guarded pointer: a later dialog may live where a freed one did.
    bool done(QWidget* w) const
    {
        for (const QPointer<QWidget>& p : m_done)
            if (p.data() == w)
                return true;
        return false;
    }

    QTimer m_timer;
    QHash<QString, Action> m_actions;
    QList<QPointer<QWidget>> m_done;
    QList<QPointer<QWidget>> m_busy;
    QPointer<QWidget> m_lastSeen;
};

template <typename T> T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

} // namespace testsupport
