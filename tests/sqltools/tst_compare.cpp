// The compare window, offscreen, on a real repository and target: the differences of
// a known pair as a tree with both definitions side by side, the hazards, the scripts
// in the SQL editor, the run on the target refused for data loss unless allowed, for
// rows that would break it and for a trial that fails; a run with its backup, recorded
// part by part and taken back from the undo window; a run that fails in its second
// part, then taken back, restored or left; the default sides (the version backup
// against the target), a database through the server with its own credentials, a side
// that cannot be read, and cancelling.
#include "CatalogueSnapshot.h"
#include "PrivateServer.h"
#include "Session.h"

#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbStatement.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DBGrid.h"
#include "repository/ChangeProtocol.h"
#include "repository/DMIbMaster.h"
#include "repository/MigrationRun.h"
#include "repository/UndoFrm.h"
#include "repository/WindowCalls.h"
#include "sqltools/CompareFrm.h"
#include "sqltools/FrmSqlEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <Qsci/qsciscintilla.h>

#include <functional>

using namespace testsupport;

namespace {

// The target as it is: rows in the tables, a view, and a table the new side drops.
const char* kOld = "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), CITY VARCHAR(30));\n"
                   "CREATE TABLE LEGACY (ID INTEGER);\n"
                   "CREATE VIEW CUSTOMER_NAMES AS SELECT ID, NAME FROM CUSTOMER;\n"
                   "COMMIT;\n"
                   "INSERT INTO CUSTOMER VALUES (1, 'Ann', 'Graz');\n"
                   "INSERT INTO CUSTOMER VALUES (2, 'Bob', 'Linz');\n"
                   "INSERT INTO LEGACY VALUES (7);\n";

// What it should become: a column more, a new table, the view reading the new
// column, the table LEGACY gone.
const char* kNew = "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), CITY VARCHAR(30),\n"
                   "  EMAIL VARCHAR(60));\n"
                   "CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, CUSTOMER_ID INTEGER);\n"
                   "CREATE VIEW CUSTOMER_NAMES AS SELECT ID, NAME, EMAIL FROM CUSTOMER;\n";

const QString kUser = QStringLiteral("SYSDBA");

QString WriteFile(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(text.toUtf8());
    return path;
}

// Clicks Compare and waits until the compare has ended.
bool Compare(TCompareFrm& w)
{
    QSignalSpy finished(&w, &TCompareFrm::CompareFinished);
    QTest::mouseClick(w.CompareBtn, Qt::LeftButton);
    return finished.count() > 0 || finished.wait(120000);
}

// The tree as "KIND: name (change)" lines, kinds in their order.
QStringList TreeLines(const QTreeWidget* tree)
{
    QStringList lines;
    for (int k = 0; k < tree->topLevelItemCount(); ++k) {
        const QTreeWidgetItem* kind = tree->topLevelItem(k);
        for (int i = 0; i < kind->childCount(); ++i)
            lines << QStringLiteral("%1: %2 (%3)").arg(kind->text(0), kind->child(i)->text(0), kind->child(i)->text(1));
    }
    return lines;
}

QTreeWidgetItem* FindItem(QTreeWidget* tree, const QString& kind, const QString& name)
{
    for (int k = 0; k < tree->topLevelItemCount(); ++k)
        if (tree->topLevelItem(k)->text(0) == kind)
            for (int i = 0; i < tree->topLevelItem(k)->childCount(); ++i)
                if (tree->topLevelItem(k)->child(i)->text(0) == name)
                    return tree->topLevelItem(k)->child(i);
    return nullptr;
}

QStringList HazardLines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

int ProtocolRows(Session& s)
{
    return CountIn(s.repositoryPath, QStringLiteral("select count(*) from modellchange"));
}

void Shot(QWidget* w, const QString& name)
{
    const QString folder = qEnvironmentVariable("RELVANE_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    if (!w->grab().save(QDir(folder).filePath(name)))
        qWarning("screenshot %s not saved", qPrintable(name));
}

// The lines the SQL editor shows when `open` brings it up; the editor is cancelled.
QStringList EditorLines(const std::function<void()>& open, const QString& shot = QString())
{
    QStringList shown;
    bool opened = false;
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* editor = qobject_cast<TSqlEditFrm*>(QApplication::activeModalWidget());
        if (!editor || !editor->isVisible())
            return;
        timer->stop();
        opened = true;
        shown = editor->Lines();
        if (!shot.isEmpty())
            Shot(editor, shot);
        QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
    });
    timer->start();
    open();
    delete timer;
    if (!opened)
        qWarning("the SQL editor did not open");
    return shown;
}


// Prompts that let a test act when a question comes up (rows that turn up in the
// target between the checks and the run).
class HookedPrompts : public ui::ScriptedPrompts {
public:
    std::function<void(const QString&)> onQuestion;
    bool confirm(const QString& text) override
    {
        if (onQuestion)
            onQuestion(text);
        return ScriptedPrompts::confirm(text);
    }
};

