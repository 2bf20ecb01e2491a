#pragma once
// A table model over a dataset: one row per visible row, plus the row being
// inserted while the dataset is in insert state, and the columns a grid was
// given. The model follows the data source; editing a cell makes that row the
// dataset's current row, puts the dataset into edit state and sets the field.

#include "FieldValues.h"
#include "KeyFilter.h"
#include "platform/data/DataSource.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariant>

namespace data {
class TDataSet;
}

namespace widgets {

enum class EditorKind {
    Text,        // a line edit
    CheckBox,    // stores checkedValue / uncheckedValue
    MappedCombo, // shows item names, stores item codes
    LookupCombo, // lists one column of another dataset
};

struct MappedItem {
    QVariant code; // stored
    QString name;  // shown
};

struct GridColumn {
    QString field;
    QString title;        // empty: the field's DisplayLabel
    int width = 0;        // in characters; 0: from the field
    bool readOnly = false;
    EditorKind editor = EditorKind::Text;
    // What a text cell takes from the keyboard, and whether typed letters become upper case.
    CharSet keyFilter = CharSet::Any;
    bool upperCase = false;
    // The object name the cell editor gets, so it can be found while it is open.
    QString editorName;

    QVariant checkedValue = 1;
    QVariant uncheckedValue = 0;

    QList<MappedItem> items;

    QPointer<data::TDataSource> lookupSource;
    QString lookupListField; // shown and listed
    QString lookupKeyField;  // stored; empty stores the listed value itself

    static GridColumn Text(const QString& field, const QString& title = {}, int width = 0, bool readOnly = false);
    static GridColumn CheckBox(const QString& field, const QString& title, const QVariant& checked,
                               const QVariant& unchecked);
    static GridColumn MappedCombo(const QString& field, const QString& title, const QList<MappedItem>& items);
    static GridColumn LookupCombo(const QString& field, const QString& title, data::TDataSource* source,
                                  const QString& listField, const QString& keyField = {});
};

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(QObject* parent = nullptr);
    ~DataSetModel() override;

    void setDataSource(data::TDataSource* source);
    data::TDataSource* dataSource() const { return m_source; }
    data::TDataSet* dataSet() const;

    // Without columns the model shows every field as text.
    void setColumns(const QList<GridColumn>& columns);
    // The columns shown now (the given ones, or one per field).
    const QList<GridColumn>& columns() const { return m_shown; }
    const GridColumn& column(int column) const { return m_shown.at(column); }
    // The dataset's field index of a column; -1 while closed or when missing.
    int fieldIndex(int column) const;
    // The entries of a lookup column, read once per change of the lookup dataset.
    QList<LookupEntry> lookupEntries(int column) const;

    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }

    // The model row of the dataset's current row (the row being inserted while
    // inserting); -1 when there is none.
    int currentRow() const;
    // Makes `row` the dataset's current row; a pending change is posted first
    // (errors propagate, the dataset stays where it was).
    void moveToRow(int row);
    // Moves to `row` and puts the dataset into edit state: a cell editor the user
    // types into makes the row an edited one before its text is written.
    void editRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void currentRowChanged(int row);
    // Other columns, or the same columns bound anew (after opening the dataset).
    void columnsChanged();

private:
    void connectSource();
    void connectLookups();
    // Brings the cached shape up to date; `contents` repaints every row as well.
    void sync(bool contents);
    void fieldChanged(int field);
    QList<GridColumn> resolveColumns(QList<int>& fieldIndexes) const;
    bool isEditable(const QModelIndex& index) const;

    QPointer<data::TDataSource> m_source;
    QList<QMetaObject::Connection> m_sourceLinks;
    QList<QMetaObject::Connection> m_lookupLinks;
    QList<GridColumn> m_columns; // as given
    QList<GridColumn> m_shown;
    QList<int> m_fieldIndexes;
    mutable QHash<int, QList<LookupEntry>> m_lookupCache;
    bool m_readOnly = false;
    int m_rows = 0;
    int m_insertRow = -1;
    int m_current = -1;
};

} // namespace widgets
