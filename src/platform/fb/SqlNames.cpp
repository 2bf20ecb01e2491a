/*
 * Decides how a name or a text value is written into a generated statement. One lazily built set
 * of reserved words backs IsReservedWord, ReservedWords and NeedsQuotes. QuoteName quotes only
 * what NeedsQuotes flags. QuoteTextLiteral doubles single quotes and adds the _UTF8 introducer
 * when any character lies beyond ASCII.
 */
#include "SqlNames.h"

#include <QSet>

namespace fb {

namespace {

// Every word Firebird 3.0 refuses as a column name unless quoted (checked against the
// engine, one CREATE TABLE per word).
const QSet<QString>& ReservedSet()
{
    // Built once, on the first call of any function here; initialisation of a function-local
    // static runs only once even with concurrent callers.
    static const QSet<QString> words = [] {
        const char* const list[] = {
            "ADD", "ADMIN", "ALL", "ALTER", "AND", "ANY", "AS", "AT", "AVG", "BEGIN", "BETWEEN", "BIGINT",
            "BIT_LENGTH", "BLOB", "BOOLEAN", "BOTH", "BY", "CASE", "CAST", "CHAR", "CHAR_LENGTH", "CHARACTER",
            "CHARACTER_LENGTH", "CHECK", "CLOSE", "COLLATE", "COLUMN", "COMMIT", "CONNECT", "CONSTRAINT", "CORR",
            "COUNT", "COVAR_POP", "COVAR_SAMP", "CREATE", "CROSS", "CURRENT", "CURRENT_CONNECTION", "CURRENT_DATE",
            "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_TRANSACTION", "CURRENT_USER", "CURSOR",
            "DATE", "DAY", "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DELETE", "DELETING", "DETERMINISTIC",
            "DISCONNECT", "DISTINCT", "DOUBLE", "DROP", "ELSE", "END", "ESCAPE", "EXECUTE", "EXISTS", "EXTERNAL",
            "EXTRACT", "FALSE", "FETCH", "FILTER", "FLOAT", "FOR", "FOREIGN", "FROM", "FULL", "FUNCTION", "GDSCODE",
            "GLOBAL", "GRANT", "GROUP", "HAVING", "HOUR", "IN", "INDEX", "INNER", "INSENSITIVE", "INSERT",
            "INSERTING", "INT", "INTEGER", "INTO", "IS", "JOIN", "LEADING", "LEFT", "LIKE", "LONG", "LOWER", "MAX",
            "MERGE", "MIN", "MINUTE", "MONTH", "NATIONAL", "NATURAL", "NCHAR", "NO", "NOT", "NULL", "NUMERIC",
            "OCTET_LENGTH", "OF", "OFFSET", "ON", "ONLY", "OPEN", "OR", "ORDER", "OUTER", "OVER", "PARAMETER", "PLAN",
            "POSITION", "POST_EVENT", "PRECISION", "PRIMARY", "PROCEDURE", "RDB$DB_KEY", "RDB$RECORD_VERSION", "REAL",
            "RECORD_VERSION", "RECREATE", "RECURSIVE", "REFERENCES", "REGR_AVGX", "REGR_AVGY", "REGR_COUNT",
            "REGR_INTERCEPT", "REGR_R2", "REGR_SLOPE", "REGR_SXX", "REGR_SXY", "REGR_SYY", "RELEASE", "RETURN",
            "RETURNING_VALUES", "RETURNS", "REVOKE", "RIGHT", "ROLLBACK", "ROW", "ROW_COUNT", "ROWS", "SAVEPOINT",
            "SCROLL", "SECOND", "SELECT", "SENSITIVE", "SET", "SIMILAR", "SMALLINT", "SOME", "SQLCODE", "SQLSTATE",
            "START", "STDDEV_POP", "STDDEV_SAMP", "SUM", "TABLE", "THEN", "TIME", "TIMESTAMP", "TO", "TRAILING",
            "TRIGGER", "TRIM", "TRUE", "UNION", "UNIQUE", "UNKNOWN", "UPDATE", "UPDATING", "UPPER", "USER", "USING",
            "VALUE", "VALUES", "VAR_POP", "VAR_SAMP", "VARCHAR", "VARIABLE", "VARYING", "VIEW", "WHEN", "WHERE",
            "WHILE", "WITH", "YEAR"};
        QSet<QString> set;
        for (const char* w : list)
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words;
}

// Only upper-case ASCII counts as plain: "Name" fails on 'a', "A1_$" passes, and "1A", "_A" and
// "$A" fail because the first character must be A-Z.
bool IsPlainIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        const bool other = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('$');
        // A letter passes at any position; a digit, _ or $ passes only after the first character.
        if (!letter && (i == 0 || !other))
            return false;
    }
    return true;
}

} // namespace

QStringList ReservedWords()
{
    // QSet iterates in no defined order, so the list is sorted to give the alphabetical order
    // callers get.
    QStringList words(ReservedSet().begin(), ReservedSet().end());
    words.sort();
    return words;
}

// Upper-cased first, so "position" and "Position" count as reserved just like "POSITION".
bool IsReservedWord(const QString& word) { return ReservedSet().contains(word.toUpper()); }

bool NeedsQuotes(const QString& name)
{
    // No upper-casing here: a name with any lower-case letter already fails IsPlainIdentifier, so
    // only an exact upper-case reserved word is left to catch. An empty name never needs quotes,
    // so QuoteName returns it unchanged.
    return !name.isEmpty() && (!IsPlainIdentifier(name) || ReservedSet().contains(name));
}

QString QuoteName(const QString& name)
{
    if (!NeedsQuotes(name))
        return name;
    QString quoted = name;
    // Example: a"b becomes "a""b" once wrapped.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString QuoteTextLiteral(const QString& value)
{
    // Quotes are doubled before the outer pair is added, so O'Brien becomes 'O''Brien'.
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    quoted = QLatin1Char('\'') + quoted + QLatin1Char('\'');
    // The scan stops at the first character above 0x7F; text made only of ASCII comes back without
    // the introducer.
    for (const QChar c : value)
        if (c.unicode() > 0x7f)
            return QStringLiteral("_UTF8 ") + quoted;
    return quoted;
}

QString IsqlCharsetComment() { return QStringLiteral("-- UTF-8 text: run with isql-fb -ch UTF8"); }

} // namespace fb
