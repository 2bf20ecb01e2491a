/*
 * The gbak restore dialog, built on the shared gbak tool form: the constructor lays out two file
 * fields and six option boxes, Switches turns the boxes into gbak switches, and BitBtn1Click
 * starts the process, then shows a modal wait window. Output and the end can arrive before that
 * window exists, so report queues text in m_pending and m_ended marks the end; both are replayed
 * once the window is there. LaunchRestoreDialog returns the negation of Failed.
 */
#include "RestoreInterbaseFrm.h"

#include "DMIbMaster.h"
#include "WaitRestore.h"
#include "platform/widgets/ButtonEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QTime>

namespace {

QString now() { return QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat); }

// canonicalFilePath is empty for a missing file, so canonical paths are compared only when both
// exist; otherwise absolute paths are compared as text.
bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

} // namespace

TIBRestoreForm::TIBRestoreForm(QWidget* parent)
    : TGbakToolForm(parent, "IBRestoreForm", "Interbase Restore",
                    {"Backup File", "BackupFileEdit", "OpenDialog", QFileDialog::AcceptOpen,
                     "Interbase Backup File (*.gbk)", "gbk"},
                    {"Data File", "DataFileEdit", "SaveDialog", QFileDialog::AcceptSave, "Interbase Database (*.gdb)",
                     "gdb"},
                    "Restore Options",
                    {{"CheckReplace", "Replace Existing Database", true},
                     {"CheckCommit", "Commit after each Table", false},
                     {"CheckShadows", "Restore without Shadows", false},
                     {"CheckIndexDeActive", "Deactivate Indexes", false},
                     {"CheckValidity", "Do not Restore Validity Conditions", false},
                     {"CheckVerbose", "Verbose Output", false}})
{
    // These indexes follow the order of the file and switch descriptions handed to the base
    // constructor; changing one order without the other mismatches the fields.
    BackupFileEdit = fileEdit(0);
    DataFileEdit = fileEdit(1);
    CheckReplace = switchBox(0);
    CheckCommit = switchBox(1);
    CheckShadows = switchBox(2);
    CheckIndexDeActive = switchBox(3);
    CheckValidity = switchBox(4);
    CheckVerbose = switchBox(5);
    addBodyStretch();
    connect(BitBtn1, &QPushButton::clicked, this, &TIBRestoreForm::BitBtn1Click);

    Process->OnFinished = [this](TProcess* sender, int exitCode) { ProcessFinished(sender, exitCode); };
    Process->OnOutput = [this](TProcess*, const QString& text) { report(text, false); };
    Process->OnStartError = [this](TProcess*, const QString& reason) {
        // Nothing will ever end: say why and let the wait window go.
        Failed = true;
        report(reason, true);
        m_ended = true;
        if (m_wait)
            m_wait->ProcessEnded();
    };
}

TIBRestoreForm::~TIBRestoreForm() = default;

QString TIBRestoreForm::Switches() const
{
    // Each checked box adds its switch with a trailing blank: Replace and Verbose checked give "-C
    // -REP -V ".
    QString switches = QStringLiteral("-C ");
    // Firebird's gbak refuses to restore onto an existing database without -REP.
    if (CheckReplace->isChecked())
        switches += QStringLiteral("-REP ");
    if (CheckCommit->isChecked())
        switches += QStringLiteral("-O ");
    if (CheckShadows->isChecked())
        switches += QStringLiteral("-K ");
    if (CheckIndexDeActive->isChecked())
        switches += QStringLiteral("-I ");
    if (CheckValidity->isChecked())
        switches += QStringLiteral("-NO ");
    if (CheckVerbose->isChecked())
        switches += QStringLiteral("-V ");
    return switches;
}

void TIBRestoreForm::BackupFileEditBtnClick() { chooseFile(0); }

void TIBRestoreForm::DataFileEditBtnClick() { chooseFile(1); }

void TIBRestoreForm::closeOwnConnections(const QString& dataFile)
{
    // A database with attachments cannot be replaced: let go of ours first.
    if (!IbMasterDM)
        return;
    // Only the data module's two connections are considered, and only one attached to the same
    // file as the restore target is dropped.
    for (fb::Connection* c : {IbMasterDM->ScriptConnection, IbMasterDM->DefaultDatabase})
        if (c->connected() && sameFile(c->param(fb::Connection::PathParam), dataFile))
            c->disconnect();
}

void TIBRestoreForm::report(const QString& text, bool line)
{
    if (m_wait) {
        line ? m_wait->AddLine(text) : m_wait->AddText(text);
        return;
    }
    m_pending << (line ? QStringLiteral("L") : QStringLiteral("T")) << text;
}

void TIBRestoreForm::BitBtn1Click()
{
    if (!filesGiven())
        return;
    const QString dataFile = DataFileEdit->text();
    prepareGbak(BackupFileEdit->text(), dataFile, Switches());
    Process->setWaitOptions(poNoteExit);
    closeOwnConnections(dataFile);

    // Reset before Start, so a callback fired during or after Start writes into this run's state,
    // never a previous one's.
    Failed = false;
    m_ended = false;
    m_pending.clear();
    Process->Start();

    TWaitRestoreFormular wait(this);
    if (Process->Idle())
        wait.AddLine(QStringLiteral("Process started at ") + now());
    m_wait = &wait;
    // Replays the queued (kind, text) pairs in order; i + 1 < size skips a trailing unpaired
    // entry.
    for (int i = 0; i + 1 < m_pending.size(); i += 2)
        m_pending[i] == QLatin1String("L") ? wait.AddLine(m_pending[i + 1]) : wait.AddText(m_pending[i + 1]);
    m_pending.clear();
    // An end reported before the window existed is applied now.
    if (m_ended)
        wait.ProcessEnded();
    // exec blocks until the wait window closes; afterwards m_wait is cleared, so any later report
    // is queued instead of reaching the destroyed window.
    wait.exec();
    m_wait = nullptr;
    // Accepted whatever the outcome; Failed carries the result.
    accept();
}

void TIBRestoreForm::ProcessFinished(TProcess* sender, int exitCode)
{
    Q_UNUSED(sender);
    report(QStringLiteral("Process endet at ") + now(), true);
    // Exit code 0 leaves Failed as it is, false unless a start error set it.
    if (exitCode != 0) {
        Failed = true;
        report(QStringLiteral("The restore failed (exit code %1).").arg(exitCode), true);
    }
    m_ended = true;
    if (m_wait)
        m_wait->ProcessEnded();
}

bool LaunchRestoreDialog(const QString& databaseFile, const QString& backupFile)
{
    TIBRestoreForm form(QApplication::activeWindow());
    if (!backupFile.isEmpty())
        form.BackupFileEdit->setText(backupFile);
    if (!databaseFile.isEmpty())
        form.DataFileEdit->setText(databaseFile);
    form.exec();
    // When the dialog closes without a restore being started, Failed stays false, so that also
    // counts as success.
    return !form.Failed;
}
