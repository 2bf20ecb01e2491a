/*
 * Runs a Firebird server in its own temporary folder, apart from any other server on the machine.
 * The constructor copies configuration files from the first system folder that has them and writes
 * a firebird.conf with a free loopback port and its own security database. It then creates that
 * database by running isql embedded under the same configuration. start() forks the server with
 * FIREBIRD, FIREBIRD_LOCK and FIREBIRD_TMP pointing into the folder and polls the port until it
 * answers. kill() and the destructor end it with SIGKILL and reap it; any error recorded in
 * m_error makes every later start() fail.
 */
#include "PrivateServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// start() copies the process environment from here to build the child's environment.
extern char** environ;

namespace testsupport {

namespace {

// Searched in order: the first folder holding a file supplies it.
const char* const kConfFolders[] = {"/etc/firebird/3.0", "/usr/lib/x86_64-linux-gnu/firebird/3.0", "/opt/firebird"};
const char* const kIntlFolders[] = {"/usr/lib/x86_64-linux-gnu/firebird/3.0/intl", "/usr/lib/firebird/3.0/intl",
                                    "/opt/firebird/intl"};
const char* const kServers[] = {"/usr/sbin/firebird", "/usr/lib/x86_64-linux-gnu/firebird/3.0/bin/firebird",
                                "/opt/firebird/bin/firebird"};

// Returns the first folder's full path that exists, or an empty string when none does; for
// "plugins.conf", /etc/firebird/3.0/plugins.conf is tried first.
QString firstExisting(const char* const* folders, size_t count, const QString& name)
{
    for (size_t i = 0; i < count; ++i) {
        const QString path = QString::fromLatin1(folders[i]) + QLatin1Char('/') + name;
        if (QFile::exists(path))
            return path;
    }
    return {};
}

// Binds a loopback socket to port 0 so the kernel picks a free port, then reads the number back
// with getsockname; returns 0 when socket, bind or getsockname fails.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

} // namespace

PrivateServer::PrivateServer()
{
    // The error stops the constructor here, and start() then refuses to run.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // RELVANE_KEEP_PRIVATE_SERVER keeps the folder (logs, databases) for a look afterwards.
    m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("RELVANE_KEEP_PRIVATE_SERVER"));
    // This number goes into firebird.conf as RemoteServicePort and is used by answers(),
    // databaseName() and settings().
    m_port = freePort();
    const QString conf = m_dir.filePath(QStringLiteral("conf"));
    // mkpath of conf/intl creates conf as well.
    for (const char* sub : {"conf/intl", "lock", "tmp", "data"})
        QDir().mkpath(m_dir.filePath(QString::fromLatin1(sub)));
    const size_t nConf = sizeof kConfFolders / sizeof *kConfFolders;
    const size_t nIntl = sizeof kIntlFolders / sizeof *kIntlFolders;
    // When no folder holds a file, the source path is empty and QFile::copy copies nothing.
    for (const char* name : {"databases.conf", "plugins.conf", "fbtrace.conf"})
        QFile::copy(firstExisting(kConfFolders, nConf, QString::fromLatin1(name)),
                    conf + QLatin1Char('/') + QString::fromLatin1(name));
    for (const char* name : {"libfbintl.so", "fbintl.conf"})
        QFile::copy(firstExisting(kIntlFolders, nIntl, QString::fromLatin1(name)),
                    conf + QStringLiteral("/intl/") + QString::fromLatin1(name));
    const QString security = m_dir.filePath(QStringLiteral("security3.fdb"));
    QFile cf(conf + QStringLiteral("/firebird.conf"));
    if (!cf.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write firebird.conf");
        return;
    }
    // With port 40123 this writes "RemoteServicePort = 40123", binds to loopback only, and names
    // the security database inside the temporary folder.
    cf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nServerMode = Super\n"
                            "SecurityDatabase = %2\n")
                 .arg(m_port)
                 .arg(security)
                 .toUtf8());
    cf.close();

    // The security database with SYSDBA, made embedded under the same configuration.
    QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        isql = QStandardPaths::findExecutable(QStringLiteral("isql"),
                                              {QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/bin"),
                                               QStringLiteral("/opt/firebird/bin")});
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // FIREBIRD makes the embedded engine read the copied conf, so this isql run creates the
    // security database that firebird.conf names; lock and tmp stay inside the folder.
    env.insert(QStringLiteral("FIREBIRD"), conf);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), m_dir.filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("FIREBIRD_TMP"), m_dir.filePath(QStringLiteral("tmp")));
    // Removed so that only the -user SYSDBA argument supplies credentials.
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")});
    p.write(QStringLiteral("create database '%1';\ncreate user SYSDBA password '%2';\ncommit;\nquit;\n")
                .arg(security, password())
                .toUtf8());
    p.closeWriteChannel();
    // Fails when isql runs past 60 s or leaves no security database; the error holds isql's merged
    // output.
    if (!p.waitForFinished(60000) || !QFile::exists(security))
        m_error = QStringLiteral("security database: ") + QString::fromLocal8Bit(p.readAll());
}

