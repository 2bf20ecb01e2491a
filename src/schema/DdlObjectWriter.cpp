/*
 * Writes Firebird DDL text for domains, roles, collations, character set defaults, blob filters,
 * sequences, exceptions, grants and comments, along with the ALTER, DROP and REVOKE texts used to
 * change them. Every function only builds strings from the Schema types: identifiers are quoted
 * with QuoteName and literals with QuoteTextLiteral, and nothing is executed. GrantStatements
 * turns catalogue privilege rows into GRANT texts, and RevokeText reverses one of those texts, so
 * it depends on the exact wording GrantStatements produces. Statement texts end with ';', except
 * the EXECUTE BLOCK, which ends at END.
 */
#include "DdlObjectWriter.h"

#include "DdlWriter.h"
#include "platform/fb/SqlNames.h"

#include <QHash>

namespace ddl {

using fb::QuoteName;

namespace {

// Grantees that are roles or code objects are prefixed with the DDL word of their kind. Every
// other type counts as a user and is written USER "NAME", except PUBLIC, which stays bare.
QString GranteeText(const Privilege& p)
{
    switch (p.userType) {
    case CatalogueType::Role:
    case CatalogueType::Procedure:
    case CatalogueType::Function:
    case CatalogueType::Trigger:
    case CatalogueType::View:
    case CatalogueType::PackageHeader: return DdlWord(*KindOfCatalogueType(p.userType)) + QLatin1Char(' ') + QuoteName(p.user);
    default: return p.user == QLatin1String("PUBLIC") ? QStringLiteral("PUBLIC") : QStringLiteral("USER ") + QuoteName(p.user);
    }
}

// The kind of object a right to create, alter or drop names, by its SQL$ name.
QString DdlRightKind(const QString& object)
{
    // An SQL$ name missing from this table gives an empty kind, and GrantStatements then writes no
    // statement for that right.
    static const QHash<QString, QString> kinds{
        {QStringLiteral("SQL$TABLES"), QStringLiteral("TABLE")},
        {QStringLiteral("SQL$VIEWS"), QStringLiteral("VIEW")},
        {QStringLiteral("SQL$PROCEDURES"), QStringLiteral("PROCEDURE")},
        {QStringLiteral("SQL$FUNCTIONS"), QStringLiteral("FUNCTION")},
        {QStringLiteral("SQL$PACKAGES"), QStringLiteral("PACKAGE")},
        {QStringLiteral("SQL$GENERATORS"), QStringLiteral("SEQUENCE")},
        {QStringLiteral("SQL$DOMAINS"), QStringLiteral("DOMAIN")},
        {QStringLiteral("SQL$EXCEPTIONS"), QStringLiteral("EXCEPTION")},
        {QStringLiteral("SQL$ROLES"), QStringLiteral("ROLE")},
        {QStringLiteral("SQL$CHARSETS"), QStringLiteral("CHARACTER SET")},
        {QStringLiteral("SQL$COLLATIONS"), QStringLiteral("COLLATION")},
        {QStringLiteral("SQL$FILTERS"), QStringLiteral("FILTER")},
    };
    return kinds.value(object);
}

// Package header and body both map to the package word. Any other type gives an empty word, and
// the GRANT then has nothing between ON and the object name.
QString RoutineKindWord(CatalogueType objectType)
{
    switch (objectType) {
    case CatalogueType::Procedure: return DdlWord(ObjectKind::Procedure);
    case CatalogueType::Function: return DdlWord(ObjectKind::Function);
    case CatalogueType::PackageHeader:
    case CatalogueType::PackageBody: return DdlWord(ObjectKind::Package);
    default: return QString();
    }
}

} // namespace

QStringList DomainStatements(const Schema& schema, const Domain& d)
{
    // The clauses follow CREATE DOMAIN order: type, default, NOT NULL, check, collation.
    // defaultSource and check are appended as the catalogue keeps them, with their DEFAULT and
    // CHECK keywords already included.
    QString text = QStringLiteral("CREATE DOMAIN ") + QuoteName(d.name) + QStringLiteral(" AS ") + TypeText(schema, d.type);
    if (!d.defaultSource.isEmpty())
        text += QLatin1Char(' ') + d.defaultSource;
    if (d.notNull)
        text += QStringLiteral(" NOT NULL");
    if (!d.check.isEmpty())
        text += QLatin1Char(' ') + d.check;
    // CollationText gives nothing for a negative character set id, a collation id of 0 or below,
    // or a pair the schema does not know. In those cases no COLLATE clause follows.
    const QString collate = CollationText(schema, d.type.charsetId, d.type.collationId);
    if (!collate.isEmpty())
        text += QLatin1Char(' ') + collate;
    QStringList out{text + QLatin1Char(';')};
    if (!d.description.isEmpty())
        out << QStringLiteral("COMMENT ON DOMAIN %1 IS %2;").arg(QuoteName(d.name), fb::QuoteTextLiteral(d.description));
    return out;
}

QString RoleStatement(const Role& role)
{
    return QStringLiteral("CREATE ROLE ") + QuoteName(role.name) + QLatin1Char(';');
}

QString CollationStatement(const Schema& schema, const Collation& c)
{
    QString text = QStringLiteral("CREATE COLLATION ") + QuoteName(c.name) + QStringLiteral(" FOR ")
                 + QuoteName(schema.charsets.value(c.charsetId));
    if (!c.baseCollation.isEmpty())
        text += QStringLiteral(" FROM ") + QuoteName(c.baseCollation);
    // Bit 1 of attributes picks the pad, bit 2 case and bit 4 accent handling, and each is written
    // one way or the other, never left out. For example, attributes 6 gives NO PAD CASE
    // INSENSITIVE ACCENT INSENSITIVE.
    text += c.attributes & 1 ? QStringLiteral(" PAD SPACE") : QStringLiteral(" NO PAD");
    text += c.attributes & 2 ? QStringLiteral(" CASE INSENSITIVE") : QStringLiteral(" CASE SENSITIVE");
    text += c.attributes & 4 ? QStringLiteral(" ACCENT INSENSITIVE") : QStringLiteral(" ACCENT SENSITIVE");
    if (!c.specificAttributes.isEmpty())
        text += QLatin1Char(' ') + fb::QuoteTextLiteral(c.specificAttributes);
    return text + QLatin1Char(';');
}

QString CharsetStatement(const CharsetSetting& setting)
{
    if (setting.defaultCollation.isEmpty())
        return QString();
    return QStringLiteral("ALTER CHARACTER SET %1 SET DEFAULT COLLATION %2;")
        .arg(QuoteName(setting.name), QuoteName(setting.defaultCollation));
}

QString FilterStatement(const BlobFilter& f)
{
    // Input and output subtypes are written as plain numbers; the entry point and module name
    // become string literals.
    return QStringLiteral("DECLARE FILTER %1 INPUT_TYPE %2 OUTPUT_TYPE %3 ENTRY_POINT %4 MODULE_NAME %5;")
        .arg(QuoteName(f.name))
        .arg(f.inputType)
        .arg(f.outputType)
        .arg(fb::QuoteTextLiteral(f.entryPoint), fb::QuoteTextLiteral(f.moduleName));
}

QString SequenceStatement(const Sequence& s)
{
    QString text = QStringLiteral("CREATE SEQUENCE ") + QuoteName(s.name);
    // A start of 0 and an increment of 1 are left out, giving a bare CREATE SEQUENCE "S". Other
    // values appear, as in START WITH 100 INCREMENT BY 10.
    if (s.initialValue != 0)
        text += QStringLiteral(" START WITH %1").arg(s.initialValue);
    if (s.increment != 1)
        text += QStringLiteral(" INCREMENT BY %1").arg(s.increment);
    return text + QLatin1Char(';');
}

QString SequenceValueStatement(const Sequence& s)
{
    if (!s.hasCurrentValue)
        return QString();
    // ALTER SEQUENCE ... RESTART WITH would also make the value the sequence's start
    // value in the catalogue; SET GENERATOR sets the value alone.
    return QStringLiteral("SET GENERATOR %1 TO %2;").arg(QuoteName(s.name)).arg(s.currentValue);
}

QString ExceptionStatement(const DbException& e)
{
    return QStringLiteral("CREATE EXCEPTION ") + QuoteName(e.name) + QLatin1Char(' ') + fb::QuoteTextLiteral(e.message)
         + QLatin1Char(';');
}

QStringList GrantStatements(const Schema& schema, const QList<const Privilege*>& privileges)
{
    Q_UNUSED(schema);
    QStringList out;
    // Column rights of one grant (same grantee, right, object, option and grantor) in one list.
    QList<QPair<const Privilege*, QStringList>> grants;
    // Maps a grouping key to the row's index in grants. Later column rows of the same grant join
    // the first one's list, and the statement keeps the place of the first row.
    QHash<QString, qsizetype> columnGrant;
    for (const Privilege* p : privileges) {
        if (!p->field.isEmpty()) {
            // The separator keeps the fields apart. Without it, user A on object BC and user AB on
            // object C would give one key.
            const QString key = QStringList{p->user, QString::number(int(p->userType)), QString(p->privilege), p->object,
                                            QString::number(p->grantOption), p->grantor}
                                    .join(QChar(1));
            const auto it = columnGrant.constFind(key);
            if (it != columnGrant.cend()) {
                grants[*it].second << p->field;
                continue;
            }
            columnGrant.insert(key, grants.size());
            grants.append({p, QStringList{p->field}});
        } else {
            // A right on the whole object is never merged with others; each such row gives its own
            // statement.
            grants.append({p, QStringList()});
        }
    }
    for (const auto& [p, columns] : grants) {
        QString what;
        const QChar right = p->privilege;
        // 'M' is role membership, written GRANT role TO grantee. Its only option is WITH ADMIN
        // OPTION, taken from grantOption 2.
        if (right == QLatin1Char('M')) {
            QString text = QStringLiteral("GRANT ") + QuoteName(p->object) + QStringLiteral(" TO ") + GranteeText(*p);
            if (p->grantOption == 2)
                text += QStringLiteral(" WITH ADMIN OPTION");
            out << text + QLatin1Char(';');
            continue;
        }
        // C, L and O on an SQL$ object are rights over DDL. For example, 'L' on SQL$TABLES gives
        // GRANT ALTER ANY TABLE TO USER "U". An SQL$ name with no known kind is skipped.
        if (QStringLiteral("CLO").contains(right) && p->object.startsWith(QLatin1String("SQL$"))) {
            const QString kind = DdlRightKind(p->object);
            if (kind.isEmpty())
                continue;
            const QString verb = right == QLatin1Char('C') ? QStringLiteral("CREATE ")
                               : right == QLatin1Char('L') ? QStringLiteral("ALTER ANY ")
                                                           : QStringLiteral("DROP ANY ");
            QString text = QStringLiteral("GRANT ") + verb + kind + QStringLiteral(" TO ") + GranteeText(*p);
            if (p->grantOption == 1)
                text += QStringLiteral(" WITH GRANT OPTION");
            out << text + QLatin1Char(';');
            continue;
        }
        // on holds the object kind where the GRANT names one, as in EXECUTE ON PROCEDURE or USAGE
        // ON SEQUENCE; table rights leave it empty. USAGE on anything but a sequence or exception,
        // and any right letter not listed, produce no statement.
        QString on;
        switch (right.unicode()) {
        case 'S': what = QStringLiteral("SELECT"); break;
        case 'I': what = QStringLiteral("INSERT"); break;
        case 'U': what = QStringLiteral("UPDATE"); break;
        case 'D': what = QStringLiteral("DELETE"); break;
        case 'R': what = QStringLiteral("REFERENCES"); break;
        case 'X': what = QStringLiteral("EXECUTE"); on = RoutineKindWord(p->objectType); break;
        case 'G':
            what = QStringLiteral("USAGE");
            on = p->objectType == CatalogueType::Generator   ? DdlWord(ObjectKind::Sequence)
               : p->objectType == CatalogueType::Exception ? DdlWord(ObjectKind::Exception)
                                                           : QString();
            if (on.isEmpty())
                continue;
            break;
        default: continue;
        }
        // Grouped column rows become one list, as in GRANT UPDATE ("A", "B") ON "T" TO USER "U".
        if (!columns.isEmpty()) {
            QStringList quoted;
            for (const QString& c : columns)
                quoted << QuoteName(c);
            what += QStringLiteral(" (") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        QString text = QStringLiteral("GRANT ") + what + QStringLiteral(" ON ") + (on.isEmpty() ? QString() : on + QLatin1Char(' '))
                     + QuoteName(p->object) + QStringLiteral(" TO ") + GranteeText(*p);
        // Only grantOption 1 adds WITH GRANT OPTION here. RevokeText strips either option text, so
        // both forms can be taken back.
        if (p->grantOption == 1)
            text += QStringLiteral(" WITH GRANT OPTION");
        out << text + QLatin1Char(';');
    }
    return out;
}

QStringList OtherCommentStatements(const Schema& schema)
{
    QStringList out;
    if (!schema.description.isEmpty())
        out << CommentText(QStringLiteral("DATABASE"), schema.description);
    for (const Role& r : schema.roles)
        if (!r.description.isEmpty())
            out << CommentText(QStringLiteral("ROLE ") + QuoteName(r.name), r.description);
    for (const CharsetSetting& c : schema.charsetSettings)
        if (!c.description.isEmpty())
            out << CommentText(QStringLiteral("CHARACTER SET ") + QuoteName(c.name), c.description);
    for (const Collation& c : schema.userCollations)
        if (!c.description.isEmpty())
            out << CommentText(QStringLiteral("COLLATION ") + QuoteName(c.name), c.description);
    for (const BlobFilter& f : schema.filters)
        if (!f.description.isEmpty())
            out << CommentText(QStringLiteral("FILTER ") + QuoteName(f.name), f.description);
    for (const Domain& d : schema.domains)
        if (!d.description.isEmpty())
            out << CommentText(QStringLiteral("DOMAIN ") + QuoteName(d.name), d.description);
    for (const Sequence& s : schema.sequences)
        if (!s.description.isEmpty())
            out << CommentText(QStringLiteral("SEQUENCE ") + QuoteName(s.name), s.description);
    for (const DbException& e : schema.exceptions)
        if (!e.description.isEmpty())
            out << CommentText(QStringLiteral("EXCEPTION ") + QuoteName(e.name), e.description);
    for (const View& v : schema.views) {
        if (!v.description.isEmpty())
            out << CommentText(QStringLiteral("VIEW ") + QuoteName(v.name), v.description);
        for (const Column& c : v.columns)
            if (!c.description.isEmpty())
                out << CommentText(QStringLiteral("COLUMN ") + QuoteName(v.name) + QLatin1Char('.') + QuoteName(c.name),
                               c.description);
    }
    for (const Package& p : schema.packages)
        if (!p.description.isEmpty())
            out << CommentText(QStringLiteral("PACKAGE ") + QuoteName(p.name), p.description);
    for (const Routine& r : schema.routines) {
        // A routine inside a package is named PACKAGE.ROUTINE, both in its own comment and in its
        // parameters' comments.
        QString name = QuoteName(r.name);
        if (!r.package.isEmpty())
            name = QuoteName(r.package) + QLatin1Char('.') + name;
        // A legacy function is commented as EXTERNAL FUNCTION whatever its kind; otherwise the
        // kind chooses PROCEDURE or FUNCTION.
        const QString kind = r.legacy ? QStringLiteral("EXTERNAL FUNCTION ")
                           : r.kind == RoutineKind::Procedure ? QStringLiteral("PROCEDURE ") : QStringLiteral("FUNCTION ");
        if (!r.description.isEmpty())
            out << CommentText(kind + name, r.description);
        // Input and output parameters are both covered. An unnamed parameter is skipped, because
        // COMMENT ON PARAMETER needs a name.
        for (const QList<Parameter>* list : {&r.inputs, &r.outputs})
            for (const Parameter& p : *list)
                if (!p.description.isEmpty() && !p.name.isEmpty())
                    out << CommentText(QStringLiteral("PARAMETER ") + name + QLatin1Char('.') + QuoteName(p.name), p.description);
    }
    return out;
}

QString CommentText(const QString& target, const QString& description)
{
    // target goes in as given, so it must already be quoted; only the description is turned into a
    // literal.
    return QStringLiteral("COMMENT ON %1 IS %2;").arg(target, fb::QuoteTextLiteral(description));
}

// ---------------------------------------------------------------- altering and dropping

QString AlterDomainTypeText(const QString& domain, const QString& type)
{
    return QStringLiteral("ALTER DOMAIN %1 TYPE %2;").arg(QuoteName(domain), type);
}

QString AlterDomainDefaultText(const Domain& d)
{
    const QString name = QuoteName(d.name);
    // defaultSource carries its DEFAULT keyword, so SET followed by it reads ALTER DOMAIN "D" SET
    // DEFAULT 0. An empty one drops the default instead.
    return d.defaultSource.isEmpty() ? QStringLiteral("ALTER DOMAIN %1 DROP DEFAULT;").arg(name)
                                     : QStringLiteral("ALTER DOMAIN %1 SET %2;").arg(name, d.defaultSource);
}

QString DropDomainCheckText(const QString& domain)
{
    return QStringLiteral("ALTER DOMAIN %1 DROP CONSTRAINT;").arg(QuoteName(domain));
}

QString AddDomainCheckText(const QString& domain, const QString& check)
{
    return QStringLiteral("ALTER DOMAIN %1 ADD %2;").arg(QuoteName(domain), check);
}

QString AlterDomainNotNullText(const QString& domain, bool notNull)
{
    return QStringLiteral("ALTER DOMAIN %1 %2 NOT NULL;").arg(QuoteName(domain), notNull ? QStringLiteral("SET") : QStringLiteral("DROP"));
}

QString DropDomainText(const QString& domain) { return QStringLiteral("DROP DOMAIN %1;").arg(QuoteName(domain)); }

QString DropRoleText(const QString& role) { return QStringLiteral("DROP ROLE %1;").arg(QuoteName(role)); }

QString DropCollationText(const QString& collation) { return QStringLiteral("DROP COLLATION %1;").arg(QuoteName(collation)); }

QString CharsetOwnDefaultText(const QString& charset)
{
    // The one name fills both %1 places, making the collation of the same name as the character
    // set its default.
    return QStringLiteral("ALTER CHARACTER SET %1 SET DEFAULT COLLATION %1;").arg(QuoteName(charset));
}

QString DropFilterText(const QString& filter) { return QStringLiteral("DROP FILTER %1;").arg(QuoteName(filter)); }

QString AlterSequenceIncrementText(const Sequence& s)
{
    return QStringLiteral("ALTER SEQUENCE %1 INCREMENT BY %2;").arg(QuoteName(s.name)).arg(s.increment);
}

QString RestartSequenceKeepingValueBlock(const Sequence& s)
{
    // GEN_ID with a step of 0 reads the current value without moving it. RESTART WITH then sets
    // the start, and SET GENERATOR puts the saved value back. For example, with start 1 and
    // current 500, the value becomes 1 after the restart and 500 again after the last statement.
    // Both DDL texts run through EXECUTE STATEMENT inside the block, and the text ends at END with
    // no terminator.
    return QStringLiteral("EXECUTE BLOCK AS\n"
                          "    DECLARE V BIGINT;\n"
                          "BEGIN\n"
                          "    V = GEN_ID(%1, 0);\n"
                          "    EXECUTE STATEMENT %2;\n"
                          "    EXECUTE STATEMENT %3 || V;\n"
                          "END")
        .arg(QuoteName(s.name),
             fb::QuoteTextLiteral(QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(QuoteName(s.name)).arg(s.initialValue)),
             fb::QuoteTextLiteral(QStringLiteral("SET GENERATOR %1 TO ").arg(QuoteName(s.name))));
}

QString DropSequenceText(const QString& sequence) { return QStringLiteral("DROP SEQUENCE %1;").arg(QuoteName(sequence)); }

QString AlterExceptionText(const DbException& e)
{
    return QStringLiteral("ALTER EXCEPTION %1 %2;").arg(QuoteName(e.name), fb::QuoteTextLiteral(e.message));
}

QString DropExceptionText(const QString& exception) { return QStringLiteral("DROP EXCEPTION %1;").arg(QuoteName(exception)); }

QString RevokeText(const QString& grant)
{
    // Relies on the exact GrantStatements wording. The ';' and any trailing option are cut, mid(6)
    // skips "GRANT ", and the last " TO " splits the rights from the grantee. For example, GRANT
    // SELECT ON "T" TO USER "U" WITH GRANT OPTION; becomes REVOKE SELECT ON "T" FROM USER "U";.
    QString text = grant;
    text.chop(1);
    for (const char* option : {" WITH GRANT OPTION", " WITH ADMIN OPTION"})
        if (text.endsWith(QLatin1String(option)))
            text.chop(qsizetype(qstrlen(option)));
    const qsizetype to = text.lastIndexOf(QStringLiteral(" TO "));
    return QStringLiteral("REVOKE ") + text.mid(6, to - 6) + QStringLiteral(" FROM ") + text.mid(to + 4) + QLatin1Char(';');
}

// A NULL comment removes the comment. target goes in as given, already quoted, as with
// CommentText.
QString DropCommentText(const QString& target) { return QStringLiteral("COMMENT ON %1 IS NULL;").arg(target); }

} // namespace ddl
