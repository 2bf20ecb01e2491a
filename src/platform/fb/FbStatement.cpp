/*
 * Prepares and runs SQL through the DSQL API, and converts values between QVariant and the XSQLDA
 * buffers the server reads and writes. prepare turns :name parameters into '?', checks the text,
 * prepares it, reads the statement kind, and describes the output columns and input parameters.
 * execute binds parameter values, writing blobs first, then either opens a cursor or, for a
 * procedure with outputs, gets its single row at once; fetch and value then read rows. Each
 * Statement registers with its Connection, which calls connectionClosing on disconnect. The handle
 * is dropped there, but the text and values are kept, so the next execute prepares again.
 */
#include "FbStatement.h"

#include "BoolText.h"
#include "StatementGuard.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <cstring>
#include <limits>

namespace fb {

namespace {

constexpr int kMjdToJulian = 2400001; // ISC dates count days from 1858-11-17
constexpr short kCharsetOctets = 1;
constexpr short kCharsetUtf8 = 4;

// The XSQLDA lives in a byte vector sized by XSQLDA_LENGTH, which leaves room for its
// variable-length sqlvar array. Reallocating the vector invalidates pointers taken from it
// earlier.
XSQLDA* sqlda(std::vector<char>& storage) { return reinterpret_cast<XSQLDA*>(storage.data()); }

void allocSqlda(std::vector<char>& storage, int count)
{
    // At least one slot is always allocated, and the storage is zeroed, so unused fields start at
    // 0.
    const int n = count < 1 ? 1 : count;
    storage.assign(XSQLDA_LENGTH(n), 0);
    XSQLDA* da = sqlda(storage);
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(n);
}

QDate decodeDate(ISC_DATE d) { return QDate::fromJulianDay(static_cast<qint64>(d) + kMjdToJulian); }
// ISC_TIME counts tenths of milliseconds, so dividing by 10 gives milliseconds: 432000000 becomes
// 43200000 ms, which is noon.
QTime decodeTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10)); }
ISC_DATE encodeDate(const QDate& d) { return static_cast<ISC_DATE>(d.toJulianDay() - kMjdToJulian); }
ISC_TIME encodeTime(const QTime& t) { return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10; }

// Names in an XSQLVAR are not NUL-terminated, so the explicit length bounds the read.
QString columnText(const char* text, short length)
{
    return QString::fromUtf8(text, length);
}

template <typename T>
void put(QByteArray& buffer, const T& value)
{
    // The buffer is resized to exactly sizeof(T), so a later put of a smaller type shrinks it.
    buffer.resize(sizeof(T));
    std::memcpy(buffer.data(), &value, sizeof(T));
}

template <typename T>
T get(const QByteArray& buffer)
{
    // Reads sizeof(T) bytes from the start of the buffer, which must hold at least that many.
    T value;
    std::memcpy(&value, buffer.constData(), sizeof(T));
    return value;
}

bool isTextType(short t) { return t == SQL_TEXT || t == SQL_VARYING; }

} // namespace

// ---------------------------------------------------------------- parameters

QString ParseNamedParams(const QString& sql, QStringList& names)
{
    // Copies the text, replacing each :name outside quotes and comments with '?' and recording the
    // name in upper case; a bare '?' records an empty name. "where a = :id and b = ? -- :x" gives
    // "where a = ? and b = ? -- :x" with the names ID and "".
    QString out;
    out.reserve(sql.size());
    const int n = static_cast<int>(sql.size());
    auto isNameChar = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    };
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote is an escaped quote inside the literal, so 'it''s' stays one
                    // literal. An unterminated literal runs to the end of the text.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = j < n ? j + 1 : n;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // A line comment runs up to, but not including, the newline. An unclosed block comment
            // runs to the end of the text.
            int j = sql.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameChar(sql[i + 1])) {
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            names << sql.mid(i + 1, j - i - 1).toUpper();
            out += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char('?')) {
            names << QString();
            out += c;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Connection* connection, Transaction* transaction)
    : m_connection(connection), m_transaction(transaction)
{
    // Registering lets the connection free this statement's handle before it detaches.
    m_connection->addClient(this);
}

Statement::~Statement()
{
    if (!m_connection)
        return;
    freeHandle();
    m_connection->removeClient(this);
}

