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
#include "repository/DMIbMaster.h"
#include "repository/RestoreInterbaseFrm.h"
#include "repository/WindowCalls.h"
#include "sqltools/DMMacros.h"
#include "sqltools/FrmSqlEdit.h"
#include "tabledesign/DMVirtualData.h"
#include "tabledesign/DatabaseDeletions.h"

namespace {

// The windows that the data modules reach through WindowCalls.
class ProgramWindows : public WindowCalls {
public:
    BackupResult Backup(const QString& database, const QString& backupFile, bool wait) override
    {
        return LaunchBackupDialog(database, backupFile, wait);
    }
    bool Restore(const QString& database, const QString& backupFile) override
    {
        return LaunchRestoreDialog(database, backupFile);
    }
    void ScriptError(const fb::Error& error) override
    {
        ShowScriptError(error.messages(), error.errorCodeLines(), error.sqlMessages(), error.sqlText());
    }
    int ReviewScript(QStringList* lines) override { return ::ReviewScript(lines); }
    void RefreshDiagrams() override { RemoveOrphansInAllDiagrams(); }
};

ProgramWindows g_windows;

} // namespace

void CreateDataModules()
{
    IbMasterDM = new TIbMasterDM();
    SetWindowCalls(&g_windows);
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

    // What each module reads of the others.
    RelationsDM->SubmodelVertices = IbMasterDM->ModellVertices;
    IbMasterDM->SetCatalogues({RelationsDM, ViewsDM, ProceduresDM, FunctionsDM, TriggerDM, IndexesDM, DependenciesDM,
                               ConstraintsDM, UserDataDM, MixedDM},
                              {RelationsDM, ViewsDM, FunctionsDM, IndexesDM, ProceduresDM, TriggerDM, ConstraintsDM,
                               UserDataDM, MixedDM});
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
    if (&Windows() == &g_windows)
        SetWindowCalls(nullptr);
}
