#pragma once
// The pieces every dialog is built from, so that a dialog's constructor holds only
// what is its own: named buttons and labels, the OK / Cancel / Help row, labelled
// rows of controls and the set-up of its grids. Object names are what tests find
// controls by, so each piece takes one.

#include "DBGrid.h"

#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStyle>

class QDialog;
class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace widgets {

// A button that Enter presses only when it is made the default.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption);

// A label whose mnemonic focuses `buddy`; named when `name` is given.
QLabel* Label(QWidget* parent, const QString& text, QWidget* buddy = nullptr, const char* name = nullptr);

// Buttons stacked at the top of a column, as beside a grid (Add, Delete).
QVBoxLayout* ButtonColumn(const QList<QWidget*>& buttons);

// The row at the foot of a dialog: `leading` widgets at the left, then OK, Cancel
// and Help at the right with the platform's standard icons. A button is made when
// it has an object name. OK is the default button and accepts the dialog; Cancel
// rejects it; Help opens the help page of the dialog (ui::ShowHelpFor).
struct ButtonRowSpec {
    const char* ok = "BitBtn1";
    const char* cancel = "BitBtn2";
    const char* help = "BitBtn3";
    QString okCaption = QStringLiteral("OK");
    QString cancelCaption = QStringLiteral("Cancel");
    QStyle::StandardPixmap okIcon = QStyle::SP_DialogOkButton;
    // False: the dialog connects OK itself (it checks before it closes).
    bool okAccepts = true;
    // False: the dialog connects Cancel itself.
    bool cancelRejects = true;
    // False: Enter does not press OK (a dialog whose editor takes Enter as a new line).
    bool okDefault = true;
    QList<QWidget*> leading = {};
    // The buttons' parent when it is not the dialog (a panel of it).
    QWidget* parent = nullptr;
};
struct ButtonRow {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* help = nullptr;
    QHBoxLayout* layout = nullptr;
};
ButtonRow MakeButtonRow(QDialog* dialog, const ButtonRowSpec& spec = {});

// A data-aware control of kind T (DBEdit, DBMemo, DBCheckBox, ...) named `name`,
// bound to `field` of `source`.
template <class T>
T* Bound(QWidget* parent, const char* name, data::TDataSource* source, const char* field)
{
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setDataSource(source);
    control->setDataField(QString::fromLatin1(field));
    return control;
}

// "Label  control" rows of a grid, the labels in `column` and their controls beside
// them; each label focuses its control. A control with its label above it spans
// both columns under the label.
struct LabelledRow {
    QString label;
    QWidget* control = nullptr;
    const char* labelName = nullptr;
    bool labelAbove = false;
    Qt::Alignment labelAlignment = {};
};
// Adds the rows from grid row `first` on; the next free row.
int AddLabelledRows(QGridLayout* grid, QWidget* parent, const QList<LabelledRow>& rows, int first = 0, int column = 0);
QGridLayout* LabelledGrid(QWidget* parent, const QList<LabelledRow>& rows);

// How a dialog's grid is used. A list is read-only and picks whole rows, one at a
// time, without row numbers; a table's cells are edited. Both stretch the last column.
enum class GridUse { List, Table };
DBGrid* MakeGrid(QWidget* parent, const char* name, data::TDataSource* source, const QList<GridColumn>& columns,
                 GridUse use);

} // namespace widgets