// The model's backups go to the session's folder.
QString UseBackupFolder(Session& s)
{
    const QString saves = s.folder.file(QStringLiteral("Backup")) + QLatin1Char('/');
    data::TSqlQuery* model = IbMasterDM->tibModell;
    model->Edit();
    model->FieldByName(QStringLiteral("SAVEPATH"))->setAsString(saves);
    model->Post();
    return saves;
}

QStringList Backups(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.gbk")}, QDir::Files);
}

// Restores a backup into a new database with gbak; Firebird's words when it fails.
QString RestoreInto(const QString& backup, const QString& database)
{
    QProcess gbak;
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    gbak.start(fb::FindUtility(QStringLiteral("gbak")), {QStringLiteral("-c"), backup, database});
    if (!gbak.waitForFinished(120000) || gbak.exitCode() != 0)
        return QString::fromLocal8Bit(gbak.readAll()) + QStringLiteral(" (gbak did not end well)");
    return QString();
}

// The rows of a table as "ID:CODE" lines, in key order.
QStringList Rows(const QString& database, const QString& sql)
{
    auto c = EmbeddedConnection(database);
    fb::Statement st(c.get(), c->defaultTransaction());
    st.prepare(sql);
    st.execute();
    QStringList rows;
    while (st.fetch())
        rows << st.value(0).toString() + QLatin1Char(':') + st.value(1).toString();
    return rows;
}

QStringList ProtocolObjects()
{
    QStringList names;
    data::TSqlQuery* q = IbMasterDM->ModellChangen;
    q->Refresh();
    const int f = q->FieldByName(QStringLiteral("TABELLE_REL"))->Index();
    for (int row = 0; row < q->RecordCount(); ++row)
        names << q->rowValue(row, f).toString();
    return names;
}

} // namespace

class TestCompare : public QObject {
    Q_OBJECT
private slots:
    void treeDefinitionsHazardsScripts();
    void runRefusedThenRunAndUndo();
    void rowsThatBreakTheMigration_data();
    void rowsThatBreakTheMigration();
    void failingTrialRefuses();
    void failureInSecondPart_data();
    void failureInSecondPart();
    void serverGoneMidRun();
    void defaultSidesShowTheChangeSinceTheVersion();
    void serverDatabaseSide();
    void sideThatCannotBeRead();
    void cancel();
};

void TestCompare::treeDefinitionsHazardsScripts()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kOld), false);
    s.login(kUser);
    const QString script = WriteFile(s.folder.file(QStringLiteral("new.sql")), QString::fromLatin1(kNew));

    TCompareFrm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Compare Schemas"));
    // No version backup yet: the line under the sides says how to make one and what else
    // compares; then it follows the sides chosen.
    QVERIFY2(w.SummaryLabel->text().contains(QStringLiteral("New Version")), qPrintable(w.SummaryLabel->text()));
    w.SetOldSide(TCompareFrm::TargetSide, QString());
    QCOMPARE(w.OldSide->text(), s.targetPath);
    QVERIFY(w.OldSide->isReadOnly());
    w.SetNewSide(TCompareFrm::ScriptSide, script);
    QCOMPARE(w.SummaryLabel->text(),
             QStringLiteral("Compare the target database target.fdb with the sql script new.sql, or choose other sides."));
    QVERIFY(!w.RunBtn->isEnabled());
    QVERIFY(Compare(w));
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join('\n')));
    QVERIFY(!w.Progress->isVisible());

    // A table added or removed whole is one row; its columns and keys are not listed again.
    QCOMPARE(TreeLines(w.DiffTree),
             (QStringList{QStringLiteral("TABLE: LEGACY (removed)"), QStringLiteral("TABLE: ORDERS (added)"),
                          QStringLiteral("COLUMN: CUSTOMER.EMAIL (added)"),
                          QStringLiteral("VIEW: CUSTOMER_NAMES (changed)")}));
    QCOMPARE(w.DiffTree->topLevelItem(0)->text(1), QStringLiteral("1 added, 1 removed"));
    QCOMPARE(w.DiffTree->topLevelItem(0)->child(1)->toolTip(0), QStringLiteral("TABLE ORDERS"));

    // Both definitions side by side: a changed view shows both, an added table only the new one.
    w.DiffTree->setCurrentItem(FindItem(w.DiffTree, QStringLiteral("VIEW"), QStringLiteral("CUSTOMER_NAMES")));
    QVERIFY(w.OldDefinition->text().contains(QStringLiteral("SELECT ID, NAME FROM CUSTOMER")));
    QVERIFY(w.NewDefinition->text().contains(QStringLiteral("SELECT ID, NAME, EMAIL FROM CUSTOMER")));
    QCOMPARE(w.OldDefinitionLabel->text(), QStringLiteral("Old: target.fdb"));
    QCOMPARE(w.NewDefinitionLabel->text(), QStringLiteral("New: new.sql"));
    Shot(&w, QStringLiteral("compare-window.png"));
    w.DiffTree->setCurrentItem(FindItem(w.DiffTree, QStringLiteral("TABLE"), QStringLiteral("ORDERS")));
    QCOMPARE(w.OldDefinition->text(), QString());
    // The whole table: its columns and its key.
    for (const char* part : {"CREATE TABLE ORDERS", "CUSTOMER_ID", "PRIMARY KEY (ID)"})
        QVERIFY2(w.NewDefinition->text().contains(QLatin1String(part)), part);

    // Dropping LEGACY takes its row with it.
    const QStringList hazards = HazardLines(w.HazardList);
    QVERIFY2(!hazards.filter(QStringLiteral("LEGACY")).isEmpty(), qPrintable(hazards.join('\n')));
    QVERIFY(w.HazardLabel->text().contains(QString::number(hazards.size())));
    QVERIFY(w.RunBtn->isEnabled());

    // The scripts open in the SQL editor as planned, line by line.
    QStringList planned = w.Plan().script();
    SplitLineBreaks(planned);
    QCOMPARE(EditorLines([&] { QTest::mouseClick(w.MigrationScriptBtn, Qt::LeftButton); },
                         QStringLiteral("compare-migration-script.png")),
             planned);
    QStringList undo = w.Plan().undoScript();
    SplitLineBreaks(undo);
    QCOMPARE(EditorLines([&] { QTest::mouseClick(w.UndoScriptBtn, Qt::LeftButton); }), undo);
    QVERIFY(!undo.isEmpty());

    // Swapped, the target is the new side: the migration would not turn the target
    // into anything, so it is not offered.
    QTest::mouseClick(w.SwapBtn, Qt::LeftButton);
    QCOMPARE(w.OldKind->currentIndex(), int(TCompareFrm::ScriptSide));
    QCOMPARE(w.NewSide->text(), s.targetPath);
    QVERIFY(Compare(w));
    QCOMPARE(TreeLines(w.DiffTree).size(), 4);
    QVERIFY(TreeLines(w.DiffTree).contains(QStringLiteral("TABLE: LEGACY (added)")));
    QVERIFY(w.MigrationScriptBtn->isEnabled());
    QVERIFY(!w.RunBtn->isEnabled());
    QCOMPARE(w.RunBtnClick(), false);
    QCOMPARE(ProtocolRows(s), 0);
}

