#include "platform/fb/ScriptSplitter.h"

#include <QStringView>

#include <utility>

namespace fb {
namespace {

// Bounds the cost of matching the terminator at every position; an absurdly
// long SET TERM argument is passed through as an ordinary statement instead.
constexpr qsizetype kMaxTerminatorLength = 32;

bool isBlank(QChar c)
{
    // A byte order mark can survive decoding when a script is pasted or read raw.
    return c.isSpace() || c.unicode() == 0xFEFF;
}

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// All skip functions take the position just after the opening delimiter and
// return the position just after the construct, or the end of the text if it
// is never closed.

qsizetype skipLineComment(QStringView s, qsizetype pos)
{
    while (pos < s.size() && s[pos] != u'\n' && s[pos] != u'\r')
        ++pos;
    return pos; // the line break itself is whitespace, not part of the comment
}

qsizetype skipBlockComment(QStringView s, qsizetype pos)
{
    const qsizetype close = s.indexOf(u"*/", pos);
    return close < 0 ? s.size() : close + 2;
}

// '...' and "..." where a doubled quote stands for itself.
qsizetype skipQuoted(QStringView s, qsizetype pos, QChar quote)
{
    while (pos < s.size()) {
        if (s[pos] == quote) {
            if (pos + 1 < s.size() && s[pos + 1] == quote) {
                pos += 2;
                continue;
            }
            return pos + 1;
        }
        ++pos;
    }
    return pos;
}

// Firebird 3 alternative literal q'<d>...<d>' where <d> is any non-blank
// character, or a bracket closed by its partner. Quotes inside are literal.
qsizetype skipAlternativeQuoted(QStringView s, qsizetype pos)
{
    const QChar open = s[pos];
    QChar close = open;
    switch (open.unicode()) {
    case u'(': close = u')'; break;
    case u'[': close = u']'; break;
    case u'{': close = u'}'; break;
    case u'<': close = u'>'; break;
    default: break;
    }
    for (qsizetype i = pos + 1; i + 1 < s.size(); ++i) {
        if (s[i] == close && s[i + 1] == u'\'')
            return i + 2;
    }
    return s.size();
}

bool startsAlternativeQuoted(QStringView s, qsizetype pos)
{
    const QChar c = s[pos];
    return (c == u'q' || c == u'Q') && pos + 2 < s.size() && s[pos + 1] == u'\''
        && !isBlank(s[pos + 2]) && (pos == 0 || !isIdentifierChar(s[pos - 1]));
}

struct SetTerm {
    enum { None, Ok, Bad } kind = None;
    QString terminator;  // Ok: the new terminator
    QString error;       // Bad: what is wrong, without a position
    qsizetype at = 0;    // Bad: offset in the statement the error points at
};

// Recognises "SET TERM <new>" (TERM may be spelled up to TERMINATOR, as isql
// allows) in a statement already stripped of its terminator and of leading
// and trailing whitespace. A terminator that is missing, too long, or starts a
// comment or a string would swallow the statements after it: that is an error,
// and so is anything but comments after the terminator.
SetTerm parseSetTerm(QStringView t)
{
    SetTerm result;
    if (t.isEmpty() || (t[0] != u's' && t[0] != u'S'))
        return result;

    qsizetype i = 0;
    const auto word = [&] {
        const qsizetype begin = i;
        while (i < t.size() && t[i].isLetter())
            ++i;
        return t.mid(begin, i - begin);
    };
    const auto blanks = [&] {
        const qsizetype begin = i;
        while (i < t.size() && isBlank(t[i]))
            ++i;
        return i > begin;
    };

    if (word().compare(u"SET", Qt::CaseInsensitive) != 0 || !blanks())
        return result;
    const QStringView keyword = word();
    if (keyword.size() < 4 || !QStringView(u"TERMINATOR").startsWith(keyword, Qt::CaseInsensitive)
        || (i < t.size() && !isBlank(t[i])))
        return result;
    blanks();

    result.kind = SetTerm::Bad;
    result.at = i;
    const qsizetype begin = i;
    while (i < t.size() && !isBlank(t[i]))
        ++i;
    const QStringView terminator = t.mid(begin, i - begin);
    if (terminator.isEmpty()) {
        result.error = QStringLiteral("SET TERM needs a terminator");
        return result;
    }
    if (terminator.startsWith(u"--") || terminator.startsWith(u"/*") || terminator[0] == u'\''
        || terminator[0] == u'"' || (terminator.size() > 1 && (terminator[0] == u'q' || terminator[0] == u'Q')
                                     && terminator[1] == u'\'')) {
        result.error = QStringLiteral("A terminator must not start a comment or a string");
        return result;
    }
    if (terminator.size() > kMaxTerminatorLength) {
        result.error = QStringLiteral("The terminator is longer than %1 characters").arg(kMaxTerminatorLength);
        return result;
    }

    // Only whitespace and comments may follow the argument.
    for (blanks(); i < t.size(); blanks()) {
        if (t.mid(i).startsWith(u"--")) {
            i = skipLineComment(t, i + 2);
        } else if (t.mid(i).startsWith(u"/*")) {
            i = skipBlockComment(t, i + 2);
        } else {
            result.error = QStringLiteral("Expected end of statement");
            result.at = i;
            return result;
        }
    }
    result.kind = SetTerm::Ok;
    result.terminator = terminator.toString();
    return result;
}

// Turns offsets into line/column. Queries come in increasing order, so the
// whole script is walked once.
class LineCounter {
public:
    explicit LineCounter(QStringView s) : m_s(s) {}

