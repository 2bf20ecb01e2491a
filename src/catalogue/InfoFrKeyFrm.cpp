/*
 * The Foreign Keys dialog shows the current table's constraints with their index names. For the
 * chosen constraint it shows the owning table and its columns beside the referenced table and its
 * columns. Each widget is bound to its own RelationsDM source. ShowForeignKeyInfo narrows the
 * constraints to foreign keys before building the window, then adds the table name to the title
 * and runs the dialog modally.
 */
#include "InfoFrKeyFrm.h"

#include "DMRelations.h"
#include "InfoFrmKit.h"
#include "platform/data/FieldAccess.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

TFrmInfoFrKey::TFrmInfoFrKey(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FrmInfoFrKey"));
    setWindowTitle(QStringLiteral("Foreign Key Info"));
    using namespace infokit;
    // Two text columns, each 34 wide: the constraint name and its index.
    ConstraintGrid = grid(this, "ConstraintGrid", RelationsDM->RelationConstraintsSrc,
                          {column("RDB$CONSTRAINT_NAME", "Constraint ", 34), column("RDB$INDEX_NAME", "Index", 34)});
    RelationEdit = edit(this, "RelationEdit", RelationsDM->RelationConstraintsSrc, "RDB$RELATION_NAME");
    FieldGrid = grid(this, "FieldGrid", RelationsDM->RelConstIndSegInfSrc, {column("RDB$FIELD_NAME", "Field", 31)});
    RefRelationEdit = edit(this, "RefRelationEdit", RelationsDM->RefConstIndSrc, "RDB$RELATION_NAME");
    RefFieldGrid = grid(this, "RefFieldGrid", RelationsDM->RefConstIndexSegmentSrc,
                        {column("RDB$FIELD_NAME", "Fields", 31)});

    // Two sides: this table on the left and the referenced table on the right, with labels in row
    // 0, table edits in row 1 and column lists in row 2.
    auto* sides = new QGridLayout;
    sides->addWidget(widgets::Label(this, QStringLiteral("Table"), RelationEdit), 0, 0);
    sides->addWidget(widgets::Label(this, QStringLiteral("References"), RefRelationEdit), 0, 1);
    sides->addWidget(RelationEdit, 1, 0);
    sides->addWidget(RefRelationEdit, 1, 1);
    sides->addWidget(FieldGrid, 2, 0);
    sides->addWidget(RefFieldGrid, 2, 1);

    auto* layout = new QVBoxLayout(this);
    // The constraint list and the two sides share the height in a 2 to 3 ratio.
    layout->addWidget(ConstraintGrid, 2);
    layout->addLayout(sides, 3);
    DependenciesBtn =
        dependenciesButton(this, ddl::ObjectKind::Constraint, RelationsDM->RelationConstraints, "RDB$CONSTRAINT_NAME");
    layout->addLayout(buttonRow(this, CloseBtn, HelpBtn, {DependenciesBtn}));
    resize(640, 440);
}

void ShowForeignKeyInfo()
{
    // Done before the window is built, so the bound lists open on foreign keys only.
    RelationsDM->SelectConstraintKind(constraintkind::ForeignKey);
    TFrmInfoFrKey window(QApplication::activeWindow());
    // Replaces the title the constructor set.
    window.setWindowTitle(QStringLiteral("Foreign Keys for : ")
                          + data::Str(RelationsDM->Relations, "RDB$RELATION_NAME"));
    window.exec();
}
