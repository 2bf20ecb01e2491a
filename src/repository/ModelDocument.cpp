/*
 * Documents a model by first reading its stored diagrams, through the open repository connection
 * or by attaching from names and credentials, then writing the target's data dictionary with those
 * diagrams drawn as pictures. failedAt is moved forward before each step, so an early return or a
 * caught Firebird error reports the step it stopped in.
 */
#include "ModelDocument.h"

#include "platform/fb/FbConnection.h"
#include "platform/fb/FbError.h"

namespace repository {

namespace {

// The model's stored diagrams from where the source says; false with the reason.
bool ReadStored(const ModelSource& source, const QString& model, QList<StoredSubmodel>& stored, QString& error)
{
    // An open repository connection is used in preference to the names; that reader has no error
    // result, so its exceptions pass up to DocumentModel.
    if (source.repositoryConnection) {
        stored = ReadModelDiagrams(source.repositoryConnection, source.repositoryTransaction, source.modelId);
        return true;
    }
    ModelDiagramsResult read = ReadModelDiagrams(source.repository, model, source.user, source.password);
    error = read.error;
    stored = std::move(read.submodels);
    return read.ok;
}

ddl::DocumentResult WriteDictionary(const ModelSource& source, const QString& model, const QString& folder,
                                    const ddl::DiagramsOf& diagrams)
{
    // With no open target, the database is attached by its name; otherwise the open connection is
    // documented under its own database name.
    if (!source.target)
        return ddl::DocumentDatabase(source.database, folder, source.user, source.password, diagrams, model);
    ddl::DictionaryOptions options;
    options.database = source.target->databaseName();
    options.model = model;
    return ddl::DocumentConnection(source.target, diagrams, options, folder);
}

} // namespace

ModelDocumentResult DocumentModel(const ModelSource& source, const QString& model, const QString& folder,
                                  const DrawDiagrams& draw)
{
    ModelDocumentResult result;
    // Before anything is read: a folder that cannot take the site fails at once.
    if (!ddl::CheckDictionaryFolder(folder, result.error))
        return result;
    try {
        QList<StoredSubmodel> stored;
        if (!model.isEmpty()) {
            result.failedAt = DocumentStep::Diagrams;
            if (!ReadStored(source, model, stored, result.error))
                return result;
        }
        result.failedAt = DocumentStep::Dictionary;
        // Drawn once the target is read, with its columns as they are.
        const auto diagrams = [&](const ddl::Schema& schema) {
            return stored.isEmpty() ? QList<ddl::DiagramPicture>() : draw(stored, schema, result.problems);
        };
        result.written = WriteDictionary(source, model, folder, diagrams);
    } catch (const fb::Error& e) {
        result.error = e.text();
        return result;
    }
    // Past the writer, success and error come from its result; failedAt stays Dictionary and
    // matters only when ok is false.
    result.ok = result.written.ok;
    result.error = result.written.error;
    return result;
}

} // namespace repository
