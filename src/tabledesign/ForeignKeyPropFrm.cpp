/*
 * Builds and runs the foreign key dialog over the working copy's key rows (FKeyProps) and their
 * column pairs (FKeyFieldProps); every editor is bound to a VirtualDataDM data source, so edits go
 * straight into those rows. Choosing a parent table positions RelationsDM's Relations on it, which
 * steers the parent-column lookup, and "Linked to" switches RelationsDM between primary key and
 * unique constraints. Leaving the parent combo proposes a key name when the row has a parent but
 * no name. Both runners first call PrepareDialog; ShowForeignKeyDialog then inserts and posts a
 * new key row, while ShowForeignKeyEditDialog locks the name of the key already loaded.
 */
#include "ForeignKeyPropFrm.h"

#include "DMVirtualData.h"
#include "catalogue/DMRelations.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBLookupCombo.h"
#include "platform/widgets/DBRadioGroup.h"
#include "platform/widgets/DialogKit.h"
#include "platform/data/FieldAccess.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using data::Str;
namespace {

// The label order must match the code order passed beside it in RuleGroup, since each button pairs
// the label and code at the same index.
const QStringList kRules = {QStringLiteral("NO ACTION"), QStringLiteral("CASCADE"), QStringLiteral("SET DEFAULT"),
                            QStringLiteral("SET NULL")};

// Each rule group is bound to FKeyPropsSrc field `field`, so choosing a button stores that
// button's rulecode value in the current key row.
widgets::DBRadioGroup* RuleGroup(QWidget* parent, const char* name, const QString& title, const char* field)
{
    auto* group = new widgets::DBRadioGroup(title, parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setItems(kRules, {rulecode::NoAction, rulecode::Cascade, rulecode::SetDefault, rulecode::SetNull});
    group->setDataSource(VirtualDataDM->FKeyPropsSrc);
    group->setDataField(QString::fromLatin1(field));
    return group;
}

// Deletes the current row; a delete that fails takes back the pending change.
void DeleteCurrent(data::TDataSet* table)
{
    // An inactive or empty dataset has no current row, so there is nothing to delete.
    if (!table->Active() || table->IsEmpty())
        return;
    try {
        table->Delete();
    } catch (...) {
        // Cancel runs before the rethrow so the dataset does not stay in its pending state; the
        // exception still leaves this function.
        table->Cancel();
        throw;
    }
}

// Post runs only in Edit or Insert state, so this can be called on every exit from a rule group
// whether or not anything changed.
void PostPending(data::TDataSet* table)
{
    const auto state = table->State();
    if (state == data::DataSetState::Edit || state == data::DataSetState::Insert)
        table->Post();
}

} // namespace

TFrmForeignKeyRelation::TFrmForeignKeyRelation(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmForeignKeyRelation"));
    setWindowTitle(QStringLiteral("Define Foreign Key"));
    setModal(true);
    TVirtualDataDM* v = VirtualDataDM;

    FkParentCombo = new widgets::DBLookupCombo(this);
    FkParentCombo->setObjectName(QStringLiteral("FkParentCombo"));
    FkParentCombo->setLookupDisplay(QStringLiteral("RDB$RELATION_NAME"));
    // RelationsDM may be null; the combo then has no lookup source, and SetParentTable and
    // LinkRadioClick do nothing either.
    FkParentCombo->setLookupSource(RelationsDM ? RelationsDM->RelationsSrc : nullptr);
    FkParentCombo->setDataSource(v->FKeyPropsSrc);
    FkParentCombo->setDataField(QStringLiteral("PARENTTABLE"));
    // The dialog watches the combo's events so eventFilter sees it lose focus and can propose a
    // key name.
    FkParentCombo->installEventFilter(this);
    DBEdit1 = widgets::Bound<widgets::DBEdit>(this, "DBEdit1", v->FKeyPropsSrc, "KEYNAME");
    // A name as the catalogue will hold it: upper case, name characters only.
    DBEdit1->setUpperCase(true);
    DBEdit1->setKeyFilter(widgets::CharSet::Name);

    wwDBGrid2 = new widgets::DBGrid(this);
    wwDBGrid2->setObjectName(QStringLiteral("wwDBGrid2"));
    auto keyName = widgets::GridColumn::Text(QStringLiteral("KEYNAME"), QStringLiteral("Name"), 50, true);
    keyName.keyFilter = widgets::CharSet::Name;
    keyName.upperCase = true;
    wwDBGrid2->setColumns({keyName});
    // Names are typed in DBEdit1, so this list only selects which key row the other editors show.
    wwDBGrid2->setReadOnly(true);
    wwDBGrid2->setRowSelect(true);
    wwDBGrid2->setDataSource(v->FKeyPropsSrc);
    wwDBGrid2->horizontalHeader()->hide();
    wwDBGrid2->horizontalHeader()->setStretchLastSection(true);
    wwDBGrid2->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('W')) * 18);
    AddFKBtn = widgets::Button(this, "AddFKBtn", QStringLiteral("Add"));
    DeleteFKBtn = widgets::Button(this, "DeleteFKBtn", QStringLiteral("Delete"));

    DBRadioGroup1 = RuleGroup(this, "DBRadioGroup1", QStringLiteral("Delete Rule"), "DELETERULE");
    DBRadioGroup2 = RuleGroup(this, "DBRadioGroup2", QStringLiteral("Update Rule"), "UPDATERULE");
    // With post on exit, a rule choice is written to the key row when focus leaves the group.
    DBRadioGroup1->setPostOnExit(true);
    DBRadioGroup2->setPostOnExit(true);
    LinkRadio = new widgets::DBRadioGroup(QStringLiteral("Linked to"), this);
    LinkRadio->setObjectName(QStringLiteral("LinkRadio"));
    LinkRadio->setItems({QStringLiteral("Primary "), QStringLiteral("Unique")});
    LinkRadio->setColumns(2);
    // Primary starts checked, matching the PrimaryKey kind PrepareDialog selects.
    LinkRadio->button(0)->setChecked(true);

    wwDBGrid1 = new widgets::DBGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    // Parent column choices come from the catalogue's constraint segment source, which
    // SetParentTable and LinkRadioClick steer; child column choices come from the working copy's
    // fields.
    auto parentField = widgets::GridColumn::LookupCombo(
        QStringLiteral("PFIELDNAME"), QStringLiteral("Parent Field"),
        RelationsDM ? RelationsDM->RelConstIndSegInfSrc : nullptr, QStringLiteral("RDB$FIELD_NAME"));
    parentField.width = 25;
    parentField.editorName = QStringLiteral("ParentFieldEdit");
    parentField.keyFilter = widgets::CharSet::Name;
    auto childField = widgets::GridColumn::LookupCombo(QStringLiteral("CFIELDNAME"), QStringLiteral("Child Field"),
                                                       v->RFieldsSrc, QStringLiteral("NAME"));
    childField.width = 25;
    childField.editorName = QStringLiteral("ChildFieldEdit");
    childField.keyFilter = widgets::CharSet::Name;
    wwDBGrid1->setColumns({parentField, childField});
    wwDBGrid1->setConfirmDelete(false);
    wwDBGrid1->setDataSource(v->FKeyFieldPropSrc);
    wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
    Button1 = widgets::Button(this, "Button1", QStringLiteral("Delete"));

    const widgets::ButtonRow row = widgets::MakeButtonRow(this);
    BitBtn1 = row.ok;
    BitBtn2 = row.cancel;
    BitBtn3 = row.help;

    QGridLayout* names = widgets::LabelledGrid(this, {{QStringLiteral("Parent"), FkParentCombo, "ParentLabel"},
                                                      {QStringLiteral("Constraint Name :"), DBEdit1, "ConstraintNameLabel"}});
    names->setColumnStretch(1, 1);

    auto* keyButtons = new QVBoxLayout;
    keyButtons->addWidget(AddFKBtn);
    keyButtons->addWidget(DeleteFKBtn);
    keyButtons->addStretch(1);
    auto* keys = new QHBoxLayout;
    keys->addWidget(wwDBGrid2, 1);
    keys->addLayout(keyButtons);

    auto* rules = new QHBoxLayout;
    rules->addWidget(DBRadioGroup1);
    rules->addWidget(DBRadioGroup2);

    auto* upperLeft = new QVBoxLayout;
    upperLeft->addLayout(names);
    upperLeft->addLayout(keys, 1);
    auto* upperRight = new QVBoxLayout;
    upperRight->addLayout(rules);
    upperRight->addWidget(LinkRadio);
    upperRight->addStretch(1);
    auto* upper = new QHBoxLayout;
    upper->addLayout(upperLeft, 1);
    upper->addLayout(upperRight);

    auto* pairButtons = new QHBoxLayout;
    pairButtons->addWidget(Button1);
    pairButtons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(upper);
    layout->addWidget(wwDBGrid1, 1);
    layout->addLayout(pairButtons);
    layout->addSpacing(6);
    layout->addLayout(row.layout);
    // For example, if a 25-character column measures 200 pixels and the row header 20, the minimum
    // is 200*2+20+8 = 428.
    const int pairWidth = wwDBGrid1->columnWidthFor(25, QString()) * 2 + wwDBGrid1->verticalHeader()->width() + 8;
    wwDBGrid1->setMinimumWidth(pairWidth);
    wwDBGrid1->setMinimumHeight(fontMetrics().height() * 8);
    resize(sizeHint().width() + 40, sizeHint().height());

    setTabOrder(FkParentCombo, DBEdit1);
    setTabOrder(DBEdit1, wwDBGrid2);
    setTabOrder(wwDBGrid2, AddFKBtn);
    setTabOrder(AddFKBtn, DeleteFKBtn);
    setTabOrder(DeleteFKBtn, DBRadioGroup1);
    setTabOrder(DBRadioGroup1, DBRadioGroup2);
    setTabOrder(DBRadioGroup2, LinkRadio);
    setTabOrder(LinkRadio, wwDBGrid1);
    setTabOrder(wwDBGrid1, Button1);
    setTabOrder(Button1, BitBtn1);

    // activated is emitted only when the user picks an item, so programmatic changes of the combo
    // do not move the catalogue.
    connect(FkParentCombo, &QComboBox::activated, this,
            [this] { SetParentTable(FkParentCombo->currentText()); });
    connect(AddFKBtn, &QPushButton::clicked, this, &TFrmForeignKeyRelation::AddFKBtnClick);
    connect(DeleteFKBtn, &QPushButton::clicked, this, &TFrmForeignKeyRelation::DeleteFKBtnClick);
    connect(Button1, &QPushButton::clicked, this, &TFrmForeignKeyRelation::Button1Click);
    // Both buttons share one slot, which reads itemIndex to choose the constraint kind.
    for (int i = 0; i < 2; ++i)
        connect(LinkRadio->button(i), &QRadioButton::clicked, this, &TFrmForeignKeyRelation::LinkRadioClick);
}

