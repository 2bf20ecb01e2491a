#pragma once
// Creates the data modules in the order the program depends on and destroys them in
// reverse. The program and the tests both go through here.

void CreateDataModules();
void DestroyDataModules();

#include <QString>

// The demo as a first start finds it: repository::CreateDemo's repository, target
// and model, and its submodels drawn by the diagram window's own code (boxes, every
// reference between them, the layout) and stored as any diagram is. Needs the
// application object and no data modules (it creates and destroys its own).
// Never overwrites; throws fb::Error or std::runtime_error, and then leaves no
// repository or demo database behind. What the diagram code had to say went
// through the prompts first.
void CreateDrawnDemo(const QString& folder, const QString& user, const QString& password);
