/*
 * Builds a Firebird database with a generated, reproducible business schema for benchmarks, or
 * reuses one that is current. planTables derives every table's columns and references from a hash
 * of its index. Objects then writes the SQL for everything else in dependency order, keeping lists
 * of what it has made so each later step refers only to objects that exist, and queuing grants and
 * comments for the end. EnsureSchemaDatabase runs these texts phase by phase, in committed chunks
 * over an embedded connection, and writes a marker sequence last. SchemaIsCurrent compares that
 * marker with a fingerprint of the counts from PlannedCounts or LargeCounts, so a stale or
 * incomplete file is rebuilt.
 */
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
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace benchsupport {

namespace {

// Bump when the generated layout changes, so cached databases are rebuilt.
constexpr int kLayoutVersion = 2;

// Statements per transaction: Firebird applies DDL at commit, and very large
// transactions of metadata changes only make the commit slower.
constexpr int kChunk = 250;

// Deterministic scatter, so every run builds the same catalogue.
quint32 mix(quint32 a, quint32 b = 0)
{
    // Hashes a and b into one 32-bit value with multiplies, xors and shifts. quint32 arithmetic
    // wraps, so the result depends only on the inputs and every build draws the same choices.
    // Callers hash an index once, then pass different second arguments (salts) to get separate
    // choices from one hash, e.g. mix(h, 3) for a code length and mix(h, 4) for a code name.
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
    // Any h maps to a valid index because N comes from the array's type, e.g. h = 10 on the four
    // kCodeNames gives 10 % 4 = 2, KEY_CODE.
    return list[h % N];
}

// One domain: its name, the text that follows AS in CREATE DOMAIN, and, for table domains, the
// column name planTables gives it. The routine-only domains leave column empty.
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

// Forty nouns. tableName takes the noun at index mod 40, and module exceptions, packages and the
// _ID/_REF reference columns reuse them the same way.
const std::array<const char*, 40> kNouns = {
    "CUSTOMER",  "SUPPLIER",     "ARTICLE",     "ORDER_HEAD",  "ORDER_LINE",   "INVOICE",
    "INVOICE_LINE", "PAYMENT",   "ACCOUNT",     "BOOKING",     "ADDRESS",      "CONTACT",
    "EMPLOYEE",  "DEPARTMENT",   "PROJECT",     "TASK",        "WAREHOUSE",    "STOCK_MOVE",
    "SHIPMENT",  "CARRIER",      "PRICE_LIST",  "DISCOUNT",    "TAX_RATE",     "CURRENCY_RATE",
    "COUNTRY_INFO", "REGION",    "BRANCH",      "CONTRACT",    "ASSET",        "MACHINE",
    "MAINT_ORDER", "TICKET",     "CAMPAIGN",    "SALES_LEAD",  "OPPORTUNITY",  "DOCUMENT",
    "ATTACHMENT", "AUDIT_ENTRY", "USER_PROFILE", "PERMISSION",
};

// Candidate column names per role, of which pick chooses one by hash. Some overlap with domain
// column names, e.g. QUANTITY here and for D_QTY, which the add helper in planTables resolves.
const std::array<const char*, 4> kCodeNames = {"CODE", "SHORT_CODE", "KEY_CODE", "ABBREVIATION"};
const std::array<const char*, 4> kNameNames = {"NAME", "TITLE", "LABEL", "CAPTION"};
const std::array<const char*, 4> kTextNames = {"DESCRIPTION", "REMARKS", "NOTES", "DETAILS"};
const std::array<const char*, 5> kMoneyNames = {"AMOUNT", "PRICE", "TOTAL", "BALANCE", "NET_VALUE"};
const std::array<const char*, 4> kSmallNames = {"QUANTITY", "PRIORITY", "STATUS", "LEVEL_NO"};
const std::array<const char*, 4> kBigNames = {"COUNTER", "SEQUENCE_NO", "EXTERNAL_NO", "VERSION_NO"};
const std::array<const char*, 4> kDoubleNames = {"RATIO", "WEIGHT", "FACTOR", "SCORE"};
const std::array<const char*, 4> kDateNames = {"VALID_FROM", "DUE_DATE", "BOOKING_DATE", "START_DATE"};
const std::array<const char*, 3> kIntNames = {"SORT_ORDER", "POSITION_NO", "REVISION"};


// A planned column; createTable writes the name and then the type text verbatim.
struct Column {
    QString name;
    QString type; // a domain name or a type with its options
};

// One planned table. The role fields hold the column names that add returned, so later SQL uses
// any renamed ones.
struct Table {
    QString name;
    std::vector<Column> columns;
    int parent = -1;  // table of the first reference column (always set)
    int other = -1;   // table of the second reference, -1 when it has none
    // When true, ID is an identity column instead of a D_ID column.
    bool identity = false;
    // Names of the columns by role, for indexes, views and procedures.
    QString refColumn, otherColumn, code, label, text, money, small, big, real, date, created,
        misc, integer, changed;
};

// The noun at i mod 40 plus i padded to four digits: i = 41 gives SUPPLIER_0041. The same i always
// yields the same name, which foreign keys, sequences and routines rely on.
QString tableName(int i)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(kNouns[static_cast<size_t>(i) % kNouns.size()]))
        .arg(i, 4, 10, QLatin1Char('0'));
}

// Defines every table's columns; the database is not touched yet.
std::vector<Table> planTables(int count)
{
    // Pure computation: the same count always gives the same plan. Each table's choices depend on
    // its index alone, except the second reference target, which is taken mod count.
    std::vector<Table> tables(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Table& t = tables[static_cast<size_t>(i)];
        // Every other choice for this table comes from mix(h, salt) with its own salt, so changing
        // one salt shifts only that choice.
        const quint32 h = mix(static_cast<quint32>(i));
        t.name = tableName(i);
        // Tables 199, 399, 599 and so on get an identity ID.
        t.identity = i % 200 == 199;

        // Most references point a little way back (tables of one module refer to
        // each other); every 25th table, and table 0, is a tree referring to itself.
        if (i == 0 || i % 25 == 0)
            t.parent = i;
        else
            t.parent = std::max(0, i - 1 - static_cast<int>(mix(h, 1) % std::min(i, 150)));
        // The first reference was set just above. For i = 7, min(7, 150) = 7, so the parent is 6
        // minus the hash mod 7: one of tables 0..6, always an earlier table or the table itself,
        // so its key can be added with the table's own chunk. Even tables also refer to any table
        // by hash mod count, including a later one or themselves; odd tables keep -1.
        if (i % 2 == 0)
            t.other = static_cast<int>(mix(h, 2) % static_cast<quint32>(count));

        // Appends _2 when a column of that name already exists and returns the name actually used.
        // For example, a QUANTITY from the small role, followed by the misc column of D_QTY, gives
        // QUANTITY_2.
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
        // True when the hash mod 3 is 0, for about a third of the columns; the column then takes a
        // domain rather than a literal type.
        auto viaDomain = [&](int salt) { return mix(h, static_cast<quint32>(salt)) % 3 == 0; };

        // Every table has an ID column, which createTable's primary key names.
        add(QStringLiteral("ID"), t.identity ? QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL")
                                             : QStringLiteral("D_ID"));
        const QString parentNoun = QLatin1String(kNouns[static_cast<size_t>(t.parent) % kNouns.size()]);
        // A self-referencing table calls its column PARENT_ID; other tables take the parent's
        // noun, e.g. CUSTOMER_ID, on D_REF.
        t.refColumn = add(t.parent == i ? QStringLiteral("PARENT_ID") : parentNoun + QStringLiteral("_ID"),
                          QStringLiteral("D_REF"));
        // A table without a second reference still gets an INTEGER OWNER_ID, so every table has
        // the same fifteen columns. No key is built on OWNER_ID.
        if (t.other >= 0)
            t.otherColumn = add(QLatin1String(kNouns[static_cast<size_t>(t.other) % kNouns.size()])
                                    + QStringLiteral("_REF"),
                                QStringLiteral("INTEGER"));
        else
            add(QStringLiteral("OWNER_ID"), QStringLiteral("INTEGER"));

        // A literal CHAR gets a length of 4..20; the domain branch picks kDomains 11..16, the CHAR
        // code domains.
        const int codeLen = 4 + static_cast<int>(mix(h, 3) % 17);
        t.code = add(QLatin1String(pick(kCodeNames, mix(h, 4))),
                     viaDomain(5) ? QLatin1String(kDomains[11 + mix(h, 6) % 6].name)
                                  : QStringLiteral("CHAR(%1)").arg(codeLen));
        // A literal VARCHAR gets a length of 20, 30, ... 130; the domain branch picks kDomains
        // 17..26, the VARCHAR name domains.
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
        // CREATED_AT is a fixed name that no role list or misc domain uses, so add never renames
        // it.
        t.created = add(QStringLiteral("CREATED_AT"),
                        viaDomain(28) ? QStringLiteral("D_TS")
                                      : QStringLiteral("TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL"));
        // Cycling through the remaining domains makes sure every one is in use.
        const Domain& misc = kDomains[static_cast<size_t>(kFirstMiscDomain)
                                      + static_cast<size_t>(i) % (kDomains.size() - kFirstMiscDomain)];
        // kDomains has 50 entries, so table i takes index 27 + i % 23: i = 0 gives D_EMAIL as
        // EMAIL, and i = 23 gives it again.
        t.misc = add(QLatin1String(misc.column), QLatin1String(misc.name));
        // Tables 3, 10, 17, ... get IS_ACTIVE on D_FLAG, the only table column on that domain.
        const bool flagged = i % 7 == 3;
        t.integer = add(flagged ? QStringLiteral("IS_ACTIVE") : QLatin1String(pick(kIntNames, mix(h, 29))),
                        flagged ? QStringLiteral("D_FLAG")
                                : (viaDomain(30) ? QStringLiteral("D_VERSION") : QStringLiteral("INTEGER")));
        // CHANGED_AT is referenced by literal name in the second check, the views, the procedures
        // and the triggers. No role list contains it, so it keeps that name.
        t.changed = add(QStringLiteral("CHANGED_AT"), QStringLiteral("TIMESTAMP"));
    }
    return tables;
}

// Writes the columns in plan order, then the primary key on ID, then at most one check. Even
// indexes test money >= 0, and indexes with index % 6 == 1 compare CHANGED_AT with the created
// column. Those indexes are odd, so no table gets both, and the totals match PlannedCounts: 7
// tables get 4 checks of the first kind and 1 of the second.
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
    // %1 occurs twice and both take the table name. Number 1 is the key to the parent, number 2
    // the key of the second reference.
    QString sql = QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT FK_%1_%2 FOREIGN KEY (%3) REFERENCES %4 (ID)")
                      .arg(t.name).arg(number).arg(column, tables[static_cast<size_t>(target)].name);
    // The action depends only on target and number. A hash mod 6 of 0, 1 or 2 adds CASCADE, SET
    // NULL or ON UPDATE CASCADE; 3..5, half of the keys, keep the default.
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
    // One extra index per table, its kind chosen by index % 6; e.g. index 4 gets a unique index on
    // the reference and integer columns. PlannedCounts counts one per table.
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
    // Only tables 0, 3, 6, ... get comments, three each.
    if (index % 3 != 0)
        return out;
    // The module noun changes every forty tables: index 81 gives 81 / 40 = 2, ARTICLE, written in
    // lower case.
    out << QStringLiteral("COMMENT ON TABLE %1 IS 'Master data of %2, maintained by the %3 module.';")
               .arg(t.name, t.name.toLower(), QString::fromLatin1(kNouns[static_cast<size_t>(index / 40) % kNouns.size()]).toLower());
    out << QStringLiteral("COMMENT ON COLUMN %1.ID IS 'Surrogate key.';").arg(t.name);
    out << QStringLiteral("COMMENT ON COLUMN %1.%2 IS 'Shown in lists and reports; unique per %3.';")
               .arg(t.name, t.label, t.refColumn);
    return out;
}

