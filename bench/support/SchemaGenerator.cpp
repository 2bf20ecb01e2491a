#include "SchemaGenerator.h"

#include "platform/fb/FbConnection.h"
#include "platform/fb/FbEnvironment.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/FbTransaction.h"
#include "platform/fb/ScriptExecutor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace benchsupport {

namespace {

// Bump when the generated layout changes, so cached databases are rebuilt.
constexpr int kLayoutVersion = 1;

// Statements per transaction: Firebird applies DDL at commit, and very large
// transactions of metadata changes only make the commit slower.
constexpr int kChunk = 250;

// Deterministic scatter, so every run builds the same catalogue.
quint32 mix(quint32 a, quint32 b = 0)
{
    quint32 h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

template <typename T, size_t N>
const T& pick(const std::array<T, N>& list, quint32 h)
{
    return list[h % N];
}

struct Domain {
    const char* name;
    const char* definition;
    const char* column; // the column name a table gives it
};

// Fifty domains, the way a long-lived business schema accumulates them.
const std::array<Domain, 50> kDomains = {{
    {"D_ID", "INTEGER NOT NULL", "ID"},
    {"D_REF", "INTEGER", "REF_ID"},
    {"D_BIGID", "BIGINT", "EXTERNAL_KEY"},
    {"D_AMOUNT", "NUMERIC(15,2) DEFAULT 0 CHECK (VALUE >= 0)", "AMOUNT"},
    {"D_PRICE", "NUMERIC(15,2)", "PRICE"},
    {"D_RATE", "DOUBLE PRECISION", "RATE"},
    {"D_FLAG", "SMALLINT DEFAULT 0 NOT NULL CHECK (VALUE IN (0, 1))", "IS_ACTIVE"},
    {"D_STATUS", "SMALLINT DEFAULT 0 CHECK (VALUE BETWEEN 0 AND 9)", "STATUS"},
    {"D_DATE", "DATE", "VALID_FROM"},
    {"D_TS", "TIMESTAMP DEFAULT CURRENT_TIMESTAMP", "CREATED_AT"},
    {"D_MEMO", "BLOB SUB_TYPE TEXT", "REMARKS"},
    {"D_CODE2", "CHAR(2)", "CODE"},
    {"D_CODE3", "CHAR(3)", "CODE"},
    {"D_CODE4", "CHAR(4)", "CODE"},
    {"D_CODE8", "CHAR(8)", "CODE"},
    {"D_CODE10", "CHAR(10)", "CODE"},
    {"D_CODE12", "CHAR(12)", "CODE"},
    {"D_NAME20", "VARCHAR(20)", "NAME"},
    {"D_NAME30", "VARCHAR(30)", "NAME"},
    {"D_NAME40", "VARCHAR(40)", "NAME"},
    {"D_NAME50", "VARCHAR(50)", "NAME"},
    {"D_NAME60", "VARCHAR(60)", "NAME"},
    {"D_NAME80", "VARCHAR(80)", "NAME"},
    {"D_NAME100", "VARCHAR(100)", "NAME"},
    {"D_NAME120", "VARCHAR(120)", "NAME"},
    {"D_NAME200", "VARCHAR(200)", "NAME"},
    {"D_NAME250", "VARCHAR(250)", "NAME"},
    {"D_EMAIL", "VARCHAR(120) CHECK (VALUE IS NULL OR VALUE LIKE '%_@_%')", "EMAIL"},
    {"D_PHONE", "VARCHAR(30)", "PHONE"},
    {"D_URL", "VARCHAR(250)", "HOMEPAGE"},
    {"D_ZIP", "VARCHAR(10)", "ZIP_CODE"},
    {"D_COUNTRY", "CHAR(2) DEFAULT 'DE'", "COUNTRY"},
    {"D_CURRENCY", "CHAR(3) DEFAULT 'EUR' NOT NULL", "CURRENCY"},
    {"D_PERCENT", "NUMERIC(5,2) CHECK (VALUE BETWEEN 0 AND 100)", "PERCENTAGE"},
    {"D_QTY", "SMALLINT DEFAULT 1", "QUANTITY"},
    {"D_COUNTER", "BIGINT DEFAULT 0", "COUNTER"},
    {"D_WEIGHT", "DOUBLE PRECISION", "WEIGHT_KG"},
    {"D_BIRTHDAY", "DATE", "BIRTHDAY"},
    {"D_YEAR", "SMALLINT CHECK (VALUE BETWEEN 1900 AND 2200)", "FISCAL_YEAR"},
    {"D_MONTH", "SMALLINT CHECK (VALUE BETWEEN 1 AND 12)", "FISCAL_MONTH"},
    {"D_IBAN", "VARCHAR(34)", "IBAN"},
    {"D_BIC", "CHAR(11)", "BIC"},
    {"D_VATID", "VARCHAR(20)", "VAT_ID"},
    {"D_COLOR", "CHAR(7) DEFAULT '#FFFFFF'", "COLOR"},
    {"D_LANG", "CHAR(2) DEFAULT 'en'", "LANGUAGE_CODE"},
    {"D_USER", "VARCHAR(31) DEFAULT CURRENT_USER", "CHANGED_BY"},
    {"D_NOTE", "VARCHAR(1000)", "NOTE"},
    {"D_XMLDOC", "BLOB SUB_TYPE TEXT", "XML_DATA"},
    {"D_HASH", "CHAR(40)", "CHECKSUM"},
    {"D_VERSION", "INTEGER DEFAULT 1 NOT NULL", "ROW_VERSION"},
}};

// Domains that stand on their own in a table's "misc" column (index into kDomains).
constexpr int kFirstMiscDomain = 27;

const std::array<const char*, 40> kNouns = {
    "CUSTOMER",  "SUPPLIER",     "ARTICLE",     "ORDER_HEAD",  "ORDER_LINE",   "INVOICE",
    "INVOICE_LINE", "PAYMENT",   "ACCOUNT",     "BOOKING",     "ADDRESS",      "CONTACT",
    "EMPLOYEE",  "DEPARTMENT",   "PROJECT",     "TASK",        "WAREHOUSE",    "STOCK_MOVE",
    "SHIPMENT",  "CARRIER",      "PRICE_LIST",  "DISCOUNT",    "TAX_RATE",     "CURRENCY_RATE",
    "COUNTRY_INFO", "REGION",    "BRANCH",      "CONTRACT",    "ASSET",        "MACHINE",
    "MAINT_ORDER", "TICKET",     "CAMPAIGN",    "SALES_LEAD",  "OPPORTUNITY",  "DOCUMENT",
    "ATTACHMENT", "AUDIT_ENTRY", "USER_PROFILE", "PERMISSION",
};

const std::array<const char*, 4> kCodeNames = {"CODE", "SHORT_CODE", "KEY_CODE", "ABBREVIATION"};
const std::array<const char*, 4> kNameNames = {"NAME", "TITLE", "LABEL", "CAPTION"};
const std::array<const char*, 4> kTextNames = {"DESCRIPTION", "REMARKS", "NOTES", "DETAILS"};
const std::array<const char*, 5> kMoneyNames = {"AMOUNT", "PRICE", "TOTAL", "BALANCE", "NET_VALUE"};
const std::array<const char*, 4> kSmallNames = {"QUANTITY", "PRIORITY", "STATUS", "LEVEL_NO"};
const std::array<const char*, 4> kBigNames = {"COUNTER", "SEQUENCE_NO", "EXTERNAL_NO", "VERSION_NO"};
const std::array<const char*, 4> kDoubleNames = {"RATIO", "WEIGHT", "FACTOR", "SCORE"};
const std::array<const char*, 4> kDateNames = {"VALID_FROM", "DUE_DATE", "BOOKING_DATE", "START_DATE"};
const std::array<const char*, 3> kIntNames = {"SORT_ORDER", "POSITION_NO", "REVISION"};

const std::array<const char*, 5> kExceptions = {"E_NOT_FOUND", "E_INVALID_STATE", "E_NEGATIVE_AMOUNT",
                                                "E_LOCKED", "E_DUPLICATE"};
constexpr int kGenerators = 8;

struct Column {
    QString name;
    QString type; // a domain name or a type with its options
};

struct Table {
    QString name;
    std::vector<Column> columns;
    int parent = -1;  // table of the first reference column (always set)
    int other = -1;   // table of the second reference, -1 when it has none
    bool identity = false;
    // Names of the columns by role, for indexes, views and procedures.
    QString refColumn, otherColumn, code, label, text, money, small, big, real, date, created,
        misc, integer, changed;
};

QString tableName(int i)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(kNouns[static_cast<size_t>(i) % kNouns.size()]))
        .arg(i, 4, 10, QLatin1Char('0'));
}

