// The diagram window on a generated 2,000-table schema (15 columns per table, about
// 3,000 foreign keys): a submodel that draws every table is opened through the main
// window's "Open Submodel" action (the stored diagram read from the repository,
// loaded and painted), then reconciled with UpdateGraphics. Two submodels:
//   "Drawn": every table and every reference stored with its row; the update only
//            checks (nothing to change).
//   "Boxes": every table with its row, no references; the update draws every
//            reference and inserts its row.
//   "Stale": as "Drawn", plus boxes and rows of tables (and their references) that
//            are not in the database; the update removes them.
// Also the automatic layout of 200 of the tables with their references. Prints the
// figures and the goals; asserts nothing.
//
//   bench_diagram_window [--tables N] [--db PATH] [--layout N] [--runs N] [--gone N]

#include "SchemaGenerator.h"

#include "catalogue/DMRelations.h"
#include "diagrams/DGOverviewFrm.h"
#include "diagrams/DiagramFrm.h"
#include "diagrams/DiagramLayout.h"
#include "diagrams/TableShapes.h"
#include "mainwindow/Main.h"
#include "mainwindow/Startup.h"
#include "platform/diagram/DiagramBox.h"
#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbStatement.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompts.h"
#include "repository/AppSettings.h"
#include "repository/DMIbMaster.h"
#include "repository/RepositoryCreator.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <memory>
#include <numeric>