// ---- views, routines, triggers, grants

// "{name}" placeholders, so the longer texts read like the SQL they produce.
QString fill(QString text, std::initializer_list<std::pair<const char*, QString>> values)
{
    // Replaces every {key} for each pair, in list order. A pair whose placeholder is absent
    // changes nothing, and a placeholder without a pair stays in the text.
    for (const auto& [key, value] : values)
        text.replace(QLatin1Char('{') + QLatin1String(key) + QLatin1Char('}'), value);
    return text;
}

// Exceptions the routines raise; module exceptions (E_<NOUN>_REFUSED) follow up to the count.
const std::array<std::pair<const char*, const char*>, 7> kCoreExceptions = {{
    {"E_NOT_FOUND", "Operation refused: not found"},
    {"E_INVALID_STATE", "Operation refused: invalid state"},
    {"E_NEGATIVE_AMOUNT", "Operation refused: negative amount"},
    {"E_LOCKED", "Operation refused: locked"},
    {"E_DUPLICATE", "Operation refused: duplicate"},
    {"E_OUT_OF_RANGE", "Value @1 is outside @2 .. @3"},
    {"E_IN_USE", "Row @1 of @2 is still referred to"},
}};

// Domains only routines use (after the fifty of the tables), and the collation one of them needs.
const std::array<Domain, 4> kRoutineDomains = {{
    {"D_SEARCH", "VARCHAR(60) COLLATE UTF8_CI_AI", ""},
    {"D_MONEY_SUM", "NUMERIC(18,2) DEFAULT 0", ""},
    {"D_SWITCH", "BOOLEAN DEFAULT FALSE NOT NULL", ""},
    {"D_PERIOD_DAYS", "INTEGER CHECK (VALUE BETWEEN 0 AND 3660)", ""},
}};

// basics creates the first min(roles, 3) of these roles, and grants drops any queued grant that
// names one of the others.
const std::array<const char*, 3> kRoles = {"R_READER", "R_CLERK", "R_ADMIN"};

// The order matches the prefix table in procedures and the mixOfKinds table; Routine stores these
// values as int.
enum class ProcKind { List, Find, Total, Touch, Book, Close, Copy, Run };
// The order matches the prefix table in functions.
enum class FuncKind { Net, Label, Age, Score };

// A routine that has been made: its unique name, its ProcKind or FuncKind as int, and the index in
// the plan of the table it works on.
struct Routine {
    QString name;
    int kind = 0;
    int table = 0;
};

// Plans and writes everything that is not a table. The texts are made in the order
// they run, so a routine only calls what exists already; grants and comments are
// collected on the way and run at the end.
class Objects {
public:
    // Keeps a reference to tables, so the plan must outlive this object. m_children lists, for
    // each table, the tables whose first reference points at it, leaving self references out.
    // m_touchOf and m_listOf start at -1, meaning none yet.
    Objects(const std::vector<Table>& tables, const SchemaCounts& counts)
        : m_t(tables), m_counts(counts), m_n(static_cast<int>(tables.size()))
    {
        m_children.resize(tables.size());
        for (int i = 0; i < m_n; ++i)
            if (tables[static_cast<size_t>(i)].parent != i)
                m_children[static_cast<size_t>(tables[static_cast<size_t>(i)].parent)].push_back(i);
        m_touchOf.assign(tables.size(), -1);
        m_listOf.assign(tables.size(), -1);
        // The tables the packages read; a column privilege on one of them makes
        // Firebird 3.0 fail with "bad ACL" (a bugcheck), so those get none.
        m_packageTable.assign(tables.size(), false);
    }

    // These must run in the order EnsureSchemaDatabase calls them. functions fills the Net and Age
    // lists that views, procedures and triggers read. tableViews fills the view lists that
    // viewsOnViews and Total procedures read. procedures(false) fills the List, Touch and cycle
    // lists that packages and cycles need, and procedures(true) needs the packages.
    QStringList basics();
    QStringList functions();
    QStringList tableViews();
    QStringList viewsOnViews();
    QStringList procedures(bool secondWave);
    QStringList packages();
    QStringList cycles();
    QStringList viewsOnProcedures();
    QStringList triggers();
    QStringList databaseTriggers();
    QStringList roleGrants();
    // Grants to roles the counts leave out are left out too.
    QStringList grants() const;
    const QStringList& comments() const { return m_comments; }

private:
    const Table& t(int i) const { return m_t[static_cast<size_t>(i)]; }
    QString unique(const QString& base);
    // The number of modules, clamped to 1..m_n so every module spans at least one table.
    int generators() const { return std::clamp(m_counts.generators, 1, m_n); }
    QString sequenceName(int module) const;
    QString sequenceOf(int table) const;
    QString pickNet(quint32 h) const;
    int pickTouch(int table, quint32 h) const;
    int pickList(quint32 h) const;
    QString procedureText(int index, const QString& extra = {});

    const std::vector<Table>& m_t;
    SchemaCounts m_counts;
    int m_n;
    // For each table, the indexes of the tables that refer to it as parent; the delete triggers
    // read these.
    std::vector<std::vector<int>> m_children;
    std::vector<Routine> m_functions;
    // Indexes into m_functions of the Net and the Age functions.
    std::vector<int> m_netFunctions;
    std::vector<int> m_ageFunctions;
    std::vector<QString> m_plainViews; // V_<table>, ID/LABEL/AMOUNT/CREATED_AT/PARENT_LABEL/NET_AMOUNT
    std::vector<QString> m_sumViews;   // VA_<table>, REF_ID/N_ROWS/TOTAL/LAST_CHANGE
    std::vector<QString> m_joinViews;  // VV_<table>, on views
    std::vector<Routine> m_procs;
    // For each table, the index in m_procs of its first Touch or List procedure, or -1.
    std::vector<int> m_touchOf, m_listOf;
    // Indexes into m_procs of every Touch, List and Close procedure, in creation order.
    std::vector<int> m_touches, m_lists, m_closes;
    std::vector<QString> m_packages;
    // The table indexes of each package, parallel to m_packages; m_packageTable marks the same
    // tables for roleGrants.
    std::vector<std::vector<int>> m_packageTables;
    std::vector<bool> m_packageTable;
    std::vector<std::pair<int, int>> m_cycles; // (touch, close that calls it)
    // Every name that unique has handed out, across views, routines, triggers and packages.
    QSet<QString> m_names;
    QStringList m_grants, m_comments;
};

QString Objects::unique(const QString& base)
{
    // Tries base, base_2, base_3, ... and keeps the first name not yet used; e.g. a second view on
    // one table gets V_<table>_2. Only names issued here are known, not those of tables, sequences
    // or exceptions.
    QString name = base;
    for (int n = 2; m_names.contains(name); ++n)
        name = base + QStringLiteral("_%1").arg(n);
    m_names.insert(name);
    return name;
}

// One sequence per module of neighbouring tables, named after the module's first table.
QString Objects::sequenceName(int module) const
{
    // Module m is named after table ceil(m * n / g). With n = 2000 and g = 100, module 3 gives
    // (6000 + 99) / 100 = 60, so G_PRICE_LIST_0060. Using qint64 keeps module * n from overflowing
    // int.
    const qint64 g = generators();
    return QStringLiteral("G_") + tableName(static_cast<int>((module * static_cast<qint64>(m_n) + g - 1) / g));
}

QString Objects::sequenceOf(int table) const
{
    // Computes floor(table * g / n), the inverse of sequenceName: table 60 gives 60 * 100 / 2000 =
    // 3 and so uses G_PRICE_LIST_0060, the sequence of its own module.
    return sequenceName(static_cast<int>(static_cast<qint64>(table) * generators() / m_n));
}

QString Objects::pickNet(quint32 h) const
{
    // Empty before the first Net function exists; callers then leave the call out.
    if (m_netFunctions.empty())
        return {};
    return m_functions[static_cast<size_t>(m_netFunctions[h % m_netFunctions.size()])].name;
}

// The table's own touch procedure, else one of any table; -1 before the first.
int Objects::pickTouch(int table, quint32 h) const
{
    // A table's own Touch procedure is preferred; otherwise h chooses among all of them. A
    // negative table skips the lookup.
    if (table >= 0 && m_touchOf[static_cast<size_t>(table)] >= 0)
        return m_touchOf[static_cast<size_t>(table)];
    return m_touches.empty() ? -1 : m_touches[h % m_touches.size()];
}

int Objects::pickList(quint32 h) const
{
    return m_lists.empty() ? -1 : m_lists[h % m_lists.size()];
}

QStringList Objects::basics()
{
    // Returns the statements for the collation, domains, exceptions, sequences and roles, and
    // queues their comments. Everything made later uses these names, so this phase comes first.
    QStringList sql;
    // The collation comes before the domains because D_SEARCH collates with it.
    sql << QStringLiteral("CREATE COLLATION UTF8_CI_AI FOR UTF8 FROM UNICODE CASE INSENSITIVE ACCENT INSENSITIVE;");
    m_comments << QStringLiteral("COMMENT ON COLLATION UTF8_CI_AI IS 'Search order: neither case nor accents count.';");
    for (const Domain& d : kDomains)
        sql << QStringLiteral("CREATE DOMAIN %1 AS %2;").arg(QLatin1String(d.name), QLatin1String(d.definition));
    for (const Domain& d : kRoutineDomains)
        sql << QStringLiteral("CREATE DOMAIN %1 AS %2;").arg(QLatin1String(d.name), QLatin1String(d.definition));
    // Every fifth table domain (0, 5, ... 45) gets a comment, ten in all.
    for (size_t i = 0; i < kDomains.size(); i += 5)
        m_comments << QStringLiteral("COMMENT ON DOMAIN %1 IS 'Shared type of %2 columns.';")
                          .arg(QLatin1String(kDomains[i].name), QString::fromLatin1(kDomains[i].column).toLower());
    m_comments << QStringLiteral("COMMENT ON DOMAIN D_SEARCH IS 'A search pattern: compared without case and accents.';");

    int made = 0;
    for (const auto& [name, message] : kCoreExceptions) {
        // The bound is never below seven, so all core exceptions exist whatever the count; the
        // routines and triggers raise them by name.
        if (made++ >= std::max(m_counts.exceptions, static_cast<int>(kCoreExceptions.size())))
            break;
        sql << QStringLiteral("CREATE EXCEPTION %1 '%2';").arg(QLatin1String(name), QLatin1String(message));
        m_comments << QStringLiteral("COMMENT ON EXCEPTION %1 IS 'Raised by the routines of every module.';").arg(QLatin1String(name));
    }
    // Module exceptions continue until made reaches the count. Past forty nouns a suffix keeps the
    // names distinct, e.g. e = 45 gives E_INVOICE_REFUSED_1. PlannedCounts asks for at most forty
    // module exceptions, so only other counts reach the suffix.
    for (int e = 0; made < m_counts.exceptions; ++e, ++made) {
        const QString noun = QLatin1String(kNouns[static_cast<size_t>(e) % kNouns.size()]);
        const QString name = e < static_cast<int>(kNouns.size()) ? QStringLiteral("E_%1_REFUSED").arg(noun)
                                                                  : QStringLiteral("E_%1_REFUSED_%2").arg(noun).arg(e / kNouns.size());
        sql << QStringLiteral("CREATE EXCEPTION %1 'The %2 module refused the change';").arg(name, noun.toLower());
    }

    // Sequences vary their options by g % 3. g = 4 starts at 1000 * (4 % 7 + 1) = 5000, g = 5
    // steps by 5 % 5 + 2 = 2, and g = 3 keeps the defaults.
    for (int g = 0; g < generators(); ++g) {
        const QString name = sequenceName(g);
        QString options;
        if (g % 3 == 1)
            options = QStringLiteral(" START WITH %1").arg(1000 * (g % 7 + 1));
        else if (g % 3 == 2)
            options = QStringLiteral(" START WITH 1 INCREMENT BY %1").arg(g % 5 + 2);
        sql << QStringLiteral("CREATE SEQUENCE %1%2;").arg(name, options);
        // Even modules get a comment; mid(2) drops the G_ prefix.
        if (g % 2 == 0)
            m_comments << QStringLiteral("COMMENT ON SEQUENCE %1 IS 'Keys of the %2 module.';").arg(name, name.mid(2).toLower());
    }

    // A zero or negative count makes no roles.
    for (int r = 0; r < std::min<int>(m_counts.roles, kRoles.size()); ++r) {
        sql << QStringLiteral("CREATE ROLE %1;").arg(QLatin1String(kRoles[static_cast<size_t>(r)]));
        m_comments << QStringLiteral("COMMENT ON ROLE %1 IS 'Application role.';").arg(QLatin1String(kRoles[static_cast<size_t>(r)]));
    }
    m_comments << QStringLiteral("COMMENT ON DATABASE IS 'Generated benchmark catalogue: %1 tables.';").arg(m_n);
    return sql;
}

