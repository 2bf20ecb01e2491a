/*
 * Builds a static HTML data dictionary as a list of named files (pages, stylesheet, script, SVG
 * pictures, search index). SiteWriter's constructor indexes the schema once. It maps every graph
 * key to the object whose page shows it, and it groups incoming foreign keys, triggers per
 * relation (sorted by position), privileges per object and the table columns that use each domain.
 * build then writes one page per table, view, standalone routine, package and trigger, one list
 * page per object group, a page and an SVG per diagram, and the checks page. The index page and
 * search index come last. The checks page must come before the index page, because it sets the
 * finding count the index shows. The maps hold pointers into the schema's lists, so the schema
 * must outlive the writer.
 */
#include "DataDictionary.h"
#include "DictionaryHtml.h"
#include "DictionaryIndex.h"

#include "DdlWriter.h"
#include "Impact.h"
#include "SchemaGraph.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QtMath>
#include <algorithm>
#include <functional>

namespace ddl {

namespace {

using namespace html;

// Keeps references to the schema, diagrams and options rather than copies. A writer lives only for
// one DictionarySite call, and build is meant to run once.
class SiteWriter {
public:
    // m_impact is built from the schema in the initializer list. The remaining maps are filled in
    // the body from the same schema.
    SiteWriter(const Schema& schema, const QList<DiagramPicture>& diagrams, const DictionaryOptions& options)
        : m_schema(schema), m_diagrams(diagrams), m_options(options), m_impact(schema)
    {
        m_graph = SchemaGraph(schema);
        // The reverse edges map each key to the keys of the objects that use it; inlineUsers reads
        // them for the sequences and exceptions pages.
        m_dependents = m_graph.reverseEdges();
        for (const Table& t : schema.tables) {
            // Columns, constraints and indexes carry their table as owner, so refsOf can fold them
            // into the table.
            m_keyRef.insert(TableKey(t.name), {ObjectKind::Table, t.name, {}});
            for (const Column& c : t.columns)
                m_keyRef.insert(ColumnKey(t.name, c.name), {ObjectKind::Column, c.name, t.name});
            for (const Constraint& c : t.constraints) {
                m_keyRef.insert(ConstraintKey(t.name, c.name), {ObjectKind::Constraint, c.name, t.name});
                // Keyed by the referenced table's name. The pointers point into schema.tables,
                // which stays alive and unchanged for the writer's lifetime.
                if (c.type == ConstraintType::ForeignKey)
                    m_referencesIn[c.refTable] << qMakePair(&t, &c);
            }
            for (const Index& i : t.indexes)
                m_keyRef.insert(IndexKey(i.name), {ObjectKind::Index, i.name, t.name});
        }
        for (const View& v : schema.views)
            m_keyRef.insert(GraphKey(ObjectKind::View, v.name), {ObjectKind::View, v.name, {}});
        for (const Routine& r : schema.routines)
            if (r.package.isEmpty())
                m_keyRef.insert(r.key(), {KindOf(r), r.name, {}});
        for (const Package& p : schema.packages) {
            // The package header and the body both lead to the one package page.
            m_keyRef.insert(GraphKey(ObjectKind::Package, p.name), {ObjectKind::Package, p.name, {}});
            m_keyRef.insert(GraphKey(ObjectKind::PackageBody, p.name), {ObjectKind::Package, p.name, {}});
        }
        for (const Trigger& t : schema.triggers) {
            m_keyRef.insert(TriggerKey(t.name), {ObjectKind::Trigger, t.name, {}});
            // Triggers without a relation (database and DDL triggers) appear only on their own
            // pages.
            if (!t.relation.isEmpty())
                m_triggersOf[t.relation] << &t;
        }
        // stable_sort keeps the schema's order among triggers that share a position.
        for (auto it = m_triggersOf.begin(); it != m_triggersOf.end(); ++it)
            std::stable_sort(it->begin(), it->end(), [](const Trigger* a, const Trigger* b) {
                return a->position < b->position;
            });
        for (const Domain& d : schema.domains)
            m_keyRef.insert(GraphKey(ObjectKind::Domain, d.name), {ObjectKind::Domain, d.name, {}});
        for (const Sequence& s : schema.sequences)
            m_keyRef.insert(GraphKey(ObjectKind::Sequence, s.name), {ObjectKind::Sequence, s.name, {}});
        for (const DbException& e : schema.exceptions)
            m_keyRef.insert(GraphKey(ObjectKind::Exception, e.name), {ObjectKind::Exception, e.name, {}});
        for (const Role& r : schema.roles)
            m_keyRef.insert(GraphKey(ObjectKind::Role, r.name), {ObjectKind::Role, r.name, {}});
        for (const Privilege& p : schema.privileges)
            m_privilegesOn[p.object] << &p;
        // Only table columns that use a user domain are gathered, so the domains page counts no
        // view columns or parameters.
        for (const Table& t : schema.tables)
            for (const Column& c : t.columns)
                if (c.userDomain)
                    m_domainUsers[c.source] << ObjectRef{ObjectKind::Column, c.name, t.name};
    }

    // Pages are appended in a fixed order. checksPage must run before IndexPage, which reads
    // m_findingCount.
    QList<DictionaryFile> build()
    {
        m_files << DictionaryFile{QStringLiteral("style.css"), StyleSheet()};
        m_files << DictionaryFile{QStringLiteral("search.js"), SearchScript()};
        for (const Table& t : m_schema.tables)
            tablePage(t);
        for (const View& v : m_schema.views)
            viewPage(v);
        for (const Routine& r : m_schema.routines)
            if (r.package.isEmpty())
                routinePage(r);
        for (const Package& p : m_schema.packages)
            packagePage(p);
        for (const Trigger& t : m_schema.triggers)
            triggerPage(t);
        domainsPage();
        sequencesPage();
        exceptionsPage();
        rolesPage();
        for (const DiagramPicture& d : m_diagrams)
            diagramPage(d);
        checksPage();
        m_files << IndexPage(m_schema, m_diagrams, m_options, m_findingCount);
        m_files << SearchIndex(m_schema);
        // Moving out leaves m_files empty, so a second build would start from an empty list.
        return std::move(m_files);
    }

private:
    // Page gets the body and whether any diagram exists, so every page is built with the same
    // options.
    void add(const QString& name, const QString& title, const QString& kind, const QString& body)
    {
        m_files << Page(name, title, kind, body, m_options, !m_diagrams.isEmpty());
    }

