#pragma once
// Cell painters and editors of DBGrid, one per editor kind of a column: text
// (a line edit no longer than the field), check box (toggled by a click or the
// space bar, no editor), mapped combo (names for stored codes) and lookup combo
// (one column of another dataset). They read the column from the DataSetModel.

#include <QStyledItemDelegate>

namespace widgets {

class DataSetModel;

class TextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class CheckBoxDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

// Shared by both combo kinds: items as (shown text, stored value).
class ComboDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    virtual QList<QPair<QString, QVariant>> items(const DataSetModel* model, int column) const = 0;
};

class MappedComboDelegate : public ComboDelegate {
    Q_OBJECT
public:
    using ComboDelegate::ComboDelegate;

protected:
    QList<QPair<QString, QVariant>> items(const DataSetModel* model, int column) const override;
};

class LookupComboDelegate : public ComboDelegate {
    Q_OBJECT
public:
    using ComboDelegate::ComboDelegate;

protected:
    QList<QPair<QString, QVariant>> items(const DataSetModel* model, int column) const override;
};

} // namespace widgets
