#pragma once
// The working copy of one table definition: in-memory tables for the table, its
// columns, column checks, indexes and foreign keys, the rules their events keep
// (defaults, cascades, refused deletes, column validation, details following their
// masters, notifications to the table dialog), and the generators that turn the
// working copy into DDL.

#include "platform/data/DataModule.h"
#include "platform/data/MemTable.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Type codes of RelationFields.TYPE. The numbers are what the working copy stores
// and the dialogs' type lists map to; later types are appended, never renumbered.
namespace typecode {
enum : int {
    None = 0, // no type text is written
    Blob = 1,
    Char = 2,
    Date = 3,
    Decimal = 4,
    DoublePrecision = 5,
    Float = 6,
    Integer = 7,
    SmallInt = 8,
    Varchar = 9,
    Timestamp = 10,
    Time = 11,
    BigInt = 12,
    Boolean = 13,
};
constexpr int Last = Boolean;

// A type as the type lists show it ("DOUBLE" for DoublePrecision).
struct Entry {
    int code;
    const char* name;
};
// Every type in code order, as the table dialog's type list offers them.
inline constexpr Entry Names[] = {{Blob, "BLOB"},         {Char, "CHAR"},         {Date, "DATE"},
                                  {Decimal, "DECIMAL"},   {DoublePrecision, "DOUBLE"}, {Float, "FLOAT"},
                                  {Integer, "INTEGER"},   {SmallInt, "SMALLINT"}, {Varchar, "VARCHAR"},
                                  {Timestamp, "TIMESTAMP"}, {Time, "TIME"},       {BigInt, "BIGINT"},
                                  {Boolean, "BOOLEAN"}};
// The name of a code, empty for None and unknown codes.
QString Name(int code);
} // namespace typecode

// The referential rule codes of FKeyProps.UPDATERULE and DELETERULE.
namespace rulecode {
enum : int {
    NoAction = 0, // also what RESTRICT reads as
    Cascade = 1,
    SetDefault = 2,
    SetNull = 3,
};
} // namespace rulecode

// Implemented by the table dialog. The working copy calls these while the dialog's
// open flag is raised.
class ITableDialog {
public:
    virtual ~ITableDialog() = default;
    // A table row was inserted: enable the column buttons "Add" and "Delete".
    virtual void EnableFieldButtons() = 0;
    // A column was inserted: enable "Indexes", the table "Check" and the column "Check".
    virtual void EnableIndexAndCheckButtons() = 0;
    // The last column was deleted: disable "Indexes" and the table "Check".
    virtual void DisableIndexAndTableCheckButtons() = 0;
};

class TVirtualDataDM : public data::TDataModule {
    Q_OBJECT
public:
    TVirtualDataDM();
    ~TVirtualDataDM() override;

    data::TMemTable* RelationProps;
    data::TMemTable* RelationFields;
    data::TMemTable* CheckPropsStandard;
    data::TMemTable* CheckPropListValues;
    data::TMemTable* IndexProps;
    data::TMemTable* IndexFields;
    data::TMemTable* FKeyProps;
    data::TMemTable* FKeyFieldProps;
    data::TMemTable* CheckPropValues;

    data::TDataSource* RPropSrc;
    data::TDataSource* RFieldsSrc;
    data::TDataSource* CPStandardSrc;
    data::TDataSource* CPListValuesSrc;
    data::TDataSource* IndexPropsSrc;
    data::TDataSource* IndexFieldsSrc;
    data::TDataSource* FKeyPropsSrc;
    data::TDataSource* FKeyFieldPropSrc;
    data::TDataSource* CheckPropValuesSrc;

    // The table dialog registers itself for its whole life (created .. freed): the
    // column validation applies while one is registered. It raises the open flag in
    // FormCreate and lowers it in FormClose: notifications go out only while raised.
    void SetTableDialog(ITableDialog* dialog) { FTableDialog = dialog; }
    ITableDialog* TableDialog() const { return FTableDialog; }
    void SetTableDialogOpen(bool open) { FTableDialogOpen = open; }
    bool TableDialogOpen() const { return FTableDialogOpen; }

