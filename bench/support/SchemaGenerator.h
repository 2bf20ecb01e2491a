#pragma once
// Builds a large, realistic Firebird catalogue for the benchmarks: tables of mixed
// column types with primary keys, foreign keys, extra indexes, check constraints,
// domains and a collation; views on tables, on views and on procedures; selectable
// and executable procedures, PSQL functions and packages whose bodies read tables
// and call each other (a few in cycles); table triggers for several events and
// positions, database and DDL triggers; sequences, exceptions, roles, grants and
// comments. The database is created embedded and kept between runs; a sequence
// (MarkerName) whose value encodes the layout version and the counts marks a
// complete one.

#include <QString>
#include <functional>

namespace benchsupport {

struct SchemaCounts {
    int tables = 0;
    int columnsPerTable = 15;
    int foreignKeys = 0;
    int extraIndexes = 0;
    int checks = 0;
    int domains = 0;          // used by tables, and a few more used only by routines
    int views = 0;            // on tables, on views and on procedures
    int procedures = 0;       // standalone, selectable and executable
    int functions = 0;        // standalone PSQL functions
    int packages = 0;
    int packageRoutines = 0;  // public routines per package
    int triggers = 0;         // table triggers
    int databaseTriggers = 0; // ON CONNECT, ON TRANSACTION COMMIT, one DDL trigger
    int generators = 0;
    int exceptions = 0;
    int roles = 0;
    QString preset;           // empty, or the name of a preset ("large")
};

// What a catalogue of `tables` tables holds: for 2,000 tables 300 views, 2,000
// procedures, 200 functions, 4 packages, 2,000 table triggers (scaled in proportion).
SchemaCounts PlannedCounts(int tables);
// The size of a large real application: 3,000 tables, 10,000 procedures, 9,000
// table triggers, 1,500 views, 600 functions, 20 packages.
SchemaCounts LargeCounts();

// "/tmp/relvane-bench/schema<tables>.fdb"; a preset: "/tmp/relvane-bench/schema-<preset>.fdb"
QString DefaultSchemaPath(int tables = 2000);
QString DefaultSchemaPath(const SchemaCounts& counts);

// The marker sequence's name for a catalogue of `tables` tables (or of a preset).
QString MarkerName(int tables);
QString MarkerName(const SchemaCounts& counts);

// True when `path` is a complete catalogue of these counts and the current layout.
bool SchemaIsCurrent(const QString& path, int tables);
bool SchemaIsCurrent(const QString& path, const SchemaCounts& counts);

// Creates the catalogue at `path` unless a current one is there already (then it is
// reused; `rebuild` forces a new one). Progress lines go to `log` when given.
// Returns true when it built, false when it reused; throws fb::Error on failure.
bool EnsureSchemaDatabase(const QString& path, int tables = 2000, bool rebuild = false,
                          const std::function<void(const QString&)>& log = {});
bool EnsureSchemaDatabase(const QString& path, const SchemaCounts& counts, bool rebuild = false,
                          const std::function<void(const QString&)>& log = {});

// The SYSDBA password the benchmarks use (RELVANE_FB_PASSWORD, default masterkey).
QString BenchPassword();
QString BenchUser();

} // namespace benchsupport
