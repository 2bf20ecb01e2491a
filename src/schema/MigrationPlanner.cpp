#include "MigrationPlanner.h"

#include "DdlWriter.h"
#include "SchemaCompare.h"
#include "SchemaGraph.h"
#include "platform/fb/FbConnection.h"
#include "platform/fb/SqlNames.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <functional>

namespace ddl {

using fb::QuoteTextLiteral;
using fb::QuoteName;

namespace {

bool IsChar(int type) { return type == 14 || type == 37; }
bool IsExactNumber(int type) { return type == 7 || type == 8 || type == 16; }

// What a value is, as far as converting it goes.
enum class Family { Text, TextBlob, Blob, Exact, Approximate, Boolean, Date, Time, Timestamp, Other };

Family FamilyOf(const FieldType& t)
{
    if (t.dimensions > 0)
        return Family::Other;
    if (IsChar(t.type))
        return Family::Text;
    if (IsExactNumber(t.type))
        return Family::Exact;
    switch (t.type) {
    case 261: return t.subType == 1 ? Family::TextBlob : Family::Blob;
    case 10:
    case 27: return t.scale < 0 ? Family::Exact : Family::Approximate;
    case 23: return Family::Boolean;
    case 12: return Family::Date;
    case 13: return Family::Time;
    case 35: return Family::Timestamp;
    default: return Family::Other;
    }
}

// The characters the text of any value of a family takes (CAST ... AS VARCHAR).
int TextWidth(const FieldType& t)
{
    switch (FamilyOf(t)) {
    case Family::Boolean: return 5;   // FALSE
    case Family::Date: return 10;     // 2026-01-02
    case Family::Time: return 13;     // 13:45:00.0000
    case Family::Timestamp: return 24;
    case Family::Approximate: return 24;
    default: return 0;
    }
}

int StorageRank(int type)
{
    switch (type) {
    case 7: return 1;
    case 8: return 2;
    case 16: return 3;
    default: return 0;
    }
}

int DeclaredDigits(const FieldType& t)
{
    if (t.precision > 0)
        return t.precision;
    switch (t.type) {
    case 7: return 4;
    case 8: return 9;
    default: return 18;
    }
}

int Characters(const Schema& schema, const FieldType& t)
{
    if (t.charLength > 0)
        return t.charLength;
    return t.length / std::max(1, schema.bytesPerCharacter.value(t.charsetId, 1));
}

QString CharsetName(const Schema& schema, int id) { return schema.charsets.value(id, QString::number(id)); }

// Whether Firebird changes the type in place (ALTER COLUMN ... TYPE): the same family,
// never smaller.
bool InPlaceType(const Schema& a, const FieldType& from, const Schema& b, const FieldType& to)
{
    if (from.dimensions > 0 || to.dimensions > 0 || from.type == 261 || to.type == 261)
        return TypeText(a, from) == TypeText(b, to);
    if (IsChar(from.type) && IsChar(to.type)) {
        if (CharsetName(a, from.charsetId) != CharsetName(b, to.charsetId))
            return false;
        if (from.type == 37 && to.type == 14)
            return false;
        return Characters(b, to) >= Characters(a, from);
    }
    if (IsExactNumber(from.type) && IsExactNumber(to.type)) {
        const bool fromExact = from.scale < 0 || from.subType != 0;
        const bool toExact = to.scale < 0 || to.subType != 0;
        if (from.scale != to.scale || StorageRank(to.type) < StorageRank(from.type))
            return false;
        if (fromExact && toExact)
            return DeclaredDigits(to) >= DeclaredDigits(from);
        return !fromExact || toExact;
    }
    if (from.type == 10 && to.type == 27)
        return true;
    return TypeText(a, from) == TypeText(b, to);
}

// Whether every value of the old type survives the conversion to the new one.
bool LosslessType(const Schema& a, const FieldType& from, const Schema& b, const FieldType& to)
{
    if (InPlaceType(a, from, b, to))
        return true;
    if (from.dimensions > 0 || to.dimensions > 0)
        return false;
    if (IsChar(to.type) && CharsetName(a, from.charsetId) == CharsetName(b, to.charsetId) && IsChar(from.type))
        return Characters(b, to) >= Characters(a, from); // VARCHAR -> CHAR pads
    if (IsChar(to.type) && IsExactNumber(from.type))
        return Characters(b, to) >= DeclaredDigits(from) + 2;
    if (IsChar(to.type) && TextWidth(from) > 0)
        return Characters(b, to) >= TextWidth(from);
    if (FamilyOf(from) == Family::Boolean && (FamilyOf(to) == Family::Exact || FamilyOf(to) == Family::Approximate))
        return to.scale == 0 || DeclaredDigits(to) + to.scale >= 1; // 0 and 1
    if ((from.type == 12 || from.type == 13) && to.type == 35)
        return true; // TIME gets a date, which TIMESTAMP -> TIME takes away again
    if (to.type == 261 && to.subType == 1 && FamilyOf(from) != Family::Blob && FamilyOf(from) != Family::Other)
        return IsChar(from.type) ? CharsetName(a, from.charsetId) == CharsetName(b, to.charsetId) : true;
    if (IsExactNumber(from.type) && to.type == 27 && from.scale == 0 && from.type != 16)
        return true;
    if (from.type == 261 && to.type == 261)
        return from.subType == to.subType && CharsetName(a, from.charsetId) == CharsetName(b, to.charsetId);
    return false;
}

// The type with its character set spelled out: ALTER ... TYPE does not apply the
// database's default character set, as CREATE and ADD do.
QString ExplicitTypeText(const Schema& schema, const FieldType& t)
{
    QString text = TypeText(schema, t);
    const bool textual = IsChar(t.type) || (t.type == 261 && t.subType == 1);
    if (textual && t.charsetId >= 0 && t.charsetId == schema.defaultCharsetId && t.dimensions == 0
        && !text.contains(QLatin1String(" CHARACTER SET ")))
        text += QStringLiteral(" CHARACTER SET ") + QuoteName(CharsetName(schema, t.charsetId));
    return text;
}

int EffectiveCollation(const Column& c) { return c.columnCollationId >= 0 ? c.columnCollationId : c.type.collationId; }

// The column's own default: for a column of a domain only what the column adds.
QString OwnDefault(const Column& c)
{
    if (c.userDomain)
        return c.columnDefault;
    return c.columnDefault.isEmpty() ? c.sourceDefault : c.columnDefault;
}

// "DEFAULT 0" -> "0"
QString DefaultValue(const QString& source)
{
    QString text = source.trimmed();
    if (text.startsWith(QLatin1String("DEFAULT"), Qt::CaseInsensitive))
        text = text.mid(7).trimmed();
    else if (text.startsWith(QLatin1Char('=')))
        text = text.mid(1).trimmed();
    return text;
}


QString CommentTarget(const QString& statement)
{
    const qsizetype is = statement.indexOf(QStringLiteral(" IS "));
    return statement.mid(11, is - 11);
}

struct PrivilegeKey {
    static QString of(const Privilege& p)
    {
        return QStringList{p.user, QString::number(p.userType), QString(p.privilege), QString::number(p.grantOption),
                           p.object, p.field, QString::number(p.objectType)}
            .join(QChar(1));
    }
};

// Every comment a schema could carry, by target: the schema with a comment on everything.
QSet<QString> CommentTargets(Schema schema)
{
    const QString any = QStringLiteral("x");
    schema.description = any;
    for (Table& t : schema.tables) {
        t.description = any;
        for (Column& c : t.columns)
            c.description = any;
        for (Index& i : t.indexes)
            i.description = any;
    }
    for (Role& r : schema.roles)
        r.description = any;
    for (CharsetSetting& c : schema.charsetSettings)
        c.description = any;
    for (Collation& c : schema.userCollations)
        c.description = any;
    for (BlobFilter& f : schema.filters)
        f.description = any;
    for (Domain& d : schema.domains)
        d.description = any;
    for (Sequence& s : schema.sequences)
        s.description = any;
    for (DbException& e : schema.exceptions)
        e.description = any;
    for (View& v : schema.views) {
        v.description = any;
        for (Column& c : v.columns)
            c.description = any;
    }
    for (Package& p : schema.packages)
        p.description = any;
    for (Routine& r : schema.routines) {
        r.description = any;
        for (Parameter& p : r.inputs)
            p.description = any;
        for (Parameter& p : r.outputs)
            p.description = any;
    }
    for (Trigger& t : schema.triggers)
        t.description = any;
    QSet<QString> out;
    QStringList all;
    for (const Table& t : schema.tables)
        all << CommentStatements(t);
    all << OtherCommentStatements(schema);
    for (const Trigger& t : schema.triggers)
        all << TriggerCommentStatements(t);
    for (const QString& s : all)
        out.insert(CommentTarget(s));
    return out;
}

QMap<QString, QString> Comments(const Schema& schema)
{
    QStringList all;
    for (const Table& t : schema.tables)
        all << CommentStatements(t);
    all << OtherCommentStatements(schema);
    for (const Trigger& t : schema.triggers)
        all << TriggerCommentStatements(t);
    QMap<QString, QString> out;
    for (const QString& s : all)
        out.insert(CommentTarget(s), s);
    return out;
}

QString RevokeText(const QString& grant)
{
    QString text = grant;
    text.chop(1);
    for (const char* option : {" WITH GRANT OPTION", " WITH ADMIN OPTION"})
        if (text.endsWith(QLatin1String(option)))
            text.chop(qsizetype(qstrlen(option)));
    const qsizetype to = text.lastIndexOf(QStringLiteral(" TO "));
    return QStringLiteral("REVOKE ") + text.mid(6, to - 6) + QStringLiteral(" FROM ") + text.mid(to + 4) + QLatin1Char(';');
}

// The comment targets of a routine's parameters, and of the routine itself.
void RoutineTargets(const Routine& r, bool withRoutine, QSet<QString>& targets)
{
    QString name = QuoteName(r.name);
    if (!r.package.isEmpty())
        name = QuoteName(r.package) + QLatin1Char('.') + name;
    if (withRoutine)
        targets.insert((r.kind == RoutineKind::Procedure ? QStringLiteral("PROCEDURE ") : QStringLiteral("FUNCTION ")) + name);
    for (const QList<Parameter>* list : {&r.inputs, &r.outputs})
        for (const Parameter& p : *list)
            targets.insert(QStringLiteral("PARAMETER %1.%2").arg(name, QuoteName(p.name)));
}

// How one column of a table kept on both sides changes.
enum class ColumnChange {
    None,
    InPlace,           // ALTER COLUMN ... TYPE
    Rebuild,           // through a temporary column that keeps the values
    ComputedToStored,  // a rebuild that keeps the computed values
    StoredToComputed,  // the values go
    ComputedChanged,   // dropped with the dependents, made again
    DomainFollows,     // its domain's type changes in place; the dependents are made again
};

struct ColumnPlan {
    ColumnChange change = ColumnChange::None;
    QString temporary; // the rebuild's temporary column
    bool hazard = false;
};

class Planner {
public:
    Planner(const Schema& from, const Schema& to, const DependencyGraph& fromGraph, const DependencyGraph& toGraph)
        : a(from), b(to), ga(fromGraph), gb(toGraph)
    {
    }

