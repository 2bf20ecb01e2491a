#pragma once
// Calls from the data modules, and from windows of one subsystem, up to windows of
// another: the backup and restore dialogs, script errors shown in the SQL editor, the
// review of a script, the memo window. Data modules cannot include windows, and one
// subsystem's windows do not include another's, so start-up installs the real windows
// here, and tests install ScriptedWindowCalls to answer and to listen.
// With nothing installed, no window opens: see the defaults below.

#include "platform/fb/FbError.h"
#include "schema/SchemaKinds.h"

namespace data {
class TDataSource;
}
namespace ddl {
class Schema;
}

#include <QList>
#include <QStringList>

// How a backup through the dialog ended; a failure has been reported with gbak's
// output. Without waiting, Done means started.
enum class BackupResult { Done, Cancelled, Failed };

class WindowCalls {
public:
    virtual ~WindowCalls() = default;
    // Backs the target database up through the backup dialog; wait: until gbak ends.
    virtual BackupResult Backup(const QString& database, const QString& backupFile, bool wait);
    // Restores through the restore dialog; false exactly when a restore ran and failed.
    virtual bool Restore(const QString& database, const QString& backupFile);
    // An error of the script connection while ScriptErrorToEditor is set.
    virtual void ScriptError(const fb::Error& error);
    // Shows a script for review: 1 OK (the lines as edited), -1 Cancel (unchanged).
    // Without a window the script goes on as it is.
    virtual int ReviewScript(QStringList* lines);
    // Edits one text field of the current row of source's query in the memo window;
    // true when the change was posted. Without a window nothing changes.
    virtual bool ExpandMemo(data::TDataSource* source, const QString& field);
    // The target's schema was changed through the script connection (a recorded change,
    // an undo): windows that draw it follow. Without windows nothing happens.
    virtual void SchemaChanged() {}
    // The Dependencies window of one object (a column's name is "TABLE.COLUMN", as
    // stored): of `schema` when given (a compare's side), else of the target database.
    // Without a window nothing opens.
    virtual void ShowDependencies(ddl::ObjectKind kind, const QString& name, const ddl::Schema* schema = nullptr);
};

void SetWindowCalls(WindowCalls* calls); // nullptr: no windows
WindowCalls& Windows();

// For tests: records every call and answers from queues (true / 1 when empty).
class ScriptedWindowCalls : public WindowCalls {
public:
    ScriptedWindowCalls();           // installs itself
    ~ScriptedWindowCalls() override; // puts the previous calls back
    BackupResult Backup(const QString& database, const QString& backupFile, bool wait) override;
    bool Restore(const QString& database, const QString& backupFile) override;
    void ScriptError(const fb::Error& error) override;
    int ReviewScript(QStringList* lines) override;
    bool ExpandMemo(data::TDataSource* source, const QString& field) override;
    void SchemaChanged() override { ++schemaChanges; }
    void ShowDependencies(ddl::ObjectKind kind, const QString& name, const ddl::Schema* schema = nullptr) override
    {
        dependencies.append({kind, name, schema != nullptr});
    }

    struct Transfer {
        QString database;
        QString backupFile;
        bool wait = false;
    };
    QList<Transfer> backups;
    QList<Transfer> restores;
    QList<bool> restoreAnswers;
    QList<BackupResult> backupAnswers; // Done when empty
    QList<fb::Error> scriptErrors;
    QList<QStringList> reviewed;       // the scripts shown for review
    QList<int> reviewAnswers;
    QStringList expandedFields;        // the fields shown in the memo window; not posted
    int schemaChanges = 0;             // SchemaChanged calls
    struct DependenciesCall {
        ddl::ObjectKind kind;
        QString name;
        bool ofSchema = false; // a schema was given
    };
    QList<DependenciesCall> dependencies; // the Dependencies windows asked for

private:
    WindowCalls* m_previous;
};
