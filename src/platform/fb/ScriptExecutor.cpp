#include "ScriptExecutor.h"

#include <QRegularExpression>

namespace fb {

namespace {

// isql's own commands: they configure isql and mean nothing to the server.
bool isClientCommand(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("^SET\\s+(AUTODDL|NAMES|SQL\\s+DIALECT|ECHO|BAIL|LIST|STATS|COUNT|PLAN|PLANONLY|"
                       "HEADING|BLOBDISPLAY|WARNINGS|TIME|WIDTH|ROWCOUNT|TERM)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

enum class TransactionCommand { None, Commit, Rollback };

TransactionCommand transactionCommand(const QString& text)
{
    static const QRegularExpression commit(QStringLiteral("^COMMIT(\\s+WORK)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rollback(QStringLiteral("^ROLLBACK(\\s+WORK)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (commit.match(text).hasMatch())
        return TransactionCommand::Commit;
    if (rollback.match(text).hasMatch())
        return TransactionCommand::Rollback;
    return TransactionCommand::None;
}

// Restores the connection's error event when the run ends, however it ends.
class ErrorEventGuard {
public:
    explicit ErrorEventGuard(Connection* c) : m_connection(c), m_saved(c->onError) {}
    ~ErrorEventGuard() { m_connection->onError = m_saved; }
    const std::function<void(const Error&, bool&)>& saved() const { return m_saved; }

private:
    Connection* m_connection;
    std::function<void(const Error&, bool&)> m_saved;
};

} // namespace

Error TranslateErrorPosition(const Error& error, const ScriptStatement& statement)
{
    static const QRegularExpression re(QStringLiteral("line\\s+(\\d+),\\s*(column|char)\\s+(\\d+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList messages;
    for (const QString& line : error.messages()) {
        QString out = line;
        const QRegularExpressionMatch m = re.match(line);
        if (m.hasMatch()) {
            const int l = m.captured(1).toInt();
            const int c = m.captured(3).toInt();
            const int scriptLine = l + statement.line - 1;
            const int scriptColumn = l == 1 ? c + statement.column - 1 : c;
            out = line.left(m.capturedStart(1)) + QString::number(scriptLine) + line.mid(m.capturedEnd(1), m.capturedStart(3) - m.capturedEnd(1))
                + QString::number(scriptColumn) + line.mid(m.capturedEnd(3));
        }
        messages << out;
    }
    return Error(messages, error.errorCodes(), error.sqlCode(), error.sqlMessages(), statement.text);
}

ScriptExecutor::ScriptExecutor(Connection* connection, Transaction* transaction)
    : m_connection(connection), m_transaction(transaction)
{
}

void ScriptExecutor::setSql(const QStringList& lines)
{
    m_lines = lines;
    unprepare();
}

QString ScriptExecutor::text() const
{
    QString joined;
    for (const QString& line : m_lines) {
        joined += line;
        joined += QLatin1String("\r\n");
    }
    return joined;
}

void ScriptExecutor::prepare()
{
    if (m_prepared)
        return;
    m_statements = SplitScript(text());
    m_prepared = true;
}

void ScriptExecutor::unprepare()
{
    m_statements.clear();
    m_prepared = false;
}

bool ScriptExecutor::runStatement(const ScriptStatement& statement)
{
    switch (transactionCommand(statement.text)) {
    case TransactionCommand::Commit:
        return m_transaction->commitRetaining();
    case TransactionCommand::Rollback: {
        // Roll back the work so far and carry on in a fresh transaction.
        if (!m_transaction->rollback())
            return false;
        return m_transaction->start();
    }
    case TransactionCommand::None:
        break;
    }
    Statement st(m_connection, m_transaction);
    if (!st.prepare(statement.text, false))
        return false;
    if (!st.execute())
        return false;
    st.closeCursor();
    return true;
}

bool ScriptExecutor::execute()
{
    prepare();
    m_lastError.reset();
    m_failedIndex = -1;
    if (!m_transaction->inTransaction() && !m_transaction->start())
        return false;

    ErrorEventGuard guard(m_connection);
    const ScriptStatement* current = nullptr;
    // Errors reach the event in script coordinates, so an editor can point at them.
    m_connection->onError = [this, &current, &guard](const Error& error, bool& raise) {
        const Error translated = current ? TranslateErrorPosition(error, *current) : error;
        m_lastError = translated;
        if (guard.saved())
            guard.saved()(translated, raise);
    };
    for (int i = 0; i < m_statements.size(); ++i) {
        const ScriptStatement& statement = m_statements[i];
        if (isClientCommand(statement.text))
            continue;
        current = &statement;
        try {
            if (!runStatement(statement)) {
                m_failedIndex = i;
                return false;
            }
        } catch (const Error&) {
            m_failedIndex = i;
            if (m_lastError)
                throw *m_lastError;
            throw;
        }
    }
    return true;
}

bool ScriptExecutor::executeQuietly()
{
    try {
        return execute();
    } catch (const Error& error) {
        if (!m_lastError)
            m_lastError = error;
        return false;
    }
}

} // namespace fb
