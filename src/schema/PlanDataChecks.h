#pragma once
// The data checks of a plan: for each step whose success hangs on the rows, the query
// that finds the rows it would break (DataChecks.h), run before the script.

#include "PlanContext.h"

namespace ddl {

// The rows whose values a re-typed column would cut or fail on.
void TypeChecks(PlanContext& ctx, const Table& t, const Column& c, const Column& n);
// Any row at all: Firebird 3 adds an identity column to an empty table only.
void IdentityCheck(PlanContext& ctx, const Table& t, const QString& column);
// The rows a key, reference, check or unique index made anew on a kept table must hold for.
void ConstraintChecks(PlanContext& ctx, const QSet<QString>& made);
// The columns of a domain whose check or NOT NULL changes: their rows must hold.
void DomainChecks(PlanContext& ctx, const Domain& old, const Domain& d);

} // namespace ddl
