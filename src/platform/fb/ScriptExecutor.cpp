#include "ScriptExecutor.h"

#include "StatementGuard.h"

#include <QRegularExpression>

#include <algorithm>

namespace fb {

namespace {

// isql's own commands: they configure isql and mean nothing to the server.
// (SET TERM never gets here: the splitter consumes it or marks it as an error.)
bool isClientCommand(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("^SET\\s+(AUTODDL|NAMES|SQL\\s+DIALECT|ECHO|BAIL|LIST|STATS|COUNT|PLAN|PLANONLY|"
                       "HEADING|BLOBDISPLAY|WARNINGS|TIME|WIDTH|ROWCOUNT)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

// A check marks where the run began, so a ROLLBACK in the script can go back
// there without ending the transaction.
const QString kCheckSavepoint = QStringLiteral("RELVANE$CHECK");

// "line L, column C" in the script of an offset inside a statement's text.
QString scriptPosition(const ScriptStatement& statement, qsizetype offset)
{
    int line = statement.line;
    int column = statement.column;
    const QString& t = statement.text;
    for (qsizetype k = 0; k < offset && k < t.size(); ++k) {
        const QChar c = t[k];
        if (c == u'\r' || c == u'\n') {
            if (!(c == u'\n' && k > 0 && t[k - 1] == u'\r'))
                ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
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
    static const QRegularExpression re(
        QStringLiteral("(\\s*-\\s*)?\\bline\\s+(-?\\d+),\\s*(column|char)\\s+(-?\\d+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = statement.text.split(breaks);
    QStringList messages;
    for (const QString& line : error.messages()) {
        QString out = line;
        const QRegularExpressionMatch m = re.match(line);
        if (m.hasMatch()) {
            bool lineOk = false;
            bool columnOk = false;
            const qlonglong l = m.captured(2).toLongLong(&lineOk);
            const qlonglong c = m.captured(4).toLongLong(&columnOk);
            // An unterminated literal makes the server report garbage (huge or
            // negative numbers, lines the statement does not have): such a
            // position is left out; the message stays.
            bool valid = lineOk && columnOk && l >= 1 && l <= lines.size() && c >= 1;
            if (valid) {
                const QString& text = lines[static_cast<qsizetype>(l - 1)];
                valid = c <= std::max(text.size(), text.toUtf8().size()) + 1;
            }
            if (!valid) {
                out = line.left(m.capturedStart(0)) + line.mid(m.capturedEnd(0));
            } else {
                const qlonglong scriptLine = l + statement.line - 1;
                const qlonglong scriptColumn = l == 1 ? c + statement.column - 1 : c;
                out = line.left(m.capturedStart(2)) + QString::number(scriptLine)
                    + line.mid(m.capturedEnd(2), m.capturedStart(4) - m.capturedEnd(2)) + QString::number(scriptColumn)
                    + line.mid(m.capturedEnd(4));
            }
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

QString ScriptExecutor::refusal(const ScriptStatement& statement) const
{
    if (!statement.error.isEmpty())
        return statement.error;
    const StatementTraits traits = InspectStatement(statement.text);
    if (traits.nulAt >= 0)
        return QStringLiteral("The statement holds a NUL character - %1").arg(scriptPosition(statement, traits.nulAt));
    if (traits.deepAt >= 0)
        return QStringLiteral("The statement is nested more than %1 levels deep - %2")
            .arg(kMaxStatementNesting)
            .arg(scriptPosition(statement, traits.deepAt));
    if (traits.control == TransactionControl::SetTransaction)
        return QStringLiteral("A script runs in one transaction: SET TRANSACTION is not allowed - %1")
            .arg(scriptPosition(statement, 0));
    // A read-only transaction stops writes to tables, but sequences move outside
    // any transaction, and some DDL reaches the server before the transaction does.
    if (m_connection->readOnly()) {
        QString what;
        if (traits.metadata || traits.setsSequence)
            what = traits.leadingWords;
        else if (traits.stepsSequence)
            what = QStringLiteral("GEN_ID / NEXT VALUE FOR");
        else if (traits.dynamicSql)
            what = QStringLiteral("EXECUTE STATEMENT");
        if (!what.isEmpty())
            return QStringLiteral("A read-only user cannot change metadata or sequences: %1 - %2")
                .arg(what, scriptPosition(statement, 0));
    }
    if (m_checkOnly && (traits.setsSequence || traits.autonomous))
        return QStringLiteral("A check cannot undo %1 - %2")
            .arg(traits.autonomous ? QStringLiteral("an autonomous transaction") : traits.leadingWords,
                 scriptPosition(statement, 0));
    // A sequence steps outside every transaction: a checked statement that steps one
    // would change it for good. In a definition (a trigger or procedure body) it only
    // stands written, so that is checked as usual.
    if (m_checkOnly && traits.stepsSequence && !traits.metadata)
        return QStringLiteral("A check cannot undo GEN_ID / NEXT VALUE FOR - %1").arg(scriptPosition(statement, 0));
    return {};
}

bool ScriptExecutor::runStatement(const ScriptStatement& statement)
{
    const StatementTraits traits = InspectStatement(statement.text);
    switch (traits.control) {
    case TransactionControl::Commit:
        // A check keeps everything in its one transaction, to be rolled back.
        return m_checkOnly ? true : m_transaction->commitRetaining();
    case TransactionControl::Rollback: {
        if (m_checkOnly) {
            Statement back(m_connection, m_transaction);
            if (!back.prepare(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kCheckSavepoint, false) || !back.execute())
                return false;
            Statement mark(m_connection, m_transaction);
            return mark.prepare(QStringLiteral("SAVEPOINT ") + kCheckSavepoint, false) && mark.execute();
        }
        // Roll back the work so far and carry on in a fresh transaction.
        if (!m_transaction->rollback())
            return false;
        return m_transaction->start();
    }
    default:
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
    // Nothing is sent while any statement is refused.
    for (int i = 0; i < m_statements.size(); ++i) {
        const ScriptStatement& statement = m_statements[i];
        if (statement.error.isEmpty() && isClientCommand(statement.text))
            continue;
        const QString why = refusal(statement);
        if (why.isEmpty())
            continue;
        m_failedIndex = i;
        // Already in script coordinates.
        m_connection->raiseError(Error(QStringList{why}, {}, 0, {}, statement.text));
        return false;
    }
    if (m_checkOnly) {
        current = nullptr;
        Statement mark(m_connection, m_transaction);
        if (!mark.prepare(QStringLiteral("SAVEPOINT ") + kCheckSavepoint, false) || !mark.execute())
            return false;
    }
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