void Statement::setTransaction(Transaction* transaction)
{
    // A cursor open in the old transaction is closed first, since it cannot carry over to the new
    // one.
    closeCursor();
    m_transaction = transaction;
}

bool Statement::fail(const ISC_STATUS* status)
{
    // raiseError throws unless onError clears the flag; the false return then tells callers the
    // step failed.
    m_connection->raiseError(Error::fromStatus(status, m_sql));
    return false;
}

void Statement::freeHandle()
{
    // Without an attachment the server has already dropped the handle, so only the local state is
    // cleared.
    if (m_handle && m_connection->connected()) {
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &m_handle, DSQL_drop);
    }
    m_handle = 0;
    m_cursorOpen = false;
    m_singletonPending = false;
}

void Statement::unprepare()
{
    // Unlike freeHandle, this also forgets the description. m_sql stays, so execute can prepare
    // the text again.
    freeHandle();
    m_type = StatementType::Unknown;
    m_columns.clear();
    m_params.clear();
    m_paramNames.clear();
    m_outSqlda.clear();
    m_inSqlda.clear();
}

void Statement::connectionClosing()
{
    // The attachment goes away with all its statements; forget ours, keep the text.
    freeHandle();
}

bool Statement::prepare(const QString& sql, bool namedParams)
{
    unprepare();
    m_sql = sql;
    // The text and the flag are kept so the statement can be prepared again after a disconnect or
    // a failed fetch.
    m_namedParams = namedParams;
    QStringList names;
    const QString text = namedParams ? ParseNamedParams(sql, names) : sql;
    // The server would read the text only up to a NUL and run what it found.
    if (text.contains(QChar(0))) {
        m_connection->raiseError(Error(QStringList{QStringLiteral("The statement holds a NUL character")}, {}, 0,
                                       {}, sql));
        return false;
    }
    // Absurd nesting costs the parser memory by the square of the depth.
    if (const StatementTraits traits = InspectStatement(text); traits.deepAt >= 0) {
        m_connection->raiseError(Error(
            QStringList{QStringLiteral("The statement is nested more than %1 levels deep").arg(kMaxStatementNesting)},
            {}, 0, {}, sql));
        return false;
    }
    // A statement prepared on a closed connection attaches first.
    if (!m_connection->connected())
        m_connection->connect();

    ISC_STATUS_ARRAY status;
    if (isc_dsql_allocate_statement(status, m_connection->handle(), &m_handle))
        return fail(status);
    // Sixteen output slots are tried first; describeOutput grows the area when the statement has
    // more columns.
    allocSqlda(m_outSqlda, 16);
    const QByteArray utf8 = text.toUtf8();
    // The length field holds 16 bits; 0 means "up to the NUL", safe now that none is inside.
    const unsigned short length = utf8.size() <= 0xFFFF ? static_cast<unsigned short>(utf8.size()) : 0;
    if (isc_dsql_prepare(status, m_transaction->handle(), &m_handle, length, utf8.constData(),
                         static_cast<unsigned short>(m_connection->dialect()), sqlda(m_outSqlda))) {
        const bool r = fail(status);
        freeHandle();
        return r;
    }

    // Statement kind.
    const char typeItem[] = {isc_info_sql_stmt_type};
    char info[16] = {};
    if (!isc_dsql_sql_info(status, &m_handle, sizeof typeItem, typeItem, sizeof info, info)
        && info[0] == isc_info_sql_stmt_type) {
        // Same reply layout as database info: item byte, two-byte length, value. If this query
        // fails, the kind stays Unknown.
        const short len = static_cast<short>(isc_vax_integer(info + 1, 2));
        switch (isc_vax_integer(info + 3, len)) {
        case isc_info_sql_stmt_select: m_type = StatementType::Select; break;
        case isc_info_sql_stmt_select_for_upd: m_type = StatementType::SelectForUpdate; break;
        case isc_info_sql_stmt_insert: m_type = StatementType::Insert; break;
        case isc_info_sql_stmt_update: m_type = StatementType::Update; break;
        case isc_info_sql_stmt_delete: m_type = StatementType::Delete; break;
        case isc_info_sql_stmt_ddl: m_type = StatementType::Ddl; break;
        case isc_info_sql_stmt_exec_procedure: m_type = StatementType::ExecProcedure; break;
        default: m_type = StatementType::Other; break;
        }
    }

    if (!describeOutput()) {
        freeHandle();
        return false;
    }

    // Input parameters.
    allocSqlda(m_inSqlda, std::max<int>(1, static_cast<int>(names.size())));
    if (isc_dsql_describe_bind(status, &m_handle, 1, sqlda(m_inSqlda))) {
        const bool r = fail(status);
        freeHandle();
        return r;
    }
    XSQLDA* in = sqlda(m_inSqlda);
    if (in->sqld > in->sqln) {
        const int count = in->sqld;
        allocSqlda(m_inSqlda, count);
        if (isc_dsql_describe_bind(status, &m_handle, 1, sqlda(m_inSqlda))) {
            const bool r = fail(status);
            freeHandle();
            return r;
        }
        in = sqlda(m_inSqlda);
    }
    m_params.assign(static_cast<size_t>(in->sqld), Param{});
    for (int i = 0; i < in->sqld; ++i) {
        const XSQLVAR& v = in->sqlvar[i];
        Param& p = m_params[static_cast<size_t>(i)];
        // The low bit of sqltype is the nullable flag. It is stripped so only the type is kept,
        // and bindInput sets the bit itself.
        p.sqlType = static_cast<short>(v.sqltype & ~1);
        p.subType = v.sqlsubtype;
        p.scale = v.sqlscale;
        p.length = v.sqllen;
    }
    m_paramNames = names;
    // Names are padded with empty strings so every position has an entry. Without named parameters
    // every name is empty.
    while (m_paramNames.size() < static_cast<qsizetype>(m_params.size()))
        m_paramNames << QString();
    // One buffer and one null indicator per parameter, reused on each execute.
    m_inBuffers.assign(m_params.size(), QByteArray());
    m_inNulls.assign(m_params.size(), 0);
    return true;
}

