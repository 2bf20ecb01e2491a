// The model properties, user administration and server options dialogs on a real
// repository and target database.
#include "Pilot.h"
#include "Session.h"
#include "mainwindow/Startup.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/ButtonEdit.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DBRadioGroup.h"
#include "repository/DMIbMaster.h"
#include "repository/FrmModSrvOptions.h"
#include "repository/MDLoginFrm.h"
#include "repository/MDPropFrm.h"
#include "repository/UserAdminFrm.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace testsupport;
using NavButton = widgets::DBNavigator::Button;

namespace {

const char* kTarget = "CREATE TABLE T1 (ID INTEGER);";

// On the indicator: a radio button takes clicks on its indicator and text only.
void clickRadio(QAbstractButton* radio)
{
    // QTest::mouseClick defaults to the widget's centre, which on a wide radio button can lie in
    // the empty area past the text; 6 pixels in from the left edge, at half the height, lands on
    // the indicator.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

// What a user does in the file dialog: types the full name and presses Enter.
void typeFileName(QFileDialog* dialog, const QString& name)
{
    // "fileNameEdit" is the object name of the name field in Qt's widget-based file dialog, which
    // exists here because main turns native dialogs off. QVERIFY only returns from this helper, so
    // the calling test goes on after a failure here.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(name);
    // Return accepts the dialog the same way the Open or Save button would, with the typed name as
    // the selection.
    QTest::keyClick(edit, Qt::Key_Return);
}

// Reads the current row of tibModell as text, so integer fields come back as strings; IBPROTOCOL
// set to 0 reads back as "0".
QString field(const char* name) { return IbMasterDM->tibModell->FieldByName(QString::fromLatin1(name))->AsString(); }

void setField(const char* name, const QVariant& value)
{
    // Writes go into the current row, which editModel has put into edit state; the dialogs'
    // data-aware controls show these values when they open.
    IbMasterDM->tibModell->FieldByName(QString::fromLatin1(name))->setAsVariant(value);
}

// A session with one model whose row is in edit state, as the login leaves it
// before it opens the properties.
void editModel(Session& s, int rights)
{
    // The model is created for user ADMIN with the given rights, and the globals below are set to
    // match, so the dialogs see the same user and rights as the row.
    s.addModel(QStringLiteral("Sales"), QStringLiteral("ADMIN"), rights);
    CurrentUser = QStringLiteral("ADMIN");
    CurrentRights = rights;
    LoginPassword = QStringLiteral("pw");
    // Edit comes last, after the model and the globals exist, so the row the dialogs bind to is
    // already in edit state.
    IbMasterDM->tibModell->Edit();
}

} // namespace

class TestModelProps : public QObject {
    Q_OBJECT
private slots:
    void init();
    void okClosesOnlyAfterATestConnection_data();
    void okClosesOnlyAfterATestConnection();
    void locationButtonFillsTheBackupPath_data();
    void locationButtonFillsTheBackupPath();
    void backupPathButtonTakesTheNameAsChosen();
    void newDatabaseCreatesTheTarget();
    void userAdministrationFollowsTheRights_data();
    void userAdministrationFollowsTheRights();
    void administratorAddsAUser();
    void serverOptions_data();
    void serverOptions();
};

void TestModelProps::init()
{
    // Runs before every test function and every data row. The OK tests expect PropCanClose to stay
    // false until a test connection succeeds, so a value left over from an earlier row would make
    // that check meaningless.
    PropCanClose = false;
}

void TestModelProps::okClosesOnlyAfterATestConnection_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("protocol");
    // First row: a database file in the session folder that was never created, with no server and
    // protocol 0. Second row: no path change, and a server on a local port that nothing answers,
    // with protocol 3.
    QTest::newRow("missing database file") << "missing.gdb" << "" << 0;
    QTest::newRow("server that does not answer") << "" << "127.0.0.1/1" << 3;
}