QStringList Objects::functions()
{
    // Makes counts.functions functions spread over the tables, cycling Net, Label, Age and Score
    // by k. Each one is recorded in m_functions, and in the Net or Age list, as it is made, so a
    // Score function only calls functions made before it.
    QStringList sql;
    const int count = m_counts.functions;
    // With 2000 tables and 200 functions the stride is 10, so function k works on table (k * 10 +
    // 3) mod n: 3, 13, 23, ...
    const int stride = std::max(1, m_n / std::max(1, count));
    for (int k = 0; k < count; ++k) {
        const int ti = static_cast<int>((static_cast<qint64>(k) * stride + 3) % m_n);
        const Table& x = t(ti);
        const quint32 h = mix(static_cast<quint32>(k), 401);
        FuncKind kind = static_cast<FuncKind>(k % 4);
        // A Score function calls a Net and an Age function, so it becomes Net while either list is
        // empty; in the k % 4 cycle both lists are filled by k = 3.
        if (kind == FuncKind::Score && (m_netFunctions.empty() || m_ageFunctions.empty()))
            kind = FuncKind::Net;
        // Indexed by FuncKind.
        static const char* const prefixes[] = {"F_NET_", "F_LABEL_", "F_AGE_", "F_SCORE_"};
        Routine f{unique(QLatin1String(prefixes[static_cast<int>(kind)]) + x.name), static_cast<int>(kind), ti};
        QString text;
        switch (kind) {
        case FuncKind::Net:
            text = fill(QStringLiteral(
                            "CREATE FUNCTION {f} (GROSS TYPE OF COLUMN {t}.{money}, DISCOUNT D_PERCENT = 0, DIGITS SMALLINT = 2)\n"
                            "RETURNS NUMERIC(18,2) DETERMINISTIC\n"
                            "AS\n"
                            "BEGIN\n"
                            "  IF (GROSS IS NULL) THEN\n"
                            "    RETURN NULL;\n"
                            "  RETURN ROUND(GROSS * (100 - COALESCE(DISCOUNT, 0)) / 100, DIGITS);\n"
                            "END^"),
                        {{"f", f.name}, {"t", x.name}, {"money", x.money}});
            break;
        case FuncKind::Label:
            text = fill(QStringLiteral(
                            "CREATE FUNCTION {f} (AID TYPE OF D_REF)\n"
                            "RETURNS VARCHAR(250)\n"
                            "AS\n"
                            "DECLARE VARIABLE result VARCHAR(250);\n"
                            "BEGIN\n"
                            "  /* code and name, as lists show a {noun} */\n"
                            "  SELECT TRIM(c.{code}) || ' ' || c.{label} FROM {t} c WHERE c.ID = :AID INTO :result;\n"
                            "  RETURN COALESCE(result, '?');\n"
                            "END^"),
                        {{"f", f.name}, {"t", x.name}, {"code", x.code}, {"label", x.label},
                         {"noun", x.name.toLower()}});
            // A function that reads a table gets SELECT on it. The grant is queued and runs after
            // all objects exist.
            m_grants << QStringLiteral("GRANT SELECT ON %1 TO FUNCTION %2;").arg(x.name, f.name);
            break;
        case FuncKind::Age:
            text = fill(QStringLiteral(
                            "CREATE FUNCTION {f} (AID INTEGER, AT_DATE DATE = NULL)\n"
                            "RETURNS D_PERIOD_DAYS\n"
                            "AS\n"
                            "DECLARE VARIABLE since TIMESTAMP;\n"
                            "BEGIN\n"
                            "  SELECT {created} FROM {t} WHERE ID = :AID INTO :since;\n"
                            "  RETURN MINVALUE(3660, DATEDIFF(DAY FROM since TO COALESCE(AT_DATE, CURRENT_DATE)));\n"
                            "END^"),
                        {{"f", f.name}, {"t", x.name}, {"created", x.created}});
            m_grants << QStringLiteral("GRANT SELECT ON %1 TO FUNCTION %2;").arg(x.name, f.name);
            break;
        case FuncKind::Score: {
            const QString net = pickNet(h);
            const QString age = m_functions[static_cast<size_t>(m_ageFunctions[mix(h, 1) % m_ageFunctions.size()])].name;
            text = fill(QStringLiteral(
                            "CREATE FUNCTION {f} (AID INTEGER)\n"
                            "RETURNS DOUBLE PRECISION\n"
                            "AS\n"
                            "DECLARE VARIABLE amount NUMERIC(18,2);\n"
                            "BEGIN\n"
                            "  SELECT {money} FROM {t} WHERE ID = :AID INTO :amount;\n"
                            "  -- older rows count less\n"
                            "  RETURN COALESCE({net}(amount, 10), 0) / (1 + COALESCE({age}(:AID), 0));\n"
                            "END^"),
                        {{"f", f.name}, {"t", x.name}, {"money", x.money}, {"net", net}, {"age", age}});
            m_grants << QStringLiteral("GRANT SELECT ON %1 TO FUNCTION %2;").arg(x.name, f.name);
            m_grants << QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO FUNCTION %2;").arg(net, f.name);
            m_grants << QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO FUNCTION %2;").arg(age, f.name);
            break;
        }
        }
        sql << text;
        // Every function is executable by PUBLIC, besides any grants to routines.
        m_grants << QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO PUBLIC;").arg(f.name);
        if (k % 2 == 0)
            m_comments << QStringLiteral("COMMENT ON FUNCTION %1 IS 'Calculation for %2.';").arg(f.name, x.name.toLower());
        if (kind == FuncKind::Net && k % 4 == 0)
            m_comments << QStringLiteral("COMMENT ON FUNCTION PARAMETER %1.DISCOUNT IS 'Percent taken off the gross value.';").arg(f.name);
        // Taken before push_back, so the index is the new function's position.
        if (kind == FuncKind::Net)
            m_netFunctions.push_back(static_cast<int>(m_functions.size()));
        if (kind == FuncKind::Age)
            m_ageFunctions.push_back(static_cast<int>(m_functions.size()));
        m_functions.push_back(f);
    }
    return sql;
}

// Six in ten views read tables: a join with the parent, a sum per parent, a
// checked view a form writes through.
QStringList Objects::tableViews()
{
    QStringList sql;
    // Six tenths of the views, and at least one when any are asked for: 300 gives 180, and 1 gives
    // 0, raised to 1.
    const int count = m_counts.views * 6 / 10 + (m_counts.views > 0 && m_counts.views * 6 / 10 == 0 ? 1 : 0);
    const int stride = std::max(1, m_n / std::max(1, count));
    for (int k = 0; k < count; ++k) {
        // Spread over the tables like the functions, starting at table 1. k % 10 gives 7 plain
        // views, 2 sum views and 1 checked view in each ten.
        const int ti = static_cast<int>((static_cast<qint64>(k) * stride + 1) % m_n);
        const Table& x = t(ti);
        const Table& p = t(x.parent);
        const int kind = k % 10;
        QString name;
        if (kind < 7) {
            name = unique(QStringLiteral("V_") + x.name);
            const QString net = pickNet(mix(static_cast<quint32>(k), 17));
            sql << fill(QStringLiteral(
                            "CREATE VIEW {v} (ID, LABEL, AMOUNT, CREATED_AT, PARENT_LABEL, NET_AMOUNT) AS\n"
                            "SELECT c.ID, c.{label}, c.{money}, c.{created}, p.{plabel}, {net}\n"
                            "FROM {t} c LEFT JOIN {p} p ON p.ID = c.{ref}\n"
                            "WHERE c.{created} IS NOT NULL;"),
                        {{"v", name}, {"t", x.name}, {"p", p.name}, {"label", x.label}, {"money", x.money},
                         {"created", x.created}, {"plabel", p.label}, {"ref", x.refColumn},
                         {"net", net.isEmpty() ? QStringLiteral("c.") + x.money : net + QStringLiteral("(c.") + x.money + QLatin1Char(')')}});
            // Plain views have fixed column names, which viewsOnViews, Total procedures and the
            // views on views select by name.
            m_plainViews.push_back(name);
            if (k % 4 == 0)
                m_comments << QStringLiteral("COMMENT ON COLUMN %1.PARENT_LABEL IS 'Label of the %2 it belongs to.';").arg(name, p.name.toLower());
        } else if (kind < 9) {
            name = unique(QStringLiteral("VA_") + x.name);
            sql << fill(QStringLiteral(
                            "CREATE VIEW {v} (REF_ID, N_ROWS, TOTAL, LAST_CHANGE) AS\n"
                            "SELECT c.{ref}, COUNT(*), SUM(c.{money}), MAX(COALESCE(c.CHANGED_AT, c.{created}))\n"
                            "FROM {t} c\n"
                            "GROUP BY c.{ref};"),
                        {{"v", name}, {"t", x.name}, {"ref", x.refColumn}, {"money", x.money}, {"created", x.created}});
            m_sumViews.push_back(name);
        } else {
            name = unique(QStringLiteral("VC_") + x.name);
            sql << fill(QStringLiteral(
                            "CREATE VIEW {v} AS\n"
                            "SELECT ID, {ref}, {label}, {money}, {small}\n"
                            "FROM {t}\n"
                            "WHERE {money} >= 0\n"
                            "WITH CHECK OPTION;"),
                        {{"v", name}, {"t", x.name}, {"ref", x.refColumn}, {"label", x.label}, {"money", x.money},
                         {"small", x.small}});
            // Checked views also let R_CLERK write through them.
            m_grants << QStringLiteral("GRANT SELECT, INSERT, UPDATE ON %1 TO ROLE R_CLERK;").arg(name);
        }
        m_grants << QStringLiteral("GRANT SELECT ON %1 TO ROLE R_READER;").arg(name);
        if (k % 2 == 0)
            m_comments << QStringLiteral("COMMENT ON VIEW %1 IS 'What the %2 screens list.';").arg(name, x.name.toLower());
    }
    return sql;
}