    void plan(QList<ScriptStatement>& out, QList<Hazard>& hazards, QList<DataCheck>& checks)
    {
        matchObjects();
        for (const Table& t : a.tables)
            if (tableKept(t.name))
                for (const Column& c : t.columns)
                    m_order[t.name] << c.name;
        classifyColumns();
        findRoots();
        phaseDrop();
        phaseChange();
        phaseCreate();
        phasePositions();
        phaseComments();
        phaseGrants();
        out = m_out;
        hazards = m_hazards;
        checks = m_checks;
    }

private:
    // ------------------------------------------------------------------ output

    void plain(const QString& text)
    {
        if (!text.isEmpty())
            m_out << ScriptStatement{text, false};
    }
    void psql(const QString& text) { m_out << ScriptStatement{text, true}; }
    void commit()
    {
        if (m_out.isEmpty() || m_out.last().text != QLatin1String("COMMIT;"))
            m_out << ScriptStatement{QStringLiteral("COMMIT;"), false};
    }
    void hazard(const QString& object, const QString& reason) { m_hazards << Hazard{object, reason}; }

    // ------------------------------------------------------------------ matching

    static QString viewKey(const QString& name) { return QStringLiteral("V:") + name; }

    void matchObjects()
    {
        for (const Table& t : b.tables) {
            const Table* old = a.table(t.name);
            if (old && TableHead(*old) != TableHead(t))
                m_recreatedTables.insert(t.name);
        }
        // Constraints by identity: the key in the old graph -> the key in the new one.
        for (const Table& t : a.tables) {
            const Table* other = b.table(t.name);
            if (!other || m_recreatedTables.contains(t.name))
                continue;
            QHash<QString, const Constraint*> byIdentity;
            for (const Constraint& c : other->constraints)
                byIdentity.insert(ConstraintIdentity(c), &c);
            for (const Constraint& c : t.constraints) {
                const Constraint* match = byIdentity.value(ConstraintIdentity(c));
                if (!match)
                    continue;
                m_constraintTo.insert(ConstraintKey(t.name, c.name), ConstraintKey(t.name, match->name));
                m_constraintFrom.insert(ConstraintKey(t.name, match->name), ConstraintKey(t.name, c.name));
                if (ConstraintStatement(t, c) != ConstraintStatement(*other, *match)) {
                    m_roots.insert(ConstraintKey(t.name, c.name));
                    m_changedConstraints.insert(ConstraintKey(t.name, c.name));
                }
            }
        }
    }

    bool tableKept(const QString& name) const
    {
        return a.table(name) && b.table(name) && !m_recreatedTables.contains(name);
    }

    // Domains whose type Firebird cannot change in place: dropped and made again.
    bool domainRecreated(const QString& name) const { return m_recreatedDomains.contains(name); }

    void classifyDomains()
    {
        for (const Domain& d : a.domains) {
            const auto other = b.domains.constFind(d.name);
            if (other == b.domains.cend())
                continue;
            const bool typeSame = TypeText(a, d.type) == TypeText(b, other->type)
                               && CollationText(a, d.type.charsetId, d.type.collationId)
                                      == CollationText(b, other->type.charsetId, other->type.collationId);
            if (typeSame)
                continue;
            const bool collationSame = CollationText(a, d.type.charsetId, d.type.collationId)
                                    == CollationText(b, other->type.charsetId, other->type.collationId);
            if (collationSame && InPlaceType(a, d.type, b, other->type))
                m_alteredDomainTypes.insert(d.name);
            else
                m_recreatedDomains.insert(d.name);
        }
    }

    void classifyColumns()
    {
        classifyDomains();
        for (const Table& t : a.tables) {
            if (!tableKept(t.name))
                continue;
            const Table& nt = *b.table(t.name);
            for (const Column& c : t.columns) {
                const Column* n = nt.column(c.name);
                const QString key = ColumnKey(t.name, c.name);
                if (!n) {
                    m_roots.insert(key);
                    m_droppedColumns.insert(key);
                    if (c.computed.isEmpty())
                        hazard(QStringLiteral("COLUMN %1.%2").arg(QuoteName(t.name), QuoteName(c.name)),
                               QStringLiteral("the column is dropped with its values"));
                    continue;
                }
                ColumnPlan p = columnPlan(t, c, *n);
                if (p.change == ColumnChange::None)
                    continue;
                m_roots.insert(key);
                m_columnPlans.insert(key, p);
            }
        }
    }

    ColumnPlan columnPlan(const Table& t, const Column& c, const Column& n)
    {
        ColumnPlan p;
        const QString object = QStringLiteral("COLUMN %1.%2").arg(QuoteName(t.name), QuoteName(n.name));
        if (!c.computed.isEmpty() || !n.computed.isEmpty()) {
            if (!c.computed.isEmpty() && !n.computed.isEmpty()) {
                if (c.computed != n.computed)
                    p.change = ColumnChange::ComputedChanged;
            } else if (!c.computed.isEmpty()) {
                p.change = ColumnChange::ComputedToStored;
                p.temporary = temporaryName(t);
            } else {
                p.change = ColumnChange::StoredToComputed;
                p.hazard = true;
                hazard(object, QStringLiteral("the stored values are replaced by the computed expression"));
            }
            return p;
        }
        const bool domainSwitch = c.userDomain != n.userDomain || (n.userDomain && c.source != n.source);
        const bool typeDiffers = TypeText(a, c.type) != TypeText(b, n.type);
        const bool collationDiffers = CollationText(a, c.type.charsetId, EffectiveCollation(c))
                                   != CollationText(b, n.type.charsetId, EffectiveCollation(n));
        const bool identityDiffers = c.identity != n.identity || (n.identity && c.identityStart != n.identityStart);
        const bool namedNotNull = n.notNullConstraint && !n.notNullName.isEmpty() && !IsGeneratedConstraintName(n.notNullName)
                               && !(c.notNullConstraint && c.notNullName == n.notNullName);
        const bool inRecreatedDomain = (n.userDomain && domainRecreated(n.source)) || (c.userDomain && domainRecreated(c.source));
        const bool inAlteredDomain = n.userDomain && !domainSwitch && m_alteredDomainTypes.contains(n.source);
        if (!domainSwitch && !typeDiffers && !collationDiffers && !identityDiffers && !namedNotNull && !inRecreatedDomain)
            return p;
        if (inAlteredDomain && !identityDiffers && !namedNotNull && !collationDiffers) {
            // ALTER DOMAIN changes the column with it; its dependents are made again.
            p.change = ColumnChange::DomainFollows;
            return p;
        }
        if (!identityDiffers && !namedNotNull && !collationDiffers && !inRecreatedDomain
            && InPlaceType(a, c.type, b, n.type)) {
            p.change = ColumnChange::InPlace;
            return p;
        }
        p.change = ColumnChange::Rebuild;
        p.temporary = temporaryName(t);
        if (!LosslessType(a, c.type, b, n.type)) {
            p.hazard = true;
            hazard(object, QStringLiteral("%1 to %2: values that do not fit are cut or fail")
                               .arg(TypeText(a, c.type), TypeText(b, n.type)));
            typeChecks(t, c, n);
        }
        const QString column = QStringLiteral("%1.%2").arg(QuoteName(t.name), QuoteName(c.name));
        if (NotNull(n) && !NotNull(c) && !n.identity)
            m_checks << datachecks::Where(t, column + QStringLiteral(" NOT NULL"), QStringLiteral("are NULL"),
                                          QuoteName(c.name) + QStringLiteral(" IS NULL"));
        if (n.identity)
            identityCheck(t, column);
        return p;
    }

    // ------------------------------------------------------------------ data checks

    static bool NotNull(const Column& c) { return c.notNullConstraint || c.columnNotNull || (c.userDomain && c.sourceNotNull); }

    // The rows whose values a re-typed column would cut or fail on.
    void typeChecks(const Table& t, const Column& c, const Column& n)
    {
        const bool charsets = FamilyOf(c.type) == Family::Text && FamilyOf(n.type) == Family::Text
                           && CharsetName(a, c.type.charsetId) != CharsetName(b, n.type.charsetId);
        const QString step = QStringLiteral("%1.%2 %3 -> %4")
                                 .arg(QuoteName(t.name), QuoteName(c.name), charsets ? ExplicitTypeText(a, c.type) : TypeText(a, c.type),
                                      charsets ? ExplicitTypeText(b, n.type) : TypeText(b, n.type));
        const Family from = FamilyOf(c.type);
        const Family to = FamilyOf(n.type);
        const QString name = QuoteName(c.name);
        if (to == Family::Text && (from == Family::Text || from == Family::TextBlob)) {
            const QString value = c.type.type == 14 ? QStringLiteral("TRIM(TRAILING FROM %1)").arg(name) : name;
            if (from == Family::TextBlob || Characters(a, c.type) > Characters(b, n.type))
                m_checks << datachecks::Where(t, step, QStringLiteral("are longer"),
                                              QStringLiteral("CHAR_LENGTH(%1) > %2").arg(value).arg(Characters(b, n.type)));
            if (CharsetName(a, c.type.charsetId) == CharsetName(b, n.type.charsetId))
                return;
        } else if (to == Family::Boolean && (from == Family::Exact || from == Family::Approximate)) {
            m_checks << datachecks::Where(t, step, QStringLiteral("are neither 0 nor 1"), QStringLiteral("%1 NOT IN (0, 1)").arg(name));
            return;
        }
        m_checks << datachecks::Converting(t, c.name, step, copyExpression(QStringLiteral(":X"), c, n), ExplicitTypeText(b, n.type));
    }