void TestModelProps::okClosesOnlyAfterATestConnection()
{
    QFETCH(QString, path);
    QFETCH(QString, server);
    QFETCH(int, protocol);
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    editModel(s, 10);
    // An empty path leaves DBPATH as addModel set it.
    if (!path.isEmpty())
        setField("DBPATH", s.folder.file(path));
    setField("SERVER", server);
    setField("IBPROTOCOL", protocol);

    TModellPropFrm dialog(nullptr, false);
    dialog.show();
    // A failed test connection keeps the dialog open, keeps PropCanClose false, shows no message
    // and leaves DefaultDatabase disconnected.
    QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QVERIFY(!PropCanClose);
    QVERIFY(prompts.messages.isEmpty()); // silently
    QVERIFY(!IbMasterDM->DefaultDatabase->connected());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible()); // nor does it close any other way

    // Corrected through the controls: closes with OK.
    dialog.AutoDBBtnEdit1->selectAll();
    // Typing into the edit, deleting the server text and clicking protocol button 0 go straight
    // into the row, as the two field checks confirm. The dialog reads its values from the row, not
    // from the controls alone.
    QTest::keyClicks(dialog.AutoDBBtnEdit1, s.targetPath);
    dialog.DBEdit2->selectAll();
    QTest::keyClick(dialog.DBEdit2, Qt::Key_Delete);
    clickRadio(dialog.DBRadioGroup1->button(0));
    QCOMPARE(field("DBPATH"), s.targetPath);
    QCOMPARE(field("IBPROTOCOL"), QStringLiteral("0"));
    // Now the test connection reaches the session's target, so OK accepts, sets PropCanClose and
    // disconnects again, leaving the user name ADMIN in the connection parameters.
    QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(PropCanClose);
    QVERIFY(!IbMasterDM->DefaultDatabase->connected());
    QCOMPARE(IbMasterDM->DefaultDatabase->param(fb::Connection::UserNameParam), QStringLiteral("ADMIN"));
}

void TestModelProps::locationButtonFillsTheBackupPath_data()
{
    QTest::addColumn<bool>("choose");
    // An empty dbPath is written to DBPATH as it stands; the row stays empty unless the file
    // dialog picks a database.
    QTest::addColumn<QString>("dbPath");      // "" = the session's target
    QTest::addColumn<QString>("savePath");    // before
    QTest::addColumn<QString>("expected");    // "" = the target's folder + "/Backup/"
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("answer");
    // Row one picks Chosen.gdb; the backup path becomes its folder followed by "/Backup/", the
    // question is answered yes and the directory is created. Row two cancels with /Sales.gdb: the
    // folder "/" plus "/Backup/" gives "//Backup/", answered no. Row three keeps an existing
    // "/keep/" and asks nothing.
    QTest::newRow("database chosen, directory created") << true << "/nowhere/Old.gdb" << "" << "" << true << true;
    QTest::newRow("dialog cancelled, database in the root") << false << "/Sales.gdb" << "" << "//Backup/" << true << false;
    QTest::newRow("backup path already set") << false << "/data/Sales.gdb" << "/keep/" << "/keep/" << false << false;
}

void TestModelProps::locationButtonFillsTheBackupPath()
{
    QFETCH(bool, choose);
    QFETCH(QString, dbPath);
    QFETCH(QString, savePath);
    QFETCH(QString, expected);
    QFETCH(bool, asked);
    QFETCH(bool, answer);
    ui::ScriptedPrompts prompts;
    // The only confirm answer, for the create-directory question; rows that are not asked never
    // use it.
    prompts.confirmAnswers = {answer};
    Session s(QString::fromLatin1(kTarget), false);
    editModel(s, 10);
    setField("DBPATH", dbPath);
    setField("SAVEPATH", savePath);
    // The dialog offers *.gdb files.
    const QString chosen = s.folder.file(QStringLiteral("Chosen.gdb"));
    // A real database file, so the file dialog's *.gdb filter lists it and the name typed below
    // names an existing file.
    CreateDatabase(chosen);
    if (expected.isEmpty())
        expected = s.folder.path() + QStringLiteral("/Backup/");

    TModellPropFrm dialog(nullptr, false);
    dialog.show();
    ModalPilot pilot;
    // The handler runs when a window named Opendb appears, and pilot.seen records each name it
    // handled. The check below expects exactly one file dialog.
    pilot.on(QStringLiteral("Opendb"), [&](QWidget* w) {
        auto* files = qobject_cast<QFileDialog*>(w);
        if (choose) {
            typeFileName(files, chosen);
        } else {
            files->reject();
        }
        return true;
    });
    // Clicking the button part of the ButtonEdit opens the file dialog modally. The click returns
    // only after the pilot has accepted or rejected it, so the checks below see the result.
    QTest::mouseClick(dialog.AutoDBBtnEdit1->button(), Qt::LeftButton);
    QCOMPARE(pilot.seen, QStringList{"Opendb"});
    // A cancelled dialog leaves DBPATH as it was.
    QCOMPARE(field("DBPATH"), choose ? chosen : dbPath);
    QCOMPARE(field("SAVEPATH"), expected);
    // The second ButtonEdit shows SAVEPATH, so it must match the field, not just the expected
    // text.
    QCOMPARE(dialog.AutoDBBtnEdit2->text(), expected);
    QCOMPARE(prompts.questions,
             asked ? QStringList{QStringLiteral("Backup directory does not exists. Create ?")} : QStringList{});
    // A yes answer creates the directory and a no leaves it missing. The "/keep/" row also expects
    // no directory there.
    QCOMPARE(QFileInfo(expected).isDir(), answer);
}

