#pragma once
// Datasets: a buffered set of rows with a current row, typed fields addressed by
// name without regard to case, edit states, events, filters, locate and position
// strings. TSqlQuery fills it from a live query, TMemTable keeps rows in memory.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QObject;

namespace data {

class TDataSet;
class TDataSource;

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class FieldType { String, Integer, LargeInt, Float, Numeric, Date, Time, DateTime, Boolean, Memo, Blob };

// Thrown for misuse of a dataset (a field that does not exist, a post in browse state, ...).
class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;          // characters, for strings
    bool required = false;
};

class TField {
public:
    TField(TDataSet* dataSet, int index, FieldDef def);

    const QString& FieldName() const { return m_def.name; }
    FieldType DataType() const { return m_def.type; }
    int Size() const { return m_def.size; }
    bool Required() const { return m_def.required; }
    void setRequired(bool on) { m_def.required = on; }
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    int Index() const { return m_index; }
    TDataSet* DataSet() const { return m_dataSet; }
    // Title and width in characters for grids.
    QString DisplayLabel;
    int DisplayWidth = 0;

    bool IsNull() const;
    QVariant AsVariant() const;
    QString AsString() const;
    int AsInteger() const;      // an empty field reads as 0
    qlonglong AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;

    void setAsVariant(const QVariant& value);
    void setAsString(const QString& value);
    void setAsInteger(int value) { setAsVariant(value); }
    void setAsFloat(double value) { setAsVariant(value); }
    void setAsBoolean(bool value) { setAsVariant(value); }
    void Clear() { setAsVariant(QVariant()); }

    bool isBlob() const { return m_def.type == FieldType::Memo || m_def.type == FieldType::Blob; }
    const FieldDef& def() const { return m_def; }

private:
    TDataSet* m_dataSet;
    int m_index;
    FieldDef m_def;
    bool m_readOnly = false;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // prefix match of text values
};

class TDataSet {
public:
    using Event = std::function<void(TDataSet&)>;
    using FilterEvent = std::function<void(TDataSet&, bool& accept)>;

    explicit TDataSet(const QString& name = {});
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    QString Name;

    // ---- state
    DataSetState State() const { return m_state; }
    bool Active() const { return m_state != DataSetState::Inactive; }
    void Open();
    void Close();
    void setActive(bool on) { on ? Open() : Close(); }
    // Runs again and returns to the current row (by the key columns) when it is still there.
    void Refresh();

    // ---- fields
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    TField* Fields(int index) const { return m_fields.at(static_cast<size_t>(index)).get(); }
    TField* FindField(const QString& name) const;
    TField* FieldByName(const QString& name) const; // throws when missing
    QStringList FieldNames() const;

    // ---- navigation
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecordCount() const { return static_cast<int>(m_visible.size()); }
    bool IsEmpty() const { return m_visible.empty() && m_state != DataSetState::Insert; }
    int RecNo() const { return m_current; } // 0-based index among visible rows, -1 when none
    void setRecNo(int index);

    // ---- editing
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending edit (what navigation does first).
    void CheckBrowseMode();
    bool Modified() const { return m_modified; }
    bool CanModify() const { return !m_readOnly && canModify(); }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool ReadOnly() const { return m_readOnly; }

    // ---- searching and filtering
    // fields separated by ';', one value per field.
    bool Locate(const QString& fields, const QVariantList& values, LocateOptions options = {});
    bool Locate(const QString& field, const QVariant& value, LocateOptions options = {})
    {
        return Locate(field, QVariantList{value}, options);
    }
    bool Filtered() const { return m_filtered; }
    // Turning the filter on (again) evaluates it for every row.
    void setFiltered(bool on);
    void Refilter();

    // ---- key columns and positions
    void setKeyFields(const QStringList& names) { m_keyFields = names; }
    const QStringList& KeyFields() const { return m_keyFields; }
    // A text naming the current row by its key columns (all columns when none are set).
    QString GetPosition() const;
    // Goes back to the row a position names; a row that is gone is not an error.
    bool SetPosition(const QString& position);

