/*
 * Inspects the text of a single statement for what a caller must know before sending it: where a
 * NUL sits, how deep parentheses nest, its first words, and whether it is DDL, transaction
 * control, a sequence change, an autonomous transaction or EXECUTE STATEMENT. tokenize turns the
 * text into words, numbers, quoted identifiers and one-character punctuation, each tagged with its
 * parenthesis depth, while skipping comments and q'...' literals. InspectStatement classifies the
 * statement by its first word tokens and then scans every word token for patterns. genIdSteps
 * relies on those depths to find the step argument of a GEN_ID call.
 */
#include "StatementGuard.h"

#include <vector>

namespace fb {

namespace {

enum class Kind { Word, Number, Quoted, Punct };

// The text is a view into the inspected string, so tokens are only used while that string lives.
struct Token {
    Kind kind;
    QStringView text;
    int depth; // parentheses open before this token
};

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Matches only Word tokens, case-insensitively; a quoted identifier such as "COMMIT" never matches
// a keyword.
bool is(const Token& t, const char16_t* word)
{
    return t.kind == Kind::Word && t.text.compare(QStringView(word), Qt::CaseInsensitive) == 0;
}

bool isPunct(const Token& t, char16_t c) { return t.kind == Kind::Punct && t.text.size() == 1 && t.text[0] == c; }

// "0", "00" and "0.0" count as zero; "0e0" does not, because of its letter.
bool isZero(const Token& t)
{
    if (t.kind != Kind::Number)
        return false;
    for (QChar c : t.text)
        if (c != u'0' && c != u'.')
            return false;
    return true;
}

// Splits into tokens, tracking the depth of parentheses.
std::vector<Token> tokenize(QStringView s, StatementTraits& traits)
{
    std::vector<Token> tokens;
    const qsizetype n = s.size();
    int depth = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && next == u'-') {
            while (i < n && s[i] != u'\n' && s[i] != u'\r')
                ++i;
        } else if (c == u'/' && next == u'*') {
            // An unclosed block comment swallows the rest of the text.
            const qsizetype close = s.indexOf(u"*/", i + 2);
            i = close < 0 ? n : close + 2;
        } else if ((c == u'q' || c == u'Q') && next == u'\'' && i + 2 < n
                   && (i == 0 || !isWordChar(s[i - 1]))) {
            // q'<d>...<d>': quotes inside are literal.
            const QChar open = s[i + 2];
            QChar close = open;
            if (open == u'(') close = u')';
            else if (open == u'[') close = u']';
            else if (open == u'{') close = u'}';
            else if (open == u'<') close = u'>';
            // The search for the closing delimiter followed by a quote starts after the opening
            // delimiter; an unclosed literal runs to the end. Such a literal leaves no token at
            // all.
            qsizetype j = i + 3;
            while (j + 1 < n && !(s[j] == close && s[j + 1] == u'\''))
                ++j;
            i = j + 1 < n ? j + 2 : n;
        } else if (c == u'\'' || c == u'"') {
            // A doubled quote stays inside the literal or identifier.
            qsizetype j = i + 1;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const qsizetype end = j < n ? j + 1 : n;
            // A quoted identifier keeps its quotes; a string literal becomes a Number token with
            // the text "'", so isZero rejects it and GEN_ID(g, '0') counts as stepping.
            if (c == u'"')
                tokens.push_back({Kind::Quoted, s.mid(i, end - i), depth});
            else
                tokens.push_back({Kind::Number, QStringView(u"'"), depth}); // a literal; never zero
            i = end;
        } else if (isWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(s[j]))
                ++j;
            tokens.push_back({Kind::Word, s.mid(i, j - i), depth});
            i = j;
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            qsizetype j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'.'))
                ++j;
            tokens.push_back({Kind::Number, s.mid(i, j - i), depth});
            i = j;
        } else {
            // An opening parenthesis is tagged with the depth outside it and a closing one with
            // the depth after it, so a matching pair shares one depth. deepAt keeps the offset of
            // the first parenthesis that goes past kMaxStatementNesting.
            if (c == u'(') {
                tokens.push_back({Kind::Punct, s.mid(i, 1), depth});
                ++depth;
                if (depth > traits.maxNesting)
                    traits.maxNesting = depth;
                if (depth > kMaxStatementNesting && traits.deepAt < 0)
                    traits.deepAt = i;
            } else if (c == u')') {
                // A stray closing parenthesis leaves the depth at zero instead of making it
                // negative.
                if (depth > 0)
                    --depth;
                tokens.push_back({Kind::Punct, s.mid(i, 1), depth});
            } else {
                tokens.push_back({Kind::Punct, s.mid(i, 1), depth});
            }
            ++i;
        }
    }
    return tokens;
}