    // The objects behind graph keys, each once, by kind and name; `skip` leaves out the
    // object's own parts.
    QList<ObjectRef> refsOf(const QStringList& keys, const std::function<bool(const ObjectRef&)>& skip) const
    {
        // Keys with no entry in m_keyRef are skipped. For example, keys for ORDERS.ID and a
        // constraint of ORDERS both become the one Table ORDERS entry. Duplicates are removed by a
        // linear contains check. The result is sorted by kind, in enum order, and then by name.
        QList<ObjectRef> refs;
        for (const QString& key : keys) {
            const auto it = m_keyRef.constFind(key);
            if (it == m_keyRef.cend())
                continue;
            ObjectRef ref = *it;
            // A column, constraint or index stands for its table here.
            if (ref.kind == ObjectKind::Column || ref.kind == ObjectKind::Constraint || ref.kind == ObjectKind::Index)
                ref = {ObjectKind::Table, ref.owner, {}};
            // An empty std::function is allowed and skips nothing; inlineUsers passes one.
            if (skip && skip(ref))
                continue;
            if (!refs.contains(ref))
                refs << ref;
        }
        std::sort(refs.begin(), refs.end(), [](const ObjectRef& a, const ObjectRef& b) {
            return a.kind != b.kind ? a.kind < b.kind : a.name < b.name;
        });
        return refs;
    }

    // The page and the label of an object the impact index names.
    ObjectRef impactRef(const ImpactNode& n) const
    {
        // The impact index names columns and constraints as OWNER.NAME, split at the first dot:
        // "ORDERS.ID" gives owner ORDERS and name ID. A view's column links to the view page as a
        // whole.
        if (n.kind == ObjectKind::Column || n.kind == ObjectKind::Constraint) {
            const qsizetype dot = n.name.indexOf(QLatin1Char('.'));
            const QString owner = n.name.left(dot);
            if (m_schema.view(owner))
                return {ObjectKind::View, owner, {}};
            return {n.kind, n.name.mid(dot + 1), owner};
        }
        // Index names are searched across all tables. An index not found falls through with no
        // owner.
        if (n.kind == ObjectKind::Index) {
            for (const Table& t : m_schema.tables)
                for (const Index& i : t.indexes)
                    if (i.name == n.name)
                        return {ObjectKind::Index, n.name, t.name};
        }
        if (n.kind == ObjectKind::PackageBody)
            return {ObjectKind::Package, n.name, {}};
        return {n.kind, n.name, {}};
    }

    QString impactList(const QList<ImpactNode>& nodes) const
    {
        // An empty list still prints a paragraph, so the Uses and Used by headings are never left
        // bare.
        if (nodes.isEmpty())
            return QStringLiteral("<p class=\"none\">Nothing.</p>\n");
        QString s = QStringLiteral("<ul class=\"links\">\n");
        for (const ImpactNode& n : nodes) {
            // Collations have no page of their own.
            const QString label = ShownName(n.kind, n.name);
            const QString shown = n.kind == ObjectKind::Collation ? Esc(label) : Link(impactRef(n), label);
            s += QStringLiteral("<li>%1 %2%3</li>\n")
                     .arg(Tag(QString(), ObjectKindName(n.kind)), shown,
                          n.how.isEmpty() ? QString() : QStringLiteral(" <span class=\"none\">%1</span>").arg(Esc(n.how)));
        }
        return s + QStringLiteral("</ul>\n");
    }

    // What the objects of `keys` use and what uses them, one level, with how; one
    // object's keys (a package's header and body) are not listed for each other.
    QString dependencySections(const QStringList& keys) const
    {
        // Neighbours that are themselves among keys are left out. So a package's header and body
        // do not list each other, while their other neighbours are merged into one list.
        QList<ImpactNode> uses, usedBy;
        const auto gather = [&](QList<ImpactNode>& into, ImpactDirection direction) {
            for (const QString& key : keys)
                for (const ImpactNode& n : m_impact.direct(key, direction))
                    if (!keys.contains(n.key))
                        into << n;
        };
        gather(uses, ImpactDirection::Uses);
        gather(usedBy, ImpactDirection::UsedBy);
        return QStringLiteral("<h2 id=\"uses\">Uses</h2>\n") + impactList(uses)
             + QStringLiteral("<h2 id=\"used-by\">Used by</h2>\n") + impactList(usedBy);
    }

    // For a domain column, the domain's link comes first and the type it resolves to follows in a
    // muted span.
    QString columnType(const Column& c) const
    {
        const QString type = Esc(TypeText(m_schema, c.type));
        if (c.userDomain)
            return QStringLiteral("%1 <span class=\"none\">%2</span>")
                .arg(Link({ObjectKind::Domain, c.source, {}}), type);
        return type;
    }

    QString columnLinks(const QString& table, const QStringList& columns) const
    {
        QStringList parts;
        for (const QString& c : columns)
            parts << Link({ObjectKind::Column, c, table});
        return parts.join(QStringLiteral(", "));
    }

    // Returns an empty string when the object has no privileges, which leaves out the whole Grants
    // section.
    QString grantsOn(const QString& object) const
    {
        const QList<const Privilege*> privileges = m_privilegesOn.value(object);
        if (privileges.isEmpty())
            return QString();
        return QStringLiteral("<h2 id=\"grants\">Grants</h2>\n")
             + Code(GrantStatements(m_schema, privileges).join(QLatin1Char('\n')));
    }