// Defines every table's columns; the database is not touched yet.
std::vector<Table> planTables(int count)
{
    std::vector<Table> tables(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Table& t = tables[static_cast<size_t>(i)];
        const quint32 h = mix(static_cast<quint32>(i));
        t.name = tableName(i);
        t.identity = i % 200 == 199;

        // Most references point a little way back (tables of one module refer to
        // each other); every 25th table, and table 0, is a tree referring to itself.
        if (i == 0 || i % 25 == 0)
            t.parent = i;
        else
            t.parent = std::max(0, i - 1 - static_cast<int>(mix(h, 1) % std::min(i, 150)));
        if (i % 2 == 0)
            t.other = static_cast<int>(mix(h, 2) % static_cast<quint32>(count));

        auto add = [&t](QString name, QString type) {
            for (const Column& c : t.columns) {
                if (c.name == name) {
                    name += QStringLiteral("_2");
                    break;
                }
            }
            t.columns.push_back({name, std::move(type)});
            return t.columns.back().name;
        };
        auto viaDomain = [&](int salt) { return mix(h, static_cast<quint32>(salt)) % 3 == 0; };

        add(QStringLiteral("ID"), t.identity ? QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL")
                                             : QStringLiteral("D_ID"));
        const QString parentNoun = QLatin1String(kNouns[static_cast<size_t>(t.parent) % kNouns.size()]);
        t.refColumn = add(t.parent == i ? QStringLiteral("PARENT_ID") : parentNoun + QStringLiteral("_ID"),
                          QStringLiteral("D_REF"));
        if (t.other >= 0)
            t.otherColumn = add(QLatin1String(kNouns[static_cast<size_t>(t.other) % kNouns.size()])
                                    + QStringLiteral("_REF"),
                                QStringLiteral("INTEGER"));
        else
            add(QStringLiteral("OWNER_ID"), QStringLiteral("INTEGER"));

        const int codeLen = 4 + static_cast<int>(mix(h, 3) % 17);
        t.code = add(QLatin1String(pick(kCodeNames, mix(h, 4))),
                     viaDomain(5) ? QLatin1String(kDomains[11 + mix(h, 6) % 6].name)
                                  : QStringLiteral("CHAR(%1)").arg(codeLen));
        const int nameLen = 20 + 10 * static_cast<int>(mix(h, 7) % 12);
        t.label = add(QLatin1String(pick(kNameNames, mix(h, 8))),
                      viaDomain(9) ? QLatin1String(kDomains[17 + mix(h, 10) % 10].name)
                                   : QStringLiteral("VARCHAR(%1) NOT NULL").arg(nameLen));
        t.text = add(QLatin1String(pick(kTextNames, mix(h, 11))),
                     viaDomain(12) ? QStringLiteral("D_MEMO") : QStringLiteral("BLOB SUB_TYPE TEXT"));
        t.money = add(QLatin1String(pick(kMoneyNames, mix(h, 13))),
                      viaDomain(14) ? QLatin1String(mix(h, 15) % 2 ? "D_AMOUNT" : "D_PRICE")
                                    : QStringLiteral("NUMERIC(15,2) DEFAULT 0"));
        t.small = add(QLatin1String(pick(kSmallNames, mix(h, 16))),
                      viaDomain(17) ? QLatin1String(mix(h, 18) % 2 ? "D_STATUS" : "D_QTY")
                                    : QStringLiteral("SMALLINT DEFAULT 0 NOT NULL"));
        t.big = add(QLatin1String(pick(kBigNames, mix(h, 19))),
                    viaDomain(20) ? QLatin1String(mix(h, 21) % 2 ? "D_COUNTER" : "D_BIGID")
                                  : QStringLiteral("BIGINT"));
        t.real = add(QLatin1String(pick(kDoubleNames, mix(h, 22))),
                     viaDomain(23) ? QLatin1String(mix(h, 24) % 2 ? "D_RATE" : "D_WEIGHT")
                                   : QStringLiteral("DOUBLE PRECISION"));
        t.date = add(QLatin1String(pick(kDateNames, mix(h, 25))),
                     viaDomain(26) ? QLatin1String(mix(h, 27) % 2 ? "D_DATE" : "D_BIRTHDAY")
                                   : QStringLiteral("DATE"));
        t.created = add(QStringLiteral("CREATED_AT"),
                        viaDomain(28) ? QStringLiteral("D_TS")
                                      : QStringLiteral("TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL"));
        // Cycling through the remaining domains makes sure every one is in use.
        const Domain& misc = kDomains[static_cast<size_t>(kFirstMiscDomain)
                                      + static_cast<size_t>(i) % (kDomains.size() - kFirstMiscDomain)];
        t.misc = add(QLatin1String(misc.column), QLatin1String(misc.name));
        const bool flagged = i % 7 == 3;
        t.integer = add(flagged ? QStringLiteral("IS_ACTIVE") : QLatin1String(pick(kIntNames, mix(h, 29))),
                        flagged ? QStringLiteral("D_FLAG")
                                : (viaDomain(30) ? QStringLiteral("D_VERSION") : QStringLiteral("INTEGER")));
        t.changed = add(QStringLiteral("CHANGED_AT"), QStringLiteral("TIMESTAMP"));
    }
    return tables;
}