bool Statement::describeOutput()
{
    ISC_STATUS_ARRAY status;
    XSQLDA* out = sqlda(m_outSqlda);
    // prepare described into 16 slots, so sqld above sqln means columns were left out. With 20
    // columns the area is regrown to 20 and described again.
    if (out->sqld > out->sqln) {
        const int count = out->sqld;
        allocSqlda(m_outSqlda, count);
        if (isc_dsql_describe(status, &m_handle, 1, sqlda(m_outSqlda)))
            return fail(status);
        out = sqlda(m_outSqlda);
    }
    const int count = out->sqld;
    m_columns.assign(static_cast<size_t>(count), ColumnInfo{});
    m_outBuffers.assign(static_cast<size_t>(count), QByteArray());
    m_outNulls.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        XSQLVAR& v = out->sqlvar[i];
        ColumnInfo& c = m_columns[static_cast<size_t>(i)];
        c.name = columnText(v.aliasname, v.aliasname_length);
        c.fieldName = columnText(v.sqlname, v.sqlname_length);
        c.relation = columnText(v.relname, v.relname_length);
        c.sqlType = static_cast<short>(v.sqltype & ~1);
        c.subType = v.sqlsubtype;
        c.scale = v.sqlscale;
        c.length = v.sqllen;
        c.nullable = (v.sqltype & 1) != 0;
        // An expression column without an alias falls back to its field name, which may itself be
        // empty.
        if (c.name.isEmpty())
            c.name = c.fieldName;
        QByteArray& buffer = m_outBuffers[static_cast<size_t>(i)];
        int size = v.sqllen;
        // Varying data carries a two-byte length prefix before the characters.
        if (c.sqlType == SQL_VARYING)
            size += 2;
        // At least 8 bytes, so the fixed-size reads in value, such as a timestamp or a blob id,
        // stay inside the buffer.
        buffer.resize(std::max(size, 8));
        // sqldata and sqlind point into m_outBuffers and m_outNulls. Both were sized before this
        // loop and are not resized until the next describe, so the pointers stay valid across
        // fetches.
        v.sqldata = buffer.data();
        v.sqlind = &m_outNulls[static_cast<size_t>(i)];
        // Setting the nullable bit makes the server fill the indicator for every column, so isNull
        // also works on NOT NULL columns.
        v.sqltype = static_cast<short>(v.sqltype | 1); // always report nulls to us
    }
    return true;
}

