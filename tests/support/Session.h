#pragma once
// A repository and a target database in a temporary folder, with the data modules
// created and connected as a login leaves them.

#include "TestSupport.h"

#include <QString>
#include <memory>

namespace testsupport {

class Session {
public:
    // targetScript: DDL run in the new target database.
    explicit Session(const QString& targetScript, bool openCatalogues = true);
    ~Session();
    QString repositoryPath;
    QString targetPath;
    TempFolder folder;
    // Adds a model on the target with one user (rights) and a version row 0/0;
    // leaves the repository queries open on it.
    int addModel(const QString& name, const QString& user, int rights);
    // Connects the target under the model user, as the login does.
    void connectTarget(const QString& user, int rights);
    // The model "Shop" with `user` as its administrator, logged in as the login
    // dialog leaves it.
    void login(const QString& user = QStringLiteral("SYSDBA"));
};

// Counts rows in the target through a separate connection.
int CountIn(const QString& path, const QString& sql);

} // namespace testsupport
