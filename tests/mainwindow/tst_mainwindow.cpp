// The main window driven by its controls, offscreen, on real repository and target
// databases; diagram windows are recording stand-ins.
#include "../repository/Pilot.h"
#include "DemoSession.h"
#include "Shop.h"
#include "TableDesign.h"
#include "diagrams/DGOverviewFrm.h"
#include "diagrams/SubModelPropFrm.h"
#include "diagrams/TableShapes.h"
#include "schema/DataDictionary.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/IncrementalSearchEdit.h"
#include "mainwindow/Startup.h"
#include "platform/ui/Process.h"
#include "repository/AppSettings.h"
#include "repository/DemoDatabase.h"
#include "repository/MDLoginFrm.h"
#include "sqltools/FrmSqlEdit.h"
#include "repository/UndoFrm.h"
#include "sqltools/DBCodeEditor.h"
#include "tabledesign/FrmExpandMemo.h"
#include "tabledesign/DatabaseDeletions.h"
#include "tabledesign/NewRelationFrm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

using namespace testsupport;

namespace {

// Field name passed to Locate on the submodel dataset; tests use it to make a submodel the current
// row by name before pressing a grid key or a button that acts on the current row.
const QString kSubmodelName = QStringLiteral("SUBMODELLNAME");

// Answers the submodel dialog: types `name` and presses OK (then Abort when the
// dialog is still open, so a refused name cannot hang the test).
void nameSubmodel(ModalPilot& pilot, const QString& name, QStringList* typed = nullptr)
{
    // The lambda captures the name and the list pointer by value, so it stays usable after
    // nameSubmodel returns; the pilot runs it later, when the dialog whose object name matches
    // opens modally.
    pilot.on(QStringLiteral("FrmSubmodelPrp"), [name, typed](QWidget* w) {
        // The edit is looked up by its object name inside the dialog.
        auto* edit = child<widgets::DBEdit>(w, "DBEdit1");
        // keyClicks sends one key event per character, so any key filter on the edit sees each
        // one; newSubmodelFailedPost relies on this to watch a hyphen being dropped.
        QTest::keyClicks(edit, name);
        // Records the edit's text after typing, which is what the filter let through, only when
        // the caller passed a list.
        if (typed)
            *typed << edit->text();
        QTest::mouseClick(child<QPushButton>(w, "OKBtn"), Qt::LeftButton);
        // A refused name, such as an empty or duplicate one, leaves the dialog visible after OK;
        // pressing Abort closes it so the modal loop ends and the test goes on.
        if (w->isVisible())
            QTest::mouseClick(child<QPushButton>(w, "AbortBtn"), Qt::LeftButton);
        return true;
    });
}

// Counts only the sub-windows that are currently visible, so a hidden one does not add to the
// three that tileAndCascade expects before arranging.
int visibleSubWindows(QMdiArea* area)
{
    int n = 0;
    for (QMdiSubWindow* sub : area->subWindowList())
        n += sub->isVisible() ? 1 : 0;
    return n;
}

} // namespace

// Qt Test runs each private slot as one test function; a slot ending in _data supplies the rows
// for the slot of the same name. Most tests build a fresh Shop, while the globals IbMasterDM,
// RelationsDM, frmMain and FrmDGoverview are shared across tests, so a test that sets frmMain or
// FrmDGoverview resets it to null before returning.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void showsTheModel();
    void newSubmodel();
    void newSubmodelRefusesNames_data();
    void newSubmodelRefusesNames();
    void newSubmodelFailedPost();
    void deleteSubmodel();
    void openSubmodelTwiceDoesNotReload();
    void submodelWindowsOpenAtTheirSize();
    void emptySubmodelListOpensNothing();
    void openModelSavesAndClosesEveryWindow();
    void failedSaveStopsBeforeLogin();
    void cancelledLoginDisablesTheModel();
    void deleteTableInSeveralSubmodels();
    void deleteTableHiddenByTheFilter();
    void failedDropChangesNothing();
    void deleteUnknownTable();
    void deleteForeignKey();
    void filters();
    void locate();
    void newTableIsSelected_data();
    void newTableIsSelected();
    void newTableCancelled();
    void undoWindowTakesBackANewTable();
    void undoWindowEditsTheStoredTexts();
    void tileAndCascade();
    void diagramToolsReachTheActiveWindow();
    void overviewFollowsTheActiveWindow();
    void menusCarryTheTools();
    void screenshot();
    void demoOpensToTheMainWindow();
    void documentModel();
};

// Checks the state just after the model opens: tables listed by name, three submodels, the status
// bar texts, the "all tables" filter on, and which tools are enabled without a diagram window.
void TestMainWindow::showsTheModel()
{
    Shop shop;
    // Alphabetical order: CHILD, LONER, PARENT.
    QCOMPARE(shop.listedTables(), (QStringList{QStringLiteral("CHILD"), QStringLiteral("LONER"), QStringLiteral("PARENT")}));
    QCOMPARE(shop.main->SubModellGrid->model()->rowCount(), 3);
    QCOMPARE(shop.main->StatusModel->text(), QStringLiteral("Model: Shop"));
    QCOMPARE(shop.main->StatusVersion->text(), QStringLiteral("Version 0 / 0"));
    QCOMPARE(shop.main->StatusUser->text(), QStringLiteral("User: SYSDBA"));
    // endsWith because the status text carries a prefix before the target path.
    QVERIFY(shop.main->StatusDatabase->text().endsWith(shop.session.targetPath));
    QVERIFY(shop.main->CheckAll->isChecked());
    // Without an active diagram window the diagram tools are off; what is not built is off.
    QVERIFY(!shop.main->SpeedButton1->isEnabled());
    QVERIFY(!shop.main->PrintPreviewBtn->isEnabled());
    QVERIFY(shop.main->NewRelBtn->isEnabled());
    QVERIFY(shop.main->UndoButton->isEnabled());
    QVERIFY(shop.main->DeleteRelBtn->isEnabled());
    // Seven marker images are expected, and the loop requires each to be 16 by 16.
    QCOMPARE(shop.main->Images.size(), 7);
    for (const QPixmap& marker : shop.main->Images)
        QCOMPARE(marker.size(), QSize(16, 16));
}

// Pressing the button opens the submodel dialog, which the pilot answers with Orders_2.
void TestMainWindow::newSubmodel()
{
    Shop shop;
    ModalPilot pilot;
    nameSubmodel(pilot, QStringLiteral("Orders_2"));
    QTest::mouseClick(shop.main->NewSubMBtn, Qt::LeftButton);
    // Counts the new row only within the open model's id, so a row with the same name under
    // another model would not count.
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from submodell where submodellname = 'Orders_2' and "
                                           "modellid = %1").arg(shop.model)),
             1);
    // The global insert flag must be cleared again once the insert has finished.
    QVERIFY(!SubmodelInserting);
    IDiagramWindow* window = shop.main->FindDiagramWindow(QStringLiteral("Orders_2"));
    QVERIFY(window);
    QCOMPARE(window->Window()->windowTitle(), QStringLiteral("Orders_2"));
    // A new diagram is empty: nothing is loaded.
    QVERIFY(!DiagramStandIn::log.contains(QStringLiteral("Load Orders_2")));
    QVERIFY(shop.prompts.messages.isEmpty());
}

