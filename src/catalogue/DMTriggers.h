#pragma once
// Catalogue module: the triggers with their messages and the constraints they implement.

#include "CatalogueModule.h"

class TTriggerDM : public TCatalogueModule {
    Q_OBJECT
public:
    TTriggerDM(fb::Connection* target, fb::Transaction* transaction);

    data::TSqlQuery* Trigger;
    data::TDataSource* TriggerSrc;
    data::TSqlQuery* TriggerMessages;
    data::TDataSource* TriggerMessagesSrc;
    data::TSqlQuery* TrgConstraints;
    data::TDataSource* TrgConstraintsSrc;

    void OpenCatalogue() override;
    void CloseCatalogue() override;
    void SavePositions() override;
    void RestorePositions() override;
};

extern TTriggerDM* TriggerDM;
