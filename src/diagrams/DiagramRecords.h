#pragma once
// The vertex and edge rows of submodels (MODELLVERTICES, MODELLEDGES) and the stored
// diagram of a submodel (SUBMODELL.DIAGRAM). Every operation takes the submodel by
// name and first makes it current in the repository's submodel query (an exact,
// case-sensitive search), which re-runs the vertex and edge queries for it.

#include <QByteArray>
#include <QList>
#include <QString>

// Vertex and edge kind codes; the only kinds written.
inline constexpr int VertexKindTable = 1;
inline constexpr int EdgeKindReference = 1;

// Makes the submodel current; false when there is no such row in the open model.
bool LocateSubmodel(const QString& submodel);

// True when the row was posted; a refused insert is cancelled quietly.
bool AddVertexRecord(const QString& submodel, const QString& table, int kind, int id);
bool AddEdgeRecord(const QString& submodel, const QString& edgeName, const QString& sourceTable, int id, int kind,
                   const QString& targetTable);
// Many edge rows at once (a reconciliation draws hundreds): one transaction, all
// or none. False with the reason when they were refused; nothing was written then.
struct EdgeRecord {
    QString name;
    QString source;
    QString target;
    int id = 0;
};
bool AddEdgeRecords(const QString& submodel, const QList<EdgeRecord>& rows, QString& error);
// True when exactly one row has the id; the query then stands on it. More than one
// row with the id is a fault of the rows and finds nothing.
bool FindVertexRecord(const QString& submodel, int id, QString& table);
bool FindEdgeRecord(const QString& submodel, int id, QString& edgeName);
// Deletes the vertex row and the submodel's edge rows from or to its table: those
// edges leave the picture with the vertex.
void DeleteVertexRecord(const QString& submodel, int id);
void DeleteEdgeRecord(const QString& submodel, int id);

// Many rows at once, in one transaction, all or none: the vertex rows with the ids
// (and the submodel's edge rows from or to their tables) and the edge rows with the
// ids. False with the reason when refused; nothing was deleted then.
bool DeleteRecords(const QString& submodel, const QList<int>& vertexIds, const QList<int>& edgeIds, QString& error);

// The submodel's edge rows that start or end at the table.
void DeleteEdgeRecordsOfTable(const QString& submodel, const QString& table);
// After a table was dropped from the database: every edge row of the open model
// that starts or ends at it, in all submodels (the vertex rows go separately).
void DeleteTableEdgeRecords(const QString& table);
// The highest VERTICES_ID / EDGE_ID among the submodel's rows (0 when none), so
// that new object ids stay above every id a row already carries.
int HighestRecordId(const QString& submodel);

// The stored diagram as it is in the repository now (read afresh, not from the
// query's cache). False when the submodel does not exist.
bool ReadStoredDiagram(const QString& submodel, QByteArray& bytes);
// Writes the blob through the submodel query's row; on failure the row edit is
// cancelled and error says why.
bool WriteStoredDiagram(const QString& submodel, const QByteArray& bytes, QString& error);
