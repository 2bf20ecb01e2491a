#include "SchemaActions.h"

#include "catalogue/DMRelations.h"
#include "platform/data/MemTable.h"
#include "platform/fb/SqlNames.h"
#include "platform/ui/Prompts.h"
#include "repository/DMIbMaster.h"
#include "repository/RunAndRecord.h"
#include "tabledesign/DMVirtualData.h"
#include "tabledesign/FieldEditAddFrm.h"
#include "tabledesign/ForeignKeyPropFrm.h"
#include "tabledesign/IndexPropFrm.h"
#include "tabledesign/NewRelationFrm.h"
#include "tabledesign/ReverseEngineering.h"
#include "platform/data/FieldAccess.h"

using data::TDataSet;
using data::TMemTable;

using data::Str;
using fb::QuoteName;
namespace {

// Dropping takes the data with it; undo brings back the structure only. `more`
// adds what else the user should know before answering.
bool ConfirmDataLoss(const QString& what, const QString& more = QString())
{
    return ui::Confirm(QStringLiteral("Drop %1 from the database ?\r\nIts data is lost: undo brings back the "
                                      "structure, not the data.")
                           .arg(what)
                       + more);
}

// The working tables in the order they are emptied.
QList<TMemTable*> WorkingTables()
{
    TVirtualDataDM* v = VirtualDataDM;
    return {v->CheckPropListValues, v->CheckPropValues, v->CheckPropsStandard, v->RelationProps, v->RelationFields,
            v->IndexFields,         v->FKeyFieldProps,  v->FKeyProps,          v->IndexProps};
}

// Empties the working copy and leaves each table open or closed as it was, so that
// a load starts from nothing and the "opened here" flags still tell the truth.
void EmptyWorkingCopy()
{
    for (TMemTable* t : WorkingTables()) {
        const bool open = t->Active();
        t->Close();
        if (open)
            t->Open();
    }
}

// A script that drops or changes keys runs with the target closed, its catalogue
// opened again afterwards.
const RunAndRecordOptions kDetached{.run = {.closeTarget = true, .reopenCatalogue = true}};

// Closes, on every way out, the working tables that the action's loads opened.
struct LoadedTables {
    bool table = false; // RelationProps, RelationFields
    bool key = false;   // FKeyFieldProps, FKeyProps
    bool indexes = false;
    ~LoadedTables()
    {
        TVirtualDataDM* v = VirtualDataDM;
        v->FKeyFieldProps->setFiltered(false);
        v->IndexFields->setFiltered(false);
        if (key) {
            v->FKeyFieldProps->Close();
            v->FKeyProps->Close();
        }
        if (indexes) {
            v->IndexProps->Close();
            v->IndexFields->Close();
        }
        if (table) {
            v->RelationFields->Close();
            v->RelationProps->Close();
        }
    }
};

} // namespace

bool DropTableAction(QString& tableName)
{
    tableName = Str(RelationsDM->Relations, "RDB$RELATION_NAME");
    if (!ConfirmDataLoss(QStringLiteral("the table %1").arg(tableName)))
        return false;
    // Everything that brings the table back as it is: types, domains, defaults,
    // constraints with their names, indexes, comments.
    QStringList recreate;
    CatalogueTableRecreateScript(recreate);
    const QStringList drop{QStringLiteral("DROP TABLE ") + QuoteName(tableName) + QLatin1Char(';')};
    const QString recreateText = ScriptText(recreate);
    return RunAndRecord(drop, recreateText, {.action = ActionCode::DropRelation, .object = tableName, .before = recreateText})
        .ran();
}

