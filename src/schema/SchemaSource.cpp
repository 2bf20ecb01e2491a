#include "SchemaSource.h"

#include "SchemaReader.h"
#include "platform/fb/FbConnection.h"
#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbError.h"
#include "platform/fb/FbTransaction.h"
#include "platform/fb/ScriptSplitter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <exception>
#include <future>
#include <optional>

namespace ddl {

namespace {

// What the children that build a scratch database may not do, whatever their input
// says: read or write external table files, load legacy function libraries.
const QStringList kScratchSettings = {
    QStringLiteral("ExternalFileAccess = None"),
    QStringLiteral("UdfAccess = None"),
    QStringLiteral("ServerMode = SuperClassic"),
};

// ---- reading a database

// Reads the schema of an attached database in one snapshot. A database of another
// dialect is refused as the export refuses it.
void ReadSchema(fb::Connection& connection, const QString& label, SideResult& result)
{
    if (connection.dialect() < 3) {
        result.error = QStringLiteral("%1 is a database of SQL dialect %2; only dialect 3 databases can be compared.")
                           .arg(label)
                           .arg(connection.dialect());
        return;
    }
    fb::Transaction snapshot(&connection);
    snapshot.setIsolation(fb::Transaction::Isolation::Snapshot);
    result.schema = LoadSchema(&connection, {}, &snapshot);
    snapshot.commit();
    result.ok = true;
}

// `scratch`: a database this side made itself, whose triggers must not fire.
void ReadDatabase(const QString& name, const QString& label, bool scratch, const SideOptions& options,
                  SideResult& result)
{
    try {
        fb::Connection connection;
        PrepareCatalogueReading(connection, name, options.user, options.password);
        connection.setDatabaseTriggers(!scratch);
        connection.connect();
        ReadSchema(connection, label, result);
        connection.disconnect();
    } catch (const fb::Error& e) {
        result.ok = false;
        result.error = QStringLiteral("Cannot read %1:\n%2").arg(label, e.text());
    } catch (const std::exception& e) {
        result.ok = false;
        result.error = QStringLiteral("Cannot read %1:\n%2").arg(label, QString::fromUtf8(e.what()));
    }
    if (!result.ok)
        result.schema = Schema();
}

// ---- a backup

void LoadBackup(const QString& side, const SideOptions& options, SideResult& result)
{
    const QFileInfo file(side);
    if (!file.isFile()) {
        result.error = QStringLiteral("Cannot restore %1: the file does not exist.").arg(side);
        return;
    }
    const QString gbak = FindTool({QStringLiteral("gbak")});
    if (gbak.isEmpty()) {
        result.error = QStringLiteral("Cannot restore %1: gbak was not found.").arg(side);
        return;
    }
    const QString step = QStringLiteral("Restoring %1").arg(side);
    if (!Proceed(options, step)) {
        result.error = CancelledText();
        return;
    }
    ScratchFolder scratch;
    QString error;
    if (!scratch.prepare(error)) {
        result.error = QStringLiteral("Cannot restore %1: %2").arg(side, error);
        return;
    }
    // Metadata only: the compare reads the catalogue, and the rows would only cost time.
    const ChildRun run = RunChild(gbak,
                                  {QStringLiteral("-c"), QStringLiteral("-m"), file.absoluteFilePath(), scratch.database},
                                  scratch.path(), &scratch, step, options, true);
    if (run.cancelled) {
        result.error = CancelledText();
        return;
    }
    if (run.failedToStart || run.exitCode != 0) {
        QString words = GbakWords(run);
        words.replace(scratch.database, QStringLiteral("the scratch database"));
        result.error = QStringLiteral("Cannot restore %1 with gbak:\n%2")
                           .arg(side, words.isEmpty() ? QStringLiteral("gbak ended with %1").arg(run.exitCode) : words);
        return;
    }
    if (!Proceed(options, QStringLiteral("Reading %1").arg(side))) {
        result.error = CancelledText();
        return;
    }
    ReadDatabase(scratch.database, side, true, options, result);
}

// ---- a script

enum class TokenKind { Word, Literal, Other };

struct Token {
    TokenKind kind;
    QString text; // a word in upper case; a literal's value; a number's digits; a sign
};

bool IsWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// The tokens of a text as isql and Firebird read it: comments are skipped, strings
// ('...', q'{...}') become literals, quoted names are left out (no keyword is quoted).
QList<Token> Tokens(QStringView s)
{
    QList<Token> tokens;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n' && s[i] != u'\r')
                ++i;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype close = s.indexOf(u"*/", i + 2);
            i = close < 0 ? n : close + 2;
        } else if ((c == u'q' || c == u'Q') && i + 2 < n && s[i + 1] == u'\'' && !s[i + 2].isSpace()) {
            const QChar open = s[i + 2];
            const QChar close = open == u'(' ? u')' : open == u'[' ? u']' : open == u'{' ? u'}' : open == u'<' ? u'>' : open;
            qsizetype j = i + 3;
            while (j + 1 < n && !(s[j] == close && s[j + 1] == u'\''))
                ++j;
            tokens << Token{TokenKind::Literal, s.mid(i + 3, j - i - 3).toString()};
            i = j + 1 < n ? j + 2 : n;
        } else if (c == u'\'' || c == u'"') {
            QString value;
            qsizetype j = i + 1;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                value += s[j++];
            }
            if (c == u'\'')
                tokens << Token{TokenKind::Literal, value};
            i = j + 1;
        } else if (c.isDigit()) {
            qsizetype j = i + 1;
            while (j < n && s[j].isDigit())
                ++j;
            tokens << Token{TokenKind::Other, s.mid(i, j - i).toString()};
            i = j;
        } else if (IsWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && IsWordChar(s[j]))
                ++j;
            tokens << Token{TokenKind::Word, s.mid(i, j - i).toString().toUpper()};
            i = j;
        } else {
            tokens << Token{TokenKind::Other, QString(c)};
            ++i;
        }
    }
    return tokens;
}

