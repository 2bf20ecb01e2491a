#pragma once
// How this process uses the Firebird client library.
//
// The embedded engine's default server mode takes a database file exclusively, so
// gbak (a second process) could not back up a database the program has open. Before
// the library is first used we point FIREBIRD at a private copy of the system's
// configuration with ServerMode = SuperClassic; child processes (gbak) inherit it,
// and processes in that mode share database files.

#include <QString>
#include <QStringList>

namespace fb {

// Idempotent; does nothing when FIREBIRD is already set by the user.
void EnsureEmbeddedEnvironment();

// Full path of a Firebird utility such as "gbak": the working directory first, then
// the Firebird binary folders, then PATH. Empty when not found.
QString FindUtility(const QString& name);

// Writes a configuration folder for child processes at `folder` (which must exist):
// the configuration this process uses (FIREBIRD, else the system's) with `settings`
// ("ExternalFileAccess = None", ...) in front, where they win over the same settings
// further down (Firebird takes a setting's first occurrence), and the other files the
// engine reads from its folder. Point a child's FIREBIRD at it. False when the
// configuration could not be found or written.
bool WriteConfiguration(const QString& folder, const QStringList& settings);

} // namespace fb
