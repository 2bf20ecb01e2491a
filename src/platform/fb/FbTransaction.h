#pragma once
// One transaction of a connection. The repository uses auto-commit (every write is
// committed at once, the transaction itself goes on); scripts start and end theirs
// explicitly and wait for locks only for a bounded time.

#include "FbConnection.h"

#include <QObject>
#include <QPointer>

namespace fb {

class Transaction : public QObject, public ConnectionClient {
    Q_OBJECT
public:
    enum class Isolation { ReadCommitted, Snapshot };

    explicit Transaction(Connection* connection, QObject* parent = nullptr);
    ~Transaction() override;

    Connection* connection() const { return m_connection; }

    void setAutoCommit(bool on) { m_autoCommit = on; }
    bool autoCommit() const { return m_autoCommit; }
    void setIsolation(Isolation isolation) { m_isolation = isolation; }
    // Seconds to wait for a lock: -1 waits for ever, 0 fails at once.
    void setLockTimeout(int seconds) { m_lockTimeout = seconds; }
    int lockTimeout() const { return m_lockTimeout; }

    bool inTransaction() const { return m_handle != 0; }
    // All of these report errors through the connection's error event; they answer
    // false when the event swallowed one.
    bool start();
    bool commit();
    bool rollback();
    bool commitRetaining();
    // Ends an active transaction by committing it; used before a connection detaches.
    void end();

    // The handle, starting the transaction first when none is active.
    isc_tr_handle* handle();
    // Called after a statement wrote something: auto-commit makes it permanent now.
    void afterWrite();

    void connectionClosing() override;

signals:
    // Emitted before the transaction ends, so open cursors can let go of it.
    void Ending();

private:
    bool finish(bool commitIt, bool retaining);

    // Guarded: an owner may destroy the connection first.
    QPointer<Connection> m_connection;
    isc_tr_handle m_handle = 0;
    bool m_autoCommit = false;
    Isolation m_isolation = Isolation::ReadCommitted;
    int m_lockTimeout = -1;
};

} // namespace fb
