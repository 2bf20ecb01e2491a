/*
 * Plans a migration in both directions. PlanMigration first settles a difference in default
 * character set. It then evens out line ends on both sides and builds each side's dependency
 * graph. Finally it runs PlanDirection twice: forward with the hints' renames, and back with them
 * reversed. Each direction fills its own PlanContext: matching and classification run first, then
 * every entry of kPhases in array order, and that order is the order of the script.
 * MigrationPhases reports the same names, with the character set phase first.
 */
#include "MigrationPlanner.h"

#include "PlanColumns.h"
#include "PlanComments.h"
#include "PlanContext.h"
#include "PlanCreates.h"
#include "PlanDrops.h"
#include "PlanGrants.h"
#include "PlanMatching.h"
#include "PlanObjects.h"
#include "SchemaCompare.h"
#include "SchemaGraph.h"

namespace ddl {

namespace {

// Between sides of different default character sets, before all other phases.
constexpr const char* kDefaultCharsetPhase = "DATABASE (default character set)";

// One named step of planning; run works on the context that all phases of a direction share.
struct Phase {
    const char* name; // as the script names it
    void (*run)(PlanContext&);
};

// The phases in the order they run: dependents go before what they need, the change
// itself, then what went comes back, with comments and rights last.
constexpr Phase kPhases[] = {
    {"TRIGGER (drop)", DropTriggers},
    {"DEPENDENTS (drop, stand-in)", DropDependents},
    {"FOREIGN KEY (drop)", DropForeignKeys},
    {"UNIQUE (drop)", DropUniqueConstraints},
    {"PRIMARY KEY (drop)", DropPrimaryKeys},
    {"PROCEDURE, FUNCTION (drop)", DropRoutines},
    {"PACKAGE (drop)", DropPackages},
    {"EXTERNAL FUNCTION (drop changed)", DropChangedExternalFunctions},
    {"ROLE (create)", CreateRoles},
    {"COLLATION (drop changed)", DropChangedCollations},
    {"COLLATION (create)", CreateCollations},
    {"CHARACTER SET (alter)", AlterCharsets},
    {"SEQUENCE (create, alter)", CreateOrAlterSequences},
    {"EXCEPTION (create, alter)", CreateOrAlterExceptions},
    {"FILTER (drop changed)", DropChangedFilters},
    {"FILTER (declare)", DeclareFilters},
    {"EXTERNAL FUNCTION (declare)", DeclareExternalFunctions},
    {"DOMAIN (create, alter)", CreateOrAlterDomains},
    {"COLUMN (copy aside)", CopyRebuiltColumnsAside},
    {"COLUMN (drop)", DropColumns},
    {"COLUMN (alter type)", AlterColumnTypes},
    {"COLUMN (rename)", RenameColumns},
    {"DOMAIN (drop changed)", DropChangedDomains},
    {"DOMAIN (create changed)", CreateChangedDomains},
    {"COLUMN (copy back)", CopyRebuiltColumnsBack},
    {"TABLE (drop changed)", DropChangedTables},
    {"TABLE (create)", CreateTables},
    {"COLUMN (add)", AddColumns},
    {"COLUMN (drop last)", DropLastColumns},
    {"COLUMN (default, not null)", AlterDefaultsAndNotNull},
    {"TABLE (drop)", DropTables},
    {"SEQUENCE (drop)", DropSequences},
    {"EXCEPTION (drop)", DropExceptions},
    {"EXTERNAL FUNCTION (drop)", DropExternalFunctions},
    {"FILTER (drop)", DropFilters},
    {"DOMAIN (drop)", DropDomains},
    {"COLLATION (drop)", DropCollations},
    {"ROLE (drop)", DropRoles},
    {"DEPENDENTS (create)", CreateDependents},
    {"INDEX (activate, deactivate)", AlterIndexActivity},
    {"TRIGGER (create)", CreateTableTriggers},
    {"DATABASE TRIGGER (create)", CreateDatabaseTriggers},
    {"COLUMN (position)", PlaceColumns},
    {"COMMENT", SetComments},
    {"REVOKE", RevokeRights},
    {"GRANT", GrantRights},
};

// One direction: the statements that turn `c.a` into `c.b`.
void Plan(PlanContext& c)
{
    // What the sides share and what changes; no statement yet.
    MatchObjects(c);
    // These run once per direction before any phase, so every phase sees the same matched objects,
    // column classes and order of what goes.
    StartColumnOrder(c);
    ClassifyColumns(c);
    FindRoots(c);
    OrderWhatGoes(c);
    for (const Phase& phase : kPhases) {
        // The phase's name is set before it runs, so the statements it adds fall under that name
        // in the script.
        c.beginPhase(QLatin1String(phase.name));
        phase.run(c);
    }
}

void PlanDirection(const Schema& from, const Schema& to, const DependencyGraph& fromGraph, const DependencyGraph& toGraph,
                   const QList<ColumnRename>& renames, QList<ScriptStatement>& statements, QList<Hazard>& hazards,
                   QList<DataCheck>& checks)
{
    PlanContext context(from, to, fromGraph, toGraph);
    // Renames are recorded before planning, so a renamed column is matched in place instead of
    // being dropped and added.
    for (const ColumnRename& r : renames)
        context.renameColumn(r);
    Plan(context);
    // The results are copied out because the context ends with this function.
    statements = context.out;
    hazards = context.hazards;
    checks = context.checks;
}

} // namespace

QStringList MigrationPhases()
{
    // Listed first even when both sides share a default, because PlanMigration puts this phase's
    // statement before all others.
    QStringList names{QLatin1String(kDefaultCharsetPhase)};
    for (const Phase& phase : kPhases)
        names << QLatin1String(phase.name);
    return names;
}

MigrationPlan PlanMigration(const Schema& older, const Schema& newer, const PlanHints& hints)
{
    // Plans again on both sides with character sets spelled out, then puts the default's statement
    // first: NEW's default in the migration, OLD's in the undo.
    if (!SameDefaultCharset(older, newer)) {
        // The default first, so that what is made later gets the new side's.
        MigrationPlan plan = PlanMigration(WithCharsetsSpelledOut(older), WithCharsetsSpelledOut(newer), hints);
        const QString phase = QLatin1String(kDefaultCharsetPhase);
        plan.statements.prepend(ScriptStatement{DefaultCharsetStatement(newer), false, phase});
        plan.undoStatements.prepend(ScriptStatement{DefaultCharsetStatement(older), false, phase});
        return plan;
    }
    // The graphs and both directions are built from these evened copies, so the plans and the
    // graphs describe the same schemas.
    const Schema olderMade = WithLineEndsMadeEqual(older);
    const Schema newerMade = WithLineEndsMadeEqual(newer);
    MigrationPlan plan;
    const DependencyGraph olderGraph = SchemaGraph(olderMade);
    const DependencyGraph newerGraph = SchemaGraph(newerMade);
    QList<ColumnRename> back;
    // The undo runs where NEW's names hold, so each rename is reversed: a rename of column A to B
    // on table T becomes B to A on T.
    for (const ColumnRename& r : hints.renames)
        back << ColumnRename{r.table, r.to, r.from};
    PlanDirection(olderMade, newerMade, olderGraph, newerGraph, hints.renames, plan.statements, plan.hazards,
                  plan.dataChecks);
    // The undo is planned from NEW to OLD with the graphs swapped, giving its own hazards and data
    // checks.
    PlanDirection(newerMade, olderMade, newerGraph, olderGraph, back, plan.undoStatements, plan.undoHazards,
                  plan.undoDataChecks);
    return plan;
}

} // namespace ddl