void TestCompare::runRefusedThenRunAndUndo()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kOld), false);
    s.login(kUser);
    const QString script = WriteFile(s.folder.file(QStringLiteral("new.sql")), QString::fromLatin1(kNew));
    const QString wanted = s.folder.file(QStringLiteral("new.fdb"));
    CreateDatabase(wanted, QString::fromLatin1(kNew));
    const QStringList before = CatalogueSnapshot(s.targetPath);

    TCompareFrm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.SetOldSide(TCompareFrm::TargetSide, QString());
    w.SetNewSide(TCompareFrm::ScriptSide, script);
    QVERIFY(Compare(w));
    QVERIFY(w.HazardList->count() > 0);

    // Without "Allow data loss" the run is refused, naming what would be lost.
    QVERIFY(!w.AllowDataLoss->isChecked());
    QTest::mouseClick(w.RunBtn, Qt::LeftButton);
    QCOMPARE(prompts.messages.size(), 1);
    QVERIFY(prompts.messages.first().contains(QStringLiteral("refused")));
    QVERIFY(prompts.messages.first().contains(QStringLiteral("LEGACY")));
    QVERIFY(prompts.questions.isEmpty());
    QCOMPARE(CatalogueSnapshot(s.targetPath), before);
    QCOMPARE(ProtocolRows(s), 0);

    // Allowed and confirmed, it runs after a backup: the target's catalogue is the new
    // side's, the rows of the columns kept are there, and the protocol holds one change
    // per part of the migration.
    const QString saves = UseBackupFolder(s);
    QTest::mouseClick(w.AllowDataLoss, Qt::LeftButton);
    prompts.confirmAnswers << true << true;
    const int parts = MigrationParts(w.Plan()).size();
    QVERIFY(parts >= 1);
    QTest::mouseClick(w.RunBtn, Qt::LeftButton);
    QVERIFY2(prompts.messages.size() == 1, qPrintable(prompts.messages.join('\n')));
    QCOMPARE(prompts.questions.size(), 2);
    QVERIFY(prompts.questions.first().contains(s.targetPath));
    QVERIFY2(prompts.questions.first().contains(QStringLiteral("The trial on a copy passed: copy of OLD built, "
                                                               "migration applied, result equals NEW, undo applied, "
                                                               "result equals OLD")),
             qPrintable(prompts.questions.first()));
    QVERIFY(prompts.questions.last().contains(QStringLiteral("Back up the target database")));
    const QStringList after = CatalogueSnapshot(s.targetPath);
    const QStringList expected = CatalogueSnapshot(wanted);
    QVERIFY2(after == expected, qPrintable(DescribeSnapshotDifference(after, expected)));
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from customer where name in ('Ann', 'Bob') and "
                                                  "city in ('Graz', 'Linz')")),
             2);
    QStringList objects;
    for (int i = 1; i <= parts; ++i)
        objects << (parts == 1 ? QStringLiteral("Migration to new.sql")
                               : QStringLiteral("Migration to new.sql (part %1 of %2)").arg(i).arg(parts));
    QCOMPARE(ProtocolObjects(), objects);
    QCOMPARE(CountIn(s.repositoryPath, QStringLiteral("select count(*) from modellchange where aktion = 3000")), parts);
    QVERIFY(!w.HasResult());
    QVERIFY(!w.RunBtn->isEnabled());
    QVERIFY(w.SummaryLabel->text().contains(QStringLiteral("undo list")));

    // The backup was taken before the run, named by the database, version, revision
    // and time, and gives back the target as it was, rows and all.
    const QStringList backups = Backups(saves);
    QCOMPARE(backups.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^target_0_0_\\d{8}-\\d{6}\\.gbk$")).match(backups.first()).hasMatch(),
             qPrintable(backups.first()));
    QVERIFY(w.SummaryLabel->text().contains(backups.first()));
    Shot(&w, QStringLiteral("compare-window-after-run.png"));
    const QString restored = s.folder.file(QStringLiteral("restored.fdb"));
    const QString restoreError = RestoreInto(saves + backups.first(), restored);
    QVERIFY2(restoreError.isEmpty(), qPrintable(restoreError));
    QCOMPARE(CatalogueSnapshot(restored), before);
    QCOMPARE(Rows(restored, QStringLiteral("select id, name from customer order by id")),
             (QStringList{QStringLiteral("1:Ann"), QStringLiteral("2:Bob")}));
    QCOMPARE(CountIn(restored, QStringLiteral("select count(*) from legacy")), 1);
    w.close();

    // The undo window takes the parts back, newest first, once asked: the catalogue is as before.
    TUndoFormular undo;
    undo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&undo));
    auto* model = undo.wwDBGrid1->model();
    QCOMPARE(model->rowCount(), parts);
    QCOMPARE(model->index(0, 1).data().toString(), objects.first());
    QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("Apply Migration"));
    Shot(&undo, QStringLiteral("undo-window-migration.png"));
    undo.wwDBGrid1->setCurrentIndex(model->index(0, 0));
    undo.SetUndoOptionIndex(UndoUpToCurrent);
    prompts.confirmAnswers << true;
    QTest::mouseClick(undo.Button5, Qt::LeftButton);
    QVERIFY2(prompts.messages.size() == 1, qPrintable(prompts.messages.join('\n')));
    QCOMPARE(prompts.questions.size(), 3);
    QVERIFY(prompts.questions.last().startsWith(QStringLiteral("Take back the migration ?")));
    QVERIFY(prompts.questions.last().contains(objects.last()));
    QCOMPARE(model->rowCount(), 0);
    const QStringList undone = CatalogueSnapshot(s.targetPath);
    QVERIFY2(undone == before, qPrintable(DescribeSnapshotDifference(undone, before)));
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from customer")), 2);
}

