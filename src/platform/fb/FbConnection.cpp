/*
 * Manages one attachment to a Firebird database. Parameters are stored under upper-case names and
 * are turned into a database parameter block at connect, and the attachment's SQL dialect is read
 * right after attaching. Objects that hold server handles register as ConnectionClient and are
 * told to let go before the detach, and after the default transaction ends. Every server error
 * passes through raiseError, so an onError handler can swallow it and the failing call returns
 * instead of throwing. createDatabase works without an attachment and leaves none open behind it.
 */
#include "FbConnection.h"

#include "FbEnvironment.h"
#include "FbTransaction.h"

#include <QByteArray>
#include <algorithm>
#include <optional>

namespace fb {

const QString Connection::UserNameParam = QStringLiteral("USER NAME");
const QString Connection::PasswordParam = QStringLiteral("PASSWORD");
const QString Connection::RoleParam = QStringLiteral("SQL ROLE NAME");
const QString Connection::PathParam = QStringLiteral("PATH");
const QString Connection::ServerParam = QStringLiteral("SERVER");

// Codes above 3, and codes at or below 0, fall to Local: 5 gives Local and 3 gives TcpIp.
Protocol ProtocolFromCode(int code)
{
    switch (code) {
    case 1: return Protocol::NetBEUI;
    case 2: return Protocol::Novell;
    case 3: return Protocol::TcpIp;
    default: return Protocol::Local;
    }
}

// Each single quote is doubled before the value is wrapped, so O'Brien becomes 'O''Brien' and the
// value cannot close the literal early.
QString QuoteLiteral(const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

namespace {

// Appends the tag, one length byte and the bytes. A 300-byte value is sent as its first 255 bytes.
void addDpbString(QByteArray& dpb, char tag, const QByteArray& value)
{
    // Clumplets of the version-1 block carry a one-byte length.
    const QByteArray v = value.left(255);
    dpb.append(tag);
    dpb.append(static_cast<char>(v.size()));
    dpb.append(v);
}

} // namespace

Connection::Connection(QObject* parent) : QObject(parent) {}

// Disconnecting first makes every client drop its handles before the default transaction is
// deleted. Any error from the disconnect is swallowed here.
Connection::~Connection()
{
    try {
        disconnect();
    } catch (...) {
        // A destructor cannot report; the handle is gone either way.
    }
    delete m_defaultTransaction;
}

// Names are folded to upper case both when stored and when looked up. So "user name" and "USER
// NAME" are the same entry, and a later set replaces the earlier one.
void Connection::setParam(const QString& name, const QString& value)
{
    m_params.insert(name.toUpper(), value);
}

QString Connection::param(const QString& name) const
{
    return m_params.value(name.toUpper());
}

QString Connection::databaseName() const
{
    // With TcpIp, server "db1" and path "/data/a.fdb", the result is "db1:/data/a.fdb". A Local
    // connection, or one with no server, gets the bare path.
    const QString path = param(PathParam);
    const QString server = param(ServerParam);
    // NetBEUI and Novell have no transport here; they travel over TCP/IP like it.
    if (m_protocol == Protocol::Local || server.isEmpty())
        return path;
    return server + QLatin1Char(':') + path;
}

void Connection::setDatabaseName(const QString& name)
{
    // "host:path" names a server unless the part before the colon is a drive letter.
    const int colon = name.indexOf(QLatin1Char(':'));
    // "srv:/data/a.fdb" has its colon at index 3, so it splits into server "srv" and path
    // "/data/a.fdb" over TcpIp. "C:\db\a.fdb" has its colon at index 1, "/mnt/x:y" starts with a
    // slash, and a name with no colon gives -1, so all three stay local paths.
    if (colon > 1 && !name.startsWith(QLatin1Char('/'))) {
        setParam(ServerParam, name.left(colon));
        setParam(PathParam, name.mid(colon + 1));
        m_protocol = Protocol::TcpIp;
    } else {
        // The server is cleared so that a later setProtocol(TcpIp) does not bring back a server
        // from an earlier name.
        setParam(ServerParam, QString());
        setParam(PathParam, name);
        m_protocol = Protocol::Local;
    }
}

void Connection::connect()
{
    // A second connect on a live attachment does nothing: no events fire and no parameters are
    // read again.
    if (connected())
        return;
    // The environment is prepared before the first attach because the client library reads
    // FIREBIRD when it is first used.
    EnsureEmbeddedEnvironment();
    emit BeforeConnect();

    QByteArray dpb;
    // The block starts with the version byte, and each clumplet after it is tag, length, value. An
    // empty user, password or role is left out entirely.
    dpb.append(static_cast<char>(isc_dpb_version1));
    const QString user = param(UserNameParam);
    if (!user.isEmpty())
        addDpbString(dpb, isc_dpb_user_name, user.toUtf8());
    const QString password = param(PasswordParam);
    if (!password.isEmpty())
        addDpbString(dpb, isc_dpb_password, password.toUtf8());
    const QString role = param(RoleParam);
    if (!role.isEmpty())
        addDpbString(dpb, isc_dpb_sql_role_name, role.toUtf8());
    // The character set is sent on every attach, so text columns arrive in it.
    addDpbString(dpb, isc_dpb_lc_ctype, m_charset);
    // Trigger suppression and forced writes are clumplets with a single value byte. Forced writes
    // is sent only after setForcedWrites, because -1 means keep the database's own setting.
    if (!m_databaseTriggers) {
        dpb.append(static_cast<char>(isc_dpb_no_db_triggers));
        dpb.append(static_cast<char>(1));
        dpb.append(static_cast<char>(1));
    }
    if (m_forcedWrites >= 0) {
        dpb.append(static_cast<char>(isc_dpb_force_write));
        dpb.append(static_cast<char>(1));
        dpb.append(static_cast<char>(m_forcedWrites));
    }
    // File names travel as UTF-8 like everything else.
    dpb.append(static_cast<char>(isc_dpb_utf8_filename));
    // A zero length: the tag alone marks the file name as UTF-8.
    dpb.append(static_cast<char>(0));

    const QByteArray name = databaseName().toUtf8();
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    // The attach writes into a local handle, so on failure m_handle stays 0 and connected() stays
    // false. If onError swallows the error, the call simply returns unattached.
    if (isc_attach_database(status, static_cast<short>(name.size()), name.constData(), &handle,
                            static_cast<short>(dpb.size()), dpb.constData())) {
        raiseError(Error::fromStatus(status));
        return;
    }
    m_handle = handle;

    // The database's own dialect decides how statements are prepared.
    const char items[] = {isc_info_db_sql_dialect, isc_info_end};
    // The reply is the item byte, a two-byte little-endian length, then the value. With length 1,
    // buffer[3] holds the dialect. If the info call fails or answers with another item, dialect 3
    // is assumed.
    char buffer[64] = {};
    if (!isc_database_info(status, &m_handle, sizeof items, items, sizeof buffer, buffer)
        && buffer[0] == isc_info_db_sql_dialect) {
        const short len = static_cast<short>(isc_vax_integer(buffer + 1, 2));
        m_dialect = static_cast<int>(isc_vax_integer(buffer + 3, len));
    } else {
        m_dialect = 3;
    }
    emit AfterConnect();
}

void Connection::disconnect()
{
    if (!connected())
        return;
    // Only the first error is kept; later ones from clients or from the detach are dropped, so the
    // earliest cause is the one reported.
    std::optional<Error> failure;
    try {
        emit BeforeDisconnect();
    } catch (const Error& e) {
        failure = e;
    }
    m_closing = true;
    // Clients drop their statements and end their transactions. Datasets and
    // statements first, transactions last: closing a dataset must not find its
    // transaction already gone (or start it again). A client may destroy others
    // while it closes, so each is looked up among the live ones before it is
    // touched at all.
    std::vector<ConnectionClient*> done;
    // Two passes: everything that is not a Transaction first, then the Transactions. Each round
    // rescans m_clients from the start, picks the first client not yet in done, and leaves the
    // scan before calling it. A client that removes itself or others therefore never disturbs an
    // iteration in progress, and one registered mid-loop is still reached.
    for (const bool transactions : {false, true}) {
        for (;;) {
            ConnectionClient* next = nullptr;
            for (ConnectionClient* client : m_clients) {
                if (std::find(done.begin(), done.end(), client) != done.end())
                    continue;
                if ((dynamic_cast<Transaction*>(client) != nullptr) == transactions) {
                    next = client;
                    break;
                }
            }
            if (!next)
                break;
            done.push_back(next);
            try {
                next->connectionClosing();
            } catch (const Error& e) {
                if (!failure)
                    failure = e;
            } catch (const std::exception& e) {
                // A std::exception that is not an Error is wrapped as an Error carrying its what()
                // text.
                if (!failure)
                    failure = Error(QString::fromUtf8(e.what()));
            }
        }
    }
    m_closing = false;
    ISC_STATUS_ARRAY status;
    // The detach runs even after client failures. Its own error counts only when no earlier one
    // was kept.
    if (isc_detach_database(status, &m_handle) && !failure)
        failure = Error::fromStatus(status);
    // The handle is zeroed whatever the detach returned, so the object is disconnected afterwards
    // in every case.
    m_handle = 0;
    emit AfterDisconnect();
    if (failure && !IsConnectionLost(*failure))
        raiseError(*failure);
}

Transaction* Connection::defaultTransaction()
{
    // The default transaction is created on first request and owned by this object, whose
    // destructor deletes it.
    if (!m_defaultTransaction)
        m_defaultTransaction = new Transaction(this);
    return m_defaultTransaction;
}

void Connection::refresh(bool commit)
{
    // Nothing happens unless the default transaction exists and is active, so clients get no
    // refresh notice otherwise.
    if (!connected() || !m_defaultTransaction || !m_defaultTransaction->inTransaction())
        return;
    if (commit)
        m_defaultTransaction->commit();
    else
        m_defaultTransaction->rollback();
    // Iterates over a copy and rechecks membership in the live list. A client removed by an
    // earlier client's callback is skipped rather than called after its removal.
    const auto clients = m_clients;
    for (ConnectionClient* client : clients) {
        if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end())
            client->connectionRefreshed();
    }
}

void Connection::createDatabase(int pageSize, const QString& charset, int dialect)
{
    EnsureEmbeddedEnvironment();
    // Path and credentials go in as quoted literals. Page size 8192 with charset "utf8" ends the
    // text with PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8.
    QString sql = QStringLiteral("CREATE DATABASE ") + QuoteLiteral(databaseName());
    const QString user = param(UserNameParam);
    if (!user.isEmpty())
        sql += QStringLiteral(" USER ") + QuoteLiteral(user);
    const QString password = param(PasswordParam);
    if (!password.isEmpty())
        sql += QStringLiteral(" PASSWORD ") + QuoteLiteral(password);
    sql += QStringLiteral(" PAGE_SIZE %1").arg(pageSize);
    // The character set is a name, never a literal: accept only a plain identifier.
    static const QString allowed = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
    const QString cs = charset.toUpper();
    // An empty charset adds no clause. A name such as "UTF-8" fails the check because of the
    // hyphen and throws directly, without passing through onError.
    if (!cs.isEmpty() && std::all_of(cs.begin(), cs.end(), [](QChar c) { return allowed.contains(c); }))
        sql += QStringLiteral(" DEFAULT CHARACTER SET ") + cs;
    else if (!cs.isEmpty())
        throw Error(QStringLiteral("Invalid character set name: %1").arg(charset));

    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // Both handles start null: the statement itself creates the database, and db receives the new
    // attachment, which is detached at once. m_handle is never touched.
    if (isc_dsql_execute_immediate(status, &db, &tr, static_cast<unsigned short>(text.size()),
                                   text.constData(), static_cast<unsigned short>(dialect), nullptr)) {
        // The statement carries the password: never show it back.
        raiseError(Error::fromStatus(status, QStringLiteral("CREATE DATABASE ") + QuoteLiteral(databaseName())));
        return;
    }
    isc_detach_database(status, &db);
}

// The handler sees every error first. If it leaves raise true, a copy of the error is thrown.
void Connection::raiseError(const Error& error)
{
    bool raise = true;
    if (onError)
        onError(error, raise);
    if (raise)
        throw error;
}

bool IsConnectionLost(const Error& error)
{
    // A match on any gds code in the chain counts, not only on the first one.
    for (long code : error.errorCodes()) {
        switch (code) {
        case isc_network_error:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_lost_db_connection:
        case isc_conn_lost:
        case isc_shutdown:
        case isc_att_shutdown:
        case isc_bad_db_handle:
            return true;
        default:
            break;
        }
    }
    return false;
}

void Connection::addClient(ConnectionClient* client)
{
    // Adding the same client twice keeps one entry, and removing drops every copy, so each client
    // appears at most once.
    if (std::find(m_clients.begin(), m_clients.end(), client) == m_clients.end())
        m_clients.push_back(client);
}

void Connection::removeClient(ConnectionClient* client)
{
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
}

} // namespace fb
