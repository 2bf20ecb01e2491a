#pragma once
// A prepared DSQL statement: prepare once, execute many times with new parameters.
// Parameters are positional ("?") or named (":RDB$RELATION_NAME"); a name may occur
// several times and then feeds every occurrence. Values travel as QVariant:
//   SMALLINT/INTEGER -> int, BIGINT -> qlonglong, scaled numerics -> fb::Numeric,
//   FLOAT/DOUBLE -> double, DATE -> QDate, TIME -> QTime, TIMESTAMP -> QDateTime,
//   CHAR/VARCHAR -> QString (CHAR without trailing blanks; OCTETS -> QByteArray),
//   BLOB SUB_TYPE TEXT -> QString, other blobs -> QByteArray, BOOLEAN -> bool,
//   NULL -> an invalid QVariant.

#include "FbConnection.h"
#include "FbNumeric.h"
#include "FbTransaction.h"

#include <QByteArray>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace fb {

// A blob reference as the server hands it out; read it through Statement::readBlob.
struct BlobId {
    ISC_QUAD quad{};
    bool textual = false;
};

enum class StatementType { Unknown, Select, Insert, Update, Delete, Ddl, ExecProcedure, SelectForUpdate, Other };

struct ColumnInfo {
    QString name;       // alias: what callers use to address the column
    QString fieldName;  // the column's own name
    QString relation;   // its table, or empty for an expression
    short sqlType = 0;  // SQL_* without the null flag
    short subType = 0;  // blob sub type, or character set of text columns
    short scale = 0;
    short length = 0;   // bytes
    bool nullable = true;
};

// Replaces named parameters by "?" and returns their names in order; strings,
// quoted identifiers and comments are left alone.
QString ParseNamedParams(const QString& sql, QStringList& names);

class Statement : public ConnectionClient {
public:
    Statement(Connection* connection, Transaction* transaction);
    ~Statement() override;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Connection* connection() const { return m_connection; }
    Transaction* transaction() const { return m_transaction; }
    void setTransaction(Transaction* transaction);

    // Errors go through the connection's error event; false when it swallowed one.
    bool prepare(const QString& sql, bool namedParams = true);
    void unprepare();
    bool prepared() const { return m_handle != 0; }
    const QString& sql() const { return m_sql; }
    StatementType type() const { return m_type; }

    int paramCount() const { return static_cast<int>(m_params.size()); }
    // The name of each position ("" for "?"), upper-cased as written.
    const QStringList& paramNames() const { return m_paramNames; }
    bool hasParam(const QString& name) const;
    void setParam(int position, const QVariant& value);
    // Sets every occurrence; an unknown name is an error of the caller.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(int position) const { return m_params.at(static_cast<size_t>(position)).value; }
    void clearParams();

    // Runs the statement; a select opens its cursor. Writes in an auto-commit
    // transaction are committed at once.
    bool execute();
    // Next row of an open cursor (or the one row of EXECUTE PROCEDURE); false at the end.
    bool fetch();
    void closeCursor();
    bool cursorOpen() const { return m_cursorOpen; }
    int rowsAffected() const;

    int columnCount() const { return static_cast<int>(m_columns.size()); }
    const ColumnInfo& column(int index) const { return m_columns.at(static_cast<size_t>(index)); }
    // Case-insensitive, by alias; "REL.FIELD" matches relation and field as well. -1 if none.
    int columnIndex(const QString& name) const;
    bool isNull(int column) const;
    // The current row's value; blobs are read when asked for unless `blobsAsIds`.
    QVariant value(int column, bool blobsAsIds = false);

    QByteArray readBlob(const ISC_QUAD& id);
    ISC_QUAD writeBlob(const QByteArray& data);

    void connectionClosing() override;

private:
    struct Param {
        QVariant value;
        short sqlType = 0;
        short subType = 0;
        short scale = 0;
        short length = 0;
    };
    bool describeOutput();
    void bindInput();
    void freeHandle();
    bool fail(const ISC_STATUS* status);

    QPointer<Connection> m_connection; // the connection may go first
    Transaction* m_transaction;
    isc_stmt_handle m_handle = 0;
    QString m_sql;
    bool m_namedParams = true;
    StatementType m_type = StatementType::Unknown;
    QStringList m_paramNames;
    std::vector<Param> m_params;
    std::vector<ColumnInfo> m_columns;

    std::vector<char> m_outSqlda;
    std::vector<QByteArray> m_outBuffers;
    std::vector<short> m_outNulls;
    std::vector<char> m_inSqlda;
    std::vector<QByteArray> m_inBuffers;
    std::vector<short> m_inNulls;
    bool m_cursorOpen = false;
    bool m_singletonPending = false;
};

} // namespace fb

Q_DECLARE_METATYPE(fb::BlobId)
