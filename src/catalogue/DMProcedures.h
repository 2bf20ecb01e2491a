/*
 * Declares the procedures module: one query per level of the procedure, parameter and domain
 * chain, each paired with the data source the constructor looks up by name, plus the four
 * catalogue overrides.
 */
#pragma once
// Catalogue module: the stored procedures with their parameters and the parameters' domains.

#include "CatalogueModule.h"

class TProceduresDM : public TCatalogueModule {
    Q_OBJECT
public:
    TProceduresDM(fb::Connection* target, fb::Transaction* transaction);

    data::TSqlQuery* Procedures;
    data::TDataSource* ProceduresSrc;
    data::TSqlQuery* ProcedureParameters;
    data::TDataSource* ProcedureParameterSrc;
    data::TSqlQuery* ProcedureParamFieldInfo;
    data::TDataSource* ProcParamFieldInfoSrc;

    void OpenCatalogue() override;
    void CloseCatalogue() override;
    void SavePositions() override;
    void RestorePositions() override;
};

extern TProceduresDM* ProceduresDM;
