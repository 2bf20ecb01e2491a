#pragma once
// The data dictionary's way in: the index page of every object by kind with its
// comment and the search box, and the search index the box reads (a script that
// assigns it, so that it loads from file:// where fetch() may not).

#include "DataDictionary.h"

namespace ddl {

DictionaryFile IndexPage(const Schema& schema, const QList<DiagramPicture>& diagrams,
                         const DictionaryOptions& options, qsizetype findingCount);
DictionaryFile SearchIndex(const Schema& schema);

} // namespace ddl
