/*
 * Builds the constraints module: six queries over the system tables, each with a named data
 * source, chained so that each detail follows the current row of its master. The constraint list
 * feeds its check triggers, foreign-key rules, the index a foreign key points at and the
 * constraint index's columns. The referenced index then feeds its own columns, read with the
 * script connection and transaction passed in. The lists below fix the order of opening, closing
 * and saving positions.
 */
#include "DMConstraints.h"

// Module-wide pointer, null until a module is assigned to it.
TConstraintsDM* ConstraintsDM = nullptr;

namespace {
// Masters before details: Constraints first, then its four details, and RefCnIndexFields last
// because its master is RefConstInd. The same list serves saving and restoring positions.
const QStringList kOpen = {QStringLiteral("Constraints"), QStringLiteral("ConstraintsTrigger"), QStringLiteral("RefConstraints"), QStringLiteral("RefConstInd"), QStringLiteral("ConstIndFields"), QStringLiteral("RefCnIndexFields")};
// The open list reversed, so every detail is closed before the master it follows.
const QStringList kClose = {QStringLiteral("RefCnIndexFields"), QStringLiteral("ConstIndFields"), QStringLiteral("RefConstInd"), QStringLiteral("RefConstraints"), QStringLiteral("ConstraintsTrigger"), QStringLiteral("Constraints")};
} // namespace

TConstraintsDM::TConstraintsDM(fb::Connection* target, fb::Transaction* transaction, fb::Connection* scriptConnection, fb::Transaction* scriptTransaction)
    : TCatalogueModule(QStringLiteral("ConstraintsDM"), target, transaction)
{
    // The root query, with no master of its own; every other query here hangs off ConstraintsSrc
    // directly or through RefConstIndSrc.
    Constraints = addQuery({QStringLiteral("Constraints"), QStringLiteral("ConstraintsSrc"), {}, {QStringLiteral("RDB$CONSTRAINT_NAME")},
                  {QStringLiteral("SELECT * FROM RDB$RELATION_CONSTRAINTS"), QStringLiteral("ORDER BY RDB$CONSTRAINT_NAME")}});
    ConstraintsSrc = source(QStringLiteral("ConstraintsSrc"));
    // The check constraint's trigger, with the trigger's source text and description joined from
    // RDB$TRIGGERS.
    ConstraintsTrigger = addQuery({QStringLiteral("ConstraintsTrigger"), QStringLiteral("ConstraintTriggerSrc"), QStringLiteral("ConstraintsSrc"), {},
                  {QStringLiteral("select    CK.RDB$CONSTRAINT_NAME,"), QStringLiteral("          CK.RDB$TRIGGER_NAME,"), QStringLiteral("          TRG.RDB$TRIGGER_SOURCE,"), QStringLiteral("          TRG.RDB$DESCRIPTION"), QStringLiteral("from      RDB$CHECK_CONSTRAINTS CK,"), QStringLiteral("          RDB$TRIGGERS TRG"), QStringLiteral("where     ( RDB$CONSTRAINT_NAME =:RDB$CONSTRAINT_NAME ) AND"), QStringLiteral("          ( CK.RDB$TRIGGER_NAME = TRG.RDB$TRIGGER_NAME )")}});
    ConstraintTriggerSrc = source(QStringLiteral("ConstraintTriggerSrc"));
    RefConstraints = addQuery({QStringLiteral("RefConstraints"), QStringLiteral("RefConstraintsSrc"), QStringLiteral("ConstraintsSrc"), {QStringLiteral("RDB$CONSTRAINT_NAME")},
                  {QStringLiteral("SELECT * FROM RDB$REF_CONSTRAINTS"), QStringLiteral("WHERE  RDB$CONSTRAINT_NAME =:RDB$CONSTRAINT_NAME")}});
    RefConstraintsSrc = source(QStringLiteral("RefConstraintsSrc"));
    RefConstInd = addQuery({QStringLiteral("RefConstInd"), QStringLiteral("RefConstIndSrc"), QStringLiteral("ConstraintsSrc"), {QStringLiteral("RDB$INDEX_NAME")},
                  {QStringLiteral("SELECT REFERENCED.* FROM RDB$INDICES FK"), QStringLiteral("JOIN RDB$INDICES REFERENCED ON REFERENCED.RDB$INDEX_NAME = FK.RDB$FOREIGN_KEY"), QStringLiteral("WHERE FK.RDB$INDEX_NAME =:RDB$INDEX_NAME")}});
    RefConstIndSrc = source(QStringLiteral("RefConstIndSrc"));
    ConstIndFields = addQuery({QStringLiteral("ConstIndFields"), QStringLiteral("ConstIndFieldsSrc"), QStringLiteral("ConstraintsSrc"), {QStringLiteral("RDB$INDEX_NAME"), QStringLiteral("RDB$FIELD_NAME")},
                  {QStringLiteral("SELECT * FROM RDB$INDEX_SEGMENTS"), QStringLiteral("WHERE RDB$INDEX_NAME =:RDB$INDEX_NAME")}});
    ConstIndFieldsSrc = source(QStringLiteral("ConstIndFieldsSrc"));
    // This one reads through the script connection, in the script's transaction.
    RefCnIndexFields = addQuery({QStringLiteral("RefCnIndexFields"), QStringLiteral("RefCnIndexFieldsSrc"), QStringLiteral("RefConstIndSrc"), {QStringLiteral("RDB$INDEX_NAME"), QStringLiteral("RDB$FIELD_NAME")},
                  {QStringLiteral("SELECT * FROM RDB$INDEX_SEGMENTS"), QStringLiteral("WHERE RDB$INDEX_NAME =:RDB$INDEX_NAME")}}, scriptConnection, scriptTransaction);
    RefCnIndexFieldsSrc = source(QStringLiteral("RefCnIndexFieldsSrc"));
    // Runs once every query and its source exist, since the queries name their masters only by
    // source name.
    linkMasters();
}

void TConstraintsDM::OpenCatalogue() { openQueries(kOpen); }

void TConstraintsDM::CloseCatalogue() { closeQueries(kClose); }

// Positions are kept per query name in the base class map, and a new save overwrites what an
// earlier one stored.
void TConstraintsDM::SavePositions() { savePositions(kOpen); }

void TConstraintsDM::RestorePositions() { restorePositions(kOpen); }
