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
        if (it == m_actions.constEnd())
            return;
        if ((*it)(w))
            m_done << QPointer<QWidget>(w);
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
    QPointer<QWidget> m_lastSeen;
};

template <typename T> T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

} // namespace testsupport
