// The embedded default: the demo repository and target database, and logging in
// to them as the README tells.
#include "Pilot.h"
#include "Session.h"
#include "catalogue/DMRelations.h"
#include "mainwindow/Startup.h"
#include "platform/ui/Application.h"
#include "platform/ui/Process.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DBGrid.h"
#include "repository/AppSettings.h"
#include "repository/DMIbMaster.h"
#include "repository/DemoDatabase.h"
#include "repository/MDLoginFrm.h"
#include "platform/diagram/DiagramStream.h"
#include "platform/fb/FbStatement.h"

#include <QDateTime>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace testsupport;

// Builds the demo repository and target database in temporary folders and checks them directly
// through SQL, through their decoded diagrams, through the login window and through the
// command-line executable.
class TestDemo : public QObject {
    Q_OBJECT
private slots:
    void createsRepositoryAndSchema();
    void drawsBothSubmodels();
    void refusesToOverwrite_data();
    void refusesToOverwrite();
    void loginOpensTheDemoModel();
    void commandLineWorksWithoutADisplay();
};

// CreateDemo writes Modell.gdb and Demo.gdb into the folder; the test checks the repository rows
// first, then the target schema.
void TestDemo::createsRepositoryAndSchema()
{
    TempFolder folder;
    repository::CreateDemo(folder.path(), QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    const QString repo = folder.file(QStringLiteral("Modell.gdb"));
    const QString target = folder.file(QStringLiteral("Demo.gdb"));
    // The Demo model row must point its dbpath at the target and its savepath at the folder's
    // Backup directory, trailing slash included.
    QCOMPARE(CountIn(repo, QStringLiteral("select count(*) from tibmodell where modellname = 'Demo' and version = 0 "
                                          "and revision = 0 and dbpath = '%1' and savepath = '%2/Backup/'")
                               .arg(target, folder.path())),
             1);
    QCOMPARE(CountIn(repo, QStringLiteral("select count(*) from modelluser where usrname = 'SYSDBA' and adminr = 10")), 1);
    QCOMPARE(CountIn(repo, QStringLiteral("select count(*) from modelversion where version = 0 and revision = 0")), 1);
    QVERIFY(QFileInfo(folder.file(QStringLiteral("Backup"))).isDir());
    // Version 0 is kept as a gbak backup, as New Version keeps a version.
    QVERIFY(QFileInfo(folder.file(QStringLiteral("Backup/Demo_0_0.gbk"))).size() > 0);

    const auto count = [&](const char* sql) { return CountIn(target, QString::fromLatin1(sql)); };
    // Twelve base tables (views have view BLR and are excluded), each with a primary key, since
    // the two counts match.
    QCOMPARE(count("select count(*) from rdb$relations where rdb$system_flag = 0 and rdb$view_blr is null"), 12);
    QCOMPARE(count("select count(*) from rdb$relations where rdb$relation_name = 'V_ORDER_TOTALS'"), 1);
    QCOMPARE(count("select count(*) from rdb$relation_constraints where rdb$constraint_type = 'PRIMARY KEY'"), 12);
    QVERIFY(count("select count(*) from rdb$relation_constraints where rdb$constraint_type = 'UNIQUE'") >= 3);
    QVERIFY(count("select count(*) from rdb$relation_constraints where rdb$constraint_type = 'CHECK'") >= 5);
    // Each of the four delete rules must be used by at least one foreign key.
    for (const char* rule : {"CASCADE", "SET NULL", "SET DEFAULT", "RESTRICT"})
        QVERIFY2(CountIn(target, QStringLiteral("select count(*) from rdb$ref_constraints where rdb$delete_rule = '%1'")
                                     .arg(QString::fromLatin1(rule)))
                     > 0,
                 rule);
    QVERIFY(count("select count(*) from rdb$ref_constraints where rdb$update_rule = 'CASCADE'") > 0);
    QCOMPARE(count("select count(*) from rdb$indices where rdb$index_name in ('IX_CUSTOMER_NAME', 'IX_ORDERS_DATE', "
                   "'IX_EMPLOYEE_NAME', 'UX_WAREHOUSE_NAME', 'IX_PRODUCT_NAME')"),
             5);
    // The target defines exactly four fields whose names start with D_.
    QCOMPARE(count("select count(*) from rdb$fields where rdb$field_name starting with 'D_'"), 4);
    QCOMPARE(count("select count(*) from rdb$procedures where rdb$procedure_name = 'ORDER_TOTAL'"), 1);
    QCOMPARE(count("select count(*) from rdb$triggers where rdb$trigger_name = 'ORDERS_BI'"), 1);
    QCOMPARE(count("select count(*) from rdb$generators where rdb$generator_name = 'GEN_ORDER_ID'"), 1);
}

namespace {

// One shape serves all three queries: the foreign-key query fills id with 0, and the vertex query
// leaves source and target empty.
struct Row {
    QString name;
    int id;
    QString source;
    QString target;
};

// Opens its own embedded connection and reads four columns per row in its default transaction;
// strings are trimmed so padded name columns compare equal to plain names.
QList<Row> rowsIn(const QString& path, const QString& sql)
{
    QList<Row> rows;
    auto c = EmbeddedConnection(path);
    fb::Statement st(c.get(), c->defaultTransaction());
    st.prepare(sql);
    st.execute();
    while (st.fetch())
        rows.append({st.value(0).toString().trimmed(), st.value(1).toInt(), st.value(2).toString().trimmed(),
                     st.value(3).toString().trimmed()});
    return rows;
}

// Each submodel of the demo as the program stored it: every listed table a box
// titled with its name, every foreign key between them a line with its row, and
// no two boxes on top of each other.
void verifyDrawnDemo(const QString& folder)
{
    const QString repo = QDir(folder).filePath(QStringLiteral("Modell.gdb"));
    const QString target = QDir(folder).filePath(QStringLiteral("Demo.gdb"));
    // Lists every foreign key in the target with its referencing table and, through
    // RDB$CONST_NAME_UQ, the table holding the referenced key.
    const QList<Row> keys = rowsIn(target, QStringLiteral(
        "SELECT RC.RDB$CONSTRAINT_NAME, 0, RC.RDB$RELATION_NAME, PK.RDB$RELATION_NAME FROM RDB$RELATION_CONSTRAINTS RC"
        " JOIN RDB$REF_CONSTRAINTS RF ON RF.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME"
        " JOIN RDB$RELATION_CONSTRAINTS PK ON PK.RDB$CONSTRAINT_NAME = RF.RDB$CONST_NAME_UQ"));
    // Exactly two submodels are expected, and each one is checked in turn.
    QCOMPARE(repository::DemoSubmodels().size(), 2);
    for (const repository::DemoSubmodel& submodel : repository::DemoSubmodels()) {
        auto c = EmbeddedConnection(repo);
        fb::Statement st(c.get(), c->defaultTransaction());
        st.prepare(QStringLiteral("SELECT DIAGRAM FROM SUBMODELL WHERE SUBMODELLNAME = '%1'").arg(submodel.name));
        st.execute();
        QVERIFY(st.fetch());
        dc::TDCDiagramDocument doc;
        QString reason;
        // The submodel name is prefixed to the decode failure reason.
        QVERIFY2(dc::DecodeDiagram(st.value(0).toByteArray(), doc, reason), qPrintable(submodel.name + reason));
        // Pointers into doc.objects stay valid because doc is not changed while the submodel is
        // being checked.
        QHash<int, const dc::TDCObjectRecord*> byId;
        for (const dc::TDCObjectRecord& o : doc.objects)
            byId.insert(o.id, &o);

        QHash<QString, int> boxOf;
        for (const Row& r : rowsIn(repo, QStringLiteral("SELECT RELATION_NAME, VERTICES_ID, '', '' FROM MODELLVERTICES "
                                                        "WHERE SUBMODELLNAME = '%1'").arg(submodel.name))) {
            const dc::TDCObjectRecord* box = byId.value(r.id);
            // Each vertex row must name a TTableVertex whose "Felder" item shows the relation
            // name; boxOf then maps the relation name to the box's object id.
            QVERIFY2(box && box->className == QLatin1String("TTableVertex"), qPrintable(r.name));
            QCOMPARE(box->vertexStyle.item(QStringLiteral("Felder"))->text, r.name);
            boxOf.insert(r.name, r.id);
        }
        // Both lists are sorted, so only the set of tables counts, not their order.
        QStringList drawn = boxOf.keys();
        QStringList listed = submodel.tables;
        drawn.sort();
        listed.sort();
        QCOMPARE(drawn, listed);

        // Only foreign keys whose two tables are both drawn in this submodel are expected as
        // lines.
        QStringList expected, lines;
        for (const Row& k : keys)
            if (boxOf.contains(k.source) && boxOf.contains(k.target))
                expected << k.name;
        for (const Row& e : rowsIn(repo, QStringLiteral("SELECT EDGENAME, EDGE_ID, SOURCE_RELATION, TARGET_RELATION "
                                                        "FROM MODELLEDGES WHERE SUBMODELLNAME = '%1'").arg(submodel.name))) {
            const dc::TDCObjectRecord* line = byId.value(e.id);
            // Each edge must be a TReferenceEdge joining the boxes of its source and target
            // relations.
            QVERIFY2(line && line->className == QLatin1String("TReferenceEdge"), qPrintable(e.name));
            QCOMPARE(line->source, boxOf.value(e.source));
            QCOMPARE(line->target, boxOf.value(e.target));
            lines << e.name;
        }
        expected.sort();
        lines.sort();
        QCOMPARE(lines, expected);
        // Each submodel must show at least five reference lines.
        QVERIFY(expected.size() >= 5);

        // Every pair of boxes is compared once (j starts after i), and the failure names the
        // submodel and both ids.
        const QList<int> boxes = boxOf.values();
        for (int i = 0; i < boxes.size(); ++i)
            for (int j = i + 1; j < boxes.size(); ++j)
                QVERIFY2(!byId.value(boxes[i])->rect.intersects(byId.value(boxes[j])->rect),
                         qPrintable(QStringLiteral("%1: boxes %2 and %3 overlap").arg(submodel.name).arg(boxes[i]).arg(boxes[j])));
    }
}

} // namespace

// ScriptedPrompts collects any message shown while the drawn demo is built; none may appear.
void TestDemo::drawsBothSubmodels()
{
    ui::ScriptedPrompts prompts;
    TempFolder folder;
    CreateDrawnDemo(folder.path(), QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join('\n')));
    verifyDrawnDemo(folder.path());
}

