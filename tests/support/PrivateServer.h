#pragma once
// A Firebird server of the test's own: its own port, configuration, security
// database, lock folder and data folder, so that a test may kill it (SIGKILL) and
// start it again without touching any other server on the machine.

#include "TestSupport.h"

#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>

namespace testsupport {

class PrivateServer {
public:
    // Prepares the folder and the security database; start() runs the server.
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    bool start();
    // SIGKILL, as a crash or a pulled plug would end it; waits until it is gone.
    void kill();
    bool running() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    int port() const { return m_port; }
    QString password() const { return QStringLiteral("privkey"); }
    QString file(const QString& name) const { return m_dir.filePath(QStringLiteral("data/") + name); }
    // "127.0.0.1/port:path"
    QString databaseName(const QString& path) const;
    // The settings a test connection needs (user SYSDBA, the password above).
    Server settings() const;
    // Why start() or the constructor failed.
    const QString& error() const { return m_error; }

private:
    bool answers() const;
    QTemporaryDir m_dir;
    int m_port = 0;
    pid_t m_pid = 0;
    QString m_error;
};

} // namespace testsupport