bool HasWords(const QList<Token>& tokens, std::initializer_list<const char*> words)
{
    const qsizetype count = static_cast<qsizetype>(words.size());
    for (qsizetype i = 0; i + count <= tokens.size(); ++i) {
        qsizetype k = 0;
        for (const char* w : words) {
            if (tokens[i + k].kind != TokenKind::Word || tokens[i + k].text != QLatin1String(w))
                break;
            ++k;
        }
        if (k == count)
            return true;
    }
    return false;
}

QString Word(const QList<Token>& tokens, qsizetype i)
{
    return i < tokens.size() && tokens[i].kind == TokenKind::Word ? tokens[i].text : QString();
}

// A script made fit to run in a scratch database: its own CREATE DATABASE taken out
// (its page size and default character set are kept for the scratch database), or
// why it cannot run there.
struct PreparedScript {
    QString text;
    QString error;
    int pageSize = 8192;
    QString charset = QStringLiteral("UTF8");
};

// Blanks a statement out of the script, keeping its line breaks so that isql's line
// numbers stay those of the file.
void Blank(QString& text, const fb::ScriptStatement& st)
{
    for (qsizetype i = st.offset; i < st.offset + st.text.size() && i < text.size(); ++i)
        if (text[i] != u'\n' && text[i] != u'\r')
            text[i] = u' ';
}

