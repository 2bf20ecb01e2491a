/*
 * Implements the master data module. The constructor builds three connections: the repository
 * connection with live, master-linked queries over models, versions, users, changes and submodels;
 * the target connection the catalogue runs on; and a script connection with its own transaction
 * and executor. RunScript makes the script connection follow the target, optionally closes the
 * target, runs or only checks the script, rolls back any leftover transaction and detaches, then
 * refreshes the target or reopens the catalogues. Connection handlers keep the working directory
 * and the script connection in step with the target, and new-row handlers copy keys from master
 * rows.
 */
#include "DMIbMaster.h"

#include "AppSettings.h"
#include "ChangeProtocol.h"
#include "WindowCalls.h"
#include "platform/data/FieldAccess.h"
#include "platform/fb/FbAttachment.h"
#include "platform/fb/FbEnvironment.h"

#include <QDateTime>
#include <QScopedValueRollback>
#include <QDir>
#include <QFileInfo>

QString CurrentUser;
int CurrentRights = 0;
bool SubmodelInserting = false;
bool GbakAvailable = true;
bool ScriptErrorToEditor = false;
QString SavedDirectory;
QString LoginPassword;
QString CurrentRole;

// Sets each session global back to the value it starts with above; GbakAvailable becomes true
// again until the repository connection's AfterConnect decides anew.
void ResetSession()
{
    CurrentUser.clear();
    CurrentRights = 0;
    SubmodelInserting = false;
    GbakAvailable = true;
    ScriptErrorToEditor = false;
    SavedDirectory.clear();
    LoginPassword.clear();
    CurrentRole.clear();
}

// CataloguePositionsKept in the header hands this pointer to data::PositionsKept.
TIbMasterDM* IbMasterDM = nullptr;

namespace {

// Turns UTF-8 literals into one QStringList entry each, the form the query specs take their SQL
// text in.
QStringList lines(std::initializer_list<const char*> l)
{
    QStringList out;
    for (const char* s : l)
        out << QString::fromUtf8(s);
    return out;
}

} // namespace