void TestCompare::rowsThatBreakTheMigration_data()
{
    QTest::addColumn<QString>("newSide");
    QTest::addColumn<QString>("finding");
    QTest::newRow("unique over repeated values")
        << QStringLiteral("CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(10), "
                          "CONSTRAINT UQ_ITEM_CODE UNIQUE (CODE));\n")
        << QStringLiteral("UQ_ITEM_CODE UNIQUE (CODE): 1 values are there more than once (CODE A)");
    QTest::newRow("text that is no number")
        << QStringLiteral("CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY, CODE INTEGER);\n")
        << QStringLiteral("ITEM.CODE VARCHAR(10) -> INTEGER: 2 rows hold values that do not convert (ID 1, 2)");
}

// Rows of the target that a step would break: the run is refused before anything
// else, with "Allow data loss" ticked too, and the target stays as it was.
void TestCompare::rowsThatBreakTheMigration()
{
    QFETCH(QString, newSide);
    QFETCH(QString, finding);
    ui::ScriptedPrompts prompts;
    Session s(QStringLiteral("CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(10));\nCOMMIT;\n"
                             "INSERT INTO ITEM VALUES (1, 'A');\nINSERT INTO ITEM VALUES (2, 'A');\n"),
              false);
    s.login(kUser);
    const QString saves = UseBackupFolder(s);
    const QString script = WriteFile(s.folder.file(QStringLiteral("new.sql")), newSide);
    const QStringList before = CatalogueSnapshot(s.targetPath);
    TCompareFrm w;
    w.SetOldSide(TCompareFrm::TargetSide, QString());
    w.SetNewSide(TCompareFrm::ScriptSide, script);
    QVERIFY(Compare(w));
    QVERIFY(!w.Plan().dataChecks.isEmpty());
    w.AllowDataLoss->setChecked(true);
    prompts.confirmAnswers << true << true;
    QCOMPARE(w.RunBtnClick(), false);
    QCOMPARE(prompts.messages.size(), 1);
    QVERIFY2(prompts.messages.first().startsWith(QStringLiteral("Rows of the target database would break the "
                                                                "migration, so it does not run:\r\n")),
             qPrintable(prompts.messages.first()));
    QVERIFY2(prompts.messages.first().contains(finding), qPrintable(prompts.messages.first()));
    QVERIFY(prompts.questions.isEmpty());
    QCOMPARE(CatalogueSnapshot(s.targetPath), before);
    QCOMPARE(Rows(s.targetPath, QStringLiteral("select id, code from item order by id")),
             (QStringList{QStringLiteral("1:A"), QStringLiteral("2:A")}));
    QCOMPARE(ProtocolRows(s), 0);
    QCOMPARE(Backups(saves), QStringList());
    QVERIFY(w.HasResult());
}