    // Counts every time the rows were loaded anew (open, run again, close), so a
    // detail can tell a new master result from the same one notified twice.
    quint64 Generation() const { return m_generation; }

    // ---- controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // ---- events
    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    Event BeforePost, AfterPost, BeforeCancel, AfterCancel;
    Event BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    Event BeforeRefresh, AfterRefresh;
    Event OnNewRecord;
    FilterEvent OnFilterRecord;

    // ---- data sources (the dataset does not own them)
    void attachSource(TDataSource* source);
    void detachSource(TDataSource* source);

    // Raw access used by fields and models.
    QVariant fieldValue(int index) const;
    void setFieldValue(int index, const QVariant& value);
    // The value of a field in the visible row `row` (for grids).
    QVariant rowValue(int row, int field) const;
    // The row being inserted sits at this visible index while inserting, else -1.
    int insertRow() const { return m_state == DataSetState::Insert ? m_insertAt : -1; }

protected:
    using Record = std::vector<QVariant>;

    // Implementations: fill fields and rows, write changes.
    virtual void doOpen(std::vector<FieldDef>& defs, std::vector<std::shared_ptr<Record>>& rows) = 0;
    virtual void doClose() {}
    virtual void doInsertRecord(Record& record) { (void)record; }
    virtual void doUpdateRecord(const Record& oldRecord, Record& record) { (void)oldRecord; (void)record; }
    virtual void doDeleteRecord(const Record& record) { (void)record; }
    virtual bool canModify() const { return true; }
    // Fills a new record before OnNewRecord (generator values, master link columns).
    virtual void initRecord(Record& record) { (void)record; }
    // Reads a value that is stored lazily (a blob) and keeps it in the record.
    virtual QVariant resolveValue(Record& record, int field) const { return record[static_cast<size_t>(field)]; }
    // Extra row test (master-detail ranges of in-memory tables).
    virtual bool acceptRecord(const Record& record) const { (void)record; return true; }

    // Lets implementations rebuild rows while open (a detail following its master).
    void reload();
    // Drops every row without running anything (a detail whose master closed).
    void clearRows();
    // Recomputes the visible rows and goes to the first one.
    void rebuildVisible(bool scrollEvents);
    const std::vector<std::shared_ptr<Record>>& allRecords() const { return m_rows; }
    std::vector<std::shared_ptr<Record>>& allRecordsMutable() { return m_rows; }

    void notifyDataSetChanged();
    void notifyScrolled();
    void notifyStateChanged();
    void notifyFieldChanged(int field);
    void fire(const Event& event);
    Record* currentRecord() const;

private:
    friend class TField;
    void setState(DataSetState state);
    void notifySources(void (TDataSource::*signal)());
    void replaceRows(std::vector<std::shared_ptr<Record>> rows);
    bool passesFilter(const std::shared_ptr<Record>& record);
    void moveTo(int index, bool events);
    void checkActive() const;
    std::vector<int> keyIndexes() const;
    void buildFields(std::vector<FieldDef>& defs);

    DataSetState m_state = DataSetState::Inactive;
    std::vector<std::unique_ptr<TField>> m_fields;
    std::vector<std::shared_ptr<Record>> m_rows;      // every row, in order
    std::vector<std::shared_ptr<Record>> m_visible;   // rows that pass filter and range
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    Record m_buffer;           // edit or insert buffer
    int m_insertAt = -1;
    bool m_modified = false;
    bool m_readOnly = false;
    bool m_filtered = false;
    bool m_filtering = false;  // the filter event runs with the candidate as current row
    std::shared_ptr<Record> m_filterCandidate;
    QStringList m_keyFields;
    quint64 m_generation = 0;
    int m_disableCount = 0;
    bool m_changedWhileDisabled = false;
    std::vector<TDataSource*> m_sources;
};

QString FieldTypeName(FieldType type);
// The text of a stored value, as TField::AsString gives it.
QString VariantText(const QVariant& value);

} // namespace data