    // The body is reserved up front because a table page gathers many sections. The sections are
    // appended in the order of the navigation bar's anchors.
    void tablePage(const Table& t)
    {
        QString b;
        b.reserve(16384);
        b += Comment(t.description);
        const RelationType type = t.relationType;
        // An external table names its file. A global temporary table states whether rows are kept
        // until the connection ends or deleted at commit.
        if (type == RelationType::External)
            b += QStringLiteral("<p>External table, file <code>%1</code>.</p>\n").arg(Esc(t.externalFile));
        else if (IsGlobalTemporary(type))
            b += QStringLiteral("<p>Global temporary table (%1).</p>\n")
                     .arg(type == RelationType::GlobalTemporaryPreserve ? QStringLiteral("rows kept until the connection ends")
                                                                         : QStringLiteral("rows deleted at commit"));
        b += QStringLiteral("<nav class=\"kinds\"><a href=\"#columns\">Columns</a><a href=\"#keys\">Keys</a>"
                            "<a href=\"#foreign-keys\">Foreign keys</a><a href=\"#references-in\">References in</a>"
                            "<a href=\"#checks\">Checks</a><a href=\"#indexes\">Indexes</a><a href=\"#triggers\">Triggers</a>"
                            "<a href=\"#uses\">Uses</a><a href=\"#used-by\">Used by</a><a href=\"#ddl\">DDL</a></nav>\n");
        b += columnsSection(t);
        b += constraintSections(t);
        b += indexesSection(t);
        b += QStringLiteral("<h2 id=\"triggers\">Triggers</h2>\n");
        b += triggerTable(m_triggersOf.value(t.name));
        b += dependencySections({TableKey(t.name)});
        b += grantsOn(t.name);
        b += QStringLiteral("<h2 id=\"ddl\">DDL</h2>\n") + Code(TableScript(m_schema, t).join(QLatin1Char('\n')));
        add(PageName(ObjectKind::Table, t.name), t.name, QStringLiteral("Table"), b);
    }

    QString columnsSection(const Table& t) const
    {
        // A column can be in several sets and then gets several tags, e.g. a key column that is
        // also a foreign key gets both PK and FK.
        QSet<QString> primary, foreign, unique;
        for (const Constraint& c : t.constraints) {
            QSet<QString>* set = c.type == ConstraintType::PrimaryKey ? &primary
                               : c.type == ConstraintType::ForeignKey ? &foreign
                               : c.type == ConstraintType::Unique      ? &unique
                                                                        : nullptr;
            if (set)
                for (const QString& col : c.columns)
                    set->insert(col);
        }
        QString b;
        b += QStringLiteral("<h2 id=\"columns\">Columns</h2>\n<table>\n<thead><tr><th>Column</th><th>Type or domain</th>"
                            "<th>Default</th><th>Null</th><th>Computed by</th><th>Comment</th></tr></thead>\n<tbody>\n");
        for (const Column& c : t.columns) {
            QString tags;
            if (primary.contains(c.name))
                tags += Tag(QStringLiteral("pk"), QStringLiteral("PK"));
            if (foreign.contains(c.name))
                tags += Tag(QStringLiteral("fk"), QStringLiteral("FK"));
            if (unique.contains(c.name))
                tags += Tag(QStringLiteral("uq"), QStringLiteral("UQ"));
            // The column's own default and NOT NULL take precedence over the domain's. A column
            // over a domain with default 0 and no default of its own shows 0, and NOT NULL on
            // either side marks the column.
            const QString def = DefaultValue(c.columnDefault.isEmpty() ? c.sourceDefault : c.columnDefault);
            const bool notNull = c.columnNotNull || c.sourceNotNull;
            QString type = columnType(c);
            if (c.identity)
                type += QStringLiteral(" <span class=\"tag\">IDENTITY</span>");
            // Each row's id comes from Anchor with prefix "c-", so that links to a column land on
            // its row.
            b += QStringLiteral("<tr id=\"%1\"><td class=\"name\">%2 %3</td><td>%4</td><td><code>%5</code></td>"
                                "<td>%6</td><td><code>%7</code></td><td class=\"comment\">%8</td></tr>\n")
                     .arg(Anchor(QStringLiteral("c-"), c.name), Esc(c.name), tags, type, Esc(def),
                          notNull ? Tag(QStringLiteral("nn"), QStringLiteral("NOT NULL")) : QString(),
                          Esc(c.computed), Esc(c.description.trimmed()));
        }
        b += QStringLiteral("</tbody>\n</table>\n");

        return b;
    }

