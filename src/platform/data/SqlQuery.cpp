/*
 * Implements a query over a database connection: it prepares the SQL, binds parameters, fetches
 * all rows on open, and turns posts and deletes into generated SQL. doOpen binds each parameter
 * from the master's field of the same name, or else from the values given to setParam, then runs
 * the statement, turns the columns into field definitions and fetches every row. The master's
 * signals go to masterChanged, which runs the query again only when the master's generation or
 * bound values differ from those remembered at the last run. Inserts, updates and deletes build
 * SQL against updateTable() and run it through statements cached by their text.
 */
#include "SqlQuery.h"

#include <QRegularExpression>

namespace data {

namespace {

// Maps a column's SQL type to a field type. Integer columns with a negative scale become Numeric,
// and types not listed fall back to String.
FieldDef defFromColumn(const fb::ColumnInfo& c)
{
    FieldDef d;
    d.name = c.name;
    switch (c.sqlType) {
    case SQL_TEXT:
    case SQL_VARYING:
        d.type = FieldType::String;
        // Lengths are bytes; a UTF8 column holds a quarter as many characters.
        d.size = c.subType == 4 ? c.length / 4 : (c.subType == 3 ? c.length / 3 : c.length);
        break;
    case SQL_SHORT:
    case SQL_LONG:
        d.type = c.scale < 0 ? FieldType::Numeric : FieldType::Integer;
        break;
    case SQL_INT64:
        d.type = c.scale < 0 ? FieldType::Numeric : FieldType::LargeInt;
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        d.type = FieldType::Float;
        break;
    case SQL_TYPE_DATE: d.type = FieldType::Date; break;
    case SQL_TYPE_TIME: d.type = FieldType::Time; break;
    case SQL_TIMESTAMP: d.type = FieldType::DateTime; break;
    case SQL_BOOLEAN: d.type = FieldType::Boolean; break;
    case SQL_BLOB: d.type = c.subType == 1 ? FieldType::Memo : FieldType::Blob; break;
    default: d.type = FieldType::String; break;
    }
    return d;
}

// Null is handled as in the table's comparison. When either side is a Numeric, both compare by
// their text; all other values use QVariant equality.
bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    if (a.typeId() == qMetaTypeId<fb::Numeric>() || b.typeId() == qMetaTypeId<fb::Numeric>()) {
        auto text = [](const QVariant& v) {
            return v.typeId() == qMetaTypeId<fb::Numeric>() ? v.value<fb::Numeric>().toString() : v.toString();
        };
        return text(a) == text(b);
    }
    return a == b;
}

bool isIdentifier(const QString& s)
{
    // The name must be a letter followed by letters, digits, '_' or '$'. Only a name like this is
    // placed into the GEN_ID statement text.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return re.match(s).hasMatch();
}

} // namespace

TSqlQuery::TSqlQuery(fb::Connection* connection, fb::Transaction* transaction, const QString& name)
    : TDataSet(name), m_connection(connection), m_transaction(transaction)
{
    // Registers with the connection so it receives connectionClosing and connectionRefreshed; the
    // destructor unregisters only if the connection still exists.
    m_connection->addClient(this);
}

TSqlQuery::~TSqlQuery()
{
    // Disconnects the master's signals first, since their lambdas capture this.
    setMasterSource(nullptr);
    m_writes.clear();
    m_statement.reset();
    // m_connection is a QPointer, so it is null when the connection was destroyed first.
    if (m_connection)
        m_connection->removeClient(this);
}

void TSqlQuery::setSQL(const QStringList& lines)
{
    // The same text leaves the open query and its prepared statement alone.
    if (lines == m_sql)
        return;
    Close();
    Unprepare();
    m_sql = lines;
}

void TSqlQuery::Prepare()
{
    // An already prepared statement is not prepared again, so PrepareCount rises only for a real
    // prepare.
    if (Prepared())
        return;
    if (!m_statement)
        m_statement = std::make_unique<fb::Statement>(m_connection, m_transaction);
    if (!m_statement->prepare(SQLText()))
        throw fb::Error(QStringLiteral("%1: could not prepare the query").arg(Name));
    ++m_prepareCount;
    m_columns.clear();
    for (int i = 0; i < m_statement->columnCount(); ++i)
        m_columns.push_back(m_statement->column(i));
}

void TSqlQuery::Unprepare()
{
    if (m_statement)
        m_statement->unprepare();
    m_writes.clear();
}

bool TSqlQuery::Prepared() const { return m_statement && m_statement->prepared(); }