// A migration that does not come out as the new side on a copy of the target's schema
// (run in the script connection's character set, here NONE, a text beyond ASCII in a
// view is stored otherwise than the script says): the failing step and what is left to
// do are shown, and nothing runs.
void TestCompare::failingTrialRefuses()
{
    ui::ScriptedPrompts prompts;
    Session s(QStringLiteral("CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(10));\n"), false);
    s.login(kUser);
    const QString saves = UseBackupFolder(s);
    const QString script = WriteFile(s.folder.file(QStringLiteral("new.sql")),
                                     QStringLiteral("CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(10));\n"
                                                    "CREATE VIEW SIZES AS SELECT 'Größe' AS LABEL FROM RDB$DATABASE;\n"));
    const QStringList before = CatalogueSnapshot(s.targetPath);
    TCompareFrm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.SetOldSide(TCompareFrm::TargetSide, QString());
    w.SetNewSide(TCompareFrm::ScriptSide, script);
    QVERIFY(Compare(w));
    QVERIFY(w.RunBtn->isEnabled());
    const QByteArray charset = IbMasterDM->ScriptConnection->characterSet();
    IbMasterDM->ScriptConnection->setCharacterSet(QByteArrayLiteral("NONE"));
    prompts.confirmAnswers << true << true;
    // While the trial runs the window shows its step, Cancel live and the rest idle.
    bool seen = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (seen || !w.ProgressText->text().startsWith(QStringLiteral("Trial:")))
            return;
        seen = true;
        QVERIFY(w.CancelBtn->isEnabled());
        QVERIFY(!w.RunBtn->isEnabled());
        QVERIFY(!w.CompareBtn->isEnabled());
        Shot(&w, QStringLiteral("compare-window-trial.png"));
    });
    watch.start();
    QCOMPARE(w.RunBtnClick(), false);
    IbMasterDM->ScriptConnection->setCharacterSet(charset);
    watch.stop();
    QVERIFY(seen);
    QCOMPARE(prompts.messages.size(), 1);
    const QString said = prompts.messages.first();
    QVERIFY2(said.startsWith(QStringLiteral("The trial on a copy of the target's schema failed, so the migration does "
                                            "not run.")),
             qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("Trial failed comparing the result with NEW")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("CREATE VIEW SIZES")), qPrintable(said));
    QVERIFY(prompts.questions.isEmpty());
    QCOMPARE(CatalogueSnapshot(s.targetPath), before);
    QCOMPARE(ProtocolRows(s), 0);
    QCOMPARE(Backups(saves), QStringList());
    QVERIFY(w.HasResult());
    QVERIFY(w.RunBtn->isEnabled());
    QVERIFY(!w.Progress->isVisible());
}

void TestCompare::failureInSecondPart_data()
{
    QTest::addColumn<QString>("choice"); // what the user does about it: undo, restore or leave
    QTest::newRow("the parts that ran taken back") << QStringLiteral("undo");
    QTest::newRow("the backup restored") << QStringLiteral("restore");
    QTest::newRow("left, then undone from the undo window") << QStringLiteral("leave");
}