QString createTable(const Table& t, int index)
{
    QStringList parts;
    for (const Column& c : t.columns)
        parts << QStringLiteral("  %1 %2").arg(c.name, c.type);
    parts << QStringLiteral("  CONSTRAINT PK_%1 PRIMARY KEY (ID)").arg(t.name);
    // Every other table checks a business rule of its own; some a second one.
    if (index % 2 == 0)
        parts << QStringLiteral("  CONSTRAINT CK_%1_1 CHECK (%2 >= 0)").arg(t.name, t.money);
    if (index % 6 == 1)
        parts << QStringLiteral("  CONSTRAINT CK_%1_2 CHECK (CHANGED_AT IS NULL OR CHANGED_AT >= %2)")
                     .arg(t.name, t.created);
    return QStringLiteral("CREATE TABLE %1 (\n%2\n);").arg(t.name, parts.join(QStringLiteral(",\n")));
}

QString foreignKey(const Table& t, const QString& column, int target, int number,
                   const std::vector<Table>& tables)
{
    QString sql = QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT FK_%1_%2 FOREIGN KEY (%3) REFERENCES %4 (ID)")
                      .arg(t.name).arg(number).arg(column, tables[static_cast<size_t>(target)].name);
    const quint32 h = mix(static_cast<quint32>(target), static_cast<quint32>(number) * 7919u + 3u);
    switch (h % 6) {
    case 0: sql += QStringLiteral(" ON DELETE CASCADE"); break;
    case 1: sql += QStringLiteral(" ON DELETE SET NULL"); break;
    case 2: sql += QStringLiteral(" ON UPDATE CASCADE"); break;
    default: break;
    }
    return sql + QLatin1Char(';');
}

