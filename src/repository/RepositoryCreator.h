#pragma once
// Creates a model repository from the definition shipped with the program.

#include <QString>

namespace repository {

// The definition as shipped (sql/repository.sql).
QString RepositoryDefinition();

// Creates the database `name` (a local path: embedded; "host:path": through that
// server) and runs the definition in it. Refuses an existing local file. Throws
// fb::Error or std::runtime_error with a clear message on failure.
void CreateRepository(const QString& name, const QString& user, const QString& password);

} // namespace repository