    void identityCheck(const Table& t, const QString& column)
    {
        m_checks << datachecks::Where(t, column + QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY"),
                                      QStringLiteral("are there: Firebird 3 adds an identity column to an empty table only"),
                                      QStringLiteral("1 = 1"));
    }

    // The rows a key, reference, check or unique index made anew on a kept table must hold for.
    void constraintChecks(const QSet<QString>& made)
    {
        for (const Table& t : b.tables) {
            const Table* old = a.table(t.name);
            if (!old || !tableKept(t.name))
                continue;
            auto known = [old](const QStringList& columns) {
                for (const QString& c : columns)
                    if (!old->column(c))
                        return false;
                return !columns.isEmpty();
            };
            for (const Constraint& c : t.constraints) {
                const QString key = ConstraintKey(t.name, c.name);
                // New, or changed: one made again only for the steps around it holds already.
                if (!made.contains(key) || (m_constraintFrom.contains(key) && !m_changedConstraints.contains(m_constraintFrom.value(key))))
                    continue;
                QString step = QStringLiteral("%1 %2").arg(QuoteName(t.name), ConstraintStatement(t, c).section(QStringLiteral(" ADD "), 1));
                step.chop(1);
                if ((c.type == QLatin1String("PRIMARY KEY") || c.type == QLatin1String("UNIQUE")) && known(c.columns)) {
                    m_checks << datachecks::Duplicates(*old, step, c.columns);
                } else if (c.type == QLatin1String("FOREIGN KEY") && known(c.columns)) {
                    const Table* parent = a.table(c.refTable);
                    bool parentKnown = parent && tableKept(c.refTable);
                    for (const QString& rc : c.refColumns)
                        parentKnown = parentKnown && parent->column(rc);
                    m_checks << datachecks::Orphans(*old, step, c.columns, c.refTable, c.refColumns, parentKnown);
                } else if (c.type == QLatin1String("CHECK") && (c.checkColumns.isEmpty() || known(c.checkColumns))) {
                    m_checks << datachecks::Where(*old, step, QStringLiteral("break it"),
                                                  QStringLiteral("NOT %1").arg(CheckCondition(c.checkSource)));
                }
            }
            for (const Index& i : t.indexes)
                if (i.unique && i.constraint.isEmpty() && i.expression.isEmpty() && made.contains(IndexKey(i.name)) && known(i.columns))
                    m_checks << datachecks::Duplicates(*old, QStringLiteral("%1 UNIQUE INDEX %2").arg(QuoteName(t.name), QuoteName(i.name)),
                                                       i.columns);
        }
    }

    // "CHECK (A > 0)" -> "(A > 0)"
    static QString CheckCondition(const QString& source)
    {
        QString text = source.trimmed();
        if (text.startsWith(QLatin1String("CHECK"), Qt::CaseInsensitive))
            text = text.mid(5).trimmed();
        return text.startsWith(QLatin1Char('(')) ? text : QStringLiteral("(%1)").arg(text);
    }

    // The columns of a domain whose check or NOT NULL changes: their rows must hold.
    void domainChecks(const Domain& old, const Domain& d)
    {
        const bool checkMade = !d.check.isEmpty() && old.check != d.check;
        const bool notNullMade = d.notNull && !old.notNull;
        if (!checkMade && !notNullMade)
            return;
        static const QRegularExpression value(QStringLiteral("\\bVALUE\\b"), QRegularExpression::CaseInsensitiveOption);
        for (const Table& t : a.tables) {
            if (!tableKept(t.name))
                continue;
            for (const Column& c : t.columns) {
                if (!c.userDomain || c.source != d.name || !c.computed.isEmpty())
                    continue;
                const QString column = QStringLiteral("%1.%2").arg(QuoteName(t.name), QuoteName(c.name));
                if (checkMade) {
                    QString condition = CheckCondition(d.check);
                    condition.replace(value, QuoteName(c.name));
                    m_checks << datachecks::Where(t, QStringLiteral("%1 %2 %3").arg(column, QuoteName(d.name), d.check),
                                                  QStringLiteral("break it"), QStringLiteral("NOT ") + condition);
                }
                if (notNullMade && !c.notNullConstraint)
                    m_checks << datachecks::Where(t, QStringLiteral("%1 %2 NOT NULL").arg(column, QuoteName(d.name)),
                                                  QStringLiteral("are NULL"), QuoteName(c.name) + QStringLiteral(" IS NULL"));
            }
        }
    }

    QString temporaryName(const Table& t)
    {
        const Table* other = b.table(t.name);
        for (int i = 1;; ++i) {
            const QString name = QStringLiteral("RELVANE$%1").arg(i);
            if (t.column(name) || (other && other->column(name)) || m_temporaries.contains(t.name + QLatin1Char('.') + name))
                continue;
            m_temporaries.insert(t.name + QLatin1Char('.') + name);
            return name;
        }
    }

    // ------------------------------------------------------------------ what goes

    void findRoots()
    {
        // Objects removed or changed on the old side; what depends on them goes too.
        for (const Table& t : a.tables)
            if (!b.table(t.name) || m_recreatedTables.contains(t.name))
                m_roots.insert(TableKey(t.name));
        for (const View& v : a.views) {
            const View* n = b.view(v.name);
            if (!n || ViewStatement(*n) != ViewStatement(v))
                m_roots.insert(viewKey(v.name));
        }
        for (const Routine& r : a.routines) {
            if (r.legacy || !r.package.isEmpty())
                continue;
            const Routine* n = b.routine(r.kind, r.name);
            if (!n || n->legacy || signature(a, r) != signature(b, *n))
                m_roots.insert(r.key());
            else if (RoutineStatement(a, r, RoutineForm::Create) != RoutineStatement(b, *n, RoutineForm::Create))
                m_bodyChanged.insert(r.key());
        }
        for (const Routine& r : a.routines)
            if (r.legacy) {
                const Routine* n = b.routine(r.kind, r.name);
                if (!n || !n->legacy
                    || RoutineStatement(a, r, RoutineForm::Create) != RoutineStatement(b, *n, RoutineForm::Create))
                    m_changedLegacy.insert(r.name);
            }
        for (const Package& p : a.packages) {
            const Package* n = package(b, p.name);
            if (!n || PackageHeaderStatement(*n) != PackageHeaderStatement(p))
                m_roots.insert(QStringLiteral("H:") + p.name);
            else if (p.body != n->body)
                m_bodyChanged.insert(QStringLiteral("B:") + p.name);
        }
        for (const Table& t : a.tables) {
            const Table* n = b.table(t.name);
            for (const Constraint& c : t.constraints)
                if (!m_constraintTo.contains(ConstraintKey(t.name, c.name)))
                    m_roots.insert(ConstraintKey(t.name, c.name));
            for (const Index& i : t.indexes) {
                if (!i.constraint.isEmpty())
                    continue;
                const Index* other = n && !m_recreatedTables.contains(t.name) ? index(*n, i.name) : nullptr;
                if (!other || !other->constraint.isEmpty()) {
                    m_roots.insert(IndexKey(i.name));
                    continue;
                }
                Index x = i, y = *other;
                x.inactive = y.inactive = false;
                x.description = y.description = QString();
                if (IndexStatements(t, x) != IndexStatements(*n, y))
                    m_roots.insert(IndexKey(i.name));
                else if (i.inactive != other->inactive)
                    m_activation.insert(i.name);
            }
        }
        // Copying a column with UPDATE fires every check of its table, and a check that
        // reads another table may refuse rows it let in long ago: they go and come back.
        for (const Table& t : a.tables)
            if (copiesColumns(t))
                for (const Constraint& c : t.constraints)
                    if (c.type == QLatin1String("CHECK"))
                        m_roots.insert(ConstraintKey(t.name, c.name));
        for (const Domain& d : a.domains)
            if (!b.domains.contains(d.name) || domainRecreated(d.name))
                m_roots.insert(QStringLiteral("D:") + d.name);
        for (const Sequence& s : a.sequences)
            if (!sequence(b, s.name))
                m_roots.insert(QStringLiteral("G:") + s.name);
        for (const DbException& e : a.exceptions)
            if (!exception(b, e.name))
                m_roots.insert(QStringLiteral("E:") + e.name);
        for (const Collation& c : a.userCollations) {
            const Collation* n = collation(b, c.name);
            if (!n || CollationStatement(a, c) != CollationStatement(b, *n))
                m_roots.insert(QStringLiteral("L:") + c.name);
        }
        // Routines whose parameters are of a domain made again or of a column that goes
        // cannot stay as stand-ins: they are dropped.
        const QSet<QString> dependents = DependentsOf(ga, m_roots);
        m_going = m_roots;
        m_going.unite(dependents);
        for (const Routine& r : a.routines) {
            if (r.legacy || !r.package.isEmpty() || !m_going.contains(r.key()))
                continue;
            if (m_roots.contains(r.key()) || signatureNeedsGoing(r))
                m_droppedRoutines.insert(r.key());
        }
        for (const Trigger& t : a.triggers) {
            const Trigger* n = trigger(b, t.name);
            if (!n || TriggerStatement(*n) != TriggerStatement(t) || m_going.contains(TriggerKey(t.name)))
                m_droppedTriggers.insert(t.name);
        }
    }

    bool signatureNeedsGoing(const Routine& r) const
    {
        for (const QList<Parameter>* list : {&r.inputs, &r.outputs})
            for (const Parameter& p : *list) {
                if (p.userDomain && m_roots.contains(QStringLiteral("D:") + p.source))
                    return true;
                // TYPE OF COLUMN of a column that goes or changes.
                if (!p.relationName.isEmpty()) {
                    const QString column = ColumnKey(p.relationName, p.fieldName);
                    if (m_droppedColumns.contains(column) || m_roots.contains(TableKey(p.relationName))
                        || m_columnPlans.contains(column))
                        return true;
                }
            }
        return false;
    }