TIbMasterDM::TIbMasterDM()
    : TDataModule(QStringLiteral("IbMasterDM"))
{
    // The repository connection gets its path and the default credentials from the settings; its
    // AfterConnect handler decides GbakAvailable.
    IBModellConnection = new fb::Connection(this);
    IBModellConnection->setObjectName(QStringLiteral("IBModellConnection"));
    IBModellConnection->setParam(fb::Connection::PathParam, settings::RepositoryPath());
    IBModellConnection->setParam(fb::Connection::UserNameParam, settings::DefaultUser());
    IBModellConnection->setParam(fb::Connection::PasswordParam, settings::DefaultPassword());
    connect(IBModellConnection, &fb::Connection::AfterConnect, this, &TIbMasterDM::IBModellConnectionAfterConnect);
    IbModellTransaction = new fb::Transaction(IBModellConnection, this);
    IbModellTransaction->setObjectName(QStringLiteral("IbModellTransaction"));
    // Autocommit, so each post of the live repository queries is kept without an explicit commit.
    IbModellTransaction->setAutoCommit(true);

    // Gets credentials but no database here; AssignModelDatabase points it at a model row's
    // DBPATH.
    DefaultDatabase = new fb::Connection(this);
    DefaultDatabase->setObjectName(QStringLiteral("DefaultDatabase"));
    DefaultDatabase->setParam(fb::Connection::UserNameParam, settings::DefaultUser());
    DefaultDatabase->setParam(fb::Connection::PasswordParam, settings::DefaultPassword());
    connect(DefaultDatabase, &fb::Connection::BeforeConnect, this, &TIbMasterDM::DefaultDatabaseBeforeConnect);
    connect(DefaultDatabase, &fb::Connection::AfterConnect, this, &TIbMasterDM::DefaultDatabaseAfterConnect);
    connect(DefaultDatabase, &fb::Connection::BeforeDisconnect, this, &TIbMasterDM::DefaultDatabaseBeforeDisconnect);
    connect(DefaultDatabase, &fb::Connection::AfterDisconnect, this, &TIbMasterDM::DefaultDatabaseAfterDisconnect);

    ScriptConnection = new fb::Connection(this);
    ScriptConnection->setObjectName(QStringLiteral("ScriptConnection"));
    // Lets ScriptConnectionError take over a script error when ScriptErrorToEditor is set,
    // clearing raise so nothing is thrown.
    ScriptConnection->onError = [this](const fb::Error& e, bool& raise) { ScriptConnectionError(e, raise); };
    ScriptTransaction = new fb::Transaction(ScriptConnection, this);
    ScriptTransaction->setObjectName(QStringLiteral("ScriptTransaction"));
    ScriptTransaction->setLockTimeout(settings::ScriptLockTimeout());
    // Built on the script connection and transaction and owned through a raw pointer, so the
    // destructor deletes it before either of them.
    SqlScript = new fb::ScriptExecutor(ScriptConnection, ScriptTransaction);

    // The repository's queries are live: the login and the model dialogs post through them.
    auto live = [this](data::QuerySpec spec) {
        spec.live = true;
        return addQuery(spec, IBModellConnection, IbModellTransaction);
    };
    const QString model = QStringLiteral("tibModellSrc");
    const QString submodel = QStringLiteral("SubmodellSrc");
    // Only the models the :user parameter is listed for in MODELLUSER; a new row's MODELLID comes
    // from the generator MODELLIDGEN.
    tibModell = live({QStringLiteral("tibModell"), {}, {}, {QStringLiteral("MODELLID")},
                      lines({"select * from tibmodell", "where modellid in",
                             "      ( select modellId from modelluser",
                             "        where modelluser.usrname =:user )",
                             "order by modellname"})});
    tibModell->setGeneratorLink(QStringLiteral("MODELLID=MODELLIDGEN"));
    // Versions of the current model, newest version and revision first, so the first row is the
    // latest one.
    ModellVersion = live({QStringLiteral("ModellVersion"), {}, model,
                          {QStringLiteral("MODELLID"), QStringLiteral("VERSION"), QStringLiteral("REVISION")},
                          lines({"select * from modelversion", "where modelversion.modellid =:modellid",
                                 "order by version desc, revision desc"})});
    ModellUser = live({QStringLiteral("ModellUser"), {}, model, {QStringLiteral("MODELLID"), QStringLiteral("USRNAME")},
                       lines({"select * from modelluser", "where modellid =:modellid"})});
    // The protocol rows of one model, version and revision, taken from the model row it is linked
    // to.
    ModellChangen = live({QStringLiteral("ModellChangen"), {}, model, {},
                          lines({"select * from modellchange", "where ( modellchange.modellid =:modellid and",
                                 "        modellchange.version  =:version  and",
                                 "        modellchange.revision =:revision )",
                                 "order by modellid, version, revision, aenderung"})});
    // Not live and opened only by GetMaxRevision; it yields one value, the highest revision of
    // :version.
    MaxRevision = addQuery({QStringLiteral("MaxRevision"), {}, model, {},
                            lines({"select max ( Revision ) as mxRev", "from   modelversion",
                                   "where  ( modellId =:modellId ) and", "       ( version  =:version  )"})},
                           IBModellConnection, IbModellTransaction);
    Submodell = live({QStringLiteral("Submodell"), {}, model, {QStringLiteral("MODELLID"), QStringLiteral("SUBMODELLNAME")},
                      lines({"SELECT * FROM SUBMODELL", "WHERE ( MODELLID=:MODELLID )"})});
    // Edges and vertices hang under SubmodellSrc, so they follow the current submodel rather than
    // the model.
    ModellEdges = live({QStringLiteral("ModellEdges"), {}, submodel,
                        {QStringLiteral("MODELLID"), QStringLiteral("SUBMODELLNAME"), QStringLiteral("EDGENAME")},
                        lines({"SELECT * FROM MODELLEDGES", "WHERE ( MODELLID=:MODELLID           ) AND",
                               "      ( SUBMODELLNAME=:SUBMODELLNAME )"})});
    ModellVertices = live({QStringLiteral("ModellVertices"), {}, submodel,
                           {QStringLiteral("MODELLID"), QStringLiteral("SUBMODELLNAME"), QStringLiteral("RELATION_NAME")},
                           lines({"SELECT *", "FROM  MODELLVERTICES", "WHERE ( MODELLID=:MODELLID           ) AND",
                                  "      ( SUBMODELLNAME=:SUBMODELLNAME )    "})});
    // Runs after all queries exist, since each spec names its master source only by its text.
    linkMasters();
    tibModellSrc = sourceOf(tibModell);
    ModellVersionSrc = sourceOf(ModellVersion);
    ModellUserSrc = sourceOf(ModellUser);
    ModellChangenSrc = sourceOf(ModellChangen);
    MaxRevisionSrc = sourceOf(MaxRevision);
    SubmodellSrc = sourceOf(Submodell);
    ModellEdgesSrc = sourceOf(ModellEdges);
    ModellVerticesSrc = sourceOf(ModellVertices);

    // The submodel's persistent fields: both key columns must be given.
    Submodell->AfterOpen = [](data::TDataSet& ds) {
        ds.FieldByName(QStringLiteral("MODELLID"))->setRequired(true);
        ds.FieldByName(QStringLiteral("SUBMODELLNAME"))->setRequired(true);
    };

    tibModell->OnNewRecord = [this](data::TDataSet& ds) { tibModellNewRecord(ds); };
    ModellVersion->OnNewRecord = [this](data::TDataSet& ds) { ModellVersionNewRecord(ds); };
    ModellVersion->AfterPost = [this](data::TDataSet& ds) { ModellVersionAfterPost(ds); };
    Submodell->OnNewRecord = [this](data::TDataSet& ds) { SubmodellNewRecord(ds); };
    Submodell->BeforeInsert = [this](data::TDataSet& ds) { SubmodellBeforeInsert(ds); };
    Submodell->AfterPost = [this](data::TDataSet& ds) { SubmodellAfterPost(ds); };
    ModellVertices->OnNewRecord = [this](data::TDataSet& ds) { ModellVerticesNewRecord(ds); };
}

