#pragma once
// The restore dialog: restores a database from a backup with Firebird's gbak and
// waits for the end in the wait window, which shows what the tool writes.

#include "GbakToolFrm.h"

#include <QPointer>
#include <QStringList>

class TWaitRestoreFormular;

class TIBRestoreForm : public TGbakToolForm {
    Q_OBJECT
public:
    explicit TIBRestoreForm(QWidget* parent = nullptr);
    ~TIBRestoreForm() override;

    widgets::ButtonEdit* BackupFileEdit;
    widgets::ButtonEdit* DataFileEdit;
    QCheckBox* CheckReplace;
    QCheckBox* CheckCommit;
    QCheckBox* CheckShadows;
    QCheckBox* CheckIndexDeActive;
    QCheckBox* CheckValidity;
    QCheckBox* CheckVerbose;
    // A restore was started and did not end well (or could not be started).
    bool Failed = false;

    // "-C " and the switches of the checked boxes, each followed by a blank.
    QString Switches() const;

    void BackupFileEditBtnClick();
    void DataFileEditBtnClick();
    void BitBtn1Click();
    void ProcessFinished(TProcess* sender, int exitCode);

private:
    // Lines for the wait window; held until it exists.
    void report(const QString& text, bool line);
    void closeOwnConnections(const QString& dataFile);

    QPointer<TWaitRestoreFormular> m_wait;
    QStringList m_pending; // (kind, text) pairs: "L" a line, "T" raw text
    bool m_ended = false;
};

// Creates the dialog for the two files, shows it modally and frees it. Answers
// false exactly when a restore was started and failed. Start-up routes
// WindowCalls::Restore here.
bool LaunchRestoreDialog(const QString& databaseFile, const QString& backupFile);
