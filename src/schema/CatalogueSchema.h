#pragma once
// The definitions of tables as the catalogue holds them, read set-wise (a handful of
// queries for any number of tables), and the DDL that re-creates them: domains,
// columns with their real types, keys, unique, foreign and check constraints,
// indexes and comments. Undo texts of schema changes and the DDL export both come
// from here.

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace fb {
class Connection;
class Transaction;
}

namespace ddl {

// The type part of a field source (RDB$FIELDS).
struct FieldType {
    int type = 0;
    int subType = 0;
    int length = 0;        // bytes
    int scale = 0;         // 0 or negative
    int precision = 0;     // declared digits, 0 when not recorded
    int charLength = 0;    // characters of CHAR and VARCHAR, 0 when not recorded
    int segmentLength = 0; // blobs
    int charsetId = -1;    // -1: none recorded
    int collationId = -1;
    int dimensions = 0;
};

struct Domain {
    QString name;
    FieldType type;
    QString defaultSource; // "DEFAULT 0", as stored
    bool notNull = false;
    QString check;         // "CHECK (VALUE > 0)", as stored
    QString description;
};

struct Column {
    QString name;
    int position = 0;
    QString source;        // the field source: a user domain or a generated RDB$n
    bool userDomain = false;
    FieldType type;        // of the field source
    QString computed;      // "(A * 2)"
    QString columnDefault; // RDB$RELATION_FIELDS
    QString sourceDefault; // the field source's
    bool columnNotNull = false;
    bool sourceNotNull = false;
    int columnCollationId = -1;
    bool identity = false;
    QString description;
};

struct Constraint {
    QString name;
    QString type; // "PRIMARY KEY", "UNIQUE", "FOREIGN KEY", "CHECK"
    QString index;
    bool descending = false;
    QStringList columns;
    QString refTable;
    QString refIndex;
    QStringList refColumns;
    QString updateRule; // as stored; RESTRICT is what Firebird keeps for a rule left out
    QString deleteRule;
    QString checkSource; // "CHECK (...)", as stored
    QStringList checkColumns; // the table's columns a check reads
};

struct Index {
    QString name;
    bool unique = false;
    bool descending = false;
    bool inactive = false;
    QStringList columns;
    QString expression; // for an expression index, as stored
    QString constraint; // the constraint that owns it; empty for an index of its own
    QString description;
};

struct Table {
    QString name;
    int relationType = 0; // 0 persistent, 2 external, 4/5 global temporary (preserve/delete rows)
    QString externalFile;
    QString description;
    QList<Column> columns;          // in position order
    QList<Constraint> constraints;  // keys, unique, foreign keys, checks, by name
    QList<Index> indexes;           // every index of the table, by name
    const Column* column(const QString& name) const;
};

class Schema {
public:
    int dialect = 3;
    int defaultCharsetId = 0;
    QMap<QString, Domain> domains; // user domains, by name
    QList<Table> tables;            // in name order
    QMap<int, QString> charsets;
    QMap<int, int> bytesPerCharacter;
    QMap<QPair<int, int>, QString> collations; // (character set, collation) -> name

    const Table* table(const QString& name) const;
    // The user domains the given tables use, by name.
    QStringList domainsUsedBy(const QStringList& tableNames) const;
};

// Reads the definitions of the named user tables (all user tables when none are
// named) through `connection`, in its default transaction unless one is given.
// A few queries cover the whole catalogue; a short list is read table by table.
// Names not found are left out: callers compare with what they asked for.
Schema LoadSchema(fb::Connection* connection, const QStringList& tableNames = {},
                  fb::Transaction* transaction = nullptr);

// ---- texts (names quoted where they need it)

// "VARCHAR(20) CHARACTER SET WIN1252", "NUMERIC(15,2)", "BLOB SUB_TYPE 1 SEGMENT SIZE 80".
QString TypeText(const Schema& schema, const FieldType& type);
// "COLLATE X" when the collation is not its character set's default, else empty.
QString CollationText(const Schema& schema, int charsetId, int collationId);
// The column's definition as CREATE TABLE and ALTER TABLE ADD take it: its name, its
// domain or real type, COMPUTED BY, default, NOT NULL, collation.
QString ColumnDefinition(const Schema& schema, const Column& column);
// CREATE DOMAIN, with its comment when it has one.
QStringList DomainStatements(const Schema& schema, const Domain& domain);
// CREATE TABLE with the columns, the primary key and the unique constraints.
QStringList CreateTableStatement(const Schema& schema, const Table& table);
// ALTER TABLE ... ADD [CONSTRAINT name] ... for a constraint.
QString ConstraintStatement(const Table& table, const Constraint& constraint);
// CREATE INDEX for an index of its own (and ALTER INDEX ... INACTIVE when it is).
QStringList IndexStatements(const Table& table, const Index& index);
// COMMENT ON for the table, its columns and its own indexes.
QStringList CommentStatements(const Table& table);

// Everything that re-creates one table: CREATE TABLE with keys and unique
// constraints, foreign keys, checks, indexes, comments.
QStringList TableScript(const Schema& schema, const Table& table);
// What re-creates a column after it was dropped: its definition, its position, the
// constraints that were dropped with it (Firebird drops the keys, unique
// constraints, foreign keys and checks on that column alone), its comment.
QStringList DroppedColumnScript(const Schema& schema, const Table& table, const Column& column);
// A script that builds the tables in an empty database: the domains they use, every
// table, then the foreign keys and the checks (which may refer to other tables).
QStringList ExtractScript(const Schema& schema);

// True for names Firebird makes up for unnamed constraints and their indexes.
bool IsGeneratedConstraintName(const QString& name);
bool IsGeneratedIndexName(const QString& name);

} // namespace ddl
