#pragma once
// A connection to one Firebird database through the client library's C API.
// Parameters use the names the rest of the program knows ("USER NAME", "PASSWORD",
// "SQL ROLE NAME", "PATH", "SERVER"); a local path with no server opens the file
// in-process through the embedded engine, a server makes the string "server:path".

#include "FbError.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include <ibase.h>

namespace fb {

class Transaction;

enum class Protocol { Local = 0, NetBEUI = 1, Novell = 2, TcpIp = 3 };

// Maps a stored protocol code (0 local, 1 NetBEUI, 2 Novell, 3 TCP/IP; 0 or less local).
Protocol ProtocolFromCode(int code);

// Anything that holds server handles of a connection and must let go of them before it detaches.
class ConnectionClient {
public:
    virtual ~ConnectionClient() = default;
    virtual void connectionClosing() = 0;
    // The default transaction was committed: live results may be stale.
    virtual void connectionRefreshed() {}
};

class Connection : public QObject {
    Q_OBJECT
public:
    static const QString UserNameParam;   // "USER NAME"
    static const QString PasswordParam;   // "PASSWORD"
    static const QString RoleParam;       // "SQL ROLE NAME"
    static const QString PathParam;       // "PATH"
    static const QString ServerParam;     // "SERVER"

    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setParam(const QString& name, const QString& value);
    QString param(const QString& name) const;
    const QMap<QString, QString>& params() const { return m_params; }

    void setProtocol(Protocol protocol) { m_protocol = protocol; }
    Protocol protocol() const { return m_protocol; }
    // The attachment string built from protocol, server and path.
    QString databaseName() const;
    // Takes "server:path" apart (TCP/IP) or keeps a plain path (local).
    void setDatabaseName(const QString& name);

    // A read-only login: every transaction on this connection is read-only.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool readOnly() const { return m_readOnly; }
    // Attaches without firing the database's ON CONNECT, transaction and DDL triggers
    // (only the owner or SYSDBA may ask for it): for databases whose code nobody vetted.
    void setDatabaseTriggers(bool fire) { m_databaseTriggers = fire; }
    bool databaseTriggers() const { return m_databaseTriggers; }
    // The character set text travels in (set before connect): UTF8, or UNICODE_FSS
    // for readers of the catalogue alone. Text is decoded as UTF-8 either way.
    void setCharacterSet(const QByteArray& charset) { m_charset = charset; }
    QByteArray characterSet() const { return m_charset; }
    // Whether the database writes each page through to the disk at commit: set by the
    // next connect (its owner only). A scratch database that is thrown away needs no
    // such care, and a script of thousands of DDL statements runs many times faster.
    void setForcedWrites(bool on) { m_forcedWrites = on ? 1 : 0; }

    void connect();
    // Always lets go of the attachment, however broken: clients close first (an
    // error of theirs cannot stop it), then the attachment is detached. An error
    // of a lost server is not raised (there is nothing left to close); others are,
    // after the connection is already closed.
    void disconnect();
    bool connected() const { return m_handle != 0; }
    // True while disconnect() closes the clients: nothing may run on it now.
    bool closing() const { return m_closing; }
    int dialect() const { return m_dialect; }
    isc_db_handle* handle() { return &m_handle; }

    // The transaction the connection's own queries run in (read committed).
    Transaction* defaultTransaction();
    // Commits the default transaction so queries on it see what others committed.
    void refresh(bool commit);

    // Creates the database named by the parameters (through the server when one is
    // given), then leaves it detached.
    void createDatabase(int pageSize = 8192, const QString& charset = QStringLiteral("UTF8"),
                        int dialect = 3);

    // Error event: called for every error on this connection before it is raised.
    // Clearing `raise` swallows the error; the failing call then reports failure.
    std::function<void(const Error& error, bool& raise)> onError;
    // Routes an error through onError; throws unless the handler swallowed it.
    void raiseError(const Error& error);

    void addClient(ConnectionClient* client);
    void removeClient(ConnectionClient* client);

signals:
    void BeforeConnect();
    void AfterConnect();
    void BeforeDisconnect();
    void AfterDisconnect();

private:
    QMap<QString, QString> m_params;
    Protocol m_protocol = Protocol::Local;
    bool m_readOnly = false;
    int m_forcedWrites = -1; // -1: as the database has it
    bool m_databaseTriggers = true;
    QByteArray m_charset = QByteArrayLiteral("UTF8");
    isc_db_handle m_handle = 0;
    bool m_closing = false;
    int m_dialect = 3;
    Transaction* m_defaultTransaction = nullptr;
    std::vector<ConnectionClient*> m_clients;
};

// The server went away or shut the attachment down: the connection is dead.
bool IsConnectionLost(const Error& error);

// Quotes a value as an SQL string literal ('it''s').
QString QuoteLiteral(const QString& value);

} // namespace fb
