/*
 * Builds the shared dialog pieces from plain Qt widgets and layouts: buttons and labels get object
 * names, MakeButtonRow assembles the foot row from a spec and wires OK, Cancel and Help to the
 * dialog, AddLabelledRows lays label and control pairs into a grid, and MakeGrid creates a DBGrid
 * bound to a source and its columns. The layouts returned here have no parent, so the caller
 * places them in a layout of its own.
 */
#include "DialogKit.h"

#include "platform/ui/Help.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace widgets {

QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // With auto-default off, a button that gets focus does not become Enter's target, so only a
    // button made default with setDefault answers Enter.
    b->setAutoDefault(false);
    return b;
}

QLabel* Label(QWidget* parent, const QString& text, QWidget* buddy, const char* name)
{
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    // With a null buddy the label has no control to focus from its mnemonic.
    l->setBuddy(buddy);
    return l;
}

QVBoxLayout* ButtonColumn(const QList<QWidget*>& buttons)
{
    auto* column = new QVBoxLayout;
    for (QWidget* b : buttons)
        column->addWidget(b);
    // The stretch after the buttons keeps them at the top of the column.
    column->addStretch(1);
    return column;
}

ButtonRow MakeButtonRow(QDialog* dialog, const ButtonRowSpec& spec)
{
    // With spec.parent the buttons live on a panel, but the style and the accept, reject and help
    // connections still use the dialog itself.
    QWidget* parent = spec.parent ? spec.parent : dialog;
    QStyle* style = dialog->style();
    ButtonRow row;
    row.layout = new QHBoxLayout;
    for (QWidget* w : spec.leading)
        row.layout->addWidget(w);
    // The stretch between the leading widgets and the buttons keeps OK, Cancel and Help at the
    // right edge.
    row.layout->addStretch(1);
    const auto add = [&](const char* name, const QString& caption, QStyle::StandardPixmap icon) {
        QPushButton* b = Button(parent, name, caption);
        b->setIcon(style->standardIcon(icon));
        row.layout->addWidget(b);
        return b;
    };
    // A null name skips that button and leaves its pointer in the returned row null, so callers
    // check row.ok, row.cancel or row.help before using them.
    if (spec.ok) {
        row.ok = add(spec.ok, spec.okCaption, spec.okIcon);
        row.ok->setDefault(spec.okDefault);
        if (spec.okAccepts)
            QObject::connect(row.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    }
    if (spec.cancel) {
        row.cancel = add(spec.cancel, spec.cancelCaption, QStyle::SP_DialogCancelButton);
        if (spec.cancelRejects)
            QObject::connect(row.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    }
    if (spec.help) {
        row.help = add(spec.help, QStringLiteral("Help"), QStyle::SP_DialogHelpButton);
        // The dialog is the lambda's context object, so the connection ends when the dialog is
        // destroyed.
        QObject::connect(row.help, &QPushButton::clicked, dialog, [dialog] { ui::ShowHelpFor(dialog); });
    }
    return row;
}

int AddLabelledRows(QGridLayout* grid, QWidget* parent, const QList<LabelledRow>& rows, int first, int column)
{
    // at counts grid rows: a label-above row takes two, with label and control each spanning two
    // columns, and a side-by-side row takes one; e.g. first = 0 with one of each returns 3.
    int at = first;
    for (const LabelledRow& r : rows) {
        QLabel* label = Label(parent, r.label, r.control, r.labelName);
        if (r.labelAbove) {
            grid->addWidget(label, at++, column, 1, 2);
            grid->addWidget(r.control, at++, column, 1, 2);
        } else {
            grid->addWidget(label, at, column, r.labelAlignment);
            grid->addWidget(r.control, at++, column + 1);
        }
    }
    return at;
}

QGridLayout* LabelledGrid(QWidget* parent, const QList<LabelledRow>& rows)
{
    auto* grid = new QGridLayout;
    AddLabelledRows(grid, parent, rows);
    return grid;
}

DBGrid* MakeGrid(QWidget* parent, const char* name, data::TDataSource* source, const QList<GridColumn>& columns,
                 GridUse use)
{
    auto* g = new DBGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setDataSource(source);
    g->setColumns(columns);
    // List grids are read-only, select one whole row at a time and hide row numbers; Table grids
    // keep DBGrid's defaults.
    if (use == GridUse::List) {
        g->setReadOnly(true);
        g->setRowSelect(true);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->verticalHeader()->hide();
        g->setAlternatingRowColors(true);
    }
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

} // namespace widgets
