/*
 * Turns a column's catalogue codes into declared type text. ReadDatabaseCharsets reads the
 * character set table once into DatabaseCharsets. Each DeclaredTypeLine call builds a ddl::Schema
 * from that data for ddl::TypeText, then appends " ARRAY" and a user-named domain where they
 * apply.
 */
#include "DeclaredType.h"

#include "platform/data/DataSet.h"
#include "platform/data/FieldAccess.h"
#include "platform/fb/FbConnection.h"
#include "platform/fb/FbStatement.h"
#include "schema/DdlWriter.h"

DatabaseCharsets ReadDatabaseCharsets(fb::Connection* connection, fb::Transaction* transaction)
{
    DatabaseCharsets result;
    result.dialect = connection->dialect();
    fb::Statement st(connection, transaction);
    // The cross join puts the database default on every row, so one pass finds it. If RDB$DATABASE
    // names no default, the comparison is true on no row and defaultCharsetId keeps 0.
    st.prepare(QStringLiteral("SELECT C.RDB$CHARACTER_SET_ID, TRIM(C.RDB$CHARACTER_SET_NAME), C.RDB$BYTES_PER_CHARACTER, "
                              "IIF(TRIM(C.RDB$CHARACTER_SET_NAME) = TRIM(D.RDB$CHARACTER_SET_NAME), 1, 0) "
                              "FROM RDB$CHARACTER_SETS C CROSS JOIN RDB$DATABASE D"),
               false);
    st.execute();
    while (st.fetch()) {
        const int id = st.value(0).toInt();
        result.names.insert(id, st.value(1).toString());
        result.bytesPerCharacter.insert(id, st.value(2).toInt());
        if (st.value(3).toInt() == 1)
            result.defaultCharsetId = id;
    }
    st.closeCursor();
    return result;
}

QString DeclaredTypeLine(const data::TDataSet& relationField, const data::TDataSet& field,
                         const DatabaseCharsets& charsets)
{
    if (relationField.IsEmpty() || field.IsEmpty())
        return QString();
    // Reads a code as int and gives none where it is NULL. Charset and collation pass -1, so an
    // absent id stays distinct from id 0.
    const auto number = [&](const data::TDataSet& ds, const char* name, int none) {
        const QVariant v = ds.FieldByName(QString::fromLatin1(name))->AsVariant();
        return v.isNull() ? none : v.toInt();
    };
    ddl::FieldType t;
    t.type = number(field, "RDB$FIELD_TYPE", 0);
    t.subType = number(field, "RDB$FIELD_SUB_TYPE", 0);
    t.length = number(field, "RDB$FIELD_LENGTH", 0);
    t.scale = number(field, "RDB$FIELD_SCALE", 0);
    t.precision = number(field, "RDB$FIELD_PRECISION", 0);
    t.charLength = number(field, "RDB$CHARACTER_LENGTH", 0);
    t.segmentLength = number(field, "RDB$SEGMENT_LENGTH", 0);
    t.charsetId = number(field, "RDB$CHARACTER_SET_ID", -1);
    // The column's own collation wins over its domain's. NULL on the column and 3 on the domain
    // gives 3; NULL on both gives -1.
    t.collationId = number(relationField, "RDB$COLLATION_ID", number(field, "RDB$COLLATION_ID", -1));
    ddl::Schema schema;
    schema.dialect = charsets.dialect;
    schema.defaultCharsetId = charsets.defaultCharsetId;
    schema.charsets = charsets.names;
    schema.bytesPerCharacter = charsets.bytesPerCharacter;
    QString line = ddl::TypeText(schema, t);
    if (number(field, "RDB$DIMENSIONS", 0) > 0)
        line += QStringLiteral(" ARRAY");
    // Trimmed because Firebird's name columns are blank-padded. An empty source, or one starting
    // with RDB$, adds nothing to the line.
    const QString source = data::Str(&relationField, "RDB$FIELD_SOURCE").trimmed();
    if (!source.isEmpty() && !source.startsWith(QLatin1String("RDB$")))
        line += QStringLiteral(" \u2014 domain %1").arg(source);
    return line;
}
