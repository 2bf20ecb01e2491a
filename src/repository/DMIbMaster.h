#pragma once
// The master data module: the repository connection and its queries, the target
// connection the catalogue runs on, the script connection every schema change runs
// through, and the session state of the logged-in model user.

#include "catalogue/CatalogueModule.h"
#include "platform/data/DataModule.h"
#include "platform/data/Guards.h"
#include "platform/data/SqlQuery.h"
#include "platform/fb/FbConnection.h"
#include "platform/fb/FbTransaction.h"
#include "platform/fb/ScriptExecutor.h"
#include "repository/ActionCodes.h"
#include "repository/WindowCalls.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

// Which row positions SaveCataloguePositions and RestoreCataloguePositions keep: one
// catalogue module (its place in SetCatalogues' byPositionKind list), the repository's
// queries, or all of them.
namespace positionkind {
enum : int {
    Relations = 0,
    Views = 1,
    Functions = 2,
    Indexes = 3,
    Procedures = 4,
    Triggers = 5,
    Constraints = 6,
    UserData = 7,
    Mixed = 8,
    Repository = 9,
    All = 10,
};
} // namespace positionkind

// ---- session state
extern QString CurrentUser;
extern int CurrentRights;
extern bool SubmodelInserting;
extern bool GbakAvailable;
extern bool ScriptErrorToEditor;
extern QString SavedDirectory;
// The password typed at login; the target connection and gbak reuse it.
extern QString LoginPassword;
// The SQL role of the model user, used for the target connection.
extern QString CurrentRole;
// Back to the state before any login: what a logout and every test's end do.
void ResetSession();

// How TIbMasterDM::RunScript runs a script; named at the call, as in
// RunScript(&script, {.closeTarget = true, .reopenCatalogue = true}).
struct RunScriptOptions {
    // Runs the statements and rolls them back: the script is only checked.
    bool checkOnly = false;
    // The target is closed for the run (the catalogue may hold what the script drops).
    bool closeTarget = false;
    // A target closed for the run opens again with its catalogues afterwards.
    bool reopenCatalogue = false;
};

class TIbMasterDM : public data::TDataModule, public data::PositionKeeper {
    Q_OBJECT
public:
    TIbMasterDM();
    ~TIbMasterDM() override;

    fb::Connection* IBModellConnection;
    fb::Transaction* IbModellTransaction;
    fb::Connection* DefaultDatabase;
    fb::Connection* ScriptConnection;
    fb::Transaction* ScriptTransaction;
    fb::ScriptExecutor* SqlScript;

    data::TSqlQuery* tibModell;
    data::TSqlQuery* ModellVersion;
    data::TSqlQuery* ModellUser;
    data::TSqlQuery* ModellChangen;
    data::TSqlQuery* MaxRevision;
    data::TSqlQuery* Submodell;
    data::TSqlQuery* ModellEdges;
    data::TSqlQuery* ModellVertices;
    data::TDataSource* tibModellSrc;
    data::TDataSource* ModellVersionSrc;
    data::TDataSource* ModellUserSrc;
    data::TDataSource* ModellChangenSrc;
    data::TDataSource* MaxRevisionSrc;
    data::TDataSource* SubmodellSrc;
    data::TDataSource* ModellEdgesSrc;
    data::TDataSource* ModellVerticesSrc;

    virtual void SaveCataloguePositions(int kind);
    virtual void RestoreCataloguePositions(int kind);
    // ---- data::PositionKeeper: the catalogue positions
    void SavePositions(int kind) override { SaveCataloguePositions(kind); }
    void RestorePositions(int kind) override { RestoreCataloguePositions(kind); }
    virtual void SaveRepositoryPositions();
    virtual void RestoreRepositoryPositions();
    virtual void OpenAllCatalogues();
    virtual void CloseAllCatalogues();
    virtual void OpenSubmodelQueries();
    virtual void CloseSubmodelQueries();
    virtual void OpenRepositoryQueries();
    virtual void CloseRepositoryQueries();
    virtual void AfterModelConnect(int flag);
    virtual int GetMaxRevision();
    // script == nullptr runs the script executor's current text again.
    virtual int RunScript(const QStringList* script, const RunScriptOptions& options = {});

