// The main window's navigator on a generated 2,000-table schema: locating a table by
// a typed prefix (one keystroke at a time), switching the table filter between
// all, used and unused, and moving the current table one row down. Each step is
// timed through the real controls, offscreen. The reference for the filter is the
// same evaluation searching the vertex rows once per table, as a plain filter would.
// Prints the figures; nothing is asserted.
//
//   bench_navigator [--tables N] [--db PATH] [--used N] [--runs N]

#include "SchemaGenerator.h"

#include "catalogue/DMRelations.h"
#include "mainwindow/Main.h"
#include "mainwindow/Startup.h"
#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbStatement.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/IncrementalSearchEdit.h"
#include "repository/AppSettings.h"
#include "repository/DMIbMaster.h"
#include "repository/RepositoryCreator.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <algorithm>

namespace {

// Every line of output goes through this one stdout stream. It is a function-local static, so it
// is created on first use and shared by all callers.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Collects timing samples in milliseconds. text() summarises them as mean, median and maximum. For
// an even count the median is the upper middle value: samples 3, 1, 2, 4 sort to 1, 2, 3, 4, index
// 4/2 = 2 gives 3, with mean 2.5 and max 4.
struct Figures {
    QList<double> ms;
    void add(double v) { ms << v; }
    QString text() const
    {
        // With no samples the mean would divide by zero and sorted[0] would index an empty list,
        // so a dash is printed instead.
        if (ms.isEmpty())
            return QStringLiteral("-");
        QList<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double v : ms)
            sum += v;
        return QStringLiteral("mean %1 ms, median %2 ms, max %3 ms (%4 samples)")
            .arg(sum / ms.size(), 0, 'f', 1)
            .arg(sorted[sorted.size() / 2], 0, 'f', 1)
            .arg(sorted.last(), 0, 'f', 1)
            .arg(ms.size());
    }
};

// Nanoseconds scaled to fractional milliseconds, e.g. 2,500,000 ns gives 2.5 ms, keeping
// sub-millisecond precision.
double elapsedMs(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// A model on the schema with one submodel that draws every `step`-th table.
void prepareRepository(const QString& repo, const QString& schema, int used, int tables)
{
    repository::CreateRepository(repo, benchsupport::BenchUser(), benchsupport::BenchPassword());
    fb::Connection c;
    c.setDatabaseName(repo);
    c.setParam(fb::Connection::UserNameParam, benchsupport::BenchUser());
    c.setParam(fb::Connection::PasswordParam, benchsupport::BenchPassword());
    c.connect();
    fb::Transaction tr(&c);
    // Each statement runs on the shared transaction tr with positional parameters, so all the
    // repository inserts become visible together at the commit below.
    auto run = [&](const QString& sql, const QVariantList& values) {
        fb::Statement st(&c, &tr);
        st.prepare(sql, false);
        for (int i = 0; i < values.size(); ++i)
            st.setParam(i, values[i]);
        st.execute();
    };
    // Model 1 records the schema file as its DBPATH, which ties the repository to the generated
    // catalogue.
    run(QStringLiteral("insert into TIBMODELL (MODELLID, MODELLNAME, VERSION, REVISION, DBPATH, SAVEPATH, SERVER, "
                       "IBPROTOCOL, IBVERSION) values (1, 'Bench', 0, 0, ?, '', '', 0, 1)"),
        {schema});
    // The user gets ADMINR 10, the same value main later sets as CurrentRights for the same user.
    run(QStringLiteral("insert into MODELLUSER (MODELLID, USRNAME, ROLESTRING, ADMINR) values (1, ?, '', 10)"),
        {benchsupport::BenchUser()});
    run(QStringLiteral("insert into MODELVERSION (MODELLID, VERSION, REVISION) values (1, 0, 0)"), {});
    run(QStringLiteral("insert into SUBMODELL (MODELLID, SUBMODELLNAME) values (1, 'Big')"), {});
    // The table names, straight from the schema.
    fb::Connection target;
    target.setDatabaseName(schema);
    target.setParam(fb::Connection::UserNameParam, benchsupport::BenchUser());
    target.setParam(fb::Connection::PasswordParam, benchsupport::BenchPassword());
    target.connect();
    QStringList names;
    {
        // Only user tables are listed: system relations are skipped by the flag, and views by
        // their non-null BLR. Ordering by name makes the every-step-th pick below deterministic.
        fb::Statement st(&target, target.defaultTransaction());
        st.prepare(QStringLiteral("select rdb$relation_name from rdb$relations where rdb$system_flag = 0 "
                                  "and rdb$view_blr is null order by 1"));
        st.execute();
        while (st.fetch())
            names << st.value(0).toString();
    }
    target.disconnect();
    // With 2000 tables and 500 used, step is 4, so tables 0, 4, 8, … are drawn with ids 1 to 500.
    // If used exceeds tables, the step falls to 1 and every table is drawn. If used is 0 or less,
    // the loop adds no rows. The inner max keeps a zero used from dividing by zero.
    const int step = std::max(1, tables / std::max(1, used));
    fb::Statement vertex(&c, &tr);
    vertex.prepare(QStringLiteral("insert into MODELLVERTICES (MODELLID, SUBMODELLNAME, RELATION_NAME, VERTICES_ID, "
                                  "VERTICE_TYPE) values (1, 'Big', ?, ?, 1)"),
                   false);
    int id = 0;
    // The loop stops once used rows are inserted or the names run out, whichever comes first. The
    // step comes from the requested count, not names.size().
    for (int i = 0; i < names.size() && id < used; i += step) {
        vertex.setParam(0, names[i]);
        // VERTICES_ID runs 1, 2, 3… in insertion order.
        vertex.setParam(1, ++id);
        vertex.execute();
    }
    // Committed before disconnecting; without it the vertex and model rows would be lost.
    tr.commit();
    c.disconnect();
}

} // namespace

