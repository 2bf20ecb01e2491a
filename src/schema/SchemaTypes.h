#pragma once
// Every kind of object a Firebird 3 user database holds, as plain values: what the
// reader fills from the catalogue and what the DDL writer, the export and the compare
// work on. Texts are kept as the catalogue stores them (sources, defaults, checks).

#include "SchemaKinds.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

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
    QList<QPair<int, int>> bounds; // lower and upper bound of each array dimension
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
    // NOT NULL as declared: Firebird keeps a NOT NULL constraint for it. A primary key
    // on a column of a NOT NULL domain sets the column's flag without one.
    bool notNullConstraint = false;
    QString notNullName; // the constraint's name
    int columnCollationId = -1;
    bool identity = false;
    QString identitySequence; // the sequence Firebird made for an identity column
    qint64 identityStart = 0;
    bool hasCurrentValue = false; // of the identity's sequence, read only on request
    qint64 currentValue = 0;
    QString description;
};

struct Constraint {
    QString name;
    ConstraintType type = ConstraintType::Check;
    QString index;
    bool descending = false;
    QStringList columns;
    QString refTable;
    QString refIndex;
    QStringList refColumns;
    QString updateRule; // as stored; RESTRICT is what Firebird keeps for a rule left out
    QString deleteRule;
    QString checkSource;      // "CHECK (...)", as stored
    QString checkTrigger;     // the trigger Firebird made for a check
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
    RelationType relationType = RelationType::Persistent;
    QString externalFile;
    QString owner;
    QString description;
    QList<Column> columns;          // in position order
    QList<Constraint> constraints;  // keys, unique, foreign keys, checks, by name
    QList<Index> indexes;           // every index of the table, by name
    const Column* column(const QString& name) const;
};

struct View {
    QString name;
    QString source; // the query, as stored (without the leading AS)
    QString owner;
    QString description;
    QList<Column> columns; // in position order; only names and comments matter for DDL
};

// A parameter of a procedure, or an argument or the return value of a function.
struct Parameter {
    QString name;       // empty for a function's return value
    int position = 0;
    bool output = false;
    QString source;     // a user domain or a generated RDB$n
    bool userDomain = false;
    bool typeOf = false;       // TYPE OF domain / TYPE OF COLUMN
    QString relationName;      // TYPE OF COLUMN relation.field
    QString fieldName;
    FieldType type;            // of the field source, or the argument's own (legacy functions)
    QString defaultSource;     // "= 0" or "DEFAULT 0", as stored
    bool notNull = false;
    int collationId = -1;
    int mechanism = 0;         // legacy functions: 0 by value, 1 by reference, 2 by descriptor, negative: FREE_IT
    QString description;
};

enum class RoutineKind { Procedure, Function };

struct Routine {
    RoutineKind kind = RoutineKind::Procedure;
    QString name;
    QString package;     // empty for a routine of its own
    bool isPrivate = false;
    QList<Parameter> inputs;  // in order
    QList<Parameter> outputs; // procedure outputs; a function's return value
    QString source;      // the body, as stored (after AS)
    int procedureType = 0; // 1 selectable, 2 executable
    bool deterministic = false;
    QString engine;      // external routines
    QString entryPoint;
    bool legacy = false; // DECLARE EXTERNAL FUNCTION
    QString moduleName;
    int returnArgument = 0; // legacy functions: the argument returned, 0 for the value
    QString owner;
    QString description;
    // "P:NAME" or "F:NAME" for a routine of its own, "P:PKG.NAME" inside a package.
    QString key() const;
    // NAME or PKG.NAME
    QString qualifiedName() const;
};

struct Package {
    QString name;
    QString header; // as stored (after AS)
    QString body;   // empty when the package has no body
    QString owner;
    QString description;
};

// RDB$TRIGGER_TYPE: table triggers below 8192, database triggers 8192 + event,
// DDL triggers with bit 14 and one bit per event.
struct Trigger {
    QString name;
    QString relation; // empty for database and DDL triggers
    qint64 type = 0;
    int position = 0;
    bool inactive = false;
    QString source;   // as stored, beginning with AS
    QString engine;   // external triggers
    QString entryPoint;
    QString description;
    bool isDatabaseTrigger() const;
    bool isDdlTrigger() const;
};

