/*
 * Turns a read Schema into DDL statements and scripts. WholeScript emits a whole database phase by
 * phase: standalone objects, then tables and indexes, foreign keys, then the objects that depend
 * on others in dependency order, then triggers, comments and grants. DependentStatements does that
 * dependency-ordered part and is shared with other callers; it maps graph keys to writer closures
 * and walks the graph's ordered components. RenderScript turns the statement list into isql text,
 * wrapping runs of PSQL statements in SET TERM. ExtractScript writes a narrower script covering
 * only the schema's tables, the domains they use and their constraints.
 */
#include "SchemaScript.h"

#include "SchemaKinds.h"
#include "DdlWriter.h"
#include "DependencyGraph.h"
#include "SchemaGraph.h"
#include "platform/fb/SqlNames.h"

#include <QHash>
#include <QSet>
#include <functional>

namespace ddl {

using fb::QuoteName;

// The charset comment is added only when there is something to run, so an empty script stays
// empty.
QStringList ForIsql(QStringList lines)
{
    if (!lines.isEmpty())
        lines.prepend(fb::IsqlCharsetComment());
    return lines;
}

// Gathers every PSQL text first so that Terminator can choose one terminator from all of them for
// the whole script. For plain A, PSQL P, PSQL Q, plain B, the output is A, SET TERM T ;, P+T,
// blank, Q+T, blank, SET TERM ; T, B.
QStringList RenderScript(const QList<ScriptStatement>& statements)
{
    QStringList psqlTexts;
    for (const ScriptStatement& s : statements)
        if (s.psql)
            psqlTexts << s.text;
    const QString term = Terminator(psqlTexts);
    QStringList out;
    bool inTerm = false;
    for (const ScriptStatement& s : statements) {
        // The terminator goes back to ';' before the next phase's comment, so that comment is not
        // inside a SET TERM block.
        if (!s.psql && inTerm) {
            out << QStringLiteral("SET TERM ; %1").arg(term);
            inTerm = false;
        }
        // The phase's name before all that belongs to it, its SET TERM included.
        if (!s.phase.isEmpty())
            out << PhaseComment(s.phase);
        if (s.psql && !inTerm) {
            out << QStringLiteral("SET TERM %1 ;").arg(term);
            inTerm = true;
        }
        // Only PSQL text gets the terminator appended and a blank line after it. Plain text is
        // emitted exactly as given.
        if (s.psql)
            out << s.text + term << QString();
        else
            out << s.text;
    }
    // The script always ends with ';' as the terminator, even when its last statement was PSQL.
    if (inTerm)
        out << QStringLiteral("SET TERM ; %1").arg(term);
    return out;
}

QString PhaseComment(const QString& phase) { return QStringLiteral("-- phase: ") + phase; }

namespace {

// The whole-database script, built phase by phase.
class WholeScript {
public:
    // Keeps a reference to the schema, so the schema must outlive the builder. The options are
    // held by value.
    WholeScript(const Schema& schema, const WholeScriptOptions& options) : m_schema(schema), m_options(options) {}

    // findDeferred must run first, because tables() and dependents() both read m_deferred.
    // Sequences, exceptions, domains, collations and character sets come before tables, since
    // columns may use them. Legacy routines are created here directly. Other routines are created
    // later in dependents().
    QList<ScriptStatement> build()
    {
        findDeferred();
        for (const Role& r : m_schema.roles)
            plain(RoleStatement(r));
        for (const Collation& c : m_schema.userCollations)
            plain(CollationStatement(m_schema, c));
        for (const CharsetSetting& c : m_schema.charsetSettings)
            plain(CharsetStatement(c));
        for (const Domain& d : m_schema.domains)
            for (const QString& s : DomainStatements(m_schema, stripComment(d)))
                plain(s);
        for (const Sequence& s : m_schema.sequences) {
            plain(SequenceStatement(s));
            if (m_options.sequenceValues && s.hasCurrentValue)
                plain(SequenceValueStatement(s));
        }
        for (const DbException& e : m_schema.exceptions)
            plain(ExceptionStatement(e));
        for (const Routine& r : m_schema.routines)
            if (r.legacy)
                plain(RoutineStatement(m_schema, r, RoutineForm::Create));
        for (const BlobFilter& f : m_schema.filters)
            plain(FilterStatement(f));
        tables();
        dependents();
        // Identity values come after tables and dependents(), once their columns exist.
        if (m_options.sequenceValues)
            for (const Table& t : m_schema.tables)
                for (const Column& c : t.columns)
                    if (c.identity && c.hasCurrentValue)
                        plain(IdentityValueStatement(t, c));
        for (const Trigger& t : m_schema.triggers)
            if (!t.relation.isEmpty())
                psql(TriggerStatement(t));
        comments();
        // Grants whose grantee is a database or DDL trigger wait until after those triggers are
        // created. Every other grant goes before them.
        QList<const Privilege*> early;
        QList<const Privilege*> late;
        QSet<QString> lateTriggers;
        for (const Trigger& t : m_schema.triggers)
            if (t.relation.isEmpty())
                lateTriggers.insert(t.name);
        for (const Privilege& p : m_schema.privileges)
            (p.userType == CatalogueType::Trigger && lateTriggers.contains(p.user) ? late : early) << &p;
        for (const QString& s : GrantStatements(m_schema, early))
            plain(s);
        // Database and DDL triggers fire on what follows them: nothing of the script.
        for (const Trigger& t : m_schema.triggers)
            if (t.relation.isEmpty())
                psql(TriggerStatement(t));
        for (const Trigger& t : m_schema.triggers)
            if (t.relation.isEmpty())
                for (const QString& s : TriggerCommentStatements(t))
                    plain(s);
        for (const QString& s : GrantStatements(m_schema, late))
            plain(s);
        return m_out;
    }

private:
    // Empty texts are dropped here, so a statement function may return an empty string to mean
    // nothing. psql() keeps every text.
    void plain(const QString& text)
    {
        if (!text.isEmpty())
            m_out << ScriptStatement{text, false};
    }
    void psql(const QString& text) { m_out << ScriptStatement{text, true}; }

