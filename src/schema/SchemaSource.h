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
SideKind SideKindOf(const QString& spec);

struct SideResult {
    bool ok = false;
    Schema schema;
    QString error; // what went wrong, when not ok: the side, and Firebird's or gbak's own words
};

struct SideOptions {
    QString user;
    QString password;
    // Called between steps with what is being done ("Restoring ..."); answers false to
    // cancel, which fails the side with "Cancelled".
    std::function<bool(const QString&)> progress;
};

// Reads one side. A database is only read (read-only attachment, one snapshot); a
// backup or a script never touches anything but its scratch database.
SideResult LoadSide(const QString& spec, const SideOptions& options);

} // namespace ddl
