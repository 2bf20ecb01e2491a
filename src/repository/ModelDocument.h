#pragma once
// Documenting a model: the data dictionary of its target database with a picture of
// every submodel's stored diagram, for the command line (--document ... --model) and
// the main window (Tools > Document Model). The pictures are drawn as the diagram
// window draws them, which lives in the window layer: the caller hands that drawing in.

#include "ModelDiagrams.h"
#include "schema/SchemaDocument.h"

#include <QStringList>
#include <functional>

namespace fb {
class Connection;
class Transaction;
}

namespace repository {

// Draws stored diagrams as pictures; a diagram that cannot be read is left out and
// `problems` says which and why.
// `schema`: the target as it is, whose columns the tables' boxes show.
using DrawDiagrams = std::function<QList<ddl::DiagramPicture>(const QList<StoredSubmodel>& submodels,
                                                              const ddl::Schema& schema, QStringList& problems)>;

// Where the target and the model's diagrams are read: attached here from names and
// credentials (the command line), or the open model's connections (the main window).
struct ModelSource {
    // Attached here: the target (a local path, or host[/port]:path), read-only, and the
    // repository, whose model of that name must be the user's.
    QString database;
    QString repository;
    QString user;
    QString password;
    // Or open: the target, and the repository with the model's id.
    fb::Connection* target = nullptr;
    fb::Connection* repositoryConnection = nullptr;
    fb::Transaction* repositoryTransaction = nullptr;
    int modelId = -1;
};

// The step a documentation failed at.
enum class DocumentStep { Folder, Diagrams, Dictionary };

struct ModelDocumentResult {
    bool ok = false;
    DocumentStep failedAt = DocumentStep::Folder; // when not ok
    QString error;                // when not ok: the words of Firebird or of the file system
    ddl::DocumentResult written;  // files, bytes and findings, when ok
    QStringList problems;         // diagrams left out, and why
};

// Checks the folder, reads the model's stored diagrams (none when `model` is empty),
// draws them and writes the data dictionary of the target with them into `folder`.
ModelDocumentResult DocumentModel(const ModelSource& source, const QString& model, const QString& folder,
                                  const DrawDiagrams& draw);

} // namespace repository