TIbMasterDM::~TIbMasterDM()
{
    // Queries let go of their statements before the connections detach.
    releaseDataSets();
    // The executor goes first because it was made on the script connection and transaction deleted
    // below.
    delete SqlScript;
    SqlScript = nullptr;
    for (fb::Connection* c : {ScriptConnection, DefaultDatabase, IBModellConnection}) {
        try {
            // A failing disconnect is ignored so the remaining connections still detach.
            c->disconnect();
        } catch (const std::exception&) {
            // Going away anyway.
        }
    }
    // Transactions before their connections (children would go in creation order).
    delete ScriptTransaction;
    ScriptTransaction = nullptr;
    delete IbModellTransaction;
    IbModellTransaction = nullptr;
    delete ScriptConnection;
    ScriptConnection = nullptr;
    delete DefaultDatabase;
    DefaultDatabase = nullptr;
    delete IBModellConnection;
    IBModellConnection = nullptr;
}

// ---------------------------------------------------------------- positions

void TIbMasterDM::SetCatalogues(const QList<TCatalogueModule*>& openOrder, const QList<TCatalogueModule*>& byPositionKind)
{
    // Held as QPointer: a module destroyed elsewhere turns null and the open and close loops skip
    // it.
    m_catalogues.clear();
    for (TCatalogueModule* m : openOrder)
        m_catalogues.append(m);
    m_positionModules.clear();
    for (TCatalogueModule* m : byPositionKind)
        m_positionModules.append(m);
}

