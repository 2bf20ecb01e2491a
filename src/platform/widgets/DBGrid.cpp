/*
 * Shows a dataset through a DataSetModel in a QTableView and keeps the view's current cell and the
 * dataset's current row in step both ways. followDataSet moves the view when the model reports a
 * new current row or a reset, and currentChanged moves the dataset when the user picks another
 * row. Delegates are chosen per column by editor kind whenever the columns change, which also
 * recomputes the widths. The DataLink commits an open cell editor before the dataset posts.
 */
#include "DBGrid.h"

#include "DataLink.h"
#include "GridDelegates.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>

namespace widgets {

namespace {
// A double click, a click on the selected cell, the platform edit key or any typed key opens an
// editor; setReadOnly swaps these for none.
constexpr QAbstractItemView::EditTriggers kEditTriggers = QAbstractItemView::DoubleClicked
    | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;
} // namespace

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent), m_model(new DataSetModel(this)), m_link(new DataLink(this)), m_text(new TextDelegate(this)),
      m_checkBox(new CheckBoxDelegate(this)), m_mapped(new MappedComboDelegate(this)),
      m_lookup(new LookupComboDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_text);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(kEditTriggers);
    setAlternatingRowColors(false);
    setWordWrap(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(false);
    // The row header is the row indicator column: a mark for the current row.
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->setMinimumSectionSize(fontMetrics().height() + 2);
    rows->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("▶")) + 10);
    rows->setDefaultAlignment(Qt::AlignCenter);
    rows->setHighlightSections(false);

    connect(m_model, &DataSetModel::currentRowChanged, this, &DBGrid::followDataSet);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::followDataSet);
    connect(m_model, &DataSetModel::columnsChanged, this, &DBGrid::columnsChanged);
    // An open cell editor is part of the row: it is written before the dataset posts.
    m_link->updateData = [this] { commitOpenEditor(); };
}

DBGrid::~DBGrid() = default;

void DBGrid::setDataSource(data::TDataSource* source)
{
    m_link->setDataSource(source);
    m_model->setDataSource(source);
}

data::TDataSource* DBGrid::dataSource() const { return m_model->dataSource(); }

void DBGrid::setColumns(const QList<GridColumn>& columns) { m_model->setColumns(columns); }

void DBGrid::setReadOnly(bool on)
{
    m_readOnly = on;
    m_model->setReadOnly(on);
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers : kEditTriggers);
}

void DBGrid::setRowSelect(bool on) { setSelectionBehavior(on ? SelectRows : SelectItems); }

void DBGrid::columnsChanged()
{
    for (int col = 0; col < m_model->columnCount(); ++col) {
        QAbstractItemDelegate* delegate = nullptr;
        // Text columns get nullptr, which falls back to m_text, the grid-wide delegate.
        switch (m_model->column(col).editor) {
        case EditorKind::Text: break;
        case EditorKind::CheckBox: delegate = m_checkBox; break;
        case EditorKind::MappedCombo: delegate = m_mapped; break;
        case EditorKind::LookupCombo: delegate = m_lookup; break;
        }
        setItemDelegateForColumn(col, delegate);
    }
    // Columns that are gone keep no delegate.
    for (int col = m_model->columnCount(); col < m_delegatedColumns; ++col)
        setItemDelegateForColumn(col, nullptr);
    // Remembered so the next call can clear the columns beyond a shorter list.
    m_delegatedColumns = m_model->columnCount();
    applyColumnWidths();
}

// The width in characters is the first that applies: the column's own width, the field's
// DisplayWidth, 3 for a check box, then a default per field type. It is 10 when there is no
// dataset or field.
int DBGrid::defaultChars(int column) const
{
    const GridColumn& c = m_model->column(column);
    if (c.width > 0)
        return c.width;
    const data::TDataSet* ds = m_model->dataSet();
    const int f = m_model->fieldIndex(column);
    if (!ds || f < 0)
        return 10;
    const data::TField* field = ds->Fields(f);
    if (field->DisplayWidth > 0)
        return field->DisplayWidth;
    if (c.editor == EditorKind::CheckBox)
        return 3;
    using data::FieldType;
    switch (field->DataType()) {
    // A String field's size is held between 4 and 40, so size 2 gives 4 and size 100 gives 40.
    case FieldType::String: return qBound(4, field->Size(), 40);
    case FieldType::Integer: return 10;
    case FieldType::LargeInt: return 15;
    case FieldType::Float:
    case FieldType::Numeric: return 12;
    case FieldType::Date: return 10;
    case FieldType::Time: return 12;
    case FieldType::DateTime: return 23;
    case FieldType::Boolean: return 5;
    case FieldType::Memo: return 30;
    case FieldType::Blob: return 8;
    }
    return 10;
}