QString extraIndex(const Table& t, int index)
{
    switch (index % 6) {
    case 0: return QStringLiteral("CREATE UNIQUE INDEX UX_%1 ON %1 (%2);").arg(t.name, t.code);
    case 1: return QStringLiteral("CREATE DESCENDING INDEX IXD_%1 ON %1 (%2);").arg(t.name, t.created);
    case 2: return QStringLiteral("CREATE INDEX IXM_%1 ON %1 (%2, %3);").arg(t.name, t.label, t.date);
    case 3: return QStringLiteral("CREATE INDEX IX_%1 ON %1 (%2);").arg(t.name, t.money);
    case 4: return QStringLiteral("CREATE UNIQUE INDEX UXM_%1 ON %1 (%2, %3);").arg(t.name, t.refColumn, t.integer);
    default: return QStringLiteral("CREATE DESCENDING INDEX IXDM_%1 ON %1 (%2, %3);").arg(t.name, t.date, t.big);
    }
}

QStringList comments(const Table& t, int index)
{
    QStringList out;
    if (index % 3 != 0)
        return out;
    out << QStringLiteral("COMMENT ON TABLE %1 IS 'Master data of %2, maintained by the %3 module.';")
               .arg(t.name, t.name.toLower(), QString::fromLatin1(kNouns[static_cast<size_t>(index / 40) % kNouns.size()]).toLower());
    out << QStringLiteral("COMMENT ON COLUMN %1.ID IS 'Surrogate key.';").arg(t.name);
    out << QStringLiteral("COMMENT ON COLUMN %1.%2 IS 'Shown in lists and reports; unique per %3.';")
               .arg(t.name, t.label, t.refColumn);
    return out;
}

