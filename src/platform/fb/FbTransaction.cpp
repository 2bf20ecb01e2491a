/*
 * Drives one server transaction. start builds a parameter buffer from the connection's read-only
 * flag, the isolation and the lock timeout, and finish commits, rolls back or commits retaining.
 * Every non-retaining end emits Ending first, so holders of the handle can let go. handle() starts
 * a transaction on demand, and afterWrite turns each write into a commit-retaining when
 * auto-commit is on. As a registered client of its connection, it is ended by connectionClosing
 * before the attachment goes.
 */
#include "FbTransaction.h"

#include <QByteArray>

namespace fb {

Transaction::Transaction(Connection* connection, QObject* parent)
    : QObject(parent), m_connection(connection)
{
    m_connection->addClient(this);
}

Transaction::~Transaction()
{
    // Without its connection the handle died with the attachment.
    if (!m_connection)
        return;
    end();
    m_connection->removeClient(this);
}

bool Transaction::start()
{
    if (inTransaction())
        return true;
    if (!m_connection->connected())
        m_connection->connect();

    QByteArray tpb;
    tpb.append(static_cast<char>(isc_tpb_version3));
    tpb.append(static_cast<char>(m_connection->readOnly() ? isc_tpb_read : isc_tpb_write));
    if (m_isolation == Isolation::ReadCommitted) {
        tpb.append(static_cast<char>(isc_tpb_read_committed));
        tpb.append(static_cast<char>(isc_tpb_rec_version));
    } else {
        tpb.append(static_cast<char>(isc_tpb_concurrency));
    }
    // Zero makes a lock conflict fail at once. A negative value waits without limit. A positive
    // value adds a timeout clause.
    if (m_lockTimeout == 0) {
        tpb.append(static_cast<char>(isc_tpb_nowait));
    } else {
        tpb.append(static_cast<char>(isc_tpb_wait));
        if (m_lockTimeout > 0) {
            tpb.append(static_cast<char>(isc_tpb_lock_timeout));
            // The clause is a length byte of 4, then the seconds as four bytes, least significant
            // first; for example, 10 seconds gives 0A 00 00 00.
            tpb.append(static_cast<char>(4));
            const quint32 t = static_cast<quint32>(m_lockTimeout);
            for (int i = 0; i < 4; ++i)
                tpb.append(static_cast<char>((t >> (8 * i)) & 0xff));
        }
    }

    ISC_STATUS_ARRAY status;
    isc_tr_handle handle = 0;
    if (isc_start_transaction(status, &handle, 1, m_connection->handle(),
                              static_cast<unsigned short>(tpb.size()), tpb.constData())) {
        m_connection->raiseError(Error::fromStatus(status));
        return false;
    }
    m_handle = handle;
    return true;
}

bool Transaction::finish(bool commitIt, bool retaining)
{
    if (!inTransaction())
        return true;
    // A retaining commit keeps the same handle alive, so cursors are not told to let go.
    if (!retaining)
        emit Ending();
    ISC_STATUS_ARRAY status;
    ISC_STATUS failed;
    if (retaining)
        failed = isc_commit_retaining(status, &m_handle);
    else if (commitIt)
        failed = isc_commit_transaction(status, &m_handle);
    else
        failed = isc_rollback_transaction(status, &m_handle);
    if (failed) {
        m_connection->raiseError(Error::fromStatus(status));
        return false;
    }
    if (!retaining)
        m_handle = 0;
    return true;
}

bool Transaction::commit() { return finish(true, false); }
bool Transaction::rollback() { return finish(false, false); }
bool Transaction::commitRetaining() { return finish(true, true); }

void Transaction::end()
{
    if (!inTransaction())
        return;
    emit Ending();
    // Quietly: this runs while a connection detaches or an owner goes away.
    ISC_STATUS_ARRAY status;
    // A failed commit falls back to a rollback; the handle is cleared either way.
    if (isc_commit_transaction(status, &m_handle))
        isc_rollback_transaction(status, &m_handle);
    m_handle = 0;
}

isc_tr_handle* Transaction::handle()
{
    if (!inTransaction())
        start();
    return &m_handle;
}

void Transaction::afterWrite()
{
    if (m_autoCommit && inTransaction())
        commitRetaining();
}

void Transaction::connectionClosing()
{
    end();
}

} // namespace fb