QString AddForeignKeyAction(QString& constraintName, const QString& parentTable)
{
    TVirtualDataDM* v = VirtualDataDM;
    for (TMemTable* t : WorkingTables())
        t->Close();
    constraintName.clear();

    CataloguePositionsKept positions;
    LoadedTables loaded;
    const QString table = Str(RelationsDM->Relations, "RDB$RELATION_NAME");
    LoadTableDefinition(loaded.table);
    v->FKeyFieldProps->Open();
    v->FKeyProps->Open();
    loaded.key = true;
    v->FKeyFieldProps->setFiltered(true);
    if (!ShowForeignKeyDialog(parentTable))
        return QString();

    QStringList clauses;
    QString key;
    v->BuildForeignKeyClauses(clauses, key);
    if (clauses.isEmpty()) {
        ui::ShowMessage(QStringLiteral("The foreign key %1 has no column pairs; nothing was created.").arg(key));
        return QString();
    }
    QStringList script{QStringLiteral("ALTER TABLE ") + QuoteName(table) + QStringLiteral(" ADD ")};
    script << clauses;
    const QString undo = QStringLiteral("ALTER TABLE ") + QuoteName(table) + QStringLiteral(" DROP CONSTRAINT ")
        + QuoteName(key) + QLatin1Char(';');
    // A key that is not in the database has no name to hand back.
    if (!RunAndRecord(script, undo, {.action = ActionCode::CreateForeignKey, .object = table, .detail = key}, kDetached)
             .ran())
        return QString();
    constraintName = key;
    return key;
}

bool DropConstraintAction(QString& tableName, QString& constraintName)
{
    TRelationsDM* r = RelationsDM;
    CataloguePositionsKept positions;
    tableName = Str(r->Relations, "RDB$RELATION_NAME");
    constraintName = Str(r->RelationConstraints, "RDB$CONSTRAINT_NAME");
    // The constraint as the catalogue holds it: keys, unique constraints, foreign keys
    // (rules as stored) and checks come back by name; a NOT NULL constraint does not.
    QString recreate;
    bool known = false;
    try {
        known = CatalogueConstraintRecreateText(recreate);
    } catch (const std::exception&) {
        // Unreadable counts as not re-creatable: the user decides.
    }
    QStringList undo;
    if (known) {
        undo << recreate;
    } else {
        const QString question = QStringLiteral("Could not reverse engeener constraint clause, ") + QLatin1Char('\r')
            + QStringLiteral("maybe it is not supported. Delete Constraint anywhere ?") + QLatin1Char('\r')
            + QStringLiteral(" ! Warning ! Undo / Update function will not work on  this operation. ");
        if (!ui::Confirm(question))
            return false;
    }
    const QStringList drop{QStringLiteral("ALTER TABLE ") + QuoteName(tableName),
                           QStringLiteral("DROP CONSTRAINT ") + QuoteName(constraintName) + QLatin1Char(';')};
    if (!RunAndRecord(drop, ScriptText(undo),
                      {.action = ActionCode::DropConstraint, .object = tableName, .detail = constraintName}, kDetached)
             .ran())
        return false;
    positions.Dismiss(); // the constraint is gone: no position to go back to
    return true;
}

void AddColumnAction(const QString& tableName)
{
    CataloguePositionsKept positions;
    data::TDataSet* tables = RelationsDM->Relations;
    if (Str(tables, "RDB$RELATION_NAME") != tableName
        && !tables->Locate(QStringLiteral("RDB$RELATION_NAME"), tableName)) {
        ui::ShowMessage(QStringLiteral("Table %1 was not found in the database.").arg(tableName));
        return;
    }
    QString column;
    QString statement;
    ShowAddFieldDialog(tableName, column, statement);
    if (statement.isEmpty())
        return;
    // The protocol keeps the statement as the dialog made it.
    RunAndRecord({statement},
                 QStringLiteral("ALTER TABLE ") + QuoteName(tableName) + QStringLiteral(" DROP ") + QuoteName(column)
                     + QLatin1Char(';'),
                 {.action = ActionCode::AddField, .object = tableName, .detail = column, .statementText = statement});
}

void DropColumnAction()
{
    TRelationsDM* r = RelationsDM;
    CataloguePositionsKept positions;
    const QString table = Str(r->Relations, "RDB$RELATION_NAME");
    const QString column = Str(r->RelationFields, "RDB$FIELD_NAME");
    // Said before, not found out at the undo: Firebird refuses to add such a column
    // back to a table that has rows.
    const QString blocked = CatalogueColumnUndoBlocked()
        ? QStringLiteral("\r\nThe column is NOT NULL without a default and the table has rows: its undo will "
                         "fail, since Firebird cannot add such a column back to a table with rows.")
        : QString();
    if (!ConfirmDataLoss(QStringLiteral("the column %1 of the table %2").arg(column, table), blocked))
        return;
    const QStringList drop{QStringLiteral("ALTER TABLE ") + QuoteName(table) + QStringLiteral(" DROP ")
                           + QuoteName(column) + QLatin1Char(';')};
    // Taken before the run: the definition as it is, and what brings the column back
    // in its place with the constraints Firebird drops along with it.
    QString definition;
    CatalogueColumnRecreateText(definition);
    QStringList recreate;
    CatalogueDroppedColumnScript(recreate);
    RunAndRecord(drop, ScriptText(recreate),
                 {.action = ActionCode::DropField, .object = table, .detail = column, .before = definition});
}

