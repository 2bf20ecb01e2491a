#pragma once
// Looks at a statement's text before it is sent: what it would do that a
// read-only transaction or a rollback cannot stop, and whether the server could
// parse it at all without harm. Strings, quoted names and comments are skipped,
// so words inside them count for nothing. Linear in the length of the text.

#include <QString>
#include <QStringView>

namespace fb {

// Deeper nesting makes the server's parser grow roughly with the square of the
// depth; in the embedded engine that memory is the program's own.
constexpr int kMaxStatementNesting = 1000;

enum class TransactionControl {
    None,
    Commit,             // COMMIT [WORK] [RETAIN ...]
    Rollback,           // ROLLBACK [WORK] [RETAIN]
    Savepoint,          // SAVEPOINT, RELEASE SAVEPOINT, ROLLBACK TO SAVEPOINT
    SetTransaction,     // SET TRANSACTION
};

struct StatementTraits {
    int maxNesting = 0;       // deepest nesting of parentheses
    qsizetype deepAt = -1;    // offset where the nesting first passes kMaxStatementNesting
    qsizetype nulAt = -1;     // offset of the first NUL character
    bool metadata = false;    // DDL, rights, users, comments
    bool setsSequence = false;   // SET GENERATOR, ALTER SEQUENCE / GENERATOR
    bool stepsSequence = false;  // GEN_ID with a step that is not 0, NEXT VALUE FOR
    bool autonomous = false;     // IN / WITH AUTONOMOUS TRANSACTION: commits on its own
    bool dynamicSql = false;     // EXECUTE STATEMENT: text we cannot look into
    TransactionControl control = TransactionControl::None;
    QString leadingWords;        // the first two words, upper-cased ("SET GENERATOR")
};

StatementTraits InspectStatement(QStringView text);

} // namespace fb