TFrmForeignKeyRelation::~TFrmForeignKeyRelation() = default;

bool TFrmForeignKeyRelation::eventFilter(QObject* watched, QEvent* event)
{
    // Focus lost to the combo's own popup list is ignored, so opening the dropdown does not count
    // as leaving it; the event is still passed on to the base filter.
    if (watched == FkParentCombo && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        FKParentComboExit();
    return QDialog::eventFilter(watched, event);
}

void TFrmForeignKeyRelation::SetParentTable(const QString& table)
{
    // An empty name leaves the catalogue where it is.
    if (RelationsDM && !table.isEmpty())
        RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), table);
}

void TFrmForeignKeyRelation::FKParentComboExit()
{
    data::TDataSet* keys = VirtualDataDM->FKeyProps;
    if (!keys->Active() || keys->IsEmpty())
        return;
    const QString parent = Str(keys, "PARENTTABLE");
    // A name already present is never overwritten, so a typed name survives leaving the combo
    // again.
    if (parent.isEmpty() || !Str(keys, "KEYNAME").isEmpty())
        return;
    // The row is put in edit state and left there. For example, table ORDERS with parent CUSTOMERS
    // gets FK_ORDERS_REF_CUSTOMERS.
    keys->Edit();
    keys->FieldByName(QStringLiteral("KEYNAME"))
        ->setAsString(QStringLiteral("FK_") + Str(VirtualDataDM->RelationProps, "RELATION_NAME")
                      + QStringLiteral("_REF_") + parent);
}