// A script side builds a schema in its scratch database and nothing else. Refused:
// isql commands that reach other files or programs (CONNECT to another database,
// INPUT, OUTPUT, SHELL, EDIT, BLOBDUMP, BLOBVIEW, DROP DATABASE), statements that
// make files beside the database (secondary, difference and shadow files), and
// dynamic SQL (EXECUTE STATEMENT, which can attach to other databases) in a script
// that also runs code. Database and DDL triggers never fire while it runs; external
// tables and legacy functions are not reachable (see kScratchSettings).
PreparedScript PrepareScript(const QString& script)
{
    PreparedScript prepared;
    prepared.text = script;
    const QList<fb::ScriptStatement> statements = fb::SplitScript(script);
    auto refuse = [&](const fb::ScriptStatement& st, const QString& why) {
        prepared.error = QStringLiteral("line %1: %2").arg(st.line).arg(why);
        return prepared;
    };
    std::optional<QString> createdFile;
    const fb::ScriptStatement* runsCode = nullptr;
    const fb::ScriptStatement* dynamicSql = nullptr;
    for (const fb::ScriptStatement& st : statements) {
        if (!st.error.isEmpty())
            return refuse(st, st.error);
        const QList<Token> tokens = Tokens(st.text);
        const QString first = Word(tokens, 0);
        const QString second = Word(tokens, 1);
        if (!dynamicSql && HasWords(tokens, {"EXECUTE", "STATEMENT"}))
            dynamicSql = &st;
        if (first.isEmpty()) { // no keyword first: nothing that only builds a schema
            if (!runsCode)
                runsCode = &st;
            continue;
        }
        if ((first == QLatin1String("CREATE") && (second == QLatin1String("DATABASE") || second == QLatin1String("SCHEMA")))) {
            if (createdFile)
                return refuse(st, QStringLiteral("a second CREATE DATABASE; a script side runs in one scratch database."));
            createdFile = tokens.size() > 2 && tokens[2].kind == TokenKind::Literal ? tokens[2].text : QString();
            for (qsizetype i = 3; i < tokens.size(); ++i) {
                if (Word(tokens, i) == QLatin1String("PAGE_SIZE")) {
                    qsizetype v = i + 1;
                    if (v < tokens.size() && tokens[v].text == QLatin1String("="))
                        ++v;
                    if (v < tokens.size() && tokens[v].text.toInt() > 0)
                        prepared.pageSize = tokens[v].text.toInt();
                } else if (Word(tokens, i) == QLatin1String("DEFAULT") && Word(tokens, i + 1) == QLatin1String("CHARACTER")
                           && Word(tokens, i + 2) == QLatin1String("SET") && !Word(tokens, i + 3).isEmpty()) {
                    prepared.charset = Word(tokens, i + 3);
                }
            }
            // A database made without a default character set has NONE.
            if (!HasWords(tokens, {"DEFAULT", "CHARACTER", "SET"}))
                prepared.charset = QStringLiteral("NONE");
            Blank(prepared.text, st);
            continue;
        }
        if (first == QLatin1String("CONNECT")) {
            const QString file = tokens.size() > 1 && tokens[1].kind == TokenKind::Literal ? tokens[1].text : QString();
            if (createdFile && !file.isEmpty() && file == *createdFile) {
                Blank(prepared.text, st);
                continue;
            }
            return refuse(st, QStringLiteral("CONNECT to another database; a script side runs in a scratch database of its own."));
        }
        static const QStringList commands = {
            QStringLiteral("IN"), QStringLiteral("INP"), QStringLiteral("INPU"), QStringLiteral("INPUT"),
            QStringLiteral("OUT"), QStringLiteral("OUTP"), QStringLiteral("OUTPU"), QStringLiteral("OUTPUT"),
            QStringLiteral("SHELL"), QStringLiteral("EDIT"), QStringLiteral("BLOBDUMP"), QStringLiteral("BLOBVIEW")};
        if (commands.contains(first))
            return refuse(st, QStringLiteral("%1 reaches beyond the script; a script side may only build a schema.").arg(first));
        if (first == QLatin1String("DROP") && (second == QLatin1String("DATABASE") || second == QLatin1String("SCHEMA")))
            return refuse(st, QStringLiteral("DROP DATABASE; a script side may only build a schema."));
        if ((first == QLatin1String("ALTER") && second == QLatin1String("DATABASE")
             && (HasWords(tokens, {"ADD", "FILE"}) || HasWords(tokens, {"DIFFERENCE", "FILE"}) || HasWords(tokens, {"BEGIN", "BACKUP"})))
            || (first == QLatin1String("CREATE") && second == QLatin1String("SHADOW")))
            return refuse(st, QStringLiteral("files beside the database (secondary, difference or shadow files); "
                                             "a script side may only build a schema."));
        static const QStringList builds = {
            QStringLiteral("CREATE"), QStringLiteral("ALTER"), QStringLiteral("RECREATE"), QStringLiteral("DROP"),
            QStringLiteral("DECLARE"), QStringLiteral("COMMENT"), QStringLiteral("GRANT"), QStringLiteral("REVOKE"),
            QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"), QStringLiteral("SET"), QStringLiteral("SHOW"),
            QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE"), QStringLiteral("HELP"), QStringLiteral("QUIT"),
            QStringLiteral("EXIT")};
        if (!runsCode && !builds.contains(first))
            runsCode = &st;
    }
    if (runsCode && dynamicSql) {
        const QString what = Word(Tokens(runsCode->text), 0);
        return refuse(*runsCode, QStringLiteral("%1 runs code, and the script holds EXECUTE STATEMENT (line %2), which can "
                                                "reach other databases; a script side may run statements or hold dynamic "
                                                "SQL, not both.")
                                     .arg(what.isEmpty() ? QStringLiteral("the statement") : what)
                                     .arg(dynamicSql->line));
    }
    return prepared;
}

