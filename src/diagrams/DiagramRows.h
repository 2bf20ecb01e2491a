#pragma once
// What the diagram window reads besides its picture, without moving a query: the
// open submodel's vertex and edge rows, and the target database's tables and
// foreign keys as they are committed now (the navigator's filter plays no part).

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace dc {
class TDCObject;
}

namespace diagramrows {

bool isTableVertex(const dc::TDCObject* o);
bool isReference(const dc::TDCObject* o);

struct ForeignKey {
    QString name;
    QString source;
    QString target;
};
// Every foreign key of the target, or only the one named `only`.
QList<ForeignKey> targetForeignKeys(const QString& only = {});
QSet<QString> targetTables();
bool foreignKeyExists(const QString& name, const QString& source, const QString& target);

// A column as a table box shows it: its name and what it takes part in.
struct TableColumn {
    QString name;
    bool primary = false;
    bool foreign = false;
    bool unique = false;
    bool notNull = false; // the column's own NOT NULL
};
// Every table's columns in their order, read in two queries.
QHash<QString, QList<TableColumn>> targetColumns();

struct VertexRow {
    QString table;
    int id;
};
struct EdgeRow {
    QString name;
    QString source;
    QString target;
    int id;
};
QList<VertexRow> vertexRows();
QList<EdgeRow> edgeRows();

} // namespace diagramrows