bool Statement::hasParam(const QString& name) const
{
    // Names are stored in upper case, so the lookup ignores case.
    return m_paramNames.contains(name.toUpper());
}

void Statement::setParam(int position, const QVariant& value)
{
    if (position < 0 || position >= paramCount())
        throw Error(QStringLiteral("Parameter position %1 out of range").arg(position));
    m_params[static_cast<size_t>(position)].value = value;
}

void Statement::setParam(const QString& name, const QVariant& value)
{
    const QString upper = name.toUpper();
    bool found = false;
    // Every position carrying the name gets the value, so in "a = :id or b = :id" one call sets
    // both.
    for (int i = 0; i < m_paramNames.size() && i < paramCount(); ++i) {
        if (m_paramNames[i] == upper) {
            m_params[static_cast<size_t>(i)].value = value;
            found = true;
        }
    }
    if (!found)
        throw Error(QStringLiteral("Parameter %1 not found").arg(name));
}

void Statement::clearParams()
{
    for (Param& p : m_params)
        p.value = QVariant();
}

// Each parameter is described by the type of its value rather than by the server's declared type,
// and the server converts it to the declared type. The declared type is used only for nulls,
// blobs, booleans and the character set of text parameters.
void Statement::bindInput()
{
    XSQLDA* in = sqlda(m_inSqlda);
    const bool dialect1 = m_connection->dialect() < 3;
    for (size_t i = 0; i < m_params.size(); ++i) {
        const Param& p = m_params[i];
        XSQLVAR& v = in->sqlvar[i];
        QByteArray& buffer = m_inBuffers[i];
        short& ind = m_inNulls[i];
        v.sqlind = &ind;
        const QVariant& value = p.value;
        // An invalid or null QVariant becomes SQL NULL: indicator -1, the declared type, and a
        // zeroed buffer of at least length plus 2, or 8 bytes.
        const bool isNull = !value.isValid() || value.isNull();
        if (isNull) {
            ind = -1;
            v.sqltype = static_cast<short>(p.sqlType | 1);
            v.sqlsubtype = p.subType;
            v.sqlscale = p.scale;
            v.sqllen = p.length;
            buffer.fill(0, std::max<int>(p.length + 2, 8));
            v.sqldata = buffer.data();
            continue;
        }
        ind = 0;
        short type = 0;
        short subType = 0;
        short scale = 0;
        const int typeId = value.typeId();
        // For a blob parameter the data is first written as a new blob in the current transaction,
        // and its id is what gets bound. Byte arrays are written as they are; anything else as
        // UTF-8 text.
        if (p.sqlType == SQL_BLOB) {
            const QByteArray data = typeId == QMetaType::QByteArray ? value.toByteArray()
                                                                    : value.toString().toUtf8();
            put(buffer, writeBlob(data));
            type = SQL_BLOB;
            subType = p.subType;
        } else if (p.sqlType == SQL_BOOLEAN) {
            bool b = value.toBool();
            // String values are read through TextIsTrue instead of QVariant's own bool conversion.
            if (typeId == QMetaType::QString)
                b = TextIsTrue(value.toString());
            const char c = b ? 1 : 0;
            put(buffer, c);
            type = SQL_BOOLEAN;
        } else if (typeId == QMetaType::Bool) {
            // A bool bound to a parameter that is not boolean is sent as the integer 1 or 0.
            put(buffer, static_cast<ISC_LONG>(value.toBool() ? 1 : 0));
            type = SQL_LONG;
        } else if (typeId == QMetaType::Int || typeId == QMetaType::UInt || typeId == QMetaType::LongLong
                   || typeId == QMetaType::ULongLong || typeId == QMetaType::Short
                   || typeId == QMetaType::UShort || typeId == QMetaType::Long || typeId == QMetaType::ULong) {
            // Every integer type is widened to 64 bits.
            put(buffer, static_cast<ISC_INT64>(value.toLongLong()));
            type = SQL_INT64;
        } else if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
            put(buffer, value.toDouble());
            type = SQL_DOUBLE;
        } else if (typeId == qMetaTypeId<Numeric>()) {
            const Numeric n = value.value<Numeric>();
            // A Numeric keeps its scale, so 12.34 stored as (1234, -2) binds as INT64 1234 with
            // scale -2.
            put(buffer, static_cast<ISC_INT64>(n.value));
            type = SQL_INT64;
            scale = static_cast<short>(n.scale);
        } else if (typeId == QMetaType::QDate && !dialect1) {
            put(buffer, encodeDate(value.toDate()));
            type = SQL_TYPE_DATE;
        } else if (typeId == QMetaType::QTime && !dialect1) {
            put(buffer, encodeTime(value.toTime()));
            type = SQL_TYPE_TIME;
        } else if (typeId == QMetaType::QDate || typeId == QMetaType::QDateTime) {
            const QDateTime dt = typeId == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
            ISC_TIMESTAMP ts;
            ts.timestamp_date = encodeDate(dt.date());
            ts.timestamp_time = encodeTime(dt.time());
            put(buffer, ts);
            type = SQL_TIMESTAMP;
        } else {
            // Text, and everything else as text: the server converts to the column's type.
            const QByteArray data = typeId == QMetaType::QByteArray ? value.toByteArray()
                                                                    : value.toString().toUtf8();
            // Longer values throw directly. The value is stored as a two-byte length prefix
            // followed by the bytes.
            if (data.size() > 32765)
                throw Error(QStringLiteral("Parameter value too long (%1 bytes)").arg(data.size()));
            buffer.resize(static_cast<int>(data.size()) + 2);
            const unsigned short len = static_cast<unsigned short>(data.size());
            std::memcpy(buffer.data(), &len, 2);
            std::memcpy(buffer.data() + 2, data.constData(), static_cast<size_t>(data.size()));
            type = SQL_VARYING;
            // A text parameter keeps its declared character set. Other parameters are marked as
            // octets for byte arrays and as UTF-8 otherwise, and the server converts from that.
            if (isTextType(p.sqlType))
                subType = p.subType;
            else
                subType = typeId == QMetaType::QByteArray ? kCharsetOctets : kCharsetUtf8;
            v.sqllen = static_cast<short>(data.size());
        }
        // The nullable bit is set so that the server reads the indicator.
        v.sqltype = static_cast<short>(type | 1);
        v.sqlsubtype = subType;
        v.sqlscale = scale;
        // For fixed-size types, sqllen is the size put left behind, such as 8 for INT64.
        if (type != SQL_VARYING)
            v.sqllen = static_cast<short>(buffer.size());
        v.sqldata = buffer.data();
    }
}

