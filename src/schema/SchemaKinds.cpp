#include "SchemaKinds.h"

namespace ddl {

// Keeps one static table of every schema kind and answers lookups against it. A kind is found by
// indexing the table with the enum's value, a graph key by its first letter, and a catalogue code
// by walking the table. Constraint type names have a second small table that is matched both ways.
// Every lookup except Kind() walks its table in order, so the first matching entry wins. Kind()
// indexes this list by the enum's integer value, so rows must stay in exactly the order of
// ObjectKind, and a new kind needs its row at the same place.
const QList<KindInfo>& Kinds()
{
    // kind, DDL word, folder, graph letter, compare order, shown as, catalogue code
    static const QList<KindInfo> kinds{
        {ObjectKind::Table, "TABLE", "tables", 'R', 8, "table", CatalogueType::Relation},
        {ObjectKind::View, "VIEW", "views", 'V', 12, "view", CatalogueType::View},
        {ObjectKind::Procedure, "PROCEDURE", "procedures", 'P', 13, "procedure", CatalogueType::Procedure},
        {ObjectKind::Function, "FUNCTION", "functions", 'F', 14, "function", CatalogueType::Function},
        {ObjectKind::Package, "PACKAGE", "packages", 'H', 15, "package", CatalogueType::PackageHeader},
        {ObjectKind::Trigger, "TRIGGER", "triggers", 'T', 17, "trigger", CatalogueType::Trigger},
        {ObjectKind::Domain, "DOMAIN", "domains", 'D', 3, "domain", CatalogueType::Field},
        {ObjectKind::Sequence, "SEQUENCE", "sequences", 'G', 4, "sequence", CatalogueType::Generator},
        {ObjectKind::Exception, "EXCEPTION", "exceptions", 'E', 5, "exception", CatalogueType::Exception},
        {ObjectKind::Role, "ROLE", "roles", 'O', 0, "role", CatalogueType::Role},
        {ObjectKind::Column, "COLUMN", "", 'C', 9, "column", CatalogueType::None},
        {ObjectKind::Index, "INDEX", "", 'I', 11, "index", CatalogueType::Index},
        {ObjectKind::Constraint, "CONSTRAINT", "", 'K', 10, "constraint", CatalogueType::None},
        {ObjectKind::Collation, "COLLATION", "collations", 'L', 1, "collation", CatalogueType::Collation},
        {ObjectKind::CharacterSet, "CHARACTER SET", "", 0, 2, "character set", CatalogueType::CharacterSet},
        {ObjectKind::Filter, "FILTER", "filters", 0, 6, "filter", CatalogueType::BlobFilter},
        {ObjectKind::ExternalFunction, "EXTERNAL FUNCTION", "functions", 0, 7, "external function", CatalogueType::None},
        {ObjectKind::PackageBody, "PACKAGE BODY", "packages", 'B', 16, "package body", CatalogueType::PackageBody},
        {ObjectKind::Comment, "COMMENT", "", 0, 18, "comment", CatalogueType::None},
        {ObjectKind::Grant, "GRANT", "grants", 0, 19, "grant", CatalogueType::None},
        {ObjectKind::Database, "DATABASE", "", 0, -1, "database", CatalogueType::None},
    };
    return kinds;
}

const KindInfo& Kind(ObjectKind kind) { return Kinds()[static_cast<int>(kind)]; }

QString DdlWord(ObjectKind kind) { return QString::fromLatin1(Kind(kind).ddlWord); }

QString KindDisplayName(ObjectKind kind) { return QString::fromLatin1(Kind(kind).displayName); }

QString GraphKey(ObjectKind kind, const QString& name)
{
    // Only kinds with a nonzero letter have keys; in debug builds the assert stops a key being
    // made for a kind such as Filter or Comment.
    const char letter = Kind(kind).graphLetter;
    Q_ASSERT(letter != 0);
    return QString(QLatin1Char(letter)) + QLatin1Char(':') + name;
}

std::optional<ObjectKind> KindOfGraphKey(const QString& key)
{
    // A key needs at least a letter and a colon, so "V" or "VX" gives nullopt. "V:V_ORDERS" then
    // matches View by its letter, and kinds whose letter is 0 are never matched.
    if (key.size() < 2 || key.at(1) != QLatin1Char(':'))
        return std::nullopt;
    for (const KindInfo& k : Kinds())
        if (k.graphLetter != 0 && key.at(0) == QLatin1Char(k.graphLetter))
            return k.kind;
    return std::nullopt;
}

std::optional<ObjectKind> KindOfCatalogueType(CatalogueType type)
{
    // None is the code of several kinds (Column, Constraint, ExternalFunction, Comment, Grant,
    // Database). It is answered before the search so it does not map to whichever of them comes
    // first.
    if (type == CatalogueType::None)
        return std::nullopt;
    for (const KindInfo& k : Kinds())
        if (k.catalogueType == type)
            return k.kind;
    return std::nullopt;
}

bool IsGraphKeyOf(const QString& key, ObjectKind kind)
{
    const char letter = Kind(kind).graphLetter;
    // The letter and colon are checked here directly, so a kind whose letter is 0 never claims a
    // key.
    return letter != 0 && key.size() >= 2 && key.at(0) == QLatin1Char(letter) && key.at(1) == QLatin1Char(':');
}

// The letter and colon are dropped without checking them: "C:ORDERS.ID" gives "ORDERS.ID".
QString NameOfGraphKey(const QString& key) { return key.mid(2); }

namespace {

struct ConstraintName {
    ConstraintType type;
    const char* text;
};
constexpr ConstraintName kConstraintNames[] = {
    {ConstraintType::PrimaryKey, "PRIMARY KEY"}, {ConstraintType::Unique, "UNIQUE"},
    {ConstraintType::ForeignKey, "FOREIGN KEY"}, {ConstraintType::Check, "CHECK"},
    {ConstraintType::NotNull, "NOT NULL"},
};

} // namespace

QString ConstraintTypeText(ConstraintType type)
{
    for (const ConstraintName& n : kConstraintNames)
        if (n.type == type)
            return QString::fromLatin1(n.text);
    return QString();
}

std::optional<ConstraintType> ConstraintTypeOf(const QString& text)
{
    // Trimming lets a blank-padded catalogue value such as "UNIQUE     " match "UNIQUE".
    const QStringView trimmed = QStringView(text).trimmed();
    for (const ConstraintName& n : kConstraintNames)
        if (trimmed == QLatin1String(n.text))
            return n.type;
    return std::nullopt;
}

bool IsConstraintType(const QString& text, ConstraintType type)
{
    // The text is compared only with the entry of the asked type, so this is false when the
    // trimmed text names another type or none.
    for (const ConstraintName& n : kConstraintNames)
        if (n.type == type)
            return QStringView(text).trimmed() == QLatin1String(n.text);
    return false;
}

bool IsGlobalTemporary(RelationType type)
{
    return type == RelationType::GlobalTemporaryPreserve || type == RelationType::GlobalTemporaryDelete;
}

} // namespace ddl