void LoadScript(const QString& side, const SideOptions& options, SideResult& result)
{
    QFile file(side);
    if (!QFileInfo(side).isFile() || !file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Cannot run %1: %2").arg(side, QFileInfo::exists(side) ? file.errorString()
                                                                                              : QStringLiteral("the file does not exist."));
        return;
    }
    const PreparedScript prepared = PrepareScript(QString::fromUtf8(file.readAll()));
    file.close();
    if (!prepared.error.isEmpty()) {
        result.error = QStringLiteral("Cannot run %1: %2").arg(side, prepared.error);
        return;
    }
    const QString isql = FindTool({QStringLiteral("isql-fb"), QStringLiteral("isql")});
    if (isql.isEmpty()) {
        result.error = QStringLiteral("Cannot run %1: isql-fb was not found.").arg(side);
        return;
    }
    const QString step = QStringLiteral("Running %1").arg(side);
    if (!Proceed(options, step)) {
        result.error = CancelledText();
        return;
    }
    ScratchFolder scratch;
    QString error;
    if (!scratch.prepare(error)) {
        result.error = QStringLiteral("Cannot run %1: %2").arg(side, error);
        return;
    }
    // isql names the file it reads in its messages: give it the script's own name.
    const QString copy = scratch.file(QFileInfo(side).fileName());
    {
        QFile out(copy);
        if (!out.open(QIODevice::WriteOnly) || out.write(prepared.text.toUtf8()) < 0 || !out.flush()) {
            result.error = QStringLiteral("Cannot run %1: %2").arg(side, out.errorString());
            return;
        }
    }
    error = CreateScratchDatabase(scratch.database, prepared.pageSize, prepared.charset, options);
    if (!error.isEmpty()) {
        result.error = QStringLiteral("Cannot run %1: no scratch database:\n%2").arg(side, error);
        return;
    }
    // -b stops at the first error; -nod keeps database and DDL triggers from firing.
    const ChildRun run = RunChild(isql,
                                  {QStringLiteral("-b"), QStringLiteral("-q"), QStringLiteral("-nod"), QStringLiteral("-ch"),
                                   QStringLiteral("UTF8"), QStringLiteral("-i"), QFileInfo(copy).fileName(), scratch.database},
                                  scratch.path(), &scratch, step, options, false);
    if (run.cancelled) {
        result.error = CancelledText();
        return;
    }
    // SET BAIL OFF in the script lets isql go on and end well after a failure.
    if (run.failedToStart || run.exitCode != 0 || run.errors.contains(QLatin1String("Statement failed"))) {
        QString words = run.errors;
        words.replace(scratch.database, QStringLiteral("the scratch database"));
        result.error = QStringLiteral("The script %1 does not run:\n%2")
                           .arg(side, words.isEmpty() ? QStringLiteral("isql ended with %1").arg(run.exitCode) : words);
        return;
    }
    if (!Proceed(options, QStringLiteral("Reading what %1 built").arg(side))) {
        result.error = CancelledText();
        return;
    }
    ReadDatabase(scratch.database, side, true, options, result);
}

} // namespace

QString CancelledText() { return QStringLiteral("Cancelled"); }

bool Proceed(const SideOptions& options, const QString& step)
{
    return !options.progress || options.progress(step);
}

ScratchFolder::ScratchFolder(const QString& prefix, const QString& databaseName)
    : m_folder(QDir::tempPath() + QLatin1Char('/') + prefix + QStringLiteral("-XXXXXX"))
{
    database = m_folder.filePath(databaseName);
    // For a closer look at what a child did: the folder stays, and whoever reports says where.
    if (qEnvironmentVariableIsSet("RELVANE_KEEP_SCRATCH"))
        m_folder.setAutoRemove(false);
}

bool ScratchFolder::prepare(QString& error)
{
    if (!m_folder.isValid()) {
        error = QStringLiteral("no scratch folder: %1").arg(m_folder.errorString());
        return false;
    }
    fb::EnsureEmbeddedEnvironment();
    configuration = m_folder.filePath(QStringLiteral("firebird"));
    locks = m_folder.filePath(QStringLiteral("locks"));
    if (!QDir().mkpath(configuration) || !QDir().mkpath(locks)
        || !fb::WriteConfiguration(configuration, kScratchSettings + QStringList{QStringLiteral("SecurityDatabase = ") + database})) {
        error = QStringLiteral("the Firebird configuration could not be found or copied");
        return false;
    }
    return true;
}

