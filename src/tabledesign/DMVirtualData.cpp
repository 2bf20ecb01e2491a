#include "DMVirtualData.h"

#include "platform/data/DataSource.h"
#include "platform/fb/SqlNames.h"
#include "platform/ui/Prompts.h"
#include "platform/data/FieldAccess.h"

#include <optional>

TVirtualDataDM* VirtualDataDM = nullptr;

using data::FieldType;
using fb::QuoteName;
using data::TDataSet;

using data::Int;
using data::Set;
using data::Str;
namespace {

// A working table that can also look past its filter and master link: a column
// may be deleted only when no index or foreign key at all still names it.
class TWorkTable : public data::TMemTable {
public:
    using TMemTable::TMemTable;

    // `result` of the first row, shown or not, whose `field` equals `value`.
    std::optional<QString> FindInAllRows(const QString& field, const QString& value, const QString& result) const
    {
        const data::TField* f = FindField(field);
        const data::TField* r = FindField(result);
        if (!f || !r)
            return std::nullopt;
        for (const auto& record : allRecords()) {
            const QVariant& v = (*record)[static_cast<size_t>(f->Index())];
            if (v.toString() == value)
                return (*record)[static_cast<size_t>(r->Index())].toString();
        }
        return std::nullopt;
    }

    // The value the current row holds in storage; while it is being edited the
    // field reads the edit buffer instead.
    QString StoredValue(const QString& field) const
    {
        const data::TField* f = FindField(field);
        const Record* record = State() == data::DataSetState::Edit ? currentRecord() : nullptr;
        if (!f || !record)
            return QString();
        return data::VariantText((*record)[static_cast<size_t>(f->Index())]);
    }

    // Gives every row, shown or not, whose `field` is `from` the value `to`; the
    // rows are shown anew for the current master.
    void RenameInAllRows(const QString& field, const QString& from, const QString& to)
    {
        const data::TField* f = FindField(field);
        if (!f || !Active())
            return;
        bool changed = false;
        for (const auto& record : allRecordsMutable()) {
            QVariant& v = (*record)[static_cast<size_t>(f->Index())];
            if (v.toString() == from) {
                v = to;
                changed = true;
            }
        }
        // A row still being entered carries the name in its edit buffer.
        const auto state = State();
        if ((state == data::DataSetState::Edit || state == data::DataSetState::Insert)
            && FieldByName(field)->AsString() == from)
            FieldByName(field)->setAsString(to);
        if ((state == data::DataSetState::Edit || state == data::DataSetState::Insert)
            && FieldByName(field)->AsString() == to) {
            CheckBrowseMode();
            changed = true;
        }
        if (changed)
            rebuildVisible(true);
    }
};

// A name field as a statement writes it.
QString Name(const TDataSet* ds, const char* field) { return QuoteName(Str(ds, field)); }

// First row, with the scroll rules run even when the cursor already stood there:
// the details of a working table must follow the row the generator reads, not the
// row they were last positioned for.
void FirstRow(TDataSet* ds)
{
    const int before = ds->RecNo();
    ds->First();
    if (ds->RecNo() == before && !ds->IsEmpty() && ds->AfterScroll)
        ds->AfterScroll(*ds);
}

QString OperatorText(int code)
{
    switch (code) {
    case 1: return QStringLiteral(" = ");
    case 2: return QStringLiteral(" < ");
    case 3: return QStringLiteral(" > ");
    case 4: return QStringLiteral(" <= ");
    case 5: return QStringLiteral(" >= ");
    case 6: return QStringLiteral(" !< ");
    case 7: return QStringLiteral(" !> ");
    case 8:
    case 9: return QStringLiteral(" <> ");
    case 10: return QStringLiteral(" LIKE ");
    case 11: return QStringLiteral(" IS NULL ");
    case 12: return QStringLiteral(" IS NOT NULL ");
    case 13: return QStringLiteral(" CONTAINING ");
    case 14: return QStringLiteral(" STARTING WITH ");
    default: return QString();
    }
}

QString LinkText(int code, bool anythingBefore)
{
    switch (code) {
    case 1: return QStringLiteral(" AND (");
    case 2: return QStringLiteral(" OR (");
    case 3: return QStringLiteral(" AND NOT (");
    case 4: return QStringLiteral(" OR NOT (");
    default: return anythingBefore ? QStringLiteral(" AND (") : QStringLiteral(" (");
    }
}

QString RuleClause(int code, const QString& event)
{
    switch (code) {
    case rulecode::Cascade: return QStringLiteral(" ON %1 CASCADE ").arg(event);
    case rulecode::SetDefault: return QStringLiteral(" ON %1 SET DEFAULT ").arg(event);
    case rulecode::SetNull: return QStringLiteral(" ON %1 SET NULL ").arg(event);
    default: return QString();
    }
}

} // namespace

