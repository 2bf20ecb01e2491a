/*
 * Presents a dataset as a flat Qt table: one row per record plus the row being inserted, and one
 * column per configured GridColumn, or per field when none are set. sync is called on each source
 * signal and compares the resolved columns, row count and insert row with what the view last saw,
 * then picks the smallest model notice: a one-row insert or remove, or a reset. data and setData
 * read cells with rowValue and write the current record's fields, moving to the edited row first.
 * Lookup columns cache their entries per column until the lookup dataset or the columns change.
 */
#include "DataSetModel.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QDebug>

namespace widgets {

GridColumn GridColumn::Text(const QString& field, const QString& title, int width, bool readOnly)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    c.readOnly = readOnly;
    return c;
}

GridColumn GridColumn::CheckBox(const QString& field, const QString& title, const QVariant& checked,
                                const QVariant& unchecked)
{
    // Each editor kind starts from a Text column, so field, title and the declared defaults are
    // shared.
    GridColumn c = Text(field, title);
    c.editor = EditorKind::CheckBox;
    c.checkedValue = checked;
    c.uncheckedValue = unchecked;
    return c;
}

GridColumn GridColumn::MappedCombo(const QString& field, const QString& title, const QList<MappedItem>& items)
{
    GridColumn c = Text(field, title);
    c.editor = EditorKind::MappedCombo;
    c.items = items;
    return c;
}

GridColumn GridColumn::LookupCombo(const QString& field, const QString& title, data::TDataSource* source,
                                   const QString& listField, const QString& keyField)
{
    GridColumn c = Text(field, title);
    c.editor = EditorKind::LookupCombo;
    c.lookupSource = source;
    c.lookupListField = listField;
    c.lookupKeyField = keyField;
    return c;
}

namespace {

// Only field, title, width and editor count; changed items, check values, readOnly or lookup
// settings do not reset the view.
bool sameColumns(const QList<GridColumn>& a, const QList<GridColumn>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].field != b[i].field || a[i].title != b[i].title || a[i].width != b[i].width
            || a[i].editor != b[i].editor)
            return false;
    return true;
}

// Numeric text columns are right-aligned in data.
bool isNumeric(data::FieldType type)
{
    using data::FieldType;
    return type == FieldType::Integer || type == FieldType::LargeInt || type == FieldType::Float
        || type == FieldType::Numeric;
}

} // namespace

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

DataSetModel::~DataSetModel() = default;

data::TDataSet* DataSetModel::dataSet() const { return m_source ? m_source->DataSet() : nullptr; }

void DataSetModel::setDataSource(data::TDataSource* source)
{
    // Setting the same source does not reset the view.
    if (m_source == source)
        return;
    m_source = source;
    connectSource();
    sync(true);
}

void DataSetModel::connectSource()
{
    // The old source's signals are cut, so it no longer drives this model.
    for (const auto& c : m_sourceLinks)
        disconnect(c);
    m_sourceLinks.clear();
    if (!m_source)
        return;
    m_sourceLinks << connect(m_source, &data::TDataSource::DataSetChanged, this, [this] { sync(true); });
    m_sourceLinks << connect(m_source, &data::TDataSource::StateChanged, this, [this] { sync(false); });
    m_sourceLinks << connect(m_source, &data::TDataSource::Scrolled, this, [this] { sync(false); });
    m_sourceLinks << connect(m_source, &data::TDataSource::FieldChanged, this, &DataSetModel::fieldChanged);
    m_sourceLinks << connect(m_source, &QObject::destroyed, this, [this] { sync(true); });
}

void DataSetModel::connectLookups()
{
    for (const auto& c : m_lookupLinks)
        disconnect(c);
    m_lookupLinks.clear();
    // Column positions may change, so every cached lookup list is dropped.
    m_lookupCache.clear();
    for (int col = 0; col < m_columns.size(); ++col) {
        data::TDataSource* source = m_columns[col].lookupSource;
        if (m_columns[col].editor != EditorKind::LookupCombo || !source)
            continue;
        // Names shown for codes change with the lookup dataset's rows.
        auto changed = [this, col] {
            m_lookupCache.remove(col);
            // The check on m_shown covers a sync that has not yet taken the new columns.
            if (m_rows > 0 && col < m_shown.size())
                emit dataChanged(index(0, col), index(m_rows - 1, col));
        };
        m_lookupLinks << connect(source, &data::TDataSource::DataSetChanged, this, changed);
        m_lookupLinks << connect(source, &data::TDataSource::FieldChanged, this, changed);
    }
}