void TestDemo::refusesToOverwrite_data()
{
    QTest::addColumn<QString>("existing");
    QTest::newRow("repository exists") << "Modell.gdb";
    QTest::newRow("demo database exists") << "Demo.gdb";
}

// A junk file stands where the demo would go; CreateDemo must throw, leave no other file in the
// folder and leave that file's bytes unchanged.
void TestDemo::refusesToOverwrite()
{
    QFETCH(QString, existing);
    TempFolder folder;
    QFile file(folder.file(existing));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a database");
    file.close();
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             repository::CreateDemo(folder.path(), QStringLiteral("SYSDBA"), QStringLiteral("x")));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{existing});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("not a database"));
}

// The repository path is set as the relative name "Modell.gdb", so the working directory moves to
// the demo folder and is moved back at the end.
void TestDemo::loginOpensTheDemoModel()
{
    ui::ScriptedPrompts prompts;
    TempFolder folder;
    repository::CreateDemo(folder.path(), QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    settings::SetRepositoryPath(QStringLiteral("Modell.gdb"));
    CreateDataModules();
    {
        TFrmLoginMD login;
        login.show();
        QTest::keyClicks(login.UserNameEdit, QStringLiteral("SYSDBA"));
        QTest::keyClicks(login.PasswordEdit, QStringLiteral("masterkey"));
        QTest::mouseClick(login.ConnectModellBtn, Qt::LeftButton);
        QVERIFY(GbakAvailable);
        // After connecting, the model grid's first row must name the Demo model.
        QCOMPARE(login.wwDBGrid1->model()->index(0, 0).data().toString(), QStringLiteral("Demo"));
        // A new version backs the demo up beside it.
        ModalPilot pilot;
        pilot.on(QStringLiteral("IBBackupForm"), [](QWidget* w) {
            QTest::mouseClick(child<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
            return true;
        });
        QTest::mouseClick(login.NewVersionButton, Qt::LeftButton);
        QVERIFY(login.okBtn->isEnabled());
        // After a new version is made, the relations data module must find the ORDER_LINE table.
        QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QStringLiteral("ORDER_LINE")));
        // The backup file is checked only after TProcess::WaitForUnwatched returns.
        TProcess::WaitForUnwatched();
        QVERIFY(QFileInfo(folder.file(QStringLiteral("Backup/Demo_0_0.gbk"))).size() > 0);
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join('\n')));
    }
    DestroyDataModules();
    QDir::setCurrent(previous);
}