// Three in ten views read views: a plain view joined with a sum, or a union of
// a plain view and an earlier view on views.
QStringList Objects::viewsOnViews()
{
    QStringList sql;
    // There is nothing to build on without plain views.
    if (m_plainViews.empty())
        return sql;
    // Three tenths: 300 views give 90.
    const int count = m_counts.views * 3 / 10;
    for (int k = 0; k < count; ++k) {
        const quint32 h = mix(static_cast<quint32>(k), 23);
        // Cycles through the plain views; once it wraps, unique adds _2 to the repeated names.
        const QString& base = m_plainViews[static_cast<size_t>(k) % m_plainViews.size()];
        // Drops the V_ prefix, so V_X becomes VV_X or VU_X.
        const QString suffix = base.mid(2);
        QString name;
        // Every third view is a union once a join view exists to read. The first such k is 2,
        // after VV_ views were made at k = 0 and 1.
        if (k % 3 != 2 || m_joinViews.empty()) {
            name = unique(QStringLiteral("VV_") + suffix);
            // Without sum views the view only filters. Either form exposes ID, LABEL and AMOUNT,
            // which a later union reads.
            if (m_sumViews.empty()) {
                sql << fill(QStringLiteral(
                                "CREATE VIEW {v} (ID, LABEL, AMOUNT, PARENT_LABEL) AS\n"
                                "SELECT ID, LABEL, AMOUNT, PARENT_LABEL FROM {b} WHERE AMOUNT > 0;"),
                            {{"v", name}, {"b", base}});
            } else {
                const QString& sum = m_sumViews[h % m_sumViews.size()];
                sql << fill(QStringLiteral(
                                "CREATE VIEW {v} (ID, LABEL, AMOUNT, PARENT_LABEL, CHILDREN, CHILD_TOTAL) AS\n"
                                "SELECT v.ID, v.LABEL, v.AMOUNT, v.PARENT_LABEL, COALESCE(s.N_ROWS, 0), s.TOTAL\n"
                                "FROM {b} v\n"
                                "LEFT JOIN {s} s ON s.REF_ID = v.ID;"),
                            {{"v", name}, {"b", base}, {"s", sum}});
            }
            m_joinViews.push_back(name);
        } else {
            name = unique(QStringLiteral("VU_") + suffix);
            // Only VV_ views are in m_joinViews, so a union never reads another union.
            const QString& other = m_joinViews[h % m_joinViews.size()];
            sql << fill(QStringLiteral(
                            "CREATE VIEW {v} (SOURCE_KIND, ID, LABEL, AMOUNT) AS\n"
                            "SELECT 'B', ID, LABEL, AMOUNT FROM {b}\n"
                            "UNION ALL\n"
                            "SELECT 'J', ID, LABEL, AMOUNT FROM {o};"),
                        {{"v", name}, {"b", base}, {"o", other}});
        }
        m_grants << QStringLiteral("GRANT SELECT ON %1 TO ROLE R_READER;").arg(name);
        if (k % 2 == 1)
            m_comments << QStringLiteral("COMMENT ON VIEW %1 IS 'Report view built on %2.';").arg(name, base);
    }
    return sql;
}

QString Objects::procedureText(int index, const QString& extra)
{
    // Builds the CREATE text for the routine already pushed at index and queues its grants in
    // m_grants as a side effect. cycles relies on this when it calls again and then drops the
    // repeated grants.
    const Routine& r = m_procs[static_cast<size_t>(index)];
    const Table& x = t(r.table);
    const Table& p = t(x.parent);
    // The text of a Touch procedure depends only on this hash and on the Net functions, which are
    // complete by now, so cycles rebuilds the same text.
    const quint32 h = mix(static_cast<quint32>(index), 61);
    auto grant = [this, &r](const QString& what) {
        m_grants << QStringLiteral("GRANT %1 TO PROCEDURE %2;").arg(what, r.name);
    };
    switch (static_cast<ProcKind>(r.kind)) {
    case ProcKind::List:
        grant(QStringLiteral("SELECT ON %1").arg(x.name));
        // A self-referencing table's parent is the table itself, which is already granted.
        if (x.parent != r.table)
            grant(QStringLiteral("SELECT ON %1").arg(p.name));
        // The returned columns ID, LABEL, VAL and PARENT_LABEL are what Total procedures, the
        // packages' OPEN_ITEMS routines and the VP_ views select.
        return fill(QStringLiteral(
                        "CREATE PROCEDURE {sp} (MIN_VALUE TYPE OF COLUMN {t}.{money} = 0, ONLY_CHANGED D_SWITCH = FALSE)\n"
                        "RETURNS (ID TYPE OF D_ID, LABEL TYPE OF COLUMN {t}.{label}, VAL TYPE OF COLUMN {t}.{money},\n"
                        "         PARENT_LABEL VARCHAR(250), NOTE BLOB SUB_TYPE TEXT)\n"
                        "AS\n"
                        "BEGIN\n"
                        "  -- newest first, with the label of the row it belongs to\n"
                        "  FOR SELECT c.ID, c.{label}, c.{money}, p.{plabel}, c.{text}\n"
                        "      FROM {t} c\n"
                        "      LEFT JOIN {p} p ON p.ID = c.{ref}\n"
                        "      WHERE c.{money} >= :MIN_VALUE\n"
                        "        AND (NOT :ONLY_CHANGED OR c.CHANGED_AT IS NOT NULL)\n"
                        "      ORDER BY c.{created} DESC\n"
                        "      INTO :ID, :LABEL, :VAL, :PARENT_LABEL, :NOTE\n"
                        "  DO\n"
                        "    SUSPEND;\n"
                        "END^"),
                    {{"sp", r.name}, {"t", x.name}, {"p", p.name}, {"money", x.money}, {"label", x.label},
                     {"plabel", p.label}, {"text", x.text}, {"ref", x.refColumn}, {"created", x.created}});
    case ProcKind::Find:
        grant(QStringLiteral("SELECT ON %1").arg(x.name));
        return fill(QStringLiteral(
                        "CREATE PROCEDURE {sp} (PATTERN D_SEARCH, MAX_ROWS INTEGER = 50)\n"
                        "RETURNS (ID INTEGER, LABEL VARCHAR(250), CODE TYPE OF COLUMN {t}.{code})\n"
                        "AS\n"
                        "DECLARE VARIABLE found INTEGER = 0;\n"
                        "BEGIN\n"
                        "  FOR SELECT FIRST (:MAX_ROWS) ID, {label}, {code}\n"
                        "      FROM {t}\n"
                        "      WHERE {label} CONTAINING :PATTERN OR {code} STARTING WITH :PATTERN\n"
                        "      ORDER BY {label}\n"
                        "      INTO :ID, :LABEL, :CODE\n"
                        "  DO\n"
                        "  BEGIN\n"
                        "    found = found + 1;\n"
                        "    SUSPEND;\n"
                        "  END\n"
                        "  IF (found = 0) THEN\n"
                        "  BEGIN\n"
                        "    ID = NULL;\n"
                        "    LABEL = 'no {noun} matches ' || PATTERN;\n"
                        "    CODE = NULL;\n"
                        "    SUSPEND;\n"
                        "  END\n"
                        "END^"),
                    {{"sp", r.name}, {"t", x.name}, {"code", x.code}, {"label", x.label}, {"noun", x.name.toLower()}});
    case ProcKind::Total: {
        const int list = pickList(h);
        const QString view = m_plainViews.empty() ? QString() : m_plainViews[mix(h, 2) % m_plainViews.size()];
        // Reads the VAL column of an earlier List procedure when one exists; otherwise reads the
        // table and its money column directly.
        QString source = list >= 0 ? m_procs[static_cast<size_t>(list)].name + QStringLiteral("(:MIN_VALUE)") : x.name;
        QString value = list >= 0 ? QStringLiteral("VAL") : x.money;
        if (list >= 0)
            grant(QStringLiteral("EXECUTE ON PROCEDURE %1").arg(m_procs[static_cast<size_t>(list)].name));
        else
            grant(QStringLiteral("SELECT ON %1").arg(x.name));
        QString fromView;
        // When any plain view exists, the rows below MIN_VALUE are added from it to TOTAL after
        // the loop.
        if (!view.isEmpty()) {
            grant(QStringLiteral("SELECT ON %1").arg(view));
            fromView = fill(QStringLiteral(
                                "  -- what the list leaves out, from the module's view\n"
                                "  SELECT :TOTAL + COALESCE(SUM(AMOUNT), 0) FROM {v} WHERE AMOUNT < :MIN_VALUE INTO :TOTAL;\n"),
                            {{"v", view}});
        }
        return fill(QStringLiteral(
                        "CREATE PROCEDURE {sp} (MIN_VALUE NUMERIC(15,2) = 0)\n"
                        "RETURNS (ROWS_SEEN INTEGER, TOTAL D_MONEY_SUM, LARGEST NUMERIC(18,2))\n"
                        "AS\n"
                        "DECLARE VARIABLE v NUMERIC(18,2);\n"
                        "BEGIN\n"
                        "  ROWS_SEEN = 0;\n"
                        "  TOTAL = 0;\n"
                        "  FOR SELECT {value} FROM {source} INTO :v DO\n"
                        "  BEGIN\n"
                        "    ROWS_SEEN = ROWS_SEEN + 1;\n"
                        "    TOTAL = TOTAL + COALESCE(v, 0);\n"
                        "    IF (LARGEST IS NULL OR v > LARGEST) THEN\n"
                        "      LARGEST = v;\n"
                        "  END\n"
                        "{fromView}"
                        "  SUSPEND;\n"
                        "END^"),
                    {{"sp", r.name}, {"value", value}, {"source", source}, {"fromView", fromView}});
    }
    case ProcKind::Touch: {
        const QString net = pickNet(h);
        grant(QStringLiteral("SELECT, UPDATE ON %1").arg(x.name));
        QString check;
        // The range check appears only when a Net function exists.
        if (!net.isEmpty()) {
            grant(QStringLiteral("EXECUTE ON FUNCTION %1").arg(net));
            check = fill(QStringLiteral(
                             "  IF ({net}(cur + DELTA) > 1000000) THEN\n"
                             "    EXCEPTION E_OUT_OF_RANGE USING (cur + DELTA, 0, 1000000);\n"),
                         {{"net", net}});
        }
        // {extra} is empty when the procedure is created; cycles fills it with a call to a Close
        // procedure.
        return fill(QStringLiteral(
                        "CREATE PROCEDURE {sp} (AID TYPE OF D_REF, DELTA TYPE OF COLUMN {t}.{money} = 0)\n"
                        "AS\n"
                        "DECLARE VARIABLE cur TYPE OF COLUMN {t}.{money};\n"
                        "DECLARE VARIABLE closed INTEGER;\n"
                        "BEGIN\n"
                        "  SELECT {money} FROM {t} WHERE ID = :AID INTO :cur;\n"
                        "  IF (ROW_COUNT = 0) THEN\n"
                        "    EXCEPTION E_NOT_FOUND;\n"
                        "  IF (cur + DELTA < 0) THEN\n"
                        "    EXCEPTION E_NEGATIVE_AMOUNT 'Value of ' || AID || ' would become negative';\n"
                        "{check}"
                        "{extra}"
                        "  UPDATE {t} SET {money} = {money} + :DELTA, CHANGED_AT = CURRENT_TIMESTAMP WHERE ID = :AID;\n"
                        "END^"),
                    {{"sp", r.name}, {"t", x.name}, {"money", x.money}, {"check", check}, {"extra", extra}});
    }
    case ProcKind::Book: {
        // Calls a Touch procedure of the parent table, or any one, on the new row's reference;
        // with none at all the call is left out.
        const int touch = pickTouch(x.parent, h);
        QString call;
        if (touch >= 0) {
            grant(QStringLiteral("EXECUTE ON PROCEDURE %1").arg(m_procs[static_cast<size_t>(touch)].name));
            call = QStringLiteral("  EXECUTE PROCEDURE %1 (:AREF, :AMOUNT);\n").arg(m_procs[static_cast<size_t>(touch)].name);
        }
        grant(QStringLiteral("INSERT ON %1").arg(x.name));
        // The new ID comes from the sequence of the table's module, so the procedure needs USAGE
        // on it.
        grant(QStringLiteral("USAGE ON SEQUENCE %1").arg(sequenceOf(r.table)));
        return fill(QStringLiteral(
                        "CREATE PROCEDURE {sp} (AREF TYPE OF COLUMN {t}.{ref}, AMOUNT D_AMOUNT, ALABEL VARCHAR(100) = NULL)\n"
                        "RETURNS (NEW_ID INTEGER)\n"
                        "AS\n"
                        "BEGIN\n"
                        "  INSERT INTO {t} (ID, {ref}, {label}, {money})\n"
                        "  VALUES (NEXT VALUE FOR {seq}, :AREF, COALESCE(:ALABEL, 'booked ' || CURRENT_DATE), :AMOUNT)\n"
                        "  RETURNING ID INTO :NEW_ID;\n"
                        "{call}"
                        "  WHEN GDSCODE unique_key_violation DO\n"
                        "    EXCEPTION E_DUPLICATE 'Booking for ' || AREF || ' exists already';\n"
                        "END^"),
                    {{"sp", r.name}, {"t", x.name}, {"ref", x.refColumn}, {"label", x.label}, {"money", x.money},
                     {"seq", sequenceOf(r.table)}, {"call", call}});
    }
    case ProcKind::Close: {
        // Looks for the Touch procedure of its own table. procedures repeats this lookup with the
        // same hash to record a cycle.
        const int touch = pickTouch(r.table, h);
        QString call;
        if (touch >= 0) {
            grant(QStringLiteral("EXECUTE ON PROCEDURE %1").arg(m_procs[static_cast<size_t>(touch)].name));
            call = QStringLiteral("      EXECUTE PROCEDURE %1 (:child, -val);\n").arg(m_procs[static_cast<size_t>(touch)].name);
        }
        grant(QStringLiteral("SELECT, UPDATE ON %1").arg(x.name));
        // Without a Touch procedure, val = 0 fills the IF branch, so the generated PSQL stays
        // complete.
        return fill(QStringLiteral(
                        "CREATE PROCEDURE {sp} (AID INTEGER, REASON D_NOTE = NULL)\n"
                        "RETURNS (CLOSED INTEGER)\n"
                        "AS\n"
                        "DECLARE VARIABLE child INTEGER;\n"
                        "DECLARE VARIABLE val TYPE OF COLUMN {t}.{money};\n"
                        "DECLARE children CURSOR FOR (SELECT ID, {money} FROM {t} WHERE {ref} = :AID);\n"
                        "BEGIN\n"
                        "  CLOSED = 0;\n"
                        "  OPEN children;\n"
                        "  WHILE (TRUE) DO\n"
                        "  BEGIN\n"
                        "    FETCH children INTO :child, :val;\n"
                        "    IF (ROW_COUNT = 0) THEN\n"
                        "      LEAVE;\n"
                        "    IF (val > 0) THEN\n"
                        "{call}"
                        "    CLOSED = CLOSED + 1;\n"
                        "  END\n"
                        "  CLOSE children;\n"
                        "  IN AUTONOMOUS TRANSACTION DO\n"
                        "    UPDATE {t} SET CHANGED_AT = CURRENT_TIMESTAMP, {text} = COALESCE(:REASON, {text}) WHERE ID = :AID;\n"
                        "END^"),
                    {{"sp", r.name}, {"t", x.name}, {"money", x.money}, {"ref", x.refColumn}, {"text", x.text},
                     {"call", call.isEmpty() ? QStringLiteral("      val = 0;\n") : call}});
    }
    case ProcKind::Copy:
        grant(QStringLiteral("SELECT ON %1").arg(x.name));
        grant(QStringLiteral("USAGE ON SEQUENCE %1").arg(sequenceOf(r.table)));
        // The copy's target table comes in at run time through EXECUTE STATEMENT and defaults to
        // the procedure's own table. Any error is caught and returns a null NEW_ID and a message.
        return fill(QStringLiteral(
                        "CREATE PROCEDURE {sp} (SOURCE_ID INTEGER, TARGET_TABLE VARCHAR(31) = '{t}')\n"
                        "RETURNS (NEW_ID INTEGER, MESSAGE VARCHAR(200))\n"
                        "AS\n"
                        "DECLARE VARIABLE lbl VARCHAR(250);\n"
                        "DECLARE VARIABLE amt NUMERIC(18,2);\n"
                        "BEGIN\n"
                        "  SELECT {label}, {money} FROM {t} WHERE ID = :SOURCE_ID INTO :lbl, :amt;\n"
                        "  NEW_ID = NEXT VALUE FOR {seq};\n"
                        "  EXECUTE STATEMENT ('INSERT INTO ' || TARGET_TABLE || ' (ID, {label}, {money}) VALUES (?, ?, ?)')\n"
                        "    (NEW_ID, lbl, amt);\n"
                        "  MESSAGE = CASE\n"
                        "              WHEN amt IS NULL THEN 'copied without a value'\n"
                        "              WHEN amt = 0 THEN 'copied'\n"
                        "              ELSE 'copied with ' || amt\n"
                        "            END;\n"
                        "  WHEN ANY DO\n"
                        "  BEGIN\n"
                        "    NEW_ID = NULL;\n"
                        "    MESSAGE = 'copy of ' || SOURCE_ID || ' failed: ' || SQLCODE;\n"
                        "  END\n"
                        "END^"),
                    {{"sp", r.name}, {"t", x.name}, {"label", x.label}, {"money", x.money}, {"seq", sequenceOf(r.table)}});
    case ProcKind::Run: {
        // procedures(true) returns before reaching this when there are no packages, and every
        // package has at least one table, so both modulo operations have a nonzero divisor.
        const size_t pk = h % m_packages.size();
        const std::vector<int>& pt = m_packageTables[pk];
        const QString pkg = m_packages[pk];
        const QString target = t(pt[mix(h, 3) % pt.size()]).name;
        grant(QStringLiteral("EXECUTE ON PACKAGE %1").arg(pkg));
        // packages() declares REBOOK_, BALANCE_ and OPEN_ITEMS_ routines for every table in pt.
        return fill(QStringLiteral(
                        "CREATE PROCEDURE {sp} (AID TYPE OF D_REF, DELTA TYPE OF D_AMOUNT = 0)\n"
                        "RETURNS (BALANCE D_MONEY_SUM, OPEN_ITEMS INTEGER)\n"
                        "AS\n"
                        "BEGIN\n"
                        "  IF (DELTA <> 0) THEN\n"
                        "    EXECUTE PROCEDURE {pkg}.REBOOK_{target} (:AID, :DELTA);\n"
                        "  BALANCE = {pkg}.BALANCE_{target}(:AID);\n"
                        "  SELECT COUNT(*) FROM {pkg}.OPEN_ITEMS_{target}(0) INTO :OPEN_ITEMS;\n"
                        "END^"),
                    {{"sp", r.name}, {"pkg", pkg}, {"target", target}});
    }
    }
    // Reached only for a kind outside ProcKind.
    return {};
}

