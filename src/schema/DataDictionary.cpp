#include "DataDictionary.h"

#include "DdlWriter.h"
#include "SchemaGraph.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtMath>
#include <algorithm>
#include <functional>

namespace ddl {

QString HtmlEscape(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default:
            // Control characters other than line breaks and tabs are not allowed in HTML text.
            if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t') && c != QLatin1Char('\r'))
                out += QChar(0xFFFD);
            else
                out += c;
        }
    }
    return out;
}

QString DictionarySlug(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z0-9_]{1,80}$"));
    if (plain.match(name).hasMatch())
        return name;
    // Anything else (lower case, which a case-insensitive file system would fold onto
    // the upper-case name, spaces, quotes, slashes, other scripts) gets a hash of the
    // whole name, so that two names never share a file.
    QString kept;
    for (const QChar c : name) {
        if (kept.size() >= 40)
            break;
        const ushort u = c.unicode();
        const bool safe = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
        kept += safe ? c : QLatin1Char('_');
    }
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(10);
    return (kept.isEmpty() ? QString() : kept + QLatin1Char('-')) + QString::fromLatin1(hash);
}

namespace {

QString PagePrefix(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Table: return QStringLiteral("table-");
    case ObjectKind::View: return QStringLiteral("view-");
    case ObjectKind::Procedure: return QStringLiteral("procedure-");
    case ObjectKind::Function: return QStringLiteral("function-");
    case ObjectKind::Package: return QStringLiteral("package-");
    case ObjectKind::Trigger: return QStringLiteral("trigger-");
    default: return QString();
    }
}

QString Page(ObjectKind kind, const QString& name)
{
    return PagePrefix(kind) + DictionarySlug(name) + QStringLiteral(".html");
}

} // namespace

QString DictionaryHref(const ObjectRef& ref)
{
    const QString slug = DictionarySlug(ref.name);
    switch (ref.kind) {
    case ObjectKind::Column: return Page(ObjectKind::Table, ref.owner) + QStringLiteral("#c-") + slug;
    case ObjectKind::Index: return Page(ObjectKind::Table, ref.owner) + QStringLiteral("#i-") + slug;
    case ObjectKind::Constraint: return Page(ObjectKind::Table, ref.owner) + QStringLiteral("#k-") + slug;
    case ObjectKind::Domain: return QStringLiteral("domains.html#d-") + slug;
    case ObjectKind::Sequence: return QStringLiteral("sequences.html#g-") + slug;
    case ObjectKind::Exception: return QStringLiteral("exceptions.html#e-") + slug;
    case ObjectKind::Role: return QStringLiteral("roles.html#r-") + slug;
    case ObjectKind::Procedure:
    case ObjectKind::Function:
        if (!ref.owner.isEmpty())
            return Page(ObjectKind::Package, ref.owner)
                 + (ref.kind == ObjectKind::Procedure ? QStringLiteral("#p-") : QStringLiteral("#f-")) + slug;
        return Page(ref.kind, ref.name);
    default: return Page(ref.kind, ref.name);
    }
}

QString DiagramPageName(const QString& submodel)
{
    return QStringLiteral("diagram-") + DictionarySlug(submodel) + QStringLiteral(".html");
}

