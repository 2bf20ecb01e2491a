#pragma once
// Filling the working copy in tests the way the dialogs do: open the tables as the
// new-table action does, then insert and post rows field by field.

#include "tabledesign/DMVirtualData.h"

#include <QStringList>
#include <QVariantMap>

namespace workingcopy {

// Appends one row with the given fields (names as the table declares them) and posts it.
inline void AddRow(data::TDataSet* table, const QVariantMap& fields)
{
    table->Append();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        table->FieldByName(it.key())->setAsVariant(it.value());
    table->Post();
}

// Edits the current row.
inline void EditRow(data::TDataSet* table, const QVariantMap& fields)
{
    table->Edit();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        table->FieldByName(it.key())->setAsVariant(it.value());
    table->Post();
}

// Every table open and the pair and index-column filters on, as the table dialog gets it.
inline void OpenAll(TVirtualDataDM* v)
{
    for (data::TMemTable* t : {v->CheckPropListValues, v->CheckPropValues, v->CheckPropsStandard, v->RelationProps,
                               v->RelationFields, v->IndexFields, v->FKeyFieldProps})
        t->Open();
    v->FKeyFieldProps->setFiltered(true);
    v->IndexFields->setFiltered(true);
    v->FKeyProps->Open();
    v->IndexProps->Open();
}

inline void SetTable(TVirtualDataDM* v, const QString& name, const QString& keyName = {})
{
    EditRow(v->RelationProps, {{QStringLiteral("RELATION_NAME"), name}, {QStringLiteral("PRIMARY_KEY_CONSTR"), keyName}});
}

// The orders table: four columns, a column check, a foreign key to CUSTOMER and an index.
inline void FillOrdersExample(TVirtualDataDM* v)
{
    OpenAll(v);
    SetTable(v, QStringLiteral("ORDERS"), QStringLiteral("PK_ORDERS"));
    AddRow(v->RelationFields, {{"NAME", "ID"}, {"TYPE", 7}, {"PRIMARY", 1}});
    AddRow(v->RelationFields, {{"NAME", "CUSTNO"}, {"TYPE", 7}, {"MANDANTORY", 1}});
    AddRow(v->RelationFields, {{"NAME", "QTY"}, {"TYPE", 8}, {"DEFAULT", "1"}});
    // The check row takes its column and its name CK_ORDERS_QTY from the current column.
    AddRow(v->CheckPropsStandard, {{"MINIMUM", "1"}, {"MAXIMUM", "99"}});
    AddRow(v->RelationFields, {{"NAME", "NOTE"}, {"TYPE", 9}, {"LENGTH", 40}});
    AddRow(v->FKeyProps, {{"KEYNAME", "FK_ORDERS_REF_CUSTOMER"}, {"PARENTTABLE", "CUSTOMER"}, {"UPDATERULE", 0},
                          {"DELETERULE", 1}});
    AddRow(v->FKeyFieldProps, {{"PFIELDNAME", "NO"}, {"CFIELDNAME", "CUSTNO"}});
    AddRow(v->IndexProps, {{"NAME", "ORD_NOTE"}, {"UNIQUE", 0}, {"SORT", 0}});
    AddRow(v->IndexFields, {{"FIELDNAME", "NOTE"}});
}

// What the new-table script of the orders example reads as text, line by line.
inline QStringList OrdersExampleLines()
{
    return {
        "SET TERM #;",
        "",
        "CREATE TABLE ORDERS ( ",
        "       ID INTEGER not null ,",
        "       CUSTNO INTEGER not null ,",
        "       QTY SMALLINT  DEFAULT 1  ",
        " CONSTRAINT CK_ORDERS_QTY CHECK (",
        " (QTY>= 1) AND (QTY<= 99) ",
        ")",
        ",",
        "       NOTE VARCHAR (40)  ,",
        "constraint PK_ORDERS primary key (ID)",
        ");",
        "",
        "#",
        "SET TERM ;#",
        "",
        "alter table ORDERS add ",
        // NO is a reserved word in Firebird 3: the only name of the example that is quoted.
        "         constraint FK_ORDERS_REF_CUSTOMER foreign key  (CUSTNO) references CUSTOMER (\"NO\") ON DELETE CASCADE ;",
        "",
        "",
        "CREATE ASCENDING INDEX ORD_NOTE ON ORDERS(NOTE);",
    };
}

// Lines joined the way a script becomes text: each followed by CR LF.
inline QString TextOf(const QStringList& lines) { return ScriptText(lines); }

} // namespace workingcopy