// Selectable and executable procedures. The first wave runs before the packages
// and calls only earlier procedures and functions; the second calls the packages.
QStringList Objects::procedures(bool secondWave)
{
    QStringList sql;
    // A tenth of the procedures forms the second wave when packages are planned: 2000 procedures
    // give 200, leaving a first wave of 1800.
    const int second = m_counts.packages > 0 ? m_counts.procedures / 10 : 0;
    const int first = m_counts.procedures - second;
    const int from = secondWave ? first : 0;
    const int to = secondWave ? m_counts.procedures : first;
    // There is no second wave without packages to call.
    if (secondWave && m_packages.empty())
        return sql;
    const int stride = std::max(1, m_n / std::max(1, first));
    // Four in ten selectable.
    static const ProcKind mixOfKinds[10] = {ProcKind::List,  ProcKind::List, ProcKind::Find,  ProcKind::Total,
                                            ProcKind::Touch, ProcKind::Touch, ProcKind::Book, ProcKind::Close,
                                            ProcKind::Copy,  ProcKind::Book};
    static const char* const prefixes[] = {"SP_LIST_", "SP_FIND_", "SP_TOTAL_", "SP_TOUCH_",
                                           "SP_BOOK_", "SP_CLOSE_", "SP_COPY_",  "SP_RUN_"};
    // Sets the spacing of the cycles. 1800 first-wave procedures give 1800 / 1 = 1800, so one
    // cycle; 9000 give 9000 / 9 = 1000, so up to nine, each at least 1000 procedures after the one
    // before. The spacing never goes below 50.
    const int cycleEvery = std::max(50, first / std::max(1, first / 1000));
    for (int k = from; k < to; ++k) {
        // The second wave picks tables by hash; the first spreads them by stride, starting at
        // table 7.
        const int ti = secondWave ? static_cast<int>(mix(static_cast<quint32>(k), 71) % static_cast<quint32>(m_n))
                                  : static_cast<int>((static_cast<qint64>(k) * stride + 7) % m_n);
        // The first two procedures are a List and a Touch, so later Total, Book and Close
        // procedures always find one to call; every procedure in the second wave is a Run.
        ProcKind kind = secondWave ? ProcKind::Run
                      : k == 0     ? ProcKind::List
                      : k == 1     ? ProcKind::Touch
                                   : mixOfKinds[mix(static_cast<quint32>(k), 77) % 10];
        // Indexed by ProcKind.
        Routine r{unique(QLatin1String(prefixes[static_cast<int>(kind)]) + t(ti).name), static_cast<int>(kind), ti};
        // Pushed before its text is made, since procedureText looks the routine up by index.
        m_procs.push_back(r);
        const int index = static_cast<int>(m_procs.size()) - 1;
        sql << procedureText(index);
        switch (kind) {
        case ProcKind::List:
            m_lists.push_back(index);
            // Only the first List procedure per table is kept here; packages prefer it for that
            // table.
            if (m_listOf[static_cast<size_t>(ti)] < 0)
                m_listOf[static_cast<size_t>(ti)] = index;
            m_grants << QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO ROLE R_READER;").arg(r.name);
            break;
        case ProcKind::Find:
        case ProcKind::Total:
            m_grants << QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO ROLE R_READER;").arg(r.name);
            break;
        case ProcKind::Touch:
            m_touches.push_back(index);
            if (m_touchOf[static_cast<size_t>(ti)] < 0)
                m_touchOf[static_cast<size_t>(ti)] = index;
            m_grants << QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO ROLE R_CLERK;").arg(r.name);
            break;
        case ProcKind::Close:
            m_closes.push_back(index);
            m_grants << QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO ROLE R_ADMIN WITH GRANT OPTION;").arg(r.name);
            break;
        default:
            m_grants << QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO ROLE R_CLERK;").arg(r.name);
            break;
        }
        if (k % 3 == 0)
            m_comments << QStringLiteral("COMMENT ON PROCEDURE %1 IS 'Used by the %2 screens and the nightly jobs.';")
                              .arg(r.name, t(ti).name.toLower());
        if (k % 5 == 0 && kind == ProcKind::List)
            m_comments << QStringLiteral("COMMENT ON PROCEDURE PARAMETER %1.MIN_VALUE IS 'Rows below it are left out.';").arg(r.name);
        // Now and then a closing procedure whose touch procedure will call it back.
        if (kind == ProcKind::Close && static_cast<int>(m_cycles.size()) < std::max(1, first / cycleEvery)
            && k >= static_cast<int>(m_cycles.size()) * cycleEvery) {
            // Uses the same hash and table that procedureText used for this Close procedure, so
            // this is the Touch procedure its text calls.
            const int touch = pickTouch(ti, mix(static_cast<quint32>(index), 61)); // the one it calls
            if (touch >= 0)
                m_cycles.emplace_back(touch, index);
        }
    }
    return sql;
}

