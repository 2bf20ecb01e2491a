#pragma once
// A table view of a data source's dataset. The view's current row follows the
// dataset's current row, and choosing a row moves the dataset there (posting a
// pending change first). Columns come with widths in characters of the grid's
// font and an editor kind each. Keys: Insert inserts a row, Ctrl+Delete deletes
// the current one (after asking), Escape cancels the dataset's edit.

#include "DataSetModel.h"

#include <QTableView>

namespace data {
class TDataSource;
}

namespace widgets {

class DataLink;
class TextDelegate;
class CheckBoxDelegate;
class MappedComboDelegate;
class LookupComboDelegate;

class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    void setDataSource(data::TDataSource* source);
    data::TDataSource* dataSource() const;
    // Without columns every field is shown as text.
    void setColumns(const QList<GridColumn>& columns);
    DataSetModel* dataSetModel() const { return m_model; }

    // Nothing can be edited through the grid.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    // Whole rows are selected instead of single cells.
    void setRowSelect(bool on);
    void setConfirmDelete(bool on) { m_confirmDelete = on; }
    bool confirmDelete() const { return m_confirmDelete; }

    // The width in pixels of a column `chars` characters wide.
    int columnWidthFor(int chars, const QString& title) const;
    // Gives every column its width from the columns' and fields' display widths.
    void applyColumnWidths();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void followDataSet();
    void columnsChanged();
    void commitOpenEditor();
    int defaultChars(int column) const;

    DataSetModel* m_model;
    DataLink* m_link;
    TextDelegate* m_text;
    CheckBoxDelegate* m_checkBox;
    MappedComboDelegate* m_mapped;
    LookupComboDelegate* m_lookup;
    bool m_readOnly = false;
    bool m_confirmDelete = true;
    bool m_following = false;
    int m_delegatedColumns = 0;
};

} // namespace widgets
