#pragma once
// The planner's first steps, before any statement: which objects of the old side are
// kept, changed or gone, how each column changes, and what goes with them.

#include "PlanContext.h"

namespace ddl {

// Tables made again (their head changes) and constraints matched by identity across
// the sides, changed or not.
void MatchObjects(PlanContext& c);
// Domains whose type changes in place or not, and the plan of every column of a table
// kept: in place, a rebuild through a temporary column, dropped... with its hazards
// and data checks.
void ClassifyColumns(PlanContext& c);
// What changes or goes (the roots) and, through the old side's graph, what depends on
// it; routines whose body alone changed; routines and triggers that are dropped.
void FindRoots(PlanContext& c);

} // namespace ddl