void DataSetModel::setColumns(const QList<GridColumn>& columns)
{
    // Always reconnects lookups and does a full sync, even for equal columns.
    m_columns = columns;
    connectLookups();
    sync(true);
}

void DataSetModel::setReadOnly(bool on)
{
    m_readOnly = on;
    // Announces every cell changed so views reread them.
    if (m_rows > 0 && !m_shown.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, static_cast<int>(m_shown.size()) - 1));
}

QList<GridColumn> DataSetModel::resolveColumns(QList<int>& fieldIndexes) const
{
    fieldIndexes.clear();
    const data::TDataSet* ds = dataSet();
    const bool open = ds && ds->Active();
    // With no columns set and a closed dataset there are no columns at all.
    QList<GridColumn> shown = m_columns;
    if (shown.isEmpty() && open)
        for (int i = 0; i < ds->FieldCount(); ++i) {
            const data::TField* f = ds->Fields(i);
            shown << GridColumn::Text(f->FieldName(), f->DisplayLabel, f->DisplayWidth);
        }
    for (const GridColumn& c : shown) {
        const data::TField* f = open ? ds->FindField(c.field) : nullptr;
        // The column stays, with field index -1, and shows empty cells.
        if (open && !f)
            qWarning() << "widgets::DataSetModel:" << ds->Name << "has no field" << c.field;
        fieldIndexes << (f ? f->Index() : -1);
    }
    return shown;
}

int DataSetModel::fieldIndex(int column) const
{
    // Out-of-range columns give -1, like an unknown field.
    return column >= 0 && column < m_fieldIndexes.size() ? m_fieldIndexes[column] : -1;
}

int DataSetModel::currentRow() const
{
    const data::TDataSet* ds = dataSet();
    if (!ds || !ds->Active())
        return -1;
    // The row being inserted wins over RecNo.
    if (ds->insertRow() >= 0)
        return ds->insertRow();
    return ds->RecNo();
}

void DataSetModel::sync(bool contents)
{
    const data::TDataSet* ds = dataSet();
    const bool open = ds && ds->Active();
    QList<int> indexes;
    const QList<GridColumn> shown = resolveColumns(indexes);
    const int inserting = open ? ds->insertRow() : -1;
    // The insert row is counted, e.g. 10 records while inserting give 11 rows.
    const int rows = open ? ds->RecordCount() + (inserting >= 0 ? 1 : 0) : 0;
    // A reopened dataset with reordered fields reshapes even with equal descriptors, since the
    // resolved indexes differ.
    const bool reshaped = !sameColumns(shown, m_shown) || indexes != m_fieldIndexes;

    if (reshaped) {
        beginResetModel();
        m_shown = shown;
        m_fieldIndexes = indexes;
        m_lookupCache.clear();
        m_rows = rows;
        m_insertRow = inserting;
        endResetModel();
        emit columnsChanged();
    } else if (rows != m_rows) {
        // Keep the view (its scroll position, its open editor) where the change is
        // one row: a new row being inserted, that row cancelled, one row deleted.
        if (m_insertRow < 0 && inserting >= 0 && rows == m_rows + 1) {
            // E.g. 10 rows, then inserting at 4 with 11 rows: only row 4 is added.
            beginInsertRows({}, inserting, inserting);
            m_rows = rows;
            m_insertRow = inserting;
            endInsertRows();
        } else if (m_insertRow >= 0 && inserting < 0 && rows == m_rows - 1) {
            // A cancelled insert removes the row that was being inserted.
            beginRemoveRows({}, m_insertRow, m_insertRow);
            m_rows = rows;
            m_insertRow = inserting;
            endRemoveRows();
        } else if (rows == m_rows - 1 && m_current >= 0 && m_current < m_rows) {
            // Rows are positions: every row is repainted below, whichever went.
            beginRemoveRows({}, m_current, m_current);
            m_rows = rows;
            m_insertRow = inserting;
            endRemoveRows();
        } else {
            // Any other count change resets the view and its lookup cache.
            beginResetModel();
            m_rows = rows;
            m_insertRow = inserting;
            m_lookupCache.clear();
            endResetModel();
        }
    } else {
        // Same count: only the insert position is recorded.
        m_insertRow = inserting;
    }

    if (contents && m_rows > 0 && !m_shown.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, static_cast<int>(m_shown.size()) - 1));
    const int current = currentRow();
    const bool moved = current != m_current;
    m_current = current;
    if (m_rows > 0)
        emit headerDataChanged(Qt::Vertical, 0, m_rows - 1); // the current row's mark
    // A full sync announces the current row even when its position did not move.
    if (moved || reshaped || contents)
        emit currentRowChanged(current);
}