// With a scratch folder, FIREBIRD points at its configuration and FIREBIRD_LOCK at its
// lock folder: the engine's shared memory (lock tables, user mapping) then belongs to
// the child alone, so that a child killed in the middle of it cannot leave a mutex
// held that other processes, a server among them, wait for.
ChildRun RunChild(const QString& program, const QStringList& arguments, const QString& workingFolder,
                  const ScratchFolder* scratch, const QString& step, const SideOptions& options, bool merged)
{
    ChildRun run;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    if (!options.user.isEmpty())
        env.insert(QStringLiteral("ISC_USER"), options.user);
    if (!options.password.isEmpty())
        env.insert(QStringLiteral("ISC_PASSWORD"), options.password);
    if (scratch) {
        env.insert(QStringLiteral("FIREBIRD"), scratch->configuration);
        env.insert(QStringLiteral("FIREBIRD_LOCK"), scratch->locks);
    }
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    if (merged)
        process.setProcessChannelMode(QProcess::MergedChannels);
    else
        process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(30000)) {
        run.failedToStart = true;
        run.errors = process.errorString();
        return run;
    }
    while (!process.waitForFinished(100)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (!Proceed(options, step)) {
            process.kill();
            process.waitForFinished(-1);
            run.cancelled = true;
            return run;
        }
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(merged ? process.readAllStandardOutput() : process.readAllStandardError()).trimmed();
    return run;
}

QString FindTool(const QStringList& names)
{
    for (const QString& name : names) {
        const QString found = fb::FindUtility(name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString GbakWords(const ChildRun& run)
{
    QString words = run.errors;
    // At the end of a short backup gbak asks for the next volume; nobody answers.
    static const QRegularExpression prompt(QStringLiteral("\\s*Press return to reopen.*Name:\\s*"),
                                           QRegularExpression::DotMatchesEverythingOption);
    words.replace(prompt, QStringLiteral("\n"));
    return words;
}

QString CreateScratchDatabase(const QString& path, int pageSize, const QString& charset, const SideOptions& options)
{
    try {
        fb::Connection creator;
        creator.setParam(fb::Connection::PathParam, path);
        creator.setParam(fb::Connection::UserNameParam, options.user);
        creator.setParam(fb::Connection::PasswordParam, options.password);
        creator.createDatabase(pageSize, charset, 3);
        // Thrown away afterwards: no page need reach the disk at each commit.
        creator.setForcedWrites(false);
        creator.connect();
        creator.disconnect();
    } catch (const fb::Error& e) {
        return e.text();
    }
    return {};
}

SideResult ReadScratchDatabase(const QString& database, const QString& label, const SideOptions& options)
{
    SideResult result;
    ReadDatabase(database, label, true, options, result);
    return result;
}

int ScriptPageSize(const QString& script) { return PrepareScript(script).pageSize; }

SideKind SideKindOf(const QString& side)
{
    if (side.endsWith(QLatin1String(".gbk"), Qt::CaseInsensitive) || side.endsWith(QLatin1String(".fbk"), Qt::CaseInsensitive))
        return SideKind::Backup;
    if (side.endsWith(QLatin1String(".sql"), Qt::CaseInsensitive))
        return SideKind::Script;
    return SideKind::Database;
}

SideResult LoadSide(const QString& side, const SideOptions& options)
{
    SideResult result;
    if (side.trimmed().isEmpty()) {
        result.error = QStringLiteral("No side given.");
        return result;
    }
    switch (SideKindOf(side)) {
    case SideKind::Backup:
        LoadBackup(side, options, result);
        break;
    case SideKind::Script:
        LoadScript(side, options, result);
        break;
    case SideKind::Database:
        if (!Proceed(options, QStringLiteral("Reading %1").arg(side))) {
            result.error = CancelledText();
            break;
        }
        ReadDatabase(side, side, false, options, result);
        break;
    }
    if (result.ok && !Proceed(options, QStringLiteral("Read %1").arg(side))) {
        result = SideResult();
        result.error = CancelledText();
    }
    return result;
}

SidePair LoadSides(const QString& older, const QString& newer, const SideOptions& options)
{
    SidePair sides;
    if (options.progress) {
        // Whoever watches gets one step after the other.
        sides.older = LoadSide(older, options);
        if (sides.older.ok)
            sides.newer = LoadSide(newer, options);
        return sides;
    }
    // Each side has its own attachment or child process: the two are read at once.
    auto other = std::async(std::launch::async, [&] { return LoadSide(older, options); });
    sides.newer = LoadSide(newer, options);
    sides.older = other.get();
    return sides;
}

} // namespace ddl