    static QString signature(const Schema& s, const Routine& r)
    {
        Routine x = r;
        x.source.clear();
        x.description.clear();
        for (Parameter& p : x.inputs)
            p.description.clear();
        for (Parameter& p : x.outputs)
            p.description.clear();
        return RoutineStatement(s, x, RoutineForm::StandIn);
    }

    // ------------------------------------------------------------------ phase 1: drop dependents

    void phaseDrop()
    {
        // What goes is closed under "depends on": ordering it alone orders it as the whole.
        QStringList touched;
        for (const QString& key : ga.keys())
            if (m_going.contains(key) || m_bodyChanged.contains(key))
                touched << key;
        const QStringList order = ga.order(touched, {});
        for (const Trigger& t : a.triggers)
            if (m_droppedTriggers.contains(t.name))
                plain(QStringLiteral("DROP TRIGGER %1;").arg(QuoteName(t.name)));
        // Each dependent before what it needs: views dropped, routines made stand-ins
        // (they then need nothing), checks, indexes and computed columns dropped,
        // package bodies dropped.
        for (auto it = order.crbegin(); it != order.crend(); ++it) {
            const QString& key = *it;
            const bool going = m_going.contains(key);
            if (key.startsWith(QLatin1String("V:")) && going) {
                plain(QStringLiteral("DROP VIEW %1;").arg(QuoteName(key.mid(2))));
            } else if ((key.startsWith(QLatin1String("P:")) || key.startsWith(QLatin1String("F:"))) && going) {
                const Routine* r = routineByKey(a, key);
                if (!r || r->legacy)
                    continue;
                if (!m_droppedRoutines.contains(key))
                    m_standIns.insert(key);
                psql(RoutineStatement(a, *r, RoutineForm::StandIn).replace(0, 6, QStringLiteral("ALTER")));
            } else if (key.startsWith(QLatin1String("B:")) && (going || m_bodyChanged.contains(key)
                                                                || m_going.contains(QStringLiteral("H:") + key.mid(2)))) {
                plain(QStringLiteral("DROP PACKAGE BODY %1;").arg(QuoteName(key.mid(2))));
            } else if (key.startsWith(QLatin1String("K:")) && going) {
                const auto [t, c] = constraintByKey(key);
                if (c && c->type == QLatin1String("CHECK")
                    && (!m_roots.contains(TableKey(t->name)) || goesBeforeItsTable(key, t->name)))
                    dropConstraint(*t, *c);
            } else if (key.startsWith(QLatin1String("I:")) && going) {
                dropOwnIndex(key.mid(2));
            } else if (key.startsWith(QLatin1String("C:")) && going) {
                dropComputed(key);
            }
        }
        dropConstraints("FOREIGN KEY");
        dropConstraints("UNIQUE");
        dropConstraints("PRIMARY KEY");
        // Routines and packages that go, callers first.
        for (auto it = order.crbegin(); it != order.crend(); ++it)
            if (m_droppedRoutines.contains(*it)) {
                const Routine* r = routineByKey(a, *it);
                plain(QStringLiteral("DROP %1 %2;")
                          .arg(r->kind == RoutineKind::Procedure ? QStringLiteral("PROCEDURE") : QStringLiteral("FUNCTION"),
                               QuoteName(r->name)));
            }
        for (auto it = order.crbegin(); it != order.crend(); ++it)
            if (it->startsWith(QLatin1String("H:")) && m_going.contains(*it))
                plain(QStringLiteral("DROP PACKAGE %1;").arg(QuoteName(it->mid(2))));
        for (const Routine& r : a.routines)
            if (r.legacy && m_changedLegacy.contains(r.name))
                plain(QStringLiteral("DROP EXTERNAL FUNCTION %1;").arg(QuoteName(r.name)));
    }

    QPair<const Table*, const Constraint*> constraintByKey(const QString& key) const
    {
        for (const Table& t : a.tables)
            if (key.startsWith(QStringLiteral("K:") + t.name + QLatin1Char('.')))
                for (const Constraint& c : t.constraints)
                    if (key == ConstraintKey(t.name, c.name))
                        return {&t, &c};
        return {nullptr, nullptr};
    }

    void dropOwnIndex(const QString& name)
    {
        for (const Table& t : a.tables) {
            const Index* i = index(t, name);
            if (i && i->constraint.isEmpty() && !m_roots.contains(TableKey(t.name)))
                plain(QStringLiteral("DROP INDEX %1;").arg(QuoteName(name)));
        }
    }

    // A computed column that becomes stored keeps its values through a rebuild.
    void dropComputed(const QString& key)
    {
        const qsizetype dot = tableDot(key);
        const QString table = key.mid(2, dot - 2);
        const Table* t = a.table(table);
        const Column* c = t ? t->column(key.mid(dot + 1)) : nullptr;
        if (!c || c->computed.isEmpty() || (m_roots.contains(TableKey(table)) && !goesBeforeItsTable(key, table))
            || m_columnPlans.value(key).change == ColumnChange::ComputedToStored)
            return;
        dropColumn(table, c->name);
        m_goneComputed.insert(key);
    }

    // The constraints of one kind that go; a table that goes takes its own with it,
    // but not its references to others.
    void dropConstraints(const char* type)
    {
        for (const Table& t : a.tables) {
            const bool tableGoes = m_roots.contains(TableKey(t.name));
            for (const Constraint& c : t.constraints)
                if (c.type == QLatin1String(type) && m_going.contains(ConstraintKey(t.name, c.name))
                    && (!tableGoes || c.type == QLatin1String("FOREIGN KEY")))
                    dropConstraint(t, c);
        }
    }

    // A table that goes for good takes its checks and computed columns with it, but
    // while one of them reads another table or calls a routine that goes too, Firebird
    // refuses to drop that one first ("there are N dependencies"): such a check or
    // column (`key`) is dropped on its own beforehand.
    bool goesBeforeItsTable(const QString& key, const QString& table) const
    {
        if (b.table(table))
            return false;
        for (const QString& need : ga.dependenciesOf(key)) {
            if (need == TableKey(table) || (need.startsWith(QLatin1String("C:")) && need.mid(2, tableDot(need) - 2) == table))
                continue;
            if (need.startsWith(QLatin1String("R:")) || need.startsWith(QLatin1String("C:")) || need.startsWith(QLatin1String("V:"))
                || need.startsWith(QLatin1String("P:")) || need.startsWith(QLatin1String("F:")) || need.startsWith(QLatin1String("H:")))
                return true;
        }
        return false;
    }

    // "C:T.C" where T may hold dots: the column is what follows the table's name.
    qsizetype tableDot(const QString& key) const
    {
        for (qsizetype dot = key.indexOf(QLatin1Char('.')); dot >= 0; dot = key.indexOf(QLatin1Char('.'), dot + 1))
            if (a.table(key.mid(2, dot - 2)) || b.table(key.mid(2, dot - 2)))
                return dot;
        return key.indexOf(QLatin1Char('.'));
    }