struct Sequence {
    QString name;
    qint64 initialValue = 0;
    int increment = 1;
    QString owner;
    QString description;
    bool hasCurrentValue = false; // read only on request
    qint64 currentValue = 0;
};

struct DbException {
    QString name;
    QString message;
    QString owner;
    QString description;
};

struct Collation {
    QString name;
    int charsetId = 0;
    int id = 0;
    QString baseCollation;
    int attributes = 0; // 1 pad space, 2 case insensitive, 4 accent insensitive
    QString specificAttributes;
    QString owner;
    QString description;
};

// A character set of the system whose default collation or comment the user changed.
struct CharsetSetting {
    QString name;
    QString defaultCollation; // empty when it is the character set's own
    QString description;
};

// DECLARE FILTER: a blob filter of an external module.
struct BlobFilter {
    QString name;
    int inputType = 0;
    int outputType = 0;
    QString moduleName;
    QString entryPoint;
    QString description;
};

struct Role {
    QString name;
    QString owner;
    QString description;
};

struct Privilege {
    QString user;
    CatalogueType userType = CatalogueType::User; // or a role, procedure, function, trigger, view, package
    QString grantor;
    QChar privilege;     // S I U D R X G M C L O
    int grantOption = 0; // 1 grant option, 2 admin option (roles)
    QString object;      // relation, routine, package, sequence, exception, role; SQL$... for DDL rights
    QString field;       // UPDATE and REFERENCES on a column
    CatalogueType objectType = CatalogueType::Relation;
};

struct Dependency {
    QString dependent;
    CatalogueType dependentType = CatalogueType::Relation;
    QString dependedOn;
    CatalogueType dependedOnType = CatalogueType::Relation;
    QString field;
    QString package;
};

class Schema {
public:
    int dialect = 3;
    int defaultCharsetId = 0;
    QString defaultCharset;
    QString description; // of the database
    QMap<QString, Domain> domains; // every user domain, by name
    QList<Table> tables;            // in name order
    QList<View> views;              // in name order
    QList<Routine> routines;        // procedures and functions, packaged ones too, by key
    QList<Package> packages;
    QList<Trigger> triggers;        // by name (check constraints' triggers are not here)
    QList<Sequence> sequences;
    QList<DbException> exceptions;
    QList<Collation> userCollations;
    QList<CharsetSetting> charsetSettings;
    QList<BlobFilter> filters;
    QList<Role> roles;
    QList<Privilege> privileges;    // granted by someone to someone, the owners' own rights left out
    QList<Dependency> dependencies;
    QMap<int, QString> charsets;
    QMap<int, int> bytesPerCharacter;
    QMap<QPair<int, int>, QString> collations; // (character set, collation) -> name, system and user

    const Table* table(const QString& name) const;
    const View* view(const QString& name) const;
    const Routine* routine(RoutineKind kind, const QString& name, const QString& package = {}) const;
    // The user domains the given tables use, by name.
    QStringList domainsUsedBy(const QStringList& tableNames) const;
    // The table triggers of one table, in position order.
    QList<const Trigger*> triggersOf(const QString& relation) const;
    // The privileges granted on one object (a table, a view, a routine...).
    QList<const Privilege*> privilegesOn(const QString& object) const;

    // Rebuilds the lookups after the lists were filled or changed.
    void index();

private:
    QHash<QString, qsizetype> m_tableAt;
    QHash<QString, qsizetype> m_viewAt;
    QHash<QString, qsizetype> m_routineAt;
};

// One column of a table under a new name: what a rename plans and rewrites.
struct ColumnRename {
    QString table;
    QString from;
    QString to;
};

// True for names Firebird makes up for unnamed constraints and their indexes.
bool IsGeneratedConstraintName(const QString& name);
bool IsGeneratedIndexName(const QString& name);
// RDB$n: the field sources Firebird makes for columns and parameters, identity sequences.
bool IsGeneratedFieldName(const QString& name);

} // namespace ddl
