#pragma once
// The planner's last phases: rights the new side lacks are revoked, rights it adds
// (or whose object or grantee the script made again, which took them with it) are
// granted. Each function is one phase of MigrationPlanner.cpp's list.

#include "PlanContext.h"

namespace ddl {

// Also finds the grants GrantRights makes (PlanContext::grants).
void RevokeRights(PlanContext& ctx);
void GrantRights(PlanContext& ctx);
// Firebird keeps a column's rights under its old name when the column is renamed: they
// are revoked before the rename (and granted under the new name by GrantRights).
void RevokeColumnRights(PlanContext& ctx, const QString& table, const QString& column);

} // namespace ddl
