/*
 * Builds the functions module: the unordered list of RDB$FUNCTIONS and, as its detail, the
 * arguments of the current function, linked through FunctionsSrc and :RDB$FUNCTION_NAME. Opening
 * and saving positions go master first, and closing goes detail first.
 */
#include "DMFunctions.h"

TFunctionsDM* FunctionsDM = nullptr;

namespace {
const QStringList kOpen = {QStringLiteral("Functions"), QStringLiteral("FunctionArguments")};
// Reverse of the open list: the arguments close before the functions they follow.
const QStringList kClose = {QStringLiteral("FunctionArguments"), QStringLiteral("Functions")};
} // namespace

TFunctionsDM::TFunctionsDM(fb::Connection* target, fb::Transaction* transaction)
    : TCatalogueModule(QStringLiteral("FunctionsDM"), target, transaction)
{
    Functions = addQuery({QStringLiteral("Functions"), QStringLiteral("FunctionsSrc"), {}, {QStringLiteral("RDB$FUNCTION_NAME")},
                  {QStringLiteral("SELECT * FROM RDB$FUNCTIONS")}});
    FunctionsSrc = source(QStringLiteral("FunctionsSrc"));
    FunctionArguments = addQuery({QStringLiteral("FunctionArguments"), QStringLiteral("FunctionArgumentsSrc"), QStringLiteral("FunctionsSrc"), {QStringLiteral("RDB$FUNCTION_NAME"), QStringLiteral("RDB$ARGUMENT_POSITION")},
                  {QStringLiteral("SELECT * "), QStringLiteral("FROM  RDB$FUNCTION_ARGUMENTS"), QStringLiteral("WHERE RDB$FUNCTION_NAME=:RDB$FUNCTION_NAME")}});
    FunctionArgumentsSrc = source(QStringLiteral("FunctionArgumentsSrc"));
    // Runs once both queries and sources exist.
    linkMasters();
}

void TFunctionsDM::OpenCatalogue() { openQueries(kOpen); }

void TFunctionsDM::CloseCatalogue() { closeQueries(kClose); }

void TFunctionsDM::SavePositions() { savePositions(kOpen); }

void TFunctionsDM::RestorePositions() { restorePositions(kOpen); }
