/*
 * Builds the module for domains, exceptions and generators: three queries with no master between
 * them, each with its own data source and ordered by its name column. Because none depends on
 * another, the open and close lists only fix a repeatable order, with the close list being the
 * open list reversed.
 */
#include "DMMixed.h"

TMixedDM* MixedDM = nullptr;

namespace {
const QStringList kOpen = {QStringLiteral("Domains"), QStringLiteral("Exceptions"), QStringLiteral("Generators")};
const QStringList kClose = {QStringLiteral("Generators"), QStringLiteral("Exceptions"), QStringLiteral("Domains")};
} // namespace

TMixedDM::TMixedDM(fb::Connection* target, fb::Transaction* transaction)
    : TCatalogueModule(QStringLiteral("MixedDM"), target, transaction)
{
    // User-defined domains only: names beginning with RDB$ are left out, as are rows whose
    // RDB$SYSTEM_FLAG is anything but 0. A null flag counts as user-defined.
    Domains = addQuery({QStringLiteral("Domains"), QStringLiteral("DomainsSrc"), {}, {},
                  {QStringLiteral("SELECT * FROM RDB$FIELDS"), QStringLiteral("WHERE (( RDB$FIELD_NAME ) NOT STARTING WITH ( 'RDB$' ))"), QStringLiteral("  AND ( RDB$SYSTEM_FLAG IS NULL OR RDB$SYSTEM_FLAG = 0 )"), QStringLiteral("ORDER BY RDB$FIELD_NAME")}});
    DomainsSrc = source(QStringLiteral("DomainsSrc"));
    Exceptions = addQuery({QStringLiteral("Exceptions"), QStringLiteral("ExceptionsSrc"), {}, {},
                  {QStringLiteral("SELECT * FROM RDB$EXCEPTIONS"), QStringLiteral("ORDER BY RDB$EXCEPTION_NAME")}});
    ExceptionsSrc = source(QStringLiteral("ExceptionsSrc"));
    Generators = addQuery({QStringLiteral("Generators"), QStringLiteral("GeneratorsSrc"), {}, {},
                  {QStringLiteral("SELECT * FROM RDB$GENERATORS"), QStringLiteral("ORDER BY RDB$GENERATOR_NAME")}});
    GeneratorsSrc = source(QStringLiteral("GeneratorsSrc"));
    linkMasters();
}

void TMixedDM::OpenCatalogue() { openQueries(kOpen); }

void TMixedDM::CloseCatalogue() { closeQueries(kClose); }

void TMixedDM::SavePositions() { savePositions(kOpen); }

void TMixedDM::RestorePositions() { restorePositions(kOpen); }
