/*
 * Declares the functions module: the function query and its argument query, each paired with the
 * data source the constructor looks up by name.
 */
#pragma once
// Catalogue module: the user-defined functions and their arguments.

#include "CatalogueModule.h"

class TFunctionsDM : public TCatalogueModule {
    Q_OBJECT
public:
    TFunctionsDM(fb::Connection* target, fb::Transaction* transaction);

    data::TSqlQuery* Functions;
    data::TDataSource* FunctionsSrc;
    data::TSqlQuery* FunctionArguments;
    data::TDataSource* FunctionArgumentsSrc;

    void OpenCatalogue() override;
    void CloseCatalogue() override;
    void SavePositions() override;
    void RestorePositions() override;
};

extern TFunctionsDM* FunctionsDM;
