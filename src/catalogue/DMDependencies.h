#pragma once
// Catalogue module: what depends on the current table. It starts as the list of all
// dependencies and is switched for good to the current table's on first opening.

#include "CatalogueModule.h"

class TDependenciesDM : public TCatalogueModule {
    Q_OBJECT
public:
    TDependenciesDM(fb::Connection* target, fb::Transaction* transaction);

    data::TSqlQuery* Dependencies;
    data::TDataSource* DependenciesSrc;
    int FDependencyKind = 0;
    // The current table whose dependents are listed; start-up gives the table list's source.
    data::TDataSource* RelationsSource = nullptr;

    void OpenCatalogue() override;
    void CloseCatalogue() override;
    void DataModuleCreate();

private:
    void SelectDependencyKind(int kind);
};

extern TDependenciesDM* DependenciesDM;
