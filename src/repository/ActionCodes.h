/*
 * Defines the action codes stored in the change protocol's AKTION column and their display names.
 * ActionName turns a stored integer into text by a linear search of ActionCodeTable. Codes missing
 * from the table come back as plain numbers.
 */
#pragma once
// The change protocol's vocabulary: the action code of a MODELLCHANGE row and the
// name the undo window shows for it. The table is in the window's order.

#include <QList>
#include <QString>

// Codes are grouped by object kind in blocks of ten or more, with create, alter and drop usually
// at n, n+1 and n+2. For example, procedures use 30, 31 and 32. Recorded rows hold these integers,
// so changing a value changes what existing rows mean.
enum class ActionCode : int {
    CreateException = 1,
    AlterException = 2,
    DropException = 3,
    CreateFunction = 10,
    AlterFunction = 11,
    DropFunction = 12,
    CreateIndex = 20,
    AlterIndex = 21,
    DropIndex = 22,
    CreateProcedure = 30,
    AlterProcedure = 31,
    DropProcedure = 32,
    CreateRelation = 40,
    AlterRelation = 41,
    DropRelation = 42,
    AddField = 44,
    DropField = 45,
    CreateTrigger = 50,
    AlterTrigger = 51,
    DropTrigger = 52,
    ActivateTrigger = 53,
    CreateDomain = 60,
    AlterDomain = 61,
    DropDomain = 62,
    CreateGenerator = 70,
    AlterGenerator = 71,
    DropGenerator = 72,
    DropConstraint = 100,
    CreateCheck = 110,
    AlterCheck = 111,
    CreateForeignKey = 120,
    AlterForeignKey = 121,
    CreateView = 200,
    DropView = 201,
    CreateRole = 300,
    DropRole = 301,
    GrantToRole = 1000,
    RevokeRoleGrant = 1001,
    GrantUserToRole = 1100,
    RevokeUserFromRole = 1101,
    GrantToUser = 2000,
    RevokeUserGrant = 2001,
    // A migration from the compare window: many statements, one change.
    ApplyMigration = 3000,
};

// name points to a string literal that ActionName reads as Latin-1.
struct ActionCodeName {
    ActionCode code;
    const char* name;
};

// Every code with its display name, in the order the undo window lists them.
inline const QList<ActionCodeName>& ActionCodeTable()
{
    // The list is built once, on the first call, as a function-local static. Its order is the
    // window's order and not the numeric order. For example, AddField (44) comes after the views,
    // and ActivateTrigger (53) comes last.
    static const QList<ActionCodeName> table{
        {ActionCode::CreateException, "Create Exception"},
        {ActionCode::AlterException, "Alter Exception"},
        {ActionCode::DropException, "Drop Exception"},
        {ActionCode::CreateFunction, "Create Function"},
        {ActionCode::AlterFunction, "Alter Function"},
        {ActionCode::DropFunction, "Drop Function"},
        {ActionCode::CreateIndex, "Create Index"},
        {ActionCode::AlterIndex, "Alter Index"},
        {ActionCode::DropIndex, "Drop Index"},
        {ActionCode::CreateProcedure, "Create Procedure"},
        {ActionCode::AlterProcedure, "Alter Procedure"},
        {ActionCode::DropProcedure, "Drop Procedure"},
        {ActionCode::CreateRelation, "Create Relation"},
        {ActionCode::AlterRelation, "Alter Relation"},
        {ActionCode::DropRelation, "Drop Relation"},
        {ActionCode::CreateTrigger, "Create Trigger"},
        {ActionCode::AlterTrigger, "Alter Trigger"},
        {ActionCode::DropTrigger, "Drop Trigger"},
        {ActionCode::CreateDomain, "Create Domain"},
        {ActionCode::AlterDomain, "Alter Domain"},
        {ActionCode::DropDomain, "Drop Domain"},
        {ActionCode::CreateGenerator, "Create Generator"},
        {ActionCode::AlterGenerator, "Alter Generator"},
        {ActionCode::DropGenerator, "Drop Generator"},
        {ActionCode::DropConstraint, "Drop Constraing"},
        {ActionCode::CreateCheck, "Create Check"},
        {ActionCode::AlterCheck, "Alter Check"},
        {ActionCode::CreateForeignKey, "Create Foreign Key"},
        {ActionCode::AlterForeignKey, "Alter Foreign Key"},
        {ActionCode::CreateView, "Create View"},
        {ActionCode::DropView, "Drop View"},
        {ActionCode::AddField, "Add Field"},
        {ActionCode::DropField, "Drop Field"},
        {ActionCode::CreateRole, "Create Role "},
        {ActionCode::DropRole, "Drop Role"},
        {ActionCode::GrantToRole, "Grant to Role"},
        {ActionCode::RevokeRoleGrant, "Revoke Role Grant"},
        {ActionCode::GrantUserToRole, "Grant User to Role"},
        {ActionCode::RevokeUserFromRole, "Revoke User from Role"},
        {ActionCode::GrantToUser, "Grant to User"},
        {ActionCode::RevokeUserGrant, "Revoke User Grant"},
        {ActionCode::ApplyMigration, "Apply Migration"},
        {ActionCode::ActivateTrigger, "activate / deactivate Trigger"},
    };
    // Callers get a reference to the one shared list, which is never copied or changed.
    return table;
}

// The display name of a code; a code outside the table shows as its number.
inline QString ActionName(int code)
{
    // The comparison is on the integer value, so any int can be looked up without a cast to
    // ActionCode. For example, 11 gives "Alter Function".
    for (const ActionCodeName& entry : ActionCodeTable())
        if (static_cast<int>(entry.code) == code)
            return QString::fromLatin1(entry.name);
    // A code with no entry, for example 4 or a negative value, is returned as its decimal digits,
    // "4".
    return QString::number(code);
}
