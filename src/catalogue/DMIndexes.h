#pragma once
// Catalogue module: every index of the target database and its columns.

#include "CatalogueModule.h"

class TIndexesDM : public TCatalogueModule {
    Q_OBJECT
public:
    TIndexesDM(fb::Connection* target, fb::Transaction* transaction);

    data::TSqlQuery* Indexes;
    data::TDataSource* IndexSrc;
    data::TSqlQuery* IndexSegments;
    data::TDataSource* IndexSegmentSrc;

    void OpenCatalogue() override;
    void CloseCatalogue() override;
    void SavePositions() override;
    void RestorePositions() override;
};

extern TIndexesDM* IndexesDM;
