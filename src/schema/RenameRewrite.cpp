/*
 * Rewrites one SQL or PSQL text for a column rename, or refuses with a reason. The text is
 * tokenized, and scan walks its significant tokens once with a stack of frames. It builds query
 * blocks with their relations and aliases, marks names that are relations, aliases, variables or
 * parameters to be skipped, and notes USING or NATURAL joins and dynamic SQL. run then resolves
 * each remaining occurrence of the old name, innermost block outward, and collects edits. The
 * first refusal returns the text unchanged.
 */
#include "RenameRewrite.h"

#include "platform/fb/SqlNames.h"

#include <QSet>

namespace ddl {

namespace {

enum class Tok { Word, Quoted, String, Comment, Number, Punct, Space };

struct Token {
    Tok type;
    qsizetype start;
    qsizetype length;
    QString key; // a word upper-cased, a quoted name as it stands, a punctuation character
};

// A name starts with a letter only; underscores, dollars and digits may follow.
bool IsNameStart(QChar c) { return c.isLetter(); }
bool IsNamePart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// The end of a Q-string (Q'{...}'), or -1 when `i` starts none.
qsizetype QStringEnd(const QString& s, qsizetype i)
{
    // Needs a quote and an opening character after the q. A bracket is closed by its pair, and any
    // other character by itself, so Q'{it's}' ends after }'. An unterminated one runs to the end
    // of the text.
    if (i + 2 >= s.size() || s[i + 1] != QLatin1Char('\''))
        return -1;
    const QChar open = s[i + 2];
    static const QString opens = QStringLiteral("([{<"), closes = QStringLiteral(")]}>");
    const qsizetype k = opens.indexOf(open);
    const QChar close = k >= 0 ? closes[k] : open;
    for (qsizetype j = i + 3; j + 1 < s.size(); ++j)
        if (s[j] == close && s[j + 1] == QLatin1Char('\''))
            return j + 2;
    return s.size();
}

// The end of a run quoted by `q` starting at `i`, a doubled quote standing for one.
qsizetype QuotedEnd(const QString& s, qsizetype i, QChar q)
{
    // An unterminated run ends at the end of the text, so the tokenizer always moves forward.
    qsizetype j = i + 1;
    while (j < s.size()) {
        if (s[j] == q) {
            if (j + 1 < s.size() && s[j + 1] == q) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return s.size();
}

QList<Token> Tokenize(const QString& s)
{
    QList<Token> out;
    qsizetype i = 0;
    // Every character lands in exactly one token, so the tokens cover the text without gaps; any
    // character matched by none of the branches becomes a one-character Punct.
    while (i < s.size()) {
        const QChar c = s[i];
        qsizetype end = i + 1;
        Tok type = Tok::Punct;
        if (c.isSpace()) {
            while (end < s.size() && s[end].isSpace())
                ++end;
            type = Tok::Space;
        } else if (c == QLatin1Char('-') && i + 1 < s.size() && s[i + 1] == QLatin1Char('-')) {
            // A line comment stops before its newline, which then starts a Space token.
            end = s.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? s.size() : end;
            type = Tok::Comment;
        } else if (c == QLatin1Char('/') && i + 1 < s.size() && s[i + 1] == QLatin1Char('*')) {
            end = s.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? s.size() : end + 2;
            type = Tok::Comment;
        } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && QStringEnd(s, i) > 0) {
            end = QStringEnd(s, i);
            type = Tok::String;
        } else if (c == QLatin1Char('\'')) {
            end = QuotedEnd(s, i, c);
            type = Tok::String;
        } else if (c == QLatin1Char('"')) {
            end = QuotedEnd(s, i, c);
            type = Tok::Quoted;
        } else if (IsNameStart(c)) {
            while (end < s.size() && IsNamePart(s[end]))
                ++end;
            type = Tok::Word;
        } else if (c.isDigit()) {
            // A number takes the letters, digits and dots that follow it, so 1.5 or 2E3 stays one
            // token.
            while (end < s.size() && (s[end].isLetterOrNumber() || s[end] == QLatin1Char('.')))
                ++end;
            type = Tok::Number;
        }
        Token t{type, i, end - i, {}};
        // A quoted name keeps its case and has doubled quotes collapsed, so "a""b" gives the key
        // a"b. qMax guards against a lone quote at the end of the text.
        if (type == Tok::Word)
            t.key = s.mid(i, end - i).toUpper();
        else if (type == Tok::Quoted)
            t.key = s.mid(i + 1, qMax<qsizetype>(0, end - i - 2)).replace(QLatin1String("\"\""), QLatin1String("\""));
        else if (type == Tok::Punct)
            t.key = c;
        out << t;
        i = end;
    }
    return out;
}

// Words after which a name is no alias of the relation before it.
bool IsClauseWord(const QString& w)
{
    static const QSet<QString> words = {
        QStringLiteral("WHERE"),  QStringLiteral("JOIN"),      QStringLiteral("INNER"),    QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),  QStringLiteral("FULL"),      QStringLiteral("OUTER"),    QStringLiteral("CROSS"),
        QStringLiteral("NATURAL"), QStringLiteral("ON"),       QStringLiteral("USING"),    QStringLiteral("GROUP"),
        QStringLiteral("ORDER"),  QStringLiteral("HAVING"),    QStringLiteral("UNION"),    QStringLiteral("PLAN"),
        QStringLiteral("ROWS"),   QStringLiteral("FOR"),       QStringLiteral("INTO"),     QStringLiteral("DO"),
        QStringLiteral("SET"),    QStringLiteral("VALUES"),    QStringLiteral("RETURNING"), QStringLiteral("MATCHING"),
        QStringLiteral("WITH"),   QStringLiteral("LOCK"),      QStringLiteral("FETCH"),    QStringLiteral("OFFSET"),
        QStringLiteral("FIRST"),  QStringLiteral("SKIP"),      QStringLiteral("WINDOW"),   QStringLiteral("AS"),
        QStringLiteral("WHEN"),   QStringLiteral("THEN"),      QStringLiteral("ELSE"),     QStringLiteral("END"),
        QStringLiteral("BEGIN"),  QStringLiteral("SELECT"),    QStringLiteral("FROM"),     QStringLiteral("LATERAL"),
        QStringLiteral("DELETE"), QStringLiteral("UPDATE"),    QStringLiteral("INSERT"),   QStringLiteral("MERGE"),
    };
    // Reserved words count too, so a keyword after a relation name is never taken as its alias.
    return words.contains(w) || fb::IsReservedWord(w);
}

struct Relation {
    QString name;
    QString alias;
    // Set for a derived table and for a name that WITH introduced; the columns of such a relation
    // are unknown.
    bool derived = false;
};

struct Block {
    // Index of the enclosing block in m_blocks, or -1 for a statement's root; name lookups walk
    // these parents outward.
    int parent = -1;
    QList<Relation> relations;
};

// ExpectRelation follows FROM, JOIN, UPDATE, INSERT INTO and the like. AfterRelation follows a
// relation, where a name is taken as its alias. ExpectAlias follows AS after a relation.
enum class ListState { None, ExpectRelation, AfterRelation, ExpectAlias };

struct Frame {
    int block;
    bool query;          // a query of its own (root, SELECT in parentheses): it has a block
    bool derived = false; // a query in a FROM list: a relation of the frame below it
    ListState state = ListState::None;
    bool intoVariables = false; // after SELECT ... INTO: names of variables
    bool selectList = false;    // between SELECT and FROM of a top-level query
    int itemStart = -1;         // where the select list's current item begins
    bool paramList = false;     // the parameter list of a routine in a package body
};

class Rewriter {
public:
    Rewriter(const Schema& schema, const ColumnRename& rename, const RewriteInput& input)
        : m_schema(schema), m_rename(rename), m_input(input), m_tokens(Tokenize(input.text))
    {
        // m_sig holds the positions of the significant tokens, so neighbours such as i - 1 skip
        // spaces and comments.
        for (qsizetype i = 0; i < m_tokens.size(); ++i)
            if (m_tokens[i].type != Tok::Space && m_tokens[i].type != Tok::Comment)
                m_sig << i;
        for (const QString& l : input.locals)
            m_locals.insert(l);
    }

