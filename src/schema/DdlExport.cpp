#include "DdlExport.h"

#include "CatalogueSchema.h"
#include "platform/fb/FbConnection.h"
#include "platform/fb/FbError.h"

#include <exception>

namespace ddl {

ExportResult ExportDdl(const QString& database, const QStringList& tables, const QString& user,
                       const QString& password)
{
    ExportResult result;
    try {
        fb::Connection connection;
        connection.setDatabaseName(database);
        connection.setParam(fb::Connection::UserNameParam, user);
        connection.setParam(fb::Connection::PasswordParam, password);
        // Reading only: no statement of the export may change the database.
        connection.setReadOnly(true);
        connection.connect();

        Schema schema;
        if (tables.isEmpty()) {
            schema = LoadSchema(&connection);
        } else {
            QStringList candidates;
            for (const QString& t : tables)
                for (const QString& name : {t, t.toUpper()})
                    if (!candidates.contains(name))
                        candidates << name;
            schema = LoadSchema(&connection, candidates);
            QStringList found;
            QStringList unknown;
            for (const QString& t : tables) {
                const QString name = schema.table(t) ? t : schema.table(t.toUpper()) ? t.toUpper() : QString();
                if (name.isEmpty())
                    unknown << t;
                else if (!found.contains(name))
                    found << name;
            }
            if (!unknown.isEmpty()) {
                result.error = (unknown.size() == 1 ? QStringLiteral("Unknown table: ") : QStringLiteral("Unknown tables: "))
                             + unknown.join(QStringLiteral(", "));
                return result;
            }
            QList<Table> kept;
            for (const Table& t : schema.tables)
                if (found.contains(t.name))
                    kept << t;
            schema.tables = kept;
        }
        result.script = ExtractScript(schema).join(QLatin1Char('\n')) + QLatin1Char('\n');
        result.ok = true;
        connection.disconnect();
    } catch (const fb::Error& e) {
        result.error = e.text();
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
    }
    if (!result.ok)
        result.script.clear();
    return result;
}

} // namespace ddl
