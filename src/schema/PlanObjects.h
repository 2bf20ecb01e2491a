#pragma once
// The planner's phases for the kinds around the tables: roles, collations, character
// sets, sequences, exceptions, filters, external functions and domains, made, changed
// and, late in the script once nothing uses them, dropped. Each function is one phase
// of MigrationPlanner.cpp's list.

#include "PlanContext.h"

namespace ddl {

void CreateRoles(PlanContext& ctx);
// Collations whose definition changes: made again in CreateCollations.
void DropChangedCollations(PlanContext& ctx);
void CreateCollations(PlanContext& ctx);
void AlterCharsets(PlanContext& ctx);
void CreateOrAlterSequences(PlanContext& ctx);
void CreateOrAlterExceptions(PlanContext& ctx);
// Filters whose declaration changes: declared again in DeclareFilters.
void DropChangedFilters(PlanContext& ctx);
void DeclareFilters(PlanContext& ctx);
void DeclareExternalFunctions(PlanContext& ctx);
// Domains that are new or change in place.
void CreateOrAlterDomains(PlanContext& ctx);
// Domains Firebird cannot change in place, once no column uses them, and again.
void DropChangedDomains(PlanContext& ctx);
void CreateChangedDomains(PlanContext& ctx);

void DropSequences(PlanContext& ctx);
void DropExceptions(PlanContext& ctx);
void DropExternalFunctions(PlanContext& ctx);
void DropFilters(PlanContext& ctx);
void DropDomains(PlanContext& ctx);
void DropCollations(PlanContext& ctx);
void DropRoles(PlanContext& ctx);

} // namespace ddl