QStringList TSqlQuery::ParamNames()
{
    Prepare();
    QStringList names;
    // Unnamed and repeated parameters are dropped, keeping the order in which names first appear;
    // a name used twice is listed once.
    for (const QString& n : m_statement->paramNames())
        if (!n.isEmpty() && !names.contains(n))
            names << n;
    return names;
}

void TSqlQuery::setParam(const QString& name, const QVariant& value)
{
    // Stored under the upper-cased name; Param looks values up the same way.
    m_paramValues.insert(name.toUpper(), value);
}

void TSqlQuery::setMasterSource(TDataSource* master)
{
    for (const auto& c : m_masterLinks)
        QObject::disconnect(c);
    m_masterLinks.clear();
    m_master = master;
    // The remembered values and generation are reset; doOpen stores them again at the next run.
    m_lastMasterValues.clear();
    m_lastMasterGeneration = 0;
    if (!m_master)
        return;
    m_masterLinks << QObject::connect(m_master, &TDataSource::Scrolled, m_master, [this] { masterChanged(); });
    m_masterLinks << QObject::connect(m_master, &TDataSource::DataSetChanged, m_master, [this] { masterChanged(); });
    // There is no context object here: when the master is destroyed the pointer is dropped and the
    // query is left without a master.
    m_masterLinks << QObject::connect(m_master, &QObject::destroyed, [this] {
        m_master = nullptr;
        m_masterLinks.clear();
    });
}

QVariantList TSqlQuery::masterValues() const
{
    QVariantList values;
    TDataSet* master = m_master ? m_master->DataSet() : nullptr;
    if (!master || !m_statement)
        return values;
    // One value per statement parameter, in parameter order, null where the master has no field of
    // that name. masterChanged compares this list with the one doOpen stored.
    for (const QString& name : m_statement->paramNames()) {
        TField* f = master->Active() ? master->FindField(name) : nullptr;
        values << (f ? f->AsVariant() : QVariant());
    }
    return values;
}

void TSqlQuery::masterChanged()
{
    if (!Active())
        return;
    // While this connection or the master's closes nothing runs again: the rows
    // simply go (a detail on another connection would otherwise run on the
    // master's emptied, dying rows).
    const auto* masterQuery = dynamic_cast<const TSqlQuery*>(m_master ? m_master->DataSet() : nullptr);
    if (!m_connection || m_connection->closing()
        || (masterQuery && masterQuery->Connection() && masterQuery->Connection()->closing())) {
        clearRows();
        return;
    }
    TDataSet* master = m_master ? m_master->DataSet() : nullptr;
    const quint64 generation = master ? master->Generation() : 0;
    if (master && !master->Active()) {
        // No master row: nothing belongs to it, and nothing needs to run.
        if (!IsEmpty() || generation != m_lastMasterGeneration) {
            m_lastMasterGeneration = generation;
            m_lastMasterValues.clear();
            clearRows();
        }
        return;
    }
    const QVariantList values = masterValues();
    // Example: the master scrolls from a row whose linked column holds 10 to one holding 11. That
    // parameter value differs, so reload runs. A change of generation runs the query again even
    // when the values are equal.
    if (generation == m_lastMasterGeneration && values.size() == m_lastMasterValues.size()) {
        bool same = true;
        for (qsizetype i = 0; same && i < values.size(); ++i)
            same = sameValue(values[i], m_lastMasterValues[i]);
        if (same)
            return;
    }
    reload();
}

