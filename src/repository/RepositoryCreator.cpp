/*
 * Creates a new repository database and fills it by running the SQL definition compiled into the
 * program's resources, within one transaction.
 */
#include "RepositoryCreator.h"

#include "platform/fb/FbTransaction.h"
#include "platform/fb/ScriptExecutor.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace repository {

QString RepositoryDefinition()
{
    QFile file(QStringLiteral(":/sql/repository.sql"));
    // An unopenable resource throws instead of yielding an empty script.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("The repository definition is missing from the program");
    return QString::fromUtf8(file.readAll());
}

void CreateRepository(const QString& name, const QString& user, const QString& password)
{
    fb::Connection connection;
    connection.setDatabaseName(name);
    // Only a local path can be checked for an existing file; for a remote name createDatabase
    // itself decides.
    if (connection.protocol() == fb::Protocol::Local && QFileInfo::exists(name))
        throw std::runtime_error(QStringLiteral("%1 already exists; it is not overwritten.").arg(name).toStdString());
    connection.setParam(fb::Connection::UserNameParam, user);
    connection.setParam(fb::Connection::PasswordParam, password);
    connection.createDatabase();
    connection.connect();
    fb::Transaction transaction(&connection);
    fb::ScriptExecutor script(&connection, &transaction);
    script.setSql(RepositoryDefinition().split(QLatin1Char('\n')));
    script.execute();
    // If a statement throws, this commit is skipped, and the database created above is not removed
    // here.
    transaction.commit();
    connection.disconnect();
}

} // namespace repository
