#include "Startup.h"

#include "catalogue/DMConstraints.h"
#include "catalogue/DMDependencies.h"
#include "catalogue/DMFunctions.h"
#include "catalogue/DMIndexes.h"
#include "catalogue/DMMixed.h"
#include "catalogue/DMProcedures.h"
#include "catalogue/DMRelations.h"
#include "catalogue/DMTriggers.h"
#include "catalogue/DMUserData.h"
#include "catalogue/DMViews.h"
#include "repository/BackupInterbaseFrm.h"
#include "repository/ChangeProtocol.h"
#include "repository/DMIbMaster.h"
#include "repository/RestoreInterbaseFrm.h"
#include "sqltools/DMMacros.h"
#include "sqltools/FrmSqlEdit.h"
#include "tabledesign/DMVirtualData.h"

void CreateDataModules()
{
    IbMasterDM = new TIbMasterDM();
    // StartBackup and StartRestore open these dialogs.
    ShowBackupDialog = LaunchBackupDialog;
    ShowRestoreDialog = LaunchRestoreDialog;
    // The update and undo scripts of the change protocol are shown in the SQL editor.
    ShowScriptReview = ReviewScript;
    fb::Connection* target = IbMasterDM->DefaultDatabase;
    fb::Transaction* tr = target->defaultTransaction();
    RelationsDM = new TRelationsDM(target, tr);
    IndexesDM = new TIndexesDM(target, tr);
    FunctionsDM = new TFunctionsDM(target, tr);
    ViewsDM = new TViewsDM(target, tr);
    VirtualDataDM = new TVirtualDataDM();
    ConstraintsDM = new TConstraintsDM(target, tr, IbMasterDM->ScriptConnection, IbMasterDM->ScriptTransaction);
    DependenciesDM = new TDependenciesDM(target, tr);
    MixedDM = new TMixedDM(target, tr);
    ProceduresDM = new TProceduresDM(target, tr);
    TriggerDM = new TTriggerDM(target, tr);
    UserDataDM = new TUserDataDM(target, tr);
    MacrosDM = new TMacrosDM(IbMasterDM->IBModellConnection, IbMasterDM->IbModellTransaction);
}

void DestroyDataModules()
{
    auto drop = [](auto*& module) {
        delete module;
        module = nullptr;
    };
    drop(MacrosDM);
    drop(UserDataDM);
    drop(TriggerDM);
    drop(ProceduresDM);
    drop(MixedDM);
    drop(DependenciesDM);
    drop(ConstraintsDM);
    drop(VirtualDataDM);
    drop(ViewsDM);
    drop(FunctionsDM);
    drop(IndexesDM);
    drop(RelationsDM);
    drop(IbMasterDM);
}