    // Comments go in one place at the end.
    static Domain stripComment(Domain d)
    {
        d.description.clear();
        return d;
    }

    // Computed columns and expression indexes that use more than their own table's
    // columns wait until what they use exists.
    void findDeferred()
    {
        // Keyed by the column's source, which is the name that ComputedField dependencies use for
        // the column. The lookup below relies on this.
        QHash<QString, QPair<QString, QString>> computedBySource; // field source -> (table, column)
        for (const Table& t : m_schema.tables)
            for (const Column& c : t.columns)
                if (!c.computed.isEmpty())
                    computedBySource.insert(c.source, {t.name, c.name});
        // Only indexes that do not back a constraint. Constraint indexes come with their
        // constraint.
        QHash<QString, QString> expressionIndexes; // index -> table
        for (const Table& t : m_schema.tables)
            for (const Index& i : t.indexes)
                if (!i.expression.isEmpty() && i.constraint.isEmpty())
                    expressionIndexes.insert(i.name, t.name);
        // What each of them reads of its own table, to defer it when that is deferred.
        QHash<QString, QSet<QString>> ownColumns;
        // These are the kinds build() has already created before any table, so depending on them
        // never defers anything.
        auto available = [](CatalogueType type) {
            return type == CatalogueType::Exception || type == CatalogueType::Field || type == CatalogueType::Generator
                || type == CatalogueType::Collation || type == CatalogueType::CharacterSet;
        };
        for (const Dependency& d : m_schema.dependencies) {
            QString key;
            QString table;
            if (d.dependentType == CatalogueType::ComputedField) {
                const auto it = computedBySource.constFind(d.dependent);
                if (it == computedBySource.cend())
                    continue;
                key = ColumnKey(it->first, it->second);
                table = it->first;
            } else if (d.dependentType == CatalogueType::ExpressionIndex) {
                const auto it = expressionIndexes.constFind(d.dependent);
                if (it == expressionIndexes.cend())
                    continue;
                key = GraphKey(ObjectKind::Index, d.dependent);
                table = *it;
            } else {
                continue;
            }
            // A dependency on the object's own table only records the column it reads, and only
            // when a field is named. Any other dependency defers the object unless its kind is
            // already available.
            if ((d.dependedOnType == CatalogueType::Relation || d.dependedOnType == CatalogueType::View) && d.dependedOn == table) {
                if (!d.field.isEmpty())
                    ownColumns[key].insert(ColumnKey(table, d.field));
            } else if (!available(d.dependedOnType)) {
                m_deferred.insert(key);
            }
        }
        // Repeats until nothing changes, so chains resolve whatever the hash order. If computed A
        // reads computed B, and B reads deferred C, then B and A are both deferred, possibly on
        // separate passes.
        for (bool changed = true; changed;) {
            changed = false;
            for (auto it = ownColumns.cbegin(); it != ownColumns.cend(); ++it) {
                if (m_deferred.contains(it.key()))
                    continue;
                for (const QString& column : it.value())
                    if (m_deferred.contains(column)) {
                        m_deferred.insert(it.key());
                        changed = true;
                        break;
                    }
            }
        }
    }

