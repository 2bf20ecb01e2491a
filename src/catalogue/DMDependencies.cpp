/*
 * Builds the dependencies module with a single query that at first lists every row of
 * RDB$DEPENDENCIES by dependent name. The first OpenCatalogue replaces that text with one limited
 * to rows that depend on the current row of RelationsSource, and the query keeps that text
 * afterwards.
 */
#include "DMDependencies.h"

TDependenciesDM* DependenciesDM = nullptr;

TDependenciesDM::TDependenciesDM(fb::Connection* target, fb::Transaction* transaction)
    : TCatalogueModule(QStringLiteral("DependenciesDM"), target, transaction)
{
    Dependencies = addQuery({QStringLiteral("Dependencies"), QStringLiteral("DependenciesSrc"), {}, {},
                             {QStringLiteral("SELECT * FROM RDB$DEPENDENCIES"), QStringLiteral("ORDER BY RDB$DEPENDENT_NAME")}});
    DependenciesSrc = source(QStringLiteral("DependenciesSrc"));
    DataModuleCreate();
}

void TDependenciesDM::DataModuleCreate() { FDependencyKind = 0; }

void TDependenciesDM::OpenCatalogue()
{
    // Kind 0 means the initial text is still in place. The switch opens the query itself, so the
    // Active check below skips a second Open.
    if (FDependencyKind == 0)
        SelectDependencyKind(1);
    if (!Dependencies->Active())
        Dependencies->Open();
}

void TDependenciesDM::CloseCatalogue() { Dependencies->Close(); }

void TDependenciesDM::SelectDependencyKind(int kind)
{
    Q_UNUSED(kind);
    Dependencies->Close();
    // The master is detached while the text changes and attached again once the :RDB$RELATION_NAME
    // parameter exists.
    Dependencies->setMasterSource(nullptr);
    Dependencies->setSQL({QStringLiteral("SELECT * FROM RDB$DEPENDENCIES"),
                          QStringLiteral("WHERE RDB$DEPENDED_ON_TYPE=0 AND RDB$DEPENDED_ON_NAME=:RDB$RELATION_NAME")});
    Dependencies->setMasterSource(RelationsSource);
    FDependencyKind = 1;
    Dependencies->Open();
}
