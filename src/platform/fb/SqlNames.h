#pragma once
// Names in generated statements. Firebird folds an unquoted name to upper case and
// refuses its reserved words as names, so a name is written as it stands only when
// it reads back as itself; any other name is quoted.

#include <QString>
#include <QStringList>

namespace fb {

// True for the words Firebird 3 refuses as unquoted names (COLUMN, NO, POSITION, ...).
bool IsReservedWord(const QString& word);
// All of them, in alphabetical order.
QStringList ReservedWords();
// True when a name (not empty) must be quoted to name the object it names: not an upper-case
// identifier (A-Z first, then A-Z, 0-9, _ or $), or a reserved word.
bool NeedsQuotes(const QString& name);
// The name as a statement must write it: unchanged, or in double quotes with inner
// double quotes doubled.
QString QuoteName(const QString& name);
// A string literal whose meaning does not hang on the connection's character set:
// plain quotes for ASCII text, with the _UTF8 introducer for anything beyond (isql
// connects in NONE unless told otherwise, and NONE stores such text as '?').
QString QuoteTextLiteral(const QString& value);

// The first line of a script written for isql: the character set to run it in. The
// scripts are UTF-8 text, and the texts of views, routines and triggers cannot carry an
// introducer, so isql must read them as UTF8.
QString IsqlCharsetComment();

} // namespace fb