namespace {

// Reads a generated schema through the database's rdb$ catalogue tables and writes a temporary
// repository. The repository holds one model with three submodels, each stored as a diagram plus
// one row per box and per reference. The real main window then opens each submodel through its
// action, and UpdateGraphics is run on it, with every step timed. "Drawn" and "Boxes" repeat once
// per run, with every window closed between runs and the edge rows of "Boxes" deleted again;
// "Stale" runs once. A separate pass builds a diagram of tables picked by a breadth-first walk
// over the references and times LayoutDiagram on it. Figures keeps every run's time and prints the
// best and the worst.
QTextStream& out()
{
    // The stream is static, so all callers share one buffer.
    static QTextStream stream(stdout);
    return stream;
}

double elapsedMs(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

constexpr int kColumns = 50;
// This uses the same 50-per-row grid at 200 x 130 spacing: table 0 sits at (100, 60) and table 50
// at (100, 190).
QPointF centreOf(int i) { return QPointF(100 + (i % kColumns) * 200.0, 60 + (i / kColumns) * 130.0); }

struct Schema {
    QStringList tables;                         // in name order
    QHash<QString, QStringList> columns;        // table -> "NAME=code" entries
    // Holds the constraint name, the referencing table and the referenced table.
    struct Key {
        QString name, source, target;
    };
    QList<Key> keys;
};

// The caller owns the returned connection; readSchema and prepareRepository hold it in a
// unique_ptr.
fb::Connection* connectTo(const QString& path)
{
    auto* c = new fb::Connection;
    c->setDatabaseName(path);
    c->setParam(fb::Connection::UserNameParam, benchsupport::BenchUser());
    c->setParam(fb::Connection::PasswordParam, benchsupport::BenchPassword());
    c->connect();
    return c;
}

Schema readSchema(const QString& path)
{
    Schema s;
    std::unique_ptr<fb::Connection> c(connectTo(path));
    // Runs one query on the default transaction, calls row for each fetched record, then closes
    // the cursor.
    auto select = [&](const QString& sql, const std::function<void(fb::Statement&)>& row) {
        fb::Statement st(c.get(), c->defaultTransaction());
        st.prepare(sql);
        st.execute();
        while (st.fetch())
            row(st);
        st.closeCursor();
    };
    // Only user tables that are not views are read, in name order. Their positions in this list
    // become the box ids used by storedDiagram and prepareRepository.
    select(QStringLiteral("select trim(rdb$relation_name) from rdb$relations where rdb$system_flag = 0 "
                          "and rdb$view_blr is null order by 1"),
           [&](fb::Statement& st) { s.tables << st.value(0).toString(); });
    select(QStringLiteral("select trim(rdb$relation_name), trim(rdb$field_name), rdb$null_flag from "
                          "rdb$relation_fields where coalesce(rdb$system_flag, 0) = 0 order by rdb$relation_name, "
                          "rdb$field_position"),
           [&](fb::Statement& st) {
               // Columns are listed in field-position order. The code is -1 when rdb$null_flag is
               // null and 1 otherwise.
               s.columns[st.value(0).toString()]
                   << QStringLiteral("%1=%2").arg(st.value(1).toString()).arg(st.value(2).isNull() ? -1 : 1);
           });
    // Each foreign-key constraint is joined to its rdb$ref_constraints row and to the unique
    // constraint it points at, which gives the referenced table. trim removes the padding from the
    // stored names.
    select(QStringLiteral("select trim(rc.rdb$constraint_name), trim(rc.rdb$relation_name), trim(pk.rdb$relation_name) "
                          "from rdb$relation_constraints rc join rdb$ref_constraints rf on rf.rdb$constraint_name = "
                          "rc.rdb$constraint_name join rdb$relation_constraints pk on pk.rdb$constraint_name = "
                          "rf.rdb$const_name_uq where rc.rdb$constraint_type = 'FOREIGN KEY'"),
           [&](fb::Statement& st) {
               s.keys.append({st.value(0).toString(), st.value(1).toString(), st.value(2).toString()});
           });
    c->disconnect();
    return s;
}

// A picture of every table (ids 1..N in name order), with every reference when asked.
QByteArray storedDiagram(const Schema& s, bool withReferences)
{
    // Box ids follow the order of s.tables, so the repository rows written later can use i + 1.
    dc::TDCDiagramBox box;
    box.setStyleLibrary(*TabellenTemplate);
    QHash<QString, dc::TDCVertex*> vertexOf;
    for (int i = 0; i < s.tables.size(); ++i) {
        auto* v = new TTableVertex(centreOf(i));
        dc::TDCStyleItem* item = v->StyleItem(QStringLiteral("Felder"));
        item->text = s.tables[i];
        item->data = s.columns.value(s.tables[i]);
        box.AddObject(v);
        vertexOf.insert(s.tables[i], v);
    }
    if (withReferences)
        for (const Schema::Key& k : s.keys) {
            dc::TDCVertex* a = vertexOf.value(k.source);
            dc::TDCVertex* b = vertexOf.value(k.target);
            // Every key's source and target must be in s.tables, or vertexOf returns null here.
            // Each end is attached at the point of its box that faces the other box's centre.
            box.AddObject(NewReferenceEdge(a, b, a->ConnectionPointTowards(b->ConnectionRect().center()),
                                           b->ConnectionPointTowards(a->ConnectionRect().center())));
        }
    return box.SaveToStream(TabellenTemplate);
}

// The schema plus `gone` tables that are not in the database, each referring to the one
// before: rows and boxes of tables dropped outside the program.
Schema withGoneTables(const Schema& s, int gone)
{
    // The gone tables are appended after the real ones, so every real table keeps its position and
    // its id.
    Schema out = s;
    for (int i = 0; i < gone; ++i) {
        // Names are zero-padded to four digits: GONE_0000, GONE_0001 and so on.
        const QString name = QStringLiteral("GONE_%1").arg(i, 4, 10, QLatin1Char('0'));
        out.tables << name;
        out.columns.insert(name, {QStringLiteral("ID=0"), QStringLiteral("PREVIOUS_ID=3")});
        // The first gone table has no key. For gone = 3 this adds GONE_0001 -> GONE_0000 and
        // GONE_0002 -> GONE_0001. Index size() - 2 is the previous table because the new name was
        // just appended.
        if (i > 0)
            out.keys.append({QStringLiteral("FK_GONE_%1").arg(i), name, out.tables[out.tables.size() - 2]});
    }
    return out;
}

void prepareRepository(const QString& repo, const QString& schemaPath, const Schema& s, const Schema& stale)
{
    repository::CreateRepository(repo, benchsupport::BenchUser(), benchsupport::BenchPassword());
    std::unique_ptr<fb::Connection> c(connectTo(repo));
    // All rows go into one transaction, committed at the end, so the repository is filled in a
    // single step.
    fb::Transaction tr(c.get());
    auto run = [&](const QString& sql, const QVariantList& values) {
        fb::Statement st(c.get(), &tr);
        st.prepare(sql, false);
        for (int i = 0; i < values.size(); ++i)
            st.setParam(i, values[i]);
        st.execute();
    };
    // Model 1 gets DBPATH set to the schema database that the window will read.
    run(QStringLiteral("insert into TIBMODELL (MODELLID, MODELLNAME, VERSION, REVISION, DBPATH, SAVEPATH, SERVER, "
                       "IBPROTOCOL, IBVERSION) values (1, 'Bench', 0, 0, ?, '', '', 0, 1)"),
        {schemaPath});
    run(QStringLiteral("insert into MODELLUSER (MODELLID, USRNAME, ROLESTRING, ADMINR) values (1, ?, '', 10)"),
        {benchsupport::BenchUser()});
    run(QStringLiteral("insert into MODELVERSION (MODELLID, VERSION, REVISION) values (1, 0, 0)"), {});
    // The vertex and edge inserts are prepared once and reused for every row.
    fb::Statement vertex(c.get(), &tr);
    vertex.prepare(QStringLiteral("insert into MODELLVERTICES (MODELLID, SUBMODELLNAME, RELATION_NAME, VERTICES_ID, "
                                  "VERTICE_TYPE) values (1, ?, ?, ?, 1)"),
                   false);
    fb::Statement edge(c.get(), &tr);
    edge.prepare(QStringLiteral("insert into MODELLEDGES (MODELLID, SUBMODELLNAME, EDGENAME, EDGETYPE, EDGE_ID, "
                                "SOURCE_RELATION, TARGET_RELATION) values (1, ?, ?, 1, ?, ?, ?)"),
                 false);
    for (const QString& submodel : {QStringLiteral("Drawn"), QStringLiteral("Boxes"), QStringLiteral("Stale")}) {
        const bool drawn = submodel != QLatin1String("Boxes");
        // "Stale" is pictured from the schema that includes the gone tables; the other two use the
        // real schema.
        const Schema& pictured = submodel == QLatin1String("Stale") ? stale : s;
        run(QStringLiteral("insert into SUBMODELL (MODELLID, SUBMODELLNAME, DIAGRAM) values (1, ?, ?)"),
            {submodel, storedDiagram(pictured, drawn)});
        for (int i = 0; i < pictured.tables.size(); ++i) {
            vertex.setParam(0, submodel);
            vertex.setParam(1, pictured.tables[i]);
            // Ids start at 1 and follow the order in which storedDiagram added the boxes.
            vertex.setParam(2, i + 1);
            vertex.execute();
        }
        if (!drawn)
            continue;
        // Edge ids follow the vertices in the order the picture added them.
        for (int k = 0; k < pictured.keys.size(); ++k) {
            edge.setParam(0, submodel);
            edge.setParam(1, pictured.keys[k].name);
            // For example, with 2,000 tables the first key gets id 2001 and the second 2002.
            edge.setParam(2, int(pictured.tables.size()) + k + 1);
            edge.setParam(3, pictured.keys[k].source);
            edge.setParam(4, pictured.keys[k].target);
            edge.execute();
        }
    }
    tr.commit();
    c->disconnect();
}

struct Figures {
    QList<double> ms;
    void add(double v) { ms << v; }
    // Returns 0 when nothing was recorded, for example when the first open failed.
    double best() const { return ms.isEmpty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
    QString text() const
    {
        if (ms.isEmpty())
            return QStringLiteral("-");
        return QStringLiteral("best %1 ms, worst %2 ms (%3 runs)")
            .arg(best(), 0, 'f', 1)
            .arg(*std::max_element(ms.begin(), ms.end()), 0, 'f', 1)
            .arg(ms.size());
    }
};

// Returns null without recording a time when the submodel row is not found or no window appears.
// Otherwise the time covers the action, the maximising, a forced repaint and the pending events.
TFrmDiagram* open(TfrmMain& main, const QString& submodel, Figures& figure)
{
    // The submodel dataset is positioned on the named row before the action is triggered.
    if (!IbMasterDM->Submodell->Locate(QStringLiteral("SUBMODELLNAME"), submodel))
        return nullptr;
    QElapsedTimer t;
    t.start();
    main.OpenSubModel->trigger();
    auto* w = dynamic_cast<TFrmDiagram*>(main.FindDiagramWindow(submodel));
    if (!w)
        return nullptr;
    w->parentWidget()->showMaximized();
    // Until the first paint of the window is done.
    w->DiagramBox->viewport()->repaint();
    QCoreApplication::processEvents();
    figure.add(elapsedMs(t));
    return w;
}

// Closes and destroys every diagram window without saving (the runs must start alike).
void closeAll(TfrmMain& main)
{
    for (const QString& name : {QStringLiteral("Drawn"), QStringLiteral("Boxes"), QStringLiteral("Stale")})
        if (IDiagramWindow* w = main.FindDiagramWindow(name))
            delete w->Window()->parentWidget();
    // Events left pending by the closing are handled before the next open starts.
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    // The embedded environment is set up before the application object is created.
    fb::EnsureEmbeddedEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption tablesOpt(QStringLiteral("tables"), QStringLiteral("Tables in the generated schema."),
                                       QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Database file."), QStringLiteral("path"));
    const QCommandLineOption layoutOpt(QStringLiteral("layout"), QStringLiteral("Tables laid out automatically."),
                                       QStringLiteral("n"), QStringLiteral("200"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Repetitions of each step."),
                                     QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption goneOpt(QStringLiteral("gone"), QStringLiteral("Tables of \"Stale\" not in the database."),
                                     QStringLiteral("n"), QStringLiteral("500"));
    parser.addOptions({tablesOpt, dbOpt, layoutOpt, runsOpt, goneOpt});
    parser.process(app);
    const int tables = parser.value(tablesOpt).toInt();
    const int layoutTables = parser.value(layoutOpt).toInt();
    const int runs = std::max(1, parser.value(runsOpt).toInt());
    // gone is clamped to at least 1, like runs.
    const int gone = std::max(1, parser.value(goneOpt).toInt());
    const QString path = parser.isSet(dbOpt) ? parser.value(dbOpt) : benchsupport::DefaultSchemaPath(tables);
    // Makes sure the schema database for this table count exists, printing each progress line it
    // reports.
    benchsupport::EnsureSchemaDatabase(path, tables, false, [](const QString& line) { out() << line << Qt::endl; });

    RegisterTableShapes();
    CreateTableStyleLibrary(KeyMarkerImages());
    InstallDiagramWindows();
    // The schema is read before the repository is built, because the stored diagrams are made from
    // it.
    const Schema schema = readSchema(path);
    out() << QStringLiteral("%1 tables, %2 columns, %3 foreign keys")
                 .arg(schema.tables.size())
                 .arg(std::accumulate(schema.columns.begin(), schema.columns.end(), qsizetype(0),
                                      [](qsizetype n, const QStringList& l) { return n + l.size(); }))
                 .arg(schema.keys.size())
          << Qt::endl;

    QTemporaryDir repoDir;
    const QString repo = repoDir.filePath(QStringLiteral("Modell.gdb"));
    const Schema stale = withGoneTables(schema, gone);
    prepareRepository(repo, path, schema, stale);
    // The settings must name the repository before the data modules are created.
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
    CurrentUser = benchsupport::BenchUser();
    // These match the user row written to MODELLUSER, which has ADMINR 10.
    CurrentRights = 10;
    auto* db = m->DefaultDatabase;
    db->setParam(fb::Connection::PathParam, path);
    db->setParam(fb::Connection::UserNameParam, benchsupport::BenchUser());
    db->setParam(fb::Connection::PasswordParam, benchsupport::BenchPassword());
    db->connect();
    m->OpenAllCatalogues();
    m->OpenSubmodelQueries();

    {
        // The window lives in its own block, so it is destroyed before DestroyDataModules runs.
        TfrmMain main;
        // These globals point at stack objects; they are reset to null before the block ends.
        frmMain = &main;
        TFrmDGoverview overview(&main);
        FrmDGoverview = &overview;
        main.ModelOpened();
        main.resize(1280, 800);
        main.show();
        if (!QTest::qWaitForWindowExposed(&main))
            out() << QStringLiteral("(the window was not exposed)") << Qt::endl;
        QCoreApplication::processEvents();

        Figures openDrawn, updateDrawn, openBoxes, updateBoxes, updateAgain;
        int drawnEdges = 0, boxesEdges = 0, boxesChanges = 0;
        for (int r = 0; r < runs; ++r) {
            TFrmDiagram* w = open(main, QStringLiteral("Drawn"), openDrawn);
            if (!w) {
                out() << "the submodel Drawn could not be opened" << Qt::endl;
                break;
            }
            QElapsedTimer t;
            t.start();
            w->UpdateGraphics();
            updateDrawn.add(elapsedMs(t));
            drawnEdges = int(w->DiagramBox->Edges().size());
            // "Drawn" already stores every reference, so any listed change is reported.
            if (!w->LastUpdateChanges.isEmpty())
                out() << "unexpected changes in Drawn: " << w->LastUpdateChanges.size() << Qt::endl;
            closeAll(main);
        }
        for (int r = 0; r < runs; ++r) {
            TFrmDiagram* w = open(main, QStringLiteral("Boxes"), openBoxes);
            if (!w) {
                out() << "the submodel Boxes could not be opened" << Qt::endl;
                break;
            }
            QElapsedTimer t;
            t.start();
            w->UpdateGraphics();
            updateBoxes.add(elapsedMs(t));
            boxesEdges = int(w->DiagramBox->Edges().size());
            boxesChanges = int(w->LastUpdateChanges.size());
            // A second update on the same window times the case where the first update has already
            // drawn everything.
            t.restart();
            w->UpdateGraphics();
            updateAgain.add(elapsedMs(t));
            // The next run starts from boxes only again: the drawn rows go.
            fb::Statement st(m->IBModellConnection, m->IbModellTransaction);
            st.prepare(QStringLiteral("delete from MODELLEDGES where SUBMODELLNAME = 'Boxes'"));
            st.execute();
            // The dataset is refreshed so that it matches the deleted rows before the window is
            // closed.
            m->ModellEdges->Refresh();
            closeAll(main);
        }
        // Once only: the update deletes what the next run would need.
        Figures openStale, updateStale;
        int staleChanges = 0, staleBoxes = 0;
        if (TFrmDiagram* w = open(main, QStringLiteral("Stale"), openStale)) {
            QElapsedTimer t;
            t.start();
            w->UpdateGraphics();
            updateStale.add(elapsedMs(t));
            staleChanges = int(w->LastUpdateChanges.size());
            // Shows how many boxes are left after the gone tables have been removed.
            staleBoxes = int(w->DiagramBox->Vertices().size());
            closeAll(main);
        }
        // Messages collected by the scripted prompts are discarded.
        prompts.messages.clear();
        out() << QStringLiteral("open \"Drawn\" (%1 boxes, %2 references) with the first paint: %3")
                     .arg(schema.tables.size())
                     .arg(drawnEdges)
                     .arg(openDrawn.text())
              << Qt::endl;
        out() << QStringLiteral("UpdateGraphics on \"Drawn\" (nothing to change): %1").arg(updateDrawn.text()) << Qt::endl;
        out() << QStringLiteral("open \"Boxes\" (%1 boxes, no references) with the first paint: %2")
                     .arg(schema.tables.size())
                     .arg(openBoxes.text())
              << Qt::endl;
        out() << QStringLiteral("UpdateGraphics on \"Boxes\" (draws %1 references, %2 changes listed): %3")
                     .arg(boxesEdges)
                     .arg(boxesChanges)
                     .arg(updateBoxes.text())
              << Qt::endl;
        out() << QStringLiteral("UpdateGraphics on \"Boxes\" again (nothing to change): %1").arg(updateAgain.text())
              << Qt::endl;
        out() << QStringLiteral("UpdateGraphics on \"Stale\" (%1 tables gone from the database with their references; "
                                "%2 changes listed, %3 boxes left): %4")
                     .arg(gone)
                     .arg(staleChanges)
                     .arg(staleBoxes)
                     .arg(updateStale.text())
              << Qt::endl;
        out() << QStringLiteral("goals: open under 2000 ms, Update under 5000 ms") << Qt::endl;
        FrmDGoverview = nullptr;
        frmMain = nullptr;
    }

    // The automatic layout of the first tables of the schema with the references among them.
    if (layoutTables > 0) {
        // Tables connected by their references: a breadth-first walk from the first one.
        QHash<QString, QStringList> neighbours;
        // Each key is entered at both ends, so the walk follows references in either direction.
        for (const Schema::Key& k : schema.keys) {
            neighbours[k.source] << k.target;
            neighbours[k.target] << k.source;
        }
        QStringList picked;
        QSet<QString> seen;
        // Walks start from each table in name order that has not been seen yet. If the first
        // connected group holds 150 tables and layoutTables is 200, the next unseen table starts a
        // walk that adds the remaining 50.
        for (const QString& start : schema.tables) {
            if (picked.size() >= layoutTables)
                break;
            if (seen.contains(start))
                continue;
            QStringList queue{start};
            seen.insert(start);
            while (!queue.isEmpty() && picked.size() < layoutTables) {
                const QString t = queue.takeFirst();
                picked << t;
                for (const QString& n : neighbours.value(t))
                    if (!seen.contains(n)) {
                        seen.insert(n);
                        queue << n;
                    }
            }
        }
        Figures layout;
        int laidEdges = 0;
        for (int r = 0; r < runs; ++r) {
            // Each run builds a new box, so every layout starts from the same grid positions.
            dc::TDCDiagramBox box;
            box.setStyleLibrary(*TabellenTemplate);
            QHash<QString, dc::TDCVertex*> vertexOf;
            for (int i = 0; i < picked.size(); ++i) {
                auto* v = new TTableVertex(centreOf(i));
                v->StyleItem(QStringLiteral("Felder"))->text = picked[i];
                v->StyleItem(QStringLiteral("Felder"))->data = schema.columns.value(picked[i]);
                box.AddObject(v);
                vertexOf.insert(picked[i], v);
            }
            for (const Schema::Key& k : schema.keys) {
                dc::TDCVertex* a = vertexOf.value(k.source);
                dc::TDCVertex* b = vertexOf.value(k.target);
                // Only keys whose tables were both picked become references.
                if (a && b)
                    box.AddObject(NewReferenceEdge(a, b, {}, {}));
            }
            laidEdges = int(box.Edges().size());
            DiagramPlacement before;
            QString error;
            QElapsedTimer t;
            t.start();
            // A failed layout ends the runs; the failed run is not recorded.
            if (!LayoutDiagram(&box, before, error)) {
                out() << "layout failed: " << error << Qt::endl;
                break;
            }
            layout.add(elapsedMs(t));
        }
        out() << QStringLiteral("automatic layout of %1 tables with %2 references: %3")
                     .arg(picked.size())
                     .arg(laidEdges)
                     .arg(layout.text())
              << Qt::endl;
        out() << QStringLiteral("goal: layout under 1000 ms") << Qt::endl;
    }
    // Data modules are destroyed after the window block has ended, and the style library is
    // destroyed last.
    DestroyDataModules();
    DestroyTableStyleLibrary();
    return 0;
}