// Routines that call each other in a circle: the earlier one is altered to call the later.
QStringList Objects::cycles()
{
    // Closes each recorded circle. The Close procedure already calls its Touch procedure, so the
    // Touch procedure is rewritten to call the Close procedure back when DELTA is null. This runs
    // after both waves, when the Close procedure exists.
    QStringList sql;
    for (const auto& [touch, close] : m_cycles) {
        const QString& closeName = m_procs[static_cast<size_t>(close)].name;
        // procedureText queues the Touch procedure's grants again; cutting m_grants back to this
        // size drops the repeats.
        const qsizetype granted = m_grants.size(); // the touch procedure has its grants already
        QString text = procedureText(touch, fill(QStringLiteral(
                                                     "  IF (DELTA IS NULL) THEN\n"
                                                     "    EXECUTE PROCEDURE {c} (:AID, 'touched without a value') RETURNING_VALUES :closed;\n"),
                                                 {{"c", closeName}}));
        // CREATE is six characters long, so the text becomes ALTER PROCEDURE with the same body
        // plus the call.
        text.replace(0, 6, QStringLiteral("ALTER"));
        m_grants.resize(granted);
        // The Touch procedure now needs EXECUTE on the Close procedure.
        m_grants << QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO PROCEDURE %2;").arg(closeName, m_procs[static_cast<size_t>(touch)].name);
        sql << text;
    }
    return sql;
}

// Modules with a header of public routines and a body with a private helper; the
// bodies call standalone procedures and functions.
QStringList Objects::packages()
{
    QStringList sql;
    const int perTable = 3;
    // Each table of a package gets three public routines, so 12 package routines give 4 tables.
    const int tablesPer = std::max(1, m_counts.packageRoutines / perTable);
    for (int pk = 0; pk < m_counts.packages; ++pk) {
        const QString noun = QLatin1String(kNouns[static_cast<size_t>(pk) % kNouns.size()]);
        const QString name = unique(pk < static_cast<int>(kNouns.size()) ? QStringLiteral("PKG_") + noun
                                                                         : QStringLiteral("PKG_%1_%2").arg(noun).arg(pk / kNouns.size()));
        std::vector<int> mine;
        for (int j = 0; j < tablesPer; ++j) {
            // Picks tables that share the package's noun. Package 2, with four tables out of 2000,
            // takes tables 2, 42, 82 and 122, all ARTICLE tables; a later package with the same
            // noun continues further on.
            const int ti = static_cast<int>((static_cast<qint64>(pk % kNouns.size())
                                             + kNouns.size() * (static_cast<size_t>(j) + static_cast<size_t>(pk / kNouns.size()) * tablesPer))
                                            % m_n);
            // Wrapping at m_n can repeat a table. With 40 tables every j gives table 0, which is
            // then used once.
            if (std::find(mine.begin(), mine.end(), ti) == mine.end())
                mine.push_back(ti);
        }
        QStringList header, body;
        // ROUNDED is not in the header, so only the package's own routines can call it.
        body << QStringLiteral("  FUNCTION ROUNDED (V NUMERIC(18,4)) RETURNS NUMERIC(18,2)\n"
                               "  AS\n"
                               "  BEGIN\n"
                               "    RETURN ROUND(V, 2);\n"
                               "  END");
        for (int ti : mine) {
            const Table& x = t(ti);
            // Marks the table so roleGrants gives it no column-level grant.
            m_packageTable[static_cast<size_t>(ti)] = true;
            const quint32 h = mix(static_cast<quint32>(ti), static_cast<quint32>(pk) + 7u);
            const int touch = pickTouch(ti, h);
            // Prefers the table's own first List procedure.
            const int list = m_listOf[static_cast<size_t>(ti)] >= 0 ? m_listOf[static_cast<size_t>(ti)] : pickList(h);
            const QString net = pickNet(h);
            // These header names are what the Run procedures call.
            header << fill(QStringLiteral(
                               "  FUNCTION BALANCE_{t} (AID INTEGER) RETURNS D_MONEY_SUM;\n"
                               "  PROCEDURE REBOOK_{t} (AID INTEGER, DELTA NUMERIC(15,2) = 0);\n"
                               "  PROCEDURE OPEN_ITEMS_{t} (MIN_VALUE TYPE OF D_AMOUNT = 0)\n"
                               "    RETURNS (ID INTEGER, LABEL VARCHAR(250), VAL NUMERIC(18,2));"),
                           {{"t", x.name}});
            body << fill(QStringLiteral(
                             "  FUNCTION BALANCE_{t} (AID INTEGER) RETURNS D_MONEY_SUM\n"
                             "  AS\n"
                             "  DECLARE VARIABLE total NUMERIC(18,4);\n"
                             "  BEGIN\n"
                             "    SELECT SUM({money}) FROM {t} WHERE ID = :AID OR {ref} = :AID INTO :total;\n"
                             "    RETURN ROUNDED(COALESCE(total, 0));\n"
                             "  END"),
                         {{"t", x.name}, {"money", x.money}, {"ref", x.refColumn}});
            body << fill(QStringLiteral(
                             "  PROCEDURE REBOOK_{t} (AID INTEGER, DELTA NUMERIC(15,2))\n"
                             "  AS\n"
                             "  BEGIN\n"
                             "{call}"
                             "    UPDATE {t} SET CHANGED_AT = CURRENT_TIMESTAMP WHERE ID = :AID;\n"
                             "  END"),
                         {{"t", x.name},
                          {"call", touch < 0 ? QString()
                                             : QStringLiteral("    EXECUTE PROCEDURE %1 (:AID, :DELTA);\n").arg(m_procs[static_cast<size_t>(touch)].name)}});
            // With a List procedure, OPEN_ITEMS reads through it; otherwise it reads the table.
            if (list >= 0) {
                body << fill(QStringLiteral(
                                 "  PROCEDURE OPEN_ITEMS_{t} (MIN_VALUE TYPE OF D_AMOUNT)\n"
                                 "    RETURNS (ID INTEGER, LABEL VARCHAR(250), VAL NUMERIC(18,2))\n"
                                 "  AS\n"
                                 "  BEGIN\n"
                                 "    FOR SELECT ID, LABEL, VAL FROM {list}(:MIN_VALUE) INTO :ID, :LABEL, :VAL DO\n"
                                 "    BEGIN\n"
                                 "      VAL = {net};\n"
                                 "      SUSPEND;\n"
                                 "    END\n"
                                 "  END"),
                             {{"t", x.name}, {"list", m_procs[static_cast<size_t>(list)].name},
                              {"net", net.isEmpty() ? QStringLiteral("ROUNDED(VAL)") : net + QStringLiteral("(VAL)")}});
                m_grants << QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO PACKAGE %2;").arg(m_procs[static_cast<size_t>(list)].name, name);
            } else {
                body << fill(QStringLiteral(
                                 "  PROCEDURE OPEN_ITEMS_{t} (MIN_VALUE TYPE OF D_AMOUNT)\n"
                                 "    RETURNS (ID INTEGER, LABEL VARCHAR(250), VAL NUMERIC(18,2))\n"
                                 "  AS\n"
                                 "  BEGIN\n"
                                 "    FOR SELECT ID, {label}, {money} FROM {t} WHERE {money} >= :MIN_VALUE INTO :ID, :LABEL, :VAL DO\n"
                                 "      SUSPEND;\n"
                                 "  END"),
                             {{"t", x.name}, {"label", x.label}, {"money", x.money}});
            }
            m_grants << QStringLiteral("GRANT SELECT, UPDATE ON %1 TO PACKAGE %2;").arg(x.name, name);
            if (touch >= 0)
                m_grants << QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO PACKAGE %2;").arg(m_procs[static_cast<size_t>(touch)].name, name);
            if (!net.isEmpty())
                m_grants << QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO PACKAGE %2;").arg(net, name);
        }
        // Header lines are joined by newlines and body routines by blank lines. Both end in ^ to
        // match the SET TERM that the packages phase adds.
        sql << QStringLiteral("CREATE PACKAGE %1\nAS\nBEGIN\n%2\nEND^").arg(name, header.join(QLatin1Char('\n')));
        sql << QStringLiteral("CREATE PACKAGE BODY %1\nAS\nBEGIN\n%2\nEND^").arg(name, body.join(QStringLiteral("\n\n")));
        m_grants << QStringLiteral("GRANT EXECUTE ON PACKAGE %1 TO ROLE R_CLERK;").arg(name);
        m_comments << QStringLiteral("COMMENT ON PACKAGE %1 IS 'Bookkeeping of the %2 module.';").arg(name, noun.toLower());
        m_packages.push_back(name);
        m_packageTables.push_back(mine);
    }
    return sql;
}

// The last tenth of the views reads selectable procedures.
QStringList Objects::viewsOnProcedures()
{
    QStringList sql;
    // No VP_ views without List procedures.
    if (m_lists.empty())
        return sql;
    // Whatever the other two shares leave: 300 - 180 - 90 = 30.
    const int count = m_counts.views - m_counts.views * 6 / 10 - m_counts.views * 3 / 10;
    for (int k = 0; k < count; ++k) {
        // Steps through the List procedures seven at a time; repeats get _2 names.
        const Routine& list = m_procs[static_cast<size_t>(m_lists[static_cast<size_t>(k) * 7 % m_lists.size()])];
        const QString name = unique(QStringLiteral("VP_") + t(list.table).name);
        // (0, FALSE) are MIN_VALUE and ONLY_CHANGED, and the selected columns are those every List
        // procedure returns.
        sql << fill(QStringLiteral(
                        "CREATE VIEW {v} (ID, LABEL, AMOUNT, PARENT_LABEL) AS\n"
                        "SELECT l.ID, l.LABEL, l.VAL, l.PARENT_LABEL\n"
                        "FROM {sp}(0, FALSE) l;"),
                    {{"v", name}, {"sp", list.name}});
        m_grants << QStringLiteral("GRANT SELECT ON %1 TO ROLE R_READER;").arg(name);
        m_comments << QStringLiteral("COMMENT ON VIEW %1 IS 'The list procedure as a view, for the report writer.';").arg(name);
    }
    return sql;
}

