#pragma once
// The few defaults the program builds in, as settings: each can be changed for a
// run by an environment variable (and by command-line options, see main).

#include <QString>

namespace settings {

// Repository file; default "Modell.gdb" in the working directory (RELVANE_REPOSITORY).
QString RepositoryPath();
void SetRepositoryPath(const QString& path);
// Credentials the repository and the target connection start with before a login
// replaces them (RELVANE_DB_USER / RELVANE_DB_PASSWORD; default SYSDBA / chngeme01).
QString DefaultUser();
QString DefaultPassword();
void SetDefaultCredentials(const QString& user, const QString& password);
// Seconds a script waits for a lock before it fails (RELVANE_LOCK_TIMEOUT; default 10).
int ScriptLockTimeout();

} // namespace settings
