/*
 * The Primary Key dialog shows the constraint name, the index name and the key's columns with
 * their positions. Each widget is bound to a RelationsDM source. ShowPrimaryKeyInfo narrows the
 * constraints to the primary key before building the window, then titles it with the current
 * table's name and runs it modally.
 */
#include "InfoPKeyFrm.h"

#include "DMRelations.h"
#include "InfoFrmKit.h"
#include "platform/data/FieldAccess.h"

#include <QApplication>
#include <QFormLayout>
#include <QVBoxLayout>

TFrmParentKeyInfo::TFrmParentKeyInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmParentKeyInfo"));
    setWindowTitle(QStringLiteral("Parent Key Info"));
    using namespace infokit;
    ConstraintNameEdit = edit(this, "ConstraintNameEdit", RelationsDM->RelationConstraintsSrc, "RDB$CONSTRAINT_NAME");
    IndexNameEdit = edit(this, "IndexNameEdit", RelationsDM->RelationConstraintsSrc, "RDB$INDEX_NAME");
    // The position column shows each field's place in the key.
    FieldGrid = grid(this, "FieldGrid", RelationsDM->RelConstIndSegInfSrc,
                     {column("RDB$FIELD_NAME", "Field", 31), column("RDB$FIELD_POSITION", "Pos", 10)});
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Constraint Name"), ConstraintNameEdit);
    form->addRow(QStringLiteral("Index Name"), IndexNameEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(FieldGrid, 1);
    DependenciesBtn =
        dependenciesButton(this, ddl::ObjectKind::Constraint, RelationsDM->RelationConstraints, "RDB$CONSTRAINT_NAME");
    layout->addLayout(buttonRow(this, CloseBtn, HelpBtn, {DependenciesBtn}));
    resize(420, 320);
}

void ShowPrimaryKeyInfo()
{
    // Must come before construction so the bound edits read the primary-key constraint.
    RelationsDM->SelectConstraintKind(constraintkind::PrimaryKey);
    TFrmParentKeyInfo window(QApplication::activeWindow());
    // Replaces the constructor's fixed title.
    window.setWindowTitle(QStringLiteral("Primary Key for : ")
                          + data::Str(RelationsDM->Relations, "RDB$RELATION_NAME"));
    window.exec();
}
