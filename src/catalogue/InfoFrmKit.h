#pragma once
// Pieces the four information windows share: read-only grids and edits bound to
// the table catalogue, and the Close / Help row. The windows are views: nothing
// typed into them reaches a catalogue query.

#include "platform/widgets/DBCheckBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBMemo.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>

namespace infokit {

inline widgets::DBGrid* grid(QWidget* parent, const char* name, data::TDataSource* source,
                             const QList<widgets::GridColumn>& columns)
{
    auto* g = new widgets::DBGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setDataSource(source);
    g->setColumns(columns);
    g->setReadOnly(true);
    g->setRowSelect(true);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    g->setAlternatingRowColors(true);
    return g;
}

inline widgets::GridColumn column(const char* field, const char* title, int width)
{
    return widgets::GridColumn::Text(QString::fromLatin1(field), QString::fromLatin1(title), width, true);
}

inline widgets::DBEdit* edit(QWidget* parent, const char* name, data::TDataSource* source, const char* field)
{
    auto* e = new widgets::DBEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDataSource(source);
    e->setDataField(QString::fromLatin1(field));
    e->setReadOnly(true);
    return e;
}

inline widgets::DBMemo* memo(QWidget* parent, const char* name, data::TDataSource* source, const char* field)
{
    auto* m = new widgets::DBMemo(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setDataSource(source);
    m->setDataField(QString::fromLatin1(field));
    m->setReadOnly(true);
    return m;
}

inline QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Close and Help at the right; `extra` buttons first, at the left.
inline QHBoxLayout* buttonRow(QDialog* dialog, QPushButton*& closeBtn, QPushButton*& helpBtn,
                              const QList<QPushButton*>& extra = {})
{
    auto* row = new QHBoxLayout;
    for (QPushButton* b : extra)
        row->addWidget(b);
    row->addStretch();
    closeBtn = button(dialog, "CloseBtn", QStringLiteral("Close"));
    closeBtn->setDefault(true);
    helpBtn = button(dialog, "HelpBtn", QStringLiteral("Help"));
    row->addWidget(closeBtn);
    row->addWidget(helpBtn);
    QObject::connect(closeBtn, &QPushButton::clicked, dialog, &QDialog::accept);
    return row;
}

} // namespace infokit
