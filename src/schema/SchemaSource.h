#pragma once
// One side of a compare, read into a schema: a live database (a local path through
// the embedded engine, or host[/port]:path through a server), a gbak backup restored
// into a scratch database, or a DDL script run into a scratch database. Scratch
// databases live in a temporary folder that is removed afterwards.

#include "SchemaTypes.h"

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

} // namespace ddl
