/*
 * Creates and tears down the program's data modules and windows, and wires the subsystems to each
 * other through tables of functions. CreateDataModules makes IbMasterDM first, because the
 * catalogue modules take its connections and transactions. It also installs g_windows as the
 * WindowCalls implementation and fills the info and diagram link tables. DestroyDataModules
 * deletes the modules in exactly the reverse order and clears those links. CreateProgramWindows
 * runs after the data modules, and DestroyProgramWindows runs before they go. CreateDrawnDemo runs
 * the whole module cycle against the demo repository path, then restores the previous path.
 */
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
#include "HelpViewer.h"
#include "Main.h"
#include "Pictures.h"
#include "catalogue/FieldInfoFrm.h"
#include "catalogue/IndexInfoFrm.h"
#include "catalogue/DependenciesFrm.h"
#include "catalogue/InfoActions.h"
#include "catalogue/InfoFrKeyFrm.h"
#include "catalogue/InfoPKeyFrm.h"
#include "diagrams/DGOverviewFrm.h"
#include "diagrams/DiagramActions.h"
#include "diagrams/DiagramFrm.h"
#include "diagrams/TableShapes.h"
#include "platform/data/FieldAccess.h"
#include "platform/fb/FbError.h"
#include "repository/AppSettings.h"
#include "repository/BackupInterbaseFrm.h"
#include "repository/DMIbMaster.h"
#include "repository/DemoDatabase.h"
#include "repository/RestoreInterbaseFrm.h"
#include "repository/WindowCalls.h"
#include "sqltools/DMMacros.h"
#include "sqltools/FrmSqlEdit.h"
#include "tabledesign/DMVirtualData.h"
#include "tabledesign/DatabaseDeletions.h"
#include "tabledesign/FrmExpandMemo.h"
#include "tabledesign/NewRelationFrm.h"
#include "tabledesign/SchemaActions.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace {

// The windows that the data modules reach through WindowCalls.
class ProgramWindows : public WindowCalls {
public:
    // Each override forwards to a free function of the same purpose, so the data modules reach the
    // windows only through WindowCalls.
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
    void SchemaChanged() override
    {
        // Without a diagram host nothing happens. Otherwise every open diagram follows the
        // database first, and only then is the active submodel reselected.
        if (IDiagramHost* host = DiagramHost()) {
            for (IDiagramWindow* w : host->DiagramWindows())
                w->FollowDatabase();
            ReselectActiveSubmodel();
        }
    }
    bool ExpandMemo(data::TDataSource* source, const QString& field) override
    {
        return ExpandMemoField(source, field);
    }
    void ShowDependencies(ddl::ObjectKind kind, const QString& name, const ddl::Schema* schema) override
    {
        ::ShowDependencies(kind, name, schema);
    }
};

// A global object, so the pointer given to SetWindowCalls stays valid for the whole run.
ProgramWindows g_windows;

// What one subsystem's windows start in another's. This is the one place that
// connects them: the windows themselves include only their own folder's windows.
void connectWindows()
{
    InfoWindowActions& info = InfoActions();
    info.AddColumn = AddColumnAction;
    info.DropColumn = DropColumnAction;
    info.AddIndexes = AddIndexesAction;
    info.DropIndex = DropIndexAction;

    DiagramWindowLinks& diagram = DiagramLinks();
    diagram.ShowFields = ShowFieldsInfo;
    diagram.ShowIndexes = ShowIndexInfo;
    diagram.ShowPrimaryKey = ShowPrimaryKeyInfo;
    diagram.ShowForeignKeys = ShowForeignKeyInfo;
    diagram.DropTable = DeleteRelationFromDataBase;
    diagram.DropForeignKey = DeleteForeignKeyFromDataBase;
}

void disconnectWindows()
{
    // The tables are reset to empty so that no function of a torn-down subsystem can still be
    // reached through them.
    InfoActions() = {};
    DiagramLinks() = {};
}

} // namespace