void AlterForeignKeyAction()
{
    TVirtualDataDM* v = VirtualDataDM;
    TRelationsDM* r = RelationsDM;
    const QString parent = Str(r->RefConstInd, "RDB$RELATION_NAME");
    CataloguePositionsKept positions;
    const QString table = Str(r->Relations, "RDB$RELATION_NAME");
    QStringList old;
    KeyConstraintScript(old, ForeignKeyMode);
    // The undo re-adds the key as stored, rules included: the old text shows a rule
    // left out as NO ACTION, which Firebird would then store as such.
    QString stored;
    const QString restore = CatalogueConstraintRecreateText(stored) ? ScriptText({stored}) : ScriptText(old);

    EmptyWorkingCopy();
    LoadedTables loaded;
    LoadTableDefinition(loaded.table);
    if (LoadConstraintKey(loaded.key, ForeignKeyMode) == -1)
        return;
    v->FKeyFieldProps->setFiltered(true);
    if (!ShowForeignKeyEditDialog(parent))
        return;

    QStringList clauses;
    QString key;
    v->BuildForeignKeyClauses(clauses, key);
    if (clauses.isEmpty()) {
        ui::ShowMessage(QStringLiteral("The foreign key %1 has no column pairs; it was left as it is.").arg(key));
        return;
    }
    const QString dropKey = QStringLiteral("ALTER TABLE ") + QuoteName(table) + QStringLiteral(" DROP CONSTRAINT ")
        + QuoteName(key) + QLatin1Char(';');
    QStringList script{dropKey, QString(), QStringLiteral("ALTER TABLE ") + QuoteName(table) + QStringLiteral(" ADD ")};
    script << clauses;
    RunAndRecord(script, dropKey + QStringLiteral("\r\f     ") + restore,
                 {.action = ActionCode::AlterForeignKey, .object = table, .detail = key, .before = ScriptText(old)},
                 kDetached);
}

void AddIndexesAction()
{
    TVirtualDataDM* v = VirtualDataDM;
    CataloguePositionsKept positions;
    const QString table = Str(RelationsDM->Relations, "RDB$RELATION_NAME");
    EmptyWorkingCopy();
    LoadedTables loaded;
    if (!v->IndexFields->Active())
        v->IndexFields->Open();
    if (!v->IndexProps->Active())
        v->IndexProps->Open();
    loaded.indexes = true;
    v->IndexFields->setFiltered(true);
    LoadTableDefinition(loaded.table);
    if (!ShowIndexDialog())
        return;
    QStringList create;
    QStringList drop;
    v->BuildIndexStatements(create, &drop);
    if (drop.isEmpty())
        return; // no index with columns: nothing to create
    RunAndRecord(create, ScriptText(drop), {.action = ActionCode::CreateIndex, .object = table});
}

void DropIndexAction()
{
    TRelationsDM* r = RelationsDM;
    CataloguePositionsKept positions;
    QString recreate;
    CatalogueIndexStatement(recreate);
    const QString table = Str(r->Relations, "RDB$RELATION_NAME");
    const QString index = Str(r->RelationIndexes, "RDB$INDEX_NAME");
    // The index comes back as it was: inactive where it was, with its comment.
    if (Int(r->RelationIndexes, "RDB$INDEX_INACTIVE") == 1)
        recreate += QStringLiteral("\r\nALTER INDEX %1 INACTIVE;").arg(QuoteName(index));
    const QString comment = Str(r->RelationIndexes, "RDB$DESCRIPTION");
    if (!comment.isEmpty())
        recreate += QStringLiteral("\r\nCOMMENT ON INDEX %1 IS %2;").arg(QuoteName(index), fb::QuoteTextLiteral(comment));
    // Without a terminator, as the protocol has always kept it; the generated scripts add it.
    const QStringList drop{QStringLiteral("DROP INDEX ") + QuoteName(index)};
    RunAndRecord(drop, recreate, {.action = ActionCode::DropIndex, .object = table, .detail = index, .before = recreate});
}
