#pragma once
// The backup dialog: backs up a database with Firebird's gbak. Opened through
// StartBackup only; when asked to wait it stays open until the tool has ended and
// shows what the tool writes meanwhile.

#include "GbakToolFrm.h"
#include "platform/ui/Process.h"
#include "platform/widgets/AnimatedCaption.h"
#include "repository/WindowCalls.h"

class TIBBackupForm : public TGbakToolForm {
    Q_OBJECT
public:
    explicit TIBBackupForm(QWidget* parent = nullptr);
    ~TIBBackupForm() override;

    widgets::ButtonEdit* AutoBtnEdit1; // database file
    widgets::ButtonEdit* AutoBtnEdit2; // backup file
    QCheckBox* CheckTransportable;
    QCheckBox* CheckMetadata;
    QCheckBox* CheckGarbage;
    QCheckBox* CheckLibo;
    QCheckBox* CheckChecksum;
    QCheckBox* CheckVerbose;
    widgets::AnimatedCaption* WaitTiler;
    QPlainTextEdit* Output; // what the tool writes while the dialog waits
    // The waiting flag: true while the dialog waits for the backup's end.
    bool Waiting = false;
    // How the last watched backup ended (-1 also when it could not be started).
    int ExitCode = 0;

    // The switches of the checked boxes, each with a blank in front (" -NT").
    QString Switches() const;

    void AutoBtnEdit1BtnClick();
    void AutoBtnEdit2BtnClick();
    void BitBtn1Click();
    void ProcessFinished(TProcess* sender, int exitCode);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // True from the start of a backup the dialog waits for until its end.
    bool Running() const { return m_running && Waiting; }
    bool m_running = false;
};

// Creates the dialog for the two files, waits for the tool's end when `wait`, shows
// it modally and frees it; says how the backup ended. Start-up routes WindowCalls::Backup here.
BackupResult LaunchBackupDialog(const QString& databaseFile, const QString& backupFile, bool wait);