void InstallDiagramSchemaActions()
{
    DiagramSchemaActions& actions = DiagramActions();
    // The lambdas adapt the schema actions' signatures to what the diagram windows call.
    // AddForeignKey hands AddForeignKeyAction a local name that it then drops.
    actions.NewTable = [](QString& tableName) { return NewTableAction(tableName); };
    actions.AddForeignKey = [](const QString& parentTable) {
        QString name;
        return AddForeignKeyAction(name, parentTable);
    };
    actions.AlterForeignKey = [] { AlterForeignKeyAction(); };
}

void CreateDataModules()
{
    // This module is created first: every other module below is built on its connections and
    // transactions.
    IbMasterDM = new TIbMasterDM();
    // The window calls are installed before any catalogue module exists.
    SetWindowCalls(&g_windows);
    connectWindows();
    fb::Connection* target = IbMasterDM->DefaultDatabase;
    fb::Transaction* tr = target->defaultTransaction();
    RelationsDM = new TRelationsDM(target, tr);
    IndexesDM = new TIndexesDM(target, tr);
    FunctionsDM = new TFunctionsDM(target, tr);
    ViewsDM = new TViewsDM(target, tr);
    VirtualDataDM = new TVirtualDataDM();
    // ConstraintsDM also gets the script connection and transaction besides the target database.
    ConstraintsDM = new TConstraintsDM(target, tr, IbMasterDM->ScriptConnection, IbMasterDM->ScriptTransaction);
    DependenciesDM = new TDependenciesDM(target, tr);
    MixedDM = new TMixedDM(target, tr);
    ProceduresDM = new TProceduresDM(target, tr);
    TriggerDM = new TTriggerDM(target, tr);
    UserDataDM = new TUserDataDM(target, tr);
    // MacrosDM works on the repository connection, not on the target database.
    MacrosDM = new TMacrosDM(IbMasterDM->IBModellConnection, IbMasterDM->IbModellTransaction);

    // What each module reads of the others.
    RelationsDM->SubmodelVertices = IbMasterDM->ModellVertices;
    DependenciesDM->RelationsSource = RelationsDM->RelationsSrc;
    // These lists are handed over once every catalogue module exists. The second list leaves out
    // DependenciesDM and uses a different order.
    IbMasterDM->SetCatalogues({RelationsDM, ViewsDM, ProceduresDM, FunctionsDM, TriggerDM, IndexesDM, DependenciesDM,
                               ConstraintsDM, UserDataDM, MixedDM},
                              {RelationsDM, ViewsDM, FunctionsDM, IndexesDM, ProceduresDM, TriggerDM, ConstraintsDM,
                               UserDataDM, MixedDM});
}

void DestroyDataModules()
{
    // The pointer is taken by reference so that the global is nulled. A second call therefore
    // deletes nothing, since deleting a null pointer does nothing.
    auto drop = [](auto*& module) {
        delete module;
        module = nullptr;
    };
    // This is the exact reverse of the creation order, which puts IbMasterDM last because the
    // other modules were built on its connections.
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
    // Only cleared while g_windows is still the one installed, so a WindowCalls put in place by
    // someone else stays.
    if (&Windows() == &g_windows)
        SetWindowCalls(nullptr);
    disconnectWindows();
}

void CreateProgramWindows()
{
    InstallHelp();
    // The main window comes before the style library because CreateTableStyleLibrary takes
    // frmMain->Images.
    frmMain = new TfrmMain;
    // Stored diagrams re-create the table shapes; every diagram draws with one library.
    RegisterTableShapes();
    CreateTableStyleLibrary(frmMain->Images);
    InstallDiagramWindows();
    InstallDiagramSchemaActions();
    FrmDGoverview = new TFrmDGoverview(frmMain);
}

void DestroyProgramWindows()
{
    // The windows go before the style library they draw with.
    delete frmMain;
    DestroyTableStyleLibrary();
    DiagramActions() = {};
}