// CODE becomes a number: the new column is added and committed (part 1), then the
// values are copied (part 2). A row that no number fits arrives after the checks and
// the trial, so the copy fails on the target itself: part 1 stays, recorded, and its
// undo gives back the catalogue and every row.
void TestCompare::failureInSecondPart()
{
    QFETCH(QString, choice);
    HookedPrompts prompts;
    Session s(QStringLiteral("CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(10));\nCOMMIT;\n"
                             "INSERT INTO ITEM VALUES (1, '1');\nINSERT INTO ITEM VALUES (2, '2');\n"),
              false);
    s.login(kUser);
    // Start-up installs the program's windows: the restore is scripted over them.
    ScriptedWindowCalls windows;
    const QString saves = UseBackupFolder(s);
    const QString script = WriteFile(s.folder.file(QStringLiteral("new.sql")),
                                     QStringLiteral("CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY, CODE INTEGER);\n"));
    const QStringList before = CatalogueSnapshot(s.targetPath);
    TCompareFrm w;
    w.SetOldSide(TCompareFrm::TargetSide, QString());
    w.SetNewSide(TCompareFrm::ScriptSide, script);
    QVERIFY(Compare(w));
    const int parts = MigrationParts(w.Plan()).size();
    QVERIFY(parts >= 2);
    w.AllowDataLoss->setChecked(true);
    prompts.onQuestion = [&](const QString& question) {
        if (!question.startsWith(QStringLiteral("Run the migration")))
            return;
        auto other = EmbeddedConnection(s.targetPath);
        other->connect();
        RunSql(*other, QStringLiteral("INSERT INTO ITEM VALUES (3, 'A');"));
        other->disconnect();
    };
    const QStringList rows{QStringLiteral("1:1"), QStringLiteral("2:2"), QStringLiteral("3:A")};
    prompts.confirmAnswers << true << true; // run, back up first
    if (choice == QLatin1String("undo"))
        prompts.confirmAnswers << true;
    else if (choice == QLatin1String("restore"))
        prompts.confirmAnswers << false << true;
    else
        prompts.confirmAnswers << false << false;
    QCOMPARE(w.RunBtnClick(), false);

    QCOMPARE(prompts.messages.size(), 1);
    const QString said = prompts.messages.first();
    QVERIFY2(said.startsWith(QStringLiteral("Part 2 of %1 of the migration failed:").arg(parts)), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("conversion error from string \"A\"")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("Part(s) 1 to 1 ran, were committed and are in the undo list.")),
             qPrintable(said));
    const QStringList backups = Backups(saves);
    QCOMPARE(backups.size(), 1);
    QVERIFY2(said.contains(saves + backups.first()), qPrintable(said));
    QVERIFY(!w.HasResult());

    const QString partOne = QStringLiteral("Migration to new.sql (part 1 of %1)").arg(parts);
    if (choice == QLatin1String("undo")) {
        QCOMPARE(prompts.questions.size(), 3);
        QVERIFY(prompts.questions.last().startsWith(QStringLiteral("Take back the 1 part(s) that ran")));
        QCOMPARE(ProtocolObjects(), QStringList());
    } else if (choice == QLatin1String("restore")) {
        // Through the program's restore, onto the target, from the backup just taken;
        // the part recorded is gone with what it did.
        QCOMPARE(prompts.questions.size(), 4);
        QCOMPARE(windows.restores.size(), 1);
        QCOMPARE(windows.restores.first().database, s.targetPath);
        QCOMPARE(windows.restores.first().backupFile, saves + backups.first());
        QCOMPARE(ProtocolObjects(), QStringList());
        // What that restore gives back: the target as it was when the run began.
        const QString restored = s.folder.file(QStringLiteral("restored.fdb"));
        const QString restoreError = RestoreInto(saves + backups.first(), restored);
        QVERIFY2(restoreError.isEmpty(), qPrintable(restoreError));
        QCOMPARE(CatalogueSnapshot(restored), before);
        QCOMPARE(Rows(restored, QStringLiteral("select id, code from item order by id")), rows);
        return;
    } else {
        QCOMPARE(prompts.questions.size(), 4);
        QCOMPARE(ProtocolObjects(), QStringList{partOne});
        QVERIFY(CatalogueSnapshot(s.targetPath) != before);
        // The undo window asks before it takes the part back.
        TUndoFormular undo;
        undo.wwDBGrid1->setCurrentIndex(undo.wwDBGrid1->model()->index(0, 0));
        undo.SetUndoOptionIndex(UndoCurrent);
        prompts.confirmAnswers << false;
        QTest::mouseClick(undo.Button5, Qt::LeftButton);
        QCOMPARE(ProtocolObjects(), QStringList{partOne});
        QVERIFY(CatalogueSnapshot(s.targetPath) != before);
        prompts.confirmAnswers << true;
        QTest::mouseClick(undo.Button5, Qt::LeftButton);
        QVERIFY(prompts.questions.last().contains(partOne));
        QCOMPARE(ProtocolObjects(), QStringList());
    }
    QCOMPARE(prompts.messages.size(), 1);
    const QStringList undone = CatalogueSnapshot(s.targetPath);
    QVERIFY2(undone == before, qPrintable(DescribeSnapshotDifference(undone, before)));
    QCOMPARE(Rows(s.targetPath, QStringLiteral("select id, code from item order by id")), rows);
}

