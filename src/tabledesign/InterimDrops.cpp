/*
 * Drops the catalogue's current table, constraint, column or index. Each function reads the
 * positioned rows, builds the drop statement and the statements that would restore the object, and
 * hands both to runAndRecord. runAndRecord writes the protocol row only after the script ran. The
 * DropOutcome gives the caller one of three cases: a failure with dropped still false, a
 * protocolFailure with dropped true, or cancelled before anything ran.
 */
#include "InterimDrops.h"

#include "DMVirtualData.h"
#include "ReverseEngineering.h"
#include "catalogue/DMRelations.h"
#include "platform/fb/FbError.h"
#include "platform/ui/Prompts.h"
#include "repository/DMIbMaster.h"

#include <QStringList>

namespace {

QString current(data::TDataSet* ds, const char* field)
{
    return ds->FieldByName(QString::fromLatin1(field))->AsString();
}

QString lastScriptError()
{
    const auto& error = IbMasterDM->LastScriptError();
    // A fixed message is used when the connection kept no error, so a failed run never leaves
    // failure empty.
    return error ? error->text() : QStringLiteral("The statement failed.");
}

// Runs the script; on success writes the protocol row, noting when that fails.
void runAndRecord(DropOutcome& outcome, const QStringList& script, bool detached, int action, const QString& field,
                  const QString& oldSql, const QString& undo)
{
    // Any nonzero result counts as a failure; the protocol is then not written and dropped stays
    // false.
    if (IbMasterDM->RunScript(&script, false, detached, detached) != 0) {
        outcome.failure = lastScriptError();
        return;
    }
    // Set before recording because the statement has already run, so a failure to write the
    // protocol still reports the object as dropped.
    outcome.dropped = true;
    try {
        IbMasterDM->RecordChange(action, outcome.table, field, oldSql, ScriptText(script), undo);
    } catch (const fb::Error& e) {
        outcome.protocolFailure = e.text();
    } catch (const std::exception& e) {
        outcome.protocolFailure = QString::fromUtf8(e.what());
    }
}

} // namespace

DropOutcome DropCurrentTable()
{
    DropOutcome outcome;
    outcome.table = current(RelationsDM->Relations, "RDB$RELATION_NAME");
    QStringList recreate;
    // The re-creation script is read while the table still exists; the same text is recorded as
    // both old SQL and undo.
    CatalogueTableScript(recreate);
    const QStringList drop{QStringLiteral("DROP TABLE ") + outcome.table + QStringLiteral(";")};
    const QString recreateText = ScriptText(recreate);
    runAndRecord(outcome, drop, false, 42, QString(), recreateText, recreateText);
    return outcome;
}

DropOutcome DropCurrentConstraint()
{
    DropOutcome outcome;
    IbMasterDM->SaveCataloguePositions(0);
    outcome.table = current(RelationsDM->Relations, "RDB$RELATION_NAME");
    outcome.object = current(RelationsDM->RelationConstraints, "RDB$CONSTRAINT_NAME");
    QStringList undo;
    // -1 means the constraint cannot be scripted back; on Yes the drop goes ahead with an empty
    // undo.
    if (ConstraintScript(undo, true) == -1) {
        const QString question = QStringLiteral("Could not reverse engeener constraint clause, ") + QLatin1Char('\r')
            + QStringLiteral("maybe it is not supported. Delete Constraint anywhere ?") + QLatin1Char('\r')
            + QStringLiteral(" ! Warning ! Undo / Update function will not work on  this operation. ");
        if (!ui::Confirm(question)) {
            outcome.cancelled = true;
            return outcome;
        }
        undo.clear();
    }
    const QStringList drop{QStringLiteral("ALTER TABLE ") + outcome.table,
                           QStringLiteral("DROP CONSTRAINT ") + outcome.object + QStringLiteral(";")};
    runAndRecord(outcome, drop, true, 100, outcome.object, QString(), ScriptText(undo));
    return outcome;
}

DropOutcome DropCurrentColumn()
{
    DropOutcome outcome;
    IbMasterDM->SaveCataloguePositions(0);
    outcome.table = current(RelationsDM->Relations, "RDB$RELATION_NAME");
    outcome.object = current(RelationsDM->RelationFields, "RDB$FIELD_NAME");
    const QStringList drop{QStringLiteral("ALTER TABLE %1 DROP %2;").arg(outcome.table, outcome.object)};
    QString definition;
    // Read before the drop. With table T and definition D, the undo is "ALTER TABLE T ADD D;".
    CatalogueColumnText(definition);
    runAndRecord(outcome, drop, false, 45, outcome.object, definition,
                 QStringLiteral("ALTER TABLE %1 ADD %2;").arg(outcome.table, definition));
    // Also reached after a failed run, since runAndRecord reports script errors in the outcome
    // instead of throwing.
    IbMasterDM->RestoreCataloguePositions(0);
    return outcome;
}

DropOutcome DropCurrentIndex()
{
    DropOutcome outcome;
    IbMasterDM->SaveCataloguePositions(0);
    QString recreate;
    CatalogueIndexStatement(recreate);
    outcome.table = current(RelationsDM->Relations, "RDB$RELATION_NAME");
    outcome.object = current(RelationsDM->RelationIndexes, "RDB$INDEX_NAME");
    const QStringList drop{QStringLiteral("DROP INDEX ") + outcome.object};
    runAndRecord(outcome, drop, false, 22, outcome.object, recreate, recreate);
    IbMasterDM->RestoreCataloguePositions(0);
    return outcome;
}