// Two refused inputs, an empty name and S2, which already exists; each row carries the exact
// message expected.
void TestMainWindow::newSubmodelRefusesNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QString() << QStringLiteral("Please enter a name for the submodel.");
    QTest::newRow("used") << QStringLiteral("S2") << QStringLiteral("The model already has a submodel named S2.");
}

void TestMainWindow::newSubmodelRefusesNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Shop shop;
    ModalPilot pilot;
    nameSubmodel(pilot, typed);
    QTest::mouseClick(shop.main->NewSubMBtn, Qt::LeftButton);
    // Exactly one message, with exactly that text.
    QCOMPARE(shop.prompts.messages, QStringList{message});
    // The repository still holds three submodel rows in total, so nothing was added.
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from submodell")), 3);
    QVERIFY(!SubmodelInserting);
    // The dataset is back in Browse, so the insert was cancelled rather than left pending.
    QCOMPARE(IbMasterDM->Submodell->State(), data::DataSetState::Browse);
    QCOMPARE(shop.main->DiagramWindows().size(), 0);
}

// The dialog's own checks pass here; the failure comes from the database when the row is posted.
void TestMainWindow::newSubmodelFailedPost()
{
    Shop shop;
    // The repository refuses this name at insert time, after the dialog's checks.
    shop.repo(QStringLiteral("CREATE EXCEPTION E_NO_SUBMODEL 'No submodel of that name';"));
    // SET TERM switches the statement terminator so the semicolons inside the trigger body do not
    // end the script statement early.
    shop.repo(QStringLiteral("SET TERM ^ ;\nCREATE TRIGGER SUBMODELL_NO FOR SUBMODELL BEFORE INSERT AS BEGIN\n"
                             "  IF (NEW.SUBMODELLNAME = 'Refused') THEN EXCEPTION E_NO_SUBMODEL;\nEND^\nSET TERM ; ^"));
    ModalPilot pilot;
    QStringList typed;
    // "Re-fused" is typed; the edit's key filter reduces it to "Refused", which then hits the
    // trigger.
    nameSubmodel(pilot, QStringLiteral("Re-fused"), &typed);
    QTest::mouseClick(shop.main->NewSubMBtn, Qt::LeftButton);
    // The key filter took the hyphen out.
    QCOMPARE(typed, QStringList{QStringLiteral("Refused")});
    QCOMPARE(shop.prompts.messages.size(), 1);
    // The message has the dialog's prefix followed by the exception text from the database.
    QVERIFY(shop.prompts.messages.first().startsWith(QStringLiteral("Could not create the submodel:")));
    QVERIFY(shop.prompts.messages.first().contains(QStringLiteral("No submodel of that name")));
    QVERIFY(!SubmodelInserting);
    QCOMPARE(IbMasterDM->Submodell->State(), data::DataSetState::Browse);
    // Still three records: the row that failed to post is not kept in the dataset.
    QCOMPARE(IbMasterDM->Submodell->RecordCount(), 3);
    QCOMPARE(shop.main->DiagramWindows().size(), 0);
}

// Opens S1, S3 and then S2, so S2's window is active, while S3 is made the current row and deleted
// from the grid's button.
void TestMainWindow::deleteSubmodel()
{
    Shop shop;
    shop.open(QStringLiteral("S1"));
    shop.open(QStringLiteral("S3"));
    DiagramStandIn* s2 = shop.open(QStringLiteral("S2"));
    QVERIFY(s2);
    // The delete button acts on the submodel dataset's current row, not on the active window, so
    // S3 is selected here.
    QVERIFY(IbMasterDM->Submodell->Locate(kSubmodelName, QStringLiteral("S3")));
    // Asked first, naming the submodel and what it draws; No keeps everything.
    const QString question = QStringLiteral("Delete the submodel S3?\n\nIts diagram draws 2 tables; the diagram and "
                                            "its layout are deleted with it. The tables stay in the database.");
    // Scripted answer for the next question; false answers No and must leave the rows, the window
    // and the record count as they were.
    shop.prompts.confirmAnswers = {false};
    QTest::mouseClick(shop.main->DeleteSubModellBtn, Qt::LeftButton);
    QCOMPARE(shop.prompts.questions, QStringList{question});
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from modellvertices where submodellname = 'S3'")), 2);
    QVERIFY(shop.main->FindDiagramWindow(QStringLiteral("S3")));
    QCOMPARE(IbMasterDM->Submodell->RecordCount(), 3);

    // This time Yes; the same question is asked a second time.
    shop.prompts.confirmAnswers = {true};
    QTest::mouseClick(shop.main->DeleteSubModellBtn, Qt::LeftButton);
    QCOMPARE(shop.prompts.questions, (QStringList{question, question}));
    // S3's rows are gone from all three repository tables.
    for (const char* table : {"SUBMODELL", "MODELLVERTICES", "MODELLEDGES"})
        QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from %1 where submodellname = 'S3'")
                                    .arg(QString::fromLatin1(table))),
                 0);
    // Another submodel's rows are untouched: S1 keeps its two vertices.
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from modellvertices where submodellname = 'S1'")), 2);
    QVERIFY(!shop.main->FindDiagramWindow(QStringLiteral("S3")));
    QVERIFY(shop.main->FindDiagramWindow(QStringLiteral("S1")));
    QCOMPARE(IbMasterDM->Submodell->RecordCount(), 2);
    // The active window's submodel is current again.
    QCOMPARE(shop.main->ActiveDiagramWindow(), static_cast<IDiagramWindow*>(s2));
    QCOMPARE(shop.currentSubmodel(), QStringLiteral("S2"));
    QVERIFY(shop.prompts.messages.isEmpty());
}

