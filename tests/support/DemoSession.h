#pragma once
// The embedded default as a first start finds it: a fresh repository Modell.gdb and
// demo target with its submodels drawn, in a temporary folder that is the working
// directory, with the data modules created. Going out of scope waits for background processes, destroys the
// modules, resets the session and restores the working directory.

#include "TestSupport.h"
#include "mainwindow/Startup.h"
#include "platform/ui/Process.h"
#include "repository/AppSettings.h"
#include "repository/DMIbMaster.h"
#include "repository/DemoDatabase.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace testsupport {

class DemoSession {
public:
    DemoSession()
    {
        CreateDrawnDemo(folder.path(), QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        QDir::setCurrent(folder.path());
        settings::SetRepositoryPath(QStringLiteral("Modell.gdb"));
        CreateDataModules();
    }
    ~DemoSession()
    {
        TProcess::WaitForUnwatched();
        DestroyDataModules();
        ResetSession();
        QDir::setCurrent(m_previous);
    }
    DemoSession(const DemoSession&) = delete;
    DemoSession& operator=(const DemoSession&) = delete;

    QString targetPath() const { return folder.file(repository::DemoDatabaseName()); }
    QString repositoryPath() const { return folder.file(QStringLiteral("Modell.gdb")); }

    // What a user does in the login dialog: the demo's administrator, the model, OK.
    // For a modal pilot's action on "FrmLoginMD".
    static bool LogIn(QWidget* w)
    {
        QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("UserNameEdit")), QStringLiteral("SYSDBA"));
        QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("PasswordEdit")), QStringLiteral("masterkey"));
        for (const char* button : {"ConnectModellBtn", "OpenButton", "okBtn"})
            QTest::mouseClick(w->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        return true;
    }

    TempFolder folder;

private:
    QString m_previous = QDir::currentPath();
};

} // namespace testsupport