void DataSetModel::fieldChanged(int field)
{
    // Field changes concern only the current row; each column showing that field is repainted,
    // also when the field appears twice.
    const int row = currentRow();
    if (row < 0 || row >= m_rows)
        return;
    for (int col = 0; col < m_fieldIndexes.size(); ++col)
        if (m_fieldIndexes[col] == field)
            emit dataChanged(index(row, col), index(row, col));
}

QList<LookupEntry> DataSetModel::lookupEntries(int column) const
{
    // Non-lookup columns and out-of-range columns have no entries.
    if (column < 0 || column >= m_shown.size() || m_shown[column].editor != EditorKind::LookupCombo)
        return {};
    auto it = m_lookupCache.find(column);
    if (it != m_lookupCache.end())
        return *it;
    const GridColumn& c = m_shown[column];
    const data::TDataSet* lookup = c.lookupSource ? c.lookupSource->DataSet() : nullptr;
    QList<LookupEntry> entries;
    try {
        entries = LookupEntries(lookup, c.lookupListField, c.lookupKeyField);
    } catch (const data::DataSetError& e) {
        // Painting cannot report errors; the column shows raw codes instead.
        qWarning() << "widgets::DataSetModel: lookup column" << c.field << ":" << e.what();
    }
    // A failed lookup is cached empty, so painting does not log again until the cache is cleared.
    m_lookupCache.insert(column, entries);
    return entries;
}

// A flat table: no index has children.
int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    const data::TDataSet* ds = dataSet();
    // A closed dataset or a row past m_rows shows nothing.
    if (!index.isValid() || !ds || !ds->Active() || index.row() >= m_rows)
        return {};
    const int f = fieldIndex(index.column());
    if (f < 0)
        return {};
    const GridColumn& c = m_shown[index.column()];
    const data::TField* field = ds->Fields(f);

    if (role == Qt::TextAlignmentRole) {
        if (c.editor == EditorKind::CheckBox)
            return int(Qt::AlignCenter);
        if (c.editor == EditorKind::Text && isNumeric(field->DataType()))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Other roles return early, before the row value is read.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole && role != Qt::ToolTipRole)
        return {};

    const QVariant value = ds->rowValue(index.row(), f);
    switch (c.editor) {
    case EditorKind::CheckBox:
        if (role == Qt::CheckStateRole)
            return SameValue(value, c.checkedValue) ? Qt::Checked : Qt::Unchecked;
        // A check box cell shows no text; the edit role gives the raw value.
        return role == Qt::EditRole ? value : QVariant();
    case EditorKind::MappedCombo:
        if (role == Qt::EditRole)
            return value;
        if (role == Qt::CheckStateRole)
            return {};
        // The first item with the same code wins; an unknown code shows as plain text.
        for (const MappedItem& item : c.items)
            if (SameValue(item.code, value))
                return item.name;
        return ValueText(value);
    case EditorKind::LookupCombo:
        if (role == Qt::EditRole)
            return value;
        if (role == Qt::CheckStateRole)
            return {};
        return LookupText(lookupEntries(index.column()), value);
    case EditorKind::Text:
        break;
    }
    if (role == Qt::CheckStateRole)
        return {};
    if (field->DataType() == data::FieldType::Blob)
        return role == Qt::EditRole ? value : QVariant(QStringLiteral("(BLOB)"));
    QString text = ValueText(value);
    if (role == Qt::DisplayRole && field->DataType() == data::FieldType::Memo) {
        // A cell shows the first line; the tool tip has it all.
        const qsizetype eol = text.indexOf(QLatin1Char('\n'));
        if (eol >= 0)
            text = text.left(eol).trimmed() + QStringLiteral(" …");
    }
    if (role == Qt::ToolTipRole)
        return field->DataType() == data::FieldType::Memo ? QVariant(text) : QVariant();
    return text;
}