    QString constraintSections(const Table& t) const
    {
        // One pass over the constraints fills three row buffers. Each buffer is then wrapped in a
        // table, or replaced by "None." when empty.
        QString b, keys, foreignKeys, checks;
        for (const Constraint& c : t.constraints) {
            const QString id = Anchor(QStringLiteral("k-"), c.name);
            // The index cell stays blank when the index has no name or shares the constraint's
            // name.
            if (c.type == ConstraintType::PrimaryKey || c.type == ConstraintType::Unique) {
                keys += QStringLiteral("<tr id=\"%1\"><td class=\"name\">%2</td><td>%3</td><td>%4</td><td>%5</td></tr>\n")
                            .arg(id, Esc(c.name),
                                 Tag(c.type == ConstraintType::Unique ? QStringLiteral("uq") : QStringLiteral("pk"),
                                     ConstraintTypeText(c.type)),
                                 columnLinks(t.name, c.columns),
                                 c.index.isEmpty() || c.index == c.name ? QString() : Esc(c.index));
            } else if (c.type == ConstraintType::ForeignKey) {
                // The referenced table and its columns are linked only when the schema holds that
                // table; otherwise they are shown as escaped text.
                const bool known = m_schema.table(c.refTable) != nullptr;
                QStringList refColumns;
                for (const QString& rc : c.refColumns)
                    refColumns << (known ? Link({ObjectKind::Column, rc, c.refTable}) : Esc(rc));
                foreignKeys += QStringLiteral("<tr id=\"%1\"><td class=\"name\">%2</td><td>%3</td><td>%4 (%5)</td>"
                                              "<td>%6</td><td>%7</td></tr>\n")
                                   .arg(id, Esc(c.name), columnLinks(t.name, c.columns),
                                        known ? Link({ObjectKind::Table, c.refTable, {}}) : Esc(c.refTable),
                                        refColumns.join(QStringLiteral(", ")), Esc(c.updateRule), Esc(c.deleteRule));
            } else if (c.type == ConstraintType::Check) {
                checks += QStringLiteral("<tr id=\"%1\"><td class=\"name\">%2</td><td><code>%3</code></td></tr>\n")
                              .arg(id, Esc(c.name), Esc(c.checkSource));
            }
        }
        b += QStringLiteral("<h2 id=\"keys\">Primary and unique keys</h2>\n");
        b += keys.isEmpty() ? QStringLiteral("<p class=\"none\">None.</p>\n")
                            : QStringLiteral("<table>\n<thead><tr><th>Constraint</th><th>Kind</th><th>Columns</th>"
                                             "<th>Index</th></tr></thead>\n<tbody>\n")
                                  + keys + QStringLiteral("</tbody>\n</table>\n");
        b += QStringLiteral("<h2 id=\"foreign-keys\">Foreign keys</h2>\n");
        b += foreignKeys.isEmpty() ? QStringLiteral("<p class=\"none\">None.</p>\n")
                                   : QStringLiteral("<table>\n<thead><tr><th>Constraint</th><th>Columns</th>"
                                                    "<th>References</th><th>On update</th><th>On delete</th></tr>"
                                                    "</thead>\n<tbody>\n")
                                         + foreignKeys + QStringLiteral("</tbody>\n</table>\n");


        b += QStringLiteral("<h2 id=\"references-in\">References in</h2>\n");
        // Each entry pairs the child table with its foreign-key constraint. The row shows the
        // child's columns and the columns of this table that they reference.
        const auto incoming = m_referencesIn.value(t.name);
        if (incoming.isEmpty()) {
            b += QStringLiteral("<p class=\"none\">No foreign key refers to this table.</p>\n");
        } else {
            b += QStringLiteral("<table>\n<thead><tr><th>Table</th><th>Constraint</th><th>Columns</th>"
                                "<th>Referenced columns</th></tr></thead>\n<tbody>\n");
            for (const auto& [child, c] : incoming)
                b += QStringLiteral("<tr><td class=\"name\">%1</td><td>%2</td><td>%3</td><td>%4</td></tr>\n")
                         .arg(Link({ObjectKind::Table, child->name, {}}), Link({ObjectKind::Constraint, c->name, child->name}),
                              columnLinks(child->name, c->columns), columnLinks(t.name, c->refColumns));
            b += QStringLiteral("</tbody>\n</table>\n");
        }

        b += QStringLiteral("<h2 id=\"checks\">Checks</h2>\n");
        b += checks.isEmpty() ? QStringLiteral("<p class=\"none\">None.</p>\n")
                              : QStringLiteral("<table>\n<thead><tr><th>Constraint</th><th>Condition</th></tr></thead>\n"
                                               "<tbody>\n")
                                    + checks + QStringLiteral("</tbody>\n</table>\n");

        return b;
    }

    QString indexesSection(const Table& t) const
    {
    QString b;
        b += QStringLiteral("<h2 id=\"indexes\">Indexes</h2>\n");
        // An expression index shows its expression instead of column links. ASC or DESC is always
        // tagged, and an index that serves a constraint links to it.
        if (t.indexes.isEmpty()) {
            b += QStringLiteral("<p class=\"none\">None.</p>\n");
        } else {
            b += QStringLiteral("<table>\n<thead><tr><th>Index</th><th>On</th><th>Properties</th><th>Comment</th>"
                                "</tr></thead>\n<tbody>\n");
            for (const Index& i : t.indexes) {
                QString props;
                if (i.unique)
                    props += Tag(QStringLiteral("uq"), QStringLiteral("UNIQUE"));
                props += Tag(QString(), i.descending ? QStringLiteral("DESC") : QStringLiteral("ASC"));
                if (i.inactive)
                    props += Tag(QStringLiteral("off"), QStringLiteral("INACTIVE"));
                if (!i.constraint.isEmpty())
                    props += QStringLiteral(" for ") + Link({ObjectKind::Constraint, i.constraint, t.name});
                const QString on = i.expression.isEmpty() ? columnLinks(t.name, i.columns)
                                                          : QStringLiteral("<code>%1</code>").arg(Esc(i.expression));
                b += QStringLiteral("<tr id=\"%1\"><td class=\"name\">%2</td><td>%3</td><td>%4</td>"
                                    "<td class=\"comment\">%5</td></tr>\n")
                         .arg(Anchor(QStringLiteral("i-"), i.name), Esc(i.name), on, props, Esc(i.description.trimmed()));
            }
            b += QStringLiteral("</tbody>\n</table>\n");
        }

        return b;
    }

    // The list passed in is already sorted by position.
    QString triggerTable(const QList<const Trigger*>& triggers) const
    {
        if (triggers.isEmpty())
            return QStringLiteral("<p class=\"none\">None.</p>\n");
        QString s = QStringLiteral("<table>\n<thead><tr><th>Trigger</th><th>Fires</th><th>Position</th><th>State</th>"
                                   "<th>Comment</th></tr></thead>\n<tbody>\n");
        for (const Trigger* t : triggers)
            s += QStringLiteral("<tr><td class=\"name\">%1</td><td>%2</td><td>%3</td><td>%4</td>"
                                "<td class=\"comment\">%5</td></tr>\n")
                     .arg(Link({ObjectKind::Trigger, t->name, {}}), Esc(TriggerEventText(t->type)))
                     .arg(t->position)
                     .arg(t->inactive ? Tag(QStringLiteral("off"), QStringLiteral("INACTIVE")) : QStringLiteral("active"),
                          Esc(t->description.trimmed()));
        return s + QStringLiteral("</tbody>\n</table>\n");
    }

