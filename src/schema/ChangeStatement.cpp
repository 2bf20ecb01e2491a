/*
 * Turns one ALTER TABLE, ALTER DOMAIN or DROP statement into a SchemaChange, and turns a type's
 * text into a FieldType. ParseChangeStatement first cuts the text into words with Words. A Reader
 * then walks those words while Parse and AlterColumn choose the change keyword by keyword. Any
 * failure leaves a message in error and returns no value. Type and default text are not parsed
 * there but kept as written through Reader::rest, and ParseTypeText reads such type text against
 * the schema's character sets and bytes per character.
 */
#include "ChangeStatement.h"

#include <QRegularExpression>

namespace ddl {

namespace {

// The statement cut into words: names (unquoted upper-cased, quoted exact and marked),
// numbers, punctuation; the rest of the text after each word for what is kept as written.
struct Word {
    // Unquoted words are upper-cased, so keyword and name comparisons ignore case; quoted names
    // keep their case.
    QString text;
    // A quoted word never matches a keyword in Reader::is, so a quoted "DROP" is read only as a
    // name.
    bool quoted = false;
    qsizetype end = 0; // where the word ends in the statement
};

// Any character that is not whitespace, a quote or a name character becomes a one-character word,
// so brackets, commas and semicolons stand alone. On an unclosed quote it sets error and returns
// an empty list; on success error is left untouched.
QList<Word> Words(const QString& s, QString& error)
{
    QList<Word> out;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('"')) {
            QString name;
            qsizetype j = i + 1;
            for (; j < s.size(); ++j) {
                if (s[j] == QLatin1Char('"')) {
                    // A doubled quote inside a quoted name stands for one quote: "a""b" gives a"b.
                    if (j + 1 < s.size() && s[j + 1] == QLatin1Char('"')) {
                        name += QLatin1Char('"');
                        ++j;
                        continue;
                    }
                    break;
                }
                name += s[j];
            }
            // Leaving the loop without the break means the closing quote was never found.
            if (j >= s.size()) {
                error = QStringLiteral("a quoted name is not closed");
                return {};
            }
            // end lies just past the closing quote, so rest() starts after it.
            out << Word{name, true, j + 1};
            i = j + 1;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
            qsizetype j = i;
            while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') || s[j] == QLatin1Char('$')))
                ++j;
            out << Word{s.mid(i, j - i).toUpper(), false, j};
            i = j;
        } else {
            out << Word{QString(c), false, i + 1};
            ++i;
        }
    }
    return out;
}

// Walks the words with a cursor and keeps references to the statement and the word list, so both
// must outlive it. take moves the cursor only on a match, which lets callers try several keywords
// in turn.
class Reader {
public:
    Reader(const QString& statement, const QList<Word>& words) : m_s(statement), m_w(words) {}
    bool is(const char* word) const
    {
        return m_at < m_w.size() && !m_w[m_at].quoted && m_w[m_at].text == QLatin1String(word);
    }
    bool take(const char* word)
    {
        if (!is(word))
            return false;
        ++m_at;
        return true;
    }
    // A name: quoted as it stands, or an unquoted word (already upper-cased).
    std::optional<QString> name()
    {
        if (m_at >= m_w.size())
            return std::nullopt;
        const Word& w = m_w[m_at];
        // Unquoted words starting with a digit, and punctuation, are not names; a quoted name may
        // be empty.
        if (!w.quoted && !(w.text[0].isLetter()))
            return std::nullopt;
        ++m_at;
        return w.text;
    }
    // The rest of the statement as written, without a closing semicolon.
    QString rest() const
    {
        // Cuts the original text right after the last taken word, so type and default text keep
        // their case and spacing; with nothing taken it is the whole statement.
        QString text = m_at == 0 ? m_s : m_s.mid(m_w[m_at - 1].end);
        text = text.trimmed();
        // Only one trailing semicolon is dropped.
        if (text.endsWith(QLatin1Char(';')))
            text.chop(1);
        return text.trimmed();
    }
    // A single remaining semicolon counts as the end.
    bool atEnd() const { return m_at >= m_w.size() || (m_at == m_w.size() - 1 && m_w[m_at].text == QLatin1String(";")); }

private:
    const QString& m_s;
    const QList<Word>& m_w;
    qsizetype m_at = 0;
};

// Tries each keyword in turn and consumes the first that matches; GENERATOR is read as a sequence.
std::optional<ObjectKind> DroppedKind(Reader& r)
{
    static const QList<QPair<const char*, ObjectKind>> kinds = {
        {"TABLE", ObjectKind::Table},         {"VIEW", ObjectKind::View},         {"PROCEDURE", ObjectKind::Procedure},
        {"FUNCTION", ObjectKind::Function},   {"PACKAGE", ObjectKind::Package},   {"TRIGGER", ObjectKind::Trigger},
        {"DOMAIN", ObjectKind::Domain},       {"SEQUENCE", ObjectKind::Sequence}, {"GENERATOR", ObjectKind::Sequence},
        {"EXCEPTION", ObjectKind::Exception}, {"INDEX", ObjectKind::Index},       {"COLLATION", ObjectKind::Collation},
    };
    for (const auto& [word, kind] : kinds)
        if (r.take(word))
            return kind;
    return std::nullopt;
}

