#pragma once
// The backup dialog: backs up a database with Firebird's gbak. Opened through
// StartBackup only; when asked to wait it stays open until the tool has ended and
// shows what the tool writes meanwhile.

#include "platform/ui/Process.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace widgets {
class ButtonEdit;
}

class TIBBackupForm : public QDialog {
    Q_OBJECT
public:
    explicit TIBBackupForm(QWidget* parent = nullptr);
    ~TIBBackupForm() override;

    widgets::ButtonEdit* AutoBtnEdit1; // database file
    widgets::ButtonEdit* AutoBtnEdit2; // backup file
    QGroupBox* OptionsGroup;
    QCheckBox* CheckTransportable;
    QCheckBox* CheckMetadata;
    QCheckBox* CheckGarbage;
    QCheckBox* CheckLibo;
    QCheckBox* CheckChecksum;
    QCheckBox* CheckVerbose;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QLabel* WaitTiler;
    QPlainTextEdit* Output; // what the tool writes while the dialog waits
    TProcess* Process;

    // The tool looked for by fb::FindUtility.
    QString ToolName = QStringLiteral("gbak");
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
    QTimer* m_titlerTimer;
    int m_titlerLine = 0;
};

// Creates the dialog for the two files, waits for the tool's end when `wait`, shows
// it modally and frees it. Start-up routes WindowCalls::Backup here.
void LaunchBackupDialog(const QString& databaseFile, const QString& backupFile, bool wait);

// Shared by backup and restore: the full path of the tool (fb::FindUtility, or the
// bare name when it is not found), and the login's credentials as gbak reads them
// from its environment (ISC_USER, ISC_PASSWORD), so they never show on a command line.
QString GbakProgram(const QString& toolName);
QMap<QString, QString> GbakEnvironment();