    // Views reuse columnType and the per-relation trigger list. Their triggers come from
    // m_triggersOf, which is keyed by relation name.
    void viewPage(const View& v)
    {
        QString b = Comment(v.description);
        b += QStringLiteral("<h2 id=\"columns\">Columns</h2>\n<table>\n<thead><tr><th>Column</th><th>Type</th>"
                            "<th>Comment</th></tr></thead>\n<tbody>\n");
        for (const Column& c : v.columns)
            b += QStringLiteral("<tr id=\"%1\"><td class=\"name\">%2</td><td>%3</td><td class=\"comment\">%4</td></tr>\n")
                     .arg(Anchor(QStringLiteral("c-"), c.name), Esc(c.name), columnType(c), Esc(c.description.trimmed()));
        b += QStringLiteral("</tbody>\n</table>\n");
        b += QStringLiteral("<h2 id=\"source\">Source</h2>\n") + Code(ViewStatement(v));
        b += QStringLiteral("<h2 id=\"triggers\">Triggers</h2>\n") + triggerTable(m_triggersOf.value(v.name));
        b += dependencySections({GraphKey(ObjectKind::View, v.name)});
        b += grantsOn(v.name);
        add(PageName(ObjectKind::View, v.name), v.name, QStringLiteral("View"), b);
    }

    // The type is chosen in this order. A TYPE OF COLUMN on a known table gets a column link. One
    // on an unknown relation is plain text. A domain gets a link, prefixed TYPE OF when typeOf is
    // set. Anything else gets the bare type text.
    QString parameterTable(const QList<Parameter>& parameters, const QString& heading, bool returnValue) const
    {
        QString s = QStringLiteral("<h3>%1</h3>\n").arg(heading);
        if (parameters.isEmpty())
            return s + QStringLiteral("<p class=\"none\">None.</p>\n");
        s += QStringLiteral("<table>\n<thead><tr><th>Name</th><th>Type or domain</th><th>Default</th><th>Null</th>"
                            "<th>Comment</th></tr></thead>\n<tbody>\n");
        for (const Parameter& p : parameters) {
            QString type;
            // TYPE OF COLUMN first: such a parameter's field source is the column's (a domain, maybe).
            if (!p.relationName.isEmpty() && m_schema.table(p.relationName))
                type = QStringLiteral("TYPE OF COLUMN ")
                     + Link({ObjectKind::Column, p.fieldName, p.relationName}, p.relationName + QLatin1Char('.') + p.fieldName)
                     + QStringLiteral(" <span class=\"none\">%1</span>").arg(Esc(TypeText(m_schema, p.type)));
            else if (!p.relationName.isEmpty())
                type = Esc(QStringLiteral("TYPE OF COLUMN %1.%2").arg(p.relationName, p.fieldName));
            else if (p.userDomain)
                type = (p.typeOf ? QStringLiteral("TYPE OF ") : QString()) + Link({ObjectKind::Domain, p.source, {}})
                     + QStringLiteral(" <span class=\"none\">%1</span>").arg(Esc(TypeText(m_schema, p.type)));
            else
                type = Esc(TypeText(m_schema, p.type));
            s += QStringLiteral("<tr><td class=\"name\">%1</td><td>%2</td><td><code>%3</code></td><td>%4</td>"
                                "<td class=\"comment\">%5</td></tr>\n")
                     .arg(Esc(returnValue && p.name.isEmpty() ? QStringLiteral("(returns)") : p.name), type,
                          Esc(DefaultValue(p.defaultSource)),
                          p.notNull ? Tag(QStringLiteral("nn"), QStringLiteral("NOT NULL")) : QString(),
                          Esc(p.description.trimmed()));
        }
        return s + QStringLiteral("</tbody>\n</table>\n");
    }

    // procedureType 1 is shown as selectable and any other non-zero value as executable; 0 adds no
    // line. Outputs are headed "Output" for procedures and "Returns" otherwise.
    QString routineBody(const Routine& r) const
    {
        QString b = Comment(r.description);
        if (r.kind == RoutineKind::Procedure && r.procedureType != 0)
            b += QStringLiteral("<p>%1 procedure.</p>\n")
                     .arg(r.procedureType == 1 ? QStringLiteral("Selectable") : QStringLiteral("Executable"));
        if (r.legacy)
            b += QStringLiteral("<p>External function of the module <code>%1</code>, entry point <code>%2</code>.</p>\n")
                     .arg(Esc(r.moduleName), Esc(r.entryPoint));
        b += QStringLiteral("<h2 id=\"parameters\">Parameters</h2>\n");
        b += parameterTable(r.inputs, QStringLiteral("Input"), false);
        b += parameterTable(r.outputs, r.kind == RoutineKind::Procedure ? QStringLiteral("Output")
                                                                        : QStringLiteral("Returns"),
                            r.kind == RoutineKind::Function);
        return b;
    }

    // Only routines outside a package reach here; build filters the others out. Grants are looked
    // up by the routine's bare name.
    void routinePage(const Routine& r)
    {
        QString b = routineBody(r);
        b += QStringLiteral("<h2 id=\"source\">Source</h2>\n") + Code(RoutineStatement(m_schema, r, RoutineForm::Create));
        b += dependencySections({r.key()});
        b += grantsOn(r.name);
        add(PageName(KindOf(r), r.name), r.name,
            r.kind == RoutineKind::Procedure ? QStringLiteral("Procedure") : QStringLiteral("Function"), b);
    }

    // The members are found by scanning every routine for a matching package name.
    void packagePage(const Package& p)
    {
        QString b = Comment(p.description);
        QList<const Routine*> members;
        for (const Routine& r : m_schema.routines)
            if (r.package == p.name)
                members << &r;
        b += QStringLiteral("<h2 id=\"routines\">Routines</h2>\n");
        if (members.isEmpty())
            b += QStringLiteral("<p class=\"none\">None.</p>\n");
        for (const Routine* r : members) {
            b += QStringLiteral("<h3 id=\"%1\">%2 %3%4</h3>\n")
                     .arg(Anchor(r->kind == RoutineKind::Procedure ? QStringLiteral("p-") : QStringLiteral("f-"), r->name),
                          r->kind == RoutineKind::Procedure ? QStringLiteral("Procedure") : QStringLiteral("Function"),
                          Esc(r->name), r->isPrivate ? QStringLiteral(" <span class=\"tag off\">PRIVATE</span>") : QString());
            // routineBody's Parameters heading is removed by a text replace, so each member's
            // parameter tables sit directly under its h3.
            b += routineBody(*r).replace(QStringLiteral("<h2 id=\"parameters\">Parameters</h2>\n"), QString());
        }
        b += QStringLiteral("<h2 id=\"header\">Header</h2>\n") + Code(PackageHeaderStatement(p));
        // A package without a body shows only its header.
        if (!p.body.isEmpty())
            b += QStringLiteral("<h2 id=\"body\">Body</h2>\n") + Code(PackageBodyStatement(p));
        // Both the header and the body keys are passed, so the package's dependencies are merged
        // and the two do not list each other.
        b += dependencySections({GraphKey(ObjectKind::Package, p.name), GraphKey(ObjectKind::PackageBody, p.name)});
        b += grantsOn(p.name);
        add(PageName(ObjectKind::Package, p.name), p.name, QStringLiteral("Package"), b);
    }