PrivateServer::~PrivateServer()
{
    // Runs before the members are destroyed, so the server is gone before m_dir removes the
    // folder.
    kill();
}

QString PrivateServer::databaseName(const QString& path) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(path);
}

Server PrivateServer::settings() const
{
    Server s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = m_port;
    s.user = QStringLiteral("SYSDBA");
    s.password = password();
    return s;
}

// True once a TCP connect to the loopback port succeeds, meaning the server listens.
bool PrivateServer::answers() const
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(m_port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

bool PrivateServer::start()
{
    // Errors persist, so any failure makes every later start() return false.
    if (!m_error.isEmpty())
        return false;
    // A second call while running spawns nothing.
    if (m_pid > 0)
        return true;
    QString binary;
    for (const char* s : kServers)
        if (QFile::exists(QString::fromLatin1(s))) {
            binary = QString::fromLatin1(s);
            break;
        }
    if (binary.isEmpty()) {
        m_error = QStringLiteral("no firebird server binary");
        return false;
    }
    // Everything the child needs is built before spawning.
    std::vector<std::string> env;
    // Drops the inherited FIREBIRD, FIREBIRD_LOCK and FIREBIRD_TMP (rfind at 0 is a prefix test),
    // so the entries appended below are the only ones.
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("FIREBIRD=", 0) == 0 || entry.rfind("FIREBIRD_LOCK=", 0) == 0
            || entry.rfind("FIREBIRD_TMP=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("FIREBIRD=" + m_dir.filePath(QStringLiteral("conf")).toStdString());
    env.push_back("FIREBIRD_LOCK=" + m_dir.filePath(QStringLiteral("lock")).toStdString());
    env.push_back("FIREBIRD_TMP=" + m_dir.filePath(QStringLiteral("tmp")).toStdString());
    // envp and argv point into env and path, which stay alive in this frame until execve.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = binary.toStdString();
    std::vector<char*> argv{path.data(), nullptr};
    const std::string log = m_dir.filePath(QStringLiteral("firebird.log")).toStdString();

    // fork and exec rather than posix_spawn: the child asks to be killed with
    // the test, so a crashed test leaves no server behind.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        // The server's stdout and stderr are appended to firebird.log; if the open fails, the
        // inherited outputs stay.
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execve(path.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0) {
        m_error = QStringLiteral("cannot start %1").arg(binary);
        return false;
    }
    m_pid = pid;
    // Up to 200 polls 50 ms apart, about 10 s in all.
    for (int i = 0; i < 200; ++i) {
        if (answers())
            return true;
        int status = 0;
        // WNOHANG reaps a child that has already exited; resetting m_pid makes running() false.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = 0;
            m_error = QStringLiteral("the server ended at once");
            return false;
        }
        QThread::msleep(50);
    }
    // The process is still tracked in m_pid here, so kill() or the destructor ends it.
    m_error = QStringLiteral("the server does not answer on port %1").arg(m_port);
    return false;
}

void PrivateServer::kill()
{
    const pid_t pid = m_pid;
    // No server: nothing to do.
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Cleared so that start() may spawn a new server.
    m_pid = 0;
}

} // namespace testsupport
