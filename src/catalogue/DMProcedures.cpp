/*
 * Builds the procedures module as a three-level chain: the procedures ordered by name, the
 * parameters of the current procedure through ProceduresSrc, and the RDB$FIELDS row of the current
 * parameter through ProcedureParameterSrc. Each detail's parameter takes its value from its
 * master's current row. Moving in the procedure list therefore changes the parameters, and moving
 * among those changes the domain row.
 */
#include "DMProcedures.h"

TProceduresDM* ProceduresDM = nullptr;

namespace {
// Opened and positioned in chain order, with the procedures first and the domain query last.
const QStringList kOpen = {QStringLiteral("Procedures"), QStringLiteral("ProcedureParameters"), QStringLiteral("ProcedureParamFieldInfo")};
const QStringList kClose = {QStringLiteral("ProcedureParamFieldInfo"), QStringLiteral("Procedures"), QStringLiteral("ProcedureParameters")};
} // namespace

TProceduresDM::TProceduresDM(fb::Connection* target, fb::Transaction* transaction)
    : TCatalogueModule(QStringLiteral("ProceduresDM"), target, transaction)
{
    Procedures = addQuery({QStringLiteral("Procedures"), QStringLiteral("ProceduresSrc"), {}, {QStringLiteral("RDB$PROCEDURE_NAME")},
                  {QStringLiteral("SELECT * FROM RDB$PROCEDURES"), QStringLiteral("ORDER BY RDB$PROCEDURE_NAME")}});
    ProceduresSrc = source(QStringLiteral("ProceduresSrc"));
    ProcedureParameters = addQuery({QStringLiteral("ProcedureParameters"), QStringLiteral("ProcedureParameterSrc"), QStringLiteral("ProceduresSrc"), {QStringLiteral("RDB$PROCEDURE_NAME"), QStringLiteral("RDB$PARAMETER_NAME")},
                  {QStringLiteral("SELECT * FROM RDB$PROCEDURE_PARAMETERS"), QStringLiteral("WHERE RDB$PROCEDURE_NAME =:RDB$PROCEDURE_NAME")}});
    ProcedureParameterSrc = source(QStringLiteral("ProcedureParameterSrc"));
    // The parameter is named for RDB$FIELD_SOURCE, the parameter row's domain, which is matched
    // against RDB$FIELD_NAME of RDB$FIELDS.
    ProcedureParamFieldInfo = addQuery({QStringLiteral("ProcedureParamFieldInfo"), QStringLiteral("ProcParamFieldInfoSrc"), QStringLiteral("ProcedureParameterSrc"), {QStringLiteral("RDB$FIELD_NAME")},
                  {QStringLiteral("SELECT * FROM RDB$FIELDS"), QStringLiteral("WHERE ( RDB$FIELD_NAME =:RDB$FIELD_SOURCE )")}});
    ProcParamFieldInfoSrc = source(QStringLiteral("ProcParamFieldInfoSrc"));
    linkMasters();
}

void TProceduresDM::OpenCatalogue() { openQueries(kOpen); }

void TProceduresDM::CloseCatalogue() { closeQueries(kClose); }

void TProceduresDM::SavePositions() { savePositions(kOpen); }

void TProceduresDM::RestorePositions() { restorePositions(kOpen); }
