/*
 * Runs gbak through a TProcess to back up a database. The base form builds the two file edits and
 * six option boxes from the specs passed in. Switches turns the boxes into gbak arguments.
 * BitBtn1Click starts the tool and, when Waiting is set, runs an event loop until the process
 * callbacks clear Waiting. LaunchBackupDialog sets the files and the wait mode before exec, then
 * maps ExitCode to a BackupResult.
 */
#include "BackupInterbaseFrm.h"

#include "platform/ui/Prompts.h"
#include "platform/widgets/AnimatedCaption.h"
#include "platform/widgets/ButtonEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>

TIBBackupForm::TIBBackupForm(QWidget* parent)
    : TGbakToolForm(parent, "IBBackupForm", "Interbase Backup",
                    {"Database location", "AutoBtnEdit1", "OpenDialog", QFileDialog::AcceptOpen,
                     "Interbase Databse (*.gdb)", "gdb"},
                    {"Backup location", "AutoBtnEdit2", "SaveDialog", QFileDialog::AcceptSave,
                     "Interbase Backup File (*.gbk)", "gbk"},
                    "Backup Options",
                    {{"CheckTransportable", "Transportable Format", false},
                     {"CheckMetadata", "Backup Metadata only", false},
                     {"CheckGarbage", "Disable Garbage Collection", false},
                     {"CheckLibo", "Ignore Transactions in Limbo", false},
                     {"CheckChecksum", "Ignore Checksum", false},
                     {"CheckVerbose", "Verbose Output", false}})
{
    // The index order of fileEdit and switchBox follows the order of the specs passed to the base
    // constructor.
    AutoBtnEdit1 = fileEdit(0);
    AutoBtnEdit2 = fileEdit(1);
    CheckTransportable = switchBox(0);
    CheckMetadata = switchBox(1);
    CheckGarbage = switchBox(2);
    CheckLibo = switchBox(3);
    CheckChecksum = switchBox(4);
    CheckVerbose = switchBox(5);

    WaitTiler = new widgets::AnimatedCaption(
        {QStringLiteral("Wait "), QStringLiteral("until"), QStringLiteral("Backup"), QStringLiteral("is finished")}, 1.3,
        this);
    WaitTiler->setObjectName(QStringLiteral("WaitTiler"));
    WaitTiler->hide();
    Output = new QPlainTextEdit(this);
    Output->setObjectName(QStringLiteral("Output"));
    Output->setReadOnly(true);
    Output->setLineWrapMode(QPlainTextEdit::NoWrap);
    Output->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Output->setMinimumHeight(140);
    Output->hide();
    addBody(WaitTiler);
    addBody(Output, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &TIBBackupForm::BitBtn1Click);

    Process->OnFinished = [this](TProcess* sender, int exitCode) { ProcessFinished(sender, exitCode); };
    Process->OnOutput = [this](TProcess*, const QString& text) { AppendToolOutput(Output, text); };
    // A start failure never calls OnFinished. Clearing Waiting here is what ends the loop in
    // BitBtn1Click, and ExitCode -1 marks the failure.
    Process->OnStartError = [this](TProcess*, const QString& reason) {
        // Nothing will ever end: stop waiting and say why.
        Waiting = false;
        ExitCode = -1;
        ui::ShowMessage(reason);
    };
}

TIBBackupForm::~TIBBackupForm() = default;

QString TIBBackupForm::Switches() const
{
    // Exactly one of -T and -NT is always present. For example, with only Transportable and
    // Verbose checked, the result is " -T -V".
    QString switches = CheckTransportable->isChecked() ? QStringLiteral(" -T") : QStringLiteral(" -NT");
    if (CheckMetadata->isChecked())
        switches += QStringLiteral(" -M");
    if (CheckGarbage->isChecked())
        switches += QStringLiteral(" -G");
    if (CheckLibo->isChecked())
        switches += QStringLiteral(" -L");
    if (CheckChecksum->isChecked())
        switches += QStringLiteral(" -IG");
    if (CheckVerbose->isChecked())
        switches += QStringLiteral(" -V");
    return switches;
}

void TIBBackupForm::AutoBtnEdit1BtnClick() { chooseFile(0); }

void TIBBackupForm::AutoBtnEdit2BtnClick() { chooseFile(1); }

void TIBBackupForm::BitBtn1Click()
{
    if (!filesGiven())
        return;
    prepareGbak(AutoBtnEdit1->text(), AutoBtnEdit2->text(), Switches());
    // Reset before the start, so a code from an earlier run cannot count for this one.
    ExitCode = 0;
    Output->clear();
    // Waiting is copied first because the callbacks clear it during the run, while the UI must
    // still be restored afterwards.
    const bool wait = Waiting;
    if (wait) {
        BitBtn1->setEnabled(false);
        BitBtn2->setEnabled(false);
        WaitTiler->show();
        Output->show();
        WaitTiler->start();
    }
    // m_running makes reject and closeEvent refuse to close the dialog while a watched backup
    // runs.
    m_running = wait;
    Process->Start();
    // The nested event loop keeps the dialog painting and Output filling. It ends only when
    // ProcessFinished or OnStartError clears Waiting. Without waiting, the loop is skipped and the
    // dialog closes right after the start.
    while (Waiting)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    m_running = false;
    if (wait) {
        WaitTiler->stop();
        WaitTiler->hide();
        BitBtn1->setEnabled(true);
        BitBtn2->setEnabled(true);
        // A backup that failed must not pass for one that worked: what follows
        // (a restore) would overwrite the only copy.
        if (ExitCode > 0 || (ExitCode < 0 && Process->Idle()))
            ui::ShowMessage(QStringLiteral("The backup failed (exit code %1): %2\n%3")
                                .arg(ExitCode)
                                .arg(AutoBtnEdit2->text(), Process->Output().trimmed()));
    }
    // The dialog is accepted even after a failure. LaunchBackupDialog reads ExitCode to report
    // Failed.
    accept();
}

void TIBBackupForm::ProcessFinished(TProcess* sender, int exitCode)
{
    Q_UNUSED(sender);
    ExitCode = exitCode;
    Waiting = false;
}

// Closing is refused only while a watched backup runs: before OK, Cancel ends the
// dialog even when it was asked to wait.
void TIBBackupForm::reject()
{
    // Cancel, Escape and the close button all come here and do nothing during a watched run.
    if (!Running())
        QDialog::reject();
}

void TIBBackupForm::closeEvent(QCloseEvent* event)
{
    if (Running())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

BackupResult LaunchBackupDialog(const QString& databaseFile, const QString& backupFile, bool wait)
{
    // The form lives on the stack and is freed when the function returns.
    TIBBackupForm form(QApplication::activeWindow());
    if (!databaseFile.isEmpty())
        form.AutoBtnEdit1->setText(databaseFile);
    if (!backupFile.isEmpty())
        form.AutoBtnEdit2->setText(backupFile);
    if (wait)
        form.Process->setWaitOptions(form.Process->WaitOptions() | poNoteExit);
    // This must be set before exec, since BitBtn1Click takes its watching path from Waiting.
    form.Waiting = wait;
    if (form.exec() != QDialog::Accepted)
        return BackupResult::Cancelled;
    // Without wait, ExitCode stays 0, so any accepted dialog counts as Done.
    if (wait && form.ExitCode != 0)
        return BackupResult::Failed;
    return BackupResult::Done;
}
