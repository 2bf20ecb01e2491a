#pragma once
// Errors of the Firebird client layer. One exception type carries everything the
// client library reports, so callers (and the script connection's error event) can
// show the message lines, the SQL code and the statement that failed.

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include <ibase.h>

namespace fb {

class Error : public std::runtime_error {
public:
    Error(QStringList messages, QList<long> errorCodes, int sqlCode, QStringList sqlMessages,
          QString sqlText);
    // An error of this layer itself (bad use, not a server report).
    explicit Error(const QString& message);

    // Reads a failed status vector; sqlText is the statement that was being run.
    static Error fromStatus(const ISC_STATUS* status, const QString& sqlText = {});
    // Throws when the status vector holds an error.
    static void check(const ISC_STATUS* status, const QString& sqlText = {});

    long errorCode() const { return m_errorCodes.isEmpty() ? 0 : m_errorCodes.first(); }
    const QList<long>& errorCodes() const { return m_errorCodes; } // every gds code, in order
    const QStringList& messages() const { return m_messages; }     // fb_interpret lines
    int sqlCode() const { return m_sqlCode; }
    const QStringList& sqlMessages() const { return m_sqlMessages; }
    const QString& sqlText() const { return m_sqlText; }
    // The codes as text lines ("335544569"), one per gds code.
    QStringList errorCodeLines() const;
    QString text() const { return m_messages.join(QLatin1Char('\n')); }

private:
    QStringList m_messages;
    QList<long> m_errorCodes;
    int m_sqlCode = 0;
    QStringList m_sqlMessages;
    QString m_sqlText;
};

} // namespace fb
