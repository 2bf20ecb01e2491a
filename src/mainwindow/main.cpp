#include "HelpViewer.h"
#include "Main.h"
#include "Startup.h"
#include "diagrams/DGOverviewFrm.h"
#include "diagrams/DiagramFrm.h"
#include "diagrams/TableShapes.h"
#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Process.h"
#include "repository/AppSettings.h"
#include "repository/DemoDatabase.h"
#include "repository/MDLoginFrm.h"
#include "repository/RepositoryCreator.h"

#include <QCommandLineParser>
#include <cstdio>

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

int createDemo(const QString& folder, const QString& user, const QString& password)
{
    try {
        repository::CreateDemo(folder, user, password);
        std::printf("Demo repository and database created in %s\n", qPrintable(folder));
        return 0;
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "Could not create the demo in %s:\n%s\n", qPrintable(folder), qPrintable(e.text()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not create the demo: %s\n", e.what());
    }
    return 1;
}

// Creating databases shows no window; it must work where there is no display.
bool createsOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--create-") || arg.startsWith("-create-"))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    fb::EnsureEmbeddedEnvironment();
    if (createsOnly(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Relvane"));
    QApplication::setApplicationVersion(QStringLiteral(RELVANE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Schema design for Firebird databases"));
    parser.addHelpOption();
    const QCommandLineOption createRepositoryOption(QStringLiteral("create-repository"),
        QStringLiteral("Create a model repository at <path> (host:path through a server) and exit."), QStringLiteral("path"));
    const QCommandLineOption repositoryOption(QStringLiteral("repository"),
        QStringLiteral("Repository to log in to (default Modell.gdb)."), QStringLiteral("path"));
    const QCommandLineOption userOption(QStringLiteral("user"),
        QStringLiteral("Database user for the repository (default ISC_USER, else SYSDBA)."), QStringLiteral("name"));
    const QCommandLineOption createDemoOption(QStringLiteral("create-demo"),
        QStringLiteral("Create the repository Modell.gdb and the demo database Demo.gdb with the model \"Demo\" in "
                       "<folder> and exit. Existing files are not overwritten."),
        QStringLiteral("folder"));
    parser.addOptions({createRepositoryOption, createDemoOption, repositoryOption, userOption});
    parser.process(app);

    const QString user = parser.isSet(userOption) ? parser.value(userOption)
                                                  : qEnvironmentVariable("ISC_USER", settings::DefaultUser());
    // The password comes from the environment only: a command line is visible to every user.
    const QString password = qEnvironmentVariable("ISC_PASSWORD", settings::DefaultPassword());
    if (parser.isSet(repositoryOption))
        settings::SetRepositoryPath(parser.value(repositoryOption));
    if (parser.isSet(createRepositoryOption))
        return createRepository(parser.value(createRepositoryOption), user, password);
    if (parser.isSet(createDemoOption))
        return createDemo(parser.value(createDemoOption), user, password);

    CreateDataModules();
    InstallHelp();
    frmMain = new TfrmMain;
    // Stored diagrams re-create the table shapes; every diagram draws with one library.
    RegisterTableShapes();
    CreateTableStyleLibrary(frmMain->Images);
    InstallDiagramWindows();
    FrmDGoverview = new TFrmDGoverview(frmMain);
    int rc = 0;
    if (ShowModelLogin()) {
        frmMain->ModelOpened();
        frmMain->show();
        rc = app.exec();
    }
    delete frmMain;
    DestroyTableStyleLibrary();
    // A backup started without waiting finishes before the program goes.
    TProcess::WaitForUnwatched();
    DestroyDataModules();
    return rc;
}
