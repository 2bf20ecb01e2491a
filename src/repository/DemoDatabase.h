#pragma once
// The embedded default: a repository Modell.gdb and a demo target database in one
// folder, with a model "Demo" on that target, so that a first start has something
// to log in to.

#include <QList>
#include <QString>
#include <QStringList>

namespace repository {

// The demo schema as shipped (sql/demo.sql).
QString DemoDefinition();

// The file name of the demo target inside the folder.
inline QString DemoDatabaseName() { return QStringLiteral("Demo.gdb"); }

// A submodel of the demo model and the tables it draws.
struct DemoSubmodel {
    QString name;
    QStringList tables;
};
// "Sales" (customers, their orders and payments) and "Purchasing" (suppliers,
// products and stock), in the order they are listed.
QList<DemoSubmodel> DemoSubmodels();

// Creates `folder`/Modell.gdb and `folder`/Demo.gdb, runs the demo schema in the
// target and registers the model "Demo" on it with `user` as its administrator and
// the version 0/0 and the rows of its submodels (their diagrams are drawn by the
// program's diagram code, see CreateDrawnDemo); its backups go to `folder`/Backup/. Refuses to overwrite either
// file. Throws fb::Error or std::runtime_error with a clear message on failure.
void CreateDemo(const QString& folder, const QString& user, const QString& password);

} // namespace repository