TCatalogueModule* TIbMasterDM::moduleOfKind(int kind) const
{
    // Any kind outside byPositionKind gives null, so Repository (9) and All (10) never reach a
    // module here unless that list holds more than nine entries.
    return kind >= 0 && kind < m_positionModules.size() ? m_positionModules.at(kind).data() : nullptr;
}

void TIbMasterDM::SaveCataloguePositions(int kind)
{
    try {
        if (kind == positionkind::Repository) {
            SaveRepositoryPositions();
        } else if (kind == positionkind::All) {
            // All saves modules 0 through 8 (Mixed), then the repository queries.
            for (int k = 0; k <= positionkind::Mixed; ++k)
                if (TCatalogueModule* m = moduleOfKind(k))
                    m->SavePositions();
            SaveRepositoryPositions();
        } else if (TCatalogueModule* m = moduleOfKind(kind)) {
            m->SavePositions();
        }
    } catch (...) {
        // Positions are a convenience: losing one must not stop the change.
    }
}

void TIbMasterDM::RestoreCataloguePositions(int kind)
{
    try {
        if (kind == positionkind::Repository) {
            RestoreRepositoryPositions();
        } else if (kind == positionkind::All) {
            for (int k = 0; k <= positionkind::Mixed; ++k)
                if (TCatalogueModule* m = moduleOfKind(k))
                    m->RestorePositions();
        } else if (TCatalogueModule* m = moduleOfKind(kind)) {
            m->RestorePositions();
        }
    } catch (...) {
    }
}

void TIbMasterDM::SaveRepositoryPositions()
{
    // One position per query in this fixed order; RestoreRepositoryPositions reads them back by
    // index in the same order.
    m_repositoryPositions.clear();
    for (data::TSqlQuery* q : {tibModell, ModellVersion, ModellUser, ModellChangen, Submodell, ModellEdges, ModellVertices})
        m_repositoryPositions << q->GetPosition();
}

void TIbMasterDM::RestoreRepositoryPositions()
{
    int i = 0;
    // value() gives an empty string for an index never saved, so a restore before any save passes
    // empty positions.
    for (data::TSqlQuery* q : {tibModell, ModellVersion, ModellUser, ModellChangen, Submodell, ModellEdges, ModellVertices})
        q->SetPosition(m_repositoryPositions.value(i++));
}

// ---------------------------------------------------------------- opening and closing

void TIbMasterDM::OpenAllCatalogues()
{
    for (const QPointer<TCatalogueModule>& m : m_catalogues)
        if (m)
            m->OpenCatalogue();
    // The submodel queries open after the catalogues and close before them.
    OpenSubmodelQueries();
}

void TIbMasterDM::CloseAllCatalogues()
{
    CloseSubmodelQueries();
    // Closes in the reverse of the opening order.
    for (auto m = m_catalogues.crbegin(); m != m_catalogues.crend(); ++m)
        if (*m)
            (*m)->CloseCatalogue();
}

void TIbMasterDM::OpenSubmodelQueries()
{
    Submodell->Open();
    ModellEdges->Open();
    ModellVertices->Open();
}

void TIbMasterDM::CloseSubmodelQueries()
{
    Submodell->Close();
    ModellEdges->Close();
    ModellVertices->Close();
}

void TIbMasterDM::OpenRepositoryQueries()
{
    // Masters open before their details, and CloseRepositoryQueries closes in the opposite order.
    tibModell->Open();
    ModellVersion->Open();
    ModellUser->Open();
    ModellChangen->Open();
    OpenSubmodelQueries();
}

void TIbMasterDM::CloseRepositoryQueries()
{
    CloseSubmodelQueries();
    ModellChangen->Close();
    ModellUser->Close();
    ModellVersion->Close();
    tibModell->Close();
}

void TIbMasterDM::AfterModelConnect(int flag) { Q_UNUSED(flag); }

int TIbMasterDM::GetMaxRevision()
{
    MaxRevision->Open();
    // No row at all gives 0; for revisions 1, 2 and 3 of a version, mxRev reads 3.
    const int value = MaxRevision->IsEmpty() ? 0 : data::Int(MaxRevision, "mxRev");
    MaxRevision->Close();
    return value;
}