bool Statement::execute()
{
    // A statement that is unprepared but still has its text had its handle dropped, by a
    // disconnect or a failed fetch.
    if (!prepared()) {
        if (m_sql.isEmpty())
            throw Error(QStringLiteral("Statement executed before it was prepared"));
        // The connection was closed under us: prepare again and keep the values.
        std::vector<QVariant> values;
        for (const Param& p : m_params)
            values.push_back(p.value);
        if (!prepare(m_sql, m_namedParams))
            return false;
        // The old values are restored only when the re-prepared statement has the same number of
        // parameters.
        if (values.size() == m_params.size())
            for (size_t i = 0; i < values.size(); ++i)
                m_params[i].value = values[i];
    }
    // Any earlier cursor or pending row is closed before the new values are bound.
    closeCursor();
    bindInput();
    ISC_STATUS_ARRAY status;
    // A null input area is passed when the statement has no parameters.
    XSQLDA* in = m_params.empty() ? nullptr : sqlda(m_inSqlda);
    const bool hasOutput = !m_columns.empty();
    // A procedure with outputs returns its one row straight from execute2, and fetch hands that
    // row out once through m_singletonPending.
    if (m_type == StatementType::ExecProcedure && hasOutput) {
        if (isc_dsql_execute2(status, m_transaction->handle(), &m_handle, 1, in, sqlda(m_outSqlda)))
            return fail(status);
        m_singletonPending = true;
    } else {
        if (isc_dsql_execute(status, m_transaction->handle(), &m_handle, 1, in))
            return fail(status);
        // Only selects that have columns leave a cursor open; other statements have no rows to
        // fetch.
        m_cursorOpen = (m_type == StatementType::Select || m_type == StatementType::SelectForUpdate) && hasOutput;
    }
    // Every kind other than Select, including SelectForUpdate and DDL, is reported to the
    // transaction through afterWrite.
    if (m_type != StatementType::Select)
        m_transaction->afterWrite();
    return true;
}

