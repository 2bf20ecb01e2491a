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
#include "repository/RepositoryCreator.h"
#include "schema/DdlExport.h"
#include "schema/MigrationTrial.h"
#include "schema/SchemaDiff.h"
#include "schema/SchemaDocument.h"
#include "repository/ModelDiagrams.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <memory>
#include <optional>

#ifndef RELVANE_VERSION
#define RELVANE_VERSION "0.1"
#endif

namespace {

int createRepository(const QString& path, const QString& user, const QString& password)
{
    try {
        repository::CreateRepository(path, user, password);
        std::printf("Repository created: %s\n", qPrintable(path));
        return 0;
    } catch (const fb::Error& e) {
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
    ConsolePrompts() { ui::SetPromptHandler(this); }
    ~ConsolePrompts() override { ui::SetPromptHandler(nullptr); }
    void message(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool confirm(const QString& text) override
    {
        std::fprintf(stderr, "%s (answered No)\n", qPrintable(text));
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
    if (!result.ok) {
        std::fprintf(stderr, "Could not extract the DDL of %s:\n%s\n", qPrintable(database), qPrintable(result.error));
        return 1;
    }
    const QByteArray text = result.script.toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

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
    // Before anything is read: a trial that cannot be made fails at once.
    if (trial) {
        const QString refusal = ddl::TrialRefusal(older, *trial);
        if (!refusal.isEmpty()) {
            writeOut(stderr, QStringLiteral("Could not compare %1 with %2:\n%3\n").arg(older, newer, refusal));
            return 2;
        }
    }
    ddl::DiffOptions options;
    options.side.user = user;
    options.side.password = password;
    options.allowDataLoss = allowDataLoss;
    options.dataChecks = dataChecks;
    const ddl::DiffResult result = ddl::DiffSides(older, newer, options);
    switch (result.outcome) {
    case ddl::DiffOutcome::Same:
        return 0;
    case ddl::DiffOutcome::Trouble:
        writeOut(stderr, QStringLiteral("Could not compare %1 with %2:\n%3\n").arg(older, newer, result.error));
        return 2;
    case ddl::DiffOutcome::Hazards:
        if (!result.plan.hazards.isEmpty() && !allowDataLoss)
            writeOut(stderr, QStringLiteral("The migration from %1 to %2 would lose data; --allow-data-loss lets it:\n%3\n")
                                 .arg(older, newer, result.hazardLines().join(QLatin1Char('\n'))));
        if (!result.findings.isEmpty())
            writeOut(stderr, QStringLiteral("Rows of %1 would break the migration to %2; it is not given:\n%3\n")
                                 .arg(older, newer, result.findingLines().join(QLatin1Char('\n'))));
        return 3;
    case ddl::DiffOutcome::Differences:
        break;
    }
    // Checks that could not run do not refuse the migration, but are said.
    if (!result.findings.isEmpty())
        writeOut(stderr, result.findingLines().join(QLatin1Char('\n')) + QLatin1Char('\n'));
    if (trial) {
        ddl::TrialOptions trialOptions;
        trialOptions.side = options.side;
        trialOptions.copy = *trial;
        trialOptions.passed = [](ddl::TrialStep step) {
            writeOut(stderr, QStringLiteral("Trial: %1\n").arg(ddl::TrialStepPassed(step)));
            std::fflush(stderr);
        };
        const ddl::TrialResult tried = ddl::RunTrial(older, result.older, result.newer, result.plan, trialOptions);
        if (!tried.ok) {
            writeOut(stderr, QStringLiteral("The migration from %1 to %2 does not pass its trial on a copy of %1.\n%3\n")
                                 .arg(older, newer, tried.failureText()));
            return 2;
        }
        if (!tried.keptFolder.isEmpty())
            writeOut(stderr, QStringLiteral("Trial: the copy and its scripts are kept in %1\n").arg(tried.keptFolder));
    }
    // The undo script first: when it cannot be written, nothing is printed.
    if (!undoFile.isEmpty()) {
        QSaveFile undo(undoFile);
        const QByteArray text = (result.plan.undoScript().join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        if (!undo.open(QIODevice::WriteOnly) || undo.write(text) != text.size() || !undo.commit()) {
            writeOut(stderr, QStringLiteral("Could not write the undo script %1: %2\n").arg(undoFile, undo.errorString()));
            return 2;
        }
    }
    writeOut(stdout, result.plan.script().join(QLatin1Char('\n')) + QLatin1Char('\n'));
    if (std::fflush(stdout) != 0) {
        if (!undoFile.isEmpty())
            QFile::remove(undoFile);
        return 2;
    }
    return 1;
}

// The data dictionary of `database` in `folder`; with a model, its submodels' diagrams
// from the repository. Exit 0 when the site is in place, 1 with the reason on stderr.
int document(const QString& database, const QString& folder, const QString& model, const QString& repositoryPath,
             const QString& user, const QString& password)
{
    QString error;
    // Before anything is read: a folder that cannot take the site fails at once.
    if (!ddl::CheckDictionaryFolder(folder, error)) {
        writeOut(stderr, QStringLiteral("Could not document %1:\n%2\n").arg(database, error));
        return 1;
    }
    QList<ddl::DiagramPicture> diagrams;
    if (!model.isEmpty()) {
        const repository::ModelDiagramsResult stored = repository::ReadModelDiagrams(repositoryPath, model, user, password);
        if (!stored.ok) {
            writeOut(stderr, QStringLiteral("Could not document the model %1:\n%2\n").arg(model, stored.error));
            return 1;
        }
        // Drawn with the program's own shapes and style library, as the diagram window draws them.
        const bool ownLibrary = !TabellenTemplate;
        if (ownLibrary) {
            RegisterTableShapes();
            CreateTableStyleLibrary(pictures::KeyMarkers());
        }
        QStringList problems;
        diagrams = DrawStoredDiagrams(stored.submodels, problems);
        if (ownLibrary)
            DestroyTableStyleLibrary();
        for (const QString& problem : problems)
            writeOut(stderr, problem + QLatin1Char('\n'));
    }
    const ddl::DocumentResult result = ddl::DocumentDatabase(database, folder, user, password, diagrams, model);
    if (!result.ok) {
        writeOut(stderr, QStringLiteral("Could not document %1:\n%2\n").arg(database, result.error));
        return 1;
    }
    std::printf("Data dictionary of %s written to %s: %d files, %lld bytes, %d findings on the checks page.\n",
                qPrintable(database), qPrintable(QDir(folder).absolutePath()), result.files,
                static_cast<long long>(result.bytes), result.findings);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    fb::EnsureEmbeddedEnvironment();
    // The command line is read before any window system is touched: help, version,
    // a wrong option, the DDL export and the creation of databases work without a display.
    std::unique_ptr<QCoreApplication> core = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("relvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(RELVANE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Schema design for Firebird databases"));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption createRepositoryOption(QStringLiteral("create-repository"),
        QStringLiteral("Create a model repository at <path> (host:path through a server) and exit."), QStringLiteral("path"));
    const QCommandLineOption repositoryOption(QStringLiteral("repository"),
        QStringLiteral("Repository to log in to (default Modell.gdb)."), QStringLiteral("path"));
    const QCommandLineOption userOption(QStringLiteral("user"),
        QStringLiteral("Database user for the repository or the exported database (default ISC_USER, else SYSDBA). "
                       "The password comes from ISC_PASSWORD."),
        QStringLiteral("name"));
    const QCommandLineOption createDemoOption(QStringLiteral("create-demo"),
        QStringLiteral("Create the repository Modell.gdb and the demo database Demo.gdb with the model \"Demo\" in "
                       "<folder> and exit. Existing files are not overwritten."),
        QStringLiteral("folder"));
    const QCommandLineOption extractDdlOption(QStringLiteral("extract-ddl"),
        QStringLiteral("Print the DDL that re-creates the whole of <database> (host:path through a server) in an "
                       "empty database, or only the tables named after the options with the domains they use, "
                       "and exit."),
        QStringLiteral("database"));
    const QCommandLineOption sequenceValuesOption(QStringLiteral("sequence-values"),
        QStringLiteral("With --extract-ddl of a whole database: restart every sequence and identity column at its "
                       "current value."));
    const QCommandLineOption diffOption(QStringLiteral("diff"),
        QStringLiteral("Compare <old> with the NEW named after the options (each a database, host:path through a "
                       "server, a .gbk/.fbk backup or a .sql script), print the script that turns OLD into NEW and "
                       "exit: 0 no differences, 1 differences, 2 trouble, 3 refused for data loss."),
        QStringLiteral("old"));
    const QCommandLineOption allowDataLossOption(QStringLiteral("allow-data-loss"),
        QStringLiteral("With --diff: give the migration even where it drops or narrows data."));
    const QCommandLineOption undoOption(QStringLiteral("undo"),
        QStringLiteral("With --diff: write the script that takes the migration back to <file>."), QStringLiteral("file"));
    const QCommandLineOption noDataChecksOption(QStringLiteral("no-data-checks"),
        QStringLiteral("With --diff: do not look at OLD's rows first (where OLD is a database, the rows that would "
                       "break a step refuse the migration with exit 3)."));
    const QCommandLineOption verifyOption(QStringLiteral("verify"),
        QStringLiteral("With --diff: before printing the migration, run it with isql-fb on a scratch copy of OLD's "
                       "schema, compare the result with NEW, run the undo and compare with OLD; each step is said "
                       "on stderr. A failing step exits 2 with the statement and Firebird's message."));
    const QCommandLineOption verifyDataOption(QStringLiteral("verify-data"),
        QStringLiteral("With --diff: as --verify, on a gbak copy of OLD with its rows (OLD must be a database)."));
    const QCommandLineOption documentOption(QStringLiteral("document"),
        QStringLiteral("Write the data dictionary of <database> (host:path through a server), a static site of HTML "
                       "pages, into the FOLDER named after the options and exit. The folder must be new, empty or "
                       "a data dictionary written before, which is replaced once the new one is complete."),
        QStringLiteral("database"));
    const QCommandLineOption modelOption(QStringLiteral("model"),
        QStringLiteral("With --document: add the diagrams of every submodel of the model <name> of the repository."),
        QStringLiteral("name"));
    parser.addOptions({createRepositoryOption, createDemoOption, repositoryOption, userOption, extractDdlOption,
                       sequenceValuesOption, diffOption, allowDataLossOption, undoOption, noDataChecksOption, verifyOption,
                       verifyDataOption, documentOption, modelOption});
    parser.addPositionalArgument(QStringLiteral("tables"),
                                 QStringLiteral("Tables to export with --extract-ddl; with --diff, NEW; with "
                                                "--document, FOLDER."),
                                 QStringLiteral("[TABLE ... | NEW | FOLDER]"));
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(parser.errorText()), qPrintable(parser.helpText()));
        return 2;
    }
    if (parser.isSet(helpOption)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    if (parser.isSet(modelOption) && !parser.isSet(documentOption)) {
        std::fprintf(stderr, "--model goes with --document only.\n\n%s", qPrintable(parser.helpText()));
        return 2;
    }
    if (parser.isSet(documentOption)) {
        if (parser.positionalArguments().size() != 1 || parser.isSet(extractDdlOption) || parser.isSet(diffOption)
            || parser.isSet(allowDataLossOption) || parser.isSet(undoOption) || parser.isSet(verifyOption)
            || parser.isSet(verifyDataOption)) {
            std::fprintf(stderr, "--document takes a database and a folder: --document DATABASE FOLDER [--model NAME].\n\n%s",
                         qPrintable(parser.helpText()));
            return 2;
        }
    } else if (parser.isSet(diffOption)) {
        if (parser.positionalArguments().size() != 1 || parser.isSet(extractDdlOption)) {
            std::fprintf(stderr, "--diff takes two sides: --diff OLD NEW.\n\n%s", qPrintable(parser.helpText()));
            return 2;
        }
    } else if (parser.isSet(allowDataLossOption) || parser.isSet(undoOption) || parser.isSet(verifyOption)
               || parser.isSet(verifyDataOption) || parser.isSet(noDataChecksOption)) {
        std::fprintf(stderr, "--allow-data-loss, --undo, --verify, --verify-data and --no-data-checks go with --diff only.\n\n%s",
                     qPrintable(parser.helpText()));
        return 2;
    } else if (!parser.positionalArguments().isEmpty() && !parser.isSet(extractDdlOption)) {
        std::fprintf(stderr, "Table names go with --extract-ddl only.\n\n%s", qPrintable(parser.helpText()));
        return 2;
    }

    const QString user = parser.isSet(userOption) ? parser.value(userOption)
                                                  : qEnvironmentVariable("ISC_USER", settings::DefaultUser());
    // The password comes from the environment only: a command line is visible to every user.
    const QString password = qEnvironmentVariable("ISC_PASSWORD", settings::DefaultPassword());
    if (parser.isSet(sequenceValuesOption) && (!parser.isSet(extractDdlOption) || !parser.positionalArguments().isEmpty())) {
        std::fprintf(stderr, "--sequence-values goes with --extract-ddl of a whole database only.\n\n%s",
                     qPrintable(parser.helpText()));
        return 2;
    }
    if (parser.isSet(diffOption)) {
        std::optional<ddl::TrialCopy> trial;
        if (parser.isSet(verifyDataOption))
            trial = ddl::TrialCopy::WithRows;
        else if (parser.isSet(verifyOption))
            trial = ddl::TrialCopy::Metadata;
        return diff(parser.value(diffOption), parser.positionalArguments().constFirst(), parser.isSet(allowDataLossOption),
                    !parser.isSet(noDataChecksOption), parser.value(undoOption), user, password, trial);
    }
    if (parser.isSet(extractDdlOption)) {
        ddl::ExportOptions options;
        options.sequenceValues = parser.isSet(sequenceValuesOption);
        return extractDdl(parser.value(extractDdlOption), parser.positionalArguments(), user, password, options);
    }
    if (parser.isSet(repositoryOption))
        settings::SetRepositoryPath(parser.value(repositoryOption));
    if (parser.isSet(documentOption) && !parser.isSet(modelOption))
        return document(parser.value(documentOption), parser.positionalArguments().constFirst(), QString(), QString(),
                        user, password);
    const bool createsOnly = parser.isSet(createRepositoryOption) || parser.isSet(createDemoOption)
                          || parser.isSet(documentOption);
    core.reset();

    // Creating databases shows no window; it must work where there is no display.
    if (createsOnly && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Relvane"));
    QApplication::setApplicationVersion(QStringLiteral(RELVANE_VERSION));
    if (parser.isSet(createRepositoryOption))
        return createRepository(parser.value(createRepositoryOption), user, password);
    if (parser.isSet(createDemoOption))
        return createDemo(parser.value(createDemoOption), user, password);
    // Drawing the diagrams needs the application's fonts and pictures.
    if (parser.isSet(documentOption))
        return document(parser.value(documentOption), parser.positionalArguments().constFirst(),
                        parser.value(modelOption), settings::RepositoryPath(), user, password);

    CreateDataModules();
    CreateProgramWindows();
    int rc = 0;
    if (ShowModelLogin()) {
        frmMain->ModelOpened();
        frmMain->show();
        rc = app.exec();
    }
    DestroyProgramWindows();
    // A backup started without waiting finishes before the program goes.
    TProcess::WaitForUnwatched();
    DestroyDataModules();
    return rc;
}