// GEN_ID(name, step) at tokens[at]: true when the step is anything but a plain 0.
bool genIdSteps(const std::vector<Token>& t, size_t at)
{
    // inner is the depth of the call's arguments. Example GEN_ID(g, 1): the comma and "1" sit at
    // inner, the closing parenthesis one level lower ends the step, and the step is the single
    // token "1", which is not zero, so this answers true. GEN_ID(g, -0) answers false; GEN_ID(g,
    // 0+0) and GEN_ID(g, (0)) have more tokens and answer true.
    if (at + 1 >= t.size() || !isPunct(t[at + 1], u'('))
        return false;
    const int inner = t[at + 1].depth + 1;
    size_t i = at + 2;
    while (i < t.size() && !(t[i].depth == inner && isPunct(t[i], u',')) && !(t[i].depth < inner))
        ++i;
    if (i >= t.size() || !isPunct(t[i], u','))
        return true; // malformed: the server will judge, but do not call it harmless
    std::vector<const Token*> step;
    for (++i; i < t.size() && t[i].depth >= inner; ++i)
        step.push_back(&t[i]);
    if (step.size() == 1)
        return !isZero(*step[0]);
    if (step.size() == 2 && (isPunct(*step[0], u'-') || isPunct(*step[0], u'+')))
        return !isZero(*step[1]);
    return true;
}

} // namespace

StatementTraits InspectStatement(QStringView text)
{
    StatementTraits traits;
    // -1 when the text holds no NUL.
    traits.nulAt = text.indexOf(QChar(0));
    const std::vector<Token> t = tokenize(text, traits);

    // The first four word tokens, wherever they stand; punctuation and quoted identifiers between
    // them are skipped.
    std::vector<const Token*> words;
    for (const Token& token : t) {
        if (token.kind == Kind::Word)
            words.push_back(&token);
        if (words.size() == 4)
            break;
    }
    const auto word = [&](size_t i) { return i < words.size() ? words[i]->text : QStringView(); };
    const auto wordIs = [&](size_t i, const char16_t* w) { return i < words.size() && is(*words[i], w); };
    // Example: "alter sequence s restart" gives "ALTER SEQUENCE"; a one-word statement gives that
    // word without a trailing space.
    traits.leadingWords = (word(0).toString() + QLatin1Char(' ') + word(1).toString()).trimmed().toUpper();

    // Classification by leading words only happens when the statement's very first token is a
    // word, so words[0] is then that token.
    if (!t.empty() && t[0].kind == Kind::Word) {
        for (const char16_t* w : {u"CREATE", u"ALTER", u"DROP", u"RECREATE", u"COMMENT", u"GRANT", u"REVOKE",
                                  u"DECLARE"})
            if (wordIs(0, w))
                traits.metadata = true;
        if (wordIs(0, u"SET") && (wordIs(1, u"GENERATOR") || wordIs(1, u"STATISTICS")))
            traits.metadata = true;
        if (wordIs(0, u"SET") && wordIs(1, u"GENERATOR"))
            traits.setsSequence = true;
        if (wordIs(0, u"ALTER") && (wordIs(1, u"SEQUENCE") || wordIs(1, u"GENERATOR")))
            traits.setsSequence = true;
        if (wordIs(0, u"RECREATE") && (wordIs(1, u"SEQUENCE") || wordIs(1, u"GENERATOR")))
            traits.setsSequence = true;
        // CREATE OR ALTER SEQUENCE resets one that exists.
        if (wordIs(0, u"CREATE") && wordIs(1, u"OR") && wordIs(2, u"ALTER")
            && (wordIs(3, u"SEQUENCE") || wordIs(3, u"GENERATOR")))
            traits.setsSequence = true;
        // Only the first matching kind is kept; a later scan can still turn Rollback into
        // Savepoint.
        if (wordIs(0, u"COMMIT"))
            traits.control = TransactionControl::Commit;
        else if (wordIs(0, u"ROLLBACK"))
            traits.control = TransactionControl::Rollback;
        else if (wordIs(0, u"SAVEPOINT") || (wordIs(0, u"RELEASE") && wordIs(1, u"SAVEPOINT")))
            traits.control = TransactionControl::Savepoint;
        else if (wordIs(0, u"SET") && wordIs(1, u"TRANSACTION"))
            traits.control = TransactionControl::SetTransaction;
    }

    for (size_t i = 0; i < t.size(); ++i) {
        const Token& token = t[i];
        if (token.kind != Kind::Word)
            continue;
        // A TO anywhere after ROLLBACK (ROLLBACK TO SAVEPOINT x) makes it a savepoint operation
        // instead of a transaction rollback.
        if (traits.control == TransactionControl::Rollback && is(token, u"TO"))
            traits.control = TransactionControl::Savepoint;
        // Checked in the whole text, including trigger and procedure bodies; the caller weighs
        // this against metadata.
        if (is(token, u"GEN_ID") && genIdSteps(t, i))
            traits.stepsSequence = true;
        // The words must be adjacent tokens; comments between them make no tokens, so they do not
        // break the match.
        if (i + 2 < t.size() && is(token, u"NEXT") && is(t[i + 1], u"VALUE") && is(t[i + 2], u"FOR"))
            traits.stepsSequence = true;
        if (i + 1 < t.size() && is(token, u"AUTONOMOUS") && is(t[i + 1], u"TRANSACTION"))
            traits.autonomous = true;
        if (i + 1 < t.size() && is(token, u"EXECUTE") && is(t[i + 1], u"STATEMENT"))
            traits.dynamicSql = true;
    }
    return traits;
}

} // namespace fb
