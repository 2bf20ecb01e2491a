/*
 * Holds two live queries, macros and snippets, each filtered by the TPY parameter to one language
 * code. SetLanguage stores the code and rebinds both queries, refreshing those already open, and
 * OpenStore sets code 0 before opening so the parameter is bound first. Each new row takes the
 * current code in its type column, and FindMacro scans the open macro rows for an exact name
 * match.
 */
#include "DMMacros.h"

TMacrosDM* MacrosDM = nullptr;

const QStringList TMacrosDM::LanguageNames = {QStringLiteral("Delphi"), QStringLiteral("C++"), QStringLiteral("Sql"),
                                              QStringLiteral("Custom")};

TMacrosDM::TMacrosDM(fb::Connection* repository, fb::Transaction* transaction)
    : TDataModule(QStringLiteral("MacrosDM"), repository, transaction)
{
    // Live: the snippet pages post through them.
    Makros = addQuery({QStringLiteral("Makros"), QStringLiteral("MakroSrc"), {},
                       {QStringLiteral("MAKROTYPE"), QStringLiteral("MAKRO")},
                       {QStringLiteral("SELECT *"), QStringLiteral("FROM MAKROS"), QStringLiteral("WHERE ( MAKROTYPE=:TPY )")},
                       true});
    Makros->setUpdateTable(QStringLiteral("MAKROS"));
    Makros->OnNewRecord = [this](data::TDataSet& ds) { MakrosNewRecord(ds); };
    MakroSrc = sourceOf(Makros);

    Snippets = addQuery({QStringLiteral("Snippets"), QStringLiteral("SnippetSrc"), {},
                         {QStringLiteral("SNIPPETTYPE"), QStringLiteral("SNIPPET")},
                         {QStringLiteral("SELECT *"), QStringLiteral("FROM SNIPPETS"),
                          QStringLiteral("WHERE ( SNIPPETTYPE=:TPY )")},
                         true});
    Snippets->setUpdateTable(QStringLiteral("SNIPPETS"));
    Snippets->OnNewRecord = [this](data::TDataSet& ds) { SnippetsNewRecord(ds); };
    SnippetSrc = sourceOf(Snippets);
}

void TMacrosDM::OpenStore()
{
    // Binds TPY before either query opens, so both start on language 0 whatever code was chosen
    // before.
    SetLanguage(0);
    Makros->Open();
    Snippets->Open();
}

void TMacrosDM::CloseStore()
{
    // Closes in the reverse order of OpenStore.
    Snippets->Close();
    Makros->Close();
}

void TMacrosDM::SetLanguage(int code)
{
    // Stored first so that rows inserted after the switch take the new code.
    m_language = code;
    Snippets->setParam(QStringLiteral("TPY"), code);
    // A closed query only gets the parameter and picks it up on its next Open.
    if (Snippets->Active())
        Snippets->Refresh();
    Makros->setParam(QStringLiteral("TPY"), code);
    if (Makros->Active())
        Makros->Refresh();
}

bool TMacrosDM::FindMacro(const QString& name, QString& text) const
{
    if (!Makros->Active())
        return false;
    // Reads rows by index through rowValue instead of moving the cursor, so the current macro row
    // stays put; the first row whose name matches wins.
    const int nameField = Makros->FieldByName(QStringLiteral("MAKRO"))->Index();
    const int textField = Makros->FieldByName(QStringLiteral("REPLACE"))->Index();
    for (int row = 0; row < Makros->RecordCount(); ++row) {
        if (Makros->rowValue(row, nameField).toString() == name) {
            text = Makros->rowValue(row, textField).toString();
            return true;
        }
    }
    return false;
}

void TMacrosDM::MakrosNewRecord(data::TDataSet& ds)
{
    // The new row carries the shown language, so it still passes the TPY filter once posted and
    // refreshed.
    ds.FieldByName(QStringLiteral("MAKROTYPE"))->setAsInteger(m_language);
}

void TMacrosDM::SnippetsNewRecord(data::TDataSet& ds)
{
    ds.FieldByName(QStringLiteral("SNIPPETTYPE"))->setAsInteger(m_language);
}
