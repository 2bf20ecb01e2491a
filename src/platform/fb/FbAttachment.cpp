#include "FbAttachment.h"

namespace fb {

void EnsureAttached(Connection& connection)
{
    if (!connection.connected()) {
        connection.connect();
        return;
    }
    // A handle stays valid on our side until told otherwise; only a round trip
    // shows whether the server still knows it.
    const char items[] = {isc_info_db_sql_dialect, isc_info_end};
    char buffer[32] = {};
    ISC_STATUS_ARRAY status;
    if (!isc_database_info(status, connection.handle(), sizeof items, items, sizeof buffer, buffer))
        return;
    const Error error = Error::fromStatus(status);
    if (!IsConnectionLost(error)) {
        connection.raiseError(error);
        return;
    }
    try {
        connection.disconnect();
    } catch (const Error&) {
        // What the closing clients raised belongs to the dead attachment.
    }
    connection.connect();
}

} // namespace fb
