#include "Startup.h"
#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbError.h"
#include "platform/ui/Prompts.h"
#include "repository/AppSettings.h"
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

} // namespace

int main(int argc, char** argv)
{
    fb::EnsureEmbeddedEnvironment();
    ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Relvane"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Schema design for Firebird databases"));
    parser.addHelpOption();
    const QCommandLineOption createRepositoryOption(QStringLiteral("create-repository"),
        QStringLiteral("Create a model repository at <path> (host:path through a server) and exit."), QStringLiteral("path"));
    const QCommandLineOption repositoryOption(QStringLiteral("repository"),
        QStringLiteral("Repository to log in to (default Modell.gdb)."), QStringLiteral("path"));
    const QCommandLineOption userOption(QStringLiteral("user"),
        QStringLiteral("Database user for the repository (default ISC_USER, else SYSDBA)."), QStringLiteral("name"));
    const QCommandLineOption passwordOption(QStringLiteral("password"),
        QStringLiteral("Password of that user (default ISC_PASSWORD). Prefer the environment: a command line is visible to others."),
        QStringLiteral("password"));
    parser.addOptions({createRepositoryOption, repositoryOption, userOption, passwordOption});
    parser.process(app);

    const QString user = parser.isSet(userOption) ? parser.value(userOption)
                                                  : qEnvironmentVariable("ISC_USER", settings::DefaultUser());
    const QString password = parser.isSet(passwordOption) ? parser.value(passwordOption)
                                                          : qEnvironmentVariable("ISC_PASSWORD", settings::DefaultPassword());
    if (parser.isSet(repositoryOption))
        settings::SetRepositoryPath(parser.value(repositoryOption));
    if (parser.isSet(createRepositoryOption))
        return createRepository(parser.value(createRepositoryOption), user, password);

    CreateDataModules();
    const int rc = 0;
    DestroyDataModules();
    return rc;
}
