#include "RestoreInterbaseFrm.h"

#include "BackupInterbaseFrm.h"
#include "DMIbMaster.h"
#include "WaitRestore.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/ButtonEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace {

QString now() { return QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat); }

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

} // namespace

TIBRestoreForm::TIBRestoreForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IBRestoreForm"));
    setWindowTitle(QStringLiteral("Interbase Restore"));

    auto* backupLabel = new QLabel(QStringLiteral("Backup File"), this);
    BackupFileEdit = new widgets::ButtonEdit(this);
    BackupFileEdit->setObjectName(QStringLiteral("BackupFileEdit"));
    backupLabel->setBuddy(BackupFileEdit);
    auto* dataLabel = new QLabel(QStringLiteral("Data File"), this);
    DataFileEdit = new widgets::ButtonEdit(this);
    DataFileEdit->setObjectName(QStringLiteral("DataFileEdit"));
    dataLabel->setBuddy(DataFileEdit);
    connect(BackupFileEdit, &widgets::ButtonEdit::buttonClicked, this, &TIBRestoreForm::BackupFileEditBtnClick);
    connect(DataFileEdit, &widgets::ButtonEdit::buttonClicked, this, &TIBRestoreForm::DataFileEditBtnClick);

    OptionsGroup = new QGroupBox(QStringLiteral("Restore Options"), this);
    OptionsGroup->setObjectName(QStringLiteral("OptionsGroup"));
    auto box = [this](const char* name, const char* caption, bool checked) {
        auto* c = new QCheckBox(QString::fromLatin1(caption), OptionsGroup);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(checked);
        return c;
    };
    CheckReplace = box("CheckReplace", "Replace Existing Database", true);
    CheckCommit = box("CheckCommit", "Commit after each Table", false);
    CheckShadows = box("CheckShadows", "Restore without Shadows", false);
    CheckIndexDeActive = box("CheckIndexDeActive", "Deactivate Indexes", false);
    CheckValidity = box("CheckValidity", "Do not Restore Validity Conditions", false);
    CheckVerbose = box("CheckVerbose", "Verbose Output", false);
    auto* options = new QGridLayout(OptionsGroup);
    const QList<QCheckBox*> boxes{CheckReplace, CheckCommit, CheckShadows, CheckIndexDeActive, CheckValidity, CheckVerbose};
    for (int i = 0; i < boxes.size(); ++i)
        options->addWidget(boxes[i], i % 3, i / 3);

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("Help"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    connect(BitBtn1, &QPushButton::clicked, this, &TIBRestoreForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TIBRestoreForm::BitBtn2Click);

    auto* files = new QGridLayout;
    files->addWidget(backupLabel, 0, 0);
    files->addWidget(BackupFileEdit, 1, 0);
    files->addWidget(dataLabel, 2, 0);
    files->addWidget(DataFileEdit, 3, 0);
    files->setVerticalSpacing(4);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(files);
    layout->addWidget(OptionsGroup);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(480);

    Process = new TProcess(this);
    Process->setObjectName(QStringLiteral("Process"));
    Process->setShowWindow(TShowWindow::swShowNormal);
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

void TIBRestoreForm::BackupFileEditBtnClick()
{
    ui::ChooseFileInto(this, QStringLiteral("OpenDialog"), QFileDialog::AcceptOpen, QStringLiteral("Interbase Backup File (*.gbk)"), QStringLiteral("gbk"), BackupFileEdit);
}

void TIBRestoreForm::DataFileEditBtnClick()
{
    ui::ChooseFileInto(this, QStringLiteral("SaveDialog"), QFileDialog::AcceptSave, QStringLiteral("Interbase Database (*.gdb)"), QStringLiteral("gdb"), DataFileEdit);
}

void TIBRestoreForm::closeOwnConnections(const QString& dataFile)
{
    // A database with attachments cannot be replaced: let go of ours first.
    if (!IbMasterDM)
        return;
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
    const QString dataFile = DataFileEdit->text();
    const QString backupFile = BackupFileEdit->text();
    if (dataFile.isEmpty() || backupFile.isEmpty()) {
        ui::ShowMessage(QStringLiteral(" Need Data File and Backup File to perform restore"));
        return;
    }
    const QString switches = Switches();
    Process->setAppName(GbakProgram(ToolName));
    Process->setWaitOptions(poNoteExit);
    Process->setCommandLine(backupFile + QLatin1Char(' ') + dataFile + QLatin1Char(' ') + switches);
    // One argument per file, so that blanks in a path do not split it.
    Process->setArguments(QStringList{backupFile, dataFile} + switches.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    Process->setEnvironment(GbakEnvironment());
    closeOwnConnections(dataFile);

    Failed = false;
    m_ended = false;
    m_pending.clear();
    Process->Start();

    TWaitRestoreFormular wait(this);
    if (Process->Idle())
        wait.AddLine(QStringLiteral("Process started at ") + now());
    m_wait = &wait;
    for (int i = 0; i + 1 < m_pending.size(); i += 2)
        m_pending[i] == QLatin1String("L") ? wait.AddLine(m_pending[i + 1]) : wait.AddText(m_pending[i + 1]);
    m_pending.clear();
    // An end reported before the window existed is applied now.
    if (m_ended)
        wait.ProcessEnded();
    wait.exec();
    m_wait = nullptr;
    accept();
}

void TIBRestoreForm::ProcessFinished(TProcess* sender, int exitCode)
{
    Q_UNUSED(sender);
    report(QStringLiteral("Process endet at ") + now(), true);
    if (exitCode != 0) {
        Failed = true;
        report(QStringLiteral("The restore failed (exit code %1).").arg(exitCode), true);
    }
    m_ended = true;
    if (m_wait)
        m_wait->ProcessEnded();
}

void TIBRestoreForm::BitBtn2Click() { reject(); }

bool LaunchRestoreDialog(const QString& databaseFile, const QString& backupFile)
{
    TIBRestoreForm form(QApplication::activeWindow());
    if (!backupFile.isEmpty())
        form.BackupFileEdit->setText(backupFile);
    if (!databaseFile.isEmpty())
        form.DataFileEdit->setText(databaseFile);
    form.exec();
    return !form.Failed;
}
