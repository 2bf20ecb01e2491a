#pragma once
// The data dictionary of a database written into a folder, for the command line
// (--document) and the main window (Tools > Document Model): the catalogue read in
// one snapshot, the site made by DictionarySite, and the folder written as a whole.

#include "DataDictionary.h"

namespace fb {
class Connection;
}

#include <functional>

namespace ddl {

struct DocumentResult {
    bool ok = false;
    QString error;     // what went wrong, when not ok
    int files = 0;     // written
    qint64 bytes = 0;  // written
    int findings = 0;  // on the checks page
};

// Whether `folder` may receive a site: it is missing (its parent folders are made),
// an empty folder, or a data dictionary written before (it holds the marker file
// that every site gets); and the folder beside which the new site is first written
// can be written. Anything else is refused, so that no file of the user's is lost.
bool CheckDictionaryFolder(const QString& folder, QString& error);

// Writes the files into a new folder beside `folder` and only when every file is
// written moves it into place, replacing an earlier site; on failure nothing is left
// behind and an earlier site stays as it was.
bool WriteDictionaryFolder(const QString& folder, const QList<DictionaryFile>& files, QString& error,
                           qint64* bytes = nullptr);

// The pictures of a site, drawn once the schema is read (so that they show its columns).
using DiagramsOf = std::function<QList<DiagramPicture>(const Schema& schema)>;

// The site of a schema already read.
DocumentResult DocumentSchema(const Schema& schema, const QList<DiagramPicture>& diagrams,
                              const DictionaryOptions& options, const QString& folder);

// Reads the database of an open connection in one snapshot and writes its site.
DocumentResult DocumentConnection(fb::Connection* connection, const QList<DiagramPicture>& diagrams,
                                  const DictionaryOptions& options, const QString& folder);
DocumentResult DocumentConnection(fb::Connection* connection, const DiagramsOf& diagrams,
                                  const DictionaryOptions& options, const QString& folder);

// Attaches to `database` (a local path, or host[/port]:path through a server) read-only
// as `user`, and writes its site. The folder is checked before the database is read.
// A missing database, a wrong password, a database of dialect 1 or a folder that
// cannot be written fail with the reason.
DocumentResult DocumentDatabase(const QString& database, const QString& folder, const QString& user,
                                const QString& password, const QList<DiagramPicture>& diagrams = {},
                                const QString& model = {});
DocumentResult DocumentDatabase(const QString& database, const QString& folder, const QString& user,
                                const QString& password, const DiagramsOf& diagrams, const QString& model);

} // namespace ddl