    void triggerPage(const Trigger& t)
    {
        QString b = Comment(t.description);
        b += QStringLiteral("<table>\n<tbody>\n");
        if (!t.relation.isEmpty()) {
            // The relation is treated as a table whenever it is not a known view, even if no such
            // table exists.
            const ObjectKind kind = m_schema.view(t.relation) ? ObjectKind::View : ObjectKind::Table;
            b += QStringLiteral("<tr><th>On</th><td>%1 %2</td></tr>\n")
                     .arg(Tag(QString(), ObjectKindName(kind)), Link({kind, t.relation, {}}));
        } else {
            b += QStringLiteral("<tr><th>On</th><td>%1</td></tr>\n")
                     .arg(t.isDdlTrigger() ? QStringLiteral("DDL statements") : QStringLiteral("the database"));
        }
        // The three cells are filled by chained arg calls, because the position is an int between
        // two strings.
        b += QStringLiteral("<tr><th>Fires</th><td>%1</td></tr>\n<tr><th>Position</th><td>%2</td></tr>\n"
                            "<tr><th>State</th><td>%3</td></tr>\n</tbody>\n</table>\n")
                 .arg(Esc(TriggerEventText(t.type)))
                 .arg(t.position)
                 .arg(t.inactive ? QStringLiteral("inactive") : QStringLiteral("active"));
        b += QStringLiteral("<h2 id=\"source\">Source</h2>\n") + Code(TriggerStatement(t));
        b += dependencySections({TriggerKey(t.name)});
        add(PageName(ObjectKind::Trigger, t.name), t.name, QStringLiteral("Trigger"), b);
    }

    void domainsPage()
    {
        QString b;
        if (m_schema.domains.isEmpty())
            b += QStringLiteral("<p class=\"none\">The database has no domains of its own.</p>\n");
        else
            b += QStringLiteral("<table>\n<thead><tr><th>Domain</th><th>Type</th><th>Default</th><th>Null</th>"
                                "<th>Check</th><th>Comment</th><th>Used by</th></tr></thead>\n<tbody>\n");
        for (const Domain& d : m_schema.domains) {
            // Up to 12 users are linked and labelled OWNER.COLUMN. Above that, e.g. 30 columns,
            // only "30 columns" is shown.
            const QList<ObjectRef> users = m_domainUsers.value(d.name);
            QString used;
            if (users.isEmpty())
                used = QStringLiteral("<span class=\"none\">no table column</span>");
            else if (users.size() <= 12) {
                QStringList links;
                for (const ObjectRef& r : users)
                    links << Link(r, r.owner + QLatin1Char('.') + r.name);
                used = links.join(QStringLiteral(", "));
            } else {
                used = QStringLiteral("%1 columns").arg(users.size());
            }
            b += QStringLiteral("<tr id=\"%1\"><td class=\"name\">%2</td><td>%3</td><td><code>%4</code></td><td>%5</td>"
                                "<td><code>%6</code></td><td class=\"comment\">%7</td><td>%8</td></tr>\n")
                     .arg(Anchor(QStringLiteral("d-"), d.name), Esc(d.name), Esc(TypeText(m_schema, d.type)),
                          Esc(DefaultValue(d.defaultSource)),
                          d.notNull ? Tag(QStringLiteral("nn"), QStringLiteral("NOT NULL")) : QString(), Esc(d.check),
                          Esc(d.description.trimmed()), used);
        }
        // The table is closed only when it was opened, i.e. when at least one domain exists.
        if (!m_schema.domains.isEmpty())
            b += QStringLiteral("</tbody>\n</table>\n");
        add(QStringLiteral("domains.html"), QStringLiteral("Domains"), QString(), b);
    }

    void sequencesPage()
    {
        QString b;
        if (m_schema.sequences.isEmpty())
            b += QStringLiteral("<p class=\"none\">None.</p>\n");
        else
            b += QStringLiteral("<table>\n<thead><tr><th>Sequence</th><th>Starts with</th><th>Increment</th>"
                                "<th>Comment</th><th>Used by</th></tr></thead>\n<tbody>\n");
        // The Used by cell lists the objects that depend on the sequence, folded to tables and
        // sorted. It is empty when nothing uses the sequence.
        for (const Sequence& s : m_schema.sequences)
            b += QStringLiteral("<tr id=\"%1\"><td class=\"name\">%2</td><td>%3</td><td>%4</td>"
                                "<td class=\"comment\">%5</td><td>%6</td></tr>\n")
                     .arg(Anchor(QStringLiteral("g-"), s.name), Esc(s.name))
                     .arg(s.initialValue)
                     .arg(s.increment)
                     .arg(Esc(s.description.trimmed()), inlineUsers(GraphKey(ObjectKind::Sequence, s.name)));
        if (!m_schema.sequences.isEmpty())
            b += QStringLiteral("</tbody>\n</table>\n");
        add(QStringLiteral("sequences.html"), QStringLiteral("Sequences"), QString(), b);
    }

    // Passes an empty skip, so every dependent known to m_keyRef is shown.
    QString inlineUsers(const QString& key) const
    {
        const QList<ObjectRef> users = refsOf(m_dependents.value(key), {});
        QStringList links;
        for (const ObjectRef& r : users)
            links << Link(r);
        return links.join(QStringLiteral(", "));
    }

