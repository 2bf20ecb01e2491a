#include "BackupInterbaseFrm.h"

#include "DMIbMaster.h"
#include "platform/fb/FbEnvironment.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/ButtonEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const char* const kTitlerLines[] = {"Wait ", "until", "Backup", "is finished"};
}

QString GbakProgram(const QString& toolName)
{
    const QString found = fb::FindUtility(toolName);
    return found.isEmpty() ? toolName : found;
}

QMap<QString, QString> GbakEnvironment()
{
    QMap<QString, QString> env;
    const QString user = IbMasterDM ? IbMasterDM->IBModellConnection->param(fb::Connection::UserNameParam) : QString();
    if (!user.isEmpty())
        env.insert(QStringLiteral("ISC_USER"), user);
    if (!LoginPassword.isEmpty())
        env.insert(QStringLiteral("ISC_PASSWORD"), LoginPassword);
    return env;
}

TIBBackupForm::TIBBackupForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IBBackupForm"));
    setWindowTitle(QStringLiteral("Interbase Backup"));

    auto* databaseLabel = new QLabel(QStringLiteral("Database location"), this);
    AutoBtnEdit1 = new widgets::ButtonEdit(this);
    AutoBtnEdit1->setObjectName(QStringLiteral("AutoBtnEdit1"));
    databaseLabel->setBuddy(AutoBtnEdit1);
    auto* backupLabel = new QLabel(QStringLiteral("Backup location"), this);
    AutoBtnEdit2 = new widgets::ButtonEdit(this);
    AutoBtnEdit2->setObjectName(QStringLiteral("AutoBtnEdit2"));
    backupLabel->setBuddy(AutoBtnEdit2);
    connect(AutoBtnEdit1, &widgets::ButtonEdit::buttonClicked, this, &TIBBackupForm::AutoBtnEdit1BtnClick);
    connect(AutoBtnEdit2, &widgets::ButtonEdit::buttonClicked, this, &TIBBackupForm::AutoBtnEdit2BtnClick);

    OptionsGroup = new QGroupBox(QStringLiteral("Backup Options"), this);
    OptionsGroup->setObjectName(QStringLiteral("OptionsGroup"));
    auto box = [this](const char* name, const char* caption) {
        auto* c = new QCheckBox(QString::fromLatin1(caption), OptionsGroup);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    CheckTransportable = box("CheckTransportable", "Transportable Format");
    CheckMetadata = box("CheckMetadata", "Backup Metadata only");
    CheckGarbage = box("CheckGarbage", "Disable Garbage Collection");
    CheckLibo = box("CheckLibo", "Ignore Transactions in Limbo");
    CheckChecksum = box("CheckChecksum", "Ignore Checksum");
    CheckVerbose = box("CheckVerbose", "Verbose Output");
    auto* options = new QGridLayout(OptionsGroup);
    const QList<QCheckBox*> boxes{CheckTransportable, CheckMetadata, CheckGarbage, CheckLibo, CheckChecksum, CheckVerbose};
    for (int i = 0; i < boxes.size(); ++i)
        options->addWidget(boxes[i], i % 3, i / 3);

    WaitTiler = new QLabel(this);
    WaitTiler->setObjectName(QStringLiteral("WaitTiler"));
    WaitTiler->setAlignment(Qt::AlignCenter);
    QFont big = WaitTiler->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    WaitTiler->setFont(big);
    WaitTiler->hide();
    Output = new QPlainTextEdit(this);
    Output->setObjectName(QStringLiteral("Output"));
    Output->setReadOnly(true);
    Output->setLineWrapMode(QPlainTextEdit::NoWrap);
    Output->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Output->setMinimumHeight(140);
    Output->hide();

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("Help"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    connect(BitBtn1, &QPushButton::clicked, this, &TIBBackupForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TIBBackupForm::reject);

    auto* files = new QGridLayout;
    files->addWidget(databaseLabel, 0, 0);
    files->addWidget(AutoBtnEdit1, 1, 0);
    files->addWidget(backupLabel, 2, 0);
    files->addWidget(AutoBtnEdit2, 3, 0);
    files->setVerticalSpacing(4);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(files);
    layout->addWidget(OptionsGroup);
    layout->addWidget(WaitTiler);
    layout->addWidget(Output, 1);
    layout->addLayout(buttons);
    setMinimumWidth(480);

    Process = new TProcess(this);
    Process->setObjectName(QStringLiteral("Process"));
    Process->setShowWindow(TShowWindow::swShowNormal);
    Process->OnFinished = [this](TProcess* sender, int exitCode) { ProcessFinished(sender, exitCode); };
    Process->OnOutput = [this](TProcess*, const QString& text) {
        QTextCursor cursor = Output->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
        Output->verticalScrollBar()->setValue(Output->verticalScrollBar()->maximum());
    };
    Process->OnStartError = [this](TProcess*, const QString& reason) {
        // Nothing will ever end: stop waiting and say why.
        Waiting = false;
        ExitCode = -1;
        ui::ShowMessage(reason);
    };

    m_titlerTimer = new QTimer(this);
    m_titlerTimer->setInterval(600);
    connect(m_titlerTimer, &QTimer::timeout, this, [this] {
        const int count = static_cast<int>(sizeof kTitlerLines / sizeof *kTitlerLines);
        WaitTiler->setText(QString::fromLatin1(kTitlerLines[m_titlerLine]));
        m_titlerLine = (m_titlerLine + 1) % count;
    });
}

TIBBackupForm::~TIBBackupForm() = default;

QString TIBBackupForm::Switches() const
{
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

void TIBBackupForm::AutoBtnEdit1BtnClick()
{
    ui::ChooseFileInto(this, QStringLiteral("OpenDialog"), QFileDialog::AcceptOpen, QStringLiteral("Interbase Databse (*.gdb)"), QStringLiteral("gdb"), AutoBtnEdit1);
}

void TIBBackupForm::AutoBtnEdit2BtnClick()
{
    ui::ChooseFileInto(this, QStringLiteral("SaveDialog"), QFileDialog::AcceptSave, QStringLiteral("Interbase Backup File (*.gbk)"), QStringLiteral("gbk"), AutoBtnEdit2);
}

void TIBBackupForm::BitBtn1Click()
{
    const QString database = AutoBtnEdit1->text();
    const QString backup = AutoBtnEdit2->text();
    if (database.isEmpty() || backup.isEmpty()) {
        ui::ShowMessage(QStringLiteral(" Need Data File and Backup File to perform restore"));
        return;
    }
    const QString switches = Switches();
    Process->setAppName(GbakProgram(ToolName));
    Process->setCommandLine(database + QLatin1Char(' ') + backup + QLatin1Char(' ') + switches);
    // One argument per file, so that blanks in a path do not split it.
    Process->setArguments(QStringList{database, backup} + switches.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    Process->setEnvironment(GbakEnvironment());
    ExitCode = 0;
    Output->clear();
    const bool wait = Waiting;
    if (wait) {
        BitBtn1->setEnabled(false);
        BitBtn2->setEnabled(false);
        WaitTiler->setText(QString::fromLatin1(kTitlerLines[0]));
        m_titlerLine = 1;
        WaitTiler->show();
        Output->show();
        m_titlerTimer->start();
    }
    Process->Start();
    while (Waiting)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (wait) {
        m_titlerTimer->stop();
        WaitTiler->hide();
        BitBtn1->setEnabled(true);
        BitBtn2->setEnabled(true);
        // A backup that failed must not pass for one that worked: what follows
        // (a restore) would overwrite the only copy.
        if (ExitCode > 0 || (ExitCode < 0 && Process->Idle()))
            ui::ShowMessage(QStringLiteral("The backup failed (exit code %1).\n%2").arg(ExitCode).arg(Process->Output().trimmed()));
    }
    accept();
}

void TIBBackupForm::ProcessFinished(TProcess* sender, int exitCode)
{
    Q_UNUSED(sender);
    ExitCode = exitCode;
    Waiting = false;
}

void TIBBackupForm::reject()
{
    if (!Waiting)
        QDialog::reject();
}

void TIBBackupForm::closeEvent(QCloseEvent* event)
{
    if (Waiting)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void LaunchBackupDialog(const QString& databaseFile, const QString& backupFile, bool wait)
{
    TIBBackupForm form(QApplication::activeWindow());
    if (!databaseFile.isEmpty())
        form.AutoBtnEdit1->setText(databaseFile);
    if (!backupFile.isEmpty())
        form.AutoBtnEdit2->setText(backupFile);
    if (wait)
        form.Process->setWaitOptions(form.Process->WaitOptions() | poNoteExit);
    form.Waiting = wait;
    form.exec();
}
