#pragma once
// What the diagram window starts outside its own folder. The window never includes
// another subsystem's windows or actions: start-up (mainwindow/Startup) fills these
// tables, and a test fills in only what it drives.

#include <QString>
#include <functional>

// The schema change steps that need the table design's dialogs. Start-up installs
// them with InstallDiagramSchemaActions; a step that is not installed leaves its
// tool or item disabled.
struct DiagramSchemaActions {
    // The table dialog: -1 when cancelled or failed, else 0 with the new table's name.
    std::function<int(QString& tableName)> NewTable;
    // The foreign key dialog for the catalogue's current table referring to parent;
    // the new constraint's name, empty when nothing was created.
    std::function<QString(const QString& parentTable)> AddForeignKey;
    // The foreign key dialog on the catalogue's current foreign key.
    std::function<void()> AlterForeignKey;
};
DiagramSchemaActions& DiagramActions();

// The windows and drops the popups open on the catalogue's current table, installed
// with the data modules: the four information windows, and the drops from the
// database that take the diagram rows along (true when dropped).
struct DiagramWindowLinks {
    std::function<void()> ShowFields;
    std::function<void()> ShowIndexes;
    std::function<void()> ShowPrimaryKey;
    std::function<void()> ShowForeignKeys;
    std::function<bool(const QString& table)> DropTable;
    std::function<bool(const QString& table, const QString& constraint)> DropForeignKey;
};
DiagramWindowLinks& DiagramLinks();
