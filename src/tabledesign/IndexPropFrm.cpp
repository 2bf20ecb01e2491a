/*
 * Builds the modal index dialog: an upper grid over IndexProps with name, descending and unique
 * columns, and a lower grid over IndexFields with one field column looked up from the working
 * copy's fields. Each grid has its own Add and Delete buttons, which insert or delete a row in
 * that grid's dataset directly. The caption names the table from RelationProps when it is active.
 * ShowIndexDialog only runs the dialog and reports whether OK was pressed.
 */
#include "IndexPropFrm.h"

#include "DMVirtualData.h"
#include "platform/data/FieldAccess.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DialogKit.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A grid with Add and Delete beside it, in a titled group.
QGroupBox* Group(QWidget* parent, const char* name, const QString& title, widgets::DBGrid* grid, QPushButton* add,
                 QPushButton* remove)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QString::fromLatin1(name));
    // Grid and buttons are created on the dialog and moved into the group here, so the group's
    // layout can place the grid, stretching, beside a column holding the two buttons.
    grid->setParent(group);
    add->setParent(group);
    remove->setParent(group);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(grid, 1);
    layout->addLayout(widgets::ButtonColumn({add, remove}));
    return group;
}

// A failing Delete is not caught here, so its exception leaves this function.
void DeleteCurrent(data::TDataSet* table)
{
    // Nothing to delete in an empty list.
    if (table->Active() && !table->IsEmpty())
        table->Delete();
}

} // namespace

TFrmIndexProp::TFrmIndexProp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmIndexProp"));
    TVirtualDataDM* v = VirtualDataDM;
    QString caption = QStringLiteral("Indexes of Table : ");
    // When RelationProps is closed, the caption ends at "Indexes of Table : " with no name.
    if (v->RelationProps->Active())
        caption += data::Str(v->RelationProps, "RELATION_NAME");
    setWindowTitle(caption);
    setModal(true);
    setSizeGripEnabled(true);

    IndexNameGrid = new widgets::DBGrid(this);
    IndexNameGrid->setObjectName(QStringLiteral("IndexNameGrid"));
    auto name = widgets::GridColumn::Text(QStringLiteral("NAME"), QStringLiteral("Name"), 41);
    name.keyFilter = widgets::CharSet::Name;
    name.upperCase = true;
    // Both flags are check boxes given the two values 1 and 0 to store.
    auto desc = widgets::GridColumn::CheckBox(QStringLiteral("SORT"), QStringLiteral("Desc"), 1, 0);
    desc.width = 5;
    auto unique = widgets::GridColumn::CheckBox(QStringLiteral("UNIQUE"), QStringLiteral("Unique"), 1, 0);
    unique.width = 8;
    IndexNameGrid->setColumns({name, desc, unique});
    // Rows are deleted without a confirmation prompt, here and in the column grid.
    IndexNameGrid->setConfirmDelete(false);
    IndexNameGrid->setDataSource(v->IndexPropsSrc);
    AddIdxBtn = widgets::Button(this, "AddIdxBtn", QStringLiteral("Add"));
    DeleteIdxBtn = widgets::Button(this, "DeleteIdxBtn", QStringLiteral("Delete"));
    IndexGroup = Group(this, "IndexGroup", QStringLiteral("List of Indexes"), IndexNameGrid, AddIdxBtn, DeleteIdxBtn);

    IndexColumnNameGrid = new widgets::DBGrid(this);
    IndexColumnNameGrid->setObjectName(QStringLiteral("IndexColumnNameGrid"));
    auto field = widgets::GridColumn::LookupCombo(QStringLiteral("FIELDNAME"), QStringLiteral("Field"), v->RFieldsSrc,
                                                  QStringLiteral("NAME"));
    field.width = 56;
    field.editorName = QStringLiteral("wwDBLookupCombo1");
    field.keyFilter = widgets::CharSet::Name;
    IndexColumnNameGrid->setColumns({field});
    IndexColumnNameGrid->setConfirmDelete(false);
    IndexColumnNameGrid->setDataSource(v->IndexFieldsSrc);
    IndexColumnNameGrid->horizontalHeader()->setStretchLastSection(true);
    AddIndexColumnBtn = widgets::Button(this, "AddIndexColumnBtn", QStringLiteral("Add"));
    DeleteIndexColumnBtn = widgets::Button(this, "DeleteIndexColumnBtn", QStringLiteral("Delete"));
    ColumnGroup = Group(this, "ColumnGroup", QStringLiteral("List of Columns"), IndexColumnNameGrid, AddIndexColumnBtn,
                        DeleteIndexColumnBtn);

    const widgets::ButtonRow row =
        widgets::MakeButtonRow(this, {.ok = "OkBtn", .cancel = "CancelBtn", .help = "HelpBtn"});
    OkBtn = row.ok;
    CancelBtn = row.cancel;
    HelpBtn = row.help;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(IndexGroup, 1);
    layout->addWidget(ColumnGroup, 1);
    layout->addLayout(row.layout);
    // The minimum width is the row header, plus each column's width, plus 4, so all three index
    // columns fit. For example, a 20-pixel header and columns of 300, 40 and 60 give 424.
    int gridWidth = IndexNameGrid->verticalHeader()->width() + 4;
    for (int c = 0; c < IndexNameGrid->dataSetModel()->columnCount(); ++c)
        gridWidth += IndexNameGrid->columnWidth(c);
    IndexNameGrid->setMinimumWidth(gridWidth);
    // The height is 26 text lines of the dialog's font, whatever size the layout would ask for.
    resize(sizeHint().width(), fontMetrics().height() * 26);

    setTabOrder(IndexNameGrid, AddIdxBtn);
    setTabOrder(AddIdxBtn, DeleteIdxBtn);
    setTabOrder(DeleteIdxBtn, IndexColumnNameGrid);
    setTabOrder(IndexColumnNameGrid, AddIndexColumnBtn);
    setTabOrder(AddIndexColumnBtn, DeleteIndexColumnBtn);
    setTabOrder(DeleteIndexColumnBtn, OkBtn);

    connect(AddIdxBtn, &QPushButton::clicked, this, &TFrmIndexProp::AddIdxBtnClick);
    connect(DeleteIdxBtn, &QPushButton::clicked, this, &TFrmIndexProp::DeleteIdxBtnClick);
    connect(AddIndexColumnBtn, &QPushButton::clicked, this, &TFrmIndexProp::AddIndexColumnBtnClick);
    connect(DeleteIndexColumnBtn, &QPushButton::clicked, this, &TFrmIndexProp::DeleteIndexColumnBtnClick);
}

TFrmIndexProp::~TFrmIndexProp() = default;

// Add only inserts a blank row; its values are typed in the grid.
void TFrmIndexProp::AddIdxBtnClick() { VirtualDataDM->IndexProps->Insert(); }

void TFrmIndexProp::DeleteIdxBtnClick() { DeleteCurrent(VirtualDataDM->IndexProps); }

void TFrmIndexProp::AddIndexColumnBtnClick() { VirtualDataDM->IndexFields->Insert(); }

void TFrmIndexProp::DeleteIndexColumnBtnClick() { DeleteCurrent(VirtualDataDM->IndexFields); }

bool ShowIndexDialog()
{
    TFrmIndexProp dialog(QApplication::activeWindow());
    // Returns true only when OK closed the dialog; the dialog is destroyed on return.
    return dialog.exec() == QDialog::Accepted;
}