int DBGrid::columnWidthFor(int chars, const QString& title) const
{
    // A character is the width of a digit, as data columns are measured.
    const int data = chars * fontMetrics().horizontalAdvance(QLatin1Char('0')) + 8;
    const int heading = horizontalHeader()->fontMetrics().horizontalAdvance(title) + 12;
    // With a digit 7 px wide, 10 chars give 78 px, and a heading 90 px wide needs 102 px, which
    // wins.
    return qMax(data, heading);
}

void DBGrid::applyColumnWidths()
{
    for (int col = 0; col < m_model->columnCount(); ++col)
        setColumnWidth(col, columnWidthFor(defaultChars(col), m_model->headerData(col, Qt::Horizontal).toString()));
}

void DBGrid::followDataSet()
{
    const int row = m_model->currentRow();
    const QModelIndex current = currentIndex();
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    // The view is already on that row, so the user's column stays put.
    if (current.isValid() && current.row() == row)
        return;
    // m_following makes the currentChanged raised by setCurrentIndex skip moving the dataset back
    // to the row it just reported.
    QScopedValueRollback<bool> following(m_following, true);
    const int column = current.isValid() ? current.column() : 0;
    const QModelIndex target = m_model->index(row, column);
    setCurrentIndex(target);
    scrollTo(target);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Only a user move to another row moves the dataset; calls from followDataSet and column-only
    // moves stop here.
    if (m_following || !current.isValid() || current.row() == m_model->currentRow())
        return;
    try {
        m_model->moveToRow(current.row());
    } catch (...) {
        // The dataset stayed (a post failed): bring the view back once the error is shown.
        QMetaObject::invokeMethod(this, [this] { followDataSet(); }, Qt::QueuedConnection);
        throw;
    }
}

void DBGrid::commitOpenEditor()
{
    if (state() != EditingState)
        return;
    // Walks up from the focused widget to the viewport's direct child, the editor, even when focus
    // sits on a widget inside it.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w->parentWidget() == viewport()) {
            commitData(w);
            return;
        }
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    data::TDataSet* ds = m_model->dataSet();
    const bool open = ds && ds->Active();
    const bool editable = open && !m_readOnly && ds->CanModify();
    // Masking KeypadModifier lets the keypad's Insert and Delete act like the main keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Insert && mods == Qt::NoModifier && editable) {
        ds->Insert();
        return;
    }
    // This applies only when there is a record to delete; with m_confirmDelete off it deletes
    // without asking.
    if (event->key() == Qt::Key_Delete && mods == Qt::ControlModifier && editable && !ds->IsEmpty()) {
        if (!m_confirmDelete || ui::Confirm(tr("Delete record?")))
            ds->Delete();
        return;
    }
    // A key the current column does not take opens no editor either.
    if (const QModelIndex cell = currentIndex(); cell.isValid() && state() != EditingState
        && cell.column() < m_model->columnCount() && !event->text().isEmpty()
        && !(mods & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))) {
        const CharSet set = m_model->column(cell.column()).keyFilter;
        for (QChar c : event->text())
            if (set != CharSet::Any && c.isPrint() && !KeyFilter::accepts(set, c)) {
                event->accept();
                return;
            }
    }
    // Escape cancels the dataset's edit or insert only while no cell editor is open; otherwise it
    // goes on to QTableView.
    if (event->key() == Qt::Key_Escape && open && state() != EditingState
        && (ds->State() == data::DataSetState::Edit || ds->State() == data::DataSetState::Insert)) {
        ds->Cancel();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace widgets
