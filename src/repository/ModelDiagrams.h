#pragma once
// What the data dictionary needs of a model in the repository: its submodels, each
// with its stored diagram and the table of each vertex row, read in one transaction
// without the data modules (the command line has none).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace fb {
class Connection;
class Transaction;
}

namespace repository {

struct StoredSubmodel {
    QString name;
    QByteArray diagram;          // SUBMODELL.DIAGRAM, empty when nothing is stored
    QHash<int, QString> tables;  // object id of a table vertex -> its table
};

// The submodels of the model with the id, by name.
QList<StoredSubmodel> ReadModelDiagrams(fb::Connection* repository, fb::Transaction* transaction, int modelId);

// The id of the model named exactly `model` that `user` is a user of. Throws
// std::runtime_error when there is no such model, or it is not the user's (as the
// login lists only the user's models).
int FindUserModel(fb::Connection* repository, fb::Transaction* transaction, const QString& model,
                  const QString& user);

struct ModelDiagramsResult {
    bool ok = false;
    QString error;
    QList<StoredSubmodel> submodels;
};

// Attaches to the repository (a local path, or host:path) read-only as `user` and
// reads the model's submodels.
ModelDiagramsResult ReadModelDiagrams(const QString& repositoryPath, const QString& model, const QString& user,
                                      const QString& password);

} // namespace repository
