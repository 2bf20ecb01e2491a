#pragma once
// The planner's first phases: what depends on a changed or removed object goes before
// it, dependents first (the old side's graph orders them); routines that stay are
// made stand-ins. Each function is one phase of MigrationPlanner.cpp's list.

#include "PlanContext.h"

namespace ddl {

// What goes or changes its body, each after what it needs (PlanContext::dropOrder).
void OrderWhatGoes(PlanContext& ctx);

void DropTriggers(PlanContext& ctx);
// Views, stand-ins, package bodies, checks, own indexes and computed columns, each
// before what it needs.
void DropDependents(PlanContext& ctx);
void DropForeignKeys(PlanContext& ctx);
void DropUniqueConstraints(PlanContext& ctx);
void DropPrimaryKeys(PlanContext& ctx);
// Procedures and functions that go, callers first.
void DropRoutines(PlanContext& ctx);
void DropPackages(PlanContext& ctx);
// External functions declared again further on.
void DropChangedExternalFunctions(PlanContext& ctx);

} // namespace ddl
