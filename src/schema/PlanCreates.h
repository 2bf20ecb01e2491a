#pragma once
// The planner's phases that make again what went with a change, and make what is
// new and depends on others: views, routines, packages, constraints, computed
// columns and own indexes in the new side's dependency order (routines that need each
// other first as stand-ins), then triggers. Each function is one phase of
// MigrationPlanner.cpp's list.

#include "PlanContext.h"

namespace ddl {

// The dependents in the new side's order, and the data checks of the constraints and
// unique indexes made on tables with rows.
void CreateDependents(PlanContext& ctx);
// Own indexes kept whose state alone changes: ALTER INDEX ... ACTIVE / INACTIVE.
void AlterIndexActivity(PlanContext& ctx);
void CreateTableTriggers(PlanContext& ctx);
// Database and DDL triggers, which fire on what follows them.
void CreateDatabaseTriggers(PlanContext& ctx);

} // namespace ddl