void TestModelProps::backupPathButtonTakesTheNameAsChosen()
{
    ui::ScriptedPrompts prompts;
    prompts.confirmAnswers = {true};
    Session s(QString::fromLatin1(kTarget), false);
    editModel(s, 10);
    // "saves.d" does not exist yet. The save dialog must store it exactly as typed, with no
    // extension added, and the one confirm (answered yes) creates it as a directory.
    const QString chosen = s.folder.file(QStringLiteral("saves.d"));
    TModellPropFrm dialog(nullptr, false);
    dialog.show();
    ModalPilot pilot;
    pilot.on(QStringLiteral("SaveBkp"), [&](QWidget* w) {
        auto* files = qobject_cast<QFileDialog*>(w);
        typeFileName(files, chosen);
        return true;
    });
    QTest::mouseClick(dialog.AutoDBBtnEdit2->button(), Qt::LeftButton);
    QCOMPARE(field("SAVEPATH"), chosen);
    QCOMPARE(prompts.questions.size(), 1);
    QVERIFY(QFileInfo(chosen).isDir());
}

void TestModelProps::newDatabaseCreatesTheTarget()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    editModel(s, 10);
    // fresh.gdb does not exist until the button creates it at the path in DBPATH.
    const QString fresh = s.folder.file(QStringLiteral("fresh.gdb"));
    setField("DBPATH", fresh);
    TModellPropFrm dialog(nullptr, false);
    dialog.show();
    QTest::mouseClick(dialog.NewDatabaseBtn, Qt::LeftButton);
    QVERIFY(prompts.messages.isEmpty());
    QVERIFY(QFileInfo::exists(fresh));
    QVERIFY(!IbMasterDM->DefaultDatabase->connected());
    // RDB$DATABASE holds exactly one row in every Firebird database, so a count of 1 shows the new
    // file opens as a database.
    QCOMPARE(CountIn(fresh, QStringLiteral("select count(*) from rdb$database")), 1);
    // An existing file is not overwritten; the error is shown.
    QTest::mouseClick(dialog.NewDatabaseBtn, Qt::LeftButton);
    QCOMPARE(prompts.messages.size(), 1);
    // The test connection now finds it.
    QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestModelProps::userAdministrationFollowsTheRights_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<int>("buttons");
    // Rights 7 and 4 both show five navigator buttons: First, Prior, Next, Last and Refresh.
    // Rights 10 shows ten, including Insert and Post.
    QTest::newRow("normal") << 7 << 5;
    QTest::newRow("read only") << 4 << 5;
    QTest::newRow("admin") << 10 << 10;
}

void TestModelProps::userAdministrationFollowsTheRights()
{
    QFETCH(int, rights);
    QFETCH(int, buttons);
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    editModel(s, rights);
    TFrmUserAdmin dialog;
    dialog.show();
    // In the dialog's checks, only rights 10 counts as administrator.
    const bool admin = rights == 10;
    QCOMPARE(dialog.MdAdminCheck->isEnabled(), admin);
    QCOMPARE(dialog.DBEdit1->isReadOnly(), !admin);
    QCOMPARE(dialog.DBEdit2->isReadOnly(), !admin);
    int shown = 0;
    // isVisible is true only for a shown widget, which is why dialog.show() comes before the
    // count.
    for (QToolButton* b : dialog.UsrNav->findChildren<QToolButton*>())
        shown += b->isVisible() ? 1 : 0;
    QCOMPARE(shown, buttons);
    for (NavButton b : {NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last, NavButton::Refresh})
        QVERIFY(dialog.UsrNav->button(b)->isVisible());
    QCOMPARE(dialog.UsrNav->button(NavButton::Insert)->isVisible(), admin);
    QCOMPARE(dialog.UsrNav->button(NavButton::Post)->isVisible(), admin);
    // The grid and the rights group show the model's user.
    QCOMPARE(dialog.wwDBGrid1->model()->index(0, 0).data().toString(), QStringLiteral("ADMIN"));
    // The rights group maps rights 10 to item 0, 7 to item 1 and 4 to item 2.
    QCOMPARE(dialog.MdAdminCheck->itemIndex(), rights == 10 ? 0 : rights == 7 ? 1 : 2);
}

