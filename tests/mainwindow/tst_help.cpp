// The program's own help: every Help button of every dialog and F1 open the page
// of that window, and the pages shipped link only to pages that exist.
#include "Session.h"
#include "catalogue/DMRelations.h"
#include "catalogue/FieldInfoFrm.h"
#include "catalogue/IndexInfoFrm.h"
#include "catalogue/InfoFrKeyFrm.h"
#include "catalogue/InfoPKeyFrm.h"
#include "diagrams/SubModelPropFrm.h"
#include "mainwindow/HelpViewer.h"
#include "mainwindow/Main.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompts.h"
#include "repository/BackupInterbaseFrm.h"
#include "repository/DMIbMaster.h"
#include "repository/FrmModSrvOptions.h"
#include "repository/MDLoginFrm.h"
#include "repository/MDPropFrm.h"
#include "repository/RestoreInterbaseFrm.h"
#include "repository/UndoFrm.h"
#include "repository/UserAdminFrm.h"
#include "sqltools/CompareFrm.h"
#include "sqltools/FrmSnippets.h"
#include "sqltools/FrmSqlEdit.h"
#include "tabledesign/CheckConstTblFrm.h"
#include "tabledesign/CheckPropertyFrm.h"
#include "tabledesign/FieldEditAddFrm.h"
#include "tabledesign/ForeignKeyPropFrm.h"
#include "tabledesign/FrmExpandMemo.h"
#include "tabledesign/IndexPropFrm.h"
#include "tabledesign/NewRelationFrm.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QtTest>
#include <functional>
#include <memory>

using namespace testsupport;
using DialogMaker = std::function<QWidget*()>;
// Registers the std::function type so it can be a QTest data column.
Q_DECLARE_METATYPE(DialogMaker)

class TestHelp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void helpButtons_data();
    void helpButtons();
    void f1OpensThePageOfTheWindow();
    void pagesLinkOnlyToPages();

private:
    // Both live for the whole test case; the prompts are created first and outlive every test
    // function.
    std::unique_ptr<ui::ScriptedPrompts> m_prompts;
    std::unique_ptr<Session> m_session;
};

void TestHelp::initTestCase()
{
    // Runs once: one target with a single table, a model M, a logged-in connection, and the help
    // installed.
    m_prompts = std::make_unique<ui::ScriptedPrompts>();
    m_session = std::make_unique<Session>(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);"));
    m_session->addModel(QStringLiteral("M"), QStringLiteral("SYSDBA"), 10);
    m_session->connectTarget(QStringLiteral("SYSDBA"), 10);
    InstallHelp();
}

void TestHelp::cleanupTestCase()
{
    // The help viewer is deleted here, before the session goes.
    delete HelpViewer();
    m_session.reset();
}

void TestHelp::helpButtons_data()
{
    // Each row pairs a factory for a parentless dialog with the help page key that its Help button
    // must open.
    QTest::addColumn<DialogMaker>("make");
    QTest::addColumn<QString>("page");
    QTest::newRow("model properties") << DialogMaker([] {
        // The model properties dialog needs the model record in edit state; helpButtons cancels
        // that edit after the row.
        IbMasterDM->tibModell->Edit();
        return new TModellPropFrm(nullptr, true);
    }) << "ModellPropFrm";
    QTest::newRow("users") << DialogMaker([] { return new TFrmUserAdmin; }) << "FrmUserAdmin";
    QTest::newRow("server options") << DialogMaker([] { return new TModSrvOptionsFrm; }) << "ModSrvOptionsFrm";
    QTest::newRow("backup") << DialogMaker([] { return new TIBBackupForm; }) << "IBBackupForm";
    QTest::newRow("restore") << DialogMaker([] { return new TIBRestoreForm; }) << "IBRestoreForm";
    QTest::newRow("sql editor") << DialogMaker([] { return new TSqlEditFrm; }) << "SqlEditFrm";
    QTest::newRow("snippets") << DialogMaker([] { return new TSnippetFrm; }) << "SnippetFrm";
    QTest::newRow("compare") << DialogMaker([] { return new TCompareFrm; }) << "CompareFrm";
    QTest::newRow("submodel") << DialogMaker([] { return new TFrmSubmodelPrp; }) << "SubModelPropFrm";
    QTest::newRow("foreign keys") << DialogMaker([] { return new TFrmInfoFrKey; }) << "FrmInfoFrKey";
    QTest::newRow("primary key") << DialogMaker([] { return new TFrmParentKeyInfo; }) << "FrmParentKeyInfo";
    QTest::newRow("fields") << DialogMaker([] { return new TFrmFieldsInfo; }) << "FrmFieldsInfo";
    QTest::newRow("indexes") << DialogMaker([] { return new TFrmIndexInfo; }) << "FrmIndexInfo";
    QTest::newRow("undo") << DialogMaker([] { return new TUndoFormular; }) << "UndoFormular";
    QTest::newRow("memo") << DialogMaker([] { return new TMemoExpandFrm; }) << "MemoExpandFrm";
    QTest::newRow("new table") << DialogMaker([] { return new TFrmNewRelation; }) << "FrmNewRelation";
    QTest::newRow("add field") << DialogMaker([] { return new TFrmFieldEditAdd; }) << "FrmFieldEditAdd";
    QTest::newRow("foreign key") << DialogMaker([] { return new TFrmForeignKeyRelation; }) << "FrmForeignKeyRelation";
    QTest::newRow("index") << DialogMaker([] { return new TFrmIndexProp; }) << "FrmIndexProp";
    QTest::newRow("column check") << DialogMaker([] { return new TFrmCheckProperty; }) << "FrmCheckProperty";
    QTest::newRow("table check") << DialogMaker([] { return new TFrmTRCheck; }) << "FrmTRCheck";
    // Last: the login drops the connections when it is created.
    QTest::newRow("login") << DialogMaker([] { return new TFrmLoginMD; }) << "LoginDlg";
}