    // ---- generation
    // A new script: CREATE TABLE with columns, checks and key, then the foreign keys
    // and the indexes.
    QStringList BuildCreateTableScript();
    // The current column's definition line; a key column appends "," and its name to keyList.
    void BuildColumnLine(QString& keyList, QString& line);
    // Appends the current column's check lines (nothing when it has no check record).
    void BuildColumnCheck(QStringList& script);
    // Appends check lines for `subject` (written as it stands: VALUE for a domain)
    // built from the current check record.
    void BuildDomainCheck(const QString& subject, QStringList& script);
    // Appends one clause line per foreign key; keyName is the last key processed.
    void BuildForeignKeyClauses(QStringList& script, QString& keyName);
    // Appends an empty line and a CREATE INDEX statement per index; a DROP INDEX
    // statement per index goes to dropScript when one is given.
    void BuildIndexStatements(QStringList& script, QStringList* dropScript = nullptr);

    // ---- event handlers
    void RelationPropsAfterInsert(data::TDataSet& dataSet);
    void RelationFieldsAfterInsert(data::TDataSet& dataSet);
    void RelationFieldsAfterDelete(data::TDataSet& dataSet);
    void FKeyPropsBeforeDelete(data::TDataSet& dataSet);
    void IndexPropsBeforeDelete(data::TDataSet& dataSet);
    void RelationFieldsBeforeDelete(data::TDataSet& dataSet);
    void RelationFieldsBeforePost(data::TDataSet& dataSet);
    void RelationFieldsAfterScroll(data::TDataSet& dataSet);
    void CheckPropsStandardAfterScroll(data::TDataSet& dataSet);
    void CheckPropsStandardBeforeClose(data::TDataSet& dataSet);
    void CheckPropsStandardBeforeDelete(data::TDataSet& dataSet);
    void CheckPropsStandardBeforeOpen(data::TDataSet& dataSet);
    void CheckPropsStandardFilterRecord(data::TDataSet& dataSet, bool& accept);
    void CheckPropsStandardNewRecord(data::TDataSet& dataSet);
    void CheckPropListValuesFilterRecord(data::TDataSet& dataSet, bool& accept);
    void CheckPropListValuesNewRecord(data::TDataSet& dataSet);
    void IndexFieldsNewRecord(data::TDataSet& dataSet);
    void FKeyPropsAfterScroll(data::TDataSet& dataSet);
    void FKeyFieldPropsFilterRecord(data::TDataSet& dataSet, bool& accept);
    void FKeyFieldPropsNewRecord(data::TDataSet& dataSet);
    void IndexFieldsBeforeOpen(data::TDataSet& dataSet);
    void IndexFieldsAfterClose(data::TDataSet& dataSet);
    void CheckPropValuesNewRecord(data::TDataSet& dataSet);
    void CheckPropValuesFilterRecord(data::TDataSet& dataSet, bool& accept);
    // A renamed key or index takes its pairs or columns along.
    void FKeyPropsBeforePost(data::TDataSet& dataSet);
    void IndexPropsBeforePost(data::TDataSet& dataSet);

private:
    data::TMemTable* addTable(const QString& name, const QString& sourceName);
    // column: the rows to use when ownRowsOnly; subject: what the conditions test, as written.
    void buildCheck(const QString& column, const QString& subject, bool ownRowsOnly, bool namedHeader,
                    QStringList& script);

    void carryName(data::TMemTable* master, const QString& field, data::TMemTable* detail, const QString& detailField,
                   QStringList& handedOut);

    QStringList FKeyNamesHandedOut;
    QStringList FIndexNamesHandedOut;
    ITableDialog* FTableDialog = nullptr;
    bool FTableDialogOpen = false;
};

extern TVirtualDataDM* VirtualDataDM;

// A script as one text: every line followed by CR LF.
QString ScriptText(const QStringList& script);