// Table triggers spread unevenly over the tables (some have none, some several),
// each for its own events and position.
QStringList Objects::triggers()
{
    // The suffix of the trigger name, the firing events, and the position among the table's
    // triggers.
    struct Variant {
        const char* suffix;
        const char* when;
        int position;
    };
    static const Variant variants[8] = {
        {"BIU", "BEFORE INSERT OR UPDATE", 0}, {"BD", "BEFORE DELETE", 0},  {"AIUD", "AFTER INSERT OR UPDATE OR DELETE", 10},
        {"AU", "AFTER UPDATE", 20},            {"BI", "BEFORE INSERT", 5},  {"BU", "BEFORE UPDATE", 5},
        {"AI", "AFTER INSERT", 15},            {"AD", "AFTER DELETE", 30},
    };
    QStringList sql;
    // The number of triggers made so far for each table.
    std::vector<int> onTable(static_cast<size_t>(m_n), 0);
    for (int k = 0; k < m_counts.triggers; ++k) {
        // Tables are chosen by hash, so some get several triggers and some none.
        const int ti = static_cast<int>(mix(static_cast<quint32>(k), 991) % static_cast<quint32>(m_n));
        const Table& x = t(ti);
        const Table& p = t(x.parent);
        const int nth = onTable[static_cast<size_t>(ti)]++;
        // Successive triggers on one table take successive variants: a table whose mix(ti, 5) % 8
        // is 6 gets AI, then AD, then BIU.
        const int v = static_cast<int>((mix(static_cast<quint32>(ti), 5) + static_cast<quint32>(nth)) % 8);
        const Variant& variant = variants[v];
        const QString name = unique(QStringLiteral("TR_%1_%2").arg(x.name, QLatin1String(variant.suffix)));
        const quint32 h = mix(static_cast<quint32>(k), 13);
        // AFTER UPDATE triggers whose k is a multiple of three are created INACTIVE.
        const bool inactive = v == 3 && k % 3 == 0;
        auto grant = [this, &name](const QString& what) {
            m_grants << QStringLiteral("GRANT %1 TO TRIGGER %2;").arg(what, name);
        };
        QString body;
        switch (v) {
        case 0:
            // BIU fills ID from the sequence of the table's module.
            grant(QStringLiteral("USAGE ON SEQUENCE %1").arg(sequenceOf(ti)));
            body = fill(QStringLiteral(
                            "BEGIN\n"
                            "  IF (INSERTING AND NEW.ID IS NULL) THEN\n"
                            "    NEW.ID = NEXT VALUE FOR {seq};\n"
                            "  IF (UPDATING) THEN\n"
                            "    NEW.CHANGED_AT = CURRENT_TIMESTAMP;\n"
                            "  IF (NEW.{money} < 0) THEN\n"
                            "    EXCEPTION E_NEGATIVE_AMOUNT;\n"
                            "END"),
                        {{"seq", sequenceOf(ti)}, {"money", x.money}});
            break;
        case 1: {
            // BD refuses the delete while a child table still refers to the row, when the table
            // has children.
            const auto& kids = m_children[static_cast<size_t>(ti)];
            QString inUse;
            if (!kids.empty()) {
                const Table& c = t(kids[h % kids.size()]);
                grant(QStringLiteral("SELECT ON %1").arg(c.name));
                inUse = fill(QStringLiteral(
                                 "  IF (EXISTS (SELECT 1 FROM {c} WHERE {cref} = OLD.ID)) THEN\n"
                                 "    EXCEPTION E_IN_USE USING (OLD.ID, '{c}');\n"),
                             {{"c", c.name}, {"cref", c.refColumn}});
            }
            body = fill(QStringLiteral(
                            "BEGIN\n"
                            "  IF (OLD.{money} > 0) THEN\n"
                            "    EXCEPTION E_LOCKED 'Row ' || OLD.ID || ' still carries a value';\n"
                            "{inUse}"
                            "END"),
                        {{"money", x.money}, {"inUse", inUse}});
            break;
        }
        case 2:
            // AIUD marks the parent row as changed; on a self-referencing table it posts an event
            // instead.
            if (x.parent != ti) {
                grant(QStringLiteral("UPDATE ON %1").arg(p.name));
                body = fill(QStringLiteral(
                                "DECLARE VARIABLE parent_id INTEGER;\n"
                                "BEGIN\n"
                                "  parent_id = CASE WHEN DELETING THEN OLD.{ref} ELSE NEW.{ref} END;\n"
                                "  IF (parent_id IS NOT NULL AND (NOT UPDATING OR NEW.{money} IS DISTINCT FROM OLD.{money})) THEN\n"
                                "    UPDATE {p} SET CHANGED_AT = CURRENT_TIMESTAMP WHERE ID = :parent_id;\n"
                                "END"),
                            {{"ref", x.refColumn}, {"money", x.money}, {"p", p.name}});
            } else {
                body = fill(QStringLiteral(
                                "BEGIN\n"
                                "  IF (DELETING OR NEW.{ref} IS DISTINCT FROM OLD.{ref}) THEN\n"
                                "    POST_EVENT '{t}_TREE';\n"
                                "END"),
                            {{"ref", x.refColumn}, {"t", x.name}});
            }
            break;
        case 3: {
            // AU calls a Touch procedure of the parent table on the reference.
            const int touch = pickTouch(x.parent, h);
            QString call;
            if (touch >= 0) {
                grant(QStringLiteral("EXECUTE ON PROCEDURE %1").arg(m_procs[static_cast<size_t>(touch)].name));
                call = QStringLiteral("  IF (NEW.%1 IS NOT NULL) THEN\n    EXECUTE PROCEDURE %2 (NEW.%1, 0);\n")
                           .arg(x.refColumn, m_procs[static_cast<size_t>(touch)].name);
            }
            body = fill(QStringLiteral(
                            "BEGIN\n"
                            "  IF (NEW.{small} IS DISTINCT FROM OLD.{small}) THEN\n"
                            "    POST_EVENT '{t}_STATUS';\n"
                            "{call}"
                            "END"),
                        {{"small", x.small}, {"t", x.name}, {"call", call}});
            break;
        }
        case 4:
            // BI needs no grants, as it only sets NEW columns.
            body = fill(QStringLiteral(
                            "BEGIN\n"
                            "  NEW.{created} = COALESCE(NEW.{created}, CURRENT_TIMESTAMP);\n"
                            "  NEW.{label} = TRIM(NEW.{label});\n"
                            "  IF (NEW.{code} IS NULL) THEN\n"
                            "    NEW.{code} = UPPER(SUBSTRING(NEW.{label} FROM 1 FOR 2));\n"
                            "END"),
                        {{"created", x.created}, {"label", x.label}, {"code", x.code}});
            break;
        case 5: {
            const QString net = pickNet(h);
            QString check;
            if (!net.isEmpty()) {
                grant(QStringLiteral("EXECUTE ON FUNCTION %1").arg(net));
                check = fill(QStringLiteral(
                                 "  IF ({net}(NEW.{money}) > 1000000) THEN\n"
                                 "    EXCEPTION E_OUT_OF_RANGE USING (NEW.{money}, 0, 1000000);\n"),
                             {{"net", net}, {"money", x.money}});
            }
            body = fill(QStringLiteral(
                            "BEGIN\n"
                            "  IF (OLD.{small} = 9 AND NEW.{small} IS DISTINCT FROM 9) THEN\n"
                            "    EXCEPTION E_INVALID_STATE 'A closed row stays closed';\n"
                            "  NEW.{big} = COALESCE(OLD.{big}, 0) + 1;\n"
                            "{check}"
                            "END"),
                        {{"small", x.small}, {"big", x.big}, {"check", check}});
            break;
        }
        case 6: {
            const int touch = pickTouch(x.parent, h);
            if (touch >= 0) {
                grant(QStringLiteral("EXECUTE ON PROCEDURE %1").arg(m_procs[static_cast<size_t>(touch)].name));
                body = fill(QStringLiteral(
                                "BEGIN\n"
                                "  IF (NEW.{ref} IS NOT NULL) THEN\n"
                                "    EXECUTE PROCEDURE {sp} (NEW.{ref}, COALESCE(NEW.{money}, 0));\n"
                                "END"),
                            {{"ref", x.refColumn}, {"money", x.money}, {"sp", m_procs[static_cast<size_t>(touch)].name}});
            } else {
                body = QStringLiteral("BEGIN\n  POST_EVENT '%1_NEW';\nEND").arg(x.name);
            }
            break;
        }
        default: {
            // AD deletes the rows of one child table that referred to the old row, or posts an
            // event when no table refers to this one.
            const auto& kids = m_children[static_cast<size_t>(ti)];
            if (!kids.empty()) {
                const Table& c = t(kids[h % kids.size()]);
                grant(QStringLiteral("DELETE ON %1").arg(c.name));
                body = fill(QStringLiteral(
                                "BEGIN\n"
                                "  DELETE FROM {c} WHERE {cref} = OLD.ID;\n"
                                "END"),
                            {{"c", c.name}, {"cref", c.refColumn}});
            } else {
                body = QStringLiteral("BEGIN\n  POST_EVENT '%1_GONE';\nEND").arg(x.name);
            }
            break;
        }
        }
        // The four-argument arg fills %1 to %4; the two calls after it fill %5 and %6.
        sql << QStringLiteral("CREATE TRIGGER %1 FOR %2 %3 %4 POSITION %5\nAS\n%6^")
                   .arg(name, x.name, QLatin1String(inactive ? "INACTIVE" : "ACTIVE"), QLatin1String(variant.when))
                   .arg(variant.position)
                   .arg(body);
        if (k % 4 == 0)
            m_comments << QStringLiteral("COMMENT ON TRIGGER %1 IS 'Keeps %2 consistent.';").arg(name, x.name.toLower());
    }
    return sql;
}

// Created last: they would fire during the build.
QStringList Objects::databaseTriggers()
{
    QStringList sql;
    const QStringList all = {
        QStringLiteral("CREATE TRIGGER TR_DB_CONNECT ACTIVE ON CONNECT POSITION 0\n"
                       "AS\n"
                       "DECLARE VARIABLE ignored INTEGER;\n"
                       "BEGIN\n"
                       "  ignored = RDB$SET_CONTEXT('USER_SESSION', 'CONNECTED_AT', CURRENT_TIMESTAMP);\n"
                       "  ignored = RDB$SET_CONTEXT('USER_SESSION', 'APP_ROLE', CURRENT_ROLE);\n"
                       "END^"),
        QStringLiteral("CREATE TRIGGER TR_DB_COMMIT INACTIVE ON TRANSACTION COMMIT POSITION 0\n"
                       "AS\n"
                       "BEGIN\n"
                       "  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'REFUSE_COMMIT') = '1') THEN\n"
                       "    EXCEPTION E_INVALID_STATE 'The application refused this commit';\n"
                       "END^"),
        QStringLiteral("CREATE TRIGGER TR_DDL_NAMES ACTIVE BEFORE CREATE TABLE OR CREATE VIEW OR CREATE PROCEDURE OR CREATE FUNCTION POSITION 0\n"
                       "AS\n"
                       "BEGIN\n"
                       "  -- scratch objects belong in a scratch database\n"
                       "  IF (RDB$GET_CONTEXT('DDL_TRIGGER', 'OBJECT_NAME') STARTING WITH 'TMP$') THEN\n"
                       "    EXCEPTION E_INVALID_STATE 'Scratch names are not allowed: ' || RDB$GET_CONTEXT('DDL_TRIGGER', 'OBJECT_NAME');\n"
                       "END^"),
    };
    // At most three triggers, taken in list order.
    for (int k = 0; k < std::min<int>(m_counts.databaseTriggers, all.size()); ++k)
        sql << all[k];
    // TR_DB_CONNECT is first in the list, so it exists whenever any database trigger was made.
    if (!sql.isEmpty())
        m_comments << QStringLiteral("COMMENT ON TRIGGER TR_DB_CONNECT IS 'Session context for the application.';");
    return sql;
}

QStringList Objects::grants() const
{
    // Returns the queued grants minus those that name a role basics did not create. With one role,
    // any grant containing ROLE R_CLERK or ROLE R_ADMIN is dropped.
    QStringList out;
    out.reserve(m_grants.size());
    for (const QString& g : m_grants) {
        bool missing = false;
        for (int r = std::max(0, m_counts.roles); r < static_cast<int>(kRoles.size()); ++r)
            missing = missing || g.contains(QStringLiteral("ROLE %1").arg(QLatin1String(kRoles[static_cast<size_t>(r)])));
        if (!missing)
            out << g;
    }
    return out;
}