    // Deferred columns are left out of CREATE TABLE, and deferred indexes are skipped. Foreign
    // keys follow once every table exists, so the order of tables does not matter.
    void tables()
    {
        for (const Table& t : m_schema.tables) {
            QStringList leftOut;
            for (const Column& c : t.columns)
                if (m_deferred.contains(ColumnKey(t.name, c.name)))
                    leftOut << c.name;
            plain(CreateTableStatement(m_schema, t, leftOut).join(QLatin1Char('\n')));
            for (const Index& i : t.indexes)
                if (i.constraint.isEmpty() && !m_deferred.contains(GraphKey(ObjectKind::Index, i.name)))
                    for (const QString& s : IndexStatements(t, i))
                        plain(s);
        }
        for (const Table& t : m_schema.tables)
            for (const Constraint& c : t.constraints)
                if (c.type == ConstraintType::ForeignKey)
                    plain(ConstraintStatement(t, c));
    }

    // Views, routines, packages, checks and deferred columns and indexes, in dependency order.
    void dependents()
    {
        // Collects views, standalone non-legacy routines, packages with their bodies, check
        // constraints and every deferred column or index. Nothing already exists, and placeColumns
        // is true, so columns added later are moved back to their place.
        QSet<QString> keys;
        for (const View& v : m_schema.views)
            keys.insert(GraphKey(ObjectKind::View, v.name));
        for (const Routine& r : m_schema.routines)
            if (!r.legacy && r.package.isEmpty())
                keys.insert(r.key());
        for (const Package& p : m_schema.packages) {
            keys.insert(GraphKey(ObjectKind::Package, p.name));
            if (!p.body.isEmpty())
                keys.insert(GraphKey(ObjectKind::PackageBody, p.name));
        }
        for (const Table& t : m_schema.tables)
            for (const Constraint& c : t.constraints)
                if (c.type == ConstraintType::Check)
                    keys.insert(ConstraintKey(t.name, c.name));
        keys.unite(m_deferred);
        m_out << DependentStatements(m_schema, SchemaGraph(m_schema), keys, {}, true);
    }

    // Comments come after every object they can name has been created. Comments on database
    // triggers wait until those triggers exist.
    void comments()
    {
        for (const Table& t : m_schema.tables)
            for (const QString& s : CommentStatements(t))
                plain(s);
        for (const QString& s : OtherCommentStatements(m_schema))
            plain(s);
        for (const Trigger& t : m_schema.triggers)
            if (!t.relation.isEmpty())
                for (const QString& s : TriggerCommentStatements(t))
                    plain(s);
    }

