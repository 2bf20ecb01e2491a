#pragma once
// A model "Shop" on a small target database, logged in as its administrator, with
// three submodels in the repository, and the main window on it. Diagram windows
// are recording stand-ins.

#include "DiagramStandIn.h"
#include "Session.h"
#include "TestSupport.h"
#include "catalogue/DMRelations.h"
#include "mainwindow/Main.h"
#include "platform/fb/FbStatement.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompts.h"
#include "repository/DMIbMaster.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>
#include <memory>

namespace testsupport {

// The tests count on these exact objects: CHILD's three columns in this order, the index on CODE,
// the named foreign key to PARENT, and LONER with no primary key, only a unique constraint, a
// default and a computed column.
inline const QString kShopSchema = QStringLiteral(
    "CREATE TABLE PARENT (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40));\n"
    "CREATE TABLE CHILD (ID INTEGER NOT NULL PRIMARY KEY, PARENT_ID INTEGER, CODE VARCHAR(10) NOT NULL,\n"
    "  CONSTRAINT FK_CHILD_PARENT FOREIGN KEY (PARENT_ID) REFERENCES PARENT (ID));\n"
    "CREATE INDEX IX_CHILD_CODE ON CHILD (CODE);\n"
    "CREATE TABLE LONER (ID INTEGER NOT NULL, NOTE VARCHAR(20) DEFAULT 'none', TOTAL COMPUTED BY (ID * 2),\n"
    "  CONSTRAINT UQ_LONER UNIQUE (ID));\n");

class Shop {
public:
    // Declared first, so it is constructed before the session and main window and destroyed after
    // them; tests read its recorded messages and queue confirm answers on it.
    ui::ScriptedPrompts prompts;
    Session session;
    DiagramStandInFactory factory;
    // Stays -1 until addModel returns the model's id; vertex and edge put this id into their SQL,
    // so they are only usable after the constructor's first step.
    int model = -1;
    std::unique_ptr<TfrmMain> main;

    // S1: PARENT, CHILD and the reference; S2: CHILD, LONER; S3: CHILD, PARENT and the reference.
    // extraSchema: more objects for one test, run after the shop's own.
    explicit Shop(bool withSubmodels = true, const QString& extraSchema = QString())
        : session(kShopSchema + extraSchema)
    {
        model = session.addModel(QStringLiteral("Shop"), QStringLiteral("SYSDBA"), 10);
        if (withSubmodels) {
            // The submodel rows are inserted before any vertex or edge that names them.
            for (const char* s : {"S1", "S2", "S3"})
                repo(QStringLiteral("INSERT INTO SUBMODELL (MODELLID, SUBMODELLNAME) VALUES (%1, '%2')")
                         .arg(model)
                         .arg(QString::fromLatin1(s)));
            // Ids are numbered per submodel: vertices take 1 and 2, and the edge continues with 3.
            vertex("S1", "PARENT", 1);
            vertex("S1", "CHILD", 2);
            edge("S1", "FK_CHILD_PARENT", 3, "CHILD", "PARENT");
            vertex("S2", "CHILD", 1);
            vertex("S2", "LONER", 2);
            vertex("S3", "CHILD", 1);
            vertex("S3", "PARENT", 2);
            edge("S3", "FK_CHILD_PARENT", 3, "CHILD", "PARENT");
        }
        // Connects only after the repository rows exist.
        session.connectTarget(QStringLiteral("SYSDBA"), 10);
        // Closing and reopening makes the submodel queries read the rows inserted above.
        IbMasterDM->CloseSubmodelQueries();
        IbMasterDM->OpenSubmodelQueries();
        // The log and failure list are static and outlive each Shop, so a fresh fixture empties
        // them before its window can add entries.
        DiagramStandIn::log.clear();
        DiagramStandIn::failSaveOf.clear();
        main = std::make_unique<TfrmMain>();
        // The global frmMain points at this window before ModelOpened and show run.
        frmMain = main.get();
        main->ModelOpened();
        main->show();
    }

    ~Shop()
    {
        main.reset();
        DiagramStandIn::log.clear();
        DiagramStandIn::failSaveOf.clear();
    }

    void repo(const QString& sql) const
    {
        // Each call opens its own embedded connection to the repository file, runs the statement
        // and disconnects again.
        auto c = EmbeddedConnection(session.repositoryPath);
        c->connect();
        RunSql(*c, sql);
        c->disconnect();
    }

    void vertex(const char* submodel, const char* table, int id) const
    {
        repo(QStringLiteral("INSERT INTO MODELLVERTICES (MODELLID, SUBMODELLNAME, RELATION_NAME, VERTICES_ID, "
                            "VERTICE_TYPE) VALUES (%1, '%2', '%3', %4, 1)")
                 .arg(model)
                 .arg(QString::fromLatin1(submodel), QString::fromLatin1(table))
                 .arg(id));
    }

    void edge(const char* submodel, const char* name, int id, const char* source, const char* target) const
    {
        repo(QStringLiteral("INSERT INTO MODELLEDGES (MODELLID, SUBMODELLNAME, EDGENAME, EDGE_ID, SOURCE_RELATION, "
                            "TARGET_RELATION, EDGETYPE) VALUES (%1, '%2', '%3', %4, '%5', '%6', 1)")
                 .arg(model)
                 .arg(QString::fromLatin1(submodel), QString::fromLatin1(name))
                 .arg(id)
                 .arg(QString::fromLatin1(source), QString::fromLatin1(target)));
    }

    // The SQL must select a single count; the two helpers differ only in which database file they
    // read.
    int repoCount(const QString& sql) const { return CountIn(session.repositoryPath, sql); }
    int targetCount(const QString& sql) const { return CountIn(session.targetPath, sql); }

    // Makes the submodel current in the navigator and opens it.
    DiagramStandIn* open(const QString& submodel)
    {
        // Returns nullptr when no submodel has that name; otherwise the navigator's current row
        // moves to it, and OpenSubModel acts on that row.
        if (!IbMasterDM->Submodell->Locate(QStringLiteral("SUBMODELLNAME"), submodel))
            return nullptr;
        main->OpenSubModel->trigger();
        return dynamic_cast<DiagramStandIn*>(main->FindDiagramWindow(submodel));
    }

    QString currentSubmodel() const
    {
        return IbMasterDM->Submodell->FieldByName(QStringLiteral("SUBMODELLNAME"))->AsString();
    }
    QString currentTable() const
    {
        return RelationsDM->Relations->FieldByName(QStringLiteral("RDB$RELATION_NAME"))->AsString();
    }
    // The table names the navigator lists, in order.
    QStringList listedTables() const
    {
        QStringList names;
        // Reads the display text of column 0 for every row of the navigator's grid model.
        QAbstractItemModel* m = main->RelationsGrid->model();
        for (int row = 0; row < m->rowCount(); ++row)
            names << m->index(row, 0).data().toString();
        return names;
    }
};

} // namespace testsupport
