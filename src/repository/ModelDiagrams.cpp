/*
 * Reads a model's submodels from the repository in two queries. The SUBMODELL rows give each
 * submodel's name and stored diagram, then the MODELLVERTICES rows of vertex type 1 fill each
 * submodel's map from vertex id to relation name. The overload taking names attaches read-only,
 * finds the model id with FindUserModel and reads the submodels, all in one snapshot transaction,
 * so both queries see the same state. Its failures come back as text in the result, not as
 * exceptions.
 */
#include "ModelDiagrams.h"

#include "platform/fb/FbConnection.h"
#include "platform/fb/FbError.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/FbTransaction.h"

#include <exception>
#include <stdexcept>

namespace repository {

QList<StoredSubmodel> ReadModelDiagrams(fb::Connection* repository, fb::Transaction* transaction, int modelId)
{
    QList<StoredSubmodel> submodels;
    // Index of each submodel in `submodels` by name, so the vertex rows of the second query find
    // their submodel; for a repeated name the later index wins.
    QHash<QString, qsizetype> at;
    {
        fb::Statement st(repository, transaction);
        st.prepare(QStringLiteral("SELECT SUBMODELLNAME, DIAGRAM FROM SUBMODELL WHERE MODELLID = :MODELLID "
                                  "ORDER BY SUBMODELLNAME"));
        st.setParam(QStringLiteral("MODELLID"), modelId);
        st.execute();
        while (st.fetch()) {
            StoredSubmodel s;
            s.name = st.value(0).toString();
            // A NULL DIAGRAM leaves the byte array empty, which callers take as nothing stored.
            if (!st.isNull(1))
                s.diagram = st.value(1).toByteArray();
            at.insert(s.name, submodels.size());
            submodels << s;
        }
    }
    fb::Statement st(repository, transaction);
    st.prepare(QStringLiteral("SELECT SUBMODELLNAME, RELATION_NAME, VERTICES_ID FROM MODELLVERTICES "
                              "WHERE MODELLID = :MODELLID AND VERTICE_TYPE = 1 AND VERTICES_ID IS NOT NULL"));
    st.setParam(QStringLiteral("MODELLID"), modelId);
    st.execute();
    while (st.fetch()) {
        const auto it = at.constFind(st.value(0).toString());
        // Vertex rows naming a submodel that was not read are dropped; a repeated vertex id
        // overwrites the earlier table name.
        if (it != at.cend())
            submodels[*it].tables.insert(st.value(2).toInt(), st.value(1).toString());
    }
    return submodels;
}

int FindUserModel(fb::Connection* repository, fb::Transaction* transaction, const QString& model, const QString& user)
{
    fb::Statement st(repository, transaction);
    st.prepare(QStringLiteral("SELECT M.MODELLID, (SELECT COUNT(*) FROM MODELLUSER U WHERE U.MODELLID = M.MODELLID "
                              "AND UPPER(U.USRNAME) = UPPER(:USRNAME)) FROM TIBMODELL M WHERE M.MODELLNAME = :MODELLNAME "
                              "ORDER BY M.MODELLID"));
    st.setParam(QStringLiteral("USRNAME"), user);
    st.setParam(QStringLiteral("MODELLNAME"), model);
    st.execute();
    bool found = false;
    // Models with this exact name come in id order, and the first whose users include `user`
    // (compared case-insensitively) is returned.
    while (st.fetch()) {
        found = true;
        if (st.value(1).toInt() > 0)
            return st.value(0).toInt();
    }
    // The message tells apart a model that exists but is not the user's from one that does not
    // exist at all.
    if (found)
        throw std::runtime_error(QStringLiteral("%1 is not a user of the model %2.").arg(user, model).toStdString());
    throw std::runtime_error(QStringLiteral("The repository holds no model %1.").arg(model).toStdString());
}

ModelDiagramsResult ReadModelDiagrams(const QString& repositoryPath, const QString& model, const QString& user,
                                      const QString& password)
{
    ModelDiagramsResult result;
    try {
        fb::Connection connection;
        connection.setDatabaseName(repositoryPath);
        connection.setParam(fb::Connection::UserNameParam, user);
        connection.setParam(fb::Connection::PasswordParam, password);
        connection.setReadOnly(true);
        connection.connect();
        {
            fb::Transaction tr(&connection);
            tr.setIsolation(fb::Transaction::Isolation::Snapshot);
            const int id = FindUserModel(&connection, &tr, model, user);
            result.submodels = ReadModelDiagrams(&connection, &tr, id);
            tr.commit();
        }
        connection.disconnect();
        result.ok = true;
    } catch (const fb::Error& e) {
        result.error = QStringLiteral("The repository %1: %2").arg(repositoryPath, e.text());
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
    }
    return result;
}

} // namespace repository