// Removes every display variable so the executable must create the demo without a GUI platform;
// ISC_USER supplies the user name and no password is passed.
void TestDemo::commandLineWorksWithoutADisplay()
{
    TempFolder folder;
    QProcess relvane;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    relvane.setProcessEnvironment(env);
    relvane.start(QStringLiteral(RELVANE_EXECUTABLE), {QStringLiteral("--create-demo"), folder.path()});
    // Waits up to two minutes, and shows stderr if the run fails.
    QVERIFY(relvane.waitForFinished(120000));
    QVERIFY2(relvane.exitCode() == 0, relvane.readAllStandardError().constData());
    QCOMPARE(CountIn(folder.file(QStringLiteral("Modell.gdb")),
                     QStringLiteral("select count(*) from modelluser where usrname = 'SYSDBA'")),
             1);
    // The submodels come drawn, as the program draws them.
    verifyDrawnDemo(folder.path());
    // A failed check inside verifyDrawnDemo only returns from that helper, so this stops the test
    // before the second run.
    if (QTest::currentTestFailed())
        return;
    // Once there, it stays: a second run fails and says why.
    relvane.start(QStringLiteral(RELVANE_EXECUTABLE), {QStringLiteral("--create-demo"), folder.path()});
    QVERIFY(relvane.waitForFinished(120000));
    QVERIFY(relvane.exitCode() != 0);
    QVERIFY(relvane.readAllStandardError().contains("already exists"));
}

// Builds a ui::Application rather than using a QTEST main macro, so the tests run under the
// program's own application class.
int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
    TestDemo test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_demo.moc"