// Opens S1 and then S2, makes S1 current in the grid and opens it again with Enter; the existing
// window must be activated, not loaded a second time.
void TestMainWindow::openSubmodelTwiceDoesNotReload()
{
    Shop shop;
    DiagramStandIn* s1 = shop.open(QStringLiteral("S1"));
    QVERIFY(s1);
    // S1 draws PARENT and CHILD.
    QCOMPARE(s1->tables, (QSet<QString>{QStringLiteral("PARENT"), QStringLiteral("CHILD")}));
    shop.open(QStringLiteral("S2"));
    QCOMPARE(shop.main->ActiveDiagramWindow()->SubmodelName(), QStringLiteral("S2"));
    QVERIFY(IbMasterDM->Submodell->Locate(kSubmodelName, QStringLiteral("S1")));
    // Enter on the grid opens the current submodel (as a double-click does).
    QTest::keyClick(shop.main->SubModellGrid, Qt::Key_Return);
    // Still one "Load S1" entry, and still two windows.
    QCOMPARE(DiagramStandIn::log.count(QStringLiteral("Load S1")), 1);
    QCOMPARE(shop.main->DiagramWindows().size(), 2);
    QCOMPARE(shop.main->ActiveDiagramWindow(), static_cast<IDiagramWindow*>(s1));
    // The activation's last recorded call is UserActor on S1.
    QCOMPARE(DiagramStandIn::log.last(), QStringLiteral("UserActor S1"));
}

void TestMainWindow::submodelWindowsOpenAtTheirSize()
{
    Shop shop;
    // Opens a submodel and returns the QMdiSubWindow framing its diagram widget; qobject_cast
    // yields null if that parent is not a sub-window, which the following QVERIFY catches.
    const auto frameOf = [&](const char* submodel) {
        return qobject_cast<QMdiSubWindow*>(shop.open(QString::fromLatin1(submodel))->Window()->parentWidget());
    };
    // A first opening: the size of a new diagram window.
    QMdiSubWindow* s1 = frameOf("S1");
    QVERIFY(s1);
    // The size a new diagram window gets on its first opening.
    QCOMPARE(s1->size(), QSize(453, 364));
    QVERIFY(!s1->isMaximized());
    // While one is maximised, the next opens maximised.
    s1->showMaximized();
    QMdiSubWindow* s2 = frameOf("S2");
    QVERIFY(s2 && s2 != s1);
    QVERIFY(s2->isMaximized());
}

void TestMainWindow::emptySubmodelListOpensNothing()
{
    // Shop(false) gives a model with no submodels, which the row count of 0 confirms; neither the
    // action nor a double-click on the empty grid may open a window or load anything.
    Shop shop(false);
    QCOMPARE(shop.main->SubModellGrid->model()->rowCount(), 0);
    shop.main->OpenSubModelExecute();
    QTest::mouseDClick(shop.main->SubModellGrid->viewport(), Qt::LeftButton);
    QCOMPARE(shop.main->DiagramWindows().size(), 0);
    QVERIFY(DiagramStandIn::log.isEmpty());
}

