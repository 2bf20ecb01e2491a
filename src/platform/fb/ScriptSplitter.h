#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace fb {

struct ScriptStatement {
    QString text;   // the statement without its terminator, leading/trailing whitespace trimmed
    int line = 1;   // 1-based line in the whole script where the statement text starts
    int column = 1; // 1-based column of that start (UTF-16 code units, a tab counts as one)
    int offset = 0; // 0-based character offset of that start in the script
    // Set when the splitter itself refuses the statement (a SET TERM it cannot
    // use): why, with the script position. Such a statement must not run.
    QString error;
};

// Splits a multi-statement SQL text the way isql does: statements end at the
// current terminator (initially ";"), SET TERM changes it and is consumed (a
// SET TERM with an unusable terminator is kept, with its error), and
// terminators inside strings, quoted identifiers and comments are ignored.
// Leading comments are not part of a statement (its position points at its
// first token); comments after that are kept. Statements made only of
// whitespace and comments are dropped. Never throws; linear in the input size.
QList<ScriptStatement> SplitScript(const QString& script);

} // namespace fb

// Every entry becomes as many entries as it has lines (CR LF, CR or LF); a break at
// the end of an entry adds no empty line.
void SplitLineBreaks(QStringList& lines);