std::optional<SchemaChange> AlterColumn(Reader& r, SchemaChange change, QString& error)
{
    // COLUMN is optional, so ALTER c and ALTER COLUMN c read alike.
    r.take("COLUMN");
    const std::optional<QString> column = r.name();
    if (!column) {
        error = QStringLiteral("ALTER TABLE ... ALTER takes a column's name");
        return std::nullopt;
    }
    change.column = *column;
    if (r.take("TO")) {
        const std::optional<QString> to = r.name();
        if (!to || !r.atEnd()) {
            error = QStringLiteral("ALTER ... TO takes the new name alone");
            return std::nullopt;
        }
        change.kind = ChangeKind::RenameColumn;
        change.newName = *to;
        return change;
    }
    if (r.take("TYPE")) {
        change.kind = ChangeKind::ColumnType;
        // Everything after TYPE is kept as written and not checked here.
        change.type = r.rest();
        if (change.type.isEmpty()) {
            error = QStringLiteral("ALTER ... TYPE takes a type");
            return std::nullopt;
        }
        return change;
    }
    const bool set = r.take("SET");
    if (!set && !r.take("DROP")) {
        error = QStringLiteral("ALTER TABLE ... ALTER takes TO, TYPE, SET or DROP");
        return std::nullopt;
    }
    // NOT and NULL must both follow and end the statement for a not-null change.
    if (r.take("NOT") && r.take("NULL") && r.atEnd()) {
        change.kind = set ? ChangeKind::SetNotNull : ChangeKind::DropNotNull;
        return change;
    }
    if (r.take("DEFAULT")) {
        change.kind = set ? ChangeKind::SetDefault : ChangeKind::DropDefault;
        change.value = r.rest();
        // Comparing set with isEmpty catches both wrong cases: SET DEFAULT with no value (true
        // equals true) and DROP DEFAULT followed by text (false equals false).
        if (set == change.value.isEmpty() || (!set && !r.atEnd())) {
            error = set ? QStringLiteral("SET DEFAULT takes a value") : QStringLiteral("DROP DEFAULT takes nothing after it");
            return std::nullopt;
        }
        return change;
    }
    error = QStringLiteral("SET and DROP take NOT NULL or DEFAULT");
    return std::nullopt;
}

std::optional<SchemaChange> Parse(Reader& r, QString& error)
{
    SchemaChange change;
    if (r.take("DROP")) {
        const std::optional<ObjectKind> kind = DroppedKind(r);
        // The name is read only once a kind has matched, so DROP of an unknown kind fails before
        // any name is taken.
        const std::optional<QString> name = kind ? r.name() : std::nullopt;
        if (!kind || !name || !r.atEnd()) {
            error = QStringLiteral("DROP takes a kind of object and its name");
            return std::nullopt;
        }
        change.kind = ChangeKind::DropObject;
        change.objectKind = *kind;
        change.object = *name;
        return change;
    }
    if (!r.take("ALTER")) {
        error = QStringLiteral("the statement is no ALTER TABLE, ALTER DOMAIN or DROP");
        return std::nullopt;
    }
    if (r.take("DOMAIN")) {
        const std::optional<QString> name = r.name();
        // The type text after TYPE must not be empty.
        if (!name || !r.take("TYPE") || r.rest().isEmpty()) {
            error = QStringLiteral("ALTER DOMAIN takes a domain's name, TYPE and the type");
            return std::nullopt;
        }
        change.kind = ChangeKind::DomainType;
        change.object = *name;
        change.type = r.rest();
        return change;
    }
    // TABLE is required after ALTER; without it no name is read.
    const std::optional<QString> table = r.take("TABLE") ? r.name() : std::nullopt;
    if (!table) {
        error = QStringLiteral("ALTER takes TABLE or DOMAIN and a name");
        return std::nullopt;
    }
    change.object = *table;
    // A second ALTER or DROP after the table's name chooses the column action.
    if (r.take("ALTER"))
        return AlterColumn(r, change, error);
    if (r.take("DROP")) {
        r.take("COLUMN");
        const std::optional<QString> column = r.name();
        // A name equal to CONSTRAINT is refused, so ALTER TABLE t DROP CONSTRAINT is not read as
        // dropping a column even when nothing follows it.
        if (!column || !r.atEnd() || *column == QLatin1String("CONSTRAINT")) {
            error = QStringLiteral("ALTER TABLE ... DROP takes a column's name");
            return std::nullopt;
        }
        change.kind = ChangeKind::DropColumn;
        change.column = *column;
        return change;
    }
    error = QStringLiteral("ALTER TABLE takes ALTER or DROP of a column");
    return std::nullopt;
}

// Bytes per character of a character set: 1 when the set is not in the map, and never less than 1.
int Bytes(const Schema& schema, int charsetId) { return qMax(1, schema.bytesPerCharacter.value(charsetId, 1)); }

} // namespace