    // The change protocol's operations under the names the windows and tests call;
    // each hands over to a ChangeProtocol (ChangeProtocol.h) of this module.
    virtual void RecordChange(ActionCode action, const QString& table, const QString& field, const QString& oldSql,
                              const QString& newSql, const QString& undoStatement);
    int Undo(int option, bool askForMigrations = true);
    void GenerateUpdateScript();
    void GenerateUndoScript();

    // Event handlers of the connections and queries.
    void IBModellConnectionAfterConnect();
    void DefaultDatabaseBeforeConnect();
    void DefaultDatabaseAfterConnect();
    void DefaultDatabaseBeforeDisconnect();
    void DefaultDatabaseAfterDisconnect();
    // The script connection takes the target's database, credentials and read-only
    // flag; when it was attached elsewhere, it lets go first. Runs whenever the target
    // connects and before every script, so a script always runs on the open model.
    void ScriptConnectionFollowTarget();
    void ScriptConnectionError(const fb::Error& error, bool& raise);
    void tibModellNewRecord(data::TDataSet& ds);
    void ModellVersionNewRecord(data::TDataSet& ds);
    void ModellVersionAfterPost(data::TDataSet& ds);
    void SubmodellNewRecord(data::TDataSet& ds);
    void SubmodellBeforeInsert(data::TDataSet& ds);
    void SubmodellAfterPost(data::TDataSet& ds);
    void ModellVerticesNewRecord(data::TDataSet& ds);

    // The catalogue modules, handed over by start-up: in the order they open, and by
    // position kind (0 the table catalogue, 1 views, 2 functions, 3 indexes, 4 procedures,
    // 5 triggers, 6 constraints, 7 user data, 8 mixed).
    void SetCatalogues(const QList<TCatalogueModule*>& openOrder, const QList<TCatalogueModule*>& byPositionKind);

    // The last error a script raised (what RunScript's -1 was about).
    const std::optional<fb::Error>& LastScriptError() const { return m_lastScriptError; }
    // What went wrong bringing the target up to date after the last script; the
    // script's own answer does not depend on it.
    const std::optional<fb::Error>& LastRefreshError() const { return m_lastRefreshError; }

private:
    TCatalogueModule* moduleOfKind(int kind) const;
    QList<QPointer<TCatalogueModule>> m_catalogues;
    QList<QPointer<TCatalogueModule>> m_positionModules;
    QStringList m_repositoryPositions;
    std::optional<fb::Error> m_lastScriptError;
    bool m_runningScript = false;
    std::optional<fb::Error> m_lastRefreshError;
};

extern TIbMasterDM* IbMasterDM;

// Backup and restore through gbak, offered only when GbakAvailable; the dialogs are
// reached through WindowCalls. A backup not run is Done.
BackupResult StartBackup(const QString& databaseFile, const QString& backupFile, bool wait);
// False exactly when a restore ran and failed (nothing run counts as no failure).
bool StartRestore(const QString& databaseFile, const QString& backupFile);

// Points a connection at a model row's target database: DBPATH, the SERVER when
// one is given, and the protocol of IBPROTOCOL (0 or less local, 1 NetBEUI,
// 2 Novell, 3 TCP/IP; another value leaves the protocol as it is).
void AssignModelDatabase(fb::Connection* connection, data::TDataSet* model);

// savePath + base name of dbPath + "_" + version + "_" + revision + ".gbk". The base
// name is the file-name part of dbPath (after the last "/", "\" or ":") with the
// text of its extension removed where that text first occurs in it.
QString BackupFileName(const QString& savePath, const QString& dbPath, int version, int revision);

// The catalogue positions of one kind, the table catalogue's unless told, saved now
// and restored on every way out of the scope.
class CataloguePositionsKept : public data::PositionsKept {
public:
    explicit CataloguePositionsKept(int kind = positionkind::Relations) : data::PositionsKept(IbMasterDM, kind) {}
};
