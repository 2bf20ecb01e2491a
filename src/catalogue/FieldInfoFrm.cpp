/*
 * The Fields dialog lists the current table's columns and shows the chosen column's details. The
 * list, the mandatory flag and the default source are bound to RelationFieldsSrc. The type codes,
 * length, scale and computed source come from FieldsSrc. ShowDeclaredType builds the declared-type
 * line from the current rows of both datasets, using charsets read once in the constructor, and
 * runs again whenever either source reports DataSetChanged. The Add and Delete buttons hand off to
 * the InfoActions table, and ShowFieldsInfo runs the dialog modally.
 */
#include "FieldInfoFrm.h"

#include "DMRelations.h"
#include "catalogue/DeclaredType.h"
#include "InfoActions.h"
#include "InfoFrmKit.h"
#include "platform/data/FieldAccess.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFrmFieldsInfo::TFrmFieldsInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmFieldsInfo"));
    using namespace infokit;
    // One text column, 31 wide; the list shares RelationFieldsSrc with the mandatory flag and the
    // default memo, so all three follow the same column row.
    FieldGrid = grid(this, "FieldGrid", RelationsDM->RelationFieldsSrc, {column("RDB$FIELD_NAME", "Fields", 31)});
    // The flag helper maps RDB$NULL_FLAG 1 to checked and 0 to unchecked; the caption is used as
    // it stands.
    MandatoryCheck =
        flag(this, "MandatoryCheck", QStringLiteral("mandantory"), RelationsDM->RelationFieldsSrc, "RDB$NULL_FLAG");
    // The type codes are bound to FieldsSrc, the field's own row, while the mandatory flag and
    // default come from the table's column row.
    TypeEdit = edit(this, "TypeEdit", RelationsDM->FieldsSrc, "RDB$FIELD_TYPE");
    SubtypeEdit = edit(this, "SubtypeEdit", RelationsDM->FieldsSrc, "RDB$FIELD_SUB_TYPE");
    LengthEdit = edit(this, "LengthEdit", RelationsDM->FieldsSrc, "RDB$FIELD_LENGTH");
    ScaleEdit = edit(this, "ScaleEdit", RelationsDM->FieldsSrc, "RDB$FIELD_SCALE");
    DefaultMemo = memo(this, "DefaultMemo", RelationsDM->RelationFieldsSrc, "RDB$DEFAULT_SOURCE");
    ComputedMemo = memo(this, "ComputedMemo", RelationsDM->FieldsSrc, "RDB$COMPUTED_SOURCE");
    // The type as declared, beside the codes: read from the current rows, never edited.
    DeclaredEdit = new QLineEdit(this);
    DeclaredEdit->setObjectName(QStringLiteral("DeclaredEdit"));
    DeclaredEdit->setReadOnly(true);
    try {
        // Read once per window; if this throws, m_charsets keeps its default value and the
        // declared line is built without database charsets.
        m_charsets = ReadDatabaseCharsets(RelationsDM->Fields->Connection(), RelationsDM->Fields->Transaction());
    } catch (const std::exception&) {
        // Not connected: the codes alone are shown until the line can be read.
    }
    // The line combines one row from each dataset, so a change in either must rebuild it.
    for (data::TDataSource* source : {RelationsDM->RelationFieldsSrc, RelationsDM->FieldsSrc})
        connect(source, &data::TDataSource::DataSetChanged, this, &TFrmFieldsInfo::ShowDeclaredType);
    // Fills the line at once, since no change signal may arrive before the window is shown.
    ShowDeclaredType();
    DefaultMemo->setMaximumHeight(56);
    ComputedMemo->setMaximumHeight(72);

    Button1 = widgets::Button(this, "Button1", QStringLiteral("Add Field"));
    Button2 = widgets::Button(this, "Button2", QStringLiteral("Delete Field"));
    // Adding a column needs the field dialog of the table design.
    Button1->setEnabled(bool(InfoActions().AddColumn));
    // Enabled state is decided once, at construction; installing an action later does not enable
    // an open window's button.
    Button2->setEnabled(bool(InfoActions().DropColumn));
    connect(Button1, &QPushButton::clicked, this, &TFrmFieldsInfo::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFrmFieldsInfo::Button2Click);

    // Four grid columns: labels at 0 and 2, values at 1 and 3; the flag, memos and their labels
    // span all four, and the stretch on row 8 keeps the rows packed at the top.
    auto* details = new QGridLayout;
    details->addWidget(MandatoryCheck, 0, 0, 1, 4);
    using widgets::Label;
    details->addWidget(Label(this, QStringLiteral("Declared"), DeclaredEdit), 1, 0);
    details->addWidget(DeclaredEdit, 1, 1, 1, 3);
    details->addWidget(Label(this, QStringLiteral("Type"), TypeEdit), 2, 0);
    details->addWidget(TypeEdit, 2, 1);
    details->addWidget(Label(this, QStringLiteral("Subtype"), SubtypeEdit), 2, 2);
    details->addWidget(SubtypeEdit, 2, 3);
    details->addWidget(Label(this, QStringLiteral("Length "), LengthEdit), 3, 0);
    details->addWidget(LengthEdit, 3, 1);
    details->addWidget(Label(this, QStringLiteral("Scale"), ScaleEdit), 3, 2);
    details->addWidget(ScaleEdit, 3, 3);
    details->addWidget(Label(this, QStringLiteral("Default"), DefaultMemo), 4, 0, 1, 4);
    details->addWidget(DefaultMemo, 5, 0, 1, 4);
    details->addWidget(Label(this, QStringLiteral("Computed"), ComputedMemo), 6, 0, 1, 4);
    details->addWidget(ComputedMemo, 7, 0, 1, 4);
    details->setRowStretch(8, 1);

    auto* body = new QHBoxLayout;
    body->addWidget(FieldGrid, 1);
    body->addLayout(details, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    // For a column the helper puts the current table's name first, so table EMP and field SALARY
    // give "EMP.SALARY".
    DependenciesBtn = dependenciesButton(this, ddl::ObjectKind::Column, RelationsDM->RelationFields, "RDB$FIELD_NAME");
    layout->addLayout(buttonRow(this, CloseBtn, HelpBtn, {Button1, Button2, DependenciesBtn}));
    resize(560, 380);
}