    void exceptionsPage()
    {
        QString b;
        if (m_schema.exceptions.isEmpty())
            b += QStringLiteral("<p class=\"none\">None.</p>\n");
        else
            b += QStringLiteral("<table>\n<thead><tr><th>Exception</th><th>Message</th><th>Comment</th><th>Used by</th>"
                                "</tr></thead>\n<tbody>\n");
        // The Used by cell is built the same way as on the sequences page.
        for (const DbException& e : m_schema.exceptions)
            b += QStringLiteral("<tr id=\"%1\"><td class=\"name\">%2</td><td>%3</td><td class=\"comment\">%4</td>"
                                "<td>%5</td></tr>\n")
                     .arg(Anchor(QStringLiteral("e-"), e.name), Esc(e.name), Esc(e.message), Esc(e.description.trimmed()),
                          inlineUsers(GraphKey(ObjectKind::Exception, e.name)));
        if (!m_schema.exceptions.isEmpty())
            b += QStringLiteral("</tbody>\n</table>\n");
        add(QStringLiteral("exceptions.html"), QStringLiteral("Exceptions"), QString(), b);
    }

    void rolesPage()
    {
        QString b = QStringLiteral("<h2 id=\"roles\">Roles</h2>\n");
        if (m_schema.roles.isEmpty())
            b += QStringLiteral("<p class=\"none\">None.</p>\n");
        else
            b += QStringLiteral("<table>\n<thead><tr><th>Role</th><th>Owner</th><th>Comment</th></tr></thead>\n<tbody>\n");
        for (const Role& r : m_schema.roles)
            b += QStringLiteral("<tr id=\"%1\"><td class=\"name\">%2</td><td>%3</td><td class=\"comment\">%4</td></tr>\n")
                     .arg(Anchor(QStringLiteral("r-"), r.name), Esc(r.name), Esc(r.owner), Esc(r.description.trimmed()));
        if (!m_schema.roles.isEmpty())
            b += QStringLiteral("</tbody>\n</table>\n");
        b += QStringLiteral("<h2 id=\"grants\">Grants</h2>\n");
        if (m_schema.privileges.isEmpty()) {
            b += QStringLiteral("<p class=\"none\">None.</p>\n");
        } else {
            // By object, in the order of the objects' names.
            QMap<QString, QList<const Privilege*>> byObject;
            for (const Privilege& p : m_schema.privileges)
                byObject[p.object] << &p;
            b += QStringLiteral("<table>\n<thead><tr><th>On</th><th>Grants</th></tr></thead>\n<tbody>\n");
            for (auto it = byObject.cbegin(); it != byObject.cend(); ++it)
                b += QStringLiteral("<tr><td class=\"name\">%1</td><td><code>%2</code></td></tr>\n")
                         .arg(objectLink(it.key()),
                              Esc(GrantStatements(m_schema, it.value()).join(QLatin1Char('\n')))
                                  .replace(QLatin1Char('\n'), QStringLiteral("<br>")));
            b += QStringLiteral("</tbody>\n</table>\n");
        }
        add(QStringLiteral("roles.html"), QStringLiteral("Roles and grants"), QString(), b);
    }

    // A link to whatever object carries the name (a table, view, routine, package,
    // sequence, exception or role), else the name.
    QString objectLink(const QString& name) const
    {
        for (ObjectKind kind : {ObjectKind::Table, ObjectKind::View, ObjectKind::Procedure, ObjectKind::Function,
                                ObjectKind::Package, ObjectKind::Sequence, ObjectKind::Exception, ObjectKind::Role}) {
            const auto it = m_keyRef.constFind(GraphKey(kind, name));
            if (it != m_keyRef.cend())
                return Link(*it);
        }
        return Esc(name);
    }

    // The caption links to the standalone SVG by the same svgName that names the file added at the
    // end.
    void diagramPage(const DiagramPicture& d)
    {
        QString b = QStringLiteral("<p>The diagram of the submodel <strong>%1</strong>%2. Each table box opens the "
                                   "table's page. <a href=\"%3\">The picture alone (SVG)</a>.</p>\n")
                        .arg(Esc(d.submodel),
                             m_options.model.isEmpty() ? QString() : QStringLiteral(" of the model %1").arg(Esc(m_options.model)),
                             Esc(svgName(d.submodel)));
        const QString picture = linkedSvg(d);
        b += QStringLiteral("<figure class=\"diagram\">\n") + picture + QStringLiteral("</figure>\n");
        QStringList tables;
        QStringList missing;
        for (const DiagramBoxLink& box : d.boxes)
            (m_schema.table(box.table) ? tables : missing) << box.table;
        tables.sort();
        b += QStringLiteral("<h2 id=\"tables\">Tables</h2>\n<ul class=\"links columns\">\n");
        for (const QString& t : tables)
            b += QStringLiteral("<li>%1</li>\n").arg(Link({ObjectKind::Table, t, {}}));
        b += QStringLiteral("</ul>\n");
        if (!missing.isEmpty())
            b += QStringLiteral("<p class=\"none\">Drawn but not in the database: %1.</p>\n")
                     .arg(Esc(missing.join(QStringLiteral(", "))));
        add(DiagramPageName(d.submodel), d.submodel, QStringLiteral("Diagram"), b);
        // The standalone file is the same linked picture with an XML declaration, encoded as
        // UTF-8.
        m_files << DictionaryFile{svgName(d.submodel),
                                  (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + picture).toUtf8()};
    }

    // DictionarySlug makes the file name, so the caption's href and the file name always match.
    static QString svgName(const QString& submodel)
    {
        return QStringLiteral("diagram-") + DictionarySlug(submodel) + QStringLiteral(".svg");
    }

