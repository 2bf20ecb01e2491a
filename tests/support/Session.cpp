/*
 * Builds a repository and a target database in the session's TempFolder, points the settings at
 * the repository and creates the data modules. addModel writes the model, user and version rows,
 * and connectTarget reconnects the default database under a model user. login runs both as the
 * login dialog would. CountIn reads a number through its own embedded connection.
 */
#include "Session.h"

#include "mainwindow/Startup.h"
#include "platform/fb/FbStatement.h"
#include "repository/AppSettings.h"
#include "repository/DMIbMaster.h"
#include "repository/RepositoryCreator.h"

namespace testsupport {

// The repository path is set before the data modules are created and the model connection
// connects; with openCatalogues false the target stays unconnected.
Session::Session(const QString& targetScript, bool openCatalogues)
{
    repositoryPath = folder.file(QStringLiteral("repo.gdb"));
    targetPath = folder.file(QStringLiteral("target.fdb"));
    repository::CreateRepository(repositoryPath, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    CreateDatabase(targetPath, targetScript);
    settings::SetRepositoryPath(repositoryPath);
    CreateDataModules();
    IbMasterDM->IBModellConnection->connect();
    if (openCatalogues) {
        IbMasterDM->DefaultDatabase->setParam(fb::Connection::PathParam, targetPath);
        IbMasterDM->DefaultDatabase->connect();
        IbMasterDM->OpenAllCatalogues();
    }
}

Session::~Session()
{
    DestroyDataModules();
    ResetSession();
}

// The MODELLID is read right after Insert, so it is the value the new row holds before Post; the
// user and version rows follow once the model row is posted.
int Session::addModel(const QString& name, const QString& user, int rights)
{
    auto* m = IbMasterDM;
    // Set before Open so the query opens for this user.
    m->tibModell->setParam(QStringLiteral("user"), user);
    m->tibModell->Open();
    m->ModellVersion->Open();
    m->ModellUser->Open();
    m->ModellChangen->Open();
    m->tibModell->Insert();
    const int id = m->tibModell->FieldByName(QStringLiteral("MODELLID"))->AsInteger();
    m->tibModell->FieldByName(QStringLiteral("MODELLNAME"))->setAsString(name);
    m->tibModell->FieldByName(QStringLiteral("DBPATH"))->setAsString(targetPath);
    m->tibModell->Post();
    m->ModellUser->Insert();
    m->ModellUser->FieldByName(QStringLiteral("USRNAME"))->setAsString(user);
    m->ModellUser->FieldByName(QStringLiteral("ADMINR"))->setAsInteger(rights);
    m->ModellUser->Post();
    m->ModellVersion->Insert();
    m->ModellVersion->FieldByName(QStringLiteral("VERSION"))->setAsInteger(0);
    m->ModellVersion->FieldByName(QStringLiteral("REVISION"))->setAsInteger(0);
    m->ModellVersion->Post();
    m->tibModell->Refresh();
    return id;
}

void Session::connectTarget(const QString& user, int rights)
{
    auto* db = IbMasterDM->DefaultDatabase;
    // Disconnects an earlier connection so that connect uses the new user, password and path.
    if (db->connected())
        db->disconnect();
    CurrentUser = user;
    CurrentRights = rights;
    db->setParam(fb::Connection::UserNameParam, user);
    db->setParam(fb::Connection::PasswordParam, QStringLiteral("pw"));
    db->setParam(fb::Connection::PathParam, targetPath);
    // Rights below 5 open the target read-only: 4 is read-only, while the 10 that login uses
    // allows writing.
    db->setReadOnly(rights < 5);
    db->connect();
    IbMasterDM->OpenAllCatalogues();
}

void Session::login(const QString& user)
{
    addModel(QStringLiteral("Shop"), user, 10);
    connectTarget(user, 10);
}

// Returns the first column of the first row as an int, or -1 when the query yields no row; "select
// count(*) from T" gives the row count.
int CountIn(const QString& path, const QString& sql)
{
    auto c = EmbeddedConnection(path);
    fb::Statement st(c.get(), c->defaultTransaction());
    st.prepare(sql);
    st.execute();
    return st.fetch() ? st.value(0).toInt() : -1;
}

} // namespace testsupport
