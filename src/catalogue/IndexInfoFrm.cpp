/*
 * The Indexes dialog lists the current table's indexes with the chosen one's flags, foreign key
 * and columns. The list, the unique flag and the foreign key edit are bound to RelationIndexSrc,
 * and the column list is bound to RelationIndexFieldsSrc. Active and User defined are plain check
 * boxes: showFlags sets them from RelationIndexes, where a stored 0 means yes. It runs whenever
 * the source scrolls or its data changes. Add and Delete hand off to InfoActions and refresh the
 * flags afterwards.
 */
#include "IndexInfoFrm.h"

#include "DMRelations.h"
#include "InfoActions.h"
#include "InfoFrmKit.h"
#include "platform/data/FieldAccess.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {
// A check box that shows a value and takes no input.
QCheckBox* display(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    // Mouse clicks pass through and the box takes no focus, so neither clicks nor keys can toggle
    // it; only setChecked changes it.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}
} // namespace

// Qt::Tool gives the dialog a tool-window frame.
TFrmIndexInfo::TFrmIndexInfo(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FrmIndexInfo"));
    using namespace infokit;
    IndexGrid = grid(this, "IndexGrid", RelationsDM->RelationIndexSrc, {column("RDB$INDEX_NAME", "Index", 31)});
    // Bound directly, because RDB$UNIQUE_FLAG stores 1 for unique, which matches the flag helper's
    // mapping.
    UniqueCheck = flag(this, "UniqueCheck", QStringLiteral("Unique"), RelationsDM->RelationIndexSrc, "RDB$UNIQUE_FLAG");
    // Not bound like the unique flag, because its stored value is the inverse of what the box
    // shows.
    ActiveCheck = display(this, "ActiveCheck", QStringLiteral("Active"));
    UserDefinedCheck = display(this, "UserDefinedCheck", QStringLiteral("User defined"));
    ForeignKeyEdit = edit(this, "ForeignKeyEdit", RelationsDM->RelationIndexSrc, "RDB$FOREIGN_KEY");
    IndexFieldGrid = grid(this, "IndexFieldGrid", RelationsDM->RelationIndexFieldsSrc,
                          {column("RDB$FIELD_NAME", "Field", 31)});
    Button1 = widgets::Button(this, "Button1", QStringLiteral("Add Index"));
    Button2 = widgets::Button(this, "Button2", QStringLiteral("Delete Index"));
    // Adding indexes needs the index dialog of the table design.
    Button1->setEnabled(bool(InfoActions().AddIndexes));
    Button2->setEnabled(bool(InfoActions().DropIndex));
    connect(Button1, &QPushButton::clicked, this, &TFrmIndexInfo::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFrmIndexInfo::Button2Click);

    auto* flags = new QVBoxLayout;
    flags->addWidget(UniqueCheck);
    flags->addWidget(ActiveCheck);
    flags->addWidget(UserDefinedCheck);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Foreign Key"), ForeignKeyEdit);
    auto* right = new QVBoxLayout;
    right->addLayout(flags);
    right->addLayout(form);
    right->addWidget(IndexFieldGrid, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(IndexGrid, 1);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    DependenciesBtn = dependenciesButton(this, ddl::ObjectKind::Index, RelationsDM->RelationIndexes, "RDB$INDEX_NAME");
    layout->addLayout(buttonRow(this, CloseBtn, HelpBtn, {Button1, Button2, DependenciesBtn}));
    resize(560, 340);

    // Scrolled covers moving to another index; DataSetChanged covers the rows being reopened or
    // changed.
    data::TDataSource* source = RelationsDM->RelationIndexSrc;
    connect(source, &data::TDataSource::Scrolled, this, &TFrmIndexInfo::showFlags);
    connect(source, &data::TDataSource::DataSetChanged, this, &TFrmIndexInfo::showFlags);
    showFlags();
}

void TFrmIndexInfo::showFlags()
{
    data::TDataSet* indexes = RelationsDM->RelationIndexes;
    // With no open row both boxes end up unchecked and disabled.
    const bool row = indexes->Active() && !indexes->IsEmpty();
    // For example, RDB$INDEX_INACTIVE 0 checks Active, while 1 leaves it unchecked.
    ActiveCheck->setChecked(row && data::Int(indexes, "RDB$INDEX_INACTIVE") == 0);
    UserDefinedCheck->setChecked(row && data::Int(indexes, "RDB$SYSTEM_FLAG") == 0);
    ActiveCheck->setEnabled(row);
    UserDefinedCheck->setEnabled(row);
}

void TFrmIndexInfo::Button1Click()
{
    // Adding indexes needs a current table.
    if (RelationsDM->Relations->IsEmpty() || !InfoActions().AddIndexes)
        return;
    InfoActions().AddIndexes();
    // Reloads the two boxes after the action, which may have changed the current index.
    showFlags();
}

void TFrmIndexInfo::Button2Click()
{
    // Nothing to drop without an index row or an installed action.
    if (RelationsDM->RelationIndexes->IsEmpty() || !InfoActions().DropIndex)
        return;
    InfoActions().DropIndex();
    showFlags();
}

void ShowIndexInfo()
{
    // A modal stack dialog over the active window, destroyed when exec returns.
    TFrmIndexInfo window(QApplication::activeWindow());
    window.exec();
}
