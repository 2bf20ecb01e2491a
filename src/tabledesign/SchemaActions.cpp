#include "SchemaActions.h"

#include "tabledesign/DMVirtualData.h"
#include "tabledesign/ReverseEngineering.h"
#include "catalogue/DMRelations.h"
#include "platform/ui/Prompts.h"
#include "repository/ActionCodes.h"
#include "repository/DMIbMaster.h"

#include <QStringList>

using data::TDataSet;

namespace {

QString Str(const TDataSet* ds, const char* field) { return ds->FieldByName(QLatin1String(field))->AsString(); }

// Runs a script: plain (the target stays connected) or detached (the target is
// closed for the run and the catalogue reopened after it). A failure is shown with
// the database's own words.
bool Run(const QStringList& script, bool detached)
{
    if (IbMasterDM->RunScript(&script, false, detached, detached) == 0)
        return true;
    const auto& error = IbMasterDM->LastScriptError();
    ui::ShowMessage(QStringLiteral("The change failed; the database is unchanged.\r\n\r\n%1")
                        .arg(error ? error->messages().join(QStringLiteral("\r\n")) : QStringLiteral("unknown error")));
    return false;
}

// Appends the change to the protocol. The change itself has been made: when the
// repository cannot take the row, the user learns exactly that, and what ran.
void Record(ActionCode code, const QString& table, const QString& field, const QString& oldSql, const QString& newSql,
            const QString& undo)
{
    try {
        IbMasterDM->RecordChange(static_cast<int>(code), table, field, oldSql, newSql, undo);
    } catch (const std::exception& e) {
        ui::ShowMessage(QStringLiteral("The change was made but not recorded in the change protocol, so the undo list "
                                       "cannot reverse it.\r\n\r\n%1\r\n\r\nStatement run:\r\n%2")
                            .arg(QString::fromUtf8(e.what()), newSql));
    }
}

// Dropping takes the data with it; undo brings back the structure only.
bool ConfirmDataLoss(const QString& what)
{
    return ui::Confirm(QStringLiteral("Drop %1 from the database ?\r\nIts data is lost: undo brings back the "
                                      "structure, not the data.")
                           .arg(what));
}

// Saves the table catalogue's positions and restores them on every way out.
struct PositionsKept {
    PositionsKept() { IbMasterDM->SaveCataloguePositions(0); }
    ~PositionsKept() { IbMasterDM->RestoreCataloguePositions(0); }
};

} // namespace

bool DropTableAction(QString& tableName)
{
    TRelationsDM* r = RelationsDM;
    tableName = Str(r->Relations, "RDB$RELATION_NAME");
    if (!ConfirmDataLoss(QStringLiteral("the table %1").arg(tableName)))
        return false;
    QStringList recreate;
    CatalogueTableScript(recreate);
    const QStringList drop{QStringLiteral("DROP TABLE ") + tableName + QLatin1Char(';')};
    if (!Run(drop, false))
        return false;
    const QString recreateText = ScriptText(recreate);
    Record(ActionCode::DropRelation, tableName, QString(), recreateText, ScriptText(drop), recreateText);
    return true;
}

bool DropConstraintAction(QString& tableName, QString& constraintName)
{
    TRelationsDM* r = RelationsDM;
    IbMasterDM->SaveCataloguePositions(0);
    tableName = Str(r->Relations, "RDB$RELATION_NAME");
    constraintName = Str(r->RelationConstraints, "RDB$CONSTRAINT_NAME");
    QStringList undo;
    if (ConstraintScript(undo, true) == -1) {
        const QString question = QStringLiteral("Could not reverse engeener constraint clause, ") + QLatin1Char('\r')
            + QStringLiteral("maybe it is not supported. Delete Constraint anywhere ?") + QLatin1Char('\r')
            + QStringLiteral(" ! Warning ! Undo / Update function will not work on  this operation. ");
        if (!ui::Confirm(question))
            return false;
        undo.clear();
    }
    const QStringList drop{QStringLiteral("ALTER TABLE ") + tableName,
                           QStringLiteral("DROP CONSTRAINT ") + constraintName + QLatin1Char(';')};
    if (!Run(drop, true)) {
        IbMasterDM->RestoreCataloguePositions(0);
        return false;
    }
    Record(ActionCode::DropConstraint, tableName, constraintName, QString(), ScriptText(drop), ScriptText(undo));
    return true;
}

void DropColumnAction()
{
    TRelationsDM* r = RelationsDM;
    PositionsKept positions;
    const QString table = Str(r->Relations, "RDB$RELATION_NAME");
    const QString column = Str(r->RelationFields, "RDB$FIELD_NAME");
    if (!ConfirmDataLoss(QStringLiteral("the column %1 of the table %2").arg(column, table)))
        return;
    const QStringList drop{QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP ") + column
                           + QLatin1Char(';')};
    QString definition;
    CatalogueColumnText(definition);
    if (!Run(drop, false))
        return;
    Record(ActionCode::DropField, table, column, definition, ScriptText(drop),
           QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ") + definition + QLatin1Char(';'));
}

void DropIndexAction()
{
    TRelationsDM* r = RelationsDM;
    PositionsKept positions;
    QString recreate;
    CatalogueIndexStatement(recreate);
    const QString table = Str(r->Relations, "RDB$RELATION_NAME");
    const QString index = Str(r->RelationIndexes, "RDB$INDEX_NAME");
    const QStringList drop{QStringLiteral("DROP INDEX ") + index};
    if (!Run(drop, false))
        return;
    Record(ActionCode::DropIndex, table, index, recreate, ScriptText(drop), recreate);
}
