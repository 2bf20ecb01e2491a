#pragma once
// The planner's phase for comments: every comment that is new or changed, or whose
// object the script made again (which took its comment with it), is set; a comment
// that goes is set to NULL where its object stays. One phase of MigrationPlanner.cpp's
// list.

#include "PlanContext.h"

namespace ddl {

void SetComments(PlanContext& ctx);

} // namespace ddl