namespace {

const char* const kStyle = R"CSS(/* Relvane data dictionary */
:root { --ink: #1d2330; --muted: #5b6475; --line: #d5dae3; --band: #f3f5f9; --accent: #1f5fa8; --warn: #9a4b00; }
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.45 "Liberation Sans", Arial, Helvetica, sans-serif; color: var(--ink); background: #fff; }
header.site { background: #22324a; color: #fff; padding: .6em 1.5em; display: flex; flex-wrap: wrap; gap: .4em 1.5em; align-items: baseline; }
header.site .brand { font-weight: bold; font-size: 1.1em; }
header.site a { color: #dbe7ff; text-decoration: none; }
header.site a:hover { text-decoration: underline; }
header.site .db { color: #aebbd0; font-size: .9em; margin-left: auto; }
main { padding: 1em 1.5em 3em; max-width: 82em; }
h1 { font-size: 1.6em; margin: .3em 0 .2em; word-break: break-word; }
h1 .kind { color: var(--muted); font-weight: normal; font-size: .7em; text-transform: uppercase; letter-spacing: .05em; display: block; }
h2 { font-size: 1.2em; margin: 1.6em 0 .5em; padding-bottom: .2em; border-bottom: 2px solid var(--line); }
h3 { font-size: 1.05em; margin: 1.2em 0 .4em; }
a { color: var(--accent); }
p.comment { margin: .3em 0 1em; white-space: pre-wrap; }
p.none, span.none { color: var(--muted); font-style: italic; }
table { border-collapse: collapse; width: 100%; margin: .3em 0 1em; font-size: .93em; }
th, td { text-align: left; vertical-align: top; padding: .3em .6em; border-bottom: 1px solid var(--line); }
th { background: var(--band); font-weight: bold; }
td.name { white-space: nowrap; font-weight: bold; }
td.comment { white-space: pre-wrap; }
td code, li code { font-size: .95em; }
code, pre { font-family: "Liberation Mono", "DejaVu Sans Mono", monospace; }
pre { background: var(--band); border: 1px solid var(--line); padding: .7em 1em; overflow-x: auto; font-size: .88em; line-height: 1.35; white-space: pre; }
.tag { display: inline-block; font-size: .75em; font-weight: bold; padding: 0 .4em; border-radius: 3px; margin-right: .25em; background: #e4e9f2; color: #2b3a55; }
.tag.pk { background: #ffe7a8; color: #5c4200; }
.tag.fk { background: #d6ebff; color: #0a3d73; }
.tag.uq { background: #e0f3dc; color: #1f5a16; }
.tag.nn { background: #f0e2f7; color: #56206e; }
.tag.off { background: #eee; color: #777; }
ul.links { margin: .2em 0 1em; padding-left: 1.2em; }
ul.columns { columns: 3 16em; }
nav.kinds { margin: .5em 0 1em; }
nav.kinds a { margin-right: 1em; white-space: nowrap; }
.search { margin: 1em 0; padding: .8em 1em; background: var(--band); border: 1px solid var(--line); }
.search input { font: inherit; width: min(32em, 100%); padding: .35em .5em; border: 1px solid #9aa6b8; }
.search ul { margin: .6em 0 0; padding-left: 1.2em; }
.search .count { color: var(--muted); margin-left: 1em; }
.finding .why { color: var(--muted); margin: .2em 0 .6em; }
ol.findings li { margin: .15em 0; }
ol.findings .text { color: var(--warn); }
.summary td.count { text-align: right; width: 6em; }
figure.diagram { margin: 1em 0; border: 1px solid var(--line); overflow: auto; max-width: 100%; }
figure.diagram svg { display: block; max-width: none; }
figure.diagram a rect.box { fill: #1f5fa8; fill-opacity: 0; stroke: none; cursor: pointer; }
figure.diagram a:hover rect.box, figure.diagram a:focus rect.box { fill-opacity: .12; stroke: #1f5fa8; stroke-width: 2; }
footer { color: var(--muted); font-size: .85em; padding: 1em 1.5em; border-top: 1px solid var(--line); }
@media print {
  header.site, .search, nav.kinds { display: none; }
  body { font-size: 10.5pt; }
  main { padding: 0; max-width: none; }
  a { color: inherit; text-decoration: none; }
  pre { white-space: pre-wrap; word-break: break-word; border: none; }
  h2 { break-after: avoid; }
  tr, li { break-inside: avoid; }
  figure.diagram { border: none; overflow: visible; }
  figure.diagram svg { max-width: 100%; height: auto; }
}
)CSS";

const char* const kSearchScript = R"JS(// Filters the index written beside the pages (search-index.js); nothing is fetched.
(function () {
  var input = document.getElementById('search');
  var list = document.getElementById('results');
  var count = document.getElementById('result-count');
  if (!input || !list || typeof RELVANE_INDEX === 'undefined') return;
  var LIMIT = 200;
  function show() {
    var words = input.value.toLowerCase().split(/\s+/).filter(function (w) { return w.length > 0; });
    while (list.firstChild) list.removeChild(list.firstChild);
    if (words.length === 0) { count.textContent = ''; return; }
    var found = 0;
    for (var i = 0; i < RELVANE_INDEX.length; i++) {
      var e = RELVANE_INDEX[i]; // kind, name, page, comment
      var text = (e[1] + ' ' + e[3]).toLowerCase();
      var all = true;
      for (var w = 0; w < words.length && all; w++) all = text.indexOf(words[w]) >= 0;
      if (!all) continue;
      found++;
      if (found > LIMIT) continue;
      var li = document.createElement('li');
      var kind = document.createElement('span');
      kind.className = 'tag';
      kind.textContent = e[0];
      var a = document.createElement('a');
      a.href = e[2];
      a.textContent = e[1];
      li.appendChild(kind);
      li.appendChild(a);
      if (e[3]) {
        var c = document.createElement('span');
        c.className = 'none';
        c.textContent = ' ' + (e[3].length > 120 ? e[3].substring(0, 120) + '\u2026' : e[3]);
        li.appendChild(c);
      }
      list.appendChild(li);
    }
    count.textContent = found === 0 ? 'nothing found'
                      : found > LIMIT ? found + ' found, the first ' + LIMIT + ' shown' : found + ' found';
  }
  input.addEventListener('input', show);
  // index.html?q=words opens with that search.
  var asked = /[?&]q=([^&#]*)/.exec(window.location.search);
  if (asked) input.value = decodeURIComponent(asked[1].replace(/\+/g, ' '));
  show();
})();
)JS";

QString Esc(const QString& s) { return HtmlEscape(s); }

QString Link(const ObjectRef& ref, const QString& label)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(Esc(DictionaryHref(ref)), Esc(label));
}

QString Link(const ObjectRef& ref) { return Link(ref, ref.name); }

QString Anchor(const QString& prefix, const QString& name)
{
    return prefix + DictionarySlug(name);
}

QString Comment(const QString& description)
{
    return description.trimmed().isEmpty() ? QString()
                                            : QStringLiteral("<p class=\"comment\">%1</p>").arg(Esc(description.trimmed()));
}

QString Code(const QString& text) { return QStringLiteral("<pre><code>%1</code></pre>").arg(Esc(text)); }

// "DEFAULT 0" -> "0"
QString DefaultValue(const QString& source)
{
    QString s = source.trimmed();
    if (s.startsWith(QLatin1String("DEFAULT"), Qt::CaseInsensitive))
        s = s.mid(7).trimmed();
    else if (s.startsWith(QLatin1Char('=')))
        s = s.mid(1).trimmed();
    return s;
}

QString Tag(const QString& cls, const QString& text)
{
    return QStringLiteral("<span class=\"tag %1\">%2</span>").arg(cls, text);
}

class SiteWriter {
public:
    SiteWriter(const Schema& schema, const QList<DiagramPicture>& diagrams, const DictionaryOptions& options)
        : m_schema(schema), m_diagrams(diagrams), m_options(options)
    {
        m_graph = SchemaGraph(schema);
        m_dependents = m_graph.reverseEdges();
        for (const Table& t : schema.tables) {
            m_keyRef.insert(TableKey(t.name), {ObjectKind::Table, t.name, {}});
            for (const Column& c : t.columns)
                m_keyRef.insert(ColumnKey(t.name, c.name), {ObjectKind::Column, c.name, t.name});
            for (const Constraint& c : t.constraints) {
                m_keyRef.insert(ConstraintKey(t.name, c.name), {ObjectKind::Constraint, c.name, t.name});
                if (c.type == QLatin1String("FOREIGN KEY"))
                    m_referencesIn[c.refTable] << qMakePair(&t, &c);
            }
            for (const Index& i : t.indexes)
                m_keyRef.insert(IndexKey(i.name), {ObjectKind::Index, i.name, t.name});
        }
        for (const View& v : schema.views)
            m_keyRef.insert(QStringLiteral("V:") + v.name, {ObjectKind::View, v.name, {}});
        for (const Routine& r : schema.routines)
            if (r.package.isEmpty())
                m_keyRef.insert(r.key(), {KindOf(r), r.name, {}});
        for (const Package& p : schema.packages) {
            m_keyRef.insert(QStringLiteral("H:") + p.name, {ObjectKind::Package, p.name, {}});
            m_keyRef.insert(QStringLiteral("B:") + p.name, {ObjectKind::Package, p.name, {}});
        }
        for (const Trigger& t : schema.triggers) {
            m_keyRef.insert(TriggerKey(t.name), {ObjectKind::Trigger, t.name, {}});
            if (!t.relation.isEmpty())
                m_triggersOf[t.relation] << &t;
        }
        for (auto it = m_triggersOf.begin(); it != m_triggersOf.end(); ++it)
            std::stable_sort(it->begin(), it->end(), [](const Trigger* a, const Trigger* b) {
                return a->position < b->position;
            });
        for (const Domain& d : schema.domains)
            m_keyRef.insert(QStringLiteral("D:") + d.name, {ObjectKind::Domain, d.name, {}});
        for (const Sequence& s : schema.sequences)
            m_keyRef.insert(QStringLiteral("G:") + s.name, {ObjectKind::Sequence, s.name, {}});
        for (const DbException& e : schema.exceptions)
            m_keyRef.insert(QStringLiteral("E:") + e.name, {ObjectKind::Exception, e.name, {}});
        for (const Role& r : schema.roles)
            m_keyRef.insert(QStringLiteral("O:") + r.name, {ObjectKind::Role, r.name, {}});
        for (const Privilege& p : schema.privileges)
            m_privilegesOn[p.object] << &p;
        for (const Table& t : schema.tables)
            for (const Column& c : t.columns)
                if (c.userDomain)
                    m_domainUsers[c.source] << ObjectRef{ObjectKind::Column, c.name, t.name};
    }

    QList<DictionaryFile> build()
    {
        m_files << DictionaryFile{QStringLiteral("style.css"), QByteArray(kStyle)};
        m_files << DictionaryFile{QStringLiteral("search.js"), QByteArray(kSearchScript)};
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
        indexPage();
        searchIndex();
        return std::move(m_files);
    }

private:
    static ObjectKind KindOf(const Routine& r)
    {
        return r.kind == RoutineKind::Procedure ? ObjectKind::Procedure : ObjectKind::Function;
    }

    void add(const QString& name, const QString& title, const QString& kind, const QString& body)
    {
        QString html;
        html.reserve(body.size() + 2048);
        html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
        html += QStringLiteral("<title>%1</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body>\n")
                    .arg(Esc(kind.isEmpty() ? title : kind + QLatin1Char(' ') + title));
        html += QStringLiteral("<header class=\"site\"><span class=\"brand\">Data dictionary</span>"
                               "<a href=\"index.html\">Index</a>");
        if (!m_diagrams.isEmpty())
            html += QStringLiteral("<a href=\"index.html#diagrams\">Diagrams</a>");
        html += QStringLiteral("<a href=\"checks.html\">Checks</a><a href=\"domains.html\">Domains</a>"
                               "<a href=\"sequences.html\">Sequences</a><a href=\"exceptions.html\">Exceptions</a>"
                               "<a href=\"roles.html\">Roles and grants</a>");
        html += QStringLiteral("<span class=\"db\">%1</span></header>\n<main>\n").arg(Esc(subtitle()));
        if (!kind.isEmpty())
            html += QStringLiteral("<h1><span class=\"kind\">%1</span>%2</h1>\n").arg(Esc(kind), Esc(title));
        else
            html += QStringLiteral("<h1>%1</h1>\n").arg(Esc(title));
        html += body;
        html += QStringLiteral("</main>\n<footer>%1</footer>\n</body>\n</html>\n").arg(Esc(footer()));
        m_files << DictionaryFile{name, html.toUtf8()};
    }

    QString subtitle() const
    {
        return m_options.model.isEmpty() ? m_options.database
                                         : QStringLiteral("%1 \u2014 model %2").arg(m_options.database, m_options.model);
    }

    QString footer() const
    {
        QString s = QStringLiteral("Written by Relvane from the catalogue of %1").arg(m_options.database);
        if (!m_options.generated.isEmpty())
            s += QStringLiteral(" on ") + m_options.generated;
        return s + QLatin1Char('.');
    }

    // The objects behind graph keys, each once, by kind and name; `skip` leaves out the
    // object's own parts.
    QList<ObjectRef> refsOf(const QStringList& keys, const std::function<bool(const ObjectRef&)>& skip) const
    {
        QList<ObjectRef> refs;
        for (const QString& key : keys) {
            const auto it = m_keyRef.constFind(key);
            if (it == m_keyRef.cend())
                continue;
            ObjectRef ref = *it;
            // A column, constraint or index stands for its table here.
            if (ref.kind == ObjectKind::Column || ref.kind == ObjectKind::Constraint || ref.kind == ObjectKind::Index)
                ref = {ObjectKind::Table, ref.owner, {}};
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

    QString refList(const QList<ObjectRef>& refs) const
    {
        if (refs.isEmpty())
            return QStringLiteral("<p class=\"none\">Nothing.</p>\n");
        QString s = QStringLiteral("<ul class=\"links\">\n");
        for (const ObjectRef& r : refs)
            s += QStringLiteral("<li>%1 %2</li>\n").arg(Tag(QString(), ObjectKindName(r.kind)), Link(r));
        return s + QStringLiteral("</ul>\n");
    }

    QString dependencySections(const QString& key, const ObjectRef& self) const
    {
        auto notSelf = [&](const ObjectRef& r) { return r == self; };
        QString s = QStringLiteral("<h2 id=\"uses\">Uses</h2>\n") + refList(refsOf(m_graph.dependenciesOf(key), notSelf));
        s += QStringLiteral("<h2 id=\"used-by\">Used by</h2>\n") + refList(refsOf(m_dependents.value(key), notSelf));
        return s;
    }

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

    QString grantsOn(const QString& object) const
    {
        const QList<const Privilege*> privileges = m_privilegesOn.value(object);
        if (privileges.isEmpty())
            return QString();
        return QStringLiteral("<h2 id=\"grants\">Grants</h2>\n")
             + Code(GrantStatements(m_schema, privileges).join(QLatin1Char('\n')));
    }

    void tablePage(const Table& t)
    {
        QSet<QString> primary, foreign, unique;
        for (const Constraint& c : t.constraints) {
            QSet<QString>* set = c.type == QLatin1String("PRIMARY KEY") ? &primary
                               : c.type == QLatin1String("FOREIGN KEY") ? &foreign
                               : c.type == QLatin1String("UNIQUE")      ? &unique
                                                                        : nullptr;
            if (set)
                for (const QString& col : c.columns)
                    set->insert(col);
        }
        QString b;
        b.reserve(16384);
        b += Comment(t.description);
        if (t.relationType == 2)
            b += QStringLiteral("<p>External table, file <code>%1</code>.</p>\n").arg(Esc(t.externalFile));
        else if (t.relationType == 4 || t.relationType == 5)
            b += QStringLiteral("<p>Global temporary table (%1).</p>\n")
                     .arg(t.relationType == 4 ? QStringLiteral("rows kept until the connection ends")
                                              : QStringLiteral("rows deleted at commit"));
        b += QStringLiteral("<nav class=\"kinds\"><a href=\"#columns\">Columns</a><a href=\"#keys\">Keys</a>"
                            "<a href=\"#foreign-keys\">Foreign keys</a><a href=\"#references-in\">References in</a>"
                            "<a href=\"#checks\">Checks</a><a href=\"#indexes\">Indexes</a><a href=\"#triggers\">Triggers</a>"
                            "<a href=\"#used-by\">Used by</a><a href=\"#ddl\">DDL</a></nav>\n");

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
            const QString def = DefaultValue(c.columnDefault.isEmpty() ? c.sourceDefault : c.columnDefault);
            const bool notNull = c.columnNotNull || c.sourceNotNull;
            QString type = columnType(c);
            if (c.identity)
                type += QStringLiteral(" <span class=\"tag\">IDENTITY</span>");
            b += QStringLiteral("<tr id=\"%1\"><td class=\"name\">%2 %3</td><td>%4</td><td><code>%5</code></td>"
                                "<td>%6</td><td><code>%7</code></td><td class=\"comment\">%8</td></tr>\n")
                     .arg(Anchor(QStringLiteral("c-"), c.name), Esc(c.name), tags, type, Esc(def),
                          notNull ? Tag(QStringLiteral("nn"), QStringLiteral("NOT NULL")) : QString(),
                          Esc(c.computed), Esc(c.description.trimmed()));
        }
        b += QStringLiteral("</tbody>\n</table>\n");

        QString keys, foreignKeys, checks;
        for (const Constraint& c : t.constraints) {
            const QString id = Anchor(QStringLiteral("k-"), c.name);
            if (c.type == QLatin1String("PRIMARY KEY") || c.type == QLatin1String("UNIQUE")) {
                keys += QStringLiteral("<tr id=\"%1\"><td class=\"name\">%2</td><td>%3</td><td>%4</td><td>%5</td></tr>\n")
                            .arg(id, Esc(c.name),
                                 c.type == QLatin1String("UNIQUE") ? Tag(QStringLiteral("uq"), QStringLiteral("UNIQUE"))
                                                                   : Tag(QStringLiteral("pk"), QStringLiteral("PRIMARY KEY")),
                                 columnLinks(t.name, c.columns),
                                 c.index.isEmpty() || c.index == c.name ? QString() : Esc(c.index));
            } else if (c.type == QLatin1String("FOREIGN KEY")) {
                const bool known = m_schema.table(c.refTable) != nullptr;
                QStringList refColumns;
                for (const QString& rc : c.refColumns)
                    refColumns << (known ? Link({ObjectKind::Column, rc, c.refTable}) : Esc(rc));
                foreignKeys += QStringLiteral("<tr id=\"%1\"><td class=\"name\">%2</td><td>%3</td><td>%4 (%5)</td>"
                                              "<td>%6</td><td>%7</td></tr>\n")
                                   .arg(id, Esc(c.name), columnLinks(t.name, c.columns),
                                        known ? Link({ObjectKind::Table, c.refTable, {}}) : Esc(c.refTable),
                                        refColumns.join(QStringLiteral(", ")), Esc(c.updateRule), Esc(c.deleteRule));
            } else if (c.type == QLatin1String("CHECK")) {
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

        b += QStringLiteral("<h2 id=\"indexes\">Indexes</h2>\n");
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

        b += QStringLiteral("<h2 id=\"triggers\">Triggers</h2>\n");
        b += triggerTable(m_triggersOf.value(t.name));

        // Views, routines, triggers and other tables' computed columns or checks that use
        // the table or one of its columns; foreign keys are listed above.
        QStringList keys2{TableKey(t.name)};
        for (const Column& c : t.columns)
            keys2 << ColumnKey(t.name, c.name);
        QStringList users;
        for (const QString& k : keys2)
            users += m_dependents.value(k);
        const ObjectRef self{ObjectKind::Table, t.name, {}};
        const QList<ObjectRef> usedBy = refsOf(users, [&](const ObjectRef& r) {
            if (r == self)
                return true;
            // Another table that only refers to this one through a foreign key is listed above.
            return r.kind == ObjectKind::Table && isOnlyForeignKey(users, r.name, t.name);
        });
        b += QStringLiteral("<h2 id=\"used-by\">Used by</h2>\n") + refList(usedBy);
        b += grantsOn(t.name);
        b += QStringLiteral("<h2 id=\"ddl\">DDL</h2>\n") + Code(TableScript(m_schema, t).join(QLatin1Char('\n')));
        add(Page(ObjectKind::Table, t.name), t.name, QStringLiteral("Table"), b);
    }

    // True when every key of `users` that belongs to table `other` is one of its foreign
    // keys to `table`.
    bool isOnlyForeignKey(const QStringList& users, const QString& other, const QString& table) const
    {
        for (const QString& k : users) {
            const auto it = m_keyRef.constFind(k);
            if (it == m_keyRef.cend() || it->owner != other)
                continue;
            if (it->kind != ObjectKind::Constraint)
                return false;
            const Table* t = m_schema.table(other);
            bool fk = false;
            for (const Constraint& c : t ? t->constraints : QList<Constraint>())
                if (c.name == it->name)
                    fk = c.type == QLatin1String("FOREIGN KEY") && c.refTable == table;
            if (!fk)
                return false;
        }
        return true;
    }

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
        b += dependencySections(QStringLiteral("V:") + v.name, {ObjectKind::View, v.name, {}});
        b += grantsOn(v.name);
        add(Page(ObjectKind::View, v.name), v.name, QStringLiteral("View"), b);
    }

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

    void routinePage(const Routine& r)
    {
        QString b = routineBody(r);
        b += QStringLiteral("<h2 id=\"source\">Source</h2>\n") + Code(RoutineStatement(m_schema, r, RoutineForm::Create));
        b += dependencySections(r.key(), {KindOf(r), r.name, {}});
        b += grantsOn(r.name);
        add(Page(KindOf(r), r.name), r.name,
            r.kind == RoutineKind::Procedure ? QStringLiteral("Procedure") : QStringLiteral("Function"), b);
    }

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
            b += routineBody(*r).replace(QStringLiteral("<h2 id=\"parameters\">Parameters</h2>\n"), QString());
        }
        b += QStringLiteral("<h2 id=\"header\">Header</h2>\n") + Code(PackageHeaderStatement(p));
        if (!p.body.isEmpty())
            b += QStringLiteral("<h2 id=\"body\">Body</h2>\n") + Code(PackageBodyStatement(p));
        const ObjectRef self{ObjectKind::Package, p.name, {}};
        auto notSelf = [&](const ObjectRef& r) { return r == self; };
        QStringList uses = m_graph.dependenciesOf(QStringLiteral("H:") + p.name);
        uses += m_graph.dependenciesOf(QStringLiteral("B:") + p.name);
        QStringList usedBy = m_dependents.value(QStringLiteral("H:") + p.name);
        b += QStringLiteral("<h2 id=\"uses\">Uses</h2>\n") + refList(refsOf(uses, notSelf));
        b += QStringLiteral("<h2 id=\"used-by\">Used by</h2>\n") + refList(refsOf(usedBy, notSelf));
        b += grantsOn(p.name);
        add(Page(ObjectKind::Package, p.name), p.name, QStringLiteral("Package"), b);
    }

    void triggerPage(const Trigger& t)
    {
        QString b = Comment(t.description);
        b += QStringLiteral("<table>\n<tbody>\n");
        if (!t.relation.isEmpty()) {
            const ObjectKind kind = m_schema.view(t.relation) ? ObjectKind::View : ObjectKind::Table;
            b += QStringLiteral("<tr><th>On</th><td>%1 %2</td></tr>\n")
                     .arg(Tag(QString(), ObjectKindName(kind)), Link({kind, t.relation, {}}));
        } else {
            b += QStringLiteral("<tr><th>On</th><td>%1</td></tr>\n")
                     .arg(t.isDdlTrigger() ? QStringLiteral("DDL statements") : QStringLiteral("the database"));
        }
        b += QStringLiteral("<tr><th>Fires</th><td>%1</td></tr>\n<tr><th>Position</th><td>%2</td></tr>\n"
                            "<tr><th>State</th><td>%3</td></tr>\n</tbody>\n</table>\n")
                 .arg(Esc(TriggerEventText(t.type)))
                 .arg(t.position)
                 .arg(t.inactive ? QStringLiteral("inactive") : QStringLiteral("active"));
        b += QStringLiteral("<h2 id=\"source\">Source</h2>\n") + Code(TriggerStatement(t));
        b += dependencySections(TriggerKey(t.name), {ObjectKind::Trigger, t.name, {}});
        add(Page(ObjectKind::Trigger, t.name), t.name, QStringLiteral("Trigger"), b);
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
        for (const Sequence& s : m_schema.sequences)
            b += QStringLiteral("<tr id=\"%1\"><td class=\"name\">%2</td><td>%3</td><td>%4</td>"
                                "<td class=\"comment\">%5</td><td>%6</td></tr>\n")
                     .arg(Anchor(QStringLiteral("g-"), s.name), Esc(s.name))
                     .arg(s.initialValue)
                     .arg(s.increment)
                     .arg(Esc(s.description.trimmed()), inlineUsers(QStringLiteral("G:") + s.name));
        if (!m_schema.sequences.isEmpty())
            b += QStringLiteral("</tbody>\n</table>\n");
        add(QStringLiteral("sequences.html"), QStringLiteral("Sequences"), QString(), b);
    }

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
        for (const DbException& e : m_schema.exceptions)
            b += QStringLiteral("<tr id=\"%1\"><td class=\"name\">%2</td><td>%3</td><td class=\"comment\">%4</td>"
                                "<td>%5</td></tr>\n")
                     .arg(Anchor(QStringLiteral("e-"), e.name), Esc(e.name), Esc(e.message), Esc(e.description.trimmed()),
                          inlineUsers(QStringLiteral("E:") + e.name));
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
        for (const QString& prefix : {QStringLiteral("R:"), QStringLiteral("V:"), QStringLiteral("P:"), QStringLiteral("F:"),
                                      QStringLiteral("H:"), QStringLiteral("G:"), QStringLiteral("E:"), QStringLiteral("O:")}) {
            const auto it = m_keyRef.constFind(prefix + name);
            if (it != m_keyRef.cend())
                return Link(*it);
        }
        return Esc(name);
    }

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
        m_files << DictionaryFile{svgName(d.submodel),
                                  (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + picture).toUtf8()};
    }

    static QString svgName(const QString& submodel)
    {
        return QStringLiteral("diagram-") + DictionarySlug(submodel) + QStringLiteral(".svg");
    }

    // The drawn picture with a link over every table box of a table the database holds.
    QString linkedSvg(const DiagramPicture& d) const
    {
        QString inner = QString::fromUtf8(d.svg);
        // The drawing's own elements, without its XML declaration and outer <svg> element.
        const qsizetype open = inner.indexOf(QLatin1String("<svg"));
        const qsizetype openEnd = open < 0 ? -1 : inner.indexOf(QLatin1Char('>'), open);
        const qsizetype close = inner.lastIndexOf(QLatin1String("</svg>"));
        inner = openEnd >= 0 && close > openEnd ? inner.mid(openEnd + 1, close - openEnd - 1) : QString();
        const int w = qCeil(d.size.width());
        const int h = qCeil(d.size.height());
        QString s = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                   "version=\"1.1\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" role=\"img\" "
                                   "aria-label=\"%3\">\n<title>%3</title>\n")
                        .arg(w)
                        .arg(h)
                        .arg(Esc(d.submodel));
        s += QStringLiteral("<style>a rect.box{fill:#1f5fa8;fill-opacity:0;cursor:pointer}"
                            "a:hover rect.box{fill-opacity:.12;stroke:#1f5fa8;stroke-width:2}</style>\n");
        s += inner;
        for (const DiagramBoxLink& box : d.boxes) {
            if (!m_schema.table(box.table))
                continue;
            const QString href = Esc(DictionaryHref({ObjectKind::Table, box.table, {}}));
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

    QString refLabel(const ObjectRef& r) const
    {
        return r.owner.isEmpty() ? r.name : r.owner + QLatin1Char('.') + r.name;
    }

    void checksPage()
    {
        const QList<Finding> findings = DictionaryFindings(m_schema);
        QMap<FindingKind, QList<const Finding*>> byKind;
        for (const Finding& f : findings)
            byKind[f.kind] << &f;
        QString b = QStringLiteral("<p>What a reviewer looks for first. Each finding links to its objects.</p>\n");
        b += QStringLiteral("<table class=\"summary\">\n<thead><tr><th>Check</th><th>Findings</th></tr></thead>\n<tbody>\n");
        int n = 0;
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
                    links << Link(r, refLabel(r));
                b += QStringLiteral("<li><span class=\"text\">%1</span> \u2192 %2</li>\n")
                         .arg(Esc(f->text), links.join(QStringLiteral(", ")));
            }
            b += QStringLiteral("</ol>\n</section>\n");
        }
        m_findingCount = findings.size();
        add(QStringLiteral("checks.html"), QStringLiteral("Checks"), QString(), b);
    }

    template <typename List, typename Fn>
    QString indexSection(const QString& id, const QString& heading, const List& list, Fn row)
    {
        QString s = QStringLiteral("<h2 id=\"%1\">%2 (%3)</h2>\n").arg(id, heading).arg(list.size());
        if (list.isEmpty())
            return s + QStringLiteral("<p class=\"none\">None.</p>\n");
        s += QStringLiteral("<table>\n<tbody>\n");
        for (const auto& item : list) {
            const auto [ref, comment] = row(item);
            s += QStringLiteral("<tr><td class=\"name\">%1</td><td class=\"comment\">%2</td></tr>\n")
                     .arg(Link(ref, refLabel(ref)), Esc(comment.trimmed()));
        }
        return s + QStringLiteral("</tbody>\n</table>\n");
    }

    void indexPage()
    {
        QList<const Routine*> procedures, functions;
        for (const Routine& r : m_schema.routines)
            (r.kind == RoutineKind::Procedure ? procedures : functions) << &r;
        QList<const Domain*> domains;
        for (const Domain& d : m_schema.domains)
            domains << &d;

        QString b = Comment(m_schema.description);
        b += QStringLiteral("<div class=\"search\"><label for=\"search\">Search names and comments</label><br>"
                            "<input id=\"search\" type=\"search\" autocomplete=\"off\" placeholder=\"table, column, "
                            "procedure, comment\u2026\"><span id=\"result-count\" class=\"count\"></span>"
                            "<ul id=\"results\"></ul></div>\n");
        b += QStringLiteral("<nav class=\"kinds\">");
        if (!m_diagrams.isEmpty())
            b += QStringLiteral("<a href=\"#diagrams\">Diagrams</a>");
        static const char* const kinds[][2] = {{"tables", "Tables"},         {"views", "Views"},
                                               {"procedures", "Procedures"}, {"functions", "Functions"},
                                               {"packages", "Packages"},     {"triggers", "Triggers"},
                                               {"domains", "Domains"},       {"sequences", "Sequences"},
                                               {"exceptions", "Exceptions"}, {"roles", "Roles"}};
        for (const auto& kind : kinds)
            b += QStringLiteral("<a href=\"#%1\">%2</a>").arg(QLatin1String(kind[0]), QLatin1String(kind[1]));
        b += QStringLiteral("<a href=\"checks.html\">Checks (%1)</a></nav>\n").arg(m_findingCount);

        if (!m_diagrams.isEmpty()) {
            b += QStringLiteral("<h2 id=\"diagrams\">Diagrams (%1)</h2>\n<ul class=\"links\">\n").arg(m_diagrams.size());
            for (const DiagramPicture& d : m_diagrams)
                b += QStringLiteral("<li><a href=\"%1\">%2</a> <span class=\"none\">%3 tables</span></li>\n")
                         .arg(Esc(DiagramPageName(d.submodel)), Esc(d.submodel))
                         .arg(d.boxes.size());
            b += QStringLiteral("</ul>\n");
        }
        b += indexSection(QStringLiteral("tables"), QStringLiteral("Tables"), m_schema.tables, [](const Table& t) {
            return std::pair{ObjectRef{ObjectKind::Table, t.name, {}}, t.description};
        });
        b += indexSection(QStringLiteral("views"), QStringLiteral("Views"), m_schema.views, [](const View& v) {
            return std::pair{ObjectRef{ObjectKind::View, v.name, {}}, v.description};
        });
        auto routine = [](const Routine* r) {
            return std::pair{ObjectRef{KindOf(*r), r->name, r->package}, r->description};
        };
        b += indexSection(QStringLiteral("procedures"), QStringLiteral("Procedures"), procedures, routine);
        b += indexSection(QStringLiteral("functions"), QStringLiteral("Functions"), functions, routine);
        b += indexSection(QStringLiteral("packages"), QStringLiteral("Packages"), m_schema.packages, [](const Package& p) {
            return std::pair{ObjectRef{ObjectKind::Package, p.name, {}}, p.description};
        });
        b += indexSection(QStringLiteral("triggers"), QStringLiteral("Triggers"), m_schema.triggers, [](const Trigger& t) {
            return std::pair{ObjectRef{ObjectKind::Trigger, t.name, {}}, t.description};
        });
        b += indexSection(QStringLiteral("domains"), QStringLiteral("Domains"), domains, [](const Domain* d) {
            return std::pair{ObjectRef{ObjectKind::Domain, d->name, {}}, d->description};
        });
        b += indexSection(QStringLiteral("sequences"), QStringLiteral("Sequences"), m_schema.sequences,
                          [](const Sequence& s) { return std::pair{ObjectRef{ObjectKind::Sequence, s.name, {}}, s.description}; });
        b += indexSection(QStringLiteral("exceptions"), QStringLiteral("Exceptions"), m_schema.exceptions,
                          [](const DbException& e) {
                              return std::pair{ObjectRef{ObjectKind::Exception, e.name, {}}, e.description};
                          });
        b += indexSection(QStringLiteral("roles"), QStringLiteral("Roles"), m_schema.roles, [](const Role& r) {
            return std::pair{ObjectRef{ObjectKind::Role, r.name, {}}, r.description};
        });
        b += QStringLiteral("<script src=\"search-index.js\"></script>\n<script src=\"search.js\"></script>\n");
        add(QStringLiteral("index.html"),
            m_options.model.isEmpty() ? m_options.database : QStringLiteral("Model %1").arg(m_options.model),
            QStringLiteral("Data dictionary"), b);
    }

    void searchIndex()
    {
        QJsonArray entries;
        auto entry = [&](const ObjectRef& ref, const QString& label, const QString& comment) {
            entries.append(QJsonArray{ObjectKindName(ref.kind), label, DictionaryHref(ref), comment.trimmed()});
        };
        for (const Table& t : m_schema.tables) {
            entry({ObjectKind::Table, t.name, {}}, t.name, t.description);
            for (const Column& c : t.columns)
                entry({ObjectKind::Column, c.name, t.name}, t.name + QLatin1Char('.') + c.name, c.description);
        }
        for (const View& v : m_schema.views)
            entry({ObjectKind::View, v.name, {}}, v.name, v.description);
        for (const Routine& r : m_schema.routines)
            entry({KindOf(r), r.name, r.package}, r.qualifiedName(), r.description);
        for (const Package& p : m_schema.packages)
            entry({ObjectKind::Package, p.name, {}}, p.name, p.description);
        for (const Trigger& t : m_schema.triggers)
            entry({ObjectKind::Trigger, t.name, {}}, t.name, t.description);
        for (const Domain& d : m_schema.domains)
            entry({ObjectKind::Domain, d.name, {}}, d.name, d.description);
        for (const Sequence& s : m_schema.sequences)
            entry({ObjectKind::Sequence, s.name, {}}, s.name, s.description);
        for (const DbException& e : m_schema.exceptions)
            entry({ObjectKind::Exception, e.name, {}}, e.name, e.description);
        for (const Role& r : m_schema.roles)
            entry({ObjectKind::Role, r.name, {}}, r.name, r.description);
        // A script that assigns the index, so that it loads from file:// where fetch() may not.
        QByteArray js = "// The search index of the data dictionary: kind, name, page, comment.\nvar RELVANE_INDEX = ";
        js += QJsonDocument(entries).toJson(QJsonDocument::Compact);
        js += ";\n";
        m_files << DictionaryFile{QStringLiteral("search-index.js"), js};
    }

    const Schema& m_schema;
    const QList<DiagramPicture>& m_diagrams;
    const DictionaryOptions& m_options;
    DependencyGraph m_graph;
    QHash<QString, QStringList> m_dependents;
    QHash<QString, ObjectRef> m_keyRef;
    QHash<QString, QList<QPair<const Table*, const Constraint*>>> m_referencesIn;
    QHash<QString, QList<const Trigger*>> m_triggersOf;
    QHash<QString, QList<const Privilege*>> m_privilegesOn;
    QHash<QString, QList<ObjectRef>> m_domainUsers;
    QList<DictionaryFile> m_files;
    qsizetype m_findingCount = 0;
};

} // namespace

QList<DictionaryFile> DictionarySite(const Schema& schema, const QList<DiagramPicture>& diagrams,
                                     const DictionaryOptions& options)
{
    return SiteWriter(schema, diagrams, options).build();
}

} // namespace ddl
