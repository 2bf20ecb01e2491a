#pragma once
// Creates the data modules in the order the program depends on and destroys them in
// reverse. The program and the tests both go through here.

// CreateDataModules also connects the subsystems' windows to each other (the
// information windows' actions, the diagram window's information windows and
// drops) and installs the windows the data modules call.
void CreateDataModules();
void DestroyDataModules();

// The program's windows, after the data modules: help for every window, the main
// window (frmMain), the table shapes and their style library, the diagram windows
// with the schema change steps they start, and the overview. Destroyed before the
// data modules.
void CreateProgramWindows();
void DestroyProgramWindows();

// Hands the table dialog and the foreign key actions to the diagram windows, whose
// place-table and add-reference tools and reference properties start them.
void InstallDiagramSchemaActions();

#include <QString>

// The demo as a first start finds it: repository::CreateDemo's repository, target
// and model, and its submodels drawn by the diagram window's own code (boxes, every
// reference between them, the layout) and stored as any diagram is. Needs the
// application object and no data modules (it creates and destroys its own).
// Never overwrites; throws fb::Error or std::runtime_error, and then leaves no
// repository or demo database behind. What the diagram code had to say went
// through the prompts first.
void CreateDrawnDemo(const QString& folder, const QString& user, const QString& password);
