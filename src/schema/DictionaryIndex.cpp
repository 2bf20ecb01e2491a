/*
 * Builds the dictionary's front page and the search index that its script filters. IndexPage puts
 * each kind of object in its own section of links and comments. Before the sections come the
 * search box, a navigation bar and, when there are any, the diagrams. SearchIndex writes one entry
 * per object and per table column, as a script that assigns a JSON array. Both take their links
 * from DictionaryHref, so index rows and search results point at the same pages and anchors.
 */
#include "DictionaryIndex.h"

#include "DictionaryHtml.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ddl {

using namespace html;

namespace {

// Writes an h2 whose id the navigation bar targets, with the item count, then one table row per
// item. row returns a pair of ref and comment. The label comes from RefLabel, so a packaged
// routine reads PACKAGE.NAME. An empty list gives "None." instead of a table.
template <typename List, typename Fn>
QString IndexSection(const QString& id, const QString& heading, const List& list, Fn row)
{
    QString s = QStringLiteral("<h2 id=\"%1\">%2 (%3)</h2>\n").arg(id, heading).arg(list.size());
    if (list.isEmpty())
        return s + QStringLiteral("<p class=\"none\">None.</p>\n");
    s += QStringLiteral("<table>\n<tbody>\n");
    for (const auto& item : list) {
        const auto [ref, comment] = row(item);
        s += QStringLiteral("<tr><td class=\"name\">%1</td><td class=\"comment\">%2</td></tr>\n")
                 .arg(Link(ref, RefLabel(ref)), Esc(comment.trimmed()));
    }
    return s + QStringLiteral("</tbody>\n</table>\n");
}

} // namespace

DictionaryFile IndexPage(const Schema& schema, const QList<DiagramPicture>& diagrams,
                         const DictionaryOptions& options, qsizetype findingCount)
{
    // Routines are split by kind into pointer lists, so procedures and functions get separate
    // sections. The pointers are valid only while schema is unchanged.
    QList<const Routine*> procedures, functions;
    for (const Routine& r : schema.routines)
        (r.kind == RoutineKind::Procedure ? procedures : functions) << &r;
    // The domain section's row function takes a pointer, hence this list.
    QList<const Domain*> domains;
    for (const Domain& d : schema.domains)
        domains << &d;

    QString b = Comment(schema.description);
    b += QStringLiteral("<div class=\"search\"><label for=\"search\">Search names and comments</label><br>"
                        "<input id=\"search\" type=\"search\" autocomplete=\"off\" placeholder=\"table, column, "
                        "procedure, comment\u2026\"><span id=\"result-count\" class=\"count\"></span>"
                        "<ul id=\"results\"></ul></div>\n");
    b += QStringLiteral("<nav class=\"kinds\">");
    if (!diagrams.isEmpty())
        b += QStringLiteral("<a href=\"#diagrams\">Diagrams</a>");
    // Each anchor id here must equal an id passed to IndexSection below, or its link leads
    // nowhere.
    static const char* const kinds[][2] = {{"tables", "Tables"},         {"views", "Views"},
                                           {"procedures", "Procedures"}, {"functions", "Functions"},
                                           {"packages", "Packages"},     {"triggers", "Triggers"},
                                           {"domains", "Domains"},       {"sequences", "Sequences"},
                                           {"exceptions", "Exceptions"}, {"roles", "Roles"}};
    for (const auto& kind : kinds)
        b += QStringLiteral("<a href=\"#%1\">%2</a>").arg(QLatin1String(kind[0]), QLatin1String(kind[1]));
    // The caller supplies the count, so the number matches the checks page it built.
    b += QStringLiteral("<a href=\"checks.html\">Checks (%1)</a></nav>\n").arg(findingCount);

    if (!diagrams.isEmpty()) {
        b += QStringLiteral("<h2 id=\"diagrams\">Diagrams (%1)</h2>\n<ul class=\"links\">\n").arg(diagrams.size());
        // Each diagram links to the page that DiagramPageName gives for its submodel; the number
        // of boxes is shown as its table count.
        for (const DiagramPicture& d : diagrams)
            b += QStringLiteral("<li><a href=\"%1\">%2</a> <span class=\"none\">%3 tables</span></li>\n")
                     .arg(Esc(DiagramPageName(d.submodel)), Esc(d.submodel))
                     .arg(d.boxes.size());
        b += QStringLiteral("</ul>\n");
    }
    b += IndexSection(QStringLiteral("tables"), QStringLiteral("Tables"), schema.tables, [](const Table& t) {
        return std::pair{ObjectRef{ObjectKind::Table, t.name, {}}, t.description};
    });
    b += IndexSection(QStringLiteral("views"), QStringLiteral("Views"), schema.views, [](const View& v) {
        return std::pair{ObjectRef{ObjectKind::View, v.name, {}}, v.description};
    });
    auto routine = [](const Routine* r) {
        return std::pair{ObjectRef{KindOf(*r), r->name, r->package}, r->description};
    };
    b += IndexSection(QStringLiteral("procedures"), QStringLiteral("Procedures"), procedures, routine);
    b += IndexSection(QStringLiteral("functions"), QStringLiteral("Functions"), functions, routine);
    b += IndexSection(QStringLiteral("packages"), QStringLiteral("Packages"), schema.packages, [](const Package& p) {
        return std::pair{ObjectRef{ObjectKind::Package, p.name, {}}, p.description};
    });
    b += IndexSection(QStringLiteral("triggers"), QStringLiteral("Triggers"), schema.triggers, [](const Trigger& t) {
        return std::pair{ObjectRef{ObjectKind::Trigger, t.name, {}}, t.description};
    });
    b += IndexSection(QStringLiteral("domains"), QStringLiteral("Domains"), domains, [](const Domain* d) {
        return std::pair{ObjectRef{ObjectKind::Domain, d->name, {}}, d->description};
    });
    b += IndexSection(QStringLiteral("sequences"), QStringLiteral("Sequences"), schema.sequences,
                      [](const Sequence& s) { return std::pair{ObjectRef{ObjectKind::Sequence, s.name, {}}, s.description}; });
    b += IndexSection(QStringLiteral("exceptions"), QStringLiteral("Exceptions"), schema.exceptions,
                      [](const DbException& e) {
                          return std::pair{ObjectRef{ObjectKind::Exception, e.name, {}}, e.description};
                      });
    b += IndexSection(QStringLiteral("roles"), QStringLiteral("Roles"), schema.roles, [](const Role& r) {
        return std::pair{ObjectRef{ObjectKind::Role, r.name, {}}, r.description};
    });
    // search-index.js has to load before search.js, because the script reads the global array when
    // it starts and stops if the array is missing.
    b += QStringLiteral("<script src=\"search-index.js\"></script>\n<script src=\"search.js\"></script>\n");
    // The title is the database name, or "Model X" when a model is set. The kind line reads "Data
    // dictionary".
    return Page(QStringLiteral("index.html"),
        options.model.isEmpty() ? options.database : QStringLiteral("Model %1").arg(options.model),
        QStringLiteral("Data dictionary"), b, options, !diagrams.isEmpty());
}