// The target's server dies (SIGKILL) between the parts: the part that ran is committed
// and recorded, the next fails with the lost connection, and once the server is back
// the undo list takes the target back to how it was, rows and all.
void TestCompare::serverGoneMidRun()
{
    PrivateServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    const QString path = server.file(QStringLiteral("target.fdb"));
    CreateServerDatabase(server.settings(), path,
                         QStringLiteral("CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(10));\nCOMMIT;\n"
                                        "INSERT INTO ITEM VALUES (1, '1');\nINSERT INTO ITEM VALUES (2, '2');\n"));
    auto snapshot = [&] {
        auto c = ServerConnection(server.settings(), path);
        c->connect();
        const QStringList lines = CatalogueSnapshot(*c);
        c->disconnect();
        return lines;
    };
    auto rows = [&] {
        auto c = ServerConnection(server.settings(), path);
        fb::Statement st(c.get(), c->defaultTransaction());
        st.prepare(QStringLiteral("select id, code from item order by id"));
        st.execute();
        QStringList found;
        while (st.fetch())
            found << st.value(0).toString() + QLatin1Char(':') + st.value(1).toString();
        return found;
    };
    const QStringList before = snapshot();
    const QStringList rowsBefore{QStringLiteral("1:1"), QStringLiteral("2:2")};

    ui::ScriptedPrompts prompts;
    Session s(QString(), false);
    s.addModel(QStringLiteral("Shop"), kUser, 10);
    CurrentUser = kUser;
    CurrentRights = 10;
    auto* db = IbMasterDM->DefaultDatabase;
    db->setDatabaseName(server.databaseName(path));
    db->setParam(fb::Connection::UserNameParam, kUser);
    db->setParam(fb::Connection::PasswordParam, server.password());
    db->connect();
    const QString saves = UseBackupFolder(s);
    const QString script = WriteFile(s.folder.file(QStringLiteral("new.sql")),
                                     QStringLiteral("CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY, CODE INTEGER);\n"));
    TCompareFrm w;
    w.SetOldSide(TCompareFrm::TargetSide, QString());
    QCOMPARE(w.OldSide->text(), server.databaseName(path));
    w.SetNewSide(TCompareFrm::ScriptSide, script);
    QVERIFY(Compare(w));
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join('\n')));
    const int parts = MigrationParts(w.Plan()).size();
    w.AllowDataLoss->setChecked(true);

    bool killed = false;
    QTimer killer;
    killer.setInterval(0);
    QObject::connect(&killer, &QTimer::timeout, [&] {
        if (!killed && w.ProgressText->text().startsWith(QStringLiteral("Running part 2 of"))) {
            killed = true;
            server.kill();
        }
    });
    killer.start();
    prompts.confirmAnswers << true << true << false << false; // run, back up; then neither undo nor restore
    QCOMPARE(w.RunBtnClick(), false);
    killer.stop();
    QVERIFY(killed);
    QCOMPARE(prompts.messages.size(), 1);
    const QString said = prompts.messages.first();
    QVERIFY2(said.startsWith(QStringLiteral("Part 2 of %1 of the migration failed:").arg(parts)), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("Part(s) 1 to 1 ran")), qPrintable(said));
    QCOMPARE(Backups(saves).size(), 1);
    QCOMPARE(ProtocolObjects(), QStringList{QStringLiteral("Migration to new.sql (part 1 of %1)").arg(parts)});

    // Back, the server holds part 1 and nothing of part 2; the undo list takes part 1 back.
    QVERIFY2(server.start(), qPrintable(server.error()));
    QVERIFY(snapshot() != before);
    QCOMPARE(rows(), rowsBefore);
    IbMasterDM->ModellChangen->First();
    prompts.confirmAnswers << true;
    QCOMPARE(IbMasterDM->Undo(UndoCurrent), 0);
    QCOMPARE(ProtocolObjects(), QStringList());
    const QStringList undone = snapshot();
    QVERIFY2(undone == before, qPrintable(DescribeSnapshotDifference(undone, before)));
    QCOMPARE(rows(), rowsBefore);
    QVERIFY(db->connected());
    db->disconnect();
}

void TestCompare::defaultSidesShowTheChangeSinceTheVersion()
{
    // Version 0 ended with a backup; version 1 is current; since then a table was
    // added outside the program.
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kOld), false);
    const QString saves = s.folder.file(QStringLiteral("Backup")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(saves));
    const QString backup = BackupFileName(saves, s.targetPath, 0, 0);
    QProcess gbak;
    gbak.start(fb::FindUtility(QStringLiteral("gbak")), {QStringLiteral("-b"), s.targetPath, backup});
    QVERIFY(gbak.waitForFinished(60000));
    QCOMPARE(gbak.exitCode(), 0);
    s.login(kUser);
    data::TSqlQuery* model = IbMasterDM->tibModell;
    model->Edit();
    model->FieldByName(QStringLiteral("SAVEPATH"))->setAsString(saves);
    model->Post();
    data::TSqlQuery* versions = IbMasterDM->ModellVersion;
    versions->Insert();
    versions->FieldByName(QStringLiteral("VERSION"))->setAsInteger(1);
    versions->FieldByName(QStringLiteral("REVISION"))->setAsInteger(0);
    versions->Post();
    QCOMPARE(model->FieldByName(QStringLiteral("VERSION"))->AsInteger(), 1);
    {
        auto outside = EmbeddedConnection(s.targetPath);
        outside->connect();
        RunSql(*outside, QStringLiteral("CREATE TABLE MADE_OUTSIDE (ID INTEGER);"));
        outside->disconnect();
    }

    TCompareFrm w;
    QCOMPARE(w.OldKind->currentIndex(), int(TCompareFrm::VersionSide));
    QCOMPARE(w.OldSide->text(), backup);
    QCOMPARE(w.NewKind->currentIndex(), int(TCompareFrm::TargetSide));
    QCOMPARE(w.NewSide->text(), s.targetPath);
    QVERIFY(Compare(w));
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join('\n')));
    QCOMPARE(TreeLines(w.DiffTree), QStringList{QStringLiteral("TABLE: MADE_OUTSIDE (added)")});
    // A backup is not the target: nothing to run there.
    QVERIFY(!w.RunBtn->isEnabled());
}