    // A constraint whose name Firebird made up is found by what it is: the copy the
    // script runs on may have other made-up names.
    void dropConstraint(const Table& t, const Constraint& c)
    {
        if (!IsGeneratedConstraintName(c.name)) {
            plain(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2;").arg(QuoteName(t.name), QuoteName(c.name)));
            return;
        }
        QString match;
        if (c.type == QLatin1String("CHECK")) {
            match = QStringLiteral("    FOR SELECT CC.RDB$CONSTRAINT_NAME FROM RDB$CHECK_CONSTRAINTS CC\n"
                                   "        JOIN RDB$RELATION_CONSTRAINTS RC ON RC.RDB$CONSTRAINT_NAME = CC.RDB$CONSTRAINT_NAME\n"
                                   "        JOIN RDB$TRIGGERS TR ON TR.RDB$TRIGGER_NAME = CC.RDB$TRIGGER_NAME\n"
                                   "        WHERE RC.RDB$RELATION_NAME = %1 AND RC.RDB$CONSTRAINT_TYPE = 'CHECK'\n"
                                   "        AND REPLACE(TR.RDB$TRIGGER_SOURCE, ASCII_CHAR(13), '') = %2 INTO :N DO\n"
                                   "        FOUND = N;\n")
                        .arg(QuoteTextLiteral(t.name), QuoteTextLiteral(c.checkSource));
        } else {
            QString columns;
            for (const QString& column : c.columns)
                columns += QLatin1Char('|') + column;
            QString reference;
            if (c.type == QLatin1String("FOREIGN KEY"))
                reference = QStringLiteral("        IF (NOT EXISTS (SELECT 1 FROM RDB$REF_CONSTRAINTS R JOIN RDB$RELATION_CONSTRAINTS U\n"
                                           "            ON U.RDB$CONSTRAINT_NAME = R.RDB$CONST_NAME_UQ\n"
                                           "            WHERE R.RDB$CONSTRAINT_NAME = :N AND U.RDB$RELATION_NAME = %1)) THEN COLS = '';\n")
                                .arg(QuoteTextLiteral(c.refTable));
            match = QStringLiteral("    FOR SELECT RDB$CONSTRAINT_NAME, RDB$INDEX_NAME FROM RDB$RELATION_CONSTRAINTS\n"
                                   "        WHERE RDB$RELATION_NAME = %1 AND RDB$CONSTRAINT_TYPE = %2 INTO :N, :I DO\n"
                                   "    BEGIN\n"
                                   "        COLS = '';\n"
                                   "        FOR SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = :I\n"
                                   "            ORDER BY RDB$FIELD_POSITION INTO :F DO\n"
                                   "            COLS = COLS || '|' || TRIM(F);\n"
                                   "%3"
                                   "        IF (COLS = %4) THEN FOUND = N;\n"
                                   "    END\n")
                        .arg(QuoteTextLiteral(t.name), QuoteTextLiteral(c.type), reference, QuoteTextLiteral(columns));
        }
        // What the block does must not meet uncommitted changes to the same table.
        commit();
        const QString what = QStringLiteral("%1 (%2)").arg(c.type, c.type == QLatin1String("CHECK") ? QString() : c.columns.join(QLatin1Char(','))).left(31);
        psql(QStringLiteral("EXECUTE BLOCK AS\n"
                            "    DECLARE N CHAR(63) CHARACTER SET UNICODE_FSS;\n"
                            "    DECLARE I CHAR(63) CHARACTER SET UNICODE_FSS;\n"
                            "    DECLARE F CHAR(63) CHARACTER SET UNICODE_FSS;\n"
                            "    DECLARE COLS VARCHAR(8000) CHARACTER SET UNICODE_FSS;\n"
                            "    DECLARE FOUND VARCHAR(63) CHARACTER SET UNICODE_FSS;\n"
                            "BEGIN\n"
                            "%1"
                            "    EXECUTE STATEMENT 'ALTER TABLE ' || %2 || ' DROP CONSTRAINT \"'\n"
                            "        || REPLACE(COALESCE(TRIM(FOUND), %3), '\"', '\"\"') || '\"';\n"
                            "END")
                 .arg(match, QuoteTextLiteral(QuoteName(t.name)), QuoteTextLiteral(what)));
        commit();
    }

    // ------------------------------------------------------------------ phase 2: the change itself

    void phaseChange()
    {
        for (const Role& r : b.roles)
            if (!role(a, r.name))
                plain(RoleStatement(r));
        for (const Collation& c : a.userCollations)
            if (m_roots.contains(QStringLiteral("L:") + c.name) && collation(b, c.name))
                plain(QStringLiteral("DROP COLLATION %1;").arg(QuoteName(c.name)));
        for (const Collation& c : b.userCollations)
            if (!collation(a, c.name) || m_roots.contains(QStringLiteral("L:") + c.name))
                plain(CollationStatement(b, c));
        for (const CharsetSetting& c : b.charsetSettings) {
            const CharsetSetting* old = charsetSetting(a, c.name);
            if ((old ? old->defaultCollation : QString()) != c.defaultCollation)
                plain(c.defaultCollation.isEmpty() ? QStringLiteral("ALTER CHARACTER SET %1 SET DEFAULT COLLATION %1;").arg(QuoteName(c.name))
                                                   : CharsetStatement(c));
        }
        for (const CharsetSetting& c : a.charsetSettings)
            if (!c.defaultCollation.isEmpty() && !charsetSetting(b, c.name))
                plain(QStringLiteral("ALTER CHARACTER SET %1 SET DEFAULT COLLATION %1;").arg(QuoteName(c.name)));
        for (const Sequence& s : b.sequences) {
            const Sequence* old = sequence(a, s.name);
            if (!old) {
                plain(SequenceStatement(s));
                continue;
            }
            if (old->increment != s.increment)
                plain(QStringLiteral("ALTER SEQUENCE %1 INCREMENT BY %2;").arg(QuoteName(s.name)).arg(s.increment));
            if (old->initialValue != s.initialValue) {
                commit();
                // RESTART WITH sets the start value and the current one: the current value stays.
                psql(QStringLiteral("EXECUTE BLOCK AS\n"
                                    "    DECLARE V BIGINT;\n"
                                    "BEGIN\n"
                                    "    V = GEN_ID(%1, 0);\n"
                                    "    EXECUTE STATEMENT %2;\n"
                                    "    EXECUTE STATEMENT %3 || V;\n"
                                    "END")
                         .arg(QuoteName(s.name),
                              QuoteTextLiteral(QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(QuoteName(s.name)).arg(s.initialValue)),
                              QuoteTextLiteral(QStringLiteral("SET GENERATOR %1 TO ").arg(QuoteName(s.name)))));
                commit();
            }
        }
        for (const DbException& e : b.exceptions) {
            const DbException* old = exception(a, e.name);
            if (!old)
                plain(ExceptionStatement(e));
            else if (old->message != e.message)
                plain(QStringLiteral("ALTER EXCEPTION %1 %2;").arg(QuoteName(e.name), QuoteTextLiteral(e.message)));
        }
        for (const BlobFilter& f : a.filters) {
            const BlobFilter* n = filter(b, f.name);
            if (n && FilterStatement(*n) != FilterStatement(f))
                plain(QStringLiteral("DROP FILTER %1;").arg(QuoteName(f.name)));
        }
        for (const BlobFilter& f : b.filters) {
            const BlobFilter* old = filter(a, f.name);
            if (!old || FilterStatement(*old) != FilterStatement(f))
                plain(FilterStatement(f));
        }
        for (const Routine& r : b.routines)
            if (r.legacy) {
                const Routine* old = a.routine(r.kind, r.name);
                if (!old || m_changedLegacy.contains(r.name))
                    plain(RoutineStatement(b, r, RoutineForm::Create));
            }
        // Domains that are new or change in place.
        for (const Domain& d : b.domains) {
            const auto old = a.domains.constFind(d.name);
            if (old == a.domains.cend()) {
                Domain plainDomain = d;
                plainDomain.description.clear();
                for (const QString& s : DomainStatements(b, plainDomain))
                    plain(s);
            } else if (!domainRecreated(d.name)) {
                alterDomain(*old, d);
            }
        }
        rebuildColumnsOut();
        inPlaceColumns();
        // Domains Firebird cannot change in place: no column uses them now.
        for (const Domain& d : a.domains)
            if (domainRecreated(d.name))
                plain(QStringLiteral("DROP DOMAIN %1;").arg(QuoteName(d.name)));
        for (const Domain& d : b.domains)
            if (domainRecreated(d.name)) {
                Domain plainDomain = d;
                plainDomain.description.clear();
                for (const QString& s : DomainStatements(b, plainDomain))
                    plain(s);
            }
        rebuildColumnsIn();
        for (const Table& t : a.tables)
            if (m_roots.contains(TableKey(t.name)) && m_recreatedTables.contains(t.name)) {
                hazard(QStringLiteral("TABLE %1").arg(QuoteName(t.name)), QStringLiteral("the table is made again: its rows are lost"));
                plain(QStringLiteral("DROP TABLE %1;").arg(QuoteName(t.name)));
            }
        for (const Table& t : b.tables)
            if (!a.table(t.name) || m_recreatedTables.contains(t.name))
                createTable(t);
        addColumns();
        dropLastColumns();
        defaultsAndNotNull();
        for (const Table& t : a.tables)
            if (!b.table(t.name)) {
                hazard(QStringLiteral("TABLE %1").arg(QuoteName(t.name)), QStringLiteral("the table is dropped with its rows"));
                plain(QStringLiteral("DROP TABLE %1;").arg(QuoteName(t.name)));
            }
        for (const Sequence& s : a.sequences)
            if (!sequence(b, s.name)) {
                hazard(QStringLiteral("SEQUENCE %1").arg(QuoteName(s.name)), QStringLiteral("the sequence's value is lost"));
                plain(QStringLiteral("DROP SEQUENCE %1;").arg(QuoteName(s.name)));
            }
        for (const DbException& e : a.exceptions)
            if (!exception(b, e.name))
                plain(QStringLiteral("DROP EXCEPTION %1;").arg(QuoteName(e.name)));
        for (const Routine& r : a.routines)
            if (r.legacy && !b.routine(r.kind, r.name) && !m_changedLegacy.contains(r.name))
                plain(QStringLiteral("DROP EXTERNAL FUNCTION %1;").arg(QuoteName(r.name)));
        for (const BlobFilter& f : a.filters)
            if (!filter(b, f.name))
                plain(QStringLiteral("DROP FILTER %1;").arg(QuoteName(f.name)));
        for (const Domain& d : a.domains)
            if (!b.domains.contains(d.name))
                plain(QStringLiteral("DROP DOMAIN %1;").arg(QuoteName(d.name)));
        for (const Collation& c : a.userCollations)
            if (!collation(b, c.name))
                plain(QStringLiteral("DROP COLLATION %1;").arg(QuoteName(c.name)));
        for (const Role& r : a.roles)
            if (!role(b, r.name))
                plain(QStringLiteral("DROP ROLE %1;").arg(QuoteName(r.name)));
    }

    void alterDomain(const Domain& old, const Domain& d)
    {
        domainChecks(old, d);
        const QString name = QuoteName(d.name);
        if (m_alteredDomainTypes.contains(d.name))
            plain(QStringLiteral("ALTER DOMAIN %1 TYPE %2;").arg(name, ExplicitTypeText(b, d.type)));
        if (old.defaultSource != d.defaultSource)
            plain(d.defaultSource.isEmpty() ? QStringLiteral("ALTER DOMAIN %1 DROP DEFAULT;").arg(name)
                                            : QStringLiteral("ALTER DOMAIN %1 SET %2;").arg(name, d.defaultSource));
        if (old.check != d.check) {
            if (!old.check.isEmpty())
                plain(QStringLiteral("ALTER DOMAIN %1 DROP CONSTRAINT;").arg(name));
            if (!d.check.isEmpty())
                plain(QStringLiteral("ALTER DOMAIN %1 ADD %2;").arg(name, d.check));
        }
        if (old.notNull != d.notNull)
            plain(QStringLiteral("ALTER DOMAIN %1 %2 NOT NULL;").arg(name, d.notNull ? QStringLiteral("SET") : QStringLiteral("DROP")));
    }

    // The type a rebuild's temporary column takes: the new column's, without its domain.
    QString rawType(const Column& n) const
    {
        QString text = TypeText(b, n.type);
        const QString collate = CollationText(b, n.type.charsetId, EffectiveCollation(n));
        if (!collate.isEmpty())
            text += QLatin1Char(' ') + collate;
        return text;
    }

    // The value of the old column as the new type takes it. CAST converts between most
    // families, but not between numbers and BOOLEAN (for any value): there CASE maps
    // 0 and 1, and what else a number holds the data checks find first. Text is cast
    // into its character set by name: unnamed, it would be the connection's.
    QString copyExpression(QString value, const Column& c, const Column& n) const
    {
        const FieldType& target = n.type;
        const Family from = FamilyOf(c.type);
        const Family to = FamilyOf(target);
        if (from == Family::Boolean && (to == Family::Exact || to == Family::Approximate))
            return QStringLiteral("CAST(CASE WHEN %1 THEN 1 WHEN NOT %1 THEN 0 END AS %2)").arg(value, TypeText(b, target));
        if (to == Family::Boolean && (from == Family::Exact || from == Family::Approximate))
            return QStringLiteral("CASE WHEN %1 = 0 THEN FALSE WHEN %1 = 1 THEN TRUE END").arg(value);
        if (to == Family::Text && (from == Family::Text || from == Family::TextBlob)) {
            const int length = Characters(b, target);
            if (from == Family::TextBlob || Characters(a, c.type) > length)
                value = QStringLiteral("SUBSTRING(%1 FROM 1 FOR %2)").arg(value).arg(length);
        }
        return QStringLiteral("CAST(%1 AS %2)").arg(value, ExplicitTypeText(b, target));
    }

    // Whether a column of `t` is copied into a new one with UPDATE.
    bool copiesColumns(const Table& t) const
    {
        for (const Column& c : t.columns) {
            const ColumnChange change = m_columnPlans.value(ColumnKey(t.name, c.name)).change;
            if (change == ColumnChange::Rebuild || change == ColumnChange::ComputedToStored)
                return true;
        }
        return false;
    }

    // Rebuilt columns, first half: the values go to a temporary column and the column goes.
    void rebuildColumnsOut()
    {
        bool copied = false;
        // The copying UPDATE must not run the table's own triggers (a trigger that stamps
        // or logs would change the rows it only moves): they rest until it is done.
        QStringList resting;
        for (const Table& t : a.tables) {
            if (!copiesColumns(t))
                continue;
            for (const Trigger& tr : a.triggers)
                if (tr.relation == t.name && !tr.inactive && !m_droppedTriggers.contains(tr.name)) {
                    plain(QStringLiteral("ALTER TRIGGER %1 INACTIVE;").arg(QuoteName(tr.name)));
                    resting << tr.name;
                }
        }
        for (const Table& t : a.tables) {
            for (const Column& c : t.columns) {
                const QString key = ColumnKey(t.name, c.name);
                const auto p = m_columnPlans.constFind(key);
                if (p == m_columnPlans.cend()
                    || (p->change != ColumnChange::Rebuild && p->change != ColumnChange::ComputedToStored))
                    continue;
                const Column& n = *b.table(t.name)->column(c.name);
                plain(QStringLiteral("ALTER TABLE %1 ADD %2 %3;").arg(QuoteName(t.name), QuoteName(p->temporary), rawType(n)));
                m_order[t.name] << p->temporary;
                if (c.type.dimensions > 0 || n.type.dimensions > 0) {
                    hazard(QStringLiteral("COLUMN %1.%2").arg(QuoteName(t.name), QuoteName(c.name)),
                           QStringLiteral("array values are not carried over"));
                    continue;
                }
                commit();
                plain(QStringLiteral("UPDATE %1 SET %2 = %3;").arg(QuoteName(t.name), QuoteName(p->temporary), copyExpression(QuoteName(c.name), c, n)));
                copied = true;
            }
        }
        if (copied)
            commit();
        for (const QString& name : resting)
            plain(QStringLiteral("ALTER TRIGGER %1 ACTIVE;").arg(QuoteName(name)));
        for (const Table& t : a.tables)
            for (const Column& c : t.columns) {
                const QString key = ColumnKey(t.name, c.name);
                const ColumnChange change = m_columnPlans.value(key).change;
                if (change == ColumnChange::Rebuild || change == ColumnChange::ComputedToStored
                    || change == ColumnChange::StoredToComputed) {
                    plain(QStringLiteral("ALTER TABLE %1 DROP %2;").arg(QuoteName(t.name), QuoteName(c.name)));
                    m_order[t.name].removeOne(c.name);
                }
            }
        // Stored columns that go. Firebird keeps a table from losing its last column: when
        // none of the old ones stays, the last goes once the new ones are in
        // (dropLastColumns).
        for (const Table& t : a.tables) {
            if (!tableKept(t.name))
                continue;
            qsizetype left = 0;
            for (const Column& c : t.columns) {
                const QString key = ColumnKey(t.name, c.name);
                const ColumnChange change = m_columnPlans.value(key).change;
                if (change == ColumnChange::Rebuild || change == ColumnChange::ComputedToStored)
                    ++left; // its temporary column
                else if (change != ColumnChange::StoredToComputed && !m_droppedColumns.contains(key)
                         && !m_goneComputed.contains(key))
                    ++left;
            }
            QStringList going;
            for (const Column& c : t.columns)
                if (m_droppedColumns.contains(ColumnKey(t.name, c.name)) && !m_goneComputed.contains(ColumnKey(t.name, c.name)))
                    going << c.name;
            if (left == 0 && !going.isEmpty())
                m_lastColumnDrops << qMakePair(t.name, going.takeLast());
            for (const QString& column : going)
                dropColumn(t.name, column);
        }
    }

    void dropColumn(const QString& table, const QString& column)
    {
        plain(QStringLiteral("ALTER TABLE %1 DROP %2;").arg(QuoteName(table), QuoteName(column)));
        m_order[table].removeOne(column);
    }

    void dropLastColumns()
    {
        for (const auto& [table, column] : m_lastColumnDrops)
            dropColumn(table, column);
    }

    void inPlaceColumns()
    {
        for (const Table& t : a.tables)
            for (const Column& c : t.columns) {
                const auto p = m_columnPlans.constFind(ColumnKey(t.name, c.name));
                if (p == m_columnPlans.cend() || p->change != ColumnChange::InPlace)
                    continue;
                const Column& n = *b.table(t.name)->column(c.name);
                plain(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3;")
                          .arg(QuoteName(t.name), QuoteName(c.name), n.userDomain ? QuoteName(n.source) : ExplicitTypeText(b, n.type)));
            }
    }

    // Rebuilt columns, second half: the column comes back with the values.
    void rebuildColumnsIn()
    {
        for (const Table& t : a.tables)
            for (const Column& c : t.columns) {
                const QString key = ColumnKey(t.name, c.name);
                const auto p = m_columnPlans.constFind(key);
                if (p == m_columnPlans.cend()
                    || (p->change != ColumnChange::Rebuild && p->change != ColumnChange::ComputedToStored))
                    continue;
                const Column& n = *b.table(t.name)->column(c.name);
                const bool plainColumn = !n.userDomain && !n.identity
                                      && !(n.notNullConstraint && !n.notNullName.isEmpty() && !IsGeneratedConstraintName(n.notNullName));
                const QString table = QuoteName(t.name);
                if (plainColumn) {
                    plain(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TO %3;").arg(table, QuoteName(p->temporary), QuoteName(n.name)));
                    QStringList& order = m_order[t.name];
                    order[order.indexOf(p->temporary)] = n.name;
                    m_plainRebuilt.insert(key);
                    continue;
                }
                // NOT NULL, named as it may be, only comes with ADD: a default the rows
                // take first, replaced by the values, then dropped when it was ours.
                Column added = n;
                // NOT NULL of the column or of its domain: either refuses the rows there are.
                const bool stopGap = (n.notNullConstraint || (n.userDomain && n.sourceNotNull)) && OwnDefault(n).isEmpty()
                                  && !n.identity;
                if (stopGap)
                    added.columnDefault = QStringLiteral("DEFAULT ") + StopGapValue(n.type);
                plain(QStringLiteral("ALTER TABLE %1 ADD %2;").arg(table, ColumnDefinition(b, added)));
                m_order[t.name] << n.name;
                commit();
                plain(QStringLiteral("UPDATE %1 SET %2 = %3;").arg(table, QuoteName(n.name), QuoteName(p->temporary)));
                commit();
                dropColumn(t.name, p->temporary);
                if (stopGap)
                    plain(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP DEFAULT;").arg(table, QuoteName(n.name)));
                if (n.identity) {
                    hazard(QStringLiteral("COLUMN %1.%2").arg(table, QuoteName(n.name)),
                           QStringLiteral("Firebird 3 adds an identity column to an empty table only: the script stops "
                                          "there when the table has rows"));
                    restartIdentity(t.name, n.name);
                }
            }
    }

    void restartIdentity(const QString& table, const QString& column)
    {
        // The values copied in are beyond the new identity's start: it goes on after them.
        commit();
        psql(QStringLiteral("EXECUTE BLOCK AS\n"
                            "    DECLARE V BIGINT;\n"
                            "BEGIN\n"
                            "    SELECT MAX(%2) FROM %1 INTO :V;\n"
                            "    IF (V IS NOT NULL) THEN\n"
                            "        EXECUTE STATEMENT %3 || V;\n"
                            "END")
                 .arg(QuoteName(table), QuoteName(column),
                      QuoteTextLiteral(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 RESTART WITH ").arg(QuoteName(table), QuoteName(column)))));
        commit();
    }

    // NOT NULL on a column that may hold NULLs: its default fills them first.
    void setNotNull(const QString& table, const Column& n)
    {
        const QString fill = DefaultValue(n.userDomain && n.columnDefault.isEmpty() ? n.sourceDefault : OwnDefault(n));
        if (fill.isEmpty())
            if (const Table* old = a.table(table))
                m_checks << datachecks::Where(*old, QStringLiteral("%1.%2 NOT NULL").arg(QuoteName(table), QuoteName(n.name)),
                                              QStringLiteral("are NULL"), QuoteName(n.name) + QStringLiteral(" IS NULL"));
        if (!fill.isEmpty()) {
            commit();
            plain(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NULL;").arg(QuoteName(table), QuoteName(n.name), fill));
            commit();
        }
        plain(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET NOT NULL;").arg(QuoteName(table), QuoteName(n.name)));
    }

    void createTable(const Table& t)
    {
        QStringList computed;
        for (const Column& c : t.columns)
            if (!c.computed.isEmpty())
                computed << c.name;
        // A table needs a column of its own; computed ones come with their dependents.
        if (computed.size() == t.columns.size())
            computed.clear();
        for (const QString& c : computed)
            m_createdComputed.insert(ColumnKey(t.name, c));
        Table bare = t;
        bare.constraints.clear();
        plain(CreateTableStatement(b, bare, computed).join(QLatin1Char('\n')));
        m_newTables.insert(t.name);
        QStringList& order = m_order[t.name];
        order.clear();
        for (const Column& c : t.columns)
            if (!computed.contains(c.name))
                order << c.name;
    }

    void addColumns()
    {
        for (const Table& t : b.tables) {
            if (!tableKept(t.name))
                continue;
            const Table& old = *a.table(t.name);
            for (const Column& c : t.columns) {
                if (old.column(c.name))
                    continue;
                if (!c.computed.isEmpty()) {
                    m_createdComputed.insert(ColumnKey(t.name, c.name));
                    continue;
                }
                // With NOT NULL and a default, Firebird gives the rows there are the
                // default; without a default it refuses NOT NULL on a table with rows.
                const QString column = QStringLiteral("%1.%2").arg(QuoteName(t.name), QuoteName(c.name));
                if (c.identity)
                    identityCheck(old, column);
                else if (NotNull(c) && OwnDefault(c).isEmpty() && (!c.userDomain || c.sourceDefault.isEmpty()))
                    m_checks << datachecks::Where(old, column + QStringLiteral(" NOT NULL without a default"),
                                                  QStringLiteral("would be NULL"), QStringLiteral("1 = 1"));
                plain(QStringLiteral("ALTER TABLE %1 ADD %2;").arg(QuoteName(t.name), ColumnDefinition(b, c)));
                m_order[t.name] << c.name;
            }
        }
    }

    void defaultsAndNotNull()
    {
        for (const Table& t : b.tables) {
            if (!tableKept(t.name))
                continue;
            const Table& old = *a.table(t.name);
            for (const Column& n : t.columns) {
                const Column* c = old.column(n.name);
                const QString key = ColumnKey(t.name, n.name);
                if (!c || !n.computed.isEmpty())
                    continue;
                const ColumnChange change = m_columnPlans.value(key).change;
                const bool readded = change == ColumnChange::Rebuild || change == ColumnChange::ComputedToStored;
                if (readded && !m_plainRebuilt.contains(key))
                    continue; // came back with its whole definition
                const QString table = QuoteName(t.name);
                const QString column = QuoteName(n.name);
                const QString before = readded || !c->computed.isEmpty() ? QString() : OwnDefault(*c);
                const QString after = OwnDefault(n);
                const bool wasNotNull = readded ? false : c->notNullConstraint;
                if (wasNotNull && !n.notNullConstraint)
                    plain(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP NOT NULL;").arg(table, column));
                if (before != after)
                    plain(after.isEmpty() ? QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP DEFAULT;").arg(table, column)
                                          : QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET %3;").arg(table, column, after));
                if (wasNotNull && n.notNullConstraint && c->notNullName != n.notNullName
                    && !(IsGeneratedConstraintName(c->notNullName) && IsGeneratedConstraintName(n.notNullName))) {
                    plain(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP NOT NULL;").arg(table, column));
                    setNotNull(t.name, n);
                } else if (!wasNotNull && n.notNullConstraint) {
                    setNotNull(t.name, n);
                }
            }
        }
    }

    // ------------------------------------------------------------------ phase 3: what comes back

    void phaseCreate()
    {
        QSet<QString> keys;
        QSet<QString> existing;
        // What went and is on the new side, under its new key.
        for (const QString& key : m_going) {
            const QString mapped = m_constraintTo.value(key, key);
            if (key.startsWith(QLatin1String("K:")) && !m_constraintTo.contains(key))
                continue; // gone for good
            keys.insert(mapped);
        }
        for (const QString& key : m_bodyChanged) {
            keys.insert(key);
            if (!key.startsWith(QLatin1String("B:")) && !m_droppedRoutines.contains(key))
                existing.insert(key);
        }
        for (const QString& key : m_standIns)
            existing.insert(key);
        keys.unite(m_createdComputed);
        for (const View& v : b.views)
            if (!a.view(v.name))
                keys.insert(viewKey(v.name));
        for (const Routine& r : b.routines)
            if (!r.legacy && r.package.isEmpty() && !a.routine(r.kind, r.name))
                keys.insert(r.key());
        for (const Package& p : b.packages) {
            if (!package(a, p.name))
                keys.insert(QStringLiteral("H:") + p.name);
            if (!p.body.isEmpty() && (!package(a, p.name) || keys.contains(QStringLiteral("H:") + p.name)))
                keys.insert(QStringLiteral("B:") + p.name);
        }
        for (const Table& t : b.tables) {
            for (const Constraint& c : t.constraints) {
                const QString key = ConstraintKey(t.name, c.name);
                if (m_newTables.contains(t.name) || !m_constraintFrom.contains(key))
                    keys.insert(key);
            }
            for (const Index& i : t.indexes) {
                if (!i.constraint.isEmpty())
                    continue;
                const Table* old = a.table(t.name);
                if (m_newTables.contains(t.name) || !old || !index(*old, i.name) || !index(*old, i.name)->constraint.isEmpty())
                    keys.insert(IndexKey(i.name));
            }
        }
        // Keep only what the new side has.
        QSet<QString> wanted;
        for (const QString& key : keys)
            if (gb.hasNode(key) && !key.startsWith(QLatin1String("T:")))
                wanted.insert(key);
        const QList<ScriptStatement> dependents = DependentStatements(b, gb, wanted, existing, false);
        m_out << dependents;
        computedColumnsAdded(dependents, wanted);
        for (const Index& i : allIndexes(a))
            if (m_activation.contains(i.name))
                plain(QStringLiteral("ALTER INDEX %1 %2;").arg(QuoteName(i.name), i.inactive ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
        m_recreated = wanted;
        constraintChecks(wanted);
        // Triggers: table triggers, then database and DDL triggers, which fire on what follows them.
        for (int pass = 0; pass < 2; ++pass)
            for (const Trigger& t : b.triggers) {
                if (t.relation.isEmpty() != (pass == 1))
                    continue;
                if (!trigger(a, t.name) || m_droppedTriggers.contains(t.name)) {
                    psql(TriggerStatement(t));
                    m_recreatedTriggers.insert(t.name);
                }
            }
    }

    // Computed columns the dependents' statements made, in the order they were made.
    void computedColumnsAdded(const QList<ScriptStatement>& statements, const QSet<QString>& keys)
    {
        QHash<QString, qsizetype> at;
        for (qsizetype i = 0; i < statements.size(); ++i)
            if (statements[i].text.startsWith(QLatin1String("ALTER TABLE ")))
                at.insert(statements[i].text, i);
        QMap<qsizetype, QPair<QString, QString>> added;
        for (const Table& t : b.tables)
            for (const Column& c : t.columns)
                if (!c.computed.isEmpty() && keys.contains(ColumnKey(t.name, c.name))) {
                    const auto found = at.constFind(QStringLiteral("ALTER TABLE %1 ADD %2;").arg(QuoteName(t.name), ColumnDefinition(b, c)));
                    if (found != at.cend())
                        added.insert(*found, qMakePair(t.name, c.name));
                }
        for (const auto& [table, column] : added)
            m_order[table] << column;
    }

    // ------------------------------------------------------------------ phase 4: column order

    // Each column the script left out of place is moved where the new side has it;
    // ALTER ... POSITION shifts the others, as the walk here does.
    void phasePositions()
    {
        for (const Table& t : b.tables) {
            QStringList wanted;
            for (const Column& c : t.columns)
                wanted << c.name;
            QStringList current = m_order.value(t.name);
            const bool known = current.size() == wanted.size()
                            && std::is_permutation(current.cbegin(), current.cend(), wanted.cbegin());
            for (qsizetype i = 0; i < wanted.size(); ++i) {
                if (known && current[i] == wanted[i])
                    continue;
                plain(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 POSITION %3;")
                          .arg(QuoteName(t.name), QuoteName(wanted[i]))
                          .arg(i + 1));
                if (known)
                    current.move(current.indexOf(wanted[i]), i);
            }
        }
    }

    // ------------------------------------------------------------------ phase 5: comments

    void phaseComments()
    {
        const QMap<QString, QString> before = Comments(a);
        const QMap<QString, QString> after = Comments(b);
        // Which objects of the new side could carry a comment: asked only when a comment goes.
        bool commentGoes = false;
        for (auto it = before.cbegin(); it != before.cend() && !commentGoes; ++it)
            commentGoes = !after.contains(it.key());
        const QSet<QString> targets = commentGoes ? CommentTargets(b) : QSet<QString>();
        QSet<QString> remade; // comment targets of objects that were made again
        for (const QString& key : m_recreated) {
            const QString kind = key.left(2);
            const QString name = key.mid(2);
            if (kind == QLatin1String("V:")) {
                remade.insert(QStringLiteral("VIEW ") + QuoteName(name));
                if (const View* v = b.view(name))
                    for (const Column& c : v->columns)
                        remade.insert(QStringLiteral("COLUMN %1.%2").arg(QuoteName(name), QuoteName(c.name)));
            } else if (kind == QLatin1String("P:") || kind == QLatin1String("F:")) {
                if (const Routine* r = routineByKey(b, key))
                    RoutineTargets(*r, true, remade);
            } else if (kind == QLatin1String("H:")) {
                remade.insert(QStringLiteral("PACKAGE ") + QuoteName(name));
                for (const Routine& r : b.routines)
                    if (r.package == name)
                        RoutineTargets(r, true, remade);
            } else if (kind == QLatin1String("I:")) {
                remade.insert(QStringLiteral("INDEX ") + QuoteName(name));
            } else if (kind == QLatin1String("C:")) {
                const qsizetype dot = tableDot(key);
                remade.insert(QStringLiteral("COLUMN %1.%2").arg(QuoteName(key.mid(2, dot - 2)), QuoteName(key.mid(dot + 1))));
            }
        }
        // Routines altered in place lose their parameters' comments with the parameters.
        for (const QSet<QString>* keys : {&m_standIns, &m_bodyChanged})
            for (const QString& key : *keys)
                if (const Routine* r = routineByKey(b, key))
                    RoutineTargets(*r, false, remade);
        for (const QString& name : m_recreatedTriggers)
            remade.insert(QStringLiteral("TRIGGER ") + QuoteName(name));
        for (const Table& t : b.tables)
            for (const Column& c : t.columns) {
                const ColumnChange change = m_columnPlans.value(ColumnKey(t.name, c.name)).change;
                if (change == ColumnChange::Rebuild || change == ColumnChange::ComputedToStored
                    || change == ColumnChange::StoredToComputed)
                    remade.insert(QStringLiteral("COLUMN %1.%2").arg(QuoteName(t.name), QuoteName(c.name)));
            }
        for (const Domain& d : b.domains)
            if (domainRecreated(d.name))
                remade.insert(QStringLiteral("DOMAIN ") + QuoteName(d.name));
        for (const Collation& c : b.userCollations)
            if (m_roots.contains(QStringLiteral("L:") + c.name))
                remade.insert(QStringLiteral("COLLATION ") + QuoteName(c.name));
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (before.value(it.key()) != it.value() || remade.contains(it.key()))
                plain(it.value());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (!after.contains(it.key()) && targets.contains(it.key()) && !remade.contains(it.key())
                && !newObjectTarget(it.key()))
                plain(QStringLiteral("COMMENT ON %1 IS NULL;").arg(it.key()));
    }

    // A target that names an object made new by the script (a new table's column...).
    bool newObjectTarget(const QString& target) const
    {
        for (const QString& t : m_newTables)
            if (target == QStringLiteral("TABLE ") + QuoteName(t) || target.startsWith(QStringLiteral("COLUMN ") + QuoteName(t) + QLatin1Char('.')))
                return true;
        return false;
    }

    // ------------------------------------------------------------------ phase 6: grants

    void phaseGrants()
    {
        // What the script dropped takes its rights with it, granted on it or to it.
        QSet<QString> relations;
        QSet<QString> routines;
        QSet<QString> packages;
        QSet<QString> triggers;
        QSet<QString> others;
        QSet<QString> columns;
        for (const Table& t : a.tables)
            if (m_roots.contains(TableKey(t.name)))
                relations.insert(t.name);
        for (const QString& key : m_going) {
            if (key.startsWith(QLatin1String("V:")))
                relations.insert(key.mid(2));
            else if (key.startsWith(QLatin1String("H:")))
                packages.insert(key.mid(2));
        }
        for (const QString& key : m_droppedRoutines)
            routines.insert(key.mid(2));
        for (const QString& name : m_droppedTriggers)
            triggers.insert(name);
        for (const Sequence& s : a.sequences)
            if (!sequence(b, s.name))
                others.insert(s.name);
        for (const DbException& e : a.exceptions)
            if (!exception(b, e.name))
                others.insert(e.name);
        for (const Role& r : a.roles)
            if (!role(b, r.name))
                others.insert(r.name);
        for (const Routine& r : a.routines)
            if (r.legacy && (!b.routine(r.kind, r.name) || m_changedLegacy.contains(r.name)))
                routines.insert(r.name);
        for (const QString& key : m_droppedColumns)
            columns.insert(key.mid(2));
        for (auto it = m_columnPlans.cbegin(); it != m_columnPlans.cend(); ++it)
            if (it->change == ColumnChange::Rebuild || it->change == ColumnChange::ComputedToStored
                || it->change == ColumnChange::StoredToComputed)
                columns.insert(it.key().mid(2));
        for (const QString& key : m_goneComputed)
            columns.insert(key.mid(2));
        auto objectGone = [&](const Privilege& p) {
            switch (p.objectType) {
            case 0:
            case 1:
                if (relations.contains(p.object))
                    return true;
                return !p.field.isEmpty() && columns.contains(p.object + QLatin1Char('.') + p.field);
            case 5:
            case 15: return routines.contains(p.object);
            case 18: return packages.contains(p.object);
            default: return others.contains(p.object);
            }
        };
        auto granteeGone = [&](const Privilege& p) {
            switch (p.userType) {
            case 1: return relations.contains(p.user);
            case 5:
            case 15: return routines.contains(p.user);
            case 18: return packages.contains(p.user);
            case 2: return triggers.contains(p.user);
            case 13: return others.contains(p.user);
            default: return false;
            }
        };
        QHash<QString, const Privilege*> kept;
        for (const Privilege& p : a.privileges)
            if (!objectGone(p) && !granteeGone(p))
                kept.insert(PrivilegeKey::of(p), &p);
        QSet<QString> wanted;
        QList<const Privilege*> grants;
        for (const Privilege& p : b.privileges) {
            wanted.insert(PrivilegeKey::of(p));
            if (!kept.contains(PrivilegeKey::of(p)))
                grants << &p;
        }
        QList<const Privilege*> revokes;
        for (const Privilege& p : a.privileges)
            if (kept.contains(PrivilegeKey::of(p)) && !wanted.contains(PrivilegeKey::of(p)))
                revokes << &p;
        for (const QString& g : GrantStatements(a, revokes))
            plain(RevokeText(g));
        for (const QString& g : GrantStatements(b, grants))
            plain(g);
    }

    // ------------------------------------------------------------------ lookups

    // By name, on either side.
    template <typename T>
    class ByName {
    public:
        explicit ByName(const QList<T>& list)
        {
            for (const T& x : list)
                m_at.insert(x.name, &x);
        }
        const T* operator()(const QString& name) const { return m_at.value(name); }

    private:
        QHash<QString, const T*> m_at;
    };
    struct Lookups {
        explicit Lookups(const Schema& s)
            : packages(s.packages), triggers(s.triggers), sequences(s.sequences), exceptions(s.exceptions),
              collations(s.userCollations), charsets(s.charsetSettings), filters(s.filters), roles(s.roles)
        {
        }
        ByName<Package> packages;
        ByName<Trigger> triggers;
        ByName<Sequence> sequences;
        ByName<DbException> exceptions;
        ByName<Collation> collations;
        ByName<CharsetSetting> charsets;
        ByName<BlobFilter> filters;
        ByName<Role> roles;
    };
    const Lookups& side(const Schema& s) const { return &s == &a ? m_la : m_lb; }
    const Package* package(const Schema& s, const QString& name) const { return side(s).packages(name); }
    const Trigger* trigger(const Schema& s, const QString& name) const { return side(s).triggers(name); }
    const Sequence* sequence(const Schema& s, const QString& name) const { return side(s).sequences(name); }
    const DbException* exception(const Schema& s, const QString& name) const { return side(s).exceptions(name); }
    const Collation* collation(const Schema& s, const QString& name) const { return side(s).collations(name); }
    const CharsetSetting* charsetSetting(const Schema& s, const QString& name) const { return side(s).charsets(name); }
    const BlobFilter* filter(const Schema& s, const QString& name) const { return side(s).filters(name); }
    const Role* role(const Schema& s, const QString& name) const { return side(s).roles(name); }
    static const Index* index(const Table& t, const QString& name)
    {
        for (const Index& i : t.indexes)
            if (i.name == name)
                return &i;
        return nullptr;
    }
    static QList<Index> allIndexes(const Schema& s)
    {
        QList<Index> out;
        for (const Table& t : s.tables)
            out << t.indexes;
        return out;
    }
    static const Routine* routineByKey(const Schema& s, const QString& key)
    {
        const RoutineKind kind = key.startsWith(QLatin1String("F:")) ? RoutineKind::Function : RoutineKind::Procedure;
        return s.routine(kind, key.mid(2));
    }

    const Schema& a;
    const Schema& b;
    const DependencyGraph& ga;
    const DependencyGraph& gb;
    const Lookups m_la{a};
    const Lookups m_lb{b};
    QList<ScriptStatement> m_out;
    QList<Hazard> m_hazards;
    QList<DataCheck> m_checks;

    QSet<QString> m_recreatedTables;
    QHash<QString, QString> m_constraintTo;   // old key -> new key, for constraints kept by identity
    QHash<QString, QString> m_constraintFrom; // new key -> old key
    QSet<QString> m_roots;                    // old keys of what changes or goes
    QSet<QString> m_changedConstraints;       // old keys of constraints whose definition changes
    QSet<QString> m_going;                    // the roots and what depends on them
    QSet<QString> m_bodyChanged;              // routines and package bodies whose text alone changed
    QSet<QString> m_changedLegacy;            // external functions dropped and declared again or gone
    QSet<QString> m_droppedRoutines;
    QSet<QString> m_standIns;
    QSet<QString> m_droppedTriggers;
    QSet<QString> m_activation;               // own indexes whose state alone changes
    QSet<QString> m_alteredDomainTypes;
    QSet<QString> m_recreatedDomains;
    QHash<QString, ColumnPlan> m_columnPlans;
    QSet<QString> m_droppedColumns;
    QSet<QString> m_goneComputed;             // computed columns dropped with the dependents
    QList<QPair<QString, QString>> m_lastColumnDrops; // a table's last old column, dropped after the new ones are added
    QHash<QString, QStringList> m_order;      // the columns of each table as the script leaves them so far
    QSet<QString> m_createdComputed;
    QSet<QString> m_plainRebuilt;
    QSet<QString> m_newTables;
    QSet<QString> m_temporaries;
    QSet<QString> m_recreated;                // keys made by the dependents' phase
    QSet<QString> m_recreatedTriggers;
};

} // namespace

MigrationPlan PlanMigration(const Schema& older, const Schema& newer)
{
    if (!SameDefaultCharset(older, newer)) {
        // The default first, so that what is made later gets the new side's.
        MigrationPlan plan = PlanMigration(WithCharsetsSpelledOut(older), WithCharsetsSpelledOut(newer));
        plan.statements.prepend(ScriptStatement{DefaultCharsetStatement(newer), false});
        plan.undoStatements.prepend(ScriptStatement{DefaultCharsetStatement(older), false});
        return plan;
    }
    const Schema olderMade = WithLineEndsMadeEqual(older);
    const Schema newerMade = WithLineEndsMadeEqual(newer);
    MigrationPlan plan;
    const DependencyGraph olderGraph = SchemaGraph(olderMade);
    const DependencyGraph newerGraph = SchemaGraph(newerMade);
    Planner(olderMade, newerMade, olderGraph, newerGraph).plan(plan.statements, plan.hazards, plan.dataChecks);
    Planner(newerMade, olderMade, newerGraph, olderGraph).plan(plan.undoStatements, plan.undoHazards, plan.undoDataChecks);
    return plan;
}

} // namespace ddl
