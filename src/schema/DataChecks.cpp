/*
 * Builds the SQL for each kind of data check and runs the checks against a database. Where,
 * Duplicates and Orphans each give a COUNT query plus, when the rows can be named, a query for up
 * to five of their keys. Converting gives one EXECUTE BLOCK that returns the count and the keys
 * together. RunDataChecks runs every check in one snapshot transaction and keeps going past a
 * failing query. It returns only the checks that counted rows or failed, and it rolls the snapshot
 * back at the end. The second overload opens a read-only UTF8 connection for the run and closes it
 * afterwards.
 */
#include "DataChecks.h"

#include "platform/fb/FbConnection.h"
#include "platform/fb/FbError.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/FbTransaction.h"
#include "platform/fb/SqlNames.h"

namespace ddl {

using fb::QuoteName;

// The error, when set, replaces the count line. The key list is added only when rows were named
// and the check has a key label. So a table without a primary key never shows keys, e.g. "STEP: 3
// rows are longer".
QString DataFinding::text() const
{
    if (!error.isEmpty())
        return QStringLiteral("%1: the rows could not be checked: %2").arg(check.step, error);
    // %3 and %4 come from the two-argument arg, after %1 and %2 have been filled by the two
    // one-argument calls.
    QString line = QStringLiteral("%1: %2 %3 %4").arg(check.step).arg(rows).arg(check.counted, check.finding);
    if (!keys.isEmpty() && !check.keys.isEmpty())
        line += QStringLiteral(" (%1 %2)").arg(check.keys, keys);
    return line;
}

namespace datachecks {

namespace {

// Returns the columns of the first primary-key constraint, or an empty list. An empty list makes
// Where leave out its keys query and makes Converting collect NULL keys.
QStringList PrimaryKey(const Table& t)
{
    for (const Constraint& c : t.constraints)
        if (c.type == ConstraintType::PrimaryKey)
            return c.columns;
    return {};
}

// The text of a row's key, its columns joined by '/'.
QString KeyText(const QStringList& columns)
{
    // Each part is cast to text and a NULL becomes '<null>', so one NULL column cannot turn the
    // whole concatenation NULL. For columns CODE and N, a row gives a key such as "A7/3".
    QStringList parts;
    for (const QString& c : columns)
        parts << QStringLiteral("COALESCE(CAST(%1 AS VARCHAR(100)), '<null>')").arg(QuoteName(c));
    return parts.join(QStringLiteral(" || '/' || "));
}

// Called with "/" for the key label shown to the user and with ", " for the GROUP BY and ORDER BY
// lists.
QString Names(const QStringList& columns, const QString& separator)
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QuoteName(c);
    return quoted.join(separator);
}

// Gives a conjunction such as A IS NOT NULL AND B IS NOT NULL.
QString NotNull(const QStringList& columns)
{
    QStringList parts;
    for (const QString& c : columns)
        parts << QuoteName(c) + QStringLiteral(" IS NOT NULL");
    return parts.join(QStringLiteral(" AND "));
}

} // namespace

// The aggregate fills step, finding, keys label, query, keysQuery and counted, in that order. The
// keys query orders by the primary key, so repeated runs name the same five rows.
DataCheck Where(const Table& old, const QString& step, const QString& finding, const QString& condition)
{
    const QStringList key = PrimaryKey(old);
    const QString table = QuoteName(old.name);
    DataCheck check{step, finding, Names(key, QStringLiteral("/")), {}, {}, QStringLiteral("rows")};
    check.query = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, condition);
    // Without a primary key the keys query stays empty, so RunDataChecks reports only the count.
    if (!key.isEmpty())
        check.keysQuery = QStringLiteral("SELECT FIRST 5 %1 FROM %2 WHERE %3 ORDER BY %4")
                              .arg(KeyText(key), table, condition, Names(key, QStringLiteral(", ")));
    return check;
}

// The block casts each non-NULL value by assigning the expression to V, which is declared as the
// target type. WHEN ANY catches that row's error, counts it and appends its key while fewer than
// six have been counted. The single row (N, KEYS) is read as columns 0 and 1, and keysQuery stays
// empty. QString::arg fills every occurrence of %1 and %2.
DataCheck Converting(const Table& old, const QString& column, const QString& step, const QString& expression,
                     const QString& targetType)
{
    const QStringList key = PrimaryKey(old);
    DataCheck check{step, QStringLiteral("hold values that do not convert"), Names(key, QStringLiteral("/")), {}, {},
                    QStringLiteral("rows")};
    // The engine's own conversion decides, row by row; a failure is counted, not raised.
    check.query = QStringLiteral("EXECUTE BLOCK RETURNS (N BIGINT, KEYS VARCHAR(1000)) AS\n"
                                 "    DECLARE X TYPE OF COLUMN %1.%2;\n"
                                 "    DECLARE V %3;\n"
                                 "    DECLARE K VARCHAR(1000);\n"
                                 "BEGIN\n"
                                 "    N = 0;\n"
                                 "    KEYS = '';\n"
                                 "    FOR SELECT %4, %2 FROM %1 WHERE %2 IS NOT NULL INTO :K, :X DO\n"
                                 "    BEGIN\n"
                                 "        V = %5;\n"
                                 "        WHEN ANY DO\n"
                                 "        BEGIN\n"
                                 "            N = N + 1;\n"
                                 "            IF (N <= 5 AND K IS NOT NULL) THEN\n"
                                 "            BEGIN\n"
                                 "                IF (KEYS = '') THEN KEYS = K;\n"
                                 "                ELSE KEYS = KEYS || ', ' || K;\n"
                                 "            END\n"
                                 "        END\n"
                                 "    END\n"
                                 "    SUSPEND;\n"
                                 "END")
                      .arg(QuoteName(old.name), QuoteName(column), targetType,
                           key.isEmpty() ? QStringLiteral("CAST(NULL AS VARCHAR(1))") : KeyText(key), expression);
    return check;
}

