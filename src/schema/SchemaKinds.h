#pragma once
// The kinds of things a schema holds, in one table: each kind's word in DDL, its
// folder in a schema written as text, its letter in the dependency graph's keys, its
// place in the compare's order, its name as shown, and the code Firebird's catalogue
// gives it. The reader, writer, graph,
// compare, planner and data dictionary read kinds from here; none spells one itself.

#include <QList>
#include <QString>
#include <optional>

namespace ddl {

// The order of the values is the order in which the data dictionary lists objects of
// different kinds; the compare has an order of its own (KindInfo::compareOrder).
enum class ObjectKind {
    Table,
    View,
    Procedure,
    Function,
    Package,
    Trigger,
    Domain,
    Sequence,
    Exception,
    Role,
    Column,
    Index,
    Constraint,
    Collation,
    CharacterSet,
    Filter,
    ExternalFunction,
    PackageBody,
    Comment,
    Grant,
    Database,
};

// Firebird's codes of object types in RDB$DEPENDENCIES (and RDB$USER_PRIVILEGES).
enum class CatalogueType : int {
    None = -1,
    Relation = 0,
    View = 1,
    Trigger = 2,
    ComputedField = 3,
    Validation = 4, // a domain's check
    Procedure = 5,
    ExpressionIndex = 6,
    Exception = 7,
    User = 8,
    Field = 9, // a domain
    Index = 10,
    CharacterSet = 11,
    UserGroup = 12,
    Role = 13,
    Generator = 14,
    Function = 15,
    BlobFilter = 16,
    Collation = 17,
    PackageHeader = 18,
    PackageBody = 19,
};

struct KindInfo {
    ObjectKind kind;
    const char* ddlWord;     // "TABLE", "PACKAGE BODY"
    const char* folder;      // "tables": where a text tree keeps the kind; "" for parts of others
    char graphLetter;        // 'R' in "R:ORDERS"; 0 for kinds that are no node of the graph
    int compareOrder;        // the compare lists and matches kinds in this order
    const char* displayName; // "table", "package body"
    CatalogueType catalogueType; // the kind's code in the catalogue
};

// Every kind, in the order of ObjectKind.
const QList<KindInfo>& Kinds();
const KindInfo& Kind(ObjectKind kind);

QString DdlWord(ObjectKind kind);
QString KindDisplayName(ObjectKind kind);

// The dependency graph's key of an object: the kind's letter, a colon and the name
// ("V:V_ORDERS"; a column's and a constraint's name is "TABLE.NAME").
QString GraphKey(ObjectKind kind, const QString& name);
// The kind of a key, if the key names one; its name without the kind.
std::optional<ObjectKind> KindOfGraphKey(const QString& key);
bool IsGraphKeyOf(const QString& key, ObjectKind kind);
// The kind the catalogue means by a type code; nullopt for a code no kind has.
std::optional<ObjectKind> KindOfCatalogueType(CatalogueType type);
QString NameOfGraphKey(const QString& key);

// Constraint types as RDB$RELATION_CONSTRAINTS names them.
enum class ConstraintType { PrimaryKey, Unique, ForeignKey, Check, NotNull };
QString ConstraintTypeText(ConstraintType type); // "PRIMARY KEY"
// The type named by the catalogue's text; nullopt for a text that names none.
std::optional<ConstraintType> ConstraintTypeOf(const QString& text);
bool IsConstraintType(const QString& text, ConstraintType type);

// Relation types as RDB$RELATIONS.RDB$RELATION_TYPE gives them.
enum class RelationType : int {
    Persistent = 0,
    View = 1,
    External = 2,
    Virtual = 3,
    GlobalTemporaryPreserve = 4, // rows kept until the connection ends
    GlobalTemporaryDelete = 5,   // rows deleted at commit
};
bool IsGlobalTemporary(RelationType type);

} // namespace ddl
