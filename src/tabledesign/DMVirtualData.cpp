/*
 * Holds one table definition as nine in-memory tables with fixed fields, each reached through its
 * own data source, and wires their events to the handler methods below. The handlers keep the
 * rules between the tables. New rows take their master's key. Details are filtered or
 * master-linked to the current master row. Deletes either cascade to dependents or are refused
 * while an index or foreign key still names the column. A renamed key or index carries its detail
 * rows along, using the handed-out name lists that the new-record handlers fill and the
 * before-post handlers consume; each insert or edit of the master empties them first.
 */
#include "DMVirtualData.h"

#include "platform/data/DataSource.h"
#include "platform/ui/Prompts.h"
#include "platform/data/FieldAccess.h"

#include <optional>

TVirtualDataDM* VirtualDataDM = nullptr;

using data::FieldType;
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
        // A missing field gives no result instead of throwing, so the caller treats it as "no
        // dependent found".
        if (!f || !r)
            return std::nullopt;
        // All rows are searched, including those hidden by the filter or master link, so an index
        // on a column is found even while a different index is current.
        for (const auto& record : allRecords()) {
            const QVariant& v = (*record)[static_cast<size_t>(f->Index())];
            // Values are compared as text, so a stored name matches only when its text form is
            // exactly `value`.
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
        // Only a row in Edit state has a stored version separate from its edit buffer. In Browse
        // or Insert the result is empty. Example: while KEYNAME is being changed from FK_A to
        // FK_B, the field reads FK_B and this reads FK_A.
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
        // Hidden rows are renamed too, so the pairs or columns of a key that is not current still
        // follow the rename.
        for (const auto& record : allRecordsMutable()) {
            QVariant& v = (*record)[static_cast<size_t>(f->Index())];
            if (v.toString() == from) {
                v = to;
                changed = true;
            }
        }
        // A row still being entered carries the name in its edit buffer.
        const auto state = State();
        // The row in the edit buffer has not been stored yet, so the storage walk above cannot see
        // it and it is renamed through its field.
        if ((state == data::DataSetState::Edit || state == data::DataSetState::Insert)
            && FieldByName(field)->AsString() == from)
            FieldByName(field)->setAsString(to);
        // Once the buffer holds the new name, CheckBrowseMode ends the edit before the visible
        // rows are rebuilt, and the flag makes sure the rebuild happens.
        if ((state == data::DataSetState::Edit || state == data::DataSetState::Insert)
            && FieldByName(field)->AsString() == to) {
            CheckBrowseMode();
            changed = true;
        }
        if (changed)
            rebuildVisible(true);
    }
};

} // namespace

// Linear search of Names: Name(5) gives "DOUBLE", while None and codes outside the table give an
// empty string.
QString typecode::Name(int code)
{
    for (const Entry& e : Names)
        if (e.code == code)
            return QString::fromLatin1(e.name);
    return QString();
}

// Every table is created as a TWorkTable, which is what makes the static_casts to TWorkTable in
// carryName and RelationFieldsBeforeDelete valid.
data::TMemTable* TVirtualDataDM::addTable(const QString& name, const QString& sourceName)
{
    return addDataSet(std::make_unique<TWorkTable>(name), sourceName);
}

TVirtualDataDM::TVirtualDataDM()
    : TDataModule(QStringLiteral("VirtualDataDM"))
{
    // Shorthands for the field types used by the definitions below.
    const auto S = FieldType::String;
    const auto I = FieldType::Integer;
    const auto M = FieldType::Memo;

    RelationProps = addTable(QStringLiteral("RelationProps"), QStringLiteral("RPropSrc"));
    // Name fields hold 31 characters, the limit that the CNNAME default in
    // CheckPropsStandardNewRecord is sized for.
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

    // Each data source is looked up by the table it was registered with in addTable.
    RPropSrc = sourceOf(RelationProps);
    RFieldsSrc = sourceOf(RelationFields);
    CPStandardSrc = sourceOf(CheckPropsStandard);
    CPListValuesSrc = sourceOf(CheckPropListValues);
    IndexPropsSrc = sourceOf(IndexProps);
    IndexFieldsSrc = sourceOf(IndexFields);
    FKeyPropsSrc = sourceOf(FKeyProps);
    FKeyFieldPropSrc = sourceOf(FKeyFieldProps);
    CheckPropValuesSrc = sourceOf(CheckPropValues);

    // on binds a member handler to this module, so it fits a dataset event; filter does the same
    // for filter events, which also take the accept flag.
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
    // Clearing at the start of each insert or edit means HandOut collects only names given during
    // this session of the master row, and carryName renames exactly those at post.
    IndexProps->BeforeInsert = IndexProps->BeforeEdit = [this](TDataSet&) { FIndexNamesHandedOut.clear(); };
    FKeyProps->AfterScroll = on(&TVirtualDataDM::FKeyPropsAfterScroll);
    FKeyFieldProps->OnFilterRecord = filter(&TVirtualDataDM::FKeyFieldPropsFilterRecord);
    FKeyFieldProps->OnNewRecord = on(&TVirtualDataDM::FKeyFieldPropsNewRecord);
    CheckPropValues->OnNewRecord = on(&TVirtualDataDM::CheckPropValuesNewRecord);
    CheckPropValues->OnFilterRecord = filter(&TVirtualDataDM::CheckPropValuesFilterRecord);

    // Only these three tables are opened here. Opening CheckPropsStandard runs its BeforeOpen,
    // which also opens the list-value and value tables. The others stay closed until a dialog
    // opens them.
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
    // AfterClose, which would normally drop this link, was unwired above, so the link to
    // IndexPropsSrc is cleared here before any dataset is released.
    IndexFields->clearMasterLink();
    releaseDataSets();
}