bool Statement::fetch()
{
    // The first fetch after execute2 yields the row already sitting in the buffers.
    if (m_singletonPending) {
        m_singletonPending = false;
        return true;
    }
    if (!m_cursorOpen)
        return false;
    ISC_STATUS_ARRAY status;
    const ISC_STATUS rc = isc_dsql_fetch(status, &m_handle, 1, sqlda(m_outSqlda));
    // Status 100 means there are no more rows: the cursor is closed and false is returned.
    if (rc == 100) {
        closeCursor();
        return false;
    }
    if (rc) {
        // After a failed fetch the client library keeps the cursor open: the next
        // execute would find "Attempt to reopen an open cursor" (and closing it can
        // fail as well on a lost attachment). Let the handle go; the next execute
        // prepares the text again with the same values.
        const Error error = Error::fromStatus(status, m_sql);
        freeHandle();
        m_connection->raiseError(error);
        return false;
    }
    return true;
}

void Statement::closeCursor()
{
    // A pending procedure row is cleared even when no cursor is open.
    m_singletonPending = false;
    if (!m_cursorOpen)
        return;
    m_cursorOpen = false;
    ISC_STATUS_ARRAY status;
    // Fails harmlessly when the transaction already ended and took the cursor with it.
    isc_dsql_free_statement(status, &m_handle, DSQL_close);
}

int Statement::rowsAffected() const
{
    if (!prepared())
        return 0;
    const char item[] = {isc_info_sql_records};
    char info[64] = {};
    ISC_STATUS_ARRAY status;
    // The handle is copied because the API takes a non-const pointer and this method is const.
    isc_stmt_handle h = m_handle;
    if (isc_dsql_sql_info(status, &h, sizeof item, item, sizeof info, info) || info[0] != isc_info_sql_records)
        return 0;
    int total = 0;
    // The reply is the item byte and a two-byte length, followed by sub-items that are each kind,
    // two-byte length, value. info+3 is where the first sub-item starts.
    const char* p = info + 3;
    while (*p != isc_info_end && p < info + sizeof info - 3) {
        const char kind = *p++;
        const short len = static_cast<short>(isc_vax_integer(p, 2));
        p += 2;
        const int count = static_cast<int>(isc_vax_integer(p, len));
        p += len;
        // Only the count that matches the statement kind is summed. An insert reports inserted
        // rows, while selects and DDL report 0.
        if ((kind == isc_info_req_insert_count && m_type == StatementType::Insert)
            || (kind == isc_info_req_update_count && m_type == StatementType::Update)
            || (kind == isc_info_req_delete_count && m_type == StatementType::Delete))
            total += count;
    }
    return total;
}