    // The drawn picture with a link over every table box of a table the database holds.
    QString linkedSvg(const DiagramPicture& d) const
    {
        // Everything between the end of the first <svg ...> tag and the last </svg> is kept. If
        // either is missing, the inner drawing is empty and only the link boxes remain.
        QString inner = QString::fromUtf8(d.svg);
        // The drawing's own elements, without its XML declaration and outer <svg> element.
        const qsizetype open = inner.indexOf(QLatin1String("<svg"));
        const qsizetype openEnd = open < 0 ? -1 : inner.indexOf(QLatin1Char('>'), open);
        const qsizetype close = inner.lastIndexOf(QLatin1String("</svg>"));
        inner = openEnd >= 0 && close > openEnd ? inner.mid(openEnd + 1, close - openEnd - 1) : QString();
        // The size is rounded up, e.g. 812.3 becomes 813. The same numbers serve as width, height
        // and viewBox, so box coordinates map one to one.
        const int w = qCeil(d.size.width());
        const int h = qCeil(d.size.height());
        QString s = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                   "version=\"1.1\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" role=\"img\" "
                                   "aria-label=\"%3\">\n<title>%3</title>\n")
                        .arg(w)
                        .arg(h)
                        .arg(Esc(d.submodel));
        // The box rectangles are transparent until hovered.
        s += QStringLiteral("<style>a rect.box{fill:#1f5fa8;fill-opacity:0;cursor:pointer}"
                            "a:hover rect.box{fill-opacity:.12;stroke:#1f5fa8;stroke-width:2}</style>\n");
        s += inner;
        // The link boxes come after the drawing, so they lie on top of it and receive the clicks.
        // Only tables the database holds get a box.
        for (const DiagramBoxLink& box : d.boxes) {
            if (!m_schema.table(box.table))
                continue;
            const QString href = Esc(DictionaryHref({ObjectKind::Table, box.table, {}}));
            // Both href and xlink:href are set, for SVG 2 and SVG 1.1 viewers. target="_top" opens
            // the table page in the whole window rather than inside an embedded picture.
            s += QStringLiteral("<a href=\"%1\" xlink:href=\"%1\" target=\"_top\"><rect class=\"box\" x=\"%2\" y=\"%3\" "
                                "width=\"%4\" height=\"%5\"><title>%6</title></rect></a>\n")
                     .arg(href)
                     .arg(box.rect.x(), 0, 'f', 1)
                     .arg(box.rect.y(), 0, 'f', 1)
                     .arg(box.rect.width(), 0, 'f', 1)
                     .arg(box.rect.height(), 0, 'f', 1)
                     .arg(Esc(box.table));
        }
        return s + QStringLiteral("</svg>\n");
    }

    void checksPage()
    {
        const QList<Finding> findings = DictionaryFindings(m_schema);
        // The pointers point into the local findings list, which lives until the page is added.
        QMap<FindingKind, QList<const Finding*>> byKind;
        for (const Finding& f : findings)
            byKind[f.kind] << &f;
        QString b = QStringLiteral("<p>What a reviewer looks for first. Each finding links to its objects.</p>\n");
        b += QStringLiteral("<table class=\"summary\">\n<thead><tr><th>Check</th><th>Findings</th></tr></thead>\n<tbody>\n");
        int n = 0;
        // The summary and the sections both number the kinds by their position in AllFindingKinds,
        // so each #check-n link meets its h2. Kinds without findings still get a row with 0.
        for (FindingKind kind : AllFindingKinds) {
            ++n;
            b += QStringLiteral("<tr><td><a href=\"#check-%1\">%2</a></td><td class=\"count\">%3</td></tr>\n")
                     .arg(n)
                     .arg(Esc(FindingTitle(kind)))
                     .arg(byKind.value(kind).size());
        }
        b += QStringLiteral("</tbody>\n</table>\n");
        n = 0;
        for (FindingKind kind : AllFindingKinds) {
            ++n;
            const QList<const Finding*> list = byKind.value(kind);
            // data-check carries the kind's enum value, while the heading id carries its position.
            b += QStringLiteral("<section class=\"finding\" data-check=\"%1\">\n<h2 id=\"check-%2\">%3 (%4)</h2>\n"
                                "<p class=\"why\">%5</p>\n")
                     .arg(int(kind))
                     .arg(n)
                     .arg(Esc(FindingTitle(kind)))
                     .arg(list.size())
                     .arg(Esc(FindingReason(kind)));
            if (list.isEmpty()) {
                b += QStringLiteral("<p class=\"none\">None found.</p>\n</section>\n");
                continue;
            }
            b += QStringLiteral("<ol class=\"findings\">\n");
            for (const Finding* f : list) {
                QStringList links;
                for (const ObjectRef& r : f->objects)
                    links << Link(r, RefLabel(r));
                b += QStringLiteral("<li><span class=\"text\">%1</span> \u2192 %2</li>\n")
                         .arg(Esc(f->text), links.join(QStringLiteral(", ")));
            }
            b += QStringLiteral("</ol>\n</section>\n");
        }
        // Set here for IndexPage, which build calls after checksPage.
        m_findingCount = findings.size();
        add(QStringLiteral("checks.html"), QStringLiteral("Checks"), QString(), b);
    }

    // The three references must outlive the writer; the pointer maps below also point into
    // m_schema.
    const Schema& m_schema;
    const QList<DiagramPicture>& m_diagrams;
    const DictionaryOptions& m_options;
    DependencyGraph m_graph;
    ImpactIndex m_impact;
    // Reverse graph edges: each key maps to the keys of the objects that use it.
    QHash<QString, QStringList> m_dependents;
    // Graph key to the page object. Columns, constraints and indexes map to refs owned by their
    // table.
    QHash<QString, ObjectRef> m_keyRef;
    QHash<QString, QList<QPair<const Table*, const Constraint*>>> m_referencesIn;
    QHash<QString, QList<const Trigger*>> m_triggersOf;
    QHash<QString, QList<const Privilege*>> m_privilegesOn;
    QHash<QString, QList<ObjectRef>> m_domainUsers;
    QList<DictionaryFile> m_files;
    qsizetype m_findingCount = 0;
};

} // namespace

// The writer is a temporary, and the arguments it refers to outlive the full expression.
QList<DictionaryFile> DictionarySite(const Schema& schema, const QList<DiagramPicture>& diagrams,
                                     const DictionaryOptions& options)
{
    return SiteWriter(schema, diagrams, options).build();
}

} // namespace ddl