void TestCompare::serverDatabaseSide()
{
    // A database through the server, read with the user and password typed for it;
    // a wrong password gets the server's own answer.
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kOld), false);
    s.login(kUser);
    const Server server = Server::fromEnvironment();
    const QString wanted = s.folder.file(QStringLiteral("wanted.fdb"));
    CreateServerDatabase(server, wanted, QString::fromLatin1(kNew));
    TCompareFrm w;
    w.SetOldSide(TCompareFrm::TargetSide, QString());
    w.SetNewSide(TCompareFrm::DatabaseSide, server.databaseName(wanted));
    w.UserEdit->setText(server.user);
    w.PasswordEdit->setText(QStringLiteral("not the password"));
    QVERIFY(Compare(w));
    QCOMPARE(prompts.messages.size(), 1);
    QVERIFY2(prompts.messages.first().contains(QStringLiteral("Your user name and password are not defined")),
             qPrintable(prompts.messages.first()));
    w.PasswordEdit->setText(server.password);
    QVERIFY(Compare(w));
    QCOMPARE(prompts.messages.size(), 1);
    QCOMPARE(TreeLines(w.DiffTree).size(), 4);
    QCOMPARE(w.NewDefinitionLabel->text(), QStringLiteral("New: wanted.fdb"));
}

void TestCompare::sideThatCannotBeRead()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kOld), false);
    s.login(kUser);
    const QString broken = WriteFile(s.folder.file(QStringLiteral("broken.sql")),
                                     QStringLiteral("CREATE TABLE X (ID INTEGR);\n"));
    TCompareFrm w;
    w.SetOldSide(TCompareFrm::TargetSide, QString());
    w.SetNewSide(TCompareFrm::ScriptSide, broken);
    QVERIFY(Compare(w));
    QCOMPARE(prompts.messages.size(), 1);
    // Firebird's own words.
    QVERIFY2(prompts.messages.first().contains(QStringLiteral("INTEGR does not exist")), qPrintable(prompts.messages.first()));
    QVERIFY(!w.HasResult());
    QCOMPARE(w.DiffTree->topLevelItemCount(), 0);
    QVERIFY(w.CompareBtn->isEnabled());

    // A side whose kind does not fit is not read at all.
    w.SetNewSide(TCompareFrm::VersionSide, broken);
    QCOMPARE(w.NewSide->text(), QString()); // no backup of this model
    w.NewSide->setText(broken);
    QTest::mouseClick(w.CompareBtn, Qt::LeftButton);
    QCOMPARE(prompts.messages.size(), 2);
    QVERIFY(prompts.messages.last().contains(QStringLiteral(".gbk")));
    QVERIFY(!w.Comparing());
}

void TestCompare::cancel()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kOld), false);
    s.login(kUser);
    const QString script = WriteFile(s.folder.file(QStringLiteral("new.sql")), QString::fromLatin1(kNew));
    TCompareFrm w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.SetOldSide(TCompareFrm::TargetSide, QString());
    w.SetNewSide(TCompareFrm::ScriptSide, script);
    QSignalSpy finished(&w, &TCompareFrm::CompareFinished);
    QTest::mouseClick(w.CompareBtn, Qt::LeftButton);
    QVERIFY(w.Comparing());
    QVERIFY(w.Progress->isVisible());
    QVERIFY(w.CancelBtn->isEnabled());
    QVERIFY(!w.CompareBtn->isEnabled());
    Shot(&w, QStringLiteral("compare-window-reading.png"));
    QTest::mouseClick(w.CancelBtn, Qt::LeftButton);
    QVERIFY(finished.count() > 0 || finished.wait(120000));
    QVERIFY(!w.Comparing());
    QVERIFY(!w.HasResult());
    QCOMPARE(w.SummaryLabel->text(), QStringLiteral("The compare was cancelled."));
    QVERIFY(prompts.messages.isEmpty());
    QVERIFY(w.CompareBtn->isEnabled());
    QVERIFY(!w.Progress->isVisible());

    // Closing while a compare runs stops it and waits for it.
    QTest::mouseClick(w.CompareBtn, Qt::LeftButton);
    QVERIFY(w.Comparing());
    w.close();
    QVERIFY(!w.Comparing());
}

int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
    TestCompare test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_compare.moc"