void TFrmFieldsInfo::ShowDeclaredType()
{
    // Stays empty when either dataset is closed or the build throws, so the edit is cleared
    // instead of keeping the previous column's line.
    QString line;
    try {
        if (RelationsDM->RelationFields->Active() && RelationsDM->Fields->Active())
            line = DeclaredTypeLine(*RelationsDM->RelationFields, *RelationsDM->Fields, m_charsets);
    } catch (const std::exception&) {
        // A row being re-read: the next change shows it.
    }
    DeclaredEdit->setText(line);
    // Puts the cursor at the start so a long line shows its beginning.
    DeclaredEdit->setCursorPosition(0);
}

void TFrmFieldsInfo::Button1Click()
{
    // The table comes from the current Relations row; an empty name means no table is current, and
    // nothing is started.
    const QString table = data::Str(RelationsDM->Relations, "RDB$RELATION_NAME");
    if (!table.isEmpty() && InfoActions().AddColumn)
        InfoActions().AddColumn(table);
}

void TFrmFieldsInfo::Button2Click()
{
    // Nothing to drop when the table has no column rows, and nothing to call without an installed
    // action.
    if (RelationsDM->RelationFields->IsEmpty() || !InfoActions().DropColumn)
        return;
    InfoActions().DropColumn();
}

void ShowFieldsInfo()
{
    // Parented to the active window and created on the stack, so exec blocks until it closes and
    // the dialog is destroyed on return.
    TFrmFieldsInfo window(QApplication::activeWindow());
    window.exec();
}
