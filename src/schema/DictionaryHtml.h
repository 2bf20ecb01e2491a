#pragma once
// The pieces every page of the data dictionary is made of: escaping, links to an
// object's page, the page frame with its header and footer, and the style sheet and
// search script written beside the pages.

#include "DataDictionary.h"

namespace ddl::html {

// The page of an object of its own ("table-ORDERS.html").
QString PageName(ObjectKind kind, const QString& name);
ObjectKind KindOf(const Routine& r);

QByteArray StyleSheet();
QByteArray SearchScript();

QString Esc(const QString& s);
QString Link(const ObjectRef& ref, const QString& label);
QString Link(const ObjectRef& ref);
// "OWNER.NAME" for a part of an object, else its name.
QString RefLabel(const ObjectRef& r);
QString Anchor(const QString& prefix, const QString& name);
QString Comment(const QString& description);
QString Code(const QString& text);
// "DEFAULT 0" -> "0"
QString DefaultValue(const QString& source);
QString Tag(const QString& cls, const QString& text);

// A whole page: the header with the links to the lists (and to the diagrams where the
// site has any), the title, the body and the footer naming what was documented.
DictionaryFile Page(const QString& name, const QString& title, const QString& kind, const QString& body,
                    const DictionaryOptions& options, bool withDiagrams);

} // namespace ddl::html
