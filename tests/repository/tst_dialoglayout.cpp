// The dialogs of the login laid out on the demo data: every caption fits its
// control. With RELVANE_SCREENSHOTS set, each dialog is also saved there as a PNG.
#include "Session.h"
#include "mainwindow/Startup.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/ButtonEdit.h"
#include "repository/AppSettings.h"
#include "repository/BackupInterbaseFrm.h"
#include "repository/DMIbMaster.h"
#include "repository/DemoDatabase.h"
#include "repository/FrmModSrvOptions.h"
#include "repository/MDLoginFrm.h"
#include "repository/MDPropFrm.h"
#include "repository/RestoreInterbaseFrm.h"
#include "repository/UserAdminFrm.h"
#include "repository/WaitRestore.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using namespace testsupport;

namespace {

// Captions that do not fit are cut off: each label, button and group title must
// get at least the width it asks for.
void checkCaptionsFit(QWidget* dialog)
{
    // Walks every descendant widget of the dialog, not only its direct children.
    // isVisibleTo(dialog) skips widgets that would stay hidden once the dialog itself is shown.
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        // Buttons inside an edit are sized by the edit on purpose.
        if (!w->isVisibleTo(dialog) || qobject_cast<QLineEdit*>(w->parentWidget()))
            continue;
        // QCheckBox and radio buttons derive from QAbstractButton, so they are held to their size
        // hint here too. Other widgets may be squeezed below their hint without failing.
        const bool captioned = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w);
        if (captioned) {
            // Compares the actual width with minimumSizeHint(). A label 80 wide that asks for 95
            // fails with "<name> of <dialog> is clipped: 80 < 95". The class name stands in for
            // widgets that have no objectName.
            QVERIFY2(w->width() >= w->minimumSizeHint().width(),
                     qPrintable(QStringLiteral("%1 of %2 is clipped: %3 < %4")
                                    .arg(w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName(),
                                         dialog->objectName())
                                    .arg(w->width())
                                    .arg(w->minimumSizeHint().width())));
        }
        // A QGroupBox is neither a label nor a button, so its title gets its own check. The
        // title's text width from the box's font must be strictly less than the box width; a title
        // exactly as wide as the box fails.
        if (auto* group = qobject_cast<QGroupBox*>(w)) {
            const int title = group->fontMetrics().horizontalAdvance(group->title());
            QVERIFY2(group->width() > title, qPrintable(group->objectName()));
        }
        // Maps the widget's geometry into dialog coordinates by offsetting it with its parent's
        // position in the dialog. A widget at (10,5) inside a parent placed at (20,30) is tested
        // at (30,35) and must lie wholly inside the dialog's rect.
        QVERIFY2(dialog->rect().contains(w->geometry().translated(w->parentWidget()->mapTo(dialog, QPoint()))),
                 qPrintable(QStringLiteral("%1 lies outside %2").arg(w->objectName(), dialog->objectName())));
    }
}

// Shows the dialog, waits until it is exposed and processes pending events so the layouts have
// given every widget its final size. Only then are the sizes checked. A failed QVERIFY inside
// checkCaptionsFit returns only from that helper, so the screenshot is still saved for a dialog
// that failed.
void shoot(QWidget* dialog, const QString& name)
{
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCoreApplication::processEvents();
    checkCaptionsFit(dialog);
    // When the variable is unset or empty, nothing is written. The folder is not created here, so
    // grab().save() fails if it does not already exist.
    const QString folder = qEnvironmentVariable("RELVANE_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(dialog->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

} // namespace

// QTest runs the private slots in declaration order, so login comes first. m_login stays alive
// until cleanupTestCase, so whatever the login opened is still there for the dialogs shot after
// it.
class TestDialogLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void login();
    void modelProperties();
    void userAdministration();
    void serverOptions();
    void backup();
    void backupWaiting();
    void restore();
    void waitWindow();

private:
    // Holds the demo repository. It is also the working directory for the whole run.
    TempFolder m_folder;
    // The working directory before initTestCase, put back in cleanupTestCase.
    QString m_previous;
    std::unique_ptr<TFrmLoginMD> m_login;
    // Created first in initTestCase and kept for the whole run, so every dialog below is built
    // while it exists.
    std::unique_ptr<ui::ScriptedPrompts> m_prompts;
};

