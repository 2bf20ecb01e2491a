#pragma once
// One side of a compare, read into a schema: a live database (a local path through
// the embedded engine, or host[/port]:path through a server), a gbak backup restored
// into a scratch database, or a DDL script run into a scratch database. Scratch
// databases live in a temporary folder that is removed afterwards.

#include "SchemaTypes.h"

#include <QTemporaryDir>

#include <functional>

namespace ddl {

enum class SideKind { Database, Backup, Script };

// .gbk / .fbk: a backup; .sql: a script; anything else names a database.
SideKind SideKindOf(const QString& side);

struct SideResult {
    bool ok = false;
    Schema schema;
    QString error; // what went wrong, when not ok: the side, and Firebird's or gbak's own words
};

struct SideOptions {
    QString user;
    QString password;
    // Called between steps with what is being done ("Restoring ..."), and again with the
    // same text every tenth of a second while gbak or isql runs; answers false to
    // cancel, which fails the side with "Cancelled" (a running gbak or isql is killed).
    std::function<bool(const QString&)> progress;
};

// Reads one side. A database is only read (read-only attachment, one snapshot); a
// backup or a script never touches anything but its scratch database, whose database
// triggers never fire and where external table files and legacy function libraries
// are out of reach. A backup is restored without its rows (gbak -c -m). A script runs
// with isql-fb -b into a database made with its own CREATE DATABASE's page size and
// default character set (UTF8 when it has none), that statement (and a CONNECT to the
// same file) taken out; refused are a CONNECT to anything else, isql's INPUT, OUTPUT,
// SHELL, EDIT, BLOBDUMP and BLOBVIEW, DROP DATABASE, files beside the database, and
// EXECUTE STATEMENT in a script that also runs code (it could attach elsewhere).
// A database of dialect 1 is refused, as the export refuses it.
SideResult LoadSide(const QString& side, const SideOptions& options);

struct SidePair {
    SideResult older;
    SideResult newer; // not read when the older one failed and progress was watched
};

// Reads both sides of a compare: one after the other when `options` watches the
// progress, else both at once.
SidePair LoadSides(const QString& older, const QString& newer, const SideOptions& options);

// ---- Scratch databases: the sides' own, and whoever else builds one (the migration trial)

// What a side or a trial fails with when `progress` answered false.
QString CancelledText();

// Asks `options.progress` whether to go on with `step`; true when nobody watches.
bool Proceed(const SideOptions& options, const QString& step);

// A temporary folder ("<prefix>-XXXXXX" in the system's temporary folder) with a
// Firebird configuration and a lock folder of its own for the children (gbak, isql)
// that work in it: ServerMode SuperClassic, no external table files, no legacy
// function libraries, and the scratch database as its own security database (the
// children never open the system's). Removed with the object unless the environment
// sets RELVANE_KEEP_SCRATCH.
class ScratchFolder {
public:
    explicit ScratchFolder(const QString& prefix = QStringLiteral("relvane-side"),
                           const QString& databaseName = QStringLiteral("side.fdb"));
    // False, with the reason in `error`, when the folder or its configuration cannot be made.
    bool prepare(QString& error);
    QString path() const { return m_folder.path(); }
    QString file(const QString& name) const { return m_folder.filePath(name); }
    bool kept() const { return !m_folder.autoRemove(); }

    QString database;      // the scratch database, in the folder (not made by prepare)
    QString configuration; // FIREBIRD of the children
    QString locks;         // FIREBIRD_LOCK of the children

private:
    QTemporaryDir m_folder;
};

struct ChildRun {
    bool cancelled = false;
    bool failedToStart = false;
    int exitCode = -1;
    QString errors; // what it wrote to stderr (and to stdout, when merged)
    bool ran() const { return !cancelled && !failedToStart && exitCode == 0; }
};

// Runs a program in `workingFolder` to its end, asking `options.progress` with `step`
// while it runs; a cancel kills it. The credentials travel in the environment only.
// With a scratch folder the child works with its configuration and locks; without
// one it shares this process's Firebird environment (for a database others may
// have open). `merged`: what the program writes to stdout counts as well (gbak says
// some of its errors there).
ChildRun RunChild(const QString& program, const QStringList& arguments, const QString& workingFolder,
                  const ScratchFolder* scratch, const QString& step, const SideOptions& options, bool merged);

// The first of the Firebird utilities named that is found ("isql-fb", "isql"); empty when none.
QString FindTool(const QStringList& names);

// What gbak said, without its question for a next volume that nobody answers.
QString GbakWords(const ChildRun& run);

// Makes an empty dialect 3 database (in-process); Firebird's message when it fails.
QString CreateScratchDatabase(const QString& path, int pageSize, const QString& charset, const SideOptions& options);

// Reads a database this program made itself (its triggers never fire); the result
// names it `label`.
SideResult ReadScratchDatabase(const QString& database, const QString& label, const SideOptions& options);

// The page size a script side's database gets: its CREATE DATABASE's, else 8192.
int ScriptPageSize(const QString& script);

} // namespace ddl
