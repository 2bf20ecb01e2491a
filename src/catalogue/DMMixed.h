/*
 * Declares the mixed module: three independent queries, each with the data source the constructor
 * fetches by name, and the four catalogue overrides that drive them through shared name lists.
 */
#pragma once
// Catalogue module: the user-defined domains, the exceptions and the generators.

#include "CatalogueModule.h"

class TMixedDM : public TCatalogueModule {
    Q_OBJECT
public:
    TMixedDM(fb::Connection* target, fb::Transaction* transaction);

    data::TSqlQuery* Domains;
    data::TDataSource* DomainsSrc;
    data::TSqlQuery* Exceptions;
    data::TDataSource* ExceptionsSrc;
    data::TSqlQuery* Generators;
    data::TDataSource* GeneratorsSrc;

    void OpenCatalogue() override;
    void CloseCatalogue() override;
    void SavePositions() override;
    void RestorePositions() override;
};

extern TMixedDM* MixedDM;
