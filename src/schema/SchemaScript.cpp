#include "SchemaScript.h"

#include "DdlWriter.h"
#include "DependencyGraph.h"
#include "platform/fb/SqlNames.h"

#include <QHash>
#include <QSet>
#include <functional>

namespace ddl {

using fb::QuoteName;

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
        if (s.psql && !inTerm) {
            out << QStringLiteral("SET TERM %1 ;").arg(term);
            inTerm = true;
        } else if (!s.psql && inTerm) {
            out << QStringLiteral("SET TERM ; %1").arg(term);
            inTerm = false;
        }
        if (s.psql)
            out << s.text + term << QString();
        else
            out << s.text;
    }
    if (inTerm)
        out << QStringLiteral("SET TERM ; %1").arg(term);
    return out;
}

namespace {

// The whole-database script, built phase by phase.
class WholeScript {
public:
    WholeScript(const Schema& schema, const WholeScriptOptions& options) : m_schema(schema), m_options(options) {}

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
        if (m_options.sequenceValues)
            for (const Table& t : m_schema.tables)
                for (const Column& c : t.columns)
                    if (c.identity && c.hasCurrentValue)
                        plain(IdentityValueStatement(t, c));
        for (const Trigger& t : m_schema.triggers)
            if (!t.relation.isEmpty())
                psql(TriggerStatement(t));
        comments();
        QList<const Privilege*> early;
        QList<const Privilege*> late;
        QSet<QString> lateTriggers;
        for (const Trigger& t : m_schema.triggers)
            if (t.relation.isEmpty())
                lateTriggers.insert(t.name);
        for (const Privilege& p : m_schema.privileges)
            (p.userType == 2 && lateTriggers.contains(p.user) ? late : early) << &p;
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

    static QString columnKey(const QString& table, const QString& column)
    {
        return QStringLiteral("C:") + table + QLatin1Char('.') + column;
    }

