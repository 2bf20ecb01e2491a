/*
 * Builds the command line's DDL export. ExportDdl connects, turns away databases below dialect 3,
 * and does all catalogue reading inside one snapshot transaction before handing off to WholeScript
 * or TablesScript. Both load a Schema through LoadSchema on that snapshot, turn it into statement
 * lines with WholeSchemaScript or ExtractScript, and join them under the isql character-set header
 * from IsqlText. TablesScript reports unknown names through the error string instead of throwing.
 * Database and standard exceptions are caught at the top and become the result's error, and on
 * every failure the script is emptied.
 */
#include "DdlExport.h"

#include "SchemaReader.h"
#include "SchemaScript.h"
#include "platform/fb/FbConnection.h"
#include "platform/fb/FbError.h"
#include "platform/fb/FbTransaction.h"

#include <exception>

namespace ddl {

namespace {

// The lines as one text, headed by the character set isql must read them in.
QString IsqlText(const QStringList& lines) { return ForIsql(lines).join(QLatin1Char('\n')) + QLatin1Char('\n'); }

QString WholeScript(fb::Connection& connection, fb::Transaction& snapshot, const ExportOptions& options)
{
    Schema schema = LoadSchema(&connection, {}, &snapshot);
    // Sequence values are read into the loaded schema only when asked for, and before the script
    // is written, so that the SET GENERATOR statements have them.
    if (options.sequenceValues)
        ReadSequenceValues(&connection, schema, &snapshot);
    WholeScriptOptions whole;
    whole.sequenceValues = options.sequenceValues;
    return IsqlText(WholeSchemaScript(schema, whole));
}

// The named tables' script; `error` says which names are unknown.
QString TablesScript(fb::Connection& connection, fb::Transaction& snapshot, const QStringList& tables, QString& error)
{
    // Each name is tried as written and in upper case, with no duplicates, so that an unquoted
    // table (stored in upper case) is found from a lower-case name: "orders" gives the candidates
    // "orders" and "ORDERS".
    QStringList candidates;
    for (const QString& t : tables)
        for (const QString& name : {t, t.toUpper()})
            if (!candidates.contains(name))
                candidates << name;
    Schema schema = LoadSchema(&connection, candidates, &snapshot);
    QStringList found;
    QStringList unknown;
    for (const QString& t : tables) {
        // The exact spelling wins over the upper-case one. A name matching neither goes to
        // unknown, and two spellings that land on one table keep it once.
        const QString name = schema.table(t) ? t : schema.table(t.toUpper()) ? t.toUpper() : QString();
        if (name.isEmpty())
            unknown << t;
        else if (!found.contains(name))
            found << name;
    }
    // Any unknown name fails the whole export: the empty script plus a non-empty error makes
    // ExportDdl report failure.
    if (!unknown.isEmpty()) {
        error = (unknown.size() == 1 ? QStringLiteral("Unknown table: ") : QStringLiteral("Unknown tables: "))
              + unknown.join(QStringLiteral(", "));
        return QString();
    }
    // Only the matched tables stay. If a user asks for "Orders" and both "Orders" and "ORDERS"
    // exist, both were loaded as candidates, but only "Orders" belongs in the script.
    QList<Table> kept;
    for (const Table& t : schema.tables)
        if (found.contains(t.name))
            kept << t;
    schema.tables = kept;
    schema.index();
    return IsqlText(ExtractScript(schema));
}

} // namespace

ExportResult ExportDdl(const QString& database, const QStringList& tables, const QString& user,
                       const QString& password, const ExportOptions& options)
{
    ExportResult result;
    try {
        fb::Connection connection;
        PrepareCatalogueReading(connection, database, user, password);
        connection.connect();
        // Dialect 1 and 2 databases are refused before anything is read, and the message names the
        // database and its dialect.
        if (connection.dialect() < 3) {
            result.error = QStringLiteral("%1 is a database of SQL dialect %2; only dialect 3 databases can be exported.")
                               .arg(database)
                               .arg(connection.dialect());
            return result;
        }
        // One snapshot for every query, so that the script is of one moment of the database.
        fb::Transaction snapshot(&connection);
        snapshot.setIsolation(fb::Transaction::Isolation::Snapshot);
        result.script = tables.isEmpty() ? WholeScript(connection, snapshot, options)
                                         : TablesScript(connection, snapshot, tables, result.error);
        // The snapshot is committed even when TablesScript found unknown names. Whether the export
        // succeeded then depends only on whether error stayed empty.
        snapshot.commit();
        result.ok = result.error.isEmpty();
        connection.disconnect();
    } catch (const fb::Error& e) {
        result.error = e.text();
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
    }
    // An exception after a script was built leaves ok false, so any partial script is dropped
    // here.
    if (!result.ok)
        result.script.clear();
    return result;
}

} // namespace ddl