void TFrmForeignKeyRelation::AddFKBtnClick()
{
    // The new blank row is unlocked for a parent and focused, so leaving the combo after choosing
    // triggers the name proposal.
    VirtualDataDM->FKeyProps->Insert();
    FkParentCombo->setAllowed(true);
    FkParentCombo->setFocus();
}

void TFrmForeignKeyRelation::DeleteFKBtnClick() { DeleteCurrent(VirtualDataDM->FKeyProps); }

void TFrmForeignKeyRelation::DBRadioGroup1Exit() { PostPending(VirtualDataDM->FKeyProps); }

void TFrmForeignKeyRelation::DBRadioGroup2Exit() { PostPending(VirtualDataDM->FKeyProps); }

void TFrmForeignKeyRelation::Button1Click() { DeleteCurrent(VirtualDataDM->FKeyFieldProps); }

void TFrmForeignKeyRelation::LinkRadioClick()
{
    // itemIndex 1 is "Unique"; every other value selects the primary key.
    if (RelationsDM)
        RelationsDM->SelectConstraintKind(LinkRadio->itemIndex() == 1 ? constraintkind::Unique : constraintkind::PrimaryKey);
}

namespace {

// What both runners do first: the parent's primary key on offer, one key edited.
void PrepareDialog(TFrmForeignKeyRelation& dialog, const QString& parentTable)
{
    if (RelationsDM)
        RelationsDM->SelectConstraintKind(constraintkind::PrimaryKey);
    // With Add and Delete disabled, each run works on one key only.
    dialog.AddFKBtn->setEnabled(false);
    dialog.DeleteFKBtn->setEnabled(false);
    dialog.SetParentTable(parentTable);
}

} // namespace

