/*
 * Declares the users-and-roles catalogue module: each query next to the data source that its
 * details name as master, plus the four catalogue lifecycle overrides.
 */
#pragma once
// Catalogue module: users and roles of the target database with their privileges and memberships.

#include "CatalogueModule.h"

class TUserDataDM : public TCatalogueModule {
    Q_OBJECT
public:
    TUserDataDM(fb::Connection* target, fb::Transaction* transaction);

    data::TSqlQuery* Users;
    data::TDataSource* UserSrc;
    data::TSqlQuery* URelations;
    data::TDataSource* URelationsSrc;
    data::TSqlQuery* URPrivileges;
    data::TDataSource* URPrivilegesSrc;
    data::TSqlQuery* MemberOf;
    // The source of MemberOf; its name does not follow the query's name.
    data::TDataSource* UMemberSrc;
    data::TSqlQuery* Roles;
    data::TDataSource* RolesSrc;
    data::TSqlQuery* RoleRelation;
    data::TDataSource* RoleRelationsSrc;
    data::TSqlQuery* RRPrivileges;
    data::TDataSource* RRPrivilegesSrc;
    data::TSqlQuery* MembersOf;
    data::TDataSource* MembersOfSrc;

    void OpenCatalogue() override;
    void CloseCatalogue() override;
    void SavePositions() override;
    void RestorePositions() override;
};

// The definition starts it at nullptr until start-up assigns the module.
extern TUserDataDM* UserDataDM;