bool DataSetModel::isEditable(const QModelIndex& index) const
{
    const data::TDataSet* ds = dataSet();
    // Read-only model, closed dataset or a dataset that cannot be modified make every cell
    // read-only.
    if (m_readOnly || !index.isValid() || !ds || !ds->Active() || !ds->CanModify())
        return false;
    const int f = fieldIndex(index.column());
    if (f < 0 || m_shown[index.column()].readOnly)
        return false;
    const data::TField* field = ds->Fields(f);
    // Blob cells are never editable, whatever the column says.
    return !field->ReadOnly() && field->DataType() != data::FieldType::Blob;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isEditable(index)) {
        flags |= Qt::ItemIsEditable;
        // Check boxes become checkable only when the cell is editable.
        if (m_shown[index.column()].editor == EditorKind::CheckBox)
            flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

void DataSetModel::moveToRow(int row)
{
    data::TDataSet* ds = dataSet();
    // Moving to the current row does nothing, so an edit in progress stays open.
    if (!ds || !ds->Active() || row < 0 || row == currentRow())
        return;
    const int inserting = ds->insertRow();
    if (inserting >= 0) {
        // An untouched new row is dropped rather than posted; rows after it move up.
        const bool modified = ds->Modified();
        ds->CheckBrowseMode();
        // E.g. an untouched insert at 3 and a click on row 5: row 5 is now 4 and becomes the
        // target.
        if (!modified && row > inserting)
            --row;
    }
    ds->setRecNo(row);
}

void DataSetModel::editRow(int row)
{
    data::TDataSet* ds = dataSet();
    // Rows past m_rows are ignored, not clamped.
    if (!ds || !ds->Active() || row < 0 || row >= m_rows)
        return;
    moveToRow(row);
    ds->Edit();
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!isEditable(index) || index.row() >= m_rows)
        return false;
    const GridColumn& c = m_shown[index.column()];
    QVariant stored = value;
    if (role == Qt::CheckStateRole && c.editor == EditorKind::CheckBox)
        stored = value.toInt() == Qt::Checked ? c.checkedValue : c.uncheckedValue;
    else if (role != Qt::EditRole)
        return false;

    data::TDataSet* ds = dataSet();
    const int f = fieldIndex(index.column());
    data::TField* field = ds->Fields(f);
    const QVariant now = ds->rowValue(index.row(), f);
    // Text editors write strings through setAsString, so the field parses them and compares by
    // shown text.
    const bool asText = c.editor == EditorKind::Text && stored.typeId() == QMetaType::QString;
    // Committing an editor that was not changed must not start an edit.
    if (asText ? ValueText(now) == stored.toString() : SameValue(now, stored) && ValueText(now) == ValueText(stored))
        return true;

    // moveToRow may drop an untouched insert row before this edit starts.
    moveToRow(index.row());
    ds->Edit();
    if (asText)
        field->setAsString(stored.toString());
    else
        field->setAsVariant(stored);
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_shown.size())
            return {};
        const GridColumn& c = m_shown[section];
        if (role == Qt::DisplayRole) {
            // Title first, then the field's DisplayLabel, then the raw field name when the field
            // was not found.
            if (!c.title.isEmpty())
                return c.title;
            const data::TDataSet* ds = dataSet();
            const int f = fieldIndex(section);
            return f >= 0 ? ds->Fields(f)->DisplayLabel : c.field;
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    // Only the current row carries a mark; every other row shows an empty string.
    if (role != Qt::DisplayRole || section != m_current || section < 0)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    // The row indicator: current row, row being edited, row being inserted.
    const data::TDataSet* ds = dataSet();
    // Without a dataset the state counts as Inactive and the plain current-row arrow shows.
    switch (ds ? ds->State() : data::DataSetState::Inactive) {
    case data::DataSetState::Insert: return QStringLiteral("*");
    case data::DataSetState::Edit: return QStringLiteral("I");
    default: return QStringLiteral("▶");
    }
}

} // namespace widgets