    RewriteOutcome run()
    {
        RewriteOutcome out;
        out.text = m_input.text;
        scan();
        QList<QPair<qsizetype, QString>> edits; // sig index -> text after the name (an alias)
        for (qsizetype i = 0; i < m_sig.size(); ++i) {
            if (!isName(i) || m_skip.contains(i))
                continue;
            const QString why = resolve(i, edits);
            if (!why.isEmpty()) {
                out.refusal = why;
                // out.text still holds the input here, so a refusal changes nothing.
                return out;
            }
        }
        // Checked only once some edit is pending; with no edit, the text comes back unchanged
        // anyway.
        if (!edits.isEmpty() && (m_usingJoin || m_naturalJoin)) {
            out.refusal = QStringLiteral("a join by USING or NATURAL may match the column by its name");
            return out;
        }
        if (!edits.isEmpty() && m_dynamic) {
            out.refusal = QStringLiteral("it runs dynamic SQL (EXECUTE STATEMENT)");
            return out;
        }
        QString text = m_input.text;
        // Edits are applied from the last to the first, so each token's start offset still points
        // into text not yet changed.
        for (auto it = edits.crbegin(); it != edits.crend(); ++it) {
            const Token& t = m_tokens[m_sig[it->first]];
            text.replace(t.start, t.length, fb::QuoteName(m_rename.to) + it->second);
        }
        out.text = text;
        out.replaced = static_cast<int>(edits.size());
        return out;
    }

private:
    const Token& sig(qsizetype i) const { return m_tokens[m_sig[i]]; }
    bool at(qsizetype i, Tok type, const char* key) const
    {
        // An index out of range gives false, so callers may look before the first token or past
        // the last.
        return i >= 0 && i < m_sig.size() && sig(i).type == type && sig(i).key == QLatin1String(key);
    }
    bool word(qsizetype i, const char* key) const { return at(i, Tok::Word, key); }
    bool punct(qsizetype i, const char* key) const { return at(i, Tok::Punct, key); }
    bool isIdent(qsizetype i) const
    {
        return i >= 0 && i < m_sig.size() && (sig(i).type == Tok::Word || sig(i).type == Tok::Quoted);
    }
    bool isName(qsizetype i) const
    {
        const Token& t = sig(i);
        // Words are compared upper-cased and quoted names as written, so an unquoted word matches
        // only an upper-case from name.
        return (t.type == Tok::Word || t.type == Tok::Quoted) && t.key == m_rename.from;
    }
    bool psql() const
    {
        return m_input.kind == RewriteKind::Routine || m_input.kind == RewriteKind::PackageBody
            || m_input.kind == RewriteKind::Trigger;
    }