QString view(const Table& t, const Table& parent)
{
    return QStringLiteral(
               "CREATE VIEW V_%1 (ID, %2, %3, %4, PARENT_LABEL) AS\n"
               "SELECT c.ID, c.%2, c.%3, c.%4, p.%5\n"
               "FROM %1 c LEFT JOIN %6 p ON p.ID = c.%7\n"
               "WHERE c.%4 IS NOT NULL;")
        .arg(t.name, t.label, t.money, t.created, parent.label, parent.name, t.refColumn);
}

QString procedure(const Table& t, int number)
{
    if (number % 2 == 0) {
        return QStringLiteral(
                   "CREATE PROCEDURE SP_LIST_%1 (MIN_VALUE TYPE OF COLUMN %1.%2)\n"
                   "RETURNS (ID INTEGER, LABEL TYPE OF COLUMN %1.%3, VAL TYPE OF COLUMN %1.%2, NOTE BLOB SUB_TYPE TEXT)\n"
                   "AS\n"
                   "BEGIN\n"
                   "  FOR SELECT ID, %3, %2, %4 FROM %1\n"
                   "      WHERE %2 >= :MIN_VALUE ORDER BY %2 DESC\n"
                   "      INTO :ID, :LABEL, :VAL, :NOTE\n"
                   "  DO\n"
                   "    SUSPEND;\n"
                   "END^")
            .arg(t.name, t.money, t.label, t.text);
    }
    return QStringLiteral(
               "CREATE PROCEDURE SP_TOUCH_%1 (AID INTEGER, DELTA TYPE OF COLUMN %1.%2 = 0)\n"
               "AS\n"
               "DECLARE VARIABLE cur TYPE OF COLUMN %1.%2;\n"
               "BEGIN\n"
               "  SELECT %2 FROM %1 WHERE ID = :AID INTO :cur;\n"
               "  IF (ROW_COUNT = 0) THEN\n"
               "    EXCEPTION E_NOT_FOUND;\n"
               "  IF (cur + DELTA < 0) THEN\n"
               "    EXCEPTION E_NEGATIVE_AMOUNT 'Value of ' || AID || ' would become negative';\n"
               "  UPDATE %1 SET %2 = %2 + :DELTA, CHANGED_AT = CURRENT_TIMESTAMP WHERE ID = :AID;\n"
               "END^")
        .arg(t.name, t.money);
}

QString trigger(const Table& t, int number)
{
    if (number % 3 == 2) {
        return QStringLiteral(
                   "CREATE TRIGGER TR_%1_BD FOR %1 ACTIVE BEFORE DELETE POSITION 0\n"
                   "AS\n"
                   "BEGIN\n"
                   "  IF (OLD.%2 > 0) THEN\n"
                   "    EXCEPTION E_LOCKED 'Row ' || OLD.ID || ' still carries a value';\n"
                   "END^")
            .arg(t.name, t.money);
    }
    return QStringLiteral(
               "CREATE TRIGGER TR_%1_BIU FOR %1 ACTIVE BEFORE INSERT OR UPDATE POSITION 0\n"
               "AS\n"
               "BEGIN\n"
               "  IF (INSERTING AND NEW.ID IS NULL) THEN\n"
               "    NEW.ID = NEXT VALUE FOR G_SEQ_%2;\n"
               "  IF (UPDATING) THEN\n"
               "    NEW.CHANGED_AT = CURRENT_TIMESTAMP;\n"
               "END^")
        .arg(t.name)
        .arg(number % kGenerators + 1);
}

