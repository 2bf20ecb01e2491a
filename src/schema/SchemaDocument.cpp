/*
 * Writes a data dictionary site into a folder without ever overwriting a folder of the user's.
 * CheckDictionaryFolder accepts only a missing folder, an empty one, or one that holds the marker
 * file. WriteDictionaryFolder writes every file into a staging folder beside the target and then
 * swaps it into place by rename. DocumentSchema builds the site from a schema already read and
 * writes it; DocumentConnection first reads that schema inside one snapshot transaction;
 * DocumentDatabase attaches to a database and then calls DocumentConnection. Each layer checks the
 * folder before any reading and turns fb::Error and std::exception into the result's error text.
 */
#include "SchemaDocument.h"

#include "SchemaReader.h"
#include "platform/fb/FbConnection.h"
#include "platform/fb/FbError.h"
#include "platform/fb/FbTransaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <exception>

namespace ddl {

namespace {

// Every site holds this file: a folder with it may be replaced by a newer site.
const QString kMarker = QStringLiteral(".relvane-dictionary");

// Gives the parent of the cleaned absolute path; for example, "out/site/" under /work gives
// /work/out.
QString Parent(const QString& folder) { return QFileInfo(QDir::cleanPath(QDir(folder).absolutePath())).absolutePath(); }

QString Absolute(const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

} // namespace

bool CheckDictionaryFolder(const QString& folder, QString& error)
{
    // A blank or whitespace-only name is refused, rather than being resolved to the working
    // folder.
    if (folder.trimmed().isEmpty()) {
        error = QStringLiteral("No folder was given for the data dictionary.");
        return false;
    }
    const QString path = Absolute(folder);
    const QFileInfo info(path);
    // isSymLink also catches a dangling link, which exists() reports as missing. Any link is
    // refused, even one that points to a folder.
    if (info.exists() || info.isSymLink()) {
        if (!info.isDir() || info.isSymLink()) {
            error = QStringLiteral("%1 is not a folder.").arg(path);
            return false;
        }
        const QDir dir(path);
        // Hidden and system entries count, so a folder that holds only dotfiles is not empty.
        const bool empty = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty();
        // A non-empty folder is accepted only when it holds the marker, so the only folder that
        // can be replaced is one that received a site before.
        if (!empty && !QFileInfo::exists(dir.filePath(kMarker))) {
            error = QStringLiteral("%1 holds files that are not a data dictionary written by Relvane; "
                                   "choose a new or empty folder.")
                        .arg(path);
            return false;
        }
    }
    const QString parent = Parent(path);
    // The check itself may create the parent folders; mkpath also succeeds when the parent already
    // exists.
    if (!QDir().mkpath(parent)) {
        error = QStringLiteral("Could not create the folder %1.").arg(parent);
        return false;
    }
    const QFileInfo parentInfo(parent);
    // The parent is what must be writable, because the staging folder and both renames happen
    // there.
    if (!parentInfo.isWritable()) {
        error = QStringLiteral("Could not write in %1: permission denied.").arg(parent);
        return false;
    }
    return true;
}

bool WriteDictionaryFolder(const QString& folder, const QList<DictionaryFile>& files, QString& error, qint64* bytes)
{
    // The folder is checked again, so callers that use this function alone get the same refusals.
    if (!CheckDictionaryFolder(folder, error))
        return false;
    const QString path = Absolute(folder);
    const QString parent = Parent(path);
    const QString base = QFileInfo(path).fileName();
    // Beside the target, so that moving it into place is a rename on one file system.
    QTemporaryDir staging(QDir(parent).filePath(QStringLiteral(".%1-writing-XXXXXX").arg(base)));
    if (!staging.isValid()) {
        error = QStringLiteral("Could not write in %1: %2").arg(parent, staging.errorString());
        return false;
    }
    qint64 written = 0;
    // Every site gets the marker, so a later write will accept this folder.
    QList<DictionaryFile> all = files;
    all << DictionaryFile{kMarker, QByteArrayLiteral("A data dictionary written by Relvane; Relvane may replace this folder.\n")};
    for (const DictionaryFile& f : all) {
        // The name is joined to the staging path as given; QFile does not create subfolders, so a
        // name containing a slash needs its subfolder to exist already.
        QFile out(staging.filePath(f.name));
        // A short write or a failed flush ends the write here, and the staging folder takes the
        // files written so far with it.
        if (!out.open(QIODevice::WriteOnly) || out.write(f.content) != f.content.size() || !out.flush()) {
            error = QStringLiteral("Could not write %1: %2").arg(out.fileName(), out.errorString());
            return false;
        }
        out.close();
        // close() can still fail, so the error state is tested again after it.
        if (out.error() != QFileDevice::NoError) {
            error = QStringLiteral("Could not write %1: %2").arg(out.fileName(), out.errorString());
            return false;
        }
        // The count covers the content of every file, the marker included.
        written += f.content.size();
    }
    // A temporary folder is the owner's alone; a site is read by others too.
    QFile::setPermissions(staging.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther);

    QString old;
    if (QFileInfo::exists(path)) {
        // The earlier site goes aside first and away only once the new one is in place.
        old = staging.path() + QStringLiteral("-old");
        // If the old site cannot be moved aside, nothing has changed yet.
        if (!QDir().rename(path, old)) {
            error = QStringLiteral("Could not replace %1: it could not be moved aside.").arg(path);
            return false;
        }
    }
    if (!QDir().rename(staging.path(), path)) {
        // The old site is moved back, so the target keeps its earlier content.
        if (!old.isEmpty())
            QDir().rename(old, path);
        error = QStringLiteral("Could not move the new data dictionary into %1.").arg(path);
        return false;
    }
    // The staging path is now the site itself, so auto-removal must be turned off or the
    // destructor would delete it.
    staging.setAutoRemove(false);
    // The old site is deleted only once the new one is in place; how its removal goes does not
    // change the result.
    if (!old.isEmpty())
        QDir(old).removeRecursively();
    // bytes is set only on success.
    if (bytes)
        *bytes = written;
    return true;
}

DocumentResult DocumentSchema(const Schema& schema, const QList<DiagramPicture>& diagrams,
                              const DictionaryOptions& options, const QString& folder)
{
    DocumentResult result;
    DictionaryOptions withDate = options;
    // When no stamp is given, the current local time is used in yyyy-MM-dd HH:mm form; a stamp
    // given by the caller is kept unchanged.
    if (withDate.generated.isEmpty())
        withDate.generated = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QList<DictionaryFile> files = DictionarySite(schema, diagrams, withDate);
    // Findings are counted whatever the write does, but files is set only when the write succeeds.
    result.findings = int(DictionaryFindings(schema).size());
    result.ok = WriteDictionaryFolder(folder, files, result.error, &result.bytes);
    if (result.ok)
        result.files = int(files.size());
    return result;
}

DocumentResult DocumentConnection(fb::Connection* connection, const QList<DiagramPicture>& diagrams,
                                  const DictionaryOptions& options, const QString& folder)
{
    // The fixed list is wrapped in a function that ignores the schema; it is captured by
    // reference, and it lives through this call.
    return DocumentConnection(connection, [&](const Schema&) { return diagrams; }, options, folder);
}

DocumentResult DocumentConnection(fb::Connection* connection, const DiagramsOf& diagrams,
                                  const DictionaryOptions& options, const QString& folder)
{
    DocumentResult result;
    // The folder is checked before any catalogue query, so a bad folder costs no database work.
    if (!CheckDictionaryFolder(folder, result.error))
        return result;
    try {
        if (connection->dialect() < 3) {
            // The database named in the message comes from options.database, which is empty unless
            // the caller set it.
            result.error = QStringLiteral("%1 is a database of SQL dialect %2; only dialect 3 databases can be documented.")
                               .arg(options.database)
                               .arg(connection->dialect());
            return result;
        }
        // One snapshot for every query: the pages show one moment of the database.
        fb::Transaction snapshot(connection);
        snapshot.setIsolation(fb::Transaction::Isolation::Snapshot);
        const Schema schema = LoadSchema(connection, {}, &snapshot);
        // The commit comes after reading and before any file is written, so the transaction is not
        // held open while the site is written.
        snapshot.commit();
        // The diagrams are drawn from the schema just read; DocumentSchema checks the folder again
        // when it writes.
        return DocumentSchema(schema, diagrams(schema), options, folder);
    } catch (const fb::Error& e) {
        result.error = e.text();
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
    }
    return result;
}

DocumentResult DocumentDatabase(const QString& database, const QString& folder, const QString& user,
                                const QString& password, const QList<DiagramPicture>& diagrams, const QString& model)
{
    return DocumentDatabase(database, folder, user, password, [&](const Schema&) { return diagrams; }, model);
}

DocumentResult DocumentDatabase(const QString& database, const QString& folder, const QString& user,
                                const QString& password, const DiagramsOf& diagrams, const QString& model)
{
    DocumentResult result;
    if (!CheckDictionaryFolder(folder, result.error))
        return result;
    try {
        fb::Connection connection;
        PrepareCatalogueReading(connection, database, user, password);
        connection.connect();
        // New options carry only the database and the model; DocumentSchema fills in the generated
        // stamp later.
        DictionaryOptions options;
        options.database = database;
        options.model = model;
        // The result of DocumentConnection is kept as it is, its own error included, and the
        // connection is closed only after the site has been written.
        result = DocumentConnection(&connection, diagrams, options, folder);
        connection.disconnect();
    } catch (const fb::Error& e) {
        result.error = e.text();
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
    }
    return result;
}

} // namespace ddl
