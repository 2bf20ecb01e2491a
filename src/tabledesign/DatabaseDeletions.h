#pragma once
// Dropping a table or a foreign key from the target database together with the
// diagram rows that show it, and deleting a submodel with its rows. The main
// window and the diagram windows both call these; the open diagram windows and
// the open model come from the registered diagram host.
//
// The table and the key are given by name and found exactly, whatever the
// navigator's filter shows; a name that is not there stops with a message.

#include <QString>

// True when the table was dropped. Its vertex rows in every submodel of the
// open model go, and so do the edge rows that start or end at it; every open
// diagram drops the objects whose rows are gone.
bool DeleteRelationFromDataBase(const QString& table);

// True when the foreign key was dropped. The edge rows named after it go in every
// submodel of the open model, and every open diagram drops the orphaned edges.
bool DeleteForeignKeyFromDataBase(const QString& table, const QString& constraint);

// Deletes the submodel row with its vertex and edge rows in one transaction and
// runs the submodel query again. False (after the message) when that failed.
bool DeleteSubmodel(int modellId, const QString& submodel);

// After vertex or edge rows changed behind the windows' backs: runs the open
// submodel's vertex and edge queries again, drops from every open diagram the
// objects whose rows are gone, and makes the active window's submodel current.
void RemoveOrphansInAllDiagrams();

// The statement texts, line by line as they are sent.
extern const QStringList RelVertexDeleterSql;
extern const QStringList RelEdgeDeleterSql;