int Statement::columnIndex(const QString& name) const
{
    // An alias match is tried first. "EMP.NAME" then also matches a column whose relation is EMP
    // and whose field is NAME, even under another alias. The result is -1 when nothing matches.
    const int dot = name.indexOf(QLatin1Char('.'));
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    if (dot > 0) {
        const QString rel = name.left(dot);
        const QString field = name.mid(dot + 1);
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (m_columns[i].relation.compare(rel, Qt::CaseInsensitive) == 0
                && m_columns[i].fieldName.compare(field, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        }
    }
    return -1;
}

bool Statement::isNull(int column) const
{
    // .at throws std::out_of_range for a bad column index.
    return m_outNulls.at(static_cast<size_t>(column)) < 0;
}

QVariant Statement::value(int column, bool blobsAsIds)
{
    if (isNull(column))
        return QVariant();
    const ColumnInfo& c = m_columns.at(static_cast<size_t>(column));
    const QByteArray& b = m_outBuffers[static_cast<size_t>(column)];
    switch (c.sqlType) {
    case SQL_TEXT: {
        // CHAR values come padded with spaces to their byte length. The padding is stripped for
        // text and kept for octets.
        int len = c.length;
        if (c.subType == kCharsetOctets)
            return QByteArray(b.constData(), len);
        while (len > 0 && b[len - 1] == ' ')
            --len;
        return QString::fromUtf8(b.constData(), len);
    }
    case SQL_VARYING: {
        unsigned short len;
        // The first two bytes hold the actual length of the value.
        std::memcpy(&len, b.constData(), 2);
        if (c.subType == kCharsetOctets)
            return QByteArray(b.constData() + 2, len);
        return QString::fromUtf8(b.constData() + 2, len);
    }
    case SQL_SHORT: {
        const ISC_SHORT v = get<ISC_SHORT>(b);
        // A negative scale turns the integer into a Numeric, so 1234 with scale -2 reads as 12.34.
        if (c.scale < 0)
            return QVariant::fromValue(Numeric{v, c.scale});
        return static_cast<int>(v);
    }
    case SQL_LONG: {
        const ISC_LONG v = get<ISC_LONG>(b);
        if (c.scale < 0)
            return QVariant::fromValue(Numeric{v, c.scale});
        return static_cast<int>(v);
    }
    case SQL_INT64: {
        const ISC_INT64 v = get<ISC_INT64>(b);
        if (c.scale < 0)
            return QVariant::fromValue(Numeric{v, c.scale});
        return static_cast<qlonglong>(v);
    }
    case SQL_FLOAT:
        // Float values are widened to double.
        return static_cast<double>(get<float>(b));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return get<double>(b);
    case SQL_TYPE_DATE:
        return decodeDate(get<ISC_DATE>(b));
    case SQL_TYPE_TIME:
        return decodeTime(get<ISC_TIME>(b));
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP ts = get<ISC_TIMESTAMP>(b);
        return QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
    }
    case SQL_BOOLEAN:
        return b[0] != 0;
    case SQL_BLOB: {
        const ISC_QUAD id = get<ISC_QUAD>(b);
        // With blobsAsIds the blob is not read; the caller gets its id and whether its subtype is
        // 1.
        if (blobsAsIds)
            return QVariant::fromValue(BlobId{id, c.subType == 1});
        const QByteArray data = readBlob(id);
        // Subtype 1 is decoded as UTF-8 text; every other subtype stays as bytes.
        if (c.subType == 1)
            return QString::fromUtf8(data);
        return data;
    }
    default:
        // Unhandled types yield an invalid QVariant, the same result a null gives.
        return QVariant();
    }
}

QByteArray Statement::readBlob(const ISC_QUAD& id)
{
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    ISC_QUAD quad = id;
    QByteArray data;
    // The blob is opened in the statement's current transaction.
    if (isc_open_blob2(status, m_connection->handle(), m_transaction->handle(), &blob, &quad, 0, nullptr)) {
        fail(status);
        return data;
    }
    char chunk[65535];
    for (;;) {
        unsigned short got = 0;
        // isc_segment means the segment was larger than the chunk and more follows; the bytes read
        // are kept in both cases.
        const ISC_STATUS rc = isc_get_segment(status, &blob, &got, sizeof chunk, chunk);
        if (rc == isc_segstr_eof)
            break;
        // On an error the blob is closed before fail. If onError swallows the error, the data read
        // so far is returned.
        if (rc != 0 && rc != isc_segment) {
            ISC_STATUS_ARRAY ignored;
            isc_close_blob(ignored, &blob);
            fail(status);
            return data;
        }
        data.append(chunk, got);
    }
    isc_close_blob(status, &blob);
    return data;
}

ISC_QUAD Statement::writeBlob(const QByteArray& data)
{
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    // If creating the blob fails and onError swallows the error, a zero id is returned.
    if (isc_create_blob2(status, m_connection->handle(), m_transaction->handle(), &blob, &id, 0, nullptr)) {
        fail(status);
        return id;
    }
    // Data goes out in 32768-byte segments, so 70000 bytes are written as 32768, 32768 and 4464.
    constexpr qsizetype kSegment = 32768;
    for (qsizetype offset = 0; offset < data.size(); offset += kSegment) {
        const qsizetype len = std::min(kSegment, data.size() - offset);
        if (isc_put_segment(status, &blob, static_cast<unsigned short>(len), data.constData() + offset)) {
            ISC_STATUS_ARRAY ignored;
            // A failed write cancels the blob, discarding what was written. The id returned then
            // refers to the cancelled blob.
            isc_cancel_blob(ignored, &blob);
            fail(status);
            return id;
        }
    }
    if (isc_close_blob(status, &blob))
        fail(status);
    return id;
}

} // namespace fb