// For each row, the page must exist, and clicking the dialog's Help button must show that page
// with text and a title in a visible viewer.
void TestHelp::helpButtons()
{
    QFETCH(DialogMaker, make);
    QFETCH(QString, page);
    QVERIFY(HasHelpPage(page));
    // The dialog has no parent, so the unique_ptr deletes it at the end of the row.
    std::unique_ptr<QWidget> dialog(make());
    dialog->show();
    QAbstractButton* help = nullptr;
    // Ampersands are removed so an accelerator label such as "&Help" matches; if several buttons
    // match, the last one found is used.
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->text().remove(QLatin1Char('&')) == QLatin1String("Help"))
            help = b;
    QVERIFY(help);
    QTest::mouseClick(help, Qt::LeftButton);
    QVERIFY(HelpViewer());
    QVERIFY(HelpViewer()->isVisible());
    QCOMPARE(HelpViewer()->CurrentKey(), page);
    QVERIFY(!HelpViewer()->HelpBrowser->toPlainText().isEmpty());
    // A title longer than three characters rules out an empty title.
    QVERIFY(HelpViewer()->HelpBrowser->documentTitle().size() > 3);
    HelpViewer()->close();
    // Only the model properties row leaves the record in edit state; cancelling it lets later rows
    // start from browse.
    if (IbMasterDM->tibModell->State() == data::DataSetState::Edit)
        IbMasterDM->tibModell->Cancel();
}

void TestHelp::f1OpensThePageOfTheWindow()
{
    // The main window is created here, after the model and connection from initTestCase exist.
    TfrmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The main window's own page key is frmMain.
    main.HelpAct->trigger();
    QCOMPARE(HelpViewer()->CurrentKey(), QStringLiteral("frmMain"));
    // The action uses the standard HelpContents sequence, which is F1 on common platforms.
    QCOMPARE(main.HelpAct->shortcut(), QKeySequence(QKeySequence::HelpContents));
    // A window without a page of its own gets the contents.
    ShowHelp(QStringLiteral("NoSuchWindow"));
    QCOMPARE(HelpViewer()->CurrentKey(), QStringLiteral("contents"));
    // F1 in a dialog.
    TFrmSubmodelPrp dialog;
    dialog.show();
    // The dialog must be the active window for the F1 key press to reach it.
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_F1);
    QCOMPARE(HelpViewer()->CurrentKey(), QStringLiteral("SubModelPropFrm"));
    // A screenshot is taken only when the variable names a folder.
    const QString folder = qEnvironmentVariable("RELVANE_SCREENSHOTS");
    if (!folder.isEmpty()) {
        HelpViewer()->ShowPage(QStringLiteral("frmMain"));
        QVERIFY(QTest::qWaitForWindowExposed(HelpViewer()));
        QVERIFY(HelpViewer()->grab().save(QDir(folder).filePath(QStringLiteral("help.png"))));
    }
    HelpViewer()->close();
}

void TestHelp::pagesLinkOnlyToPages()
{
    int pages = 0;
    // Walks every HTML page compiled into the help resource.
    QDirIterator it(QStringLiteral(":/help"), {QStringLiteral("*.html")});
    // The pattern captures an href up to a quote or '#', so page.html#part is checked as
    // page.html, and a link that is only "#part" does not match at all.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"#]+)"));
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Every page must have a title element.
        QVERIFY2(text.contains(QStringLiteral("<title>")), qPrintable(path));
        for (auto m = href.globalMatch(text); m.hasNext();) {
            const QString target = m.next().captured(1);
            // Each target is looked up relative to the help resource root, so a page may link only
            // to files there.
            QVERIFY2(QFile::exists(QStringLiteral(":/help/") + target), qPrintable(path + " -> " + target));
        }
        ++pages;
    }
    // Requiring at least 15 pages makes the check fail if the resource is missing or nearly empty.
    QVERIFY(pages >= 15);
}

int main(int argc, char** argv)
{
    // A ui::Application is built here in place of QTEST_MAIN, so the test's widgets run under the
    // program's own application type.
    ui::Application app(argc, argv);
    TestHelp test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_help.moc"
