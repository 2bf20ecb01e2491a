#pragma once
// Runs a multi-statement SQL text statement by statement in the caller's
// transaction, the way isql would: SET TERM, comments and strings are honoured,
// isql's own SET commands are skipped, COMMIT and ROLLBACK end the work so far and
// go on in the same transaction. The first failing statement ends the run.
// Before anything is sent, every statement is looked at: one the server would
// misread (a NUL, an unusable SET TERM, absurd nesting) or one the transaction
// could not hold back (on a read-only connection, or in a check) refuses the
// script.

#include "FbStatement.h"
#include "ScriptSplitter.h"

#include <QStringList>
#include <optional>

namespace fb {

class ScriptExecutor {
public:
    ScriptExecutor(Connection* connection, Transaction* transaction);

    Connection* connection() const { return m_connection; }
    Transaction* transaction() const { return m_transaction; }

    // The script as lines; joined with CR LF it is the text that runs.
    void setSql(const QStringList& lines);
    const QStringList& sql() const { return m_lines; }
    QString text() const;

    // A check: COMMIT and ROLLBACK in the script do not end the transaction (a
    // ROLLBACK goes back to where the run began), and statements whose effect
    // no rollback undoes (setting a sequence, autonomous transactions) refuse
    // the script. The caller rolls the transaction back afterwards.
    void setCheckOnly(bool on) { m_checkOnly = on; }
    bool checkOnly() const { return m_checkOnly; }

    // Split into statements; done by execute() when needed.
    void prepare();
    void unprepare();
    bool prepared() const { return m_prepared; }
    const QList<ScriptStatement>& statements() const { return m_statements; }

    // Runs every statement. An error first goes to the connection's error event with
    // its position translated to the whole script ("line 3, column 7"); when the
    // event swallows it the run stops and answers false, otherwise it is thrown.
    bool execute();
    // The same, but never throws: a database error is kept in lastError().
    bool executeQuietly();

    const std::optional<Error>& lastError() const { return m_lastError; }
    // Index of the statement that failed, -1 when none did.
    int failedStatement() const { return m_failedIndex; }

private:
    bool runStatement(const ScriptStatement& statement);
    // Why the statement must not be sent, or an empty string.
    QString refusal(const ScriptStatement& statement) const;

    Connection* m_connection;
    Transaction* m_transaction;
    QStringList m_lines;
    QList<ScriptStatement> m_statements;
    bool m_prepared = false;
    bool m_checkOnly = false;
    std::optional<Error> m_lastError;
    int m_failedIndex = -1;
};

// Rewrites "line L, column C" in an error's message lines from statement-relative
// to script-relative, given where the statement starts in the script.
Error TranslateErrorPosition(const Error& error, const ScriptStatement& statement);

} // namespace fb