int main(int argc, char** argv)
{
    fb::EnsureEmbeddedEnvironment();
    // An explicitly set platform is respected; offscreen is only the fallback.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption tablesOpt(QStringLiteral("tables"), QStringLiteral("Tables in the generated schema."),
                                       QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Database file."), QStringLiteral("path"));
    const QCommandLineOption usedOpt(QStringLiteral("used"), QStringLiteral("Tables drawn in the submodel."),
                                     QStringLiteral("n"), QStringLiteral("500"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Repetitions of each step."),
                                     QStringLiteral("n"), QStringLiteral("5"));
    parser.addOptions({tablesOpt, dbOpt, usedOpt, runsOpt});
    parser.process(app);
    const int tables = parser.value(tablesOpt).toInt();
    const int used = parser.value(usedOpt).toInt();
    // runs is clamped to at least 1, while tables and used are taken as given, and non-numeric
    // text reads as 0.
    const int runs = std::max(1, parser.value(runsOpt).toInt());
    // Without --db the schema file path is derived from the table count.
    const QString path = parser.isSet(dbOpt) ? parser.value(dbOpt) : benchsupport::DefaultSchemaPath(tables);
    // Progress lines from building or checking the schema are printed through the shared stream.
    benchsupport::EnsureSchemaDatabase(path, tables, false, [](const QString& line) { out() << line << Qt::endl; });

    // The repository lives in a temporary directory removed when repoDir is destroyed at the end
    // of main.
    QTemporaryDir repoDir;
    const QString repo = repoDir.filePath(QStringLiteral("Modell.gdb"));
    prepareRepository(repo, path, used, tables);
    settings::SetRepositoryPath(repo);
    CreateDataModules();
    ui::ScriptedPrompts prompts;
    auto* m = IbMasterDM;
    m->IBModellConnection->connect();
    m->tibModell->setParam(QStringLiteral("user"), benchsupport::BenchUser());
    m->tibModell->Open();
    m->ModellVersion->Open();
    m->ModellUser->Open();
    m->ModellChangen->Open();
    // User and rights are set to match the MODELLUSER row written by prepareRepository.
    CurrentUser = benchsupport::BenchUser();
    CurrentRights = 10;
    auto* db = m->DefaultDatabase;
    db->setParam(fb::Connection::PathParam, path);
    db->setParam(fb::Connection::UserNameParam, benchsupport::BenchUser());
    db->setParam(fb::Connection::PasswordParam, benchsupport::BenchPassword());
    db->connect();
    m->OpenAllCatalogues();

    {
        // The form lives in its own block, so it is destroyed before DestroyDataModules runs.
        // frmMain is cleared just before that so no dangling pointer remains.
        TfrmMain main;
        frmMain = &main;
        main.ModelOpened();
        main.resize(1280, 800);
        main.show();
        // A window that is not exposed is only reported; timings still run.
        if (!QTest::qWaitForWindowExposed(&main))
            out() << QStringLiteral("(the window was not exposed)") << Qt::endl;
        QCoreApplication::processEvents();
        data::TSqlQuery* relations = RelationsDM->Relations;
        out() << QStringLiteral("%1 tables listed, %2 vertex rows in the current submodel")
                     .arg(relations->RecordCount())
                     .arg(m->ModellVertices->RecordCount())
              << Qt::endl;

        // Locate: type a name in the middle of the list, a keystroke at a time.
        Figures locate;
        relations->setRecNo(0);
        // The target is the row two-thirds down, e.g. row 1333 of 2000 (integer division), so the
        // search has to travel well past the start.
        const QString wanted = relations->rowValue(relations->RecordCount() * 2 / 3,
                                                   relations->FieldByName(QStringLiteral("RDB$RELATION_NAME"))->Index())
                                   .toString();
        for (int r = 0; r < runs; ++r) {
            // Each run clears the edit and returns to the first record, so every run types the
            // full name from scratch.
            main.LocateRelation->clear();
            relations->First();
            for (const QChar ch : wanted) {
                QElapsedTimer t;
                t.start();
                // Each sample covers one keystroke plus the event processing it triggers.
                QTest::keyClick(main.LocateRelation, ch.toLatin1());
                QCoreApplication::processEvents();
                locate.add(elapsedMs(t));
            }
        }
        // Only the final run's result is checked, by comparing the current record's name with the
        // target.
        const bool found = relations->FieldByName(QStringLiteral("RDB$RELATION_NAME"))->AsString() == wanted;
        out() << QStringLiteral("locate \"%1\" by typed prefix, per keystroke: %2%3")
                     .arg(wanted, locate.text(), found ? QString() : QStringLiteral(" (NOT FOUND)"))
              << Qt::endl;

        // Filter: used, unused, all, through the radio buttons.
        Figures usedFig, unusedFig, allFig;
        // Row counts are taken after the used and unused clicks. The all click passes a null
        // pointer, so no count is stored for it.
        int usedRows = 0, unusedRows = 0;
        for (int r = 0; r < runs; ++r) {
            // Each run clicks used, then unused, then all, so every run ends with the full list.
            for (auto [radio, fig, rows] : {std::tuple{main.CheckUsed, &usedFig, &usedRows},
                                            std::tuple{main.CheckUnused, &unusedFig, &unusedRows},
                                            std::tuple{main.CheckAll, &allFig, static_cast<int*>(nullptr)}}) {
                QElapsedTimer t;
                t.start();
                QTest::mouseClick(radio, Qt::LeftButton);
                QCoreApplication::processEvents();
                fig->add(elapsedMs(t));
                if (rows)
                    *rows = relations->RecordCount();
            }
        }
        out() << QStringLiteral("filter used (%1 rows): %2").arg(usedRows).arg(usedFig.text()) << Qt::endl;
        out() << QStringLiteral("filter unused (%1 rows): %2").arg(unusedRows).arg(unusedFig.text()) << Qt::endl;
        out() << QStringLiteral("filter all: %1").arg(allFig.text()) << Qt::endl;

        // Reference: the filter searching the vertex rows once per table.
        Figures plain;
        // The installed handler is kept so it can be restored once the reference is timed.
        const auto ours = relations->OnFilterRecord;
        // The reference scans the vertex rows linearly for every table. With 2000 tables and 500
        // vertex rows that is up to 1,000,000 comparisons per pass.
        relations->OnFilterRecord = [m](data::TDataSet& ds, bool& accept) {
            const QString name = ds.FieldByName(QStringLiteral("RDB$RELATION_NAME"))->AsString();
            data::TSqlQuery* v = m->ModellVertices;
            const int f = v->FieldByName(QStringLiteral("RELATION_NAME"))->Index();
            bool hit = false;
            // The scan stops at the first match, so only unused tables cost a full pass.
            for (int row = 0; row < v->RecordCount() && !hit; ++row)
                hit = v->rowValue(row, f).toString() == name;
            accept = hit;
        };
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            // Turning filtering off then on makes each sample time one fresh application of the
            // current handler, without reopening the catalogue.
            relations->setFiltered(false);
            relations->setFiltered(true);
            plain.add(elapsedMs(t));
        }
        relations->OnFilterRecord = ours;
        Figures oursOnly;
        // The same off/on toggle is timed with the restored handler, so both figures measure the
        // same operation.
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            relations->setFiltered(false);
            relations->setFiltered(true);
            oursOnly.add(elapsedMs(t));
        }
        // Filtering is left off after the comparison.
        relations->setFiltered(false);
        out() << QStringLiteral("filter evaluation alone (no catalogue reopen): ours %1; reference, vertex rows "
                                "searched per table: %2")
                     .arg(oursOnly.text(), plain.text())
              << Qt::endl;

        // Move the current table one row down with the keyboard.
        main.CheckAll->click();
        Figures move;
        main.RelationsGrid->setFocus();
        // Starting in the middle leaves room for the default 50 moves (5 runs × 10) without
        // reaching the last row of 2000.
        relations->setRecNo(relations->RecordCount() / 2);
        QCoreApplication::processEvents();
        for (int r = 0; r < runs * 10; ++r) {
            QElapsedTimer t;
            t.start();
            QTest::keyClick(main.RelationsGrid, Qt::Key_Down);
            QCoreApplication::processEvents();
            move.add(elapsedMs(t));
        }
        out() << QStringLiteral("move the current table one row down (all details follow): %1").arg(move.text())
              << Qt::endl;
        // The goal is printed for comparison only; nothing checks it.
        out() << QStringLiteral("goal: each step under 50 ms") << Qt::endl;
        frmMain = nullptr;
    }
    // The data modules are destroyed only after the main form is gone.
    DestroyDataModules();
    return 0;
}
