// The road a designer takes, by mouse and by control names, on a fresh demo: log in,
// create and open a submodel, bring two tables in, draw a reference, design the
// foreign key in its dialog; the key is in the target, its edge row and its protocol
// row are stored; undo it from the undo window, and Update takes the edge away.
#include "../repository/Pilot.h"
#include "DemoSession.h"
#include "DiagramMouse.h"
#include "Controls.h"
#include "Session.h"
#include "TestSupport.h"

#include "catalogue/DMRelations.h"
#include "diagrams/DGOverviewFrm.h"
#include "diagrams/DiagramFrm.h"
#include "diagrams/TableShapes.h"
#include "mainwindow/Main.h"
#include "mainwindow/Startup.h"
#include "platform/diagram/DiagramActors.h"
#include "platform/diagram/DiagramBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Process.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "repository/AppSettings.h"
#include "repository/DMIbMaster.h"
#include "repository/DemoDatabase.h"
#include "repository/MDLoginFrm.h"
#include "tabledesign/SchemaActions.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace testsupport;

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void drawAReferenceAndUndoIt_data();
    void drawAReferenceAndUndoIt();
};

// Runs once before the data rows: table shapes are registered and the style library is built with
// the key marker pictures before the diagram windows and schema actions are installed, so every
// row starts with the same shapes and library.
void TestEndToEnd::initTestCase()
{
    RegisterTableShapes();
    CreateTableStyleLibrary(KeyMarkerImages());
    InstallDiagramWindows();
    InstallDiagramSchemaActions();
}

// Pairs with CreateTableStyleLibrary in initTestCase, so the library lives for exactly the length
// of the test run.
void TestEndToEnd::cleanupTestCase() { DestroyTableStyleLibrary(); }

namespace {

// Each value names one data row; the rows store it as int because QFETCH reads the column back as
// int.
enum Outcome { Created, Cancelled, Refused };

} // namespace

void TestEndToEnd::drawAReferenceAndUndoIt_data()
{
    QTest::addColumn<int>("outcome");
    QTest::newRow("created, then undone") << int(Created);
    QTest::newRow("dialog cancelled") << int(Cancelled);
    // A key name that the target already has: Firebird refuses it.
    QTest::newRow("refused by Firebird") << int(Refused);
}

