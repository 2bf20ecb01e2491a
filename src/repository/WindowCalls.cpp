/*
 * Keeps the one WindowCalls object the program calls through: Windows() returns the installed
 * object, or this file's default, whose methods answer without opening anything.
 * ScriptedWindowCalls installs itself when constructed and puts back the object it replaced when
 * destroyed, so instances must end in the reverse order of their creation.
 */
#include "WindowCalls.h"

namespace {
WindowCalls g_none;
WindowCalls* g_calls = nullptr;
} // namespace

BackupResult WindowCalls::Backup(const QString&, const QString&, bool) { return BackupResult::Done; }

bool WindowCalls::Restore(const QString&, const QString&) { return true; }

void WindowCalls::ScriptError(const fb::Error&) {}

int WindowCalls::ReviewScript(QStringList*) { return 1; }

bool WindowCalls::ExpandMemo(data::TDataSource*, const QString&) { return false; }

void WindowCalls::ShowDependencies(ddl::ObjectKind, const QString&, const ddl::Schema*) {}

void SetWindowCalls(WindowCalls* calls) { g_calls = calls; }

WindowCalls& Windows() { return g_calls ? *g_calls : g_none; }

ScriptedWindowCalls::ScriptedWindowCalls() : m_previous(g_calls) { g_calls = this; }

ScriptedWindowCalls::~ScriptedWindowCalls() { g_calls = m_previous; }

BackupResult ScriptedWindowCalls::Backup(const QString& database, const QString& backupFile, bool wait)
{
    backups.append({database, backupFile, wait});
    // Answers are used first given, first taken; once the queue is empty every call gets Done.
    return backupAnswers.isEmpty() ? BackupResult::Done : backupAnswers.takeFirst();
}

bool ScriptedWindowCalls::Restore(const QString& database, const QString& backupFile)
{
    restores.append({database, backupFile, false});
    return restoreAnswers.isEmpty() ? true : restoreAnswers.takeFirst();
}

void ScriptedWindowCalls::ScriptError(const fb::Error& error) { scriptErrors.append(error); }

int ScriptedWindowCalls::ReviewScript(QStringList* lines)
{
    // A null list is recorded as an empty one.
    reviewed.append(lines ? *lines : QStringList());
    return reviewAnswers.isEmpty() ? 1 : reviewAnswers.takeFirst();
}

bool ScriptedWindowCalls::ExpandMemo(data::TDataSource*, const QString& field)
{
    expandedFields.append(field);
    return false;
}