    std::pair<int, int> at(qsizetype target)
    {
        for (; m_pos < target; ++m_pos) {
            const QChar c = m_s[m_pos];
            if (c == u'\r' || c == u'\n') {
                // The LF of a CRLF pair does not start another line.
                if (!(c == u'\n' && m_pos > 0 && m_s[m_pos - 1] == u'\r'))
                    ++m_line;
                m_lineStart = m_pos + 1;
            }
        }
        return {m_line, int(target - m_lineStart + 1)};
    }

private:
    QStringView m_s;
    qsizetype m_pos = 0;
    qsizetype m_lineStart = 0;
    int m_line = 1;
};

} // namespace

QList<ScriptStatement> SplitScript(const QString& script)
{
    const QStringView s(script);
    const qsizetype n = s.size();
    QList<ScriptStatement> statements;
    LineCounter lines(s);
    QString terminator = QStringLiteral(";");

    // The current statement spans [first, end): from its first token to the
    // end of its last token or comment. first < 0 while nothing but
    // whitespace and comments has been seen.
    qsizetype first = -1;
    qsizetype end = -1;

    const auto finishStatement = [&] {
        if (first < 0)
            return;
        qsizetype last = end;
        while (last > first && isBlank(s[last - 1]))
            last--; // an unterminated comment or string may end in blanks
        const qsizetype start = std::exchange(first, -1);
        const QStringView text = s.mid(start, last - start);
        SetTerm setTerm = parseSetTerm(text);
        if (setTerm.kind == SetTerm::Ok) {
            terminator = std::move(setTerm.terminator);
            return;
        }
        const auto [line, column] = lines.at(start);
        ScriptStatement statement{text.toString(), line, column, int(start), QString()};
        if (setTerm.kind == SetTerm::Bad) {
            // Where the error is: count the lines inside the statement itself.
            int l = line;
            int c = column;
            for (qsizetype k = 0; k < setTerm.at; ++k) {
                const QChar ch = text[k];
                if (ch == u'\r' || ch == u'\n') {
                    if (!(ch == u'\n' && k > 0 && text[k - 1] == u'\r'))
                        ++l;
                    c = 1;
                } else {
                    ++c;
                }
            }
            statement.error = QStringLiteral("%1 - line %2, column %3").arg(setTerm.error).arg(l).arg(c);
        }
        statements.append(std::move(statement));
    };

    qsizetype pos = 0;
    while (pos < n) {
        const QChar c = s[pos];
        const QChar next = pos + 1 < n ? s[pos + 1] : QChar();
        qsizetype after;
        bool isToken = true;

        // Comments and quotes win over the terminator, so a terminator
        // inside them never ends the statement.
        if (c == u'-' && next == u'-') {
            after = skipLineComment(s, pos + 2);
            isToken = false;
        } else if (c == u'/' && next == u'*') {
            after = skipBlockComment(s, pos + 2);
            isToken = false;
        } else if (c == u'\'' || c == u'"') {
            after = skipQuoted(s, pos + 1, c);
        } else if (startsAlternativeQuoted(s, pos)) {
            after = skipAlternativeQuoted(s, pos + 2);
        } else if (c == terminator[0] && s.mid(pos).startsWith(terminator)) {
            // SET TERM may replace the terminator, so step over the old one first.
            pos += terminator.size();
            finishStatement();
            continue;
        } else if (isBlank(c)) {
            ++pos;
            continue;
        } else {
            after = pos + 1;
        }

        if (isToken && first < 0)
            first = pos;
        end = after;
        pos = after;
    }
    finishStatement();
    return statements;
}

} // namespace fb

void SplitLineBreaks(QStringList& lines)
{
    QStringList split;
    for (const QString& entry : std::as_const(lines)) {
        qsizetype start = 0;
        for (qsizetype i = 0; i < entry.size(); ++i) {
            if (entry[i] == QLatin1Char('\r') || entry[i] == QLatin1Char('\n')) {
                split << entry.mid(start, i - start);
                if (entry[i] == QLatin1Char('\r') && i + 1 < entry.size() && entry[i + 1] == QLatin1Char('\n'))
                    ++i;
                start = i + 1;
            }
        }
        // A break at the very end adds no empty line; an empty entry is one empty line.
        if (start < entry.size() || start == 0)
            split << entry.mid(start);
    }
    lines = split;
}
