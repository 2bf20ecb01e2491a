#pragma once
// The schema as documentation: a static site of plain HTML and CSS that opens from the
// file system (no server, nothing fetched from elsewhere) and prints well. An index of
// every object by kind with its comment and a search over an index written beside the
// pages; a page per table, view, procedure, function, package and trigger; lists of
// domains, sequences, exceptions, roles and grants; a page per submodel diagram whose
// boxes link to their tables' pages; the checks page with the findings of
// DictionaryFindings. Pure functions: the pages are made as strings, the caller
// writes them.

#include "DictionaryChecks.h"

#include <QByteArray>
#include <QRectF>

namespace ddl {

// A table box of a diagram picture, in the picture's coordinates.
struct DiagramBoxLink {
    QString table;
    QRectF rect;
};

// A submodel's diagram as drawn: an SVG document (its viewBox 0 0 width height) and
// where its table boxes are, so that each box becomes a link to its table's page.
struct DiagramPicture {
    QString submodel;
    QByteArray svg;
    QSizeF size;
    QList<DiagramBoxLink> boxes;
};

struct DictionaryOptions {
    QString database; // shown on every page: what was documented
    QString model;    // the model whose diagrams are shown, if any
    QString generated; // when, as the caller wants it shown
};

struct DictionaryFile {
    QString name; // a plain file name, no folders
    QByteArray content;
};

// A name that is safe as a file name and a fragment on every file system and in a URL,
// and unique among the names of one kind: the name itself when it is a plain upper-case
// identifier, else its letters, digits and underscores followed by a short hash of the
// whole name.
QString DictionarySlug(const QString& name);
// The page (and fragment) that shows an object: "table-ORDERS.html",
// "table-ORDERS.html#c-CUSTOMER_ID", "domains.html#d-D_ID", "package-P.html#p-RUN".
QString DictionaryHref(const ObjectRef& ref);
QString DiagramPageName(const QString& submodel);

// Every file of the site: index.html, style.css, search-index.js, search.js,
// checks.html, the object pages, the lists, and per diagram its page and its .svg.
QList<DictionaryFile> DictionarySite(const Schema& schema, const QList<DiagramPicture>& diagrams,
                                     const DictionaryOptions& options);

// Text safe inside HTML elements and quoted attributes.
QString HtmlEscape(const QString& text);

} // namespace ddl