    // Computed columns and expression indexes that use more than their own table's
    // columns wait until what they use exists.
    void findDeferred()
    {
        QHash<QString, QPair<QString, QString>> computedBySource; // field source -> (table, column)
        for (const Table& t : m_schema.tables)
            for (const Column& c : t.columns)
                if (!c.computed.isEmpty())
                    computedBySource.insert(c.source, {t.name, c.name});
        QHash<QString, QString> expressionIndexes; // index -> table
        for (const Table& t : m_schema.tables)
            for (const Index& i : t.indexes)
                if (!i.expression.isEmpty() && i.constraint.isEmpty())
                    expressionIndexes.insert(i.name, t.name);
        // What each of them reads of its own table, to defer it when that is deferred.
        QHash<QString, QSet<QString>> ownColumns;
        auto available = [](int type) { return type == 7 || type == 9 || type == 14 || type == 17 || type == 11; };
        for (const Dependency& d : m_schema.dependencies) {
            QString key;
            QString table;
            if (d.dependentType == 3) {
                const auto it = computedBySource.constFind(d.dependent);
                if (it == computedBySource.cend())
                    continue;
                key = columnKey(it->first, it->second);
                table = it->first;
            } else if (d.dependentType == 6) {
                const auto it = expressionIndexes.constFind(d.dependent);
                if (it == expressionIndexes.cend())
                    continue;
                key = QStringLiteral("I:") + d.dependent;
                table = *it;
            } else {
                continue;
            }
            if ((d.dependedOnType == 0 || d.dependedOnType == 1) && d.dependedOn == table) {
                if (!d.field.isEmpty())
                    ownColumns[key].insert(columnKey(table, d.field));
            } else if (!available(d.dependedOnType)) {
                m_deferred.insert(key);
            }
        }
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

    void tables()
    {
        for (const Table& t : m_schema.tables) {
            QStringList leftOut;
            for (const Column& c : t.columns)
                if (m_deferred.contains(columnKey(t.name, c.name)))
                    leftOut << c.name;
            plain(CreateTableStatement(m_schema, t, leftOut).join(QLatin1Char('\n')));
            for (const Index& i : t.indexes)
                if (i.constraint.isEmpty() && !m_deferred.contains(QStringLiteral("I:") + i.name))
                    for (const QString& s : IndexStatements(t, i))
                        plain(s);
        }
        for (const Table& t : m_schema.tables)
            for (const Constraint& c : t.constraints)
                if (c.type == QLatin1String("FOREIGN KEY"))
                    plain(ConstraintStatement(t, c));
    }

    // The key of the graph node a dependency row's dependent is, or nothing when it is
    // not one of the graph's objects.
    QString dependentKey(const Dependency& d) const
    {
        switch (d.dependentType) {
        case 0:
        case 1: return m_schema.view(d.dependent) ? QStringLiteral("V:") + d.dependent : QString();
        case 5: return QStringLiteral("P:") + d.dependent;
        case 15: return QStringLiteral("F:") + d.dependent;
        case 18: return QStringLiteral("H:") + d.dependent;
        case 19: return QStringLiteral("B:") + d.dependent;
        case 2: return m_checkKeys.value(d.dependent);
        case 3: return m_computedKeys.value(d.dependent);
        case 6: return QStringLiteral("I:") + d.dependent;
        default: return QString();
        }
    }

    QString dependedOnKey(const Dependency& d) const
    {
        switch (d.dependedOnType) {
        case 0:
        case 1:
            if (m_schema.view(d.dependedOn))
                return QStringLiteral("V:") + d.dependedOn;
            if (!d.field.isEmpty())
                return columnKey(d.dependedOn, d.field);
            return QString();
        case 5:
            return d.package.isEmpty() ? QStringLiteral("P:") + d.dependedOn : QStringLiteral("H:") + d.package;
        case 15:
            return d.package.isEmpty() ? QStringLiteral("F:") + d.dependedOn : QStringLiteral("H:") + d.package;
        case 18:
        case 19: return QStringLiteral("H:") + d.dependedOn;
        case 6: return QStringLiteral("I:") + d.dependedOn;
        default: return QString();
        }
    }

    // Views, routines, packages, checks and deferred columns and indexes, in dependency order.
    void dependents()
    {
        DependencyGraph graph;
        QHash<QString, std::function<void(RoutineForm)>> writers;
        for (const View& v : m_schema.views) {
            const QString key = QStringLiteral("V:") + v.name;
            graph.addNode(key);
            writers.insert(key, [this, &v](RoutineForm) { plain(ViewStatement(v)); });
        }
        for (const Routine& r : m_schema.routines) {
            if (r.legacy || !r.package.isEmpty())
                continue;
            graph.addNode(r.key());
            writers.insert(r.key(), [this, &r](RoutineForm form) { psql(RoutineStatement(m_schema, r, form)); });
        }
        for (const Package& p : m_schema.packages) {
            const QString header = QStringLiteral("H:") + p.name;
            graph.addNode(header);
            writers.insert(header, [this, &p](RoutineForm) { psql(PackageHeaderStatement(p)); });
            if (p.body.isEmpty())
                continue;
            const QString body = QStringLiteral("B:") + p.name;
            graph.addEdge(body, header);
            writers.insert(body, [this, &p](RoutineForm) { psql(PackageBodyStatement(p)); });
        }
        for (const Table& t : m_schema.tables) {
            for (const Column& c : t.columns) {
                const QString key = columnKey(t.name, c.name);
                if (!m_deferred.contains(key))
                    continue;
                m_computedKeys.insert(c.source, key);
                graph.addNode(key);
                writers.insert(key, [this, &t, &c](RoutineForm) {
                    plain(QStringLiteral("ALTER TABLE %1 ADD %2;").arg(QuoteName(t.name), ColumnDefinition(m_schema, c)));
                    qsizetype position = 1;
                    while (position <= t.columns.size() && t.columns[position - 1].name != c.name)
                        ++position;
                    plain(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 POSITION %3;")
                              .arg(QuoteName(t.name), QuoteName(c.name))
                              .arg(position));
                });
            }
            for (const Index& i : t.indexes) {
                const QString key = QStringLiteral("I:") + i.name;
                if (!m_deferred.contains(key))
                    continue;
                graph.addNode(key);
                writers.insert(key, [this, &t, &i](RoutineForm) {
                    for (const QString& s : IndexStatements(t, i))
                        plain(s);
                });
            }
            for (const Constraint& c : t.constraints) {
                if (c.type != QLatin1String("CHECK"))
                    continue;
                const QString key = QStringLiteral("K:") + t.name + QLatin1Char('.') + c.name;
                m_checkKeys.insert(c.checkTrigger, key);
                graph.addNode(key);
                writers.insert(key, [this, &t, &c](RoutineForm) { plain(ConstraintStatement(t, c)); });
            }
        }
        for (const Dependency& d : m_schema.dependencies) {
            const QString from = dependentKey(d);
            const QString to = dependedOnKey(d);
            if (from.isEmpty() || to.isEmpty() || !graph.hasNode(from) || !graph.hasNode(to))
                continue;
            graph.addEdge(from, to);
        }
        for (const QStringList& component : graph.orderedComponents()) {
            // A routine that calls itself is made in one go: Firebird knows its own name.
            if (component.size() == 1) {
                writers.value(component.first())(RoutineForm::Create);
                continue;
            }
            // Objects that need each other: the routines among them first with their
            // signatures only, then everything in order, the routines' full bodies last.
            QSet<QString> standIns;
            for (const QString& key : component)
                if (key.startsWith(QLatin1String("P:")) || key.startsWith(QLatin1String("F:"))) {
                    standIns.insert(key);
                    writers.value(key)(RoutineForm::StandIn);
                }
            for (const QString& key : graph.order(component, standIns))
                writers.value(key)(standIns.contains(key) ? RoutineForm::Alter : RoutineForm::Create);
        }
    }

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
    QSet<QString> m_deferred;               // "C:T.C" and "I:NAME" that wait for other objects
    QHash<QString, QString> m_computedKeys; // field source -> "C:T.C" of a deferred column
    QHash<QString, QString> m_checkKeys;    // check trigger -> "K:T.NAME"
};

QStringList ConstraintsOfType(const Table& t, const char* type)
{
    QStringList out;
    for (const Constraint& c : t.constraints)
        if (c.type == QLatin1String(type))
            out << ConstraintStatement(t, c);
    return out;
}

} // namespace

QList<ScriptStatement> WholeSchemaStatements(const Schema& schema, const WholeScriptOptions& options)
{
    return WholeScript(schema, options).build();
}

QStringList WholeSchemaScript(const Schema& schema, const WholeScriptOptions& options)
{
    return RenderScript(WholeSchemaStatements(schema, options));
}

QStringList ExtractScript(const Schema& schema)
{
    QStringList out;
    QStringList names;
    for (const Table& t : schema.tables)
        names << t.name;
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
            if (c.type != QLatin1String("FOREIGN KEY"))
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
        out << ConstraintsOfType(t, "CHECK");
    return out;
}

} // namespace ddl