    int newBlock(int parent)
    {
        m_blocks << Block{parent, {}};
        return static_cast<int>(m_blocks.size() - 1);
    }

    void scan();
    void scanWord(qsizetype i, QList<Frame>& stack);
    void closeParen(QList<Frame>& stack);
    QString resolve(qsizetype i, QList<QPair<qsizetype, QString>>& edits) const;
    QString resolveQualified(qsizetype i, QList<QPair<qsizetype, QString>>& edits) const;
    QString resolveBare(qsizetype i, QList<QPair<qsizetype, QString>>& edits) const;
    // 1 the relation has the column, 0 it has not, -1 unknown.
    int hasColumn(const Relation& r) const;
    QString aliasFor(qsizetype i) const;

    const Schema& m_schema;
    const ColumnRename& m_rename;
    const RewriteInput& m_input;
    const QList<Token> m_tokens;
    QList<qsizetype> m_sig;
    QList<Block> m_blocks;
    QList<int> m_blockOf;            // per significant token
    QList<int> m_itemStartOf;        // per significant token: its select item's start in a top-level list, or -1
    QSet<qsizetype> m_skip;          // names that are relations, aliases, variables or parameters
    QSet<QString> m_locals;
    QSet<QString> m_ctes;
    bool m_usingJoin = false;
    bool m_naturalJoin = false;
    bool m_dynamic = false;
};

void Rewriter::closeParen(QList<Frame>& stack)
{
    // The root frame is never popped, so a stray closing parenthesis is ignored.
    if (stack.size() <= 1)
        return;
    const Frame closed = stack.takeLast();
    if (closed.derived) {
        // A closed derived table becomes an anonymous relation of the enclosing block, and the new
        // state lets the next name become its alias.
        m_blocks[stack.last().block].relations << Relation{QString(), QString(), true};
        stack.last().state = ListState::AfterRelation;
    }
}

void Rewriter::scanWord(qsizetype i, QList<Frame>& stack)
{
    Frame& f = stack.last();
    const Token& t = sig(i);
    const QString& w = t.key;
    const bool keyword = t.type == Tok::Word && IsClauseWord(w);
    // In a package body routine's parameter list, the word right after ( or , is a parameter name;
    // the type words after it are not taken.
    if (f.paramList && (punct(i - 1, "(") || punct(i - 1, ","))) {
        m_locals.insert(w);
        m_skip.insert(i);
        return;
    }
    // Quoted tokens reach this branch and the two after it too, because keyword is false for them.
    if (!keyword && (f.state == ListState::ExpectRelation)) {
        m_blocks[f.block].relations << Relation{w, QString(), m_ctes.contains(w)};
        m_skip.insert(i);
        f.state = ListState::AfterRelation;
        return;
    }
    if (!keyword && (f.state == ListState::AfterRelation || f.state == ListState::ExpectAlias)) {
        m_blocks[f.block].relations.last().alias = w;
        m_skip.insert(i);
        f.state = ListState::None;
        return;
    }
    if (f.intoVariables && !keyword) {
        m_skip.insert(i);
        return;
    }
    // Past this point only unquoted words act.
    if (t.type != Tok::Word)
        return;
    if (w == QLatin1String("AS") && f.state == ListState::AfterRelation) {
        f.state = ListState::ExpectAlias;
        return;
    }
    const bool statementLevel = stack.size() == 1 && psql();
    if (w == QLatin1String("EXECUTE") && word(i + 1, "STATEMENT"))
        m_dynamic = true;
    if (w == QLatin1String("NATURAL"))
        m_naturalJoin = true;
    // USING ( SELECT ... ) is a MERGE source, not a join's column list.
    if (w == QLatin1String("USING") && punct(i + 1, "(") && !word(i + 2, "SELECT"))
        m_usingJoin = true;
    if (w == QLatin1String("DECLARE")) {
        const qsizetype n = word(i + 1, "VARIABLE") ? i + 2 : i + 1;
        if (isIdent(n)) {
            m_locals.insert(sig(n).key);
            m_skip.insert(n);
        }
    }
    if (w == QLatin1String("WITH") && isIdent(i + 1) && word(i + 2, "AS"))
        m_ctes.insert(sig(i + 1).key);
    if (w == QLatin1String("WITH") && word(i + 1, "RECURSIVE") && isIdent(i + 2))
        m_ctes.insert(sig(i + 2).key);
    // In PSQL, each statement boundary at the outer level starts a fresh root block, so the
    // relations of one statement are not seen from the next.
    if (statementLevel && (w == QLatin1String("DO") || w == QLatin1String("THEN") || w == QLatin1String("ELSE")
                           || w == QLatin1String("BEGIN") || w == QLatin1String("END"))) {
        f = Frame{newBlock(-1), true};
        return;
    }
    // The next branch of a UNION gets a sibling block with the same parent, so it does not see the
    // previous branch's FROM list.
    if (w == QLatin1String("UNION")) {
        const int parent = m_blocks[f.block].parent;
        f.block = newBlock(parent);
        f.state = ListState::None;
        return;
    }
    if (w == QLatin1String("SELECT")) {
        f.intoVariables = false;
        // Only a view's outermost select list, which names the view's columns, gets aliases kept.
        f.selectList = m_input.kind == RewriteKind::View && m_blocks[f.block].parent == -1;
        f.itemStart = static_cast<int>(i + 1);
        return;
    }
    if ((w == QLatin1String("DISTINCT") || w == QLatin1String("ALL")) && word(i - 1, "SELECT")) {
        f.itemStart = static_cast<int>(i + 1);
        return;
    }
    // FROM starts a relation list only in a query frame, so in EXTRACT(YEAR FROM d), inside plain
    // parentheses, d is not taken as a relation.
    if (w == QLatin1String("FROM")) {
        f.selectList = false;
        if (f.query)
            f.state = ListState::ExpectRelation;
        return;
    }
    // USING not followed by ( is MERGE ... USING with a table.
    if (w == QLatin1String("JOIN") || (w == QLatin1String("USING") && f.state == ListState::None && !punct(i + 1, "("))) {
        f.state = ListState::ExpectRelation;
        return;
    }
    // UPDATE OR INSERT, FOR UPDATE and UPDATE OF name no relation here; UPDATE OR INSERT INTO
    // reaches its relation through the INTO branch.
    if (w == QLatin1String("UPDATE") && !word(i + 1, "OR") && !word(i - 1, "FOR") && !word(i + 1, "OF")) {
        f.state = ListState::ExpectRelation;
        return;
    }
    if (w == QLatin1String("INTO")) {
        // INTO after anything else lists variables, as in SELECT ... INTO, until the frame's next
        // SELECT clears the flag.
        if (word(i - 1, "INSERT") || word(i - 1, "MERGE"))
            f.state = ListState::ExpectRelation;
        else
            f.intoVariables = true;
        return;
    }
    // A routine's own name in a package body is not a column reference.
    if ((w == QLatin1String("PROCEDURE") || w == QLatin1String("FUNCTION")) && m_input.kind == RewriteKind::PackageBody
        && isIdent(i + 1) && punct(i + 2, "("))
        m_skip.insert(i + 1);
    if (keyword)
        f.state = ListState::None;
}

void Rewriter::scan()
{
    QList<Frame> stack{Frame{newBlock(-1), true}};
    m_blockOf.resize(m_sig.size());
    m_itemStartOf.fill(-1, m_sig.size());
    for (qsizetype i = 0; i < m_sig.size(); ++i) {
        Frame& f = stack.last();
        // The block and select item are recorded before the token is handled, so a ( or FROM
        // belongs to the frame around it.
        m_blockOf[i] = f.block;
        if (f.selectList)
            m_itemStartOf[i] = f.itemStart;
        const Token& t = sig(i);
        if (t.type == Tok::Word || t.type == Tok::Quoted) {
            scanWord(i, stack);
            continue;
        }
        if (t.type != Tok::Punct)
            continue;
        if (t.key == QLatin1String("(")) {
            // Only a parenthesis opening SELECT or WITH gets a block of its own; other parentheses
            // share the enclosing block but still push a frame, so each ) pops the frame its (
            // pushed.
            const bool query = word(i + 1, "SELECT") || word(i + 1, "WITH");
            const bool derived = query && f.state == ListState::ExpectRelation;
            const bool params = m_input.kind == RewriteKind::PackageBody
                             && ((isIdent(i - 1) && (word(i - 2, "PROCEDURE") || word(i - 2, "FUNCTION"))) || word(i - 1, "RETURNS"));
            Frame inner{query ? newBlock(f.block) : f.block, query, derived};
            inner.paramList = params;
            stack << inner;
        } else if (t.key == QLatin1String(")")) {
            closeParen(stack);
        } else if (t.key == QLatin1String(",")) {
            // A comma after a relation means another relation follows in the FROM list.
            if (f.state == ListState::AfterRelation || f.state == ListState::None) {
                if (f.state == ListState::AfterRelation)
                    f.state = ListState::ExpectRelation;
            }
            if (f.selectList)
                f.itemStart = static_cast<int>(i + 1);
        } else if (t.key == QLatin1String(";") && stack.size() == 1) {
            // A ; at the top level ends a statement, and the next one gets a fresh root block.
            stack.last() = Frame{newBlock(-1), true};
        }
    }
}

int Rewriter::hasColumn(const Relation& r) const
{
    // Looks the name up as a table, then a view, then a selectable procedure's outputs. A system
    // relation lacks the column unless the column shares its four-character prefix. A derived or
    // unknown relation gives -1, which callers count as a possible match.
    if (r.derived)
        return -1;
    if (const Table* t = m_schema.table(r.name))
        return t->column(m_rename.from) ? 1 : 0;
    if (const View* v = m_schema.view(r.name)) {
        for (const Column& c : v->columns)
            if (c.name == m_rename.from)
                return 1;
        return 0;
    }
    if (const Routine* p = m_schema.routine(RoutineKind::Procedure, r.name)) {
        for (const Parameter& o : p->outputs)
            if (o.name == m_rename.from)
                return 1;
        return 0;
    }
    // The system's own tables have no user's column names.
    if (r.name.startsWith(QLatin1String("RDB$")) || r.name.startsWith(QLatin1String("MON$"))
        || r.name.startsWith(QLatin1String("SEC$")))
        return m_rename.from.startsWith(r.name.left(4)) ? -1 : 0;
    return -1;
}

// " AS OLD" where the name is a whole item of a view's top-level select list.
QString Rewriter::aliasFor(qsizetype i) const
{
    if (m_input.kind != RewriteKind::View || m_itemStartOf[i] < 0)
        return QString();
    const qsizetype start = m_itemStartOf[i];
    // A whole item is the name alone or qualifier.name. For example, renaming B to C turns the
    // item T.B into T.C AS B (names as QuoteName writes them), so the view's column keeps its old
    // name.
    const bool whole = start == i || (start == i - 2 && punct(i - 1, "."));
    const bool ends = i + 1 >= m_sig.size() || punct(i + 1, ",") || word(i + 1, "FROM");
    return whole && ends ? QStringLiteral(" AS ") + fb::QuoteName(m_rename.from) : QString();
}

QString Rewriter::resolveQualified(qsizetype i, QList<QPair<qsizetype, QString>>& edits) const
{
    const qsizetype q = i - 2;
    // A three-part name, or a qualifier that is not a name, is refused.
    if (!isIdent(q) || punct(q - 1, "."))
        return QStringLiteral("it names %1 with a qualifier it cannot resolve").arg(fb::QuoteName(m_rename.from));
    const QString qualifier = sig(q).key;
    const bool ownTable = !m_input.ownTable.isEmpty();
    // In a trigger, NEW.x and OLD.x name the trigger's own table, so they are rewritten only when
    // that table is the renamed one.
    if (m_input.kind == RewriteKind::Trigger && sig(q).type == Tok::Word
        && (qualifier == QLatin1String("NEW") || qualifier == QLatin1String("OLD"))) {
        if (m_input.ownTable == m_rename.table)
            edits << qMakePair(i, QString());
        return QString();
    }
    for (int b = m_blockOf[i]; b >= 0; b = m_blocks[b].parent)
        for (const Relation& r : m_blocks[b].relations)
            if (r.alias == qualifier || (r.alias.isEmpty() && !r.derived && r.name == qualifier)) {
                if (r.derived)
                    return QStringLiteral("%1.%2 is a column of a derived table")
                        .arg(fb::QuoteName(qualifier), fb::QuoteName(m_rename.from));
                // A qualifier naming another table leaves the token as it is.
                if (r.name == m_rename.table)
                    edits << qMakePair(i, aliasFor(i));
                return QString();
            }
    // When the input has an own table and the qualifier names it, the reference counts even though
    // no FROM lists it.
    if (ownTable && qualifier == m_input.ownTable) {
        if (qualifier == m_rename.table)
            edits << qMakePair(i, QString());
        return QString();
    }
    return QStringLiteral("it cannot tell what %1.%2 names").arg(fb::QuoteName(qualifier), fb::QuoteName(m_rename.from));
}

QString Rewriter::resolveBare(qsizetype i, QList<QPair<qsizetype, QString>>& edits) const
{
    const QString name = fb::QuoteName(m_rename.from);
    for (int b = m_blockOf[i]; b >= 0; b = m_blocks[b].parent) {
        QList<Relation> relations = m_blocks[b].relations;
        // Outside PSQL, the input's own table is an implicit relation of the outermost block, so a
        // bare name can reach it there.
        if (m_blocks[b].parent == -1 && !m_input.ownTable.isEmpty() && !psql())
            relations << Relation{m_input.ownTable, QString(), false};
        int ours = 0, others = 0, unknown = 0;
        QString other;
        for (const Relation& r : relations) {
            const int has = hasColumn(r);
            if (has == 1 && r.name == m_rename.table)
                ++ours;
            else if (has != 0) {
                ++(has == 1 ? others : unknown);
                other = r.derived ? QStringLiteral("a derived table") : fb::QuoteName(r.name);
            }
        }
        // For example, in a correlated subquery whose own relations lack the column, the search
        // moves on to the enclosing query.
        if (ours + others + unknown == 0)
            continue; // SQL looks further out
        // When the renamed table is the only candidate, the token is edited, unless a local of the
        // same name makes it ambiguous.
        if (ours == 1 && others == 0 && unknown == 0) {
            if (m_locals.contains(m_rename.from))
                return QStringLiteral("%1 is also the name of a parameter or variable").arg(name);
            edits << qMakePair(i, aliasFor(i));
            return QString();
        }
        if (ours > 1)
            return QStringLiteral("%1 could be the column of either of two references to %2")
                .arg(name, fb::QuoteName(m_rename.table));
        // ours is 1 here only with another candidate beside it; other holds the last candidate
        // seen.
        if (ours == 1 || unknown > 0)
            return QStringLiteral("%1 could be a column of %2").arg(name, other);
        // Another table's column here; where the renamed table is in scope further
        // out, the reader may have meant either.
        bool outside = !m_input.ownTable.isEmpty() && m_input.ownTable == m_rename.table && !psql();
        for (int o = m_blocks[b].parent; o >= 0; o = m_blocks[o].parent)
            for (const Relation& r : m_blocks[o].relations)
                outside = outside || r.name == m_rename.table;
        return outside ? QStringLiteral("%1 could be a column of %2").arg(name, other) : QString();
    }
    return QString(); // no column at all: a variable, a parameter, a label
}

QString Rewriter::resolve(qsizetype i, QList<QPair<qsizetype, QString>>& edits) const
{
    // Not a column reference: a qualifier before a dot, a call before (, a :variable, or an alias
    // being defined after AS.
    if (punct(i + 1, ".") || punct(i + 1, "(") || punct(i - 1, ":") || word(i - 1, "AS"))
        return QString();
    if (punct(i - 1, "."))
        return resolveQualified(i, edits);
    return resolveBare(i, edits);
}

} // namespace

RewriteOutcome RewriteRename(const Schema& schema, const ColumnRename& rename, const RewriteInput& input)
{
    return Rewriter(schema, rename, input).run();
}

bool DynamicSqlMayName(const QString& text, const QString& name)
{
    const QList<Token> tokens = Tokenize(text);
    // First pass: does the text run EXECUTE STATEMENT at all. The two words must be consecutive
    // words, with only non-word tokens allowed between them.
    bool dynamic = false;
    QString previous;
    for (const Token& t : tokens) {
        if (t.type != Tok::Word)
            continue;
        if (previous == QLatin1String("EXECUTE") && t.key == QLatin1String("STATEMENT"))
            dynamic = true;
        previous = t.key;
    }
    if (!dynamic)
        return false;
    for (const Token& t : tokens) {
        // Matched without regard to case, unlike the rewriter, and inside string literals too.
        if ((t.type == Tok::Word || t.type == Tok::Quoted) && t.key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
        // The literal's first and last characters are cut off as its quotes, and the rest is
        // tokenized.
        if (t.type == Tok::String)
            for (const Token& inner : Tokenize(text.mid(t.start + 1, t.length - 2)))
                if ((inner.type == Tok::Word || inner.type == Tok::Quoted) && inner.key.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
    }
    return false;
}

} // namespace ddl