// ------------------------------------------------------------------ notifications

void TVirtualDataDM::RelationPropsAfterInsert(TDataSet&)
{
    // Notifications go out only while a table dialog is both registered and marked open.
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
    // IsEmpty after the delete means the column just removed was the last one.
    if (FTableDialog && FTableDialogOpen && ds.IsEmpty())
        FTableDialog->DisableIndexAndTableCheckButtons();
}

// ------------------------------------------------------------------ cascades and refusals

namespace {
// Deletes the rows of `table` (when open) whose `field` holds `value`: what
// hangs on a deleted key, index or column goes with it.
void DeleteDependents(data::TMemTable* table, const char* field, const QString& value)
{
    // A closed detail table has nothing to cascade into, so the delete proceeds without touching
    // it.
    if (!table->Active())
        return;
    // Each Locate moves to the next matching row and each Delete removes it; the loop ends when no
    // row holds `value`.
    while (table->Locate(QLatin1String(field), value))
        table->Delete();
}
} // namespace

void TVirtualDataDM::FKeyPropsBeforeDelete(TDataSet& ds)
{
    // Deleting a foreign key removes all of its column pairs.
    DeleteDependents(FKeyFieldProps, "KEYNAME", Str(&ds, "KEYNAME"));
}

// A key or an index renamed after its pairs or columns were entered takes them
// along; otherwise they would name a key that no longer exists and drop out of
// the generated statements. The names to carry are the stored one and those
// handed to rows entered while the key or index was being edited.
void TVirtualDataDM::carryName(data::TMemTable* master, const QString& field, data::TMemTable* detail,
                               const QString& detailField, QStringList& handedOut)
{
    // The list is copied and then emptied, so it starts empty whether or not a rename follows.
    QStringList from = handedOut;
    handedOut.clear();
    // Only in Edit does the row have an earlier stored name; an inserted key has only its
    // handed-out names. Example: FK_A is edited to FK_B and a pair added meanwhile got FK_A. The
    // candidates are FK_A twice, deduplicated to one, and every FK_A pair becomes FK_B.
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
    // Deleting an index removes all of its column rows.
    DeleteDependents(IndexFields, "INDEXNAME", Str(&ds, "NAME"));
}

void TVirtualDataDM::CheckPropsStandardBeforeDelete(TDataSet& ds)
{
    // A column's check row takes its list values and single conditions with it.
    const QString column = Str(&ds, "FIELDNAME");
    for (data::TMemTable* t : {CheckPropListValues, CheckPropValues})
        DeleteDependents(t, "FIELDNAME", column);
}

void TVirtualDataDM::RelationFieldsBeforeDelete(TDataSet& ds)
{
    const QString column = Str(&ds, "NAME");
    const auto* indexFields = static_cast<TWorkTable*>(IndexFields);
    // The delete is refused while any index row names the column, shown or not. SilentAbort stops
    // the delete after the message has been shown.
    if (const auto index = indexFields->FindInAllRows(QStringLiteral("FIELDNAME"), column, QStringLiteral("INDEXNAME"))) {
        ui::ShowMessage(QStringLiteral("You must delete dependent index ") + *index
                        + QStringLiteral(" before you delete this Field "));
        throw ui::SilentAbort();
    }
    const auto* pairs = static_cast<TWorkTable*>(FKeyFieldProps);
    // Only the child side of a pair (CFIELDNAME) counts as a use of this table's column.
    if (const auto key = pairs->FindInAllRows(QStringLiteral("CFIELDNAME"), column, QStringLiteral("KEYNAME"))) {
        ui::ShowMessage(QStringLiteral("You must delete dependent foreign key  ") + *key
                        + QStringLiteral(" before you delete this Field "));
        throw ui::SilentAbort();
    }
}

