#pragma once
// The snippet store: the macros and snippets of one language at a time, live on
// the repository connection (every post is committed at once).

#include "platform/data/DataModule.h"

#include <QObject>
#include <QStringList>

class TMacrosDM : public data::TDataModule {
    Q_OBJECT
public:
    TMacrosDM(fb::Connection* repository, fb::Transaction* transaction);

    data::TSqlQuery* Makros;
    data::TDataSource* MakroSrc;
    data::TSqlQuery* Snippets;
    data::TDataSource* SnippetSrc;

    void OpenStore();
    void CloseStore();
    void SetLanguage(int code);
    int Language() const { return m_language; }

    // The text of the macro of the selected language named exactly `name`
    // (case-sensitive); the macro list does not move. The template expander looks
    // macros up here; a store of other macros (a fuzzer's) overrides it.
    virtual bool FindMacro(const QString& name, QString& text) const;

    void MakrosNewRecord(data::TDataSet& ds);
    void SnippetsNewRecord(data::TDataSet& ds);

    // 0 "Delphi", 1 "C++", 2 "Sql", 3 "Custom".
    static const QStringList LanguageNames;

private:
    int m_language = 0;
};

extern TMacrosDM* MacrosDM;
