#pragma once
// Catalogue module: the views of the target database, the relations each view reads and its columns.

#include "CatalogueModule.h"

class TViewsDM : public TCatalogueModule {
    Q_OBJECT
public:
    TViewsDM(fb::Connection* target, fb::Transaction* transaction);

    data::TSqlQuery* View;
    data::TDataSource* ViewSource;
    data::TSqlQuery* Views;
    data::TDataSource* ViewsSource;
    data::TSqlQuery* ViewFields;
    data::TDataSource* ViewFieldsSrc;
    data::TSqlQuery* ViewRelationInf;
    data::TDataSource* ViewRelInfSrc;
    data::TSqlQuery* ViewFieldInf;
    data::TDataSource* ViewFieldInfSrc;

    void OpenCatalogue() override;
    void CloseCatalogue() override;
    void SavePositions() override;
    void RestorePositions() override;
};

extern TViewsDM* ViewsDM;
