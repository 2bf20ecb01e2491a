#pragma once
// The planner's phases for tables and their columns: a column Firebird cannot change
// in place is rebuilt through a temporary column that keeps its values (copied aside,
// dropped, added again, copied back), one it can is altered; tables made again or
// new are created, new columns added, defaults and NOT NULL set, and each column
// moved where the new side has it. Each function is one phase of
// MigrationPlanner.cpp's list.

#include "PlanContext.h"

namespace ddl {

// The columns of every table kept, as the old side orders them (PlanContext::order).
void StartColumnOrder(PlanContext& ctx);

// Rebuilt columns, first half: the values go to a temporary column.
void CopyRebuiltColumnsAside(PlanContext& ctx);
// Rebuilt columns and stored columns that go (but a table's last one).
void DropColumns(PlanContext& ctx);
void AlterColumnTypes(PlanContext& ctx);
// Columns the new side has under another name: ALTER ... TO.
void RenameColumns(PlanContext& ctx);
// Rebuilt columns, second half: the column comes back with the values.
void CopyRebuiltColumnsBack(PlanContext& ctx);
// Tables whose head changes (temporary or not, external file): made again.
void DropChangedTables(PlanContext& ctx);
void CreateTables(PlanContext& ctx);
void AddColumns(PlanContext& ctx);
// The last old column of a table that keeps none, once the new ones are in.
void DropLastColumns(PlanContext& ctx);
void AlterDefaultsAndNotNull(PlanContext& ctx);
void DropTables(PlanContext& ctx);
void PlaceColumns(PlanContext& ctx);

} // namespace ddl
