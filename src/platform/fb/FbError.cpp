/*
 * Builds Error values from Firebird status vectors. The gds codes are collected by walking the
 * vector, the message lines come from fb_interpret, and the SQL code and its own text come from
 * isc_sqlcode and isc_sql_interprete. The joined message lines also serve as what().
 */
#include "FbError.h"

namespace fb {

Error::Error(QStringList messages, QList<long> errorCodes, int sqlCode, QStringList sqlMessages,
             QString sqlText)
    : std::runtime_error(messages.join(QLatin1Char('\n')).toStdString()),
      m_messages(std::move(messages)),
      m_errorCodes(std::move(errorCodes)),
      m_sqlCode(sqlCode),
      m_sqlMessages(std::move(sqlMessages)),
      m_sqlText(std::move(sqlText))
{
}

Error::Error(const QString& message) : Error(QStringList{message}, {}, 0, {}, {}) {}

Error Error::fromStatus(const ISC_STATUS* status, const QString& sqlText)
{
    QStringList messages;
    QList<long> codes;
    // Walk the vector for the gds codes; fb_interpret walks it again for the text.
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_end)
            break;
        if (kind == isc_arg_gds)
            codes << static_cast<long>(*p);
        if (kind == isc_arg_cstring)
            p += 2;
        else
            ++p;
    }
    char buffer[1024];
    const ISC_STATUS* cursor = status;
    // fb_interpret advances cursor itself and returns 0 once no messages remain.
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0)
        messages << QString::fromUtf8(buffer);

    const int sqlCode = static_cast<int>(isc_sqlcode(status));
    QStringList sqlMessages;
    if (sqlCode != 0) {
        char sqlBuffer[1024];
        isc_sql_interprete(static_cast<short>(sqlCode), sqlBuffer, sizeof sqlBuffer);
        sqlMessages = QString::fromUtf8(sqlBuffer).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // A vector with no readable text still yields one message line.
    if (messages.isEmpty())
        messages << QStringLiteral("Unknown database error");
    return Error(messages, codes, sqlCode, sqlMessages, sqlText);
}

void Error::check(const ISC_STATUS* status, const QString& sqlText)
{
    // An error vector starts with isc_arg_gds followed by a non-zero code; a success vector holds
    // 0 in that second slot.
    if (status[0] == 1 && status[1] != 0)
        throw fromStatus(status, sqlText);
}

QStringList Error::errorCodeLines() const
{
    QStringList lines;
    for (long code : m_errorCodes)
        lines << QString::number(code);
    return lines;
}

} // namespace fb