void TSqlQuery::doOpen(std::vector<FieldDef>& defs, std::vector<std::shared_ptr<Record>>& rows)
{
    Prepare();
    fb::Statement& st = *m_statement;
    TDataSet* master = m_master ? m_master->DataSet() : nullptr;
    // Parameters are bound by position. The master's field of the same name wins over a value
    // given to setParam, and unnamed parameters are looked up under an empty name.
    const QStringList& names = st.paramNames();
    for (int i = 0; i < st.paramCount(); ++i) {
        const QString& name = names[i];
        TField* f = master && master->Active() && !name.isEmpty() ? master->FindField(name) : nullptr;
        if (f)
            st.setParam(i, f->AsVariant());
        else
            st.setParam(i, m_paramValues.value(name));
    }
    // Remembered before execute, so masterChanged compares against the values this run was bound
    // with.
    m_lastMasterValues = masterValues();
    m_lastMasterGeneration = master ? master->Generation() : 0;

    if (!st.execute())
        throw fb::Error(QStringLiteral("%1: the query could not run").arg(Name));
    // A statement prepared again after a reconnect may describe other columns.
    m_columns.clear();
    for (int i = 0; i < st.columnCount(); ++i)
        m_columns.push_back(st.column(i));
    defs.clear();
    for (const fb::ColumnInfo& c : m_columns)
        defs.push_back(defFromColumn(c));
    // Keep the flags callers set on fields that stay.
    for (FieldDef& d : defs)
        if (TField* existing = FindField(d.name); existing && existing->DataType() == d.type)
            d.required = existing->Required();

    // Every row is fetched now, each as a record sized to the column count; the cursor is closed
    // afterwards.
    const int n = st.columnCount();
    while (st.fetch()) {
        auto record = std::make_shared<Record>(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            (*record)[static_cast<size_t>(i)] = st.value(i, true);
        rows.push_back(std::move(record));
    }
    st.closeCursor();
}

void TSqlQuery::doClose()
{
    if (m_statement)
        m_statement->closeCursor();
}

QVariant TSqlQuery::resolveValue(Record& record, int field) const
{
    // Works on the stored value by reference. A blob id is replaced by its text or bytes, so each
    // blob cell is read at most once.
    QVariant& v = record[static_cast<size_t>(field)];
    if (v.typeId() == qMetaTypeId<fb::BlobId>() && m_statement) {
        const fb::BlobId id = v.value<fb::BlobId>();
        const QByteArray bytes = m_statement->readBlob(id.quad);
        v = id.textual ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes);
    }
    return v;
}

// A query can be edited only when its columns come from a single table or an update table was set.
bool TSqlQuery::canModify() const { return !updateTable().isEmpty(); }

QString TSqlQuery::updateTable() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    QString table;
    for (const fb::ColumnInfo& c : m_columns) {
        if (c.relation.isEmpty())
            continue;
        if (table.isEmpty())
            table = c.relation;
        else if (table != c.relation)
            return QString(); // a join: nothing to write to
    }
    return table;
}