// error must be empty on entry, since a non-empty one is taken as a word-cutting failure and no
// value is returned.
std::optional<SchemaChange> ParseChangeStatement(const QString& statement, QString& error)
{
    const QList<Word> words = Words(statement, error);
    if (!error.isEmpty())
        return std::nullopt;
    Reader reader(statement, words);
    return Parse(reader, error);
}

std::optional<FieldType> ParseTypeText(const Schema& schema, const QString& text, int charsetId, QString& error)
{
    // Captures the type word, an optional size, an optional scale after a comma, and an optional
    // character set name; the whole text must match, ignoring case.
    static const QRegularExpression form(
        QStringLiteral("^\\s*(SMALLINT|INTEGER|INT|BIGINT|FLOAT|DOUBLE\\s+PRECISION|DATE|TIME|TIMESTAMP|BOOLEAN|"
                       "CHAR|CHARACTER|VARCHAR|CHARACTER\\s+VARYING|NUMERIC|DECIMAL|BLOB\\s+SUB_TYPE\\s+(?:TEXT|BINARY|0|1))"
                       "\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*(?:CHARACTER\\s+SET\\s+(\\w+))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        error = QStringLiteral("%1 is no type this change takes").arg(text);
        return std::nullopt;
    }
    // simplified collapses runs of whitespace, so DOUBLE   PRECISION finds its entry in the table
    // below.
    const QString word = m.captured(1).toUpper().simplified();
    // size is -1 when no brackets are given; scale comes out 0 when absent.
    const int size = m.captured(2).isEmpty() ? -1 : m.captured(2).toInt();
    const int scale = m.captured(3).toInt();
    if (!m.captured(4).isEmpty()) {
        // An explicit CHARACTER SET overrides the charsetId passed in; the upper-cased name is
        // looked up among the schema's character sets, with -2 meaning not found.
        charsetId = schema.charsets.key(m.captured(4).toUpper(), -2);
        if (charsetId == -2) {
            error = QStringLiteral("no character set %1").arg(m.captured(4));
            return std::nullopt;
        }
    }
    FieldType t;
    // Types that take no size, each mapped to the type code and byte length stored in the result.
    static const QHash<QString, QPair<int, int>> fixed = {
        {QStringLiteral("SMALLINT"), {7, 2}},  {QStringLiteral("INTEGER"), {8, 4}},   {QStringLiteral("INT"), {8, 4}},
        {QStringLiteral("BIGINT"), {16, 8}},   {QStringLiteral("FLOAT"), {10, 4}},    {QStringLiteral("DOUBLE PRECISION"), {27, 8}},
        {QStringLiteral("DATE"), {12, 4}},     {QStringLiteral("TIME"), {13, 4}},     {QStringLiteral("TIMESTAMP"), {35, 8}},
        {QStringLiteral("BOOLEAN"), {23, 1}},
    };
    if (fixed.contains(word)) {
        t.type = fixed.value(word).first;
        t.length = fixed.value(word).second;
    } else if (word.startsWith(QLatin1String("CHAR")) || word == QLatin1String("VARCHAR")) {
        const bool varying = word == QLatin1String("VARCHAR") || word.endsWith(QLatin1String("VARYING"));
        if (varying && size < 1) {
            error = QStringLiteral("VARCHAR takes a length");
            return std::nullopt;
        }
        t.type = varying ? 37 : 14;
        // Without a size, CHAR holds one character.
        t.charLength = size < 1 ? 1 : size;
        t.charsetId = charsetId;
        t.collationId = 0;
        // Byte length is characters times bytes per character: VARCHAR(20) in a set of 4 bytes per
        // character gives 80.
        t.length = t.charLength * Bytes(schema, charsetId);
    } else if (word == QLatin1String("NUMERIC") || word == QLatin1String("DECIMAL")) {
        // Without a size, precision defaults to 9.
        const int precision = size < 0 ? 9 : size;
        if (precision < 1 || precision > 18 || scale > precision) {
            error = QStringLiteral("%1 is no precision and scale Firebird takes").arg(text);
            return std::nullopt;
        }
        const bool numeric = word == QLatin1String("NUMERIC");
        // Only NUMERIC uses the two-byte code for precision up to 4: NUMERIC(3) gives 7 and length
        // 2, DECIMAL(3) gives 8 and length 4, and NUMERIC(10,2) gives 16 and length 8.
        t.type = numeric && precision <= 4 ? 7 : precision <= 9 ? 8 : 16;
        t.length = t.type == 7 ? 2 : t.type == 8 ? 4 : 8;
        t.subType = numeric ? 1 : 2;
        // The scale is stored negated, so NUMERIC(10,2) keeps -2.
        t.scale = -scale;
        t.precision = precision;
    } else {
        // Only a BLOB form can reach here, since the pattern allows nothing else.
        t.type = 261;
        // TEXT or 1 gives sub-type 1, and only then does the blob take a character set.
        t.subType = word.endsWith(QLatin1String("TEXT")) || word.endsWith(QLatin1Char('1')) ? 1 : 0;
        t.length = 8;
        t.segmentLength = 80;
        if (t.subType == 1) {
            t.charsetId = charsetId;
            t.collationId = 0;
        }
    }
    return t;
}

} // namespace ddl