void TVirtualDataDM::RelationFieldsBeforePost(TDataSet& ds)
{
    // Validation applies only while a table dialog is registered and the column has no domain,
    // since a domain supplies its own type.
    if (!FTableDialog || !Str(&ds, "DOMAIN").isEmpty())
        return;
    const int type = Int(&ds, "TYPE");
    const int length = Int(&ds, "LENGTH");
    const int precision = Int(&ds, "PRECISION");
    switch (type) {
    case typecode::Decimal:
    case typecode::Varchar:
        // Example: a VARCHAR with length 0 or left empty is refused and stays in edit.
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
        // CHAR keeps its length, while the other fixed types lose any length, and all of them lose
        // precision. Example: INTEGER with length 10 and precision 2 posts with both cleared.
        // DECIMAL keeps its precision.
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
    // The check table is open only during a check session; otherwise nothing has to follow the
    // column.
    if (!CheckPropsStandard->Active())
        return;
    // With the filter on, only the current column's check row is shown, through
    // CheckPropsStandardFilterRecord, and Locate moves onto it.
    CheckPropsStandard->setFiltered(true);
    CheckPropsStandard->Locate(QStringLiteral("FIELDNAME"), Str(&ds, "NAME"));
}

void TVirtualDataDM::CheckPropsStandardAfterScroll(TDataSet&)
{
    // Both condition tables are filtered anew for the current check row and moved to its first
    // entry, if open.
    for (data::TMemTable* t : {CheckPropListValues, CheckPropValues}) {
        t->setFiltered(true);
        if (t->Active())
            t->First();
    }
}

// The pairs shown follow the current foreign key through FKeyFieldPropsFilterRecord.
void TVirtualDataDM::FKeyPropsAfterScroll(TDataSet&)
{
    FKeyFieldProps->setFiltered(true);
    if (FKeyFieldProps->Active())
        FKeyFieldProps->First();
}

void TVirtualDataDM::CheckPropsStandardFilterRecord(TDataSet& ds, bool& accept)
{
    // While the column table is closed, every check row passes, so the check dialog can work
    // without a current column.
    if (!RelationFields->Active()) {
        accept = true;
        return;
    }
    accept = Str(&ds, "FIELDNAME") == Str(RelationFields, "NAME");
}

void TVirtualDataDM::CheckPropListValuesFilterRecord(TDataSet& ds, bool& accept)
{
    // List values and single conditions belong to the check row whose FIELDNAME matches.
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

// The two condition tables are filtered details of the check table, so they open and close
// together with it.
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
    // Index columns follow their index through a master link (NAME to INDEXNAME) rather than a
    // filter; the link is set on each open and dropped on close.
    IndexFields->setMasterLink(IndexPropsSrc, QStringLiteral("NAME"), QStringLiteral("INDEXNAME"));
}

void TVirtualDataDM::IndexFieldsAfterClose(TDataSet&) { IndexFields->clearMasterLink(); }

// ------------------------------------------------------------------ new-row defaults

void TVirtualDataDM::CheckPropsStandardNewRecord(TDataSet& ds)
{
    // Without an open column table there is no current column to take defaults from.
    if (!RelationFields->Active())
        return;
    const QString column = Str(RelationFields, "NAME");
    Set(&ds, "FIELDNAME", column);
    // Six characters of the table name leave the column's name room within 31.
    const QString table = Str(RelationProps, "RELATION_NAME").left(6).toUpper();
    // Example: table customers with column id gives CK_CUSTOM_ID.
    Set(&ds, "CNNAME", QStringLiteral("CK_") + table + QLatin1Char('_') + column.toUpper());
}

void TVirtualDataDM::CheckPropListValuesNewRecord(TDataSet& ds)
{
    // A new list value belongs to the current check row's column.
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
    // Names are recorded only while the master row is being inserted or edited, and each name only
    // once.
    if ((state == data::DataSetState::Edit || state == data::DataSetState::Insert) && !handedOut.contains(name))
        handedOut << name;
}
} // namespace

void TVirtualDataDM::IndexFieldsNewRecord(TDataSet& ds)
{
    // A new index column takes the current index name, and the name is recorded so that a rename
    // at post carries this row too.
    const QString name = Str(IndexProps, "NAME");
    Set(&ds, "INDEXNAME", name);
    HandOut(IndexProps, name, FIndexNamesHandedOut);
}

void TVirtualDataDM::FKeyFieldPropsNewRecord(TDataSet& ds)
{
    // A new pair takes the current key name, and the name is recorded for carryName in the same
    // way.
    const QString name = Str(FKeyProps, "KEYNAME");
    Set(&ds, "KEYNAME", name);
    HandOut(FKeyProps, name, FKeyNamesHandedOut);
}