    const Schema& m_schema;
    const WholeScriptOptions m_options;
    QList<ScriptStatement> m_out;
    QSet<QString> m_deferred; // "C:T.C" and "I:NAME" that wait for other objects
};

} // namespace

// Builds one writer closure per key, then emits them in the graph's component order. The closures
// capture locals and schema elements by reference, which holds because they are called only inside
// this function.
QList<ScriptStatement> DependentStatements(const Schema& schema, const DependencyGraph& graph, const QSet<QString>& keys,
                                           const QSet<QString>& existing, bool placeColumns)
{
    QList<ScriptStatement> out;
    auto plain = [&](const QString& text) { out << ScriptStatement{text, false}; };
    auto psql = [&](const QString& text) { out << ScriptStatement{text, true}; };
    QHash<QString, std::function<void(RoutineForm)>> writers;
    // Only what is asked for: a migration makes a few objects of a large schema.
    auto wanted = [&keys](const QString& key) { return keys.contains(key); };
    for (const View& v : schema.views)
        if (wanted(GraphKey(ObjectKind::View, v.name)))
            writers.insert(GraphKey(ObjectKind::View, v.name), [&plain, &v](RoutineForm) { plain(ViewStatement(v)); });
    for (const Routine& r : schema.routines)
        if (!r.legacy && r.package.isEmpty() && wanted(r.key()))
            writers.insert(r.key(), [&psql, &schema, &r](RoutineForm form) { psql(RoutineStatement(schema, r, form)); });
    // Package writers are added whatever the keys. The filter on keys below keeps out those not
    // asked for.
    for (const Package& p : schema.packages) {
        writers.insert(GraphKey(ObjectKind::Package, p.name), [&psql, &p](RoutineForm) { psql(PackageHeaderStatement(p)); });
        if (!p.body.isEmpty())
            writers.insert(GraphKey(ObjectKind::PackageBody, p.name), [&psql, &p](RoutineForm) { psql(PackageBodyStatement(p)); });
    }
    for (const Table& t : schema.tables) {
        for (const Column& c : t.columns) {
            if (c.computed.isEmpty() || !wanted(ColumnKey(t.name, c.name)))
                continue;
            writers.insert(ColumnKey(t.name, c.name), [&plain, &schema, &t, &c, placeColumns](RoutineForm) {
                plain(AddColumnText(t.name, ColumnDefinition(schema, c)));
                if (!placeColumns)
                    return;
                // The position is the column's 1-based place in its table: the third column gets
                // 3. If the column is not in the list, the position comes out as size + 1.
                qsizetype position = 1;
                while (position <= t.columns.size() && t.columns[position - 1].name != c.name)
                    ++position;
                plain(ColumnPositionText(t.name, c.name, position));
            });
        }
        for (const Index& i : t.indexes)
            if (i.constraint.isEmpty() && wanted(IndexKey(i.name)))
                writers.insert(IndexKey(i.name), [&plain, &t, &i](RoutineForm) {
                    for (const QString& s : IndexStatements(t, i))
                        plain(s);
                });
        for (const Constraint& c : t.constraints)
            if (wanted(ConstraintKey(t.name, c.name)))
                writers.insert(ConstraintKey(t.name, c.name), [&plain, &t, &c](RoutineForm) { plain(ConstraintStatement(t, c)); });
    }
    auto isRoutine = [](const QString& key) { return IsGraphKeyOf(key, ObjectKind::Procedure) || IsGraphKeyOf(key, ObjectKind::Function); };
    // The objects asked for and the edges between them: what they need besides is
    // there already, so the order and the circles among them are those of the whole.
    DependencyGraph sub;
    const DependencyGraph* ordered = &graph;
    // When fewer keys are asked for than the graph holds, a subgraph of just those keys and the
    // edges among them is ordered. Otherwise the whole graph is used as it is.
    if (keys.size() < graph.keys().size()) {
        for (const QString& key : graph.keys()) {
            if (!keys.contains(key))
                continue;
            sub.addNode(key);
            for (const QString& to : graph.dependenciesOf(key))
                if (keys.contains(to))
                    sub.addEdge(key, to);
        }
        ordered = &sub;
    }
    // Each component is cut down to the keys asked for that also have a writer. Components left
    // empty are skipped.
    for (const QStringList& whole : ordered->orderedComponents()) {
        QStringList component;
        for (const QString& key : whole)
            if (keys.contains(key) && writers.contains(key))
                component << key;
        if (component.isEmpty())
            continue;
        // A routine that calls itself is made in one go: Firebird knows its own name.
        if (component.size() == 1 || whole.size() == 1) {
            for (const QString& key : component)
                writers.value(key)(isRoutine(key) && existing.contains(key) ? RoutineForm::Alter : RoutineForm::Create);
            continue;
        }
        // Objects that need each other: the routines among them first with their
        // signatures only, then everything in order, the routines' full bodies last.
        QSet<QString> standIns;
        for (const QString& key : component)
            if (isRoutine(key)) {
                standIns.insert(key);
                if (!existing.contains(key))
                    writers.value(key)(RoutineForm::StandIn);
            }
        for (const QString& key : ordered->order(component, standIns))
            writers.value(key)(standIns.contains(key) ? RoutineForm::Alter : RoutineForm::Create);
    }
    return out;
}

QList<ScriptStatement> WholeSchemaStatements(const Schema& schema, const WholeScriptOptions& options)
{
    return WholeScript(schema, options).build();
}

QStringList WholeSchemaScript(const Schema& schema, const WholeScriptOptions& options)
{
    return RenderScript(WholeSchemaStatements(schema, options));
}

// Domains come first, only those the tables use. Each table follows with its own indexes and
// comments. Foreign keys come after all tables, and check constraints come last.
QStringList ExtractScript(const Schema& schema)
{
    QStringList out;
    QStringList names;
    for (const Table& t : schema.tables)
        names << t.name;
    // The domains come from schema.domainsUsedBy, given the names of every table in the schema.
    for (const QString& domain : schema.domainsUsedBy(names))
        out << DomainStatements(schema, schema.domains.value(domain));
    for (const Table& t : schema.tables) {
        out << CreateTableStatement(schema, t);
        for (const Index& i : t.indexes)
            if (i.constraint.isEmpty())
                out << IndexStatements(t, i);
        out << CommentStatements(t);
    }
    for (const Table& t : schema.tables) {
        for (const Constraint& c : t.constraints) {
            if (c.type != ConstraintType::ForeignKey)
                continue;
            // A reference to a table left out of the script would not run in an empty database.
            if (schema.table(c.refTable))
                out << ConstraintStatement(t, c);
            else
                out << QStringLiteral("/* %1 of %2 refers to %3, which is not in this script */")
                           .arg(QuoteName(c.name), QuoteName(t.name), QuoteName(c.refTable));
        }
    }
    for (const Table& t : schema.tables)
        out << ConstraintsOfType(t, ConstraintType::Check);
    return out;
}

} // namespace ddl
