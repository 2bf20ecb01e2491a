#include "MigrationTrial.h"

#include "SchemaReader.h"
#include "platform/fb/FbConnection.h"
#include "platform/fb/FbError.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/FbTransaction.h"
#include "platform/fb/ScriptSplitter.h"
#include "platform/fb/SqlNames.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <exception>

namespace ddl {

QString TrialStepPassed(TrialStep step)
{
    switch (step) {
    case TrialStep::CopyBuilt:
        return QStringLiteral("copy of OLD built");
    case TrialStep::MigrationApplied:
        return QStringLiteral("migration applied");
    case TrialStep::EqualsNewer:
        return QStringLiteral("result equals NEW");
    case TrialStep::UndoApplied:
        return QStringLiteral("undo applied");
    case TrialStep::EqualsOlder:
        return QStringLiteral("result equals OLD");
    }
    return {};
}

QString TrialStepDoing(TrialStep step)
{
    switch (step) {
    case TrialStep::CopyBuilt:
        return QStringLiteral("building a copy of OLD");
    case TrialStep::MigrationApplied:
        return QStringLiteral("applying the migration");
    case TrialStep::EqualsNewer:
        return QStringLiteral("comparing the result with NEW");
    case TrialStep::UndoApplied:
        return QStringLiteral("applying the undo");
    case TrialStep::EqualsOlder:
        return QStringLiteral("comparing the result with OLD");
    }
    return {};
}

QString TrialResult::failureText() const
{
    if (ok)
        return {};
    QString text = QStringLiteral("Trial failed %1").arg(TrialStepDoing(failedStep));
    if (!statement.isEmpty())
        text += line > 0 ? QStringLiteral(", at line %1 of the script:\n%2").arg(line).arg(statement)
                         : QStringLiteral(":\n%1").arg(statement);
    else
        text += QLatin1Char(':');
    if (!message.isEmpty())
        text += QLatin1Char('\n') + message;
    if (!remaining.isEmpty())
        text += QStringLiteral("\nStill to do:\n") + remaining.join(QLatin1Char('\n'));
    if (!keptFolder.isEmpty())
        text += QStringLiteral("\nThe copy and its scripts are kept in %1").arg(keptFolder);
    return text;
}

QString TrialRefusal(const QString& olderSide, TrialCopy copy)
{
    if (copy == TrialCopy::WithRows && SideKindOf(olderSide) != SideKind::Database)
        return QStringLiteral("A trial with rows copies OLD with gbak, so OLD must be a database; %1 is a %2.")
            .arg(olderSide, SideKindOf(olderSide) == SideKind::Backup ? QStringLiteral("backup") : QStringLiteral("script"));
    return {};
}

namespace {

// The page size of a database, so that the copy's indexes meet the same key limits.
int DatabasePageSize(const QString& database, const SideOptions& options, QString& error)
{
    try {
        fb::Connection connection;
        PrepareCatalogueReading(connection, database, options.user, options.password);
        connection.connect();
        int size = 0;
        {
            fb::Transaction tr(&connection);
            tr.start();
            fb::Statement st(&connection, &tr);
            st.prepare(QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE"), false);
            st.execute();
            if (st.fetch())
                size = st.value(0).toInt();
            st.closeCursor();
            tr.commit();
        }
        connection.disconnect();
        return size;
    } catch (const fb::Error& e) {
        error = e.text();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    return 0;
}

// The tables whose rows a migration keeps: stored tables of OLD that NEW keeps as such.
QStringList KeptTables(const Schema& older, const Schema& newer)
{
    QStringList names;
    for (const Table& t : older.tables) {
        const Table* n = newer.table(t.name);
        if (t.relationType == RelationType::Persistent && n && n->relationType == RelationType::Persistent)
            names << t.name;
    }
    return names;
}

// The number of rows of each table, read in one snapshot of a database this program made.
QMap<QString, qint64> RowCounts(const QString& database, const QStringList& tables, const SideOptions& options)
{
    QMap<QString, qint64> counts;
    fb::Connection connection;
    PrepareCatalogueReading(connection, database, options.user, options.password);
    connection.setDatabaseTriggers(false);
    connection.connect();
    {
        fb::Transaction tr(&connection);
        tr.setIsolation(fb::Transaction::Isolation::Snapshot);
        tr.start();
        for (const QString& table : tables) {
            fb::Statement st(&connection, &tr);
            st.prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(fb::QuoteName(table)), false);
            st.execute();
            counts.insert(table, st.fetch() ? st.value(0).toLongLong() : -1);
            st.closeCursor();
        }
        tr.commit();
    }
    connection.disconnect();
    return counts;
}

class Trial {
public:
    Trial(const QString& olderSide, const Schema& older, const Schema& newer, const MigrationPlan& plan,
          const TrialOptions& options)
        : m_olderSide(olderSide), m_older(older), m_newer(newer), m_plan(plan), m_options(options),
          m_scratch(QStringLiteral("relvane-trial"), QStringLiteral("copy.fdb"))
    {
        if (options.copy == TrialCopy::WithRows)
            m_keptTables = KeptTables(older, newer);
    }

    TrialResult run()
    {
        if (m_scratch.kept())
            m_result.keptFolder = m_scratch.path();
        m_result.ok = buildCopy() && compare(TrialStep::CopyBuilt, m_older)
                      && apply(TrialStep::MigrationApplied, QStringLiteral("migration.sql"), m_plan.script())
                      && compare(TrialStep::EqualsNewer, m_newer)
                      && apply(TrialStep::UndoApplied, QStringLiteral("undo.sql"), m_plan.undoScript())
                      && compare(TrialStep::EqualsOlder, m_older);
        return m_result;
    }

private:
    bool go(TrialStep step)
    {
        return Proceed(m_options.side, QStringLiteral("Trial: ") + TrialStepDoing(step)) || fail(step, CancelledText());
    }

    bool pass(TrialStep step)
    {
        m_result.passed << step;
        if (m_options.passed)
            m_options.passed(step);
        return true;
    }

    bool fail(TrialStep step, const QString& message)
    {
        m_result.failedStep = step;
        m_result.message = message;
        m_result.message.replace(m_scratch.database, QStringLiteral("the copy"));
        return false;
    }

    // The copy: OLD's backup restored (with rows when asked), or OLD's whole-schema script
    // run into a new database, which then reads as OLD (the compare after this checks).
    bool buildCopy()
    {
        const TrialStep step = TrialStep::CopyBuilt;
        const QString refusal = TrialRefusal(m_olderSide, m_options.copy);
        if (!refusal.isEmpty())
            return fail(step, refusal);
        if (!go(step))
            return false;
        QString error;
        if (!m_scratch.prepare(error))
            return fail(step, error);
        if (m_options.copy == TrialCopy::WithRows) {
            const QString backup = m_scratch.file(QStringLiteral("old.fbk"));
            // OLD may be open elsewhere: gbak goes with this process's own Firebird
            // environment there, and -g keeps it from collecting OLD's garbage (OLD is only read).
            return gbak(step, {QStringLiteral("-b"), QStringLiteral("-g"), olderForGbak(), backup}, false)
                   && gbak(step, {QStringLiteral("-c"), backup, m_scratch.database}, true);
        }
        if (SideKindOf(m_olderSide) == SideKind::Backup)
            return gbak(step, {QStringLiteral("-c"), QStringLiteral("-m"), QFileInfo(m_olderSide).absoluteFilePath(), m_scratch.database},
                        true);
        if (SideKindOf(m_olderSide) == SideKind::Database) {
            // The engine's own copy of the metadata: a large schema's script runs for
            // minutes, one commit a statement, where gbak takes seconds. Where gbak cannot
            // reach OLD (a program holding it alone), the script makes the copy.
            const QString backup = m_scratch.file(QStringLiteral("old.fbk"));
            const ChildRun run = runGbak(step, {QStringLiteral("-b"), QStringLiteral("-m"), QStringLiteral("-g"), olderForGbak(), backup}, false);
            if (run.cancelled)
                return fail(step, CancelledText());
            if (run.ran())
                return gbak(step, {QStringLiteral("-c"), backup, m_scratch.database}, true);
            QFile::remove(backup);
        }
        int pageSize = 8192;
        if (SideKindOf(m_olderSide) == SideKind::Script) {
            QFile file(m_olderSide);
            if (file.open(QIODevice::ReadOnly))
                pageSize = ScriptPageSize(QString::fromUtf8(file.readAll()));
        } else {
            pageSize = DatabasePageSize(m_olderSide, m_options.side, error);
            if (pageSize <= 0)
                return fail(step, QStringLiteral("Cannot read the page size of %1:\n%2").arg(m_olderSide, error));
        }
        const QString charset = m_older.defaultCharset.isEmpty() ? QStringLiteral("NONE") : m_older.defaultCharset;
        error = CreateScratchDatabase(m_scratch.database, pageSize, charset, m_options.side);
        if (!error.isEmpty())
            return fail(step, QStringLiteral("No database for the copy:\n%1").arg(error));
        // In UTF8, as a script side runs: the texts of routines and views keep every character.
        return isql(step, QStringLiteral("schema.sql"), WholeSchemaScript(m_older), QStringLiteral("UTF8"));
    }

    // gbak runs in the scratch folder: a local file named relative to ours is named whole.
    QString olderForGbak() const
    {
        const QFileInfo local(m_olderSide);
        return local.isRelative() && local.exists() ? local.absoluteFilePath() : m_olderSide;
    }

    // `scratch`: in the scratch folder's own environment; else in this process's. A run
    // that did not start says so in failedToStart (gbak not found as well).
    ChildRun runGbak(TrialStep step, const QStringList& arguments, bool scratch)
    {
        const QString program = FindTool({QStringLiteral("gbak")});
        if (program.isEmpty()) {
            ChildRun none;
            none.failedToStart = true;
            return none;
        }
        return RunChild(program, arguments, m_scratch.path(), scratch ? &m_scratch : nullptr,
                        QStringLiteral("Trial: ") + TrialStepDoing(step), m_options.side, true);
    }

    bool gbak(TrialStep step, const QStringList& arguments, bool scratch)
    {
        if (FindTool({QStringLiteral("gbak")}).isEmpty())
            return fail(step, QStringLiteral("gbak was not found."));
        const ChildRun run = runGbak(step, arguments, scratch);
        if (run.cancelled)
            return fail(step, CancelledText());
        if (!run.ran()) {
            const QString words = GbakWords(run).trimmed();
            const QString what = arguments.constFirst() == QLatin1String("-b") ? QStringLiteral("Cannot back up %1 with gbak:").arg(m_olderSide)
                                                                                : QStringLiteral("Cannot restore the copy with gbak:");
            return fail(step, what + QLatin1Char('\n') + (words.isEmpty() ? QStringLiteral("gbak ended with %1").arg(run.exitCode) : words));
        }
        return true;
    }

    bool apply(TrialStep step, const QString& fileName, const QStringList& script)
    {
        // As a user runs it: isql picks the connection character set itself.
        return go(step) && isql(step, fileName, script, m_options.charset) && pass(step);
    }

    // Runs a script on the copy with isql-fb -b (stops at the first error). -nod: the
    // copy's database and DDL triggers are OLD's code, which may reach elsewhere; they
    // never fire in a scratch database.
    bool isql(TrialStep step, const QString& fileName, const QStringList& lines, const QString& charset)
    {
        const QString program = FindTool({QStringLiteral("isql-fb"), QStringLiteral("isql")});
        if (program.isEmpty())
            return fail(step, QStringLiteral("isql-fb was not found."));
        const QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        QFile file(m_scratch.file(fileName));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.flush())
            return fail(step, QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
        file.close();
        QStringList arguments = {QStringLiteral("-b"), QStringLiteral("-q"), QStringLiteral("-nod")};
        if (!charset.isEmpty())
            arguments << QStringLiteral("-ch") << charset;
        arguments << QStringLiteral("-i") << fileName << m_scratch.database;
        const ChildRun run = RunChild(program, arguments, m_scratch.path(), &m_scratch,
                                      QStringLiteral("Trial: ") + TrialStepDoing(step), m_options.side, false);
        if (run.cancelled)
            return fail(step, CancelledText());
        if (run.ran() && !run.errors.contains(QLatin1String("Statement failed")))
            return true;
        QString words = run.errors;
        // isql names the line: "After line N in file F" (the statement after line N
        // failed) or "At line N in file F" (the one at line N).
        static const QRegularExpression where(QStringLiteral("^\\s*(After|At) line (\\d+) in file .*$"),
                                              QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = where.match(words);
        if (m.hasMatch()) {
            const int n = m.captured(2).toInt();
            const bool after = m.captured(1) == QLatin1String("After");
            const fb::ScriptStatement* found = nullptr;
            const QList<fb::ScriptStatement> statements = fb::SplitScript(text);
            for (const fb::ScriptStatement& st : statements) {
                if (after ? st.line > n : st.line <= n)
                    found = &st;
                if (after && found)
                    break;
            }
            if (found) {
                m_result.line = found->line;
                m_result.statement = found->text;
            }
            words.remove(m.capturedStart(), m.capturedLength());
        }
        words = words.trimmed();
        return fail(step, words.isEmpty() ? QStringLiteral("isql ended with %1").arg(run.exitCode) : words);
    }

    // Reads the copy and plans from it to `expected`: nothing may be left to do.
    bool compare(TrialStep step, const Schema& expected)
    {
        if (step != TrialStep::CopyBuilt && !go(step))
            return false;
        const SideResult copy = ReadScratchDatabase(m_scratch.database, QStringLiteral("the copy"), m_options.side);
        if (!copy.ok)
            return fail(step, copy.error);
        const MigrationPlan left = PlanMigration(copy.schema, expected);
        if (!left.empty()) {
            m_result.remaining = left.script();
            return fail(step, step == TrialStep::EqualsNewer ? QStringLiteral("The copy still differs from NEW.")
                                                             : QStringLiteral("The copy differs from OLD."));
        }
        return rowsKept(step) && pass(step);
    }

    // With rows: every table the migration keeps holds as many rows as OLD's copy did.
    bool rowsKept(TrialStep step)
    {
        if (m_keptTables.isEmpty())
            return true;
        QMap<QString, qint64> counts;
        try {
            counts = RowCounts(m_scratch.database, m_keptTables, m_options.side);
        } catch (const fb::Error& e) {
            return fail(step, QStringLiteral("Cannot count the rows of the copy:\n%1").arg(e.text()));
        } catch (const std::exception& e) {
            return fail(step, QStringLiteral("Cannot count the rows of the copy:\n%1").arg(QString::fromUtf8(e.what())));
        }
        if (step == TrialStep::CopyBuilt) {
            m_rowCounts = counts;
            return true;
        }
        QStringList lost;
        for (auto it = m_rowCounts.cbegin(); it != m_rowCounts.cend(); ++it)
            if (counts.value(it.key()) != it.value())
                lost << QStringLiteral("%1: %2 rows in the copy of OLD, %3 now").arg(it.key()).arg(it.value()).arg(counts.value(it.key()));
        if (!lost.isEmpty())
            return fail(step, QStringLiteral("Rows of tables the migration keeps went:\n") + lost.join(QLatin1Char('\n')));
        return true;
    }

    const QString m_olderSide;
    const Schema& m_older;
    const Schema& m_newer;
    const MigrationPlan& m_plan;
    const TrialOptions& m_options;
    ScratchFolder m_scratch;
    TrialResult m_result;
    QStringList m_keptTables;            // with rows: the tables whose rows are counted
    QMap<QString, qint64> m_rowCounts;   // their rows in the copy of OLD
};

} // namespace

TrialResult RunTrial(const QString& olderSide, const Schema& older, const Schema& newer, const MigrationPlan& plan,
                     const TrialOptions& options)
{
    return Trial(olderSide, older, newer, plan, options).run();
}

} // namespace ddl