// Writes search-index.js with one entry each for every table, column, view, routine, package,
// trigger, domain, sequence, exception and role. Each entry is [kind name, label, href, trimmed
// comment], the positions the script reads. Columns are labelled TABLE.COLUMN, so searching for a
// table name also finds its columns. Routines use qualifiedName().
DictionaryFile SearchIndex(const Schema& schema)
{
    QJsonArray entries;
    auto entry = [&](const ObjectRef& ref, const QString& label, const QString& comment) {
        entries.append(QJsonArray{ObjectKindName(ref.kind), label, DictionaryHref(ref), comment.trimmed()});
    };
    for (const Table& t : schema.tables) {
        entry({ObjectKind::Table, t.name, {}}, t.name, t.description);
        for (const Column& c : t.columns)
            entry({ObjectKind::Column, c.name, t.name}, t.name + QLatin1Char('.') + c.name, c.description);
    }
    for (const View& v : schema.views)
        entry({ObjectKind::View, v.name, {}}, v.name, v.description);
    for (const Routine& r : schema.routines)
        entry({KindOf(r), r.name, r.package}, r.qualifiedName(), r.description);
    for (const Package& p : schema.packages)
        entry({ObjectKind::Package, p.name, {}}, p.name, p.description);
    for (const Trigger& t : schema.triggers)
        entry({ObjectKind::Trigger, t.name, {}}, t.name, t.description);
    for (const Domain& d : schema.domains)
        entry({ObjectKind::Domain, d.name, {}}, d.name, d.description);
    for (const Sequence& s : schema.sequences)
        entry({ObjectKind::Sequence, s.name, {}}, s.name, s.description);
    for (const DbException& e : schema.exceptions)
        entry({ObjectKind::Exception, e.name, {}}, e.name, e.description);
    for (const Role& r : schema.roles)
        entry({ObjectKind::Role, r.name, {}}, r.name, r.description);
    // A script that assigns the index, so that it loads from file:// where fetch() may not.
    QByteArray js = "// The search index of the data dictionary: kind, name, page, comment.\nvar RELVANE_INDEX = ";
    // The compact JSON array is written straight after the assignment, so the file is a single
    // JavaScript statement.
    js += QJsonDocument(entries).toJson(QJsonDocument::Compact);
    js += ";\n";
    return DictionaryFile{QStringLiteral("search-index.js"), js};
}

} // namespace ddl