void TestDialogLayout::initTestCase()
{
    m_prompts = std::make_unique<ui::ScriptedPrompts>();
    // The demo is created with the same user name and password that the login slot later types.
    repository::CreateDemo(m_folder.path(), QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    m_previous = QDir::currentPath();
    // The working directory must be the demo folder before CreateDataModules runs, because the
    // repository path is set as the relative name "Modell.gdb".
    QDir::setCurrent(m_folder.path());
    settings::SetRepositoryPath(QStringLiteral("Modell.gdb"));
    CreateDataModules();
    // The session globals are set directly, so dialogs constructed in later slots have a user and
    // rights even before anything logs in through the dialog.
    CurrentUser = QStringLiteral("SYSDBA");
    CurrentRights = 10;
}

void TestDialogLayout::cleanupTestCase()
{
    // The login dialog goes before the data modules are destroyed. The working directory is
    // restored last.
    m_login.reset();
    DestroyDataModules();
    QDir::setCurrent(m_previous);
}

void TestDialogLayout::login()
{
    m_login = std::make_unique<TFrmLoginMD>();
    m_login->show();
    // Drives the real sequence: type the credentials, Connect, then Open. The OK button is enabled
    // only once a model was opened, so the screenshot shows the dialog after a successful open.
    QTest::keyClicks(m_login->UserNameEdit, QStringLiteral("SYSDBA"));
    QTest::keyClicks(m_login->PasswordEdit, QStringLiteral("masterkey"));
    QTest::mouseClick(m_login->ConnectModellBtn, Qt::LeftButton);
    QTest::mouseClick(m_login->OpenButton, Qt::LeftButton);
    QVERIFY(m_login->okBtn->isEnabled());
    shoot(m_login.get(), QStringLiteral("login"));
}

void TestDialogLayout::modelProperties()
{
    // tibModell is put into edit state before the properties dialog is built and cancelled
    // afterwards, so nothing the dialog shows is posted. The dialog object itself is destroyed
    // after the Cancel, at the end of the scope.
    IbMasterDM->tibModell->Edit();
    TModellPropFrm dialog(nullptr, true);
    shoot(&dialog, QStringLiteral("model-properties"));
    IbMasterDM->tibModell->Cancel();
}

void TestDialogLayout::userAdministration()
{
    TFrmUserAdmin dialog;
    shoot(&dialog, QStringLiteral("user-administration"));
}

void TestDialogLayout::serverOptions()
{
    TModSrvOptionsFrm dialog;
    shoot(&dialog, QStringLiteral("server-options"));
}

void TestDialogLayout::backup()
{
    TIBBackupForm dialog;
    // Long paths and the verbose box checked give the layout realistic content to fit.
    dialog.AutoBtnEdit1->setText(m_folder.file(QStringLiteral("Demo.gdb")));
    dialog.AutoBtnEdit2->setText(m_folder.file(QStringLiteral("Backup/Demo_0_0.gbk")));
    dialog.CheckVerbose->setChecked(true);
    shoot(&dialog, QStringLiteral("backup"));
}

void TestDialogLayout::backupWaiting()
{
    // What a backup that is waited for shows while gbak works.
    TIBBackupForm dialog;
    dialog.AutoBtnEdit1->setText(m_folder.file(QStringLiteral("Demo.gdb")));
    dialog.AutoBtnEdit2->setText(m_folder.file(QStringLiteral("Backup/Demo_0_0.gbk")));
    dialog.CheckVerbose->setChecked(true);
    // Puts the dialog into its waiting state by hand: both buttons off, the wait caption and the
    // output shown with fixed gbak lines. No gbak is run, so the picture is the same on every run.
    dialog.BitBtn1->setEnabled(false);
    dialog.BitBtn2->setEnabled(false);
    dialog.WaitTiler->setText(QStringLiteral("Backup"));
    dialog.WaitTiler->show();
    dialog.Output->setPlainText(QStringLiteral("gbak:readied database Demo.gdb for backup\ngbak:creating file Demo_0_0.gbk\n"
                                               "gbak:starting transaction\ngbak:database Demo.gdb has a page size of 8192 bytes.\n"
                                               "gbak:writing domains\ngbak:    writing domain D_ID\n"));
    dialog.Output->show();
    shoot(&dialog, QStringLiteral("backup-waiting"));
}

void TestDialogLayout::restore()
{
    TIBRestoreForm dialog;
    dialog.BackupFileEdit->setText(m_folder.file(QStringLiteral("Backup/Demo_0_0.gbk")));
    dialog.DataFileEdit->setText(m_folder.file(QStringLiteral("Demo.gdb")));
    shoot(&dialog, QStringLiteral("restore"));
}

void TestDialogLayout::waitWindow()
{
    TWaitRestoreFormular dialog;
    // Lines and a block of text are fed to the wait window, then ProcessEnded(), so the layout is
    // checked in its finished state.
    dialog.AddLine(QStringLiteral("Process started at 10:42:07"));
    dialog.AddText(QStringLiteral("gbak:opened file /data/Backup/Demo_0_0.gbk\ngbak:transportable backup -- data in XDR format\n"
                                  "gbak:created database /data/Demo.gdb\ngbak:restoring domain D_ID\n"));
    dialog.AddLine(QStringLiteral("Process endet at 10:42:09"));
    dialog.ProcessEnded();
    shoot(&dialog, QStringLiteral("restore-wait"));
}

int main(int argc, char** argv)
{
    // The application object must exist before any widget is created. qExec returns non-zero when
    // any check failed, and that becomes the exit code.
    ui::Application app(argc, argv);
    TestDialogLayout test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dialoglayout.moc"