void TestModelProps::administratorAddsAUser()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    editModel(s, 10);
    // Unlike the other tests, the model row leaves edit state before the user dialog opens. The id
    // read next is used in the count query.
    IbMasterDM->tibModell->Cancel();
    const int id = IbMasterDM->tibModell->FieldByName(QStringLiteral("MODELLID"))->AsInteger();
    TFrmUserAdmin dialog;
    dialog.show();
    QTest::mouseClick(dialog.UsrNav->button(NavButton::Insert), Qt::LeftButton);
    QTest::keyClicks(dialog.DBEdit1, QStringLiteral("GUEST"));
    QTest::keyClicks(dialog.DBEdit2, QStringLiteral("VIEWER"));
    // Item 2 of the rights group is stored as adminr 4, which the query below checks.
    clickRadio(dialog.MdAdminCheck->button(2));
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton); // OK keeps the typed row
    QVERIFY(!dialog.isVisible());
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join('\n')));
    // The count runs against the repository file itself, so it proves the new user row was
    // committed and not just held in the dataset.
    QCOMPARE(CountIn(s.repositoryPath, QStringLiteral("select count(*) from modelluser where modellid = %1 and "
                                                      "usrname = 'GUEST' and rolestring = 'VIEWER' and adminr = 4")
                                           .arg(id)),
             1);
}

void TestModelProps::serverOptions_data()
{
    QTest::addColumn<QString>("server");     // of the connection before
    // Row one keeps "Modell.gdb" and types a server that is dropped. Row two starts from
    // "oldhost:/srv/Modell.gdb" and replaces the server. Row three types a new file path with
    // protocol 0.
    QTest::addColumn<QString>("path");       // typed into MPathEdit, "" keeps it
    QTest::addColumn<QString>("typedServer");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("expectedServer");
    QTest::addColumn<QString>("expectedPath");
    QTest::newRow("no server: a typed one is not taken over") << "" << "" << "dbhost" << 3 << "" << "Modell.gdb";
    QTest::newRow("a server is replaced") << "oldhost" << "" << "newhost" << 3 << "newhost" << "/srv/Modell.gdb";
    QTest::newRow("another repository file") << "" << "/data/Other.gdb" << "" << 0 << "" << "/data/Other.gdb";
}

void TestModelProps::serverOptions()
{
    QFETCH(QString, server);
    QFETCH(QString, path);
    QFETCH(QString, typedServer);
    QFETCH(int, protocol);
    QFETCH(QString, expectedServer);
    QFETCH(QString, expectedPath);
    // The data modules are built here directly rather than through a Session, and torn down at the
    // end.
    CreateDataModules();
    fb::Connection* repository = IbMasterDM->IBModellConnection;
    if (server.isEmpty()) {
        repository->setDatabaseName(QStringLiteral("Modell.gdb"));
    } else {
        // The server-qualified name takes the form server:path; the dialog shows the server part
        // in ServerEdit and selects protocol 3.
        repository->setDatabaseName(server + QStringLiteral(":/srv/Modell.gdb"));
    }
    {
        // The dialog lives only inside this block, so the checks below see the connection after
        // the dialog is gone.
        TModSrvOptionsFrm dialog;
        dialog.show();
        QCOMPARE(dialog.MPathEdit->text(), repository->databaseName());
        QCOMPARE(dialog.ServerEdit->text(), server);
        QCOMPARE(dialog.ProtRadioItems->checkedId(), server.isEmpty() ? 0 : 3);
        if (!path.isEmpty()) {
            dialog.MPathEdit->selectAll();
            QTest::keyClicks(dialog.MPathEdit, path);
        }
        dialog.ServerEdit->selectAll();
        QTest::keyClicks(dialog.ServerEdit, typedServer);
        clickRadio(dialog.ProtRadioItems->button(protocol));
        QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    // Without a server before, a typed server does not end up in the connection, and the path
    // keeps its plain form "Modell.gdb".
    QCOMPARE(repository->param(fb::Connection::ServerParam), expectedServer);
    QCOMPARE(repository->param(fb::Connection::PathParam), expectedPath);
    QCOMPARE(static_cast<int>(repository->protocol()), protocol);
    DestroyDataModules();
}

int main(int argc, char** argv)
{
    // File dialogs the test can reach as widgets.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // The application object must exist before any widget or test object is created.
    ui::Application app(argc, argv);
    TestModelProps test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_modelprops.moc"
