/*
 * Program entry point. It parses the command line under a plain QCoreApplication and runs the
 * commands that need no window system. For the commands that draw or create databases, it replaces
 * that object with the GUI application; for anything else it opens the main window. Each command
 * function turns a library result into text on stdout or stderr and an exit code. CommandLine
 * holds the options and refuses wrong combinations before anything runs. Qt allows one application
 * object at a time, so the core object is reset before ui::Application is made, and
 * QT_QPA_PLATFORM has to be set before that. The GUI path creates the data modules, then the
 * windows, and destroys them in reverse.
 */
#include "Main.h"
#include "Pictures.h"
#include "Startup.h"
#include "diagrams/DiagramPictures.h"
#include "diagrams/TableShapes.h"
#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Process.h"
#include "repository/AppSettings.h"
#include "repository/MDLoginFrm.h"
#include "repository/ModelDocument.h"
#include "repository/RepositoryCreator.h"
#include "schema/DdlExport.h"
#include "schema/Impact.h"
#include "schema/MigrationTrial.h"
#include "schema/PlanChange.h"
#include "schema/SchemaDiff.h"
#include "schema/SchemaSource.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <memory>
#include <optional>

#ifndef RELVANE_VERSION
// This value is used only when the build does not define the version.
#define RELVANE_VERSION "0.1"
#endif

