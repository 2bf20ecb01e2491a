/*
 * Holds process-wide overrides for the repository path and default credentials. Each getter
 * returns the override once a setter has run. Otherwise it returns the environment variable when
 * that is non-empty, and failing that the built-in default. The environment is read again on every
 * call.
 */
#include "AppSettings.h"

#include <QtGlobal>
#include <optional>

namespace settings {

namespace {
std::optional<QString> g_repository;
std::optional<QString> g_user;
std::optional<QString> g_password;

// An empty variable counts as unset, so the fallback is used.
QString env(const char* name, const QString& fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}
} // namespace

QString RepositoryPath() { return g_repository.value_or(env("RELVANE_REPOSITORY", QStringLiteral("Modell.gdb"))); }

void SetRepositoryPath(const QString& path) { g_repository = path; }

QString DefaultUser() { return g_user.value_or(env("RELVANE_DB_USER", QStringLiteral("SYSDBA"))); }

QString DefaultPassword() { return g_password.value_or(env("RELVANE_DB_PASSWORD", QStringLiteral("chngeme01"))); }

void SetDefaultCredentials(const QString& user, const QString& password)
{
    g_user = user;
    g_password = password;
}

int ScriptLockTimeout()
{
    bool ok = false;
    const int v = qEnvironmentVariable("RELVANE_LOCK_TIMEOUT").toInt(&ok);
    // Input that is not a number, such as "abc", or negative input, such as "-5", gives 10. "0" is
    // kept as 0.
    return ok && v >= 0 ? v : 10;
}

} // namespace settings
