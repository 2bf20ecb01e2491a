/*
 * Builds the trigger catalogue: a list of all triggers by name, and for the current trigger its
 * messages and the check constraints it implements. Both detail queries take :RDB$TRIGGER_NAME, a
 * column of the rows behind TriggerSrc, so Trigger heads the open list. Closing walks the same
 * queries in reverse.
 */
#include "DMTriggers.h"

TTriggerDM* TriggerDM = nullptr;

namespace {
// Master first, then its details. kClose is this list reversed, and saving and restoring positions
// walk this same order.
const QStringList kOpen = {QStringLiteral("Trigger"), QStringLiteral("TriggerMessages"), QStringLiteral("TrgConstraints")};
const QStringList kClose = {QStringLiteral("TrgConstraints"), QStringLiteral("TriggerMessages"), QStringLiteral("Trigger")};
} // namespace

TTriggerDM::TTriggerDM(fb::Connection* target, fb::Transaction* transaction)
    : TCatalogueModule(QStringLiteral("TriggerDM"), target, transaction)
{
    Trigger = addQuery({QStringLiteral("Trigger"), QStringLiteral("TriggerSrc"), {}, {QStringLiteral("RDB$TRIGGER_NAME")},
                  {QStringLiteral("SELECT * "), QStringLiteral("FROM RDB$TRIGGERS"), QStringLiteral("ORDER BY RDB$TRIGGER_NAME")}});
    TriggerSrc = source(QStringLiteral("TriggerSrc"));
    TriggerMessages = addQuery({QStringLiteral("TriggerMessages"), QStringLiteral("TriggerMessagesSrc"), QStringLiteral("TriggerSrc"), {QStringLiteral("RDB$TRIGGER_NAME"), QStringLiteral("RDB$MESSAGE_NUMBER")},
                  {QStringLiteral("SELECT * FROM"), QStringLiteral("RDB$TRIGGER_MESSAGES"), QStringLiteral("WHERE RDB$TRIGGER_NAME =:RDB$TRIGGER_NAME")}});
    TriggerMessagesSrc = source(QStringLiteral("TriggerMessagesSrc"));
    TrgConstraints = addQuery({QStringLiteral("TrgConstraints"), QStringLiteral("TrgConstraintsSrc"), QStringLiteral("TriggerSrc"), {QStringLiteral("RDB$CONSTRAINT_NAME"), QStringLiteral("RDB$TRIGGER_NAME")},
                  {QStringLiteral("SELECT * FROM RDB$CHECK_CONSTRAINTS"), QStringLiteral("WHERE RDB$TRIGGER_NAME =:RDB$TRIGGER_NAME ")}});
    TrgConstraintsSrc = source(QStringLiteral("TrgConstraintsSrc"));
    // Runs once, after every query and source exists.
    linkMasters();
}

void TTriggerDM::OpenCatalogue() { openQueries(kOpen); }

void TTriggerDM::CloseCatalogue() { closeQueries(kClose); }

void TTriggerDM::SavePositions() { savePositions(kOpen); }

void TTriggerDM::RestorePositions() { restorePositions(kOpen); }