namespace {

// Exits 0 after printing the path, or 1 with the reason on stderr.
int createRepository(const QString& path, const QString& user, const QString& password)
{
    try {
        repository::CreateRepository(path, user, password);
        std::printf("Repository created: %s\n", qPrintable(path));
        return 0;
    } catch (const fb::Error& e) {
        // A Firebird error is reported with its own full text and the path it was about.
        std::fprintf(stderr, "Could not create the repository %s:\n%s\n", qPrintable(path), qPrintable(e.text()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not create the repository: %s\n", e.what());
    }
    return 1;
}

// Where no window is shown, what the program would say goes to the error output
// and every question is answered No.
class ConsolePrompts : public ui::PromptHandler {
public:
    // The handler registers itself on construction and unregisters in its destructor, so a stack
    // object covers exactly the call made while it lives.
    ConsolePrompts() { ui::SetPromptHandler(this); }
    ~ConsolePrompts() override { ui::SetPromptHandler(nullptr); }
    void message(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool confirm(const QString& text) override
    {
        std::fprintf(stderr, "%s (answered No)\n", qPrintable(text));
        // Every question gets No, so a step that asks never waits for an answer nobody can give.
        return false;
    }
    bool inputQuery(const QString&, const QString& prompt, QString&) override
    {
        std::fprintf(stderr, "%s (cancelled)\n", qPrintable(prompt));
        return false;
    }
};

int createDemo(const QString& folder, const QString& user, const QString& password)
{
    // Prompts from the demo drawing go to stderr for the duration of CreateDrawnDemo.
    ConsolePrompts console;
    try {
        CreateDrawnDemo(folder, user, password);
        std::printf("Demo repository and database created in %s\n", qPrintable(folder));
        return 0;
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "Could not create the demo in %s:\n%s\n", qPrintable(folder), qPrintable(e.text()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not create the demo: %s\n", e.what());
    }
    return 1;
}

int extractDdl(const QString& database, const QStringList& tables, const QString& user, const QString& password,
               const ddl::ExportOptions& options)
{
    // The whole script or nothing: a failure halfway must not leave half a script behind.
    const ddl::ExportResult result = ddl::ExportDdl(database, tables, user, password, options);
    // On failure nothing goes to stdout, and the exit code is 1.
    if (!result.ok) {
        std::fprintf(stderr, "Could not extract the DDL of %s:\n%s\n", qPrintable(database), qPrintable(result.error));
        return 1;
    }
    const QByteArray text = result.script.toUtf8();
    // The script is written as raw UTF-8 bytes with fwrite, so its text is not treated as a format
    // string.
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    // A failed flush, such as a full disk or a closed pipe, turns a complete export into exit 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Converts to UTF-8 and writes without formatting or flushing; callers that need the text out
// flush the stream themselves.
void writeOut(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

// Exit 0: no differences, nothing printed. 1: the migration on stdout, its undo in
// `undoFile`. 2: trouble, said on stderr, nothing on stdout, no undo file. 3: the
// migration would lose data and that was not allowed, or rows of OLD would break it:
// the hazards and the data checks' findings on stderr. With a trial, the migration and
// its undo first run on a scratch copy of OLD, each step said on stderr as it passes;
// a failed trial is trouble.
int diff(const QString& older, const QString& newer, bool allowDataLoss, bool dataChecks, const QString& undoFile,
         const QString& user, const QString& password, std::optional<ddl::TrialCopy> trial)
{
    // The same user and password are used for both sides of the compare.
    ddl::DiffOptions options;
    options.side.user = user;
    options.side.password = password;
    options.allowDataLoss = allowDataLoss;
    options.dataChecks = dataChecks;
    if (trial) {
        options.trial = ddl::TrialOptions{};
        options.trial->copy = *trial;
        // Each passed step is flushed at once, so progress appears while the trial runs even when
        // stderr is redirected to a file.
        options.trial->passed = [](ddl::TrialStep step) {
            writeOut(stderr, QStringLiteral("Trial: %1\n").arg(ddl::TrialStepPassed(step)));
            std::fflush(stderr);
        };
    }
    const ddl::DiffResult result = ddl::DiffSides(older, newer, options);
    switch (result.outcome) {
    case ddl::DiffOutcome::Same:
        return 0;
    case ddl::DiffOutcome::Trouble:
        // A failed trial is reported with the trial's own failure text; any other trouble uses
        // result.error.
        if (result.trouble == ddl::DiffTrouble::Trial)
            writeOut(stderr, QStringLiteral("The migration from %1 to %2 does not pass its trial on a copy of %1.\n%3\n")
                                 .arg(older, newer, result.trial->failureText()));
        else
            writeOut(stderr, QStringLiteral("Could not compare %1 with %2:\n%3\n").arg(older, newer, result.error));
        return 2;
    case ddl::DiffOutcome::Hazards:
        // Both messages can appear. Hazards are printed only when there are some and data loss was
        // not allowed; findings are printed whenever there are any.
        if (!result.plan.hazards.isEmpty() && !allowDataLoss)
            writeOut(stderr, QStringLiteral("The migration from %1 to %2 would lose data; --allow-data-loss lets it:\n%3\n")
                                 .arg(older, newer, result.hazardLines().join(QLatin1Char('\n'))));
        if (!result.findings.isEmpty())
            writeOut(stderr, QStringLiteral("Rows of %1 would break the migration to %2; it is not given:\n%3\n")
                                 .arg(older, newer, result.findingLines().join(QLatin1Char('\n'))));
        return 3;
    // Only this outcome goes on to write the scripts.
    case ddl::DiffOutcome::Differences:
        break;
    }
    // Checks that could not run do not refuse the migration, but are said.
    if (!result.findings.isEmpty())
        writeOut(stderr, result.findingLines().join(QLatin1Char('\n')) + QLatin1Char('\n'));
    if (result.trial && !result.trial->keptFolder.isEmpty())
        writeOut(stderr, QStringLiteral("Trial: the copy and its scripts are kept in %1\n").arg(result.trial->keptFolder));
    // The undo script first: when it cannot be written, nothing is printed.
    if (!undoFile.isEmpty()) {
        // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves
        // any earlier file at that path unchanged.
        QSaveFile undo(undoFile);
        const QByteArray text = (result.plan.undoScript().join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        // A short write counts as a failure, just like a failed open or commit.
        if (!undo.open(QIODevice::WriteOnly) || undo.write(text) != text.size() || !undo.commit()) {
            writeOut(stderr, QStringLiteral("Could not write the undo script %1: %2\n").arg(undoFile, undo.errorString()));
            return 2;
        }
    }
    writeOut(stdout, result.plan.script().join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // When stdout cannot be flushed, the undo file is removed so that no undo script is left
    // behind without its migration.
    if (std::fflush(stdout) != 0) {
        if (!undoFile.isEmpty())
            QFile::remove(undoFile);
        return 2;
    }
    // Exit 1 means differences were found and printed.
    return 1;
}

// Exit 1: the planned script on stdout (Firebird's own statement alone where it makes
// the change in place), its undo in `undoFile`. 0: the change changes nothing. 3:
// refused, the reasons (hazards, rows that break it, dependents that cannot follow) on
// stderr. 2: trouble (a statement not taken, an unknown object, a database not read).
int planChange(const QString& database, const QString& statement, bool allowDataLoss, const QString& undoFile,
               const QString& user, const QString& password)
{
    ddl::SideOptions side;
    side.user = user;
    side.password = password;
    ddl::ChangeOptions options;
    options.allowDataLoss = allowDataLoss;
    const ddl::ChangePlan plan = ddl::PlanChangeOn(database, statement, side, options);
    // The reasons are joined once and used by both the trouble and the refused messages.
    const QString reasons = plan.reasons.join(QLatin1Char('\n'));
    switch (plan.outcome) {
    case ddl::ChangeOutcome::Nothing: return 0;
    case ddl::ChangeOutcome::Trouble:
        writeOut(stderr, QStringLiteral("Could not plan the change on %1:\n%2\n").arg(database, reasons));
        return 2;
    case ddl::ChangeOutcome::Refused:
        // The hint about the flag is added only when there are hazards and the flag was not given.
        // For example, with hazards present and no --allow-data-loss, the heading reads "The
        // change is refused (--allow-data-loss lets data go):".
        writeOut(stderr, QStringLiteral("The change is refused%1:\n%2\n")
                             .arg(plan.hazards.isEmpty() || allowDataLoss ? QString()
                                                                          : QStringLiteral(" (--allow-data-loss lets data go)"),
                                  reasons));
        return 3;
    case ddl::ChangeOutcome::Planned: break;
    }
    // As in diff, the undo script is written before the script is printed, and it is removed again
    // if stdout cannot be flushed.
    if (!undoFile.isEmpty()) {
        QSaveFile undo(undoFile);
        const QByteArray text = (plan.undoScript.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        if (!undo.open(QIODevice::WriteOnly) || undo.write(text) != text.size() || !undo.commit()) {
            writeOut(stderr, QStringLiteral("Could not write the undo script %1: %2\n").arg(undoFile, undo.errorString()));
            return 2;
        }
    }
    writeOut(stdout, plan.script.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    if (std::fflush(stdout) != 0) {
        if (!undoFile.isEmpty())
            QFile::remove(undoFile);
        return 2;
    }
    return 1;
}

// What uses OBJECT[.COLUMN] of `database`, as an indented tree on stdout. Exit 0 when
// printed, 2 for a database that cannot be read or an object it does not hold.
int depends(const QString& database, const QString& object, const QString& user, const QString& password)
{
    ddl::SideOptions options;
    options.user = user;
    options.password = password;
    const ddl::SideResult side = ddl::LoadSide(database, options);
    if (!side.ok) {
        writeOut(stderr, QStringLiteral("Could not read %1:\n%2\n").arg(database, side.error));
        return 2;
    }
    const ddl::ImpactIndex impact(side.schema);
    // The object name is resolved to a key first; an unknown name ends with exit 2 before any tree
    // is built.
    const std::optional<QString> key = impact.resolve(object);
    if (!key) {
        writeOut(stderr, QStringLiteral("%1 holds no object named %2.\n").arg(database, object));
        return 2;
    }
    // The tree follows the UsedBy direction from the resolved object.
    const ddl::ImpactNode tree = impact.tree(*key, ddl::ImpactDirection::UsedBy, false);
    writeOut(stdout, ddl::ImpactLines(tree).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // A failed flush of the printed tree also gives exit 2.
    return std::fflush(stdout) == 0 ? 0 : 2;
}

// The submodels' diagrams drawn with the program's own shapes and style library, as
// the diagram window draws them.
QList<ddl::DiagramPicture> DrawWithOwnShapes(const QList<repository::StoredSubmodel>& stored, const ddl::Schema& schema,
                                             QStringList& problems)
{
    // The shapes are registered and a library is built only when none exists, and only then is it
    // destroyed afterwards. A library already set up, such as a test's, therefore survives.
    const bool ownLibrary = !TabellenTemplate;
    if (ownLibrary) {
        RegisterTableShapes();
        CreateTableStyleLibrary(pictures::KeyMarkers());
    }
    QList<ddl::DiagramPicture> diagrams = DrawStoredDiagrams(stored, problems, &schema);
    if (ownLibrary)
        DestroyTableStyleLibrary();
    return diagrams;
}

// The data dictionary of `database` in `folder`; with a model, its submodels' diagrams
// from the repository. Exit 0 when the site is in place, 1 with the reason on stderr.
int document(const QString& database, const QString& folder, const QString& model, const QString& repositoryPath,
             const QString& user, const QString& password)
{
    repository::ModelSource source;
    source.database = database;
    source.repository = repositoryPath;
    source.user = user;
    source.password = password;
    // DrawWithOwnShapes is passed in as the function DocumentModel uses to draw the diagrams.
    const repository::ModelDocumentResult result = repository::DocumentModel(source, model, folder, DrawWithOwnShapes);
    // Problems are printed whether or not the dictionary was written.
    for (const QString& problem : result.problems)
        writeOut(stderr, problem + QLatin1Char('\n'));
    if (!result.ok) {
        // A failure at the diagrams step names the model; any other failure names the database.
        if (result.failedAt == repository::DocumentStep::Diagrams)
            writeOut(stderr, QStringLiteral("Could not document the model %1:\n%2\n").arg(model, result.error));
        else
            writeOut(stderr, QStringLiteral("Could not document %1:\n%2\n").arg(database, result.error));
        return 1;
    }
    // The byte count is cast to long long to match %lld.
    std::printf("Data dictionary of %s written to %s: %d files, %lld bytes, %d findings on the checks page.\n",
                qPrintable(database), qPrintable(QDir(folder).absolutePath()), result.written.files,
                static_cast<long long>(result.written.bytes), result.written.findings);
    return 0;
}

// The options of the command line; the positional arguments are the tables of
// --extract-ddl, NEW of --diff and FOLDER of --document.
struct CommandLine {
    // The options are const members declared before the parser, so they are built first; the
    // constructor hands them to the parser, and isSet and value look them up by these same
    // objects.
    const QCommandLineOption createRepository{QStringLiteral("create-repository"),
      QStringLiteral("Create a model repository at <path> (host:path through a server) and exit."), QStringLiteral("path")};
    const QCommandLineOption repositoryPath{QStringLiteral("repository"),
      QStringLiteral("Repository to log in to (default Modell.gdb)."), QStringLiteral("path")};
    const QCommandLineOption userName{QStringLiteral("user"),
      QStringLiteral("Database user for the repository or the exported database (default ISC_USER, else SYSDBA). "
                     "The password comes from ISC_PASSWORD."),
      QStringLiteral("name")};
    const QCommandLineOption createDemo{QStringLiteral("create-demo"),
      QStringLiteral("Create the repository Modell.gdb and the demo database Demo.gdb with the model \"Demo\" in "
                     "<folder> and exit. Existing files are not overwritten."),
      QStringLiteral("folder")};
    const QCommandLineOption extractDdl{QStringLiteral("extract-ddl"),
      QStringLiteral("Print the DDL that re-creates the whole of <database> (host:path through a server) in an "
                     "empty database, or only the tables named after the options with the domains they use, "
                     "and exit."),
      QStringLiteral("database")};
    const QCommandLineOption sequenceValues{QStringLiteral("sequence-values"),
      QStringLiteral("With --extract-ddl of a whole database: restart every sequence and identity column at its "
                     "current value.")};
    const QCommandLineOption diff{QStringLiteral("diff"),
      QStringLiteral("Compare <old> with the NEW named after the options (each a database, host:path through a "
                     "server, a .gbk/.fbk backup or a .sql script), print the script that turns OLD into NEW and "
                     "exit: 0 no differences, 1 differences, 2 trouble, 3 refused for data loss."),
      QStringLiteral("old")};
    const QCommandLineOption planChange{QStringLiteral("plan-change"),
      QStringLiteral("Plan the one change the STATEMENT named after the options makes to <database> (ALTER TABLE t "
                     "ALTER [COLUMN] c TO n | TYPE type | SET/DROP NOT NULL | SET DEFAULT v | DROP DEFAULT, ALTER "
                     "TABLE t DROP c, ALTER DOMAIN d TYPE type, DROP kind name), whole: what reads what changes is "
                     "dropped or made a stand-in and made again (a rename rewrites their texts). Print the script "
                     "and exit: 0 nothing to change, 1 a script, 2 trouble, 3 refused (the reasons on stderr)."),
      QStringLiteral("database")};
    const QCommandLineOption allowDataLoss{QStringLiteral("allow-data-loss"),
      QStringLiteral("With --diff or --plan-change: give the script even where it drops or narrows data.")};
    const QCommandLineOption undo{QStringLiteral("undo"),
      QStringLiteral("With --diff or --plan-change: write the script that takes it back to <file>."),
      QStringLiteral("file")};
    const QCommandLineOption noDataChecks{QStringLiteral("no-data-checks"),
      QStringLiteral("With --diff: do not look at OLD's rows first (where OLD is a database, the rows that would "
                     "break a step refuse the migration with exit 3).")};
    const QCommandLineOption verify{QStringLiteral("verify"),
      QStringLiteral("With --diff: before printing the migration, run it with isql-fb on a scratch copy of OLD's "
                     "schema, compare the result with NEW, run the undo and compare with OLD; each step is said "
                     "on stderr. A failing step exits 2 with the statement and Firebird's message.")};
    const QCommandLineOption verifyData{QStringLiteral("verify-data"),
      QStringLiteral("With --diff: as --verify, on a gbak copy of OLD with its rows (OLD must be a database).")};
    const QCommandLineOption document{QStringLiteral("document"),
      QStringLiteral("Write the data dictionary of <database> (host:path through a server), a static site of HTML "
                     "pages, into the FOLDER named after the options and exit. The folder must be new, empty or "
                     "a data dictionary written before, which is replaced once the new one is complete."),
      QStringLiteral("database")};
    const QCommandLineOption depends{QStringLiteral("depends"),
      QStringLiteral("Print what uses the OBJECT named after the options (a table, view, routine, package, "
                     "trigger, domain, sequence, exception, collation or role; TABLE.COLUMN for a column; "
                     "quoted names exact, others in upper case) in <database>, as an indented tree, and exit: "
                     "0 printed, 2 no such object or trouble."),
      QStringLiteral("database")};
    const QCommandLineOption model{QStringLiteral("model"),
      QStringLiteral("With --document: add the diagrams of every submodel of the model <name> of the repository."),
      QStringLiteral("name")};
    QCommandLineParser parser;

    CommandLine();
    bool isSet(const QCommandLineOption& option) const { return parser.isSet(option); }
    QString value(const QCommandLineOption& option) const { return parser.value(option); }
    // constFirst needs a non-empty list. Every command that calls this is checked by read to have
    // exactly one positional argument.
    QString first() const { return parser.positionalArguments().constFirst(); }
    // Says on stderr what is wrong, with the help; the exit code of a wrong command line.
    int wrong(const char* what) const;
    // Reads the arguments: an exit code when the program ends here (help, version, a
    // wrong option or combination), none when it goes on.
    std::optional<int> read();
};

CommandLine::CommandLine()
{
    parser.setApplicationDescription(QStringLiteral("Schema design for Firebird databases"));
    // The help and version options added here are the ones read looks up by name.
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({createRepository, createDemo, repositoryPath, userName, extractDdl, sequenceValues, diff,
                       planChange, allowDataLoss, undo, noDataChecks, verify, verifyData, document, model, depends});
    // One positional description covers every command, because the meaning of the argument depends
    // on which option is set.
    parser.addPositionalArgument(QStringLiteral("tables"),
                                 QStringLiteral("Tables to export with --extract-ddl; with --diff, NEW; with "
                                                "--document, FOLDER; with --plan-change, STATEMENT; with --depends, OBJECT."),
                                 QStringLiteral("[TABLE ... | NEW | FOLDER | STATEMENT | OBJECT]"));
}

int CommandLine::wrong(const char* what) const
{
    // The help text follows the reason, and the exit code is 2 like any other trouble.
    std::fprintf(stderr, "%s\n\n%s", what, qPrintable(parser.helpText()));
    return 2;
}

std::optional<int> CommandLine::read()
{
    // parse is used rather than process, so a bad option comes back here and ends through wrong
    // with exit 2 instead of leaving inside Qt.
    if (!parser.parse(QCoreApplication::arguments()))
        return wrong(qPrintable(parser.errorText()));
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    const bool positional = !parser.positionalArguments().isEmpty();
    // This check comes before the command checks, so --model without --document is refused
    // whatever else is set.
    if (isSet(model) && !isSet(document))
        return wrong("--model goes with --document only.");
    // The first command found decides which other options are refused. For example, --depends with
    // --undo is refused here, while --diff with --undo passes.
    if (isSet(depends)) {
        if (parser.positionalArguments().size() != 1 || isSet(extractDdl) || isSet(diff) || isSet(document)
            || isSet(allowDataLoss) || isSet(undo) || isSet(verify) || isSet(verifyData) || isSet(noDataChecks))
            return wrong("--depends takes a database and an object: --depends DATABASE OBJECT[.COLUMN].");
    } else if (isSet(document)) {
        if (parser.positionalArguments().size() != 1 || isSet(extractDdl) || isSet(diff) || isSet(allowDataLoss)
            || isSet(undo) || isSet(verify) || isSet(verifyData))
            return wrong("--document takes a database and a folder: --document DATABASE FOLDER [--model NAME].");
    } else if (isSet(planChange)) {
        if (parser.positionalArguments().size() != 1 || isSet(extractDdl) || isSet(diff) || isSet(verify)
            || isSet(verifyData) || isSet(noDataChecks))
            return wrong("--plan-change takes a database and one statement: --plan-change DATABASE \"STATEMENT\" "
                         "[--allow-data-loss] [--undo FILE].");
    } else if (isSet(diff)) {
        // For --diff, only the positional count and --extract-ddl are checked; its own options are
        // allowed here.
        if (parser.positionalArguments().size() != 1 || isSet(extractDdl))
            return wrong("--diff takes two sides: --diff OLD NEW.");
    } else if (isSet(allowDataLoss) || isSet(undo) || isSet(verify) || isSet(verifyData) || isSet(noDataChecks)) {
        return wrong("--allow-data-loss and --undo go with --diff or --plan-change, --verify, --verify-data and "
                     "--no-data-checks with --diff only.");
    } else if (positional && !isSet(extractDdl)) {
        return wrong("Table names go with --extract-ddl only.");
    }
    // Named tables mean a partial export, so "--extract-ddl db --sequence-values T1" is refused.
    if (isSet(sequenceValues) && (!isSet(extractDdl) || positional))
        return wrong("--sequence-values goes with --extract-ddl of a whole database only.");
    return std::nullopt;
}

// What the command line does without a window system: the compare, the DDL export
// and a data dictionary without diagrams. None when it is not one of them.
std::optional<int> RunWithoutWindows(const CommandLine& line, const QString& user, const QString& password)
{
    // These commands need no window system. --document with --model is left out because drawing
    // its diagrams needs the GUI application.
    if (line.isSet(line.planChange))
        return planChange(line.value(line.planChange), line.first(), line.isSet(line.allowDataLoss), line.value(line.undo),
                          user, password);
    if (line.isSet(line.depends))
        return depends(line.value(line.depends), line.first(), user, password);
    if (line.isSet(line.diff)) {
        std::optional<ddl::TrialCopy> trial;
        // --verify-data is checked first, so it wins when both flags are given.
        if (line.isSet(line.verifyData))
            trial = ddl::TrialCopy::WithRows;
        else if (line.isSet(line.verify))
            trial = ddl::TrialCopy::Metadata;
        return diff(line.value(line.diff), line.first(), line.isSet(line.allowDataLoss), !line.isSet(line.noDataChecks),
                    line.value(line.undo), user, password, trial);
    }
    if (line.isSet(line.extractDdl)) {
        ddl::ExportOptions options;
        options.sequenceValues = line.isSet(line.sequenceValues);
        return extractDdl(line.value(line.extractDdl), line.parser.positionalArguments(), user, password, options);
    }
    if (line.isSet(line.document) && !line.isSet(line.model))
        return document(line.value(line.document), line.first(), QString(), QString(), user, password);
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    // The embedded environment is prepared before any Qt object or database call.
    fb::EnsureEmbeddedEnvironment();
    // The command line is read before any window system is touched: help, version,
    // a wrong option, the DDL export and the creation of databases work without a display.
    std::unique_ptr<QCoreApplication> core = std::make_unique<QCoreApplication>(argc, argv);
    // The names are set before read, so --version prints them.
    QCoreApplication::setApplicationName(QStringLiteral("relvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(RELVANE_VERSION));
    CommandLine line;
    if (const std::optional<int> ended = line.read())
        return *ended;

    // The user comes from --user, then from ISC_USER, then from the settings' default.
    const QString user = line.isSet(line.userName) ? line.value(line.userName)
                                               : qEnvironmentVariable("ISC_USER", settings::DefaultUser());
    // The password comes from the environment only: a command line is visible to every user.
    const QString password = qEnvironmentVariable("ISC_PASSWORD", settings::DefaultPassword());
    // The repository path is set before any command or data module reads it.
    if (line.isSet(line.repositoryPath))
        settings::SetRepositoryPath(line.value(line.repositoryPath));
    if (const std::optional<int> done = RunWithoutWindows(line, user, password))
        return *done;
    // Decided while the parser's application object still exists, before it is reset.
    const bool createsOnly = line.isSet(line.createRepository) || line.isSet(line.createDemo) || line.isSet(line.document);
    // The core application is destroyed here, because Qt allows only one application object at a
    // time.
    core.reset();

    // Creating databases shows no window; it must work where there is no display.
    if (createsOnly && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    // The GUI application is named "Relvane", while the command-line part used "relvane".
    QApplication::setApplicationName(QStringLiteral("Relvane"));
    QApplication::setApplicationVersion(QStringLiteral(RELVANE_VERSION));
    if (line.isSet(line.createRepository))
        return createRepository(line.value(line.createRepository), user, password);
    if (line.isSet(line.createDemo))
        return createDemo(line.value(line.createDemo), user, password);
    // Drawing the diagrams needs the application's fonts and pictures.
    if (line.isSet(line.document))
        return document(line.value(line.document), line.first(), line.value(line.model), settings::RepositoryPath(),
                        user, password);

    // The data modules come before the windows, which are built on them.
    CreateDataModules();
    CreateProgramWindows();
    int rc = 0;
    // If the login does not succeed, the event loop never runs and the exit code stays 0.
    if (ShowModelLogin()) {
        frmMain->ModelOpened();
        frmMain->show();
        rc = app.exec();
    }
    // The windows go first, then any unwatched process is waited for, and the data modules go
    // last.
    DestroyProgramWindows();
    // A backup started without waiting finishes before the program goes.
    TProcess::WaitForUnwatched();
    DestroyDataModules();
    return rc;
}
