#include "CatalogueModule.h"

void TCatalogueModule::openQueries(const QStringList& names)
{
    for (const QString& n : names)
        query(n)->Open();
}

void TCatalogueModule::closeQueries(const QStringList& names)
{
    for (const QString& n : names)
        query(n)->Close();
}

void TCatalogueModule::savePositions(const QStringList& names)
{
    for (const QString& n : names)
        m_positions.insert(n, query(n)->GetPosition());
}

void TCatalogueModule::restorePositions(const QStringList& names)
{
    // Masters come first in every list, so each detail has followed its restored
    // master before its own position is applied.
    for (const QString& n : names)
        query(n)->SetPosition(m_positions.value(n));
}
