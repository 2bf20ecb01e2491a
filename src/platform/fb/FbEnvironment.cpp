/*
 * Prepares a private Firebird configuration folder so that the embedded engine in this process,
 * and its child processes, run in SuperClassic mode. EnsureEmbeddedEnvironment copies the system
 * firebird.conf with a ServerMode line appended, plus the side files and the character set
 * library, into a per-user folder under the temp directory, then points FIREBIRD at it.
 * WriteConfiguration builds a similar folder for a child process, with extra settings placed in
 * front. Every file write goes through writeIfChanged, which leaves identical files alone and
 * replaces the others by rename. FindUtility locates helper programs such as gbak.
 */
#include "FbEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace fb {

namespace {

// Candidate folders are searched in this order, and the first one that holds the file wins.
const char* const kConfFolders[] = {"/etc/firebird/3.0", "/usr/lib/x86_64-linux-gnu/firebird/3.0",
                                    "/opt/firebird"};
const char* const kIntlFolders[] = {"/usr/lib/x86_64-linux-gnu/firebird/3.0/intl",
                                    "/usr/lib/firebird/3.0/intl", "/opt/firebird/intl"};

// Returns an empty string when no folder holds the file; copyFresh then treats that as a failure.
QString firstExisting(const char* const* folders, size_t count, const QString& file)
{
    for (size_t i = 0; i < count; ++i) {
        const QString path = QString::fromLatin1(folders[i]) + QLatin1Char('/') + file;
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

// Other processes (a second program, gbak, tests running side by side) may be
// reading these files right now: write only what differs, and by renaming a
// complete file into place, never by truncating the one they read.
bool writeIfChanged(const QString& to, const QByteArray& content)
{
    QFile current(to);
    // Equal content means no write at all, so readers see the file unchanged.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return true;
    current.close();
    // QSaveFile writes to a temporary file and renames it over the target on commit, so a reader
    // sees either the old file or the complete new one.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(content);
    return out.commit();
}

bool copyFresh(const QString& from, const QString& to)
{
    // An empty source path, meaning nothing was found, returns false without touching the target.
    if (from.isEmpty())
        return false;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    return writeIfChanged(to, source.readAll());
}

// A folder only this user can write: the private configuration must not be planted.
bool privateFolder(const QString& path)
{
    struct stat st {};
    // lstat does not follow links, so a symlink where the folder should be fails the directory
    // test.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // Passes only for a real directory owned by this user with no group or other permission bits:
    // mode 0700 passes, 0755 fails.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

QString prepareFolder()
{
    // One folder per user id, reused across runs. chmod narrows it if it already existed with
    // wider rights.
    const QString base = QDir::tempPath() + QStringLiteral("/relvane-firebird-%1").arg(::getuid());
    QDir().mkpath(base);
    ::chmod(QFile::encodeName(base).constData(), 0700);
    if (privateFolder(base))
        return base;
    // When the shared name is taken or unsafe, a uniquely named folder is made once per process,
    // and QTemporaryDir removes it when the process exits. If that also fails, the empty result
    // makes the caller give up.
    static QTemporaryDir fallback(QDir::tempPath() + QStringLiteral("/relvane-firebird-XXXXXX"));
    return fallback.isValid() ? fallback.path() : QString();
}

} // namespace

void EnsureEmbeddedEnvironment()
{
    // The flag is set before any work is done, so a failed setup is not retried on later calls.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Any early return below leaves FIREBIRD unset, and the library then uses its default
    // configuration.
    if (!qEnvironmentVariableIsEmpty("FIREBIRD"))
        return;
    const QString folder = prepareFolder();
    if (folder.isEmpty())
        return;

    const size_t nConf = sizeof kConfFolders / sizeof *kConfFolders;
    const QString conf = firstExisting(kConfFolders, nConf, QStringLiteral("firebird.conf"));
    if (conf.isEmpty())
        return;
    QFile source(conf);
    if (!source.open(QIODevice::ReadOnly))
        return;
    QByteArray text = source.readAll();
    // The ServerMode line is added at the end of the copied text.
    text += "\n# Share database files with gbak and other embedded processes.\nServerMode = SuperClassic\n";
    if (!writeIfChanged(folder + QStringLiteral("/firebird.conf"), text))
        return;
    // The side files are copied on a best-effort basis; a missing one is skipped without failing
    // the setup.
    for (const char* name : {"databases.conf", "plugins.conf", "fbtrace.conf"})
        copyFresh(firstExisting(kConfFolders, nConf, QString::fromLatin1(name)),
                  folder + QLatin1Char('/') + QString::fromLatin1(name));
    // The character set library must be a real copy beside the configuration.
    QDir().mkpath(folder + QStringLiteral("/intl"));
    const size_t nIntl = sizeof kIntlFolders / sizeof *kIntlFolders;
    for (const char* name : {"libfbintl.so", "fbintl.conf"})
        copyFresh(firstExisting(kIntlFolders, nIntl, QString::fromLatin1(name)),
                  folder + QStringLiteral("/intl/") + QString::fromLatin1(name));

    // The engine's lock folder must be writable; fall back to a private one.
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        const QFileInfo lockDir(QStringLiteral("/tmp/firebird"));
        // A private lock folder is set up only when the shared one exists and cannot be written.
        if (lockDir.exists() && !lockDir.isWritable()) {
            QDir().mkpath(folder + QStringLiteral("/lock"));
            qputenv("FIREBIRD_LOCK", QFile::encodeName(folder + QStringLiteral("/lock")));
        }
    }
    // FIREBIRD is set last, after everything the engine reads from the folder is in place.
    qputenv("FIREBIRD", QFile::encodeName(folder));
}

bool WriteConfiguration(const QString& folder, const QStringList& settings)
{
    const size_t nConf = sizeof kConfFolders / sizeof *kConfFolders;
    const size_t nIntl = sizeof kIntlFolders / sizeof *kIntlFolders;
    // Files in this process's own FIREBIRD folder take priority, so a child inherits the
    // SuperClassic line already appended there; otherwise the system copy is used.
    const QString own = qEnvironmentVariable("FIREBIRD");
    auto confFile = [&](const char* name) {
        const QString mine = own + QLatin1Char('/') + QString::fromLatin1(name);
        return !own.isEmpty() && QFileInfo::exists(mine) ? mine : firstExisting(kConfFolders, nConf, QString::fromLatin1(name));
    };
    auto intlFile = [&](const char* name) {
        const QString mine = own + QStringLiteral("/intl/") + QString::fromLatin1(name);
        return !own.isEmpty() && QFileInfo::exists(mine) ? mine : firstExisting(kIntlFolders, nIntl, QString::fromLatin1(name));
    };
    QFile base(confFile("firebird.conf"));
    if (base.fileName().isEmpty() || !base.open(QIODevice::ReadOnly))
        return false;
    // The given settings come first, then a blank line, then the base configuration text.
    QByteArray text = "# Written for a child process; these settings come first so that they win.\n";
    for (const QString& line : settings)
        text += line.toUtf8() + '\n';
    text += '\n' + base.readAll();
    if (!writeIfChanged(folder + QStringLiteral("/firebird.conf"), text))
        return false;
    for (const char* name : {"databases.conf", "plugins.conf", "fbtrace.conf"})
        copyFresh(confFile(name), folder + QLatin1Char('/') + QString::fromLatin1(name));
    QDir().mkpath(folder + QStringLiteral("/intl"));
    for (const char* name : {"libfbintl.so", "fbintl.conf"})
        copyFresh(intlFile(name), folder + QStringLiteral("/intl/") + QString::fromLatin1(name));
    return true;
}

QString FindUtility(const QString& name)
{
    // The working directory is checked before the system folders, so a gbak found there is the one
    // returned.
    const QString local = QDir::current().absoluteFilePath(name);
    if (QFileInfo(local).isFile() && QFileInfo(local).isExecutable())
        return local;
    for (const char* folder : {"/usr/lib/x86_64-linux-gnu/firebird/3.0/bin", "/usr/bin", "/opt/firebird/bin"}) {
        const QString path = QString::fromLatin1(folder) + QLatin1Char('/') + name;
        if (QFileInfo(path).isFile() && QFileInfo(path).isExecutable())
            return path;
    }
    return QStandardPaths::findExecutable(name);
}

} // namespace fb