// Opens three windows, moves the first-created one to a known place, and then reopens the model
// through the login dialog.
void TestMainWindow::openModelSavesAndClosesEveryWindow()
{
    Shop shop;
    for (const char* s : {"S1", "S2", "S3"})
        QVERIFY(shop.open(QString::fromLatin1(s)));
    const QRect place(30, 40, 420, 310);
    // CreationOrder makes first() the S1 window.
    shop.main->MdiArea()->subWindowList(QMdiArea::CreationOrder).first()->setGeometry(place);
    // The log is cleared so only the saves caused by Open Model are checked.
    DiagramStandIn::log.clear();
    ModalPilot pilot;
    // Answers the login dialog by filling in the user name and password, then pressing connect,
    // open and OK in that order.
    pilot.on(QStringLiteral("FrmLoginMD"), [](QWidget* w) {
        QTest::keyClicks(child<QLineEdit>(w, "UserNameEdit"), QStringLiteral("SYSDBA"));
        QTest::keyClicks(child<QLineEdit>(w, "PasswordEdit"), QStringLiteral("masterkey"));
        QTest::mouseClick(child<QPushButton>(w, "ConnectModellBtn"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(w, "OpenButton"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(w, "okBtn"), Qt::LeftButton);
        return true;
    });
    QTest::mouseClick(shop.main->BtnOpenModel, Qt::LeftButton);
    // The login dialog was the only modal window that appeared, and it appeared once.
    QCOMPARE(pilot.seen, QStringList{QStringLiteral("FrmLoginMD")});
    // Every open diagram was saved before the windows closed.
    for (const char* s : {"S1", "S2", "S3"})
        QVERIFY(DiagramStandIn::log.contains(QStringLiteral("Save %1").arg(QString::fromLatin1(s))));
    QCOMPARE(shop.main->DiagramWindows().size(), 0);
    QCOMPARE(shop.main->MdiArea()->subWindowList().size(), 0);
    // The model is open again, and a reopened window comes back where it was.
    QVERIFY(shop.main->ModelIsOpen());
    QCOMPARE(shop.main->OpenModellId(), shop.model);
    QVERIFY(shop.main->NewSubModell->isEnabled());
    QCOMPARE(shop.listedTables().size(), 3);
    QVERIFY(shop.open(QStringLiteral("S1")));
    // The reopened S1 window, the only one open, is back at the rectangle it had before closing.
    QCOMPARE(shop.main->MdiArea()->subWindowList().first()->geometry(), place);
    QVERIFY2(shop.prompts.messages.isEmpty(), qPrintable(shop.prompts.messages.join('\n')));
}

// S1 is made to fail its save; Open Model must stop before showing the login dialog.
void TestMainWindow::failedSaveStopsBeforeLogin()
{
    Shop shop;
    shop.open(QStringLiteral("S1"));
    shop.open(QStringLiteral("S2"));
    DiagramStandIn::failSaveOf.insert(QStringLiteral("S1"));
    ModalPilot pilot;
    QTest::mouseClick(shop.main->BtnOpenModel, Qt::LeftButton);
    // No modal window at all, so the login never appeared; both windows stay and the model stays
    // open.
    QVERIFY(pilot.seen.isEmpty());
    QCOMPARE(shop.main->DiagramWindows().size(), 2);
    QVERIFY(shop.main->ModelIsOpen());
    // Why nothing happened, and what to do.
    QCOMPARE(shop.prompts.messages.size(), 1);
    QVERIFY(shop.prompts.messages.first().startsWith(
        QStringLiteral("Open Model stopped: the diagram of submodel S1 is not saved")));
    QVERIFY(shop.prompts.messages.first().contains(QStringLiteral("Close All Diagrams")));
}

// Aborting the login dialog must leave no model open and every model-bound control disabled.
void TestMainWindow::cancelledLoginDisablesTheModel()
{
    Shop shop;
    shop.open(QStringLiteral("S1"));
    ModalPilot pilot;
    pilot.on(QStringLiteral("FrmLoginMD"), [](QWidget* w) {
        QTest::mouseClick(child<QPushButton>(w, "AbortBtn"), Qt::LeftButton);
        return true;
    });
    QTest::mouseClick(shop.main->BtnOpenModel, Qt::LeftButton);
    QCOMPARE(pilot.seen, QStringList{QStringLiteral("FrmLoginMD")});
    QVERIFY(!shop.main->ModelIsOpen());
    // -1 is the id reported when no model is open.
    QCOMPARE(shop.main->OpenModellId(), -1);
    // Each model-bound action is checked; its objectName in the failure text tells which one was
    // left enabled.
    for (QAction* a : {shop.main->NewSubModell, shop.main->OpenSubModel, shop.main->DeleteSubModel,
                       shop.main->DeleteRelationFromDataBase, shop.main->DeleteForeignKeyFromDataBase,
                       shop.main->FieldsInfoAct, shop.main->SqlEditorAct})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    for (QWidget* w : std::initializer_list<QWidget*>{shop.main->NewSubMBtn, shop.main->DeleteSubModellBtn,
                                                      shop.main->DeleteRelBtn, shop.main->SpeedButton4,
                                                      shop.main->CheckUsed})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // Open Model stays enabled so another model can still be opened.
    QVERIFY(shop.main->BtnOpenModel->isEnabled());
    QCOMPARE(shop.main->StatusModel->text(), QStringLiteral("No model open"));
    // Nothing happens through a disabled path either.
    shop.main->DeleteRelationFromDataBaseExecute();
    QCOMPARE(shop.targetCount(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'LONER'")),
             1);
}

// CHILD is drawn in S1, S2 and S3, and the first two are open; deleting it by name must clean
// every submodel and both open windows.
void TestMainWindow::deleteTableInSeveralSubmodels()
{
    Shop shop;
    DiagramStandIn* s1 = shop.open(QStringLiteral("S1"));
    DiagramStandIn* s2 = shop.open(QStringLiteral("S2"));
    QVERIFY(s1 && s2);
    // The navigator's current table is another one: the name decides.
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("LONER")));
    shop.prompts.confirmAnswers = {true};
    // Returns true when the table is dropped.
    QVERIFY(DeleteRelationFromDataBase(QStringLiteral("CHILD")));
    QVERIFY2(shop.prompts.messages.isEmpty(), qPrintable(shop.prompts.messages.join('\n')));
    // Asked first: the data goes with the table.
    QCOMPARE(shop.prompts.questions.size(), 1);
    QVERIFY2(shop.prompts.questions.first().contains(QStringLiteral("the table CHILD")),
             qPrintable(shop.prompts.questions.first()));
    QCOMPARE(shop.targetCount(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'CHILD'")), 0);
    QCOMPARE(shop.targetCount(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'LONER'")), 1);
    // Rows of every submodel, open (S1, S2) or not (S3); the reference went with its table.
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from modellvertices where relation_name = 'CHILD'")), 0);
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from modellvertices")), 3);
    // The only edges were CHILD's foreign key to PARENT, and they go with the table.
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from modelledges")), 0);
    // The open windows drop the table and its edge too, not only the repository rows.
    QCOMPARE(s1->tables, QSet<QString>{QStringLiteral("PARENT")});
    QVERIFY(s1->edges.isEmpty());
    QCOMPARE(s2->tables, QSet<QString>{QStringLiteral("LONER")});
    QVERIFY(!shop.listedTables().contains(QStringLiteral("CHILD")));
    // One change-log row is written for CHILD with action code 42.
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from modellchange where aktion = 42 and tabelle_rel = "
                                           "'CHILD'")),
             1);
    // The current submodel ends on S2, the active window's.
    QCOMPARE(shop.currentSubmodel(), QStringLiteral("S2"));
}

// With "unused" on while S2 is current, only PARENT is listed, so LONER is hidden from the
// navigator.
void TestMainWindow::deleteTableHiddenByTheFilter()
{
    Shop shop;
    shop.open(QStringLiteral("S2"));
    QTest::mouseClick(shop.main->CheckUnused, Qt::LeftButton);
    QCOMPARE(shop.listedTables(), QStringList{QStringLiteral("PARENT")});
    // LONER is not listed while "unused" is on; it is dropped all the same, by name.
    shop.prompts.confirmAnswers = {true};
    // LONER is dropped by name although it is not listed.
    QVERIFY(DeleteRelationFromDataBase(QStringLiteral("LONER")));
    QCOMPARE(shop.targetCount(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'LONER'")), 0);
    QCOMPARE(shop.targetCount(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'PARENT'")), 1);
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from modellvertices where relation_name = 'LONER'")), 0);
    // The filter is still on and still applied after the deletion, and the list is evaluated
    // again.
    QVERIFY(shop.main->CheckUnused->isChecked());
    QVERIFY(RelationsDM->Relations->Filtered());
    QCOMPARE(shop.listedTables(), QStringList{QStringLiteral("PARENT")});
}

// Deleting PARENT through the navigator fails, since CHILD's foreign key still refers to it;
// nothing may change anywhere.
void TestMainWindow::failedDropChangesNothing()
{
    Shop shop;
    DiagramStandIn* s1 = shop.open(QStringLiteral("S1"));
    DiagramStandIn::log.clear();
    // Selected in the navigator and deleted with its button: CHILD still refers to it.
    QTest::keyClicks(shop.main->LocateRelation, QStringLiteral("par"));
    QCOMPARE(shop.currentTable(), QStringLiteral("PARENT"));
    shop.prompts.confirmAnswers = {true};
    QTest::mouseClick(shop.main->DeleteRelBtn, Qt::LeftButton);
    // A single message, naming the failed statement.
    QCOMPARE(shop.prompts.messages.size(), 1);
    // Firebird's own words, naming the statement.
    QVERIFY2(shop.prompts.messages.first().startsWith(QStringLiteral("The change failed; the database is unchanged.")),
             qPrintable(shop.prompts.messages.first()));
    QVERIFY2(shop.prompts.messages.first().contains(QStringLiteral("DROP TABLE PARENT")),
             qPrintable(shop.prompts.messages.first()));
    // The table, the six vertex rows, the two edge rows and the empty change log are all as
    // before, and no Orphan call reached the open window.
    QCOMPARE(shop.targetCount(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'PARENT'")), 1);
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from modellvertices")), 6);
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from modelledges")), 2);
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from modellchange")), 0);
    QVERIFY(DiagramStandIn::log.filter(QStringLiteral("Orphan")).isEmpty());
    QCOMPARE(s1->tables.size(), 2);
    QCOMPARE(shop.currentTable(), QStringLiteral("PARENT"));
}

// Names must match exactly: lower-case "child" is not found although CHILD exists. Each failure
// returns false and adds one message.
void TestMainWindow::deleteUnknownTable()
{
    Shop shop;
    QVERIFY(!DeleteRelationFromDataBase(QStringLiteral("NOPE")));
    QVERIFY(!DeleteRelationFromDataBase(QStringLiteral("child")));
    QCOMPARE(shop.prompts.messages,
             (QStringList{QStringLiteral("Table NOPE was not found in the database."),
                          QStringLiteral("Table child was not found in the database.")}));
    QVERIFY(!DeleteForeignKeyFromDataBase(QStringLiteral("CHILD"), QStringLiteral("FK_NOPE")));
    QCOMPARE(shop.prompts.messages.last(),
             QStringLiteral("Foreign key FK_NOPE of table CHILD was not found in the database."));
    // The three user tables (system flag 0) all remain.
    QCOMPARE(shop.targetCount(QStringLiteral("select count(*) from rdb$relations where rdb$system_flag = 0")), 3);
}

// Dropping the foreign key removes its two edge rows while the six vertex rows stay, and writes
// one change-log row with action code 100 for the constraint.
void TestMainWindow::deleteForeignKey()
{
    Shop shop;
    DiagramStandIn* s1 = shop.open(QStringLiteral("S1"));
    DiagramStandIn* s2 = shop.open(QStringLiteral("S2"));
    QCOMPARE(s1->edges, QSet<QString>{QStringLiteral("FK_CHILD_PARENT")});
    QVERIFY(DeleteForeignKeyFromDataBase(QStringLiteral("CHILD"), QStringLiteral("FK_CHILD_PARENT")));
    QVERIFY2(shop.prompts.messages.isEmpty(), qPrintable(shop.prompts.messages.join('\n')));
    QCOMPARE(shop.targetCount(QStringLiteral("select count(*) from rdb$relation_constraints where "
                                             "rdb$constraint_name = 'FK_CHILD_PARENT'")),
             0);
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from modelledges")), 0);
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from modellvertices")), 6);
    QVERIFY(s1->edges.isEmpty());
    QCOMPARE(s1->tables.size(), 2);
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from modellchange where aktion = 100 and fieldrel = "
                                           "'FK_CHILD_PARENT'")),
             1);
    // Although the key was drawn in S1, S2 stays active and current.
    QCOMPARE(shop.main->ActiveDiagramWindow(), static_cast<IDiagramWindow*>(s2));
    QCOMPARE(shop.currentSubmodel(), QStringLiteral("S2"));
}

// CheckUsed and CheckUnused filter against the submodel that is current when the button is
// clicked.
void TestMainWindow::filters()
{
    Shop shop;
    QVERIFY(IbMasterDM->Submodell->Locate(kSubmodelName, QStringLiteral("S1")));
    QTest::mouseClick(shop.main->CheckUsed, Qt::LeftButton);
    // S1 uses CHILD and PARENT, so LONER is the only unused table.
    QCOMPARE(shop.listedTables(), (QStringList{QStringLiteral("CHILD"), QStringLiteral("PARENT")}));
    QTest::mouseClick(shop.main->CheckUnused, Qt::LeftButton);
    QCOMPARE(shop.listedTables(), QStringList{QStringLiteral("LONER")});
    // Another submodel counts from the next evaluation on.
    QVERIFY(IbMasterDM->Submodell->Locate(kSubmodelName, QStringLiteral("S2")));
    QTest::mouseClick(shop.main->CheckUsed, Qt::LeftButton);
    // S2 uses CHILD and LONER.
    QCOMPARE(shop.listedTables(), (QStringList{QStringLiteral("CHILD"), QStringLiteral("LONER")}));
    QTest::mouseClick(shop.main->CheckAll, Qt::LeftButton);
    QCOMPARE(shop.listedTables().size(), 3);
    // "All" removes the dataset filter entirely rather than filtering for everything.
    QVERIFY(!RelationsDM->Relations->Filtered());
    // The menu's items follow the radio buttons and switch them.
    auto* usedItem = shop.main->findChild<QAction*>(QStringLiteral("CheckUsedAct"));
    QVERIFY(usedItem);
    usedItem->trigger();
    QVERIFY(shop.main->CheckUsed->isChecked());
    QCOMPARE(shop.listedTables().size(), 2);
}

void TestMainWindow::locate()
{
    Shop shop;
    // "lo" locates LONER, which sits at row 1 of CHILD, LONER, PARENT.
    QTest::keyClicks(shop.main->LocateRelation, QStringLiteral("lo"));
    QCOMPARE(shop.currentTable(), QStringLiteral("LONER"));
    QCOMPARE(shop.main->RelationsGrid->currentIndex().row(), 1);
    // Its columns follow.
    QCOMPARE(RelationsDM->RelationFields->RecordCount(), 3);
    shop.main->LocateRelation->clear();
    // After clearing, "x" matches no table, so the current table stays LONER.
    QTest::keyClicks(shop.main->LocateRelation, QStringLiteral("x"));
    QCOMPARE(shop.currentTable(), QStringLiteral("LONER"));
    // Lower-case "s3" still finds S3 in the submodel search.
    QTest::keyClicks(shop.main->LocateSubModell, QStringLiteral("s3"));
    QCOMPARE(shop.currentSubmodel(), QStringLiteral("S3"));
}

void TestMainWindow::newTableIsSelected_data()
{
    QTest::addColumn<bool>("usedOnly");
    QTest::newRow("all tables") << false;
    // A new table is drawn nowhere yet: the list shows all tables again to select it.
    QTest::newRow("used tables") << true;
}

void TestMainWindow::newTableIsSelected()
{
    QFETCH(bool, usedOnly);
    Shop shop;
    if (usedOnly) {
        QTest::mouseClick(shop.main->CheckUsed, Qt::LeftButton);
        QCOMPARE(shop.listedTables(), (QStringList{QStringLiteral("CHILD"), QStringLiteral("PARENT")}));
    }
    ModalPilot pilot;
    // designTable answers the new-table dialogs with the name "invoice".
    designTable(pilot, QStringLiteral("invoice"));
    QTest::mouseClick(shop.main->NewRelBtn, Qt::LeftButton);
    QVERIFY2(shop.prompts.messages.isEmpty(), qPrintable(shop.prompts.messages.join(QLatin1Char('\n'))));
    // Two modal windows in turn: the new-relation dialog and then the SQL editor.
    QCOMPARE(pilot.seen, (QStringList{QStringLiteral("FrmNewRelation"), QStringLiteral("SqlEditFrm")}));
    // The table is created in upper case as INVOICE.
    QCOMPARE(shop.targetCount(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'INVOICE'")), 1);
    QCOMPARE(IbMasterDM->ModellChangen->RecordCount(), 1);
    QCOMPARE(shop.listedTables(), (QStringList{QStringLiteral("CHILD"), QStringLiteral("INVOICE"), QStringLiteral("LONER"),
                                               QStringLiteral("PARENT")}));
    QCOMPARE(shop.currentTable(), QStringLiteral("INVOICE"));
    // INVOICE sorts to row 1 of CHILD, INVOICE, LONER, PARENT.
    QCOMPARE(shop.main->RelationsGrid->currentIndex().row(), 1);
    QCOMPARE(shop.main->LocateRelation->text(), QStringLiteral("INVOICE"));
    // In the used-only row the filter has been switched back to All, since the new table is drawn
    // nowhere yet.
    QCOMPARE(shop.main->CheckAll->isChecked(), true);
    // The columns of the new table follow the grid.
    QCOMPARE(RelationsDM->RelationFields->RecordCount(), 1);
}

void TestMainWindow::newTableCancelled()
{
    Shop shop;
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("LONER")));
    ModalPilot pilot;
    // With false the run ends at the first dialog: only it appears, and the SQL editor never
    // opens.
    designTable(pilot, QStringLiteral("invoice"), false);
    QTest::mouseClick(shop.main->NewRelBtn, Qt::LeftButton);
    QCOMPARE(pilot.seen, QStringList{QStringLiteral("FrmNewRelation")});
    QVERIFY(shop.prompts.messages.isEmpty());
    QCOMPARE(shop.targetCount(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'INVOICE'")), 0);
    QCOMPARE(IbMasterDM->ModellChangen->RecordCount(), 0);
    // The navigator stays where it was.
    QCOMPARE(shop.currentTable(), QStringLiteral("LONER"));
    // The search box stays empty, unlike after a created table, where it holds the new name.
    QVERIFY(shop.main->LocateRelation->text().isEmpty());
}

void TestMainWindow::undoWindowTakesBackANewTable()
{
    Shop shop;
    {
        ModalPilot pilot;
        designTable(pilot, QStringLiteral("invoice"));
        QTest::mouseClick(shop.main->NewRelBtn, Qt::LeftButton);
    }
    QCOMPARE(shop.currentTable(), QStringLiteral("INVOICE"));
    QVERIFY(shop.main->UndoButton->isEnabled());
    ModalPilot pilot;
    QStringList listed;
    int rowsAfterUndo = -1;
    // Reads column 1 of every listed change, chooses UndoOption2 and presses Button5; the list
    // must then be empty, and BitBtn1 closes the window.
    pilot.on(QStringLiteral("UndoFormular"), [&](QWidget* w) {
        auto* undo = static_cast<TUndoFormular*>(w);
        QAbstractItemModel* m = undo->wwDBGrid1->model();
        for (int row = 0; row < m->rowCount(); ++row)
            listed << m->index(row, 1).data().toString();
        QTest::mouseClick(undo->findChild<QRadioButton*>(QStringLiteral("UndoOption2")), Qt::LeftButton);
        QTest::mouseClick(undo->Button5, Qt::LeftButton);
        rowsAfterUndo = m->rowCount();
        QTest::mouseClick(undo->BitBtn1, Qt::LeftButton);
        return true;
    });
    QTest::mouseClick(shop.main->UndoButton, Qt::LeftButton);
    QCOMPARE(pilot.seen, QStringList{QStringLiteral("UndoFormular")});
    QVERIFY2(shop.prompts.messages.isEmpty(), qPrintable(shop.prompts.messages.join(QLatin1Char('\n'))));
    // Only the INVOICE change is listed.
    QCOMPARE(listed, QStringList{QStringLiteral("INVOICE")});
    QCOMPARE(rowsAfterUndo, 0);
    QCOMPARE(shop.targetCount(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'INVOICE'")), 0);
    // The table is gone and the list is back to three tables.
    QCOMPARE(shop.listedTables(), (QStringList{QStringLiteral("CHILD"), QStringLiteral("LONER"), QStringLiteral("PARENT")}));
}

void TestMainWindow::undoWindowEditsTheStoredTexts()
{
    Shop shop;
    {
        ModalPilot pilot;
        designTable(pilot, QStringLiteral("invoice"));
        QTest::mouseClick(shop.main->NewRelBtn, Qt::LeftButton);
    }
    ModalPilot pilot;
    QStringList shown;
    // The memo handler runs twice: the first opening edits the text and saves with BitBtn1, the
    // second edits and leaves with BitBtn2.
    int memos = 0;
    int stored = -1;
    pilot.on(QStringLiteral("MemoExpandFrm"), [&](QWidget* w) {
        auto* memo = static_cast<TMemoExpandFrm*>(w);
        // Records title and text of each memo window as "TITLE=text".
        shown << memo->windowTitle() + QLatin1Char('=') + memo->DBMemo->text();
        // The undo statement is corrected and saved; the old text is only looked at.
        if (memos++ == 0) {
            memo->DBMemo->setText(QStringLiteral("drop table INVOICE"));
            QTest::mouseClick(memo->BitBtn1, Qt::LeftButton);
        } else {
            memo->DBMemo->setText(QStringLiteral("not saved"));
            QTest::mouseClick(memo->BitBtn2, Qt::LeftButton);
        }
        return true;
    });
    pilot.on(QStringLiteral("UndoFormular"), [&](QWidget* w) {
        auto* undo = static_cast<TUndoFormular*>(w);
        // Button2 opens the undo statement first and Button1 the old SQL second, matching the
        // order of the expected texts.
        QTest::mouseClick(undo->Button2, Qt::LeftButton);
        QTest::mouseClick(undo->Button1, Qt::LeftButton);
        // Checked inside the handler, after both edits and before the undo runs: one row holds the
        // saved lower-case statement and still has an empty old SQL, so the second edit was
        // discarded.
        stored = shop.repoCount(QStringLiteral(
            "select count(*) from modellchange where cast(undostatement as varchar(100)) = 'drop table INVOICE' "
            "and coalesce(cast(oldsql as varchar(100)), '') = ''"));
        QTest::mouseClick(undo->findChild<QRadioButton*>(QStringLiteral("UndoOption2")), Qt::LeftButton);
        QTest::mouseClick(undo->Button5, Qt::LeftButton);
        QTest::mouseClick(undo->BitBtn1, Qt::LeftButton);
        return true;
    });
    QVERIFY(shop.main->UndoButton->isEnabled());
    QTest::mouseClick(shop.main->UndoButton, Qt::LeftButton);
    QVERIFY2(shop.prompts.messages.isEmpty(), qPrintable(shop.prompts.messages.join(QLatin1Char('\n'))));
    // The stored undo statement was shown in upper case before the edit; the old SQL was empty.
    QCOMPARE(shown, (QStringList{QStringLiteral("UNDOSTATEMENT=DROP TABLE INVOICE"), QStringLiteral("OLDSQL=")}));
    QCOMPARE(stored, 1);
    // The undo ran the edited statement: the table is gone and no change-log row is left.
    QCOMPARE(shop.targetCount(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'INVOICE'")), 0);
    QCOMPARE(IbMasterDM->ModellChangen->RecordCount(), 0);
}

void TestMainWindow::tileAndCascade()
{
    Shop shop;
    // A fixed window size gives the arrangement a known area.
    shop.main->resize(1000, 700);
    for (const char* s : {"S1", "S2", "S3"})
        shop.open(QString::fromLatin1(s));
    QCOMPARE(visibleSubWindows(shop.main->MdiArea()), 3);
    const QRect area = shop.main->MdiArea()->viewport()->rect();
    QTest::mouseClick(shop.main->WinTile, Qt::LeftButton);
    // CreationOrder fixes subs[0..2] as S1, S2 and S3.
    QList<QMdiSubWindow*> subs = shop.main->MdiArea()->subWindowList(QMdiArea::CreationOrder);
    // After WinTile each window is full width and stacked; with an area 600 high the tops are 0,
    // 200 and 400.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(subs[i]->geometry().left(), 0);
        QCOMPARE(subs[i]->geometry().width(), area.width());
        QCOMPARE(subs[i]->geometry().top(), area.height() * i / 3);
    }
    QTest::mouseClick(shop.main->WinCascade, Qt::LeftButton);
    // After WinCascade each window is full height and side by side, with lefts at width*i/3.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(subs[i]->geometry().top(), 0);
        QCOMPARE(subs[i]->geometry().height(), area.height());
        QCOMPARE(subs[i]->geometry().left(), area.width() * i / 3);
    }
}

// S2 was opened last and is active, so every tool's call must be recorded against S2 and none
// against S1.
void TestMainWindow::diagramToolsReachTheActiveWindow()
{
    Shop shop;
    shop.open(QStringLiteral("S1"));
    shop.open(QStringLiteral("S2"));
    DiagramStandIn::log.clear();
    QTest::mouseClick(shop.main->SpeedButton1, Qt::LeftButton);
    QTest::mouseClick(shop.main->AddReferenceActorBtn, Qt::LeftButton);
    QTest::mouseClick(shop.main->SpeedButton3, Qt::LeftButton);
    QTest::mouseClick(shop.main->EditActorBtn, Qt::LeftButton);
    QTest::mouseClick(shop.main->SpeedButton6, Qt::LeftButton);
    QTest::mouseClick(shop.main->SpeedButton2, Qt::LeftButton);
    // Each button adds one entry in click order; the numbers are the modes recorded for the three
    // mode buttons.
    QCOMPARE(DiagramStandIn::log,
             (QStringList{QStringLiteral("Mode S2 2"), QStringLiteral("Mode S2 10"), QStringLiteral("Mode S2 100"),
                          QStringLiteral("EditActor S2"), QStringLiteral("Update S2"), QStringLiteral("Repaint S2")}));
    QCOMPARE(shop.main->SpeedButton2->text(), QStringLiteral("R"));
    QCOMPARE(shop.main->WinCascade->text(), QStringLiteral("Cas."));
    // With no diagram window active the tools are off and do nothing.
    shop.main->CloseAllFormsExecute();
    DiagramStandIn::log.clear();
    QVERIFY(!shop.main->SpeedButton1->isEnabled());
    shop.main->SpeedButton1Click();
    shop.main->SpeedButton6Click();
    QVERIFY(DiagramStandIn::log.isEmpty());
}

void TestMainWindow::overviewFollowsTheActiveWindow()
{
    Shop shop;
    // The global points at a local overview, so the test resets it to null before the overview is
    // destroyed at the end of the function.
    TFrmDGoverview overview(shop.main.get());
    FrmDGoverview = &overview;
    DiagramStandIn* s1 = shop.open(QStringLiteral("S1"));
    // The overview follows the opened window even while it is hidden and inactive.
    QCOMPARE(overview.Target(), static_cast<QWidget*>(s1));
    QVERIFY(!overview.IsActive());
    // ShowOverview toggles: the first click shows and activates it, the second hides and
    // deactivates it.
    QTest::mouseClick(shop.main->ShowOverview, Qt::LeftButton);
    QVERIFY(overview.isVisible());
    QVERIFY(overview.IsActive());
    DiagramStandIn* s2 = shop.open(QStringLiteral("S2"));
    // Opening S2 moves the target while the overview stays active.
    QCOMPARE(overview.Target(), static_cast<QWidget*>(s2));
    QVERIFY(overview.IsActive());
    QTest::mouseClick(shop.main->ShowOverview, Qt::LeftButton);
    QVERIFY(!overview.isVisible());
    QVERIFY(!overview.IsActive());
    FrmDGoverview = nullptr;
}

void TestMainWindow::menusCarryTheTools()
{
    Shop shop;
    QStringList titles;
    for (QAction* a : shop.main->menuBar()->actions())
        titles << a->text().remove(QLatin1Char('&'));
    QCOMPARE(titles, (QStringList{QStringLiteral("Model"), QStringLiteral("Table"), QStringLiteral("Diagram"),
                                  QStringLiteral("Tools"), QStringLiteral("Window"), QStringLiteral("Help")}));
    // Every tool-bar button's action is on a menu.
    QSet<QAction*> onMenus;
    // std::function lets the lambda call itself for nested submenus.
    std::function<void(QMenu*)> collect = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            onMenus.insert(a);
            if (a->menu())
                collect(a->menu());
        }
    };
    for (QAction* a : shop.main->menuBar()->actions())
        collect(a->menu());
    // Only buttons sitting on a tool bar with a default action are checked; a failure names the
    // button.
    for (QToolButton* b : shop.main->findChildren<QToolButton*>())
        if (b->defaultAction() && qobject_cast<QToolBar*>(b->parentWidget()))
            QVERIFY2(onMenus.contains(b->defaultAction()), qPrintable(b->objectName()));
    QCOMPARE(shop.main->OpenModellAct->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(shop.main->SaveAllForms->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // The table menu reaches the information windows of the current table.
    ModalPilot pilot;
    pilot.on(QStringLiteral("FrmInfoFrKey"), [](QWidget* w) {
        QTest::mouseClick(child<QPushButton>(w, "CloseBtn"), Qt::LeftButton);
        return true;
    });
    // With CHILD current, the foreign-key info item opens its window, which the handler closes.
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("CHILD")));
    shop.main->ForeignKeyInfoAct->trigger();
    QCOMPARE(pilot.seen, QStringList{QStringLiteral("FrmInfoFrKey")});
    // Tools: the SQL editor opens on an empty script.
    QString script = QStringLiteral("?");
    pilot.on(QStringLiteral("SqlEditFrm"), [&script](QWidget* w) {
        script = static_cast<TSqlEditFrm*>(w)->Lines().join(QString());
        QTest::mouseClick(child<QPushButton>(w, "BitBtn2"), Qt::LeftButton);
        return true;
    });
    shop.main->SqlEditorAct->trigger();
    QCOMPARE(pilot.seen.last(), QStringLiteral("SqlEditFrm"));
    QVERIFY(script.isEmpty());
    // Tools: Compare Schemas opens the compare window on the target.
    QVERIFY(shop.main->findChild<QMenu*>(QStringLiteral("ToolsMenu"))->actions().contains(shop.main->CompareSchemasAct));
    QString newSide;
    pilot.on(QStringLiteral("CompareFrm"), [&newSide](QWidget* w) {
        newSide = child<QLineEdit>(w, "NewSide")->text();
        QTest::mouseClick(child<QPushButton>(w, "CloseBtn"), Qt::LeftButton);
        return true;
    });
    shop.main->CompareSchemasAct->trigger();
    QCOMPARE(pilot.seen.last(), QStringLiteral("CompareFrm"));
    // The compare window's new side shows the default database's name.
    QCOMPARE(newSide, IbMasterDM->DefaultDatabase->databaseName());
}

void TestMainWindow::screenshot()
{
    // The scene is built before the environment variable is read, so the setup is exercised even
    // when the test is skipped.
    Shop shop;
    shop.main->resize(1180, 760);
    shop.open(QStringLiteral("S1"));
    shop.open(QStringLiteral("S2"));
    QTest::keyClicks(shop.main->LocateRelation, QStringLiteral("ch"));
    QVERIFY(QTest::qWaitForWindowExposed(shop.main.get()));
    // Pending paint events run before grab renders the window into a pixmap.
    QCoreApplication::processEvents();
    const QString folder = qEnvironmentVariable("RELVANE_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("RELVANE_SCREENSHOTS names no folder");
    QVERIFY(shop.main->grab().save(QDir(folder).filePath(QStringLiteral("main-window.png"))));
}

void TestMainWindow::demoOpensToTheMainWindow()
{
    // Messages are collected by the local prompts object, and the demo session takes the place of
    // Shop.
    ui::ScriptedPrompts prompts;
    DemoSession demo;
    {
        ModalPilot pilot;
        // DemoSession::LogIn answers the login dialog.
        pilot.on(QStringLiteral("FrmLoginMD"), DemoSession::LogIn);
        TfrmMain main;
        // frmMain points at the local window and is reset to null before the block ends and the
        // window is destroyed.
        frmMain = &main;
        // The login has to succeed first; ModelOpened then fills the main window.
        QVERIFY(ShowModelLogin());
        main.ModelOpened();
        main.resize(1180, 760);
        main.show();
        QStringList tables;
        for (int row = 0; row < main.RelationsGrid->model()->rowCount(); ++row)
            tables << main.RelationsGrid->model()->index(row, 0).data().toString();
        QVERIFY(tables.contains(QStringLiteral("ORDER_LINE")));
        QVERIFY(tables.contains(QStringLiteral("CUSTOMER")));
        QCOMPARE(tables.size(), 13); // twelve tables and the view
        QCOMPARE(main.SubModellGrid->model()->rowCount(), 2);
        QCOMPARE(main.StatusModel->text(), QStringLiteral("Model: Demo"));
        QCOMPARE(main.windowTitle(), QStringLiteral("Relvane - Demo"));
        QTest::keyClicks(main.LocateRelation, QStringLiteral("ord"));
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCoreApplication::processEvents();
        const QString shots = qEnvironmentVariable("RELVANE_SCREENSHOTS");
        // The pictures are taken only when the variable names a folder; the checks before and
        // after run either way.
        if (!shots.isEmpty()) {
            QVERIFY(main.grab().save(QDir(shots).filePath(QStringLiteral("main-window-demo.png"))));
            // The table menu open over the window.
            QMenu* table = main.findChild<QMenu*>(QStringLiteral("TableMenu"));
            // Pops the table menu just below the menu bar so it is captured over the window, then
            // hides it.
            table->popup(main.mapToGlobal(QPoint(60, main.menuBar()->height())));
            QVERIFY(QTest::qWaitForWindowExposed(table));
            QVERIFY(table->grab().save(QDir(shots).filePath(QStringLiteral("main-window-table-menu.png"))));
            table->hide();
        }
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join('\n')));
        frmMain = nullptr;
    }
}

// Tools > Document Model on the demo: the site with both submodels' diagrams, every
// table box a link; a folder of the user's is refused and left as it was.
void TestMainWindow::documentModel()
{
    // Same demo login as above, without an inner block; frmMain is reset at the end.
    ui::ScriptedPrompts prompts;
    DemoSession demo;
    ModalPilot pilot;
    pilot.on(QStringLiteral("FrmLoginMD"), DemoSession::LogIn);
    TfrmMain main;
    frmMain = &main;
    QVERIFY(ShowModelLogin());
    main.ModelOpened();
    QMenu* tools = main.findChild<QMenu*>(QStringLiteral("ToolsMenu"));
    QVERIFY(tools && tools->actions().contains(main.DocumentModelAct));
    QVERIFY(main.DocumentModelAct->isEnabled());
    // Shapes and the style library are set up before DocumentModel draws the diagrams, and the
    // library is destroyed at the end.
    RegisterTableShapes();
    CreateTableStyleLibrary(KeyMarkerImages());

    const QString site = demo.folder.file(QStringLiteral("dictionary"));
    QString report;
    // DocumentModel returns true on success and writes a report, which is printed if a check
    // fails.
    QVERIFY2(main.DocumentModel(site, report), qPrintable(report));
    QVERIFY2(report.contains(QDir(site).absolutePath()), qPrintable(report));
    const QDir dir(site);
    QVERIFY(dir.exists(QStringLiteral("index.html")));
    QVERIFY(dir.exists(QStringLiteral("checks.html")));
    QVERIFY(dir.exists(QStringLiteral("table-ORDERS.html")));
    // Each demo submodel's diagram page must link every one of its tables to that table's page.
    for (const repository::DemoSubmodel& submodel : repository::DemoSubmodels()) {
        QFile page(dir.filePath(ddl::DiagramPageName(submodel.name)));
        QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
        const QString html = QString::fromUtf8(page.readAll());
        for (const QString& table : submodel.tables)
            QVERIFY2(html.contains(QStringLiteral("<a href=\"table-%1.html\"").arg(table)), qPrintable(table));
    }

    // A folder already holding a user's file must be refused and keep only that file.
    const QString mine = demo.folder.file(QStringLiteral("mine"));
    QVERIFY(QDir().mkpath(mine));
    QFile note(mine + QStringLiteral("/note.txt"));
    QVERIFY(note.open(QIODevice::WriteOnly));
    note.close();
    QVERIFY(!main.DocumentModel(mine, report));
    QVERIFY2(report.contains(QLatin1String("not a data dictionary")), qPrintable(report));
    // Hidden is included so a hidden file written by the refused run would also be noticed.
    QCOMPARE(QDir(mine).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("note.txt")});
    DestroyTableStyleLibrary();
    frmMain = nullptr;
}

int main(int argc, char** argv)
{
    // ui::Application is built before any widget, and qExec runs every test slot in declaration
    // order.
    ui::Application app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