// ---------------------------------------------------------------- scripts

int TIbMasterDM::RunScript(const QStringList* script, const RunScriptOptions& options)
{
    const bool checkOnly = options.checkOnly;
    int result = -1;
    // Both errors are cleared first, so afterwards they describe only this run.
    m_lastScriptError.reset();
    // Kept true for the whole call and restored on any exit, exceptions included;
    // DefaultDatabaseAfterDisconnect reads it so that closing the target here does not also detach
    // the script connection.
    const QScopedValueRollback<bool> running(m_runningScript, true);
    m_lastRefreshError.reset();
    try {
        // Points the script connection at the target's current database before attaching.
        ScriptConnectionFollowTarget();
        // The script connection may still hold an attachment of a server that was
        // restarted since: the script runs on a live one.
        fb::EnsureAttached(*ScriptConnection);
        if (options.closeTarget)
            DefaultDatabase->disconnect();
        // The executor is unprepared before it gets new text or is run again.
        if (SqlScript->prepared())
            SqlScript->unprepare();
        if (script)
            SqlScript->setSql(*script);
        SqlScript->setCheckOnly(checkOnly);
        // When the transaction does not start, result stays -1 and no script error is stored.
        if (ScriptTransaction->start()) {
            // An error the editor took over ends the run as well; it still failed.
            const bool ran = SqlScript->execute();
            if (ran) {
                // A check rolls back what ran and a real run commits; either way, only a failing
                // end turns the answer into -1.
                const bool ended = checkOnly ? ScriptTransaction->rollback() : ScriptTransaction->commit();
                result = ended ? 0 : -1;
            }
            if (!ran)
                m_lastScriptError = SqlScript->lastError();
        }
    } catch (const fb::Error& error) {
        // The executor's own error is preferred to the thrown one when it has one.
        m_lastScriptError = SqlScript->lastError() ? SqlScript->lastError() : std::optional<fb::Error>(error);
        result = -1;
    } catch (const std::exception& error) {
        m_lastScriptError = fb::Error(QString::fromUtf8(error.what()));
        result = -1;
    }
    // Reset here so that the next run is not silently a check.
    SqlScript->setCheckOnly(false);
    // Rolls back what a failed run or a failed commit left open; an error doing so is ignored.
    if (ScriptTransaction->inTransaction()) {
        try {
            ScriptTransaction->rollback();
        } catch (const std::exception&) {
        }
    }
    try {
        ScriptConnection->disconnect();
    } catch (const std::exception&) {
    }
    // The answer stands by now (a commit is a commit); the target only catches up.
    try {
        // A target left open is refreshed; one closed for the run opens again only with
        // reopenCatalogue, so closeTarget alone leaves it closed.
        if (DefaultDatabase->connected())
            DefaultDatabase->refresh(true);
        else if (options.reopenCatalogue)
            OpenAllCatalogues();
    } catch (const fb::Error& error) {
        // Kept apart from the script error, since result is already fixed.
        m_lastRefreshError = error;
        // A target whose server went away is closed, and opened again where the
        // run would have left it open, so the catalogue works once the server is back.
        if (fb::IsConnectionLost(error)) {
            try {
                DefaultDatabase->disconnect();
                OpenAllCatalogues();
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception& error) {
        m_lastRefreshError = fb::Error(QString::fromUtf8(error.what()));
    }
    return result;
}

// ---------------------------------------------------------------- the change protocol

void TIbMasterDM::RecordChange(ActionCode action, const QString& table, const QString& field, const QString& oldSql,
                               const QString& newSql, const QString& undoStatement)
{
    // Each protocol call builds a fresh ChangeProtocol on this module; it keeps no state between
    // calls.
    ChangeProtocol(*this).Record(action, table, field, oldSql, newSql, undoStatement);
}

int TIbMasterDM::Undo(int option, bool askForMigrations) { return ChangeProtocol(*this).Undo(option, askForMigrations); }

void TIbMasterDM::GenerateUpdateScript() { ChangeProtocol(*this).GenerateUpdateScript(); }

void TIbMasterDM::GenerateUndoScript() { ChangeProtocol(*this).GenerateUndoScript(); }

void TIbMasterDM::ScriptConnectionError(const fb::Error& error, bool& raise)
{
    // With the flag unset, raise stays as given and the error goes its normal way.
    if (!ScriptErrorToEditor)
        return;
    raise = false;
    Windows().ScriptError(error);
}

// ---------------------------------------------------------------- connection events

void TIbMasterDM::IBModellConnectionAfterConnect()
{
    // Local means the local protocol with no server parameter. For example, any server name set
    // makes GbakAvailable false.
    const bool local = IBModellConnection->protocol() == fb::Protocol::Local
        && IBModellConnection->param(fb::Connection::ServerParam).isEmpty();
    const bool name = IBModellConnection->param(fb::Connection::PathParam) == QLatin1String("Modell.gdb");
    // All three must hold: local, a path of exactly "Modell.gdb", and a gbak utility found.
    GbakAvailable = local && name && !fb::FindUtility(QStringLiteral("gbak")).isEmpty();
}

void TIbMasterDM::DefaultDatabaseBeforeConnect()
{
    // Returns to the directory saved at the target's last disconnect, so that relative paths
    // resolve as they did then.
    if (!SavedDirectory.isEmpty())
        QDir::setCurrent(SavedDirectory);
}

void TIbMasterDM::DefaultDatabaseAfterConnect() { ScriptConnectionFollowTarget(); }

void TIbMasterDM::ScriptConnectionFollowTarget()
{
    fb::Connection* target = DefaultDatabase;
    fb::Connection* script = ScriptConnection;
    const QStringList names{fb::Connection::ServerParam, fb::Connection::PathParam, fb::Connection::UserNameParam,
                            fb::Connection::PasswordParam, fb::Connection::RoleParam};
    // Compares the protocol, the read-only flag and the five parameters; when all match, an
    // attached script connection is kept as it is.
    bool same = script->protocol() == target->protocol() && script->readOnly() == target->readOnly();
    for (const QString& name : names)
        same = same && script->param(name) == target->param(name);
    if (same)
        return;
    // A query of the catalogue may hold the script connection open on the previous
    // model's database: it closes with the connection and opens again on the new one.
    if (script->connected())
        script->disconnect();
    script->setProtocol(target->protocol());
    for (const QString& name : names)
        script->setParam(name, target->param(name));
    // A read-only login may not change the schema through scripts either.
    script->setReadOnly(target->readOnly());
}

// Saved for DefaultDatabaseBeforeConnect to go back to.
void TIbMasterDM::DefaultDatabaseBeforeDisconnect() { SavedDirectory = QDir::currentPath(); }

void TIbMasterDM::DefaultDatabaseAfterDisconnect()
{
    // The script connection goes with the target, unless a script closed the target
    // to run (RunScript's closeTarget).
    if (!m_runningScript && ScriptConnection->connected()) {
        try {
            ScriptConnection->disconnect();
        } catch (const fb::Error&) {
        }
    }
}

// ---------------------------------------------------------------- new rows

void TIbMasterDM::tibModellNewRecord(data::TDataSet& ds)
{
    // A new model row starts with 0 in both IBVERSION and IBPROTOCOL.
    ds.FieldByName(QStringLiteral("IBVERSION"))->setAsInteger(0);
    ds.FieldByName(QStringLiteral("IBPROTOCOL"))->setAsInteger(0);
}

void TIbMasterDM::ModellVersionNewRecord(data::TDataSet& ds)
{
    // A new version takes the key of the current model row.
    ds.FieldByName(QStringLiteral("MODELLID"))->setAsVariant(tibModell->FieldByName(QStringLiteral("MODELLID"))->AsVariant());
}

void TIbMasterDM::ModellVersionAfterPost(data::TDataSet& ds)
{
    // The posted version and revision are copied into the model row.
    const QVariant version = ds.FieldByName(QStringLiteral("Version"))->AsVariant();
    const QVariant revision = ds.FieldByName(QStringLiteral("Revision"))->AsVariant();
    const bool editing = tibModell->State() == data::DataSetState::Edit
        || tibModell->State() == data::DataSetState::Insert;
    // The model row is put into edit and posted here only when it was not already being edited;
    // otherwise its pending post carries the values.
    if (!editing)
        tibModell->Edit();
    tibModell->FieldByName(QStringLiteral("VERSION"))->setAsVariant(version);
    tibModell->FieldByName(QStringLiteral("REVISION"))->setAsVariant(revision);
    if (!editing)
        tibModell->Post();
}

void TIbMasterDM::SubmodellNewRecord(data::TDataSet& ds)
{
    ds.FieldByName(QStringLiteral("MODELLID"))->setAsVariant(tibModell->FieldByName(QStringLiteral("MODELLID"))->AsVariant());
}

// Set before a submodel insert and cleared after any post of a submodel, an edit's included.
void TIbMasterDM::SubmodellBeforeInsert(data::TDataSet&) { SubmodelInserting = true; }

void TIbMasterDM::SubmodellAfterPost(data::TDataSet&) { SubmodelInserting = false; }

void TIbMasterDM::ModellVerticesNewRecord(data::TDataSet& ds)
{
    // A new vertex takes both keys of the current submodel.
    ds.FieldByName(QStringLiteral("MODELLID"))->setAsVariant(Submodell->FieldByName(QStringLiteral("MODELLID"))->AsVariant());
    ds.FieldByName(QStringLiteral("SUBMODELLNAME"))
        ->setAsVariant(Submodell->FieldByName(QStringLiteral("SUBMODELLNAME"))->AsVariant());
}

// ---------------------------------------------------------------- backup and restore

BackupResult StartBackup(const QString& databaseFile, const QString& backupFile, bool wait)
{
    // Without gbak nothing runs and the answer is Done, or true for a restore.
    if (GbakAvailable)
        return Windows().Backup(databaseFile, backupFile, wait);
    return BackupResult::Done;
}

bool StartRestore(const QString& databaseFile, const QString& backupFile)
{
    if (GbakAvailable)
        return Windows().Restore(databaseFile, backupFile);
    return true;
}

// ---------------------------------------------------------------- models

void AssignModelDatabase(fb::Connection* connection, data::TDataSet* row)
{
    connection->setDatabaseName(data::Str(row, "DBPATH"));
    const QString server = data::Str(row, "SERVER");
    // An empty SERVER leaves whatever server parameter the connection already had.
    if (!server.isEmpty())
        connection->setParam(fb::Connection::ServerParam, server);
    const int protocol = data::Int(row, "IBPROTOCOL");
    // Any code of 3 or less is passed on, negatives included; larger codes leave the protocol as
    // it is.
    if (protocol <= 3)
        connection->setProtocol(fb::ProtocolFromCode(protocol));
}

QString BackupFileName(const QString& savePath, const QString& dbPath, int version, int revision)
{
    // The cut is the last of the three separators; with none, cut stays -1 and the whole path is
    // the base.
    int cut = -1;
    for (const QChar separator : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        cut = std::max(cut, static_cast<int>(dbPath.lastIndexOf(separator)));
    QString base = dbPath.mid(cut + 1);
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString extension = base.mid(dot);
        // "C:\data\Modell.gdb" gives base "Modell.gdb", extension ".gdb" and then "Modell";
        // "a.gdb.gdb" loses its first ".gdb" and becomes "a.gdb".
        base.remove(base.indexOf(extension), extension.size());
    }
    // savePath is joined as given, so it needs its own trailing separator: "D:\b\" with version 2
    // and revision 5 gives "D:\b\Modell_2_5.gbk".
    return savePath + base + QStringLiteral("_%1_%2.gbk").arg(version).arg(revision);
}