// One pass of the designer's road per row. All dialogs are answered by the pilot handlers set up
// first; the checks then count rows in the target and the repository through the lambdas below.
void TestEndToEnd::drawAReferenceAndUndoIt()
{
    QFETCH(int, outcome);
    // Messages go into prompts.messages instead of a window, and the checks read that list to tell
    // whether an error was reported.
    ui::ScriptedPrompts prompts;
    // A fresh demo per row, so counts from one outcome cannot leak into the next; both paths are
    // kept for the CountIn queries.
    DemoSession demo;
    const QString target = demo.targetPath();
    const QString repository = demo.repositoryPath();
    {
        // Handlers are keyed by the dialog's object name, and each one drives its dialog to a
        // close. The pilot lives only inside this block.
        ModalPilot pilot;
        pilot.on(QStringLiteral("FrmLoginMD"), DemoSession::LogIn);
        // "Road" is the submodel name that FindDiagramWindow and the edge-row query look up later.
        pilot.on(QStringLiteral("FrmSubmodelPrp"), [](QWidget* w) {
            QTest::keyClicks(child<QLineEdit>(w, "DBEdit1"), QStringLiteral("Road"));
            QTest::mouseClick(child<QPushButton>(w, "OKBtn"), Qt::LeftButton);
            return true;
        });
        // Gets the name field's text each time the key dialog opens; the check after the drag
        // proves it opened exactly once with the proposed name.
        QStringList keyDialog;
        pilot.on(QStringLiteral("FrmForeignKeyRelation"), [&](QWidget* d) {
            keyDialog << Find<QLineEdit>(d, "DBEdit1")->text();
            if (outcome == Cancelled) {
                QTest::mouseClick(child<QPushButton>(d, "BitBtn2"), Qt::LeftButton);
                return true;
            }
            // Insert adds a pair row, then column 0 gets ID and column 1 gets MANAGER_ID, picked
            // from the cell combo boxes.
            auto* pairs = Find<widgets::DBGrid>(d, "wwDBGrid1");
            pairs->setFocus();
            QTest::keyClick(pairs, Qt::Key_Insert);
            Pick(OpenCell<QComboBox>(pairs, 0, 0), QStringLiteral("ID"));
            Pick(OpenCell<QComboBox>(pairs, 0, 1), QStringLiteral("MANAGER_ID"));
            // selectAll comes before typing, so the proposed name is replaced rather than
            // extended.
            if (outcome == Refused) {
                auto* name = Find<QLineEdit>(d, "DBEdit1");
                name->setFocus();
                name->selectAll();
                QTest::keyClicks(name, QStringLiteral("FK_STOCK_PRODUCT"));
            }
            QTest::mouseClick(child<QPushButton>(d, "BitBtn1"), Qt::LeftButton);
            return true;
        });
        pilot.on(QStringLiteral("UndoFormular"), [](QWidget* u) {
            QTest::mouseClick(child<QAbstractButton>(u, "UndoOption2"), Qt::LeftButton); // "Undo current"
            QTest::mouseClick(child<QPushButton>(u, "Button5"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(u, "BitBtn1"), Qt::LeftButton);
            return true;
        });

        // main and overview are stack objects; the global pointers are set to them here and
        // cleared at the end of the block, before they are destroyed.
        TfrmMain main;
        frmMain = &main;
        TFrmDGoverview overview(&main);
        FrmDGoverview = &overview;
        QVERIFY(ShowModelLogin());
        main.ModelOpened();
        main.resize(1280, 860);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        // A new submodel, and its window.
        QTest::mouseClick(main.NewSubMBtn, Qt::LeftButton);
        // A window that is not a TFrmDiagram gives null, and the QVERIFY ends the row.
        auto* w = dynamic_cast<TFrmDiagram*>(main.FindDiagramWindow(QStringLiteral("Road")));
        QVERIFY(w);
        w->parentWidget()->showMaximized();
        // A fixed scale of 100 and processed events, so that the drops and the drag below work on
        // a laid-out window.
        w->DiagramBox->setScale(100);
        QCoreApplication::processEvents();

        // Two tables from the navigator, while it stands on a third.
        QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("COUNTRY")));
        w->DiagramBoxDragDrop(main.RelationsGrid, {150, 120}, QStringLiteral("WAREHOUSE"));
        w->DiagramBoxDragDrop(main.RelationsGrid, {450, 380}, QStringLiteral("EMPLOYEE"));
        QCOMPARE(w->DiagramBox->Vertices().size(), 2);

        // The reference tool, then from the child's box to the parent's.
        QTest::mouseClick(main.AddReferenceActorBtn, Qt::LeftButton);
        // The reference button must have switched the box to its add-edge actor, or the drag would
        // not create an edge.
        QCOMPARE(w->DiagramBox->Actor(), w->DCAddEdgeActor);
        DragFromTo(w, QStringLiteral("EMPLOYEE"), QStringLiteral("WAREHOUSE"));
        QCOMPARE(keyDialog, QStringList{QStringLiteral("EMPLOYEE_REF_WAREHOUSE")});

        // The refused row submitted a different name, so keys() must look for that one to prove it
        // was not created.
        const QString keyName = outcome == Refused ? QStringLiteral("FK_STOCK_PRODUCT") : QStringLiteral("EMPLOYEE_REF_WAREHOUSE");
        // The lambdas run their queries again on each call, so every check sees the rows as they
        // are at that step.
        auto keys = [&] {
            return CountIn(target, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = "
                                                  "'EMPLOYEE' AND RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' AND "
                                                  "RDB$CONSTRAINT_NAME = '%1'")
                                      .arg(keyName));
        };
        auto edgeRows = [&] {
            return CountIn(repository, QStringLiteral("SELECT COUNT(*) FROM MODELLEDGES WHERE SUBMODELLNAME = 'Road'"));
        };
        auto protocolRows = [&] {
            return CountIn(repository, QStringLiteral("SELECT COUNT(*) FROM MODELLCHANGE WHERE AKTION = 120"));
        };

        // Cancelled and refused both leave no key, no edge row, no protocol row and no drawn edge;
        // only the refused row shows a message, and it must name the key.
        if (outcome != Created) {
            QCOMPARE(keys(), 0);
            QCOMPARE(edgeRows(), 0);
            QCOMPARE(protocolRows(), 0);
            QCOMPARE(w->DiagramBox->Edges().size(), 0);
            if (outcome == Refused) {
                QCOMPARE(prompts.messages.size(), 1);
                QVERIFY2(prompts.messages.first().contains(QStringLiteral("FK_STOCK_PRODUCT")),
                         qPrintable(prompts.messages.first()));
            } else {
                QVERIFY(prompts.messages.isEmpty());
            }
        } else {
            QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
            QCOMPARE(keys(), 1);
            QCOMPARE(edgeRows(), 1);
            QCOMPARE(protocolRows(), 1);
            QCOMPARE(w->DiagramBox->Edges().size(), 1);
            // Set only when screenshots are wanted; otherwise nothing is written.
            const QString shots = qEnvironmentVariable("RELVANE_SCREENSHOTS");
            if (!shots.isEmpty()) {
                QCoreApplication::processEvents();
                QVERIFY(main.grab().save(QDir(shots).filePath(QStringLiteral("road-reference-drawn.png"))));
            }

            // Undone from the undo window: the key goes, and so does its protocol row.
            QTest::mouseClick(main.UndoButton, Qt::LeftButton);
            // The undo must finish without any message before the counts are read.
            QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
            QCOMPARE(keys(), 0);
            QCOMPARE(protocolRows(), 0);
            // The open picture follows the undo at once, as Update would: the reference goes.
            QVERIFY(main.SpeedButton6->isEnabled());
            QCOMPARE(CountIn(repository, QStringLiteral("SELECT COUNT(*) FROM MODELLEDGES WHERE EDGENAME = "
                                                        "'EMPLOYEE_REF_WAREHOUSE'")),
                     0);
            // What is left is EMPLOYEE's reference to itself, which the following draws as well.
            QCOMPARE(edgeRows(), 1);
            QCOMPARE(w->DiagramBox->Edges().size(), 1);
            QCOMPARE(CountIn(repository, QStringLiteral("SELECT COUNT(*) FROM MODELLEDGES WHERE EDGENAME = "
                                                        "'FK_EMPLOYEE_MANAGER'")),
                     1);
            QCOMPARE(w->DiagramBox->Vertices().size(), 2);
            // Update then finds nothing left to do.
            QTest::mouseClick(main.SpeedButton6, Qt::LeftButton);
            // An empty change list shows that the undo already brought the picture in line with
            // the repository.
            QCOMPARE(w->LastUpdateChanges, QStringList());
        }
        FrmDGoverview = nullptr;
        frmMain = nullptr;
    }
}

// The application object has to exist before the test object makes any widgets. qExec returns
// non-zero when a test fails, and that becomes the exit status.
int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
    TestEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_endtoend.moc"