std::unique_ptr<fb::Connection> embedded(const QString& path)
{
    auto c = std::make_unique<fb::Connection>();
    c->setParam(fb::Connection::PathParam, path);
    c->setParam(fb::Connection::UserNameParam, BenchUser());
    c->setParam(fb::Connection::PasswordParam, BenchPassword());
    return c;
}

// Runs statements in chunks, committing after each one.
void runChunked(fb::Connection& connection, const QStringList& statements, bool psql = false)
{
    for (qsizetype from = 0; from < statements.size(); from += kChunk) {
        QStringList lines;
        if (psql)
            lines << QStringLiteral("SET TERM ^ ;");
        lines << statements.mid(from, kChunk);
        if (psql)
            lines << QStringLiteral("SET TERM ; ^");
        fb::Transaction tr(&connection);
        fb::ScriptExecutor executor(&connection, &tr);
        executor.setSql(lines);
        executor.execute();
        tr.commit();
    }
}

// Synchronous writes cost a flush per page at every commit; a scratch database
// does not need them. Best effort: without gfix the build is only slower.
void asyncWrites(const QString& path)
{
    const QString gfix = fb::FindUtility(QStringLiteral("gfix"));
    if (gfix.isEmpty())
        return;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), BenchUser());
    env.insert(QStringLiteral("ISC_PASSWORD"), BenchPassword());
    p.setProcessEnvironment(env);
    p.start(gfix, {QStringLiteral("-write"), QStringLiteral("async"), path});
    p.waitForFinished(60000);
}

} // namespace

SchemaCounts PlannedCounts(int tables)
{
    SchemaCounts c;
    c.tables = tables;
    c.foreignKeys = tables + (tables + 1) / 2;
    c.extraIndexes = tables;
    c.checks = (tables + 1) / 2 + (tables + 4) / 6;
    c.domains = static_cast<int>(kDomains.size());
    c.views = std::max(1, tables / 20);
    c.procedures = std::max(1, tables / 20);
    c.triggers = std::max(1, tables / 20);
    c.generators = kGenerators;
    c.exceptions = static_cast<int>(kExceptions.size());
    return c;
}

QString DefaultSchemaPath(int tables)
{
    return QStringLiteral("/tmp/relvane-bench/schema%1.fdb").arg(tables);
}

QString MarkerName(int tables)
{
    return QStringLiteral("BENCH_SCHEMA_N%1").arg(tables);
}

QString BenchUser()
{
    return qEnvironmentVariable("RELVANE_FB_USER", QStringLiteral("SYSDBA"));
}

QString BenchPassword()
{
    return qEnvironmentVariable("RELVANE_FB_PASSWORD", QStringLiteral("masterkey"));
}

bool SchemaIsCurrent(const QString& path, int tables)
{
    if (!QFileInfo::exists(path))
        return false;
    try {
        auto c = embedded(path);
        c->connect();
        fb::Statement st(c.get(), c->defaultTransaction());
        st.prepare(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(MarkerName(tables)));
        st.execute();
        const bool ok = st.fetch() && st.value(0).toLongLong() == kLayoutVersion;
        st.closeCursor();
        c->disconnect();
        return ok;
    } catch (const fb::Error&) {
        // Not a database, no marker, or an older layout: build anew.
        return false;
    }
}