QString typecode::Name(int code)
{
    for (const Entry& e : Names)
        if (e.code == code)
            return QString::fromLatin1(e.name);
    return QString();
}

QString ScriptText(const QStringList& script)
{
    QString text;
    for (const QString& line : script) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

data::TMemTable* TVirtualDataDM::addTable(const QString& name, const QString& sourceName)
{
    return addDataSet(std::make_unique<TWorkTable>(name), sourceName);
}

TVirtualDataDM::TVirtualDataDM()
    : TDataModule(QStringLiteral("VirtualDataDM"))
{
    const auto S = FieldType::String;
    const auto I = FieldType::Integer;
    const auto M = FieldType::Memo;

    RelationProps = addTable(QStringLiteral("RelationProps"), QStringLiteral("RPropSrc"));
    RelationProps->addField(QStringLiteral("RELATION_NAME"), S, 31);
    RelationProps->addField(QStringLiteral("PRIMARY_KEY_CONSTR"), S, 31);
    RelationProps->addField(QStringLiteral("DESCRIPTION"), M);
    RelationProps->addField(QStringLiteral("CHECK"), M);
    RelationProps->addField(QStringLiteral("CNNAME"), S, 31);

    RelationFields = addTable(QStringLiteral("RelationFields"), QStringLiteral("RFieldsSrc"));
    RelationFields->addField(QStringLiteral("NAME"), S, 31);
    RelationFields->addField(QStringLiteral("TYPE"), I);
    RelationFields->addField(QStringLiteral("SUBTYPE"), I);
    RelationFields->addField(QStringLiteral("LENGTH"), I);
    RelationFields->addField(QStringLiteral("PRECISION"), I);
    RelationFields->addField(QStringLiteral("PRIMARY"), I);
    RelationFields->addField(QStringLiteral("MANDANTORY"), I);
    RelationFields->addField(QStringLiteral("DEFAULT"), S, 255);
    RelationFields->addField(QStringLiteral("DOMAIN"), S, 31);

    CheckPropsStandard = addTable(QStringLiteral("CheckPropsStandard"), QStringLiteral("CPStandardSrc"));
    CheckPropsStandard->addField(QStringLiteral("FIELDNAME"), S, 31);
    CheckPropsStandard->addField(QStringLiteral("CNNAME"), S, 31);
    CheckPropsStandard->addField(QStringLiteral("LISTFIELDMODIFIER"), I);
    CheckPropsStandard->addField(QStringLiteral("MINIMUM"), S, 255);
    CheckPropsStandard->addField(QStringLiteral("MAXIMUM"), S, 255);
    CheckPropsStandard->addField(QStringLiteral("NOTNULL"), FieldType::Boolean);

    CheckPropListValues = addTable(QStringLiteral("CheckPropListValues"), QStringLiteral("CPListValuesSrc"));
    CheckPropListValues->addField(QStringLiteral("FIELDNAME"), S, 31);
    CheckPropListValues->addField(QStringLiteral("VALUE"), S, 255);

    IndexProps = addTable(QStringLiteral("IndexProps"), QStringLiteral("IndexPropsSrc"));
    IndexProps->addField(QStringLiteral("NAME"), S, 31);
    IndexProps->addField(QStringLiteral("UNIQUE"), I);
    IndexProps->addField(QStringLiteral("SORT"), I);

    IndexFields = addTable(QStringLiteral("IndexFields"), QStringLiteral("IndexFieldsSrc"));
    IndexFields->addField(QStringLiteral("FIELDNAME"), S, 31);
    IndexFields->addField(QStringLiteral("INDEXNAME"), S, 31);

    FKeyProps = addTable(QStringLiteral("FKeyProps"), QStringLiteral("FKeyPropsSrc"));
    FKeyProps->addField(QStringLiteral("KEYNAME"), S, 31);
    FKeyProps->addField(QStringLiteral("PARENTTABLE"), S, 31);
    FKeyProps->addField(QStringLiteral("UPDATERULE"), I);
    FKeyProps->addField(QStringLiteral("DELETERULE"), I);

    FKeyFieldProps = addTable(QStringLiteral("FKeyFieldProps"), QStringLiteral("FKeyFieldPropSrc"));
    FKeyFieldProps->addField(QStringLiteral("KEYNAME"), S, 31);
    FKeyFieldProps->addField(QStringLiteral("PFIELDNAME"), S, 31);
    FKeyFieldProps->addField(QStringLiteral("CFIELDNAME"), S, 31);

    CheckPropValues = addTable(QStringLiteral("CheckPropValues"), QStringLiteral("CheckPropValuesSrc"));
    CheckPropValues->addField(QStringLiteral("FIELDNAME"), S, 31);
    CheckPropValues->addField(QStringLiteral("LINKOPERATOR"), I);
    CheckPropValues->addField(QStringLiteral("OPERATOR"), I);
    CheckPropValues->addField(QStringLiteral("VALUE"), S, 255);
    CheckPropValues->addField(QStringLiteral("FIELD"), S, 255);
    CheckPropValues->addField(QStringLiteral("RELATION"), S, 255);

    // Fields exist from the start, so a closed table reads as empty instead of failing.
    for (data::TMemTable* t : dataSetsOf<data::TMemTable>()) {
        t->Open();
        t->Close();
    }

    RPropSrc = sourceOf(RelationProps);
    RFieldsSrc = sourceOf(RelationFields);
    CPStandardSrc = sourceOf(CheckPropsStandard);
    CPListValuesSrc = sourceOf(CheckPropListValues);
    IndexPropsSrc = sourceOf(IndexProps);
    IndexFieldsSrc = sourceOf(IndexFields);
    FKeyPropsSrc = sourceOf(FKeyProps);
    FKeyFieldPropSrc = sourceOf(FKeyFieldProps);
    CheckPropValuesSrc = sourceOf(CheckPropValues);

    auto on = [this](void (TVirtualDataDM::*handler)(TDataSet&)) {
        return [this, handler](TDataSet& ds) { (this->*handler)(ds); };
    };
    auto filter = [this](void (TVirtualDataDM::*handler)(TDataSet&, bool&)) {
        return [this, handler](TDataSet& ds, bool& accept) { (this->*handler)(ds, accept); };
    };
    RelationProps->AfterInsert = on(&TVirtualDataDM::RelationPropsAfterInsert);
    RelationFields->AfterInsert = on(&TVirtualDataDM::RelationFieldsAfterInsert);
    RelationFields->AfterDelete = on(&TVirtualDataDM::RelationFieldsAfterDelete);
    RelationFields->BeforeDelete = on(&TVirtualDataDM::RelationFieldsBeforeDelete);
    RelationFields->BeforePost = on(&TVirtualDataDM::RelationFieldsBeforePost);
    RelationFields->AfterScroll = on(&TVirtualDataDM::RelationFieldsAfterScroll);
    CheckPropsStandard->AfterScroll = on(&TVirtualDataDM::CheckPropsStandardAfterScroll);
    CheckPropsStandard->BeforeClose = on(&TVirtualDataDM::CheckPropsStandardBeforeClose);
    CheckPropsStandard->BeforeDelete = on(&TVirtualDataDM::CheckPropsStandardBeforeDelete);
    CheckPropsStandard->BeforeOpen = on(&TVirtualDataDM::CheckPropsStandardBeforeOpen);
    CheckPropsStandard->OnFilterRecord = filter(&TVirtualDataDM::CheckPropsStandardFilterRecord);
    CheckPropsStandard->OnNewRecord = on(&TVirtualDataDM::CheckPropsStandardNewRecord);
    CheckPropListValues->OnFilterRecord = filter(&TVirtualDataDM::CheckPropListValuesFilterRecord);
    CheckPropListValues->OnNewRecord = on(&TVirtualDataDM::CheckPropListValuesNewRecord);
    IndexProps->BeforeDelete = on(&TVirtualDataDM::IndexPropsBeforeDelete);
    IndexFields->OnNewRecord = on(&TVirtualDataDM::IndexFieldsNewRecord);
    IndexFields->BeforeOpen = on(&TVirtualDataDM::IndexFieldsBeforeOpen);
    IndexFields->AfterClose = on(&TVirtualDataDM::IndexFieldsAfterClose);
    FKeyProps->BeforeDelete = on(&TVirtualDataDM::FKeyPropsBeforeDelete);
    FKeyProps->BeforePost = on(&TVirtualDataDM::FKeyPropsBeforePost);
    IndexProps->BeforePost = on(&TVirtualDataDM::IndexPropsBeforePost);
    // Names handed out belong to one edit of one row.
    FKeyProps->BeforeInsert = FKeyProps->BeforeEdit = [this](TDataSet&) { FKeyNamesHandedOut.clear(); };
    IndexProps->BeforeInsert = IndexProps->BeforeEdit = [this](TDataSet&) { FIndexNamesHandedOut.clear(); };
    FKeyProps->AfterScroll = on(&TVirtualDataDM::FKeyPropsAfterScroll);
    FKeyFieldProps->OnFilterRecord = filter(&TVirtualDataDM::FKeyFieldPropsFilterRecord);
    FKeyFieldProps->OnNewRecord = on(&TVirtualDataDM::FKeyFieldPropsNewRecord);
    CheckPropValues->OnNewRecord = on(&TVirtualDataDM::CheckPropValuesNewRecord);
    CheckPropValues->OnFilterRecord = filter(&TVirtualDataDM::CheckPropValuesFilterRecord);

    RelationFields->Open();
    CheckPropsStandard->Open();
    IndexProps->Open();
}

TVirtualDataDM::~TVirtualDataDM()
{
    // No events while the module goes away; the datasets then go details first.
    for (data::TMemTable* t : dataSetsOf<data::TMemTable>()) {
        t->BeforeOpen = t->AfterOpen = t->BeforeClose = t->AfterClose = nullptr;
        t->AfterScroll = t->BeforeScroll = nullptr;
        t->OnFilterRecord = nullptr;
    }
    IndexFields->clearMasterLink();
    releaseDataSets();
}

// ------------------------------------------------------------------ notifications

void TVirtualDataDM::RelationPropsAfterInsert(TDataSet&)
{
    if (FTableDialog && FTableDialogOpen)
        FTableDialog->EnableFieldButtons();
}

void TVirtualDataDM::RelationFieldsAfterInsert(TDataSet&)
{
    if (FTableDialog && FTableDialogOpen)
        FTableDialog->EnableIndexAndCheckButtons();
}

void TVirtualDataDM::RelationFieldsAfterDelete(TDataSet& ds)
{
    if (FTableDialog && FTableDialogOpen && ds.IsEmpty())
        FTableDialog->DisableIndexAndTableCheckButtons();
}

// ------------------------------------------------------------------ cascades and refusals

namespace {
// Deletes the rows of `table` (when open) whose `field` holds `value`: what
// hangs on a deleted key, index or column goes with it.
void DeleteDependents(data::TMemTable* table, const char* field, const QString& value)
{
    if (!table->Active())
        return;
    while (table->Locate(QLatin1String(field), value))
        table->Delete();
}
} // namespace

void TVirtualDataDM::FKeyPropsBeforeDelete(TDataSet& ds)
{
    DeleteDependents(FKeyFieldProps, "KEYNAME", Str(&ds, "KEYNAME"));
}

// A key or an index renamed after its pairs or columns were entered takes them
// along; otherwise they would name a key that no longer exists and drop out of
// the generated statements. The names to carry are the stored one and those
// handed to rows entered while the key or index was being edited.
void TVirtualDataDM::carryName(data::TMemTable* master, const QString& field, data::TMemTable* detail,
                               const QString& detailField, QStringList& handedOut)
{
    QStringList from = handedOut;
    handedOut.clear();
    if (master->State() == data::DataSetState::Edit)
        from << static_cast<TWorkTable*>(master)->StoredValue(field);
    const QString to = data::Str(master, field);
    from.removeDuplicates();
    for (const QString& name : from)
        if (name != to)
            static_cast<TWorkTable*>(detail)->RenameInAllRows(detailField, name, to);
}

void TVirtualDataDM::FKeyPropsBeforePost(TDataSet&)
{
    carryName(FKeyProps, QStringLiteral("KEYNAME"), FKeyFieldProps, QStringLiteral("KEYNAME"), FKeyNamesHandedOut);
}

void TVirtualDataDM::IndexPropsBeforePost(TDataSet&)
{
    carryName(IndexProps, QStringLiteral("NAME"), IndexFields, QStringLiteral("INDEXNAME"), FIndexNamesHandedOut);
}

void TVirtualDataDM::IndexPropsBeforeDelete(TDataSet& ds)
{
    DeleteDependents(IndexFields, "INDEXNAME", Str(&ds, "NAME"));
}

void TVirtualDataDM::CheckPropsStandardBeforeDelete(TDataSet& ds)
{
    const QString column = Str(&ds, "FIELDNAME");
    for (data::TMemTable* t : {CheckPropListValues, CheckPropValues})
        DeleteDependents(t, "FIELDNAME", column);
}

void TVirtualDataDM::RelationFieldsBeforeDelete(TDataSet& ds)
{
    const QString column = Str(&ds, "NAME");
    const auto* indexFields = static_cast<TWorkTable*>(IndexFields);
    if (const auto index = indexFields->FindInAllRows(QStringLiteral("FIELDNAME"), column, QStringLiteral("INDEXNAME"))) {
        ui::ShowMessage(QStringLiteral("You must delete dependent index ") + *index
                        + QStringLiteral(" before you delete this Field "));
        throw ui::SilentAbort();
    }
    const auto* pairs = static_cast<TWorkTable*>(FKeyFieldProps);
    if (const auto key = pairs->FindInAllRows(QStringLiteral("CFIELDNAME"), column, QStringLiteral("KEYNAME"))) {
        ui::ShowMessage(QStringLiteral("You must delete dependent foreign key  ") + *key
                        + QStringLiteral(" before you delete this Field "));
        throw ui::SilentAbort();
    }
}

void TVirtualDataDM::RelationFieldsBeforePost(TDataSet& ds)
{
    if (!FTableDialog || !Str(&ds, "DOMAIN").isEmpty())
        return;
    const int type = Int(&ds, "TYPE");
    const int length = Int(&ds, "LENGTH");
    const int precision = Int(&ds, "PRECISION");
    switch (type) {
    case typecode::Decimal:
    case typecode::Varchar:
        if (length <= 0) {
            ui::ShowMessage(QStringLiteral("Error : Length needet for a Varchar or a Decimal definition."));
            throw ui::SilentAbort();
        }
        break;
    case typecode::Char:
    case typecode::Date:
    case typecode::DoublePrecision:
    case typecode::Float:
    case typecode::Integer:
    case typecode::SmallInt:
    case typecode::Timestamp:
    case typecode::Time:
    case typecode::BigInt:
    case typecode::Boolean:
        if (type != typecode::Char && length > 0)
            ds.FieldByName(QStringLiteral("LENGTH"))->Clear();
        if (precision > 0)
            ds.FieldByName(QStringLiteral("PRECISION"))->Clear();
        break;
    default: // BLOB and unknown codes: nothing
        break;
    }
}

// ------------------------------------------------------------------ details following their masters

void TVirtualDataDM::RelationFieldsAfterScroll(TDataSet& ds)
{
    if (!CheckPropsStandard->Active())
        return;
    CheckPropsStandard->setFiltered(true);
    CheckPropsStandard->Locate(QStringLiteral("FIELDNAME"), Str(&ds, "NAME"));
}

void TVirtualDataDM::CheckPropsStandardAfterScroll(TDataSet&)
{
    for (data::TMemTable* t : {CheckPropListValues, CheckPropValues}) {
        t->setFiltered(true);
        if (t->Active())
            t->First();
    }
}

void TVirtualDataDM::FKeyPropsAfterScroll(TDataSet&)
{
    FKeyFieldProps->setFiltered(true);
    if (FKeyFieldProps->Active())
        FKeyFieldProps->First();
}

void TVirtualDataDM::CheckPropsStandardFilterRecord(TDataSet& ds, bool& accept)
{
    if (!RelationFields->Active()) {
        accept = true;
        return;
    }
    accept = Str(&ds, "FIELDNAME") == Str(RelationFields, "NAME");
}

void TVirtualDataDM::CheckPropListValuesFilterRecord(TDataSet& ds, bool& accept)
{
    accept = Str(&ds, "FIELDNAME") == Str(CheckPropsStandard, "FIELDNAME");
}

void TVirtualDataDM::CheckPropValuesFilterRecord(TDataSet& ds, bool& accept)
{
    accept = Str(&ds, "FIELDNAME") == Str(CheckPropsStandard, "FIELDNAME");
}

void TVirtualDataDM::FKeyFieldPropsFilterRecord(TDataSet& ds, bool& accept)
{
    accept = Str(&ds, "KEYNAME") == Str(FKeyProps, "KEYNAME");
}

void TVirtualDataDM::CheckPropsStandardBeforeOpen(TDataSet&)
{
    CheckPropListValues->Open();
    CheckPropValues->Open();
}

void TVirtualDataDM::CheckPropsStandardBeforeClose(TDataSet&)
{
    CheckPropListValues->Close();
    CheckPropValues->Close();
}

void TVirtualDataDM::IndexFieldsBeforeOpen(TDataSet&)
{
    IndexFields->setMasterLink(IndexPropsSrc, QStringLiteral("NAME"), QStringLiteral("INDEXNAME"));
}

void TVirtualDataDM::IndexFieldsAfterClose(TDataSet&) { IndexFields->clearMasterLink(); }

// ------------------------------------------------------------------ new-row defaults

void TVirtualDataDM::CheckPropsStandardNewRecord(TDataSet& ds)
{
    if (!RelationFields->Active())
        return;
    const QString column = Str(RelationFields, "NAME");
    Set(&ds, "FIELDNAME", column);
    // Six characters of the table name leave the column's name room within 31.
    const QString table = Str(RelationProps, "RELATION_NAME").left(6).toUpper();
    Set(&ds, "CNNAME", QStringLiteral("CK_") + table + QLatin1Char('_') + column.toUpper());
}

void TVirtualDataDM::CheckPropListValuesNewRecord(TDataSet& ds)
{
    Set(&ds, "FIELDNAME", Str(CheckPropsStandard, "FIELDNAME"));
}

void TVirtualDataDM::CheckPropValuesNewRecord(TDataSet& ds)
{
    Set(&ds, "FIELDNAME", Str(CheckPropsStandard, "FIELDNAME"));
}

namespace {
// Remembers a name given to a dependent row while its master row is being edited.
void HandOut(const TDataSet* master, const QString& name, QStringList& handedOut)
{
    const auto state = master->State();
    if ((state == data::DataSetState::Edit || state == data::DataSetState::Insert) && !handedOut.contains(name))
        handedOut << name;
}
} // namespace

void TVirtualDataDM::IndexFieldsNewRecord(TDataSet& ds)
{
    const QString name = Str(IndexProps, "NAME");
    Set(&ds, "INDEXNAME", name);
    HandOut(IndexProps, name, FIndexNamesHandedOut);
}

void TVirtualDataDM::FKeyFieldPropsNewRecord(TDataSet& ds)
{
    const QString name = Str(FKeyProps, "KEYNAME");
    Set(&ds, "KEYNAME", name);
    HandOut(FKeyProps, name, FKeyNamesHandedOut);
}

// ------------------------------------------------------------------ generation

void TVirtualDataDM::BuildColumnLine(QString& keyList, QString& line)
{
    const TDataSet* f = RelationFields;
    const QString name = Name(f, "NAME");
    line = QStringLiteral("       ") + name;
    const QString domain = Name(f, "DOMAIN");
    if (!domain.isEmpty()) {
        line += QLatin1Char(' ') + domain + QLatin1Char(' ');
    } else {
        const int length = Int(f, "LENGTH");
        const int precision = Int(f, "PRECISION");
        switch (Int(f, "TYPE")) {
        case typecode::Blob: line += QStringLiteral(" BLOB "); break;
        case typecode::Char:
            line += length <= 0 ? QStringLiteral(" CHAR ") : QStringLiteral(" CHAR (%1) ").arg(length);
            break;
        case typecode::Date: line += QStringLiteral(" DATE "); break;
        case typecode::Decimal:
            line += precision <= 0 ? QStringLiteral(" DECIMAL (%1) ").arg(length)
                                   : QStringLiteral(" DECIMAL (%1,%2) ").arg(length).arg(precision);
            break;
        case typecode::DoublePrecision: line += QStringLiteral(" DOUBLE PRECISION "); break;
        case typecode::Float: line += QStringLiteral(" FLOAT "); break;
        case typecode::Integer: line += QStringLiteral(" INTEGER "); break;
        case typecode::SmallInt: line += QStringLiteral(" SMALLINT "); break;
        case typecode::Varchar:
            line += length <= 0 ? QStringLiteral(" VARCHAR ") : QStringLiteral(" VARCHAR (%1) ").arg(length);
            break;
        case typecode::Timestamp: line += QStringLiteral(" TIMESTAMP "); break;
        case typecode::Time: line += QStringLiteral(" TIME "); break;
        case typecode::BigInt: line += QStringLiteral(" BIGINT "); break;
        case typecode::Boolean: line += QStringLiteral(" BOOLEAN "); break;
        default: break;
        }
    }
    const QString defaultText = Str(f, "DEFAULT");
    if (!defaultText.isEmpty())
        line += QStringLiteral(" DEFAULT ") + defaultText + QLatin1Char(' ');
    const bool primary = Int(f, "PRIMARY") == 1;
    if (Int(f, "MANDANTORY") == 1 || primary)
        line += QStringLiteral("not null");
    if (primary)
        keyList += QLatin1Char(',') + name;
}

void TVirtualDataDM::buildCheck(const QString& column, const QString& subject, bool ownRowsOnly, bool namedHeader,
                                QStringList& script)
{
    const TDataSet* check = CheckPropsStandard;
    const QString minimum = Str(check, "MINIMUM");
    const QString maximum = Str(check, "MAXIMUM");

    QString range;
    if (!minimum.isEmpty())
        range = QStringLiteral(" (") + subject + QStringLiteral(">= ") + minimum + QStringLiteral(") ");
    if (!maximum.isEmpty())
        range += (range.isEmpty() ? QStringLiteral(" (") : QStringLiteral("AND (")) + subject + QStringLiteral("<= ")
               + maximum + QStringLiteral(") ");

    QString conditions;
    if (CheckPropValues->Active()) {
        for (CheckPropValues->First(); !CheckPropValues->Eof(); CheckPropValues->Next()) {
            if (ownRowsOnly && Str(CheckPropValues, "FIELDNAME") != column)
                continue;
            conditions += LinkText(Int(CheckPropValues, "LINKOPERATOR"), !range.isEmpty() || !conditions.isEmpty())
                        + subject + OperatorText(Int(CheckPropValues, "OPERATOR")) + Str(CheckPropValues, "VALUE")
                        + QStringLiteral(" ) ");
        }
    }

    QString list;
    if (CheckPropListValues->Active()) {
        QStringList values;
        for (CheckPropListValues->First(); !CheckPropListValues->Eof(); CheckPropListValues->Next()) {
            if (!ownRowsOnly || Str(CheckPropListValues, "FIELDNAME") == column)
                values << Str(CheckPropListValues, "VALUE");
        }
        if (!values.isEmpty()) {
            list = QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
            const bool linked = !range.isEmpty() || !conditions.isEmpty();
            switch (Int(check, "LISTFIELDMODIFIER")) {
            case 0:
                list = (linked ? QStringLiteral(" AND ") : QString()) + subject + QStringLiteral(" IN ") + list;
                break;
            case 1:
                list = (linked ? QStringLiteral(" AND ") : QString()) + subject + QStringLiteral(" NOT IN ") + list;
                break;
            case 2:
                if (linked) {
                    list = QStringLiteral(" OR ") + subject + QStringLiteral(" IN ") + list;
                } else {
                    ui::ShowMessage(QStringLiteral(
                        "Warning : Could not link list values with >> OR << if no other condition is specified "));
                    list.clear();
                }
                break;
            case 3:
                if (linked) {
                    list = QStringLiteral(" OR ") + subject + QStringLiteral(" NOT IN ") + list;
                } else {
                    ui::ShowMessage(QStringLiteral(
                        "Warning : Could not link list values with >> OR NOT << if no other condition is specified "));
                    list.clear();
                }
                break;
            default:
                break;
            }
        }
    }

    if (range.isEmpty() && conditions.isEmpty() && list.isEmpty())
        return;
    const QString name = Name(check, "CNNAME");
    script << QString();
    script << (namedHeader && !name.isEmpty() ? QStringLiteral(" CONSTRAINT ") + name + QStringLiteral(" CHECK (")
                                              : QStringLiteral(" CHECK ( "));
    if (!range.isEmpty())
        script << range;
    if (!conditions.isEmpty())
        script << conditions;
    if (!list.isEmpty())
        script << list;
    script << QStringLiteral(")");
}

void TVirtualDataDM::BuildColumnCheck(QStringList& script)
{
    if (!CheckPropsStandard->Active() || CheckPropsStandard->IsEmpty())
        return;
    const QString column = Str(RelationFields, "NAME");
    if (Str(CheckPropsStandard, "FIELDNAME") != column)
        return;
    buildCheck(column, QuoteName(column), true, true, script);
}

void TVirtualDataDM::BuildDomainCheck(const QString& subject, QStringList& script)
{
    buildCheck(subject, subject, false, false, script);
}

void TVirtualDataDM::BuildForeignKeyClauses(QStringList& script, QString& keyName)
{
    if (FKeyProps->IsEmpty())
        return;
    for (FirstRow(FKeyProps); !FKeyProps->Eof(); FKeyProps->Next()) {
        const QString key = Str(FKeyProps, "KEYNAME");
        keyName = key;
        QString children = QStringLiteral("(");
        QString parents = QStringLiteral("(");
        if (FKeyFieldProps->Active()) {
            for (FKeyFieldProps->First(); !FKeyFieldProps->Eof(); FKeyFieldProps->Next()) {
                if (Str(FKeyFieldProps, "KEYNAME") != key)
                    continue;
                children += Name(FKeyFieldProps, "CFIELDNAME") + QLatin1Char(',');
                parents += Name(FKeyFieldProps, "PFIELDNAME") + QLatin1Char(',');
            }
        }
        if (children == QLatin1String("(") || parents == QLatin1String("("))
            continue;
        children.chop(1);
        parents.chop(1);
        children += QLatin1Char(')');
        parents += QLatin1Char(')');
        script << QStringLiteral("        ") + QStringLiteral(" constraint ") + QuoteName(key) + QStringLiteral(" foreign key ")
                      + QStringLiteral(" ") + children + QStringLiteral(" references ") + Name(FKeyProps, "PARENTTABLE")
                      + QStringLiteral(" ") + parents + RuleClause(Int(FKeyProps, "UPDATERULE"), QStringLiteral("UPDATE"))
                      + RuleClause(Int(FKeyProps, "DELETERULE"), QStringLiteral("DELETE")) + QStringLiteral(";");
    }
}

void TVirtualDataDM::BuildIndexStatements(QStringList& script, QStringList* dropScript)
{
    if (!IndexProps->Active())
        return;
    const QString table = Name(RelationProps, "RELATION_NAME");
    for (IndexProps->First(); !IndexProps->Eof(); IndexProps->Next()) {
        const QString name = Str(IndexProps, "NAME");
        const QString quoted = QuoteName(name);
        QString columns = QStringLiteral("(");
        if (IndexFields->Active()) {
            for (IndexFields->First(); !IndexFields->Eof(); IndexFields->Next()) {
                if (Str(IndexFields, "INDEXNAME") == name)
                    columns += Name(IndexFields, "FIELDNAME") + QLatin1Char(',');
            }
        }
        columns += QLatin1Char(')');
        if (columns == QLatin1String("()"))
            continue;
        columns.remove(columns.size() - 2, 1);
        const QString prefix = (Int(IndexProps, "UNIQUE") == 1 ? QStringLiteral("CREATE UNIQUE ") : QStringLiteral("CREATE "))
                             + (Int(IndexProps, "SORT") == 1 ? QStringLiteral("DESCENDING ") : QStringLiteral("ASCENDING "));
        script << QString();
        script << prefix + QStringLiteral("INDEX ") + quoted + QStringLiteral(" ON ") + table + columns + QLatin1Char(';');
        if (dropScript)
            *dropScript << QStringLiteral("DROP INDEX ") + quoted + QLatin1Char(';');
    }
}

QStringList TVirtualDataDM::BuildCreateTableScript()
{
    QStringList script;
    script << QStringLiteral("SET TERM #;") << QString()
           << QStringLiteral("CREATE TABLE ") + Name(RelationProps, "RELATION_NAME") + QStringLiteral(" ( ");

    QString keyList;
    QStringList elements;
    if (RelationFields->Active()) {
        for (FirstRow(RelationFields); !RelationFields->Eof(); RelationFields->Next()) {
            QString line;
            BuildColumnLine(keyList, line);
            QStringList check;
            BuildColumnCheck(check);
            elements << line + QLatin1Char(' ') + ScriptText(check) + QLatin1Char(',');
        }
    }

    QString closing;
    if (!keyList.isEmpty()) {
        keyList.remove(0, 1);
        const QString keyName = Name(RelationProps, "PRIMARY_KEY_CONSTR");
        closing = keyName.isEmpty() ? QStringLiteral("primary key (") + keyList + QLatin1Char(')')
                                    : QStringLiteral("constraint ") + keyName + QStringLiteral(" primary key (") + keyList
                                          + QLatin1Char(')');
    }
    const QString checkName = Name(RelationProps, "CNNAME");
    const QString checkText = Str(RelationProps, "CHECK");
    if (!checkName.isEmpty() && !checkText.isEmpty()) {
        if (!closing.isEmpty())
            script << closing + QLatin1Char(',');
        closing = QStringLiteral("constraint ") + checkName + QStringLiteral(" check ( ") + checkText + QLatin1Char(')');
    }
    if (!closing.isEmpty()) {
        script << elements << closing;
    } else {
        if (!elements.isEmpty())
            elements.last().chop(1);
        script << elements;
    }
    script << QStringLiteral(");") << QString() << QStringLiteral("#") << QStringLiteral("SET TERM ;#") << QString();

    QStringList clauses;
    QString lastKey;
    BuildForeignKeyClauses(clauses, lastKey);
    const QString table = Name(RelationProps, "RELATION_NAME");
    for (const QString& clause : clauses)
        script << QStringLiteral("alter table ") + table + QStringLiteral(" add ") << clause;
    script << QString();
    BuildIndexStatements(script);
    return script;
}
