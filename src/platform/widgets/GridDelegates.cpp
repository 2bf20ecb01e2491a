/*
 * Item delegates for DBGrid, each reading its column's settings from the DataSetModel behind the
 * index. TextDelegate extends Qt's default line edit with a length limit, key filter, object name
 * and upper-casing, and puts the row into edit state on the first keystroke. CheckBoxDelegate
 * paints a centred box and toggles the value through setData with CheckStateRole instead of
 * opening an editor. ComboDelegate builds a combo from its subclass's items, selects the stored
 * value and writes the chosen item's data back; the mapped kind takes items from the column and
 * the lookup kind from the model's lookup entries.
 */
#include "GridDelegates.h"

#include "DataSetModel.h"
#include "FieldValues.h"
#include "platform/data/DataSet.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace widgets {

namespace {
// qobject_cast gives null when the index belongs to another model, and the callers then skip the
// column settings.
const DataSetModel* modelOf(const QModelIndex& index) { return qobject_cast<const DataSetModel*>(index.model()); }
} // namespace

QWidget* TextDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // const_cast is needed because editRow, called from the textEdited handler, is non-const while
    // index.model() is const.
    auto* model = const_cast<DataSetModel*>(modelOf(index));
    auto* line = qobject_cast<QLineEdit*>(editor);
    // Only line edits get these extras; other default editors, such as spin boxes for numbers, are
    // returned unchanged.
    if (line && model && model->dataSet()) {
        const int f = model->fieldIndex(index.column());
        const data::TField* field = f >= 0 ? model->dataSet()->Fields(f) : nullptr;
        // Only string fields with a positive size limit the length; a size of 0 leaves the line
        // edit's default maximum.
        if (field && field->DataType() == data::FieldType::String && field->Size() > 0)
            line->setMaxLength(field->Size());
        const GridColumn& column = model->column(index.column());
        if (column.keyFilter != CharSet::Any)
            KeyFilter::install(line, column.keyFilter);
        if (!column.editorName.isEmpty())
            line->setObjectName(column.editorName);
        // Copied so the lambda keeps no reference into the model's column list.
        const bool upper = column.upperCase;
        // Typing starts the edit (Post and Cancel apply); the text is written on commit.
        const QPersistentModelIndex cell(index);
        connect(line, &QLineEdit::textEdited, line, [model, cell, line, upper](const QString& text) {
            // Replacing the text moves the cursor to the end, so its position is restored; setText
            // does not emit textEdited, so this does not loop.
            if (upper && text != text.toUpper()) {
                const int at = line->cursorPosition();
                line->setText(text.toUpper());
                line->setCursorPosition(at);
            }
            if (cell.isValid())
                model->editRow(cell.row());
        });
    }
    return editor;
}

void CheckBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // The check state is read first, and the view's own indicator is switched off so that only the
    // centred box below is drawn.
    const bool checked = cell.checkState == Qt::Checked;
    cell.text.clear();
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget); // background, selection, focus

    // The box sits in the middle of the cell, as in a column of yes/no values.
    QStyleOptionButton box;
    box.state = (checked ? QStyle::State_On : QStyle::State_Off)
        | (option.state & QStyle::State_Enabled ? QStyle::State_Enabled : QStyle::State_None);
    // A cell that is not user-checkable is drawn as read-only.
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        box.state |= QStyle::State_ReadOnly;
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &box, widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, &box, widget));
    box.rect = QStyle::alignedRect(option.direction, Qt::AlignCenter, size, option.rect);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

QWidget* CheckBoxDelegate::createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const
{
    return nullptr; // toggled in place
}

bool CheckBoxDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    const Qt::ItemFlags flags = index.flags();
    // Only enabled, user-checkable cells react; returning false leaves the event to the view.
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left-button release inside the cell toggles; a press alone does nothing.
        toggle = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
        break;
    }
    case QEvent::MouseButtonDblClick:
        // Consuming it keeps the view's double-click edit trigger from running.
        return true; // no editor to open
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        break;
    }
    default:
        break;
    }
    if (!toggle)
        return false;
    // The new state is the opposite of the current CheckStateRole value; the model turns it into
    // the column's stored value.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QWidget* ComboDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* combo = new QComboBox(parent);
    combo->setFrame(false);
    // Guarding the column index keeps column() from being asked for a column past the model's
    // list.
    if (const DataSetModel* model = modelOf(index); model && index.column() < model->columns().size())
        if (const QString& name = model->column(index.column()).editorName; !name.isEmpty())
            combo->setObjectName(name);
    // items is virtual, so each subclass decides the list; the text is shown and the value kept as
    // item data.
    for (const auto& [text, value] : items(modelOf(index), index.column()))
        combo->addItem(text, value);
    // Picking an item is the whole edit: write it and close.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        // commitData and closeEditor are signals that need a non-const object, while createEditor
        // is const.
        auto* self = const_cast<ComboDelegate*>(this);
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void ComboDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    const QVariant value = index.data(Qt::EditRole);
    int at = -1;
    // The first item whose data matches by SameValue is chosen; with no match at stays -1 and the
    // combo shows no item.
    for (int i = 0; i < combo->count() && at < 0; ++i)
        if (SameValue(combo->itemData(i), value))
            at = i;
    combo->setCurrentIndex(at);
}

void ComboDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    // With no item selected the cell keeps its value.
    if (combo->currentIndex() >= 0)
        model->setData(index, combo->currentData(), Qt::EditRole);
}

QList<QPair<QString, QVariant>> MappedComboDelegate::items(const DataSetModel* model, int column) const
{
    QList<QPair<QString, QVariant>> out;
    // No model or a column out of range gives an empty list.
    if (model && column >= 0 && column < model->columns().size())
        for (const MappedItem& item : model->column(column).items)
            out.append({item.name, item.code});
    return out;
}

QList<QPair<QString, QVariant>> LookupComboDelegate::items(const DataSetModel* model, int column) const
{
    QList<QPair<QString, QVariant>> out;
    // The column is checked by lookupEntries, not here.
    if (model)
        for (const LookupEntry& e : model->lookupEntries(column))
            out.append({e.text, e.key});
    return out;
}

} // namespace widgets