bool EnsureSchemaDatabase(const QString& path, int tables, bool rebuild,
                          const std::function<void(const QString&)>& log)
{
    auto say = [&log](const QString& line) {
        if (log)
            log(line);
    };
    if (!rebuild && SchemaIsCurrent(path, tables)) {
        say(QStringLiteral("reusing %1").arg(path));
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);

    QElapsedTimer total;
    total.start();
    const std::vector<Table> plan = planTables(tables);
    const SchemaCounts counts = PlannedCounts(tables);

    {
        auto c = embedded(path);
        c->createDatabase(8192, QStringLiteral("UTF8"), 3);
    }
    asyncWrites(path);

    auto c = embedded(path);
    c->connect();
    QElapsedTimer step;
    auto phase = [&](const QString& what, const QStringList& statements, bool psql = false) {
        step.start();
        runChunked(*c, statements, psql);
        say(QStringLiteral("  %1: %2 statements, %3 s").arg(what).arg(statements.size())
                .arg(step.elapsed() / 1000.0, 0, 'f', 2));
    };

    QStringList sql;
    for (const Domain& d : kDomains)
        sql << QStringLiteral("CREATE DOMAIN %1 AS %2;").arg(QLatin1String(d.name), QLatin1String(d.definition));
    for (const char* e : kExceptions)
        sql << QStringLiteral("CREATE EXCEPTION %1 'Operation refused: %2';")
                   .arg(QLatin1String(e), QString::fromLatin1(e + 2).toLower().replace(QLatin1Char('_'), QLatin1Char(' ')));
    for (int g = 1; g <= kGenerators; ++g)
        sql << QStringLiteral("CREATE SEQUENCE G_SEQ_%1;").arg(g);
    phase(QStringLiteral("domains, exceptions, generators"), sql);

    // Adding a foreign key costs the engine more the bigger the catalogue already
    // is, so each chunk of tables gets the keys it makes possible right away; the
    // keys to tables further on follow at the end.
    QStringList tableSql, keySql, lateKeys;
    double tableSeconds = 0, keySeconds = 0;
    for (int from = 0; from < tables; from += kChunk) {
        const int to = std::min(tables, from + kChunk);
        tableSql.clear();
        keySql.clear();
        for (int i = from; i < to; ++i)
            tableSql << createTable(plan[static_cast<size_t>(i)], i);
        for (int i = from; i < to; ++i) {
            const Table& t = plan[static_cast<size_t>(i)];
            keySql << foreignKey(t, t.refColumn, t.parent, 1, plan); // parents come earlier
            if (t.other >= 0)
                (t.other < to ? keySql : lateKeys) << foreignKey(t, t.otherColumn, t.other, 2, plan);
        }
        step.start();
        runChunked(*c, tableSql);
        tableSeconds += step.elapsed() / 1000.0;
        step.start();
        runChunked(*c, keySql);
        keySeconds += step.elapsed() / 1000.0;
    }
    step.start();
    runChunked(*c, lateKeys);
    keySeconds += step.elapsed() / 1000.0;
    say(QStringLiteral("  tables: %1 statements, %2 s").arg(tables).arg(tableSeconds, 0, 'f', 2));
    say(QStringLiteral("  foreign keys: %1 statements, %2 s").arg(counts.foreignKeys).arg(keySeconds, 0, 'f', 2));

    sql.clear();
    for (int i = 0; i < tables; ++i)
        sql << comments(plan[static_cast<size_t>(i)], i);
    phase(QStringLiteral("comments"), sql);

    sql.clear();
    for (int i = 0; i < tables; ++i)
        sql << extraIndex(plan[static_cast<size_t>(i)], i);
    phase(QStringLiteral("indexes"), sql);

    // Views, procedures and triggers on tables spread over the whole catalogue.
    const int step20 = std::max(1, tables / counts.views);
    sql.clear();
    for (int k = 0; k < counts.views; ++k) {
        const Table& t = plan[static_cast<size_t>((k * step20 + 1) % tables)];
        sql << view(t, plan[static_cast<size_t>(t.parent)]);
    }
    phase(QStringLiteral("views"), sql);

    sql.clear();
    for (int k = 0; k < counts.procedures; ++k)
        sql << procedure(plan[static_cast<size_t>((k * step20 + 7) % tables)], k);
    phase(QStringLiteral("procedures"), sql, true);

    sql.clear();
    for (int k = 0; k < counts.triggers; ++k)
        sql << trigger(plan[static_cast<size_t>((k * step20 + 13) % tables)], k);
    phase(QStringLiteral("triggers"), sql, true);

    // The marker last: only a complete build carries it.
    sql.clear();
    sql << QStringLiteral("CREATE SEQUENCE %1;").arg(MarkerName(tables));
    phase(QStringLiteral("marker"), sql);
    sql.clear();
    sql << QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2;").arg(MarkerName(tables)).arg(kLayoutVersion);
    phase(QStringLiteral("marker value"), sql);
    c->disconnect();

    say(QStringLiteral("built %1 in %2 s").arg(path).arg(total.elapsed() / 1000.0, 0, 'f', 1));
    return true;
}

} // namespace benchsupport
