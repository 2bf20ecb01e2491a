/*
 * Declares the constraints module with one public query and one data source per level, twelve
 * pointers that the constructor fills. The script connection and transaction default to null and
 * are handed only to the RefCnIndexFields query.
 */
#pragma once
// Catalogue module: every constraint with its check trigger, rules, indexes and columns.

#include "CatalogueModule.h"

class TConstraintsDM : public TCatalogueModule {
    Q_OBJECT
public:
    TConstraintsDM(fb::Connection* target, fb::Transaction* transaction, fb::Connection* scriptConnection = nullptr, fb::Transaction* scriptTransaction = nullptr);

    data::TSqlQuery* Constraints;
    data::TDataSource* ConstraintsSrc;
    data::TSqlQuery* ConstraintsTrigger;
    data::TDataSource* ConstraintTriggerSrc;
    data::TSqlQuery* RefConstraints;
    data::TDataSource* RefConstraintsSrc;
    data::TSqlQuery* RefConstInd;
    data::TDataSource* RefConstIndSrc;
    data::TSqlQuery* ConstIndFields;
    data::TDataSource* ConstIndFieldsSrc;
    data::TSqlQuery* RefCnIndexFields;
    data::TDataSource* RefCnIndexFieldsSrc;

    void OpenCatalogue() override;
    void CloseCatalogue() override;
    void SavePositions() override;
    void RestorePositions() override;
};

// Global access point to the module, defined in the source file as null.
extern TConstraintsDM* ConstraintsDM;
