/*
 * Builds the demo setup in one folder: a target database created and filled from the demo SQL
 * resource, then a repository made by CreateRepository with one model row pointing at that target,
 * its administrator, version 0/0 and one submodel row per DemoSubmodels entry. Both file names are
 * checked before anything is created. The target is built first, and a failure while filling it
 * deletes the target file. After the repository commit, gbak backs up the target as version 0 into
 * the Backup subfolder; a missing or failing gbak is reported as an error even though both
 * databases already exist.
 */
#include "DemoDatabase.h"

#include "DMIbMaster.h"
#include "RepositoryCreator.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/FbTransaction.h"
#include "platform/fb/ScriptExecutor.h"
#include "schema/SchemaSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace repository {

QString DemoDefinition()
{
    // The schema comes from the Qt resource system, so a build without that resource fails here
    // and not on disk.
    QFile file(QStringLiteral(":/sql/demo.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("The demo schema is missing from the program");
    // The whole script is decoded as UTF-8 at once; CreateDemo splits it into lines for the script
    // executor.
    return QString::fromUtf8(file.readAll());
}

QList<DemoSubmodel> DemoSubmodels()
{
    // Turns a brace list of C strings into a QStringList; the table names are plain ASCII, so
    // reading them as Latin-1 keeps them unchanged.
    const auto list = [](std::initializer_list<const char*> names) {
        QStringList tables;
        for (const char* n : names)
            tables << QString::fromLatin1(n);
        return tables;
    };
    // Each entry is a name and the tables it draws. CreateDemo writes only the names to SUBMODELL,
    // in this order.
    return {{QStringLiteral("Sales"), list({"CUSTOMER", "ORDERS", "ORDER_LINE", "PAYMENT", "ADDRESS", "COUNTRY"})},
            {QStringLiteral("Purchasing"), list({"SUPPLIER", "PRODUCT", "CATEGORY", "STOCK", "WAREHOUSE"})}};
}

namespace {

// Runs one parameterised statement. Values are bound by position, 0 for the first '?', so their
// order must match the placeholders in sql.
void execute(fb::Connection& connection, fb::Transaction& transaction, const QString& sql, const QVariantList& values)
{
    fb::Statement statement(&connection, &transaction);
    statement.prepare(sql, false);
    for (int i = 0; i < values.size(); ++i)
        statement.setParam(i, values.at(i));
    statement.execute();
}

} // namespace

void CreateDemo(const QString& folder, const QString& user, const QString& password)
{
    const QDir dir(folder);
    if (!dir.exists())
        throw std::runtime_error(QStringLiteral("The folder %1 does not exist.").arg(folder).toStdString());
    const QString repositoryFile = dir.absoluteFilePath(QStringLiteral("Modell.gdb"));
    const QString targetFile = dir.absoluteFilePath(DemoDatabaseName());
    // Either file existing aborts before anything is created. For example, a Demo.gdb left over
    // from an earlier run stops this call until it is removed.
    for (const QString& file : {repositoryFile, targetFile})
        if (QFileInfo::exists(file))
            throw std::runtime_error(QStringLiteral("%1 already exists; it is not overwritten.").arg(file).toStdString());

    // The target first: a failure then leaves no repository behind that would stop
    // the next attempt.
    {
        fb::Connection target;
        target.setDatabaseName(targetFile);
        target.setParam(fb::Connection::UserNameParam, user);
        target.setParam(fb::Connection::PasswordParam, password);
        target.createDatabase();
        // Connect, script and commit are inside the try, so a failure in any of them disconnects,
        // deletes the new target file and rethrows the same exception.
        try {
            target.connect();
            fb::Transaction transaction(&target);
            fb::ScriptExecutor script(&target, &transaction);
            // The script executor takes the definition as a list of lines, split at each '\n'.
            script.setSql(DemoDefinition().split(QLatin1Char('\n')));
            script.execute();
            transaction.commit();
            target.disconnect();
        } catch (...) {
            target.disconnect();
            QFile::remove(targetFile);
            throw;
        }
    }

    // Nothing below removes files when an exception is thrown. From here on, a throw leaves
    // Modell.gdb and Demo.gdb in place, and the existence check above refuses the next call until
    // they are gone.
    CreateRepository(repositoryFile, user, password);
    fb::Connection repository;
    repository.setDatabaseName(repositoryFile);
    repository.setParam(fb::Connection::UserNameParam, user);
    repository.setParam(fb::Connection::PasswordParam, password);
    repository.connect();
    fb::Transaction transaction(&repository);
    fb::Statement next(&repository, &transaction);
    // The generator MODELLIDGEN is advanced by one. Its new value becomes the model's id and keys
    // every row inserted below.
    next.prepare(QStringLiteral("select gen_id(MODELLIDGEN, 1) from rdb$database"));
    next.execute();
    next.fetch();
    const int id = next.value(0).toInt();
    // The cursor is closed before the same transaction runs the inserts.
    next.closeCursor();

    // The folder is stored with a trailing slash as SAVEPATH and later passed to BackupFileName.
    // mkpath creates it when missing, and its result is not checked.
    const QString backupFolder = dir.absoluteFilePath(QStringLiteral("Backup")) + QLatin1Char('/');
    QDir().mkpath(backupFolder);
    // In the model row, only id, name, description, target path and backup folder are bound.
    // VERSION and REVISION start at 0, and the other columns are fixed literals.
    execute(repository, transaction,
            QStringLiteral("insert into TIBMODELL (MODELLID, MODELLNAME, VERSION, REVISION, DESCRIPTION, DBPATH, "
                           "SAVEPATH, SERVER, IBPROTOCOL, IBVERSION) values (?, ?, 0, 0, ?, ?, ?, '', 0, 1)"),
            {id, QStringLiteral("Demo"),
             QStringLiteral("Order processing: customers, products, stock, orders and payments."), targetFile,
             backupFolder});
    // The calling user becomes the model's only user, with an empty role and ADMINR 10, which is
    // above the login's change threshold of 5.
    execute(repository, transaction,
            QStringLiteral("insert into MODELLUSER (MODELLID, USRNAME, ROLESTRING, ADMINR) values (?, ?, '', 10)"),
            {id, user});
    // The version row 0/0 equals the model row's own VERSION and REVISION, so the login's Open
    // connects without a restore.
    execute(repository, transaction, QStringLiteral("insert into MODELVERSION (MODELLID, VERSION, REVISION) values (?, 0, 0)"),
            {id});
    for (const DemoSubmodel& submodel : DemoSubmodels())
        execute(repository, transaction,
                QStringLiteral("insert into SUBMODELL (MODELLID, SUBMODELLNAME, VERSION, REVISION) values (?, ?, 0, 0)"),
                {id, submodel.name});
    // One commit covers the model, user, version and submodel rows.
    transaction.commit();
    repository.disconnect();

    // Version 0 kept as New Version keeps a version, so that the first compare has
    // the version the model started from.
    const QString backup = BackupFileName(backupFolder, targetFile, 0, 0);
    const QString gbak = ddl::FindTool({QStringLiteral("gbak")});
    if (gbak.isEmpty())
        throw std::runtime_error(QStringLiteral("The demo was created, but gbak was not found for the backup of its "
                                                "version 0 (%1).")
                                     .arg(backup)
                                     .toStdString());
    // With -b, gbak backs up targetFile into backup, and -g skips garbage collection. The
    // credentials travel in SideOptions and not among the arguments; the working directory is the
    // demo folder.
    const ddl::ChildRun run = ddl::RunChild(gbak, {QStringLiteral("-b"), QStringLiteral("-g"), targetFile, backup},
                                            dir.absolutePath(), nullptr, QStringLiteral("Backing up version 0"),
                                            ddl::SideOptions{user, password, {}}, true);
    // On failure, any partial backup file is removed, and the message carries gbak's output as
    // GbakWords renders it.
    if (!run.ran()) {
        QFile::remove(backup);
        throw std::runtime_error(QStringLiteral("The demo was created, but the backup of its version 0 (%1) failed: %2")
                                     .arg(backup, ddl::GbakWords(run))
                                     .toStdString());
    }
}

} // namespace repository