// What roles may do with the tables, and who holds the roles.
QStringList Objects::roleGrants()
{
    QStringList sql;
    // No role grants are made without roles.
    if (m_counts.roles <= 0)
        return sql;
    for (int i = 0; i < m_n; ++i) {
        const Table& x = t(i);
        sql << QStringLiteral("GRANT SELECT ON %1 TO ROLE R_READER;").arg(x.name);
        // Every third table gives R_CLERK full DML. Of the rest, tables with i % 7 == 5 give it
        // UPDATE on two columns, unless a package reads them.
        if (m_counts.roles > 1 && i % 3 == 0)
            sql << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO ROLE R_CLERK;").arg(x.name);
        else if (m_counts.roles > 1 && i % 7 == 5 && !m_packageTable[static_cast<size_t>(i)])
            sql << QStringLiteral("GRANT UPDATE (%1, %2) ON %3 TO ROLE R_CLERK;").arg(x.label, x.money, x.name);
        // Every fiftieth table is granted to R_ADMIN with grant option.
        if (m_counts.roles > 2 && i % 50 == 0)
            sql << QStringLiteral("GRANT ALL ON %1 TO ROLE R_ADMIN WITH GRANT OPTION;").arg(x.name);
    }
    // Role memberships follow the same role counts as the grants above.
    sql << QStringLiteral("GRANT R_READER TO PUBLIC;");
    if (m_counts.roles > 1)
        sql << QStringLiteral("GRANT R_CLERK TO USER CLERK1;") << QStringLiteral("GRANT R_CLERK TO USER CLERK2;");
    if (m_counts.roles > 2)
        sql << QStringLiteral("GRANT R_ADMIN TO USER ADMIN1 WITH ADMIN OPTION;");
    return sql;
}

std::unique_ptr<fb::Connection> embedded(const QString& path)
{
    // Sets the path and credentials only; the caller then connects or creates the database.
    auto c = std::make_unique<fb::Connection>();
    c->setParam(fb::Connection::PathParam, path);
    c->setParam(fb::Connection::UserNameParam, BenchUser());
    c->setParam(fb::Connection::PasswordParam, BenchPassword());
    return c;
}

// Runs statements in chunks, committing after each one.
void runChunked(fb::Connection& connection, const QStringList& statements, bool psql = false)
{
    // Runs kChunk statements per transaction and commits before the next chunk starts, so each
    // chunk sees what earlier chunks made. An empty list opens no transaction.
    for (qsizetype from = 0; from < statements.size(); from += kChunk) {
        QStringList lines;
        // Routine texts end in ^ and contain semicolons, so SET TERM switches the terminator for
        // the chunk and back again.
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
    // Without gfix the database keeps its write mode.
    const QString gfix = fb::FindUtility(QStringLiteral("gfix"));
    if (gfix.isEmpty())
        return;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), BenchUser());
    env.insert(QStringLiteral("ISC_PASSWORD"), BenchPassword());
    p.setProcessEnvironment(env);
    // Waits up to 60 s; the exit status is not checked.
    p.start(gfix, {QStringLiteral("-write"), QStringLiteral("async"), path});
    p.waitForFinished(60000);
}

} // namespace

SchemaCounts PlannedCounts(int tables)
{
    // Counts for a schema of the given number of tables.
    SchemaCounts c;
    c.tables = tables;
    // One key per table to its parent plus one per even table: 7 tables give 7 + 4 = 11.
    c.foreignKeys = tables + (tables + 1) / 2;
    c.extraIndexes = tables;
    // Matches createTable: 7 tables give 4 + 1 = 5 checks.
    c.checks = (tables + 1) / 2 + (tables + 4) / 6;
    c.domains = static_cast<int>(kDomains.size() + kRoutineDomains.size());
    // A business application of this size: a procedure and a trigger per table,
    // a view per seven tables, a function per ten, a package per 500.
    c.views = std::max(3, tables * 3 / 20);
    c.procedures = std::max(2, tables);
    c.functions = std::max(4, tables / 10);
    c.packages = std::max(1, tables / 500);
    c.packageRoutines = 12;
    c.triggers = std::max(1, tables);
    c.databaseTriggers = 3;
    c.generators = std::max(1, (tables + 19) / 20);
    c.exceptions = static_cast<int>(kCoreExceptions.size()) + std::min<int>(kNouns.size(), tables / 50);
    c.roles = static_cast<int>(kRoles.size());
    return c;
}

SchemaCounts LargeCounts()
{
    // The preset name gives it its own file and marker, apart from PlannedCounts(3000).
    SchemaCounts c = PlannedCounts(3000);
    c.views = 1500;
    c.procedures = 10000;
    c.functions = 600;
    c.packages = 20;
    c.packageRoutines = 15;
    c.triggers = 9000;
    c.preset = QStringLiteral("large");
    return c;
}

QString DefaultSchemaPath(int tables)
{
    // One file per table count, so databases of different sizes are cached side by side.
    return QStringLiteral("/tmp/relvane-bench/schema%1.fdb").arg(tables);
}

QString DefaultSchemaPath(const SchemaCounts& counts)
{
    // Preset counts use the preset's name instead of the table count.
    if (counts.preset.isEmpty())
        return DefaultSchemaPath(counts.tables);
    return QStringLiteral("/tmp/relvane-bench/schema-%1.fdb").arg(counts.preset);
}

QString MarkerName(int tables)
{
    // The marker is a sequence whose name encodes the table count or the preset.
    return QStringLiteral("BENCH_SCHEMA_N%1").arg(tables);
}

QString MarkerName(const SchemaCounts& counts)
{
    if (counts.preset.isEmpty())
        return MarkerName(counts.tables);
    return QStringLiteral("BENCH_SCHEMA_%1").arg(counts.preset.toUpper());
}

namespace {

// The marker's value: the layout version and a fingerprint of the counts, so a
// database built with other counts is not taken for a current one.
qint64 markerValue(const SchemaCounts& c)
{
    // Folds the listed counts with mix. The result is version * 1e9 + h mod 1e9, e.g. version 2
    // and 123456789 give 2123456789, so a change of layout or of any listed count gives another
    // value. Counts that follow from tables alone need no entry of their own.
    quint32 h = 0;
    for (int v : {c.tables, c.views, c.procedures, c.functions, c.packages, c.packageRoutines, c.triggers,
                  c.databaseTriggers, c.generators, c.exceptions, c.roles})
        h = mix(h, static_cast<quint32>(v));
    return static_cast<qint64>(kLayoutVersion) * 1000000000LL + h % 1000000000u;
}

} // namespace

QString BenchUser()
{
    // Taken from the environment variable, else from a built-in default; BenchPassword works the
    // same way.
    return qEnvironmentVariable("RELVANE_FB_USER", QStringLiteral("SYSDBA"));
}

QString BenchPassword()
{
    return qEnvironmentVariable("RELVANE_FB_PASSWORD", QStringLiteral("masterkey"));
}

bool SchemaIsCurrent(const QString& path, int tables)
{
    return SchemaIsCurrent(path, PlannedCounts(tables));
}

bool SchemaIsCurrent(const QString& path, const SchemaCounts& counts)
{
    // A missing file means a build.
    if (!QFileInfo::exists(path))
        return false;
    try {
        auto c = embedded(path);
        c->connect();
        fb::Statement st(c.get(), c->defaultTransaction());
        // GEN_ID with a step of 0 reads the marker without changing it.
        st.prepare(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(MarkerName(counts)));
        st.execute();
        // The database is current only when a row comes back and its value equals the fingerprint
        // of these counts.
        const bool ok = st.fetch() && st.value(0).toLongLong() == markerValue(counts);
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
    return EnsureSchemaDatabase(path, PlannedCounts(tables), rebuild, log);
}

bool EnsureSchemaDatabase(const QString& path, const SchemaCounts& counts, bool rebuild,
                          const std::function<void(const QString&)>& log)
{
    auto say = [&log](const QString& line) {
        if (log)
            log(line);
    };
    // rebuild skips the check and always builds anew.
    if (!rebuild && SchemaIsCurrent(path, counts)) {
        say(QStringLiteral("reusing %1").arg(path));
        return false;
    }
    // Any old file is deleted first, so a partly built database never survives a rebuild.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);

    QElapsedTimer total;
    total.start();
    const int tables = counts.tables;
    // The plan and Objects are pure computation. Objects keeps a reference to plan, which lives
    // until this function returns.
    const std::vector<Table> plan = planTables(tables);
    Objects objects(plan, counts);

    {
        auto c = embedded(path);
        // The creating connection goes out of scope before gfix changes the write mode and the
        // build connection opens.
        c->createDatabase(8192, QStringLiteral("UTF8"), 3);
    }
    asyncWrites(path);

    auto c = embedded(path);
    c->connect();
    QElapsedTimer step;
    // Runs one phase through runChunked and logs its statement count and seconds; psql wraps each
    // chunk in SET TERM.
    auto phase = [&](const QString& what, const QStringList& statements, bool psql = false) {
        step.start();
        runChunked(*c, statements, psql);
        say(QStringLiteral("  %1: %2 statements, %3 s").arg(what).arg(statements.size())
                .arg(step.elapsed() / 1000.0, 0, 'f', 2));
    };

    phase(QStringLiteral("collation, domains, exceptions, sequences, roles"), objects.basics());

    // Adding a foreign key costs the engine more the bigger the catalogue already
    // is, so each chunk of tables gets the keys it makes possible right away; the
    // keys to tables further on follow at the end.
    QStringList sql, tableSql, keySql, lateKeys;
    double tableSeconds = 0, keySeconds = 0;
    // For each chunk of 250 tables, creates the tables, then their parent keys (a parent is never
    // later than its child) and the second keys whose target already exists. In chunk 0, a second
    // key to table 100 runs now, while one to table 900 waits in lateKeys.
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
    // Logs the planned key count, not the sizes of the lists.
    say(QStringLiteral("  foreign keys: %1 statements, %2 s").arg(counts.foreignKeys).arg(keySeconds, 0, 'f', 2));

    // Every third table contributes three comments.
    for (int i = 0; i < tables; ++i)
        sql << comments(plan[static_cast<size_t>(i)], i);
    phase(QStringLiteral("table comments"), sql);

    sql.clear();
    for (int i = 0; i < tables; ++i)
        sql << extraIndex(plan[static_cast<size_t>(i)], i);
    phase(QStringLiteral("indexes"), sql);

    // Each phase calls only what the phases before it made.
    phase(QStringLiteral("functions"), objects.functions(), true);
    phase(QStringLiteral("views on tables"), objects.tableViews());
    phase(QStringLiteral("views on views"), objects.viewsOnViews());
    phase(QStringLiteral("procedures"), objects.procedures(false), true);
    phase(QStringLiteral("packages"), objects.packages(), true);
    phase(QStringLiteral("procedures calling packages"), objects.procedures(true), true);
    phase(QStringLiteral("procedures calling each other"), objects.cycles(), true);
    phase(QStringLiteral("views on procedures"), objects.viewsOnProcedures());
    phase(QStringLiteral("table triggers"), objects.triggers(), true);
    phase(QStringLiteral("role grants"), objects.roleGrants());
    // The queued grants and comments run after every object they name exists.
    phase(QStringLiteral("grants to routines, triggers, views"), objects.grants());
    phase(QStringLiteral("comments"), objects.comments());
    phase(QStringLiteral("database and DDL triggers"), objects.databaseTriggers(), true);

    // The marker last: only a complete build carries it.
    sql.clear();
    // The marker is created and given its value in separate committed phases; SchemaIsCurrent
    // reads it with GEN_ID.
    sql << QStringLiteral("CREATE SEQUENCE %1;").arg(MarkerName(counts));
    phase(QStringLiteral("marker"), sql);
    sql.clear();
    sql << QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2;").arg(MarkerName(counts)).arg(markerValue(counts));
    phase(QStringLiteral("marker value"), sql);
    c->disconnect();

    say(QStringLiteral("built %1 in %2 s").arg(path).arg(total.elapsed() / 1000.0, 0, 'f', 1));
    return true;
}

} // namespace benchsupport
