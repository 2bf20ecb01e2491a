// The Dependencies window on a real target database, opened as the user opens it: from
// the navigator's popup on a table and from a column of the Fields window. Its trees
// come from one read of the catalogue; the chosen row's definition is shown beside.
#include "../repository/Pilot.h"
#include "Shop.h"
#include "catalogue/DependenciesFrm.h"
#include "catalogue/FieldInfoFrm.h"

#include <QDir>
#include <QPushButton>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>

using namespace testsupport;

namespace {

// Views over the shop's tables: one joins CHILD to PARENT, one reads that view.
const QString kViews = QStringLiteral("CREATE VIEW V_CHILD_CODES AS SELECT C.ID, C.CODE, P.NAME FROM CHILD C "
                                      "JOIN PARENT P ON P.ID = C.PARENT_ID;\n"
                                      "CREATE VIEW V_CODES AS SELECT CODE FROM V_CHILD_CODES;\n");

// The item below `parent` whose object column reads `name`.
QTreeWidgetItem* ChildNamed(QTreeWidgetItem* parent, const QString& name)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == name)
            return parent->child(i);
    return nullptr;
}

void Shoot(QWidget* w, const char* name)
{
    const QString folder = qEnvironmentVariable("RELVANE_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCoreApplication::processEvents();
    QVERIFY(w->grab().save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
}

// What a Dependencies window showed when the pilot met it.
struct Seen {
    QString title;
    QStringList usedBy;   // "name|kind|how" of the rows below the root, then below each
    QStringList uses;
    QString rootDefinition;
    QString viewDefinition; // after choosing the first view row
};

QStringList Rows(QTreeWidgetItem* item)
{
    QStringList rows;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* c = item->child(i);
        rows << c->text(0) + QLatin1Char('|') + c->text(1) + QLatin1Char('|') + c->text(2);
        rows += Rows(c);
    }
    return rows;
}

bool Look(QWidget* w, Seen& seen, const char* shot)
{
    auto* window = qobject_cast<TFrmDependencies*>(w);
    if (!window)
        return false;
    seen.title = window->windowTitle();
    seen.usedBy = Rows(window->UsedByTree->topLevelItem(0));
    seen.uses = Rows(window->UsesTree->topLevelItem(0));
    seen.rootDefinition = window->DefinitionView->text();
    if (QTreeWidgetItem* view = ChildNamed(window->UsedByTree->topLevelItem(0), QStringLiteral("V_CHILD_CODES"))) {
        window->UsedByTree->setCurrentItem(view);
        seen.viewDefinition = window->DefinitionView->text();
    }
    Shoot(window, shot);
    QTest::mouseClick(window->CloseBtn, Qt::LeftButton);
    return true;
}

} // namespace

class TestDependencies : public QObject {
    Q_OBJECT
private slots:
    void fromTheNavigator();
    void fromAColumn();
};

void TestDependencies::fromTheNavigator()
{
    Shop shop(false, kViews);
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("CHILD")));
    // The table list's popup holds the action.
    QVERIFY(shop.main->RelationsGrid->actions().contains(shop.main->DependenciesAct));
    QCOMPARE(shop.main->RelationsGrid->contextMenuPolicy(), Qt::ActionsContextMenu);
    ModalPilot pilot;
    Seen seen;
    pilot.on(QStringLiteral("FrmDependencies"), [&](QWidget* w) { return Look(w, seen, "dependencies-table"); });
    shop.main->DependenciesAct->trigger();
    QCOMPARE(pilot.seen, QStringList{QStringLiteral("FrmDependencies")});
    QCOMPARE(seen.title, QStringLiteral("Dependencies of table CHILD"));
    QVERIFY2(seen.usedBy.contains(QStringLiteral("V_CHILD_CODES|view|reads the table; reads the column (CODE, ID, PARENT_ID)")),
             qPrintable(seen.usedBy.join(QLatin1Char('\n'))));
    QVERIFY2(seen.usedBy.contains(QStringLiteral("V_CODES|view|reads the view; reads the column (CODE)")),
             qPrintable(seen.usedBy.join(QLatin1Char('\n'))));
    QVERIFY2(seen.uses.filter(QStringLiteral("|constraint|refers by foreign key (FK_CHILD_PARENT)")).size() == 1,
             qPrintable(seen.uses.join(QLatin1Char('\n'))));
    QVERIFY2(seen.rootDefinition.startsWith(QStringLiteral("CREATE TABLE CHILD")), qPrintable(seen.rootDefinition));
    QVERIFY2(seen.viewDefinition.startsWith(QStringLiteral("CREATE VIEW V_CHILD_CODES")), qPrintable(seen.viewDefinition));
}

void TestDependencies::fromAColumn()
{
    Shop shop(false, kViews);
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("CHILD")));
    ModalPilot pilot;
    Seen seen;
    pilot.on(QStringLiteral("FrmFieldsInfo"), [](QWidget* w) {
        auto* fields = static_cast<TFrmFieldsInfo*>(w);
        if (!RelationsDM->RelationFields->Locate(QStringLiteral("RDB$FIELD_NAME"), QStringLiteral("CODE")))
            return false;
        QTest::mouseClick(fields->DependenciesBtn, Qt::LeftButton); // runs the Dependencies window
        QTest::mouseClick(fields->CloseBtn, Qt::LeftButton);
        return true;
    });
    pilot.on(QStringLiteral("FrmDependencies"), [&](QWidget* w) { return Look(w, seen, "dependencies-column"); });
    ShowFieldsInfo();
    // The Fields window may be seen again between the Dependencies window's end and its own.
    pilot.seen.removeDuplicates();
    QCOMPARE(pilot.seen, (QStringList{QStringLiteral("FrmFieldsInfo"), QStringLiteral("FrmDependencies")}));
    QCOMPARE(seen.title, QStringLiteral("Dependencies of column CHILD.CODE"));
    const QString rows = seen.usedBy.join(QLatin1Char('\n'));
    QVERIFY2(seen.usedBy.contains(QStringLiteral("IX_CHILD_CODE|index|index")), qPrintable(rows));
    QVERIFY2(seen.usedBy.contains(QStringLiteral("V_CHILD_CODES|view|reads the column")), qPrintable(rows));
    QVERIFY2(seen.usedBy.contains(QStringLiteral("V_CODES|view|reads the view; reads the column (CODE)")), qPrintable(rows));
    QVERIFY2(seen.uses.isEmpty(), qPrintable(seen.uses.join(QLatin1Char('\n'))));
    QVERIFY2(seen.rootDefinition.startsWith(QStringLiteral("ALTER TABLE CHILD ADD CODE VARCHAR(10)")),
             qPrintable(seen.rootDefinition));
}

QTEST_MAIN(TestDependencies)
#include "tst_dependencies.moc"