namespace {

// What the login dialog does for the demo's administrator: the repository, the
// model "Demo" and its target database, the catalogues.
void openDemoModel(const QString& user, const QString& password)
{
    fb::Connection* repository = IbMasterDM->IBModellConnection;
    // The repository connection opens with the given user and password.
    repository->setParam(fb::Connection::UserNameParam, user);
    repository->setParam(fb::Connection::PasswordParam, password);
    repository->connect();
    // The user is set as a parameter before the query is opened in the loop below.
    IbMasterDM->tibModell->setParam(QStringLiteral("user"), user);
    for (data::TSqlQuery* q : {IbMasterDM->tibModell, IbMasterDM->ModellVersion, IbMasterDM->ModellUser,
                               IbMasterDM->ModellChangen})
        q->Open();
    // Both the model named Demo and this user's row must be found; otherwise the demo cannot be
    // opened and the function throws.
    if (!IbMasterDM->tibModell->Locate(QStringLiteral("MODELLNAME"), QStringLiteral("Demo"))
        || !IbMasterDM->ModellUser->Locate(QStringLiteral("USRNAME"), user))
        throw std::runtime_error("The demo repository holds no model Demo for this user");
    CurrentUser = user;
    // The rights are read from the located user row.
    CurrentRights = data::Int(IbMasterDM->ModellUser, "ADMINR");
    LoginPassword = password;
    fb::Connection* target = IbMasterDM->DefaultDatabase;
    target->setParam(fb::Connection::UserNameParam, user);
    target->setParam(fb::Connection::PasswordParam, password);
    // Called before connect, so the target connection is set up from the located model row before
    // it opens.
    AssignModelDatabase(target, IbMasterDM->tibModell);
    target->connect();
    // The catalogues are opened last, once the target database is connected.
    IbMasterDM->OpenAllCatalogues();
}

} // namespace

void CreateDrawnDemo(const QString& folder, const QString& user, const QString& password)
{
    repository::CreateDemo(folder, user, password);
    const QDir dir(folder);
    const QString repositoryFile = dir.absoluteFilePath(QStringLiteral("Modell.gdb"));
    const QString targetFile = dir.absoluteFilePath(repository::DemoDatabaseName());
    // The current repository path is saved so it can be restored on success and on failure alike.
    const QString previousRepository = settings::RepositoryPath();
    // The program's own library, unless one is there already (a test's).
    const bool ownLibrary = !TabellenTemplate;
    QString failure;
    settings::SetRepositoryPath(repositoryFile);
    // These are the function's own modules, destroyed again before it returns.
    CreateDataModules();
    try {
        openDemoModel(user, password);
        if (ownLibrary) {
            RegisterTableShapes();
            CreateTableStyleLibrary(pictures::KeyMarkers());
        }
        for (const repository::DemoSubmodel& submodel : repository::DemoSubmodels()) {
            // Each submodel gets a fresh diagram window on the stack, destroyed at the end of the
            // loop body.
            TFrmDiagram window;
            window.setObjectName(submodel.name);
            window.LoadDiagram();
            // The first submodel that cannot be drawn ends the loop; the rest are not tried.
            if (!window.DrawTables(submodel.tables)) {
                failure = QStringLiteral("The demo's submodel %1 could not be drawn.").arg(submodel.name);
                break;
            }
        }
    } catch (const fb::Error& e) {
        failure = e.text();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The cleanup runs whether or not drawing failed: first the library, then the modules, then
    // the session and the path.
    if (ownLibrary)
        DestroyTableStyleLibrary();
    DestroyDataModules();
    ResetSession();
    settings::SetRepositoryPath(previousRepository);
    if (!failure.isEmpty()) {
        // A demo without its diagrams is not the demo: the next attempt starts afresh.
        QFile::remove(repositoryFile);
        QFile::remove(targetFile);
        // Thrown only after the cleanup, so the caller gets the error with the previous repository
        // path back in place.
        throw std::runtime_error(failure.toStdString());
    }
}