bool ShowForeignKeyDialog(const QString& parentTable)
{
    TFrmForeignKeyRelation dialog(QApplication::activeWindow());
    PrepareDialog(dialog, parentTable);
    if (!parentTable.isEmpty()) {
        data::TDataSet* keys = VirtualDataDM->FKeyProps;
        // The new row is filled and posted before exec, so it already exists in FKeyProps when the
        // dialog opens. For example, table ORDERS and parent CUSTOMERS give the name
        // ORDERS_REF_CUSTOMERS.
        keys->Insert();
        keys->FieldByName(QStringLiteral("PARENTTABLE"))->setAsString(parentTable);
        keys->FieldByName(QStringLiteral("KEYNAME"))
            ->setAsString(Str(VirtualDataDM->RelationProps, "RELATION_NAME") + QStringLiteral("_REF_") + parentTable);
        // Empty rules mean NO ACTION; shown as such.
        keys->FieldByName(QStringLiteral("UPDATERULE"))->setAsInteger(0);
        keys->FieldByName(QStringLiteral("DELETERULE"))->setAsInteger(0);
        keys->Post();
        // The parent is fixed because the row was created for it.
        dialog.FkParentCombo->setAllowed(false);
    }
    return dialog.exec() == QDialog::Accepted;
}

bool ShowForeignKeyEditDialog(const QString& parentTable)
{
    TFrmForeignKeyRelation dialog(QApplication::activeWindow());
    PrepareDialog(dialog, parentTable);
    // An empty parentTable leaves the combo as the constructor set it.
    if (!parentTable.isEmpty())
        dialog.FkParentCombo->setAllowed(false);
    // The key is dropped by its name and added again: a new name would drop a key
    // that does not exist.
    dialog.DBEdit1->setReadOnly(true);
    return dialog.exec() == QDialog::Accepted;
}