// Groups the non-NULL tuples and keeps those seen more than once. The count therefore counts
// values, not rows: CODE values A, A, B, B, B, C give 2. Rows with a NULL in any of the columns
// are never counted as duplicates.
DataCheck Duplicates(const Table& old, const QString& step, const QStringList& columns)
{
    DataCheck check{step, QStringLiteral("are there more than once"), Names(columns, QStringLiteral("/")), {}, {},
                    QStringLiteral("values")};
    const QString groups = QStringLiteral("SELECT %1 AS K FROM %2 WHERE %3 GROUP BY %4 HAVING COUNT(*) > 1")
                               .arg(KeyText(columns), QuoteName(old.name), NotNull(columns), Names(columns, QStringLiteral(", ")));
    check.query = QStringLiteral("SELECT COUNT(*) FROM (%1) D").arg(groups);
    check.keysQuery = QStringLiteral("SELECT FIRST 5 K FROM (%1) D ORDER BY K").arg(groups);
    return check;
}

// The columns are paired with parentColumns up to the shorter list. The outer table is referenced
// by its own name and the parent through the alias Q.
DataCheck Orphans(const Table& old, const QString& step, const QStringList& columns, const QString& parent,
                  const QStringList& parentColumns, bool parentExists)
{
    QString condition = NotNull(columns);
    // When the parent does not exist yet, every row with all columns non-NULL counts.
    if (parentExists) {
        QStringList match;
        for (qsizetype i = 0; i < columns.size() && i < parentColumns.size(); ++i)
            match << QStringLiteral("Q.%1 = %2.%3").arg(QuoteName(parentColumns[i]), QuoteName(old.name), QuoteName(columns[i]));
        condition += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 Q WHERE %2)")
                         .arg(QuoteName(parent), match.join(QStringLiteral(" AND ")));
    }
    return Where(old, step, QStringLiteral("refer to no row of %1").arg(QuoteName(parent)), condition);
}

} // namespace datachecks

// The snapshot makes every check see the same state of the data. Each check's fb::Error is stored
// on its finding and the loop moves on to the next check.
QList<DataFinding> RunDataChecks(fb::Connection& connection, const QList<DataCheck>& checks)
{
    QList<DataFinding> findings;
    fb::Transaction snapshot(&connection);
    snapshot.setIsolation(fb::Transaction::Isolation::Snapshot);
    snapshot.start();
    for (const DataCheck& check : checks) {
        DataFinding finding;
        finding.check = check;
        try {
            fb::Statement st(&connection, &snapshot);
            st.prepare(check.query, false);
            st.execute();
            if (st.fetch()) {
                // A NULL count is read as 0. A second column carries the keys that Converting's
                // block collected.
                finding.rows = st.isNull(0) ? 0 : st.value(0).toLongLong();
                if (st.columnCount() > 1 && !st.isNull(1))
                    finding.keys = st.value(1).toString();
            }
            // The cursor is closed before the keys query runs on the same transaction.
            st.closeCursor();
            // Keys fetched here replace any keys read from column 1.
            if (finding.rows > 0 && !check.keysQuery.isEmpty()) {
                fb::Statement keys(&connection, &snapshot);
                keys.prepare(check.keysQuery, false);
                keys.execute();
                QStringList found;
                while (keys.fetch())
                    found << keys.value(0).toString();
                keys.closeCursor();
                finding.keys = found.join(QStringLiteral(", "));
            }
        } catch (const fb::Error& e) {
            finding.error = e.text();
        }
        // Checks that found nothing and did not fail are dropped.
        if (finding.rows > 0 || !finding.error.isEmpty())
            findings << finding;
    }
    // Nothing was written, so rolling back only ends the snapshot.
    snapshot.rollback();
    return findings;
}

// If the attach fails, the fb::Error from connect propagates out of this function.
QList<DataFinding> RunDataChecks(const QString& database, const QString& user, const QString& password,
                                 const QList<DataCheck>& checks)
{
    fb::Connection connection;
    connection.setDatabaseName(database);
    connection.setParam(fb::Connection::UserNameParam, user);
    connection.setParam(fb::Connection::PasswordParam, password);
    connection.setReadOnly(true);
    connection.setCharacterSet(QByteArrayLiteral("UTF8"));
    connection.connect();
    const QList<DataFinding> findings = RunDataChecks(connection, checks);
    connection.disconnect();
    return findings;
}

} // namespace ddl