QString TSqlQuery::ident(const QString& name) const
{
    // Dialect 1 has no quoted names; there names are plain upper-case identifiers.
    if (m_connection->dialect() < 3)
        return name;
    QString n = name;
    // Embedded double quotes are doubled; for example ab"c becomes "ab""c".
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

void TSqlQuery::setGeneratorLink(const QString& link)
{
    // Example: " ID = GEN_X " gives the field ID and the generator GEN_X; text without '=' clears
    // both.
    const int eq = link.indexOf(QLatin1Char('='));
    m_generatorField = eq < 0 ? QString() : link.left(eq).trimmed();
    m_generator = eq < 0 ? QString() : link.mid(eq + 1).trimmed();
    if (!m_generator.isEmpty() && !isIdentifier(m_generator))
        throw DataSetError(QStringLiteral("Invalid generator name: %1").arg(m_generator));
}

void TSqlQuery::initRecord(Record& record)
{
    // A detail's new row takes the master's link columns.
    TDataSet* master = m_master ? m_master->DataSet() : nullptr;
    // Link columns are matched by the statement's parameter names, the same names doOpen binds
    // from the master.
    if (master && master->Active() && m_statement) {
        for (const QString& name : m_statement->paramNames()) {
            TField* mine = FindField(name);
            TField* theirs = master->FindField(name);
            if (mine && theirs)
                record[static_cast<size_t>(mine->Index())] = theirs->AsVariant();
        }
    }
    if (!m_generator.isEmpty()) {
        // FieldByName throws if the generator's field is missing, before any generator value is
        // taken.
        TField* f = FieldByName(m_generatorField);
        fb::Statement gen(m_connection, m_transaction);
        gen.prepare(QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(m_generator));
        gen.execute();
        if (gen.fetch())
            record[static_cast<size_t>(f->Index())] = f->DataType() == FieldType::Integer
                ? QVariant(static_cast<int>(gen.value(0).toLongLong()))
                : gen.value(0);
        gen.closeCursor();
    }
}

fb::Statement& TSqlQuery::writeStatement(const QString& sql)
{
    // Each statement is prepared once per SQL text and cached; Unprepare and connectionClosing
    // empty the cache.
    auto it = m_writes.find(sql);
    if (it == m_writes.end()) {
        auto st = std::make_shared<fb::Statement>(m_connection, m_transaction);
        if (!st->prepare(sql, false))
            throw fb::Error(QStringLiteral("%1: could not prepare %2").arg(Name, sql));
        it = m_writes.insert(sql, st);
    }
    return **it;
}

void TSqlQuery::runWrite(const QString& sql, const QVariantList& params)
{
    fb::Statement& st = writeStatement(sql);
    // Parameters are bound by position, in the order the '?' marks were built.
    for (qsizetype i = 0; i < params.size(); ++i)
        st.setParam(static_cast<int>(i), params[i]);
    if (!st.execute())
        throw fb::Error(QStringLiteral("%1: the change could not be written").arg(Name));
}

QString TSqlQuery::whereClause(const Record& record, QVariantList& params, bool& allColumns) const
{
    QStringList conditions;
    std::vector<int> keys;
    for (const QString& k : KeyFields())
        if (TField* f = FindField(k))
            keys.push_back(f->Index());
    // With no key fields, every non-blob column that comes from a table identifies the row. The
    // callers then add ROWS 1, so at most one matching row changes.
    allColumns = keys.empty();
    if (allColumns)
        for (int i = 0; i < FieldCount(); ++i)
            if (!Fields(i)->isBlob() && !m_columns[static_cast<size_t>(i)].relation.isEmpty())
                keys.push_back(i);
    for (int i : keys) {
        const QVariant& v = record[static_cast<size_t>(i)];
        const QString column = ident(m_columns[static_cast<size_t>(i)].fieldName);
        // A null value becomes IS NULL with no parameter, since '= ?' with a null matches no row.
        if (!v.isValid() || v.isNull()) {
            conditions << column + QStringLiteral(" IS NULL");
        } else {
            conditions << column + QStringLiteral(" = ?");
            params << v;
        }
    }
    return QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

void TSqlQuery::doInsertRecord(Record& record)
{
    QStringList columns;
    QStringList marks;
    QVariantList params;
    for (int i = 0; i < FieldCount(); ++i) {
        const QVariant& v = record[static_cast<size_t>(i)];
        const fb::ColumnInfo& c = m_columns[static_cast<size_t>(i)];
        // Columns left empty take the table's defaults.
        if (c.relation.isEmpty() || !v.isValid() || v.isNull())
            continue;
        columns << ident(c.fieldName);
        marks << QStringLiteral("?");
        params << v;
    }
    // Example: on dialect 3, a row with only NAME set gives INSERT INTO "T" ("NAME") VALUES (?).
    const QString sql = columns.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(ident(updateTable()))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(ident(updateTable()), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    runWrite(sql, params);
}

void TSqlQuery::doUpdateRecord(const Record& oldRecord, Record& record)
{
    QStringList sets;
    QVariantList params;
    for (int i = 0; i < FieldCount(); ++i) {
        const QVariant& now = record[static_cast<size_t>(i)];
        const QVariant& before = oldRecord[static_cast<size_t>(i)];
        const fb::ColumnInfo& c = m_columns[static_cast<size_t>(i)];
        // Columns that come from no table, blobs not read yet (still a BlobId) and unchanged
        // values are left out of SET.
        if (c.relation.isEmpty() || now.typeId() == qMetaTypeId<fb::BlobId>() || sameValue(now, before))
            continue;
        sets << ident(c.fieldName) + QStringLiteral(" = ?");
        params << now;
    }
    // When nothing changed, no statement runs.
    if (sets.isEmpty())
        return;
    bool allColumns = false;
    // The WHERE clause uses the old row, so a changed key still finds the stored row. Its values
    // follow the SET values in params, which matches the order of the '?' marks.
    const QString where = whereClause(oldRecord, params, allColumns);
    runWrite(QStringLiteral("UPDATE %1 SET %2%3%4")
                 .arg(ident(updateTable()), sets.join(QStringLiteral(", ")), where,
                      allColumns ? QStringLiteral(" ROWS 1") : QString()),
             params);
}

void TSqlQuery::doDeleteRecord(const Record& record)
{
    QVariantList params;
    bool allColumns = false;
    const QString where = whereClause(record, params, allColumns);
    // ROWS 1 is added only when every column serves as the identity.
    runWrite(QStringLiteral("DELETE FROM %1%2%3")
                 .arg(ident(updateTable()), where, allColumns ? QStringLiteral(" ROWS 1") : QString()),
             params);
}

void TSqlQuery::connectionClosing()
{
    // Queries close with their connection.
    Close();
    // The cached write statements are dropped as well; writeStatement prepares them again when
    // next needed.
    m_writes.clear();
}

void TSqlQuery::connectionRefreshed()
{
    // Top-level queries run again to see what was committed; details follow them.
    if (Active() && !m_master && State() == DataSetState::Browse)
        Refresh();
}

} // namespace data
