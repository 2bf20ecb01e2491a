/*
 * Turns schema names into file names, links and escaped HTML, and wraps page bodies into complete
 * UTF-8 pages of the data dictionary. DictionarySlug is the single mapping from a name to a
 * file-safe token. DictionaryHref, PageName, DiagramPageName and Anchor all build on it, so a link
 * agrees with the page or anchor it targets as long as both sides use these helpers. Text passes
 * through HtmlEscape before it enters markup. Page adds the shared header, navigation and footer
 * around a body. The style sheet and search script are fixed texts, returned as bytes to be
 * written beside the pages.
 */
#include "DictionaryHtml.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace ddl {

// Escapes the five characters that have meaning in HTML, so the result fits element content and
// both single- and double-quoted attributes. Example: a<b & 'c' becomes a&lt;b &amp; &#39;c&#39;.
QString HtmlEscape(const QString& text)
{
    QString out;
    // Reserves an eighth more room for entity expansion. This is only a size hint.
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

// Maps a name to the token used in file names and anchors. A name of 1 to 80 upper-case ASCII
// letters, digits and underscores is kept unchanged, so table ORDERS gets table-ORDERS.html.
QString DictionarySlug(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z0-9_]{1,80}$"));
    if (plain.match(name).hasMatch())
        return name;
    // Anything else (lower case, which a case-insensitive file system would fold onto
    // the upper-case name, spaces, quotes, slashes, other scripts) gets a hash of the
    // whole name, so that two names never share a file.
    QString kept;
    // Keeps at most 40 characters, turning each one outside ASCII letters, digits and underscore
    // into an underscore. Example: "Order Items" becomes Order_Items, then a dash, then the first
    // 10 hex digits of the SHA-1 of the full UTF-8 name. The dash is left out only when kept is
    // empty, which happens only for an empty name.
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

// Builds the relative link to an object's place in the dictionary. Columns, indexes and
// constraints are anchors on their table's page, with the prefixes c-, i- and k- so that parts
// sharing a name do not collide. Example: column ID of ORDERS gives table-ORDERS.html#c-ID.
// Domains, sequences, exceptions and roles are anchors on their list pages.
QString DictionaryHref(const ObjectRef& ref)
{
    const QString slug = DictionarySlug(ref.name);
    switch (ref.kind) {
    case ObjectKind::Column: return html::PageName(ObjectKind::Table, ref.owner) + QStringLiteral("#c-") + slug;
    case ObjectKind::Index: return html::PageName(ObjectKind::Table, ref.owner) + QStringLiteral("#i-") + slug;
    case ObjectKind::Constraint: return html::PageName(ObjectKind::Table, ref.owner) + QStringLiteral("#k-") + slug;
    case ObjectKind::Domain: return QStringLiteral("domains.html#d-") + slug;
    case ObjectKind::Sequence: return QStringLiteral("sequences.html#g-") + slug;
    case ObjectKind::Exception: return QStringLiteral("exceptions.html#e-") + slug;
    case ObjectKind::Role: return QStringLiteral("roles.html#r-") + slug;
    case ObjectKind::Procedure:
    case ObjectKind::Function:
        // A routine inside a package is an anchor on the package page, with p- or f- by kind. A
        // routine without a package gets a page of its own.
        if (!ref.owner.isEmpty())
            return html::PageName(ObjectKind::Package, ref.owner)
                 + (ref.kind == ObjectKind::Procedure ? QStringLiteral("#p-") : QStringLiteral("#f-")) + slug;
        return html::PageName(ref.kind, ref.name);
    // Tables, views, packages and triggers have pages of their own. Any other kind that reaches
    // this branch gets no prefix from PagePrefix.
    default: return html::PageName(ref.kind, ref.name);
    }
}

// The submodel goes through the same slug; for example, SALES gives diagram-SALES.html.
QString DiagramPageName(const QString& submodel)
{
    return QStringLiteral("diagram-") + DictionarySlug(submodel) + QStringLiteral(".html");
}

namespace html {

// Gives the file-name prefix for kinds with pages of their own. Every other kind gets an empty
// prefix.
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

QString PageName(ObjectKind kind, const QString& name)
{
    return PagePrefix(kind) + DictionarySlug(name) + QStringLiteral(".html");
}


// Maps a routine to the Procedure or Function kind used in refs and page names.
ObjectKind KindOf(const Routine& r)
{
    return r.kind == RoutineKind::Procedure ? ObjectKind::Procedure : ObjectKind::Function;
}

namespace {

// Written as style.css, which every page built by Page links to. Its selectors match the classes
// used in the generated markup, such as tag, none, comment and name. The print rules hide the
// header, the search box and the kind navigation.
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

// Written as search.js. It needs the search, results and result-count elements that IndexPage
// writes, plus the global index array from search-index.js; if any is missing it does nothing.
// Every whitespace-separated word must appear, ignoring case, in the name or the comment. All
// matches are counted, but only the first 200 are listed, and comments are cut to 120 characters.
// Entries are built with textContent, so index values are never parsed as HTML.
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

// Gives the database name, with the model appended after an em dash when one is set. It appears at
// the right of every page header.
QString Subtitle(const DictionaryOptions& options)
{
    return options.model.isEmpty() ? options.database
                                   : QStringLiteral("%1 \u2014 model %2").arg(options.database, options.model);
}

// The generation time is appended only when options.generated is non-empty.
QString Footer(const DictionaryOptions& options)
{
    QString s = QStringLiteral("Written by Relvane from the catalogue of %1").arg(options.database);
    if (!options.generated.isEmpty())
        s += QStringLiteral(" on ") + options.generated;
    return s + QLatin1Char('.');
}

} // namespace

// Both return fixed texts for the caller to write. The file names must stay style.css and
// search.js, which Page and IndexPage refer to.
QByteArray StyleSheet() { return QByteArray(kStyle); }
QByteArray SearchScript() { return QByteArray(kSearchScript); }

QString Esc(const QString& s) { return HtmlEscape(s); }

// Both the href and the label are escaped, so quotes or ampersands in a name cannot break the
// attribute or the link text.
QString Link(const ObjectRef& ref, const QString& label)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(Esc(DictionaryHref(ref)), Esc(label));
}

QString Link(const ObjectRef& ref) { return Link(ref, ref.name); }

// Uses the same slug as DictionaryHref, so an id built with Anchor("c-", name) on a table page
// matches the #c- link to that column.
QString Anchor(const QString& prefix, const QString& name)
{
    return prefix + DictionarySlug(name);
}

// Returns an empty string for an empty or blank description, so callers add no empty paragraph.
// Otherwise the trimmed text is escaped, and the comment class keeps its line breaks.
QString Comment(const QString& description)
{
    return description.trimmed().isEmpty() ? QString()
                                            : QStringLiteral("<p class=\"comment\">%1</p>").arg(Esc(description.trimmed()));
}

QString Code(const QString& text) { return QStringLiteral("<pre><code>%1</code></pre>").arg(Esc(text)); }

// Strips a leading DEFAULT, in any letter case, or a leading '=', and the spaces after it.
// Example: "  default 0 " gives "0", and "= CURRENT_DATE" gives "CURRENT_DATE". Any other text is
// only trimmed.
QString DefaultValue(const QString& source)
{
    QString s = source.trimmed();
    if (s.startsWith(QLatin1String("DEFAULT"), Qt::CaseInsensitive))
        s = s.mid(7).trimmed();
    else if (s.startsWith(QLatin1Char('=')))
        s = s.mid(1).trimmed();
    return s;
}

// Neither argument is escaped here, so callers pass text that is already valid HTML.
QString Tag(const QString& cls, const QString& text)
{
    return QStringLiteral("<span class=\"tag %1\">%2</span>").arg(cls, text);
}

QString RefLabel(const ObjectRef& r)
{
    return r.owner.isEmpty() ? r.name : r.owner + QLatin1Char('.') + r.name;
}

// Wraps an already-escaped body in a complete page. The title element reads "kind title" when a
// kind is given, and the h1 shows the kind above the title. The header links to the index, the
// checks and the list pages, and adds Diagrams only when withDiagrams is true. The page is encoded
// as UTF-8, matching its meta charset.
DictionaryFile Page(const QString& name, const QString& title, const QString& kind, const QString& body,
                    const DictionaryOptions& options, bool withDiagrams)
{
    QString html;
    // Reserves about 2 KB beyond the body for the fixed frame. This is only a size hint.
    html.reserve(body.size() + 2048);
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
    html += QStringLiteral("<title>%1</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body>\n")
                .arg(Esc(kind.isEmpty() ? title : kind + QLatin1Char(' ') + title));
    html += QStringLiteral("<header class=\"site\"><span class=\"brand\">Data dictionary</span>"
                           "<a href=\"index.html\">Index</a>");
    if (withDiagrams)
        html += QStringLiteral("<a href=\"index.html#diagrams\">Diagrams</a>");
    html += QStringLiteral("<a href=\"checks.html\">Checks</a><a href=\"domains.html\">Domains</a>"
                           "<a href=\"sequences.html\">Sequences</a><a href=\"exceptions.html\">Exceptions</a>"
                           "<a href=\"roles.html\">Roles and grants</a>");
    html += QStringLiteral("<span class=\"db\">%1</span></header>\n<main>\n").arg(Esc(Subtitle(options)));
    if (!kind.isEmpty())
        html += QStringLiteral("<h1><span class=\"kind\">%1</span>%2</h1>\n").arg(Esc(kind), Esc(title));
    else
        html += QStringLiteral("<h1>%1</h1>\n").arg(Esc(title));
    html += body;
    html += QStringLiteral("</main>\n<footer>%1</footer>\n</body>\n</html>\n").arg(Esc(Footer(options)));
    return DictionaryFile{name, html.toUtf8()};
}

} // namespace html
} // namespace ddl
