/*
 * Builds the users-and-roles catalogue from RDB$USER_PRIVILEGES and RDB$ROLES as two master-detail
 * chains. Users lists each grantee that is not a role. Under the current user come the tables it
 * holds rights on, the rights on the current one of those, and the roles it belongs to. Roles
 * lists every role, and under the current role come its tables, the rights on the current one, and
 * its members. OpenCatalogue opens the queries in kOpen order, and CloseCatalogue closes them in
 * reverse.
 */
#include "DMUserData.h"

TUserDataDM* UserDataDM = nullptr;

namespace {
// Each detail comes after the query whose source it names as master, so the user chain and the
// role chain each open top-down. kClose is this list reversed.
const QStringList kOpen = {QStringLiteral("Users"), QStringLiteral("URelations"), QStringLiteral("URPrivileges"), QStringLiteral("MemberOf"), QStringLiteral("Roles"), QStringLiteral("RoleRelation"), QStringLiteral("RRPrivileges"), QStringLiteral("MembersOf")};
const QStringList kClose = {QStringLiteral("MembersOf"), QStringLiteral("RRPrivileges"), QStringLiteral("RoleRelation"), QStringLiteral("Roles"), QStringLiteral("MemberOf"), QStringLiteral("URPrivileges"), QStringLiteral("URelations"), QStringLiteral("Users")};
} // namespace

TUserDataDM::TUserDataDM(fb::Connection* target, fb::Transaction* transaction)
    : TCatalogueModule(QStringLiteral("UserDataDM"), target, transaction)
{
    // A grantee whose name is also in RDB$ROLES is a role, so NOT EXISTS drops it. DISTINCT
    // collapses a user's many privilege rows to one.
    Users = addQuery({QStringLiteral("Users"), QStringLiteral("UserSrc"), {}, {QStringLiteral("RDB$USER")},
                  {QStringLiteral("SELECT DISTINCT RDB$USER"), QStringLiteral("FROM   RDB$USER_PRIVILEGES RUP"), QStringLiteral("WHERE NOT EXISTS"), QStringLiteral("       ( SELECT DISTINCT RDB$ROLE_NAME FROM RDB$ROLES ROL"), QStringLiteral("         WHERE  ROL.RDB$ROLE_NAME = RUP.RDB$USER )")}});
    UserSrc = source(QStringLiteral("UserSrc"));
    URelations = addQuery({QStringLiteral("URelations"), QStringLiteral("URelationsSrc"), QStringLiteral("UserSrc"), {},
                  {QStringLiteral("SELECT DISTINCT  RDB$USER,"), QStringLiteral("                 RDB$RELATION_NAME"), QStringLiteral("FROM   RDB$USER_PRIVILEGES"), QStringLiteral("WHERE  RDB$USER =:RDB$USER")}});
    URelationsSrc = source(QStringLiteral("URelationsSrc"));
    // Both parameters name columns of the current URelations row, so only the current user's
    // rights on the current table are listed.
    URPrivileges = addQuery({QStringLiteral("URPrivileges"), QStringLiteral("URPrivilegesSrc"), QStringLiteral("URelationsSrc"), {},
                  {QStringLiteral("SELECT DISTINCT RDB$USER,"), QStringLiteral("       RDB$PRIVILEGE,"), QStringLiteral("       RDB$GRANT_OPTION,"), QStringLiteral("       RDB$RELATION_NAME,"), QStringLiteral("       RDB$GRANTOR"), QStringLiteral("FROM RDB$USER_PRIVILEGES"), QStringLiteral("WHERE RDB$USER=:RDB$USER AND"), QStringLiteral("      RDB$RELATION_NAME =:RDB$RELATION_NAME")}});
    URPrivilegesSrc = source(QStringLiteral("URPrivilegesSrc"));
    // In Firebird a role grant is a privilege row of kind 'M' whose RDB$RELATION_NAME holds the
    // role name. This lists the roles granted to the current user.
    MemberOf = addQuery({QStringLiteral("MemberOf"), QStringLiteral("UMemberSrc"), QStringLiteral("UserSrc"), {},
                  {QStringLiteral("SELECT DISTINCT RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES"), QStringLiteral("WHERE  RDB$PRIVILEGE = 'M' AND"), QStringLiteral("       RDB$USER=:RDB$USER")}});
    UMemberSrc = source(QStringLiteral("UMemberSrc"));
    Roles = addQuery({QStringLiteral("Roles"), QStringLiteral("RolesSrc"), {}, {},
                  {QStringLiteral("SELECT * FROM RDB$ROLES")}});
    RolesSrc = source(QStringLiteral("RolesSrc"));
    // Here the role is the grantee: its name stands in the RDB$USER column, matched to
    // :RDB$ROLE_NAME from the current Roles row.
    RoleRelation = addQuery({QStringLiteral("RoleRelation"), QStringLiteral("RoleRelationsSrc"), QStringLiteral("RolesSrc"), {},
                  {QStringLiteral("SELECT DISTINCT  RDB$USER,"), QStringLiteral("                 RDB$RELATION_NAME"), QStringLiteral("FROM   RDB$USER_PRIVILEGES"), QStringLiteral("WHERE  RDB$USER =:RDB$ROLE_NAME")}});
    RoleRelationsSrc = source(QStringLiteral("RoleRelationsSrc"));
    RRPrivileges = addQuery({QStringLiteral("RRPrivileges"), QStringLiteral("RRPrivilegesSrc"), QStringLiteral("RoleRelationsSrc"), {},
                  {QStringLiteral("SELECT DISTINCT RDB$USER,"), QStringLiteral("       RDB$PRIVILEGE,"), QStringLiteral("       RDB$GRANT_OPTION,"), QStringLiteral("       RDB$RELATION_NAME,"), QStringLiteral("       RDB$GRANTOR"), QStringLiteral("FROM RDB$USER_PRIVILEGES"), QStringLiteral("WHERE RDB$USER=:RDB$USER AND"), QStringLiteral("      RDB$RELATION_NAME =:RDB$RELATION_NAME")}});
    RRPrivilegesSrc = source(QStringLiteral("RRPrivilegesSrc"));
    // The reverse of MemberOf: 'M' rows whose RDB$RELATION_NAME is the current role give the
    // grantees holding that role.
    MembersOf = addQuery({QStringLiteral("MembersOf"), QStringLiteral("MembersOfSrc"), QStringLiteral("RolesSrc"), {},
                  {QStringLiteral("SELECT DISTINCT RDB$USER FROM RDB$USER_PRIVILEGES"), QStringLiteral("WHERE  RDB$PRIVILEGE = 'M' AND"), QStringLiteral("       RDB$RELATION_NAME=:RDB$ROLE_NAME")}});
    MembersOfSrc = source(QStringLiteral("MembersOfSrc"));
    linkMasters();
}

void TUserDataDM::OpenCatalogue() { openQueries(kOpen); }

void TUserDataDM::CloseCatalogue() { closeQueries(kClose); }

void TUserDataDM::SavePositions() { savePositions(kOpen); }

void TUserDataDM::RestorePositions() { restorePositions(kOpen); }
