#pragma once
// Builds a large, realistic Firebird catalogue for the benchmarks: tables of mixed
// column types with primary keys, foreign keys, extra indexes, check constraints,
// domains, views, procedures, triggers, generators and exceptions. The database is
// created embedded and kept between runs; a generator named BENCH_SCHEMA_N<tables>
// whose value is the layout version marks a complete one.

#include <QString>
#include <functional>

namespace benchsupport {

struct SchemaCounts {
    int tables = 0;
    int columnsPerTable = 15;
    int foreignKeys = 0;
    int extraIndexes = 0;
    int checks = 0;
    int domains = 0;
    int views = 0;
    int procedures = 0;
    int triggers = 0;
    int generators = 0;
    int exceptions = 0;
};

// What a catalogue of `tables` tables holds (scaled down proportionally below 2,000).
SchemaCounts PlannedCounts(int tables);

// "/tmp/relvane-bench/schema<tables>.fdb"
QString DefaultSchemaPath(int tables = 2000);

// The marker generator's name for a catalogue of `tables` tables.
QString MarkerName(int tables);

// True when `path` is a complete catalogue of `tables` tables of the current layout.
bool SchemaIsCurrent(const QString& path, int tables);

// Creates the catalogue at `path` unless a current one is there already (then it is
// reused; `rebuild` forces a new one). Progress lines go to `log` when given.
// Returns true when it built, false when it reused; throws fb::Error on failure.
bool EnsureSchemaDatabase(const QString& path, int tables = 2000, bool rebuild = false,
                          const std::function<void(const QString&)>& log = {});

// The SYSDBA password the benchmarks use (RELVANE_FB_PASSWORD, default masterkey).
QString BenchPassword();
QString BenchUser();

} // namespace benchsupport
