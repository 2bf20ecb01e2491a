/*
 * Dialog for a field or domain check built on three tabs: minimum and maximum bounds, a grid of
 * single conditions joined by link operators, and a list of values with an IN-style modifier, all
 * bound to data sources of VirtualDataDM. The Add and Delete buttons insert into or delete from
 * the conditions and list-value tables; OK posts any pending edit of all three tables before
 * accepting. ShowDomainCheckDialog opens the tables, reuses the dialog for a new domain with the
 * name panel hidden, and after OK has VirtualDataDM build the check script, whose text it returns.
 * Its guard closes the three tables on every return, including ones that were open before.
 */
#include "CheckPropertyFrm.h"

#include "DMVirtualData.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBRadioGroup.h"
#include "platform/widgets/DialogKit.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

void DeleteCurrent(data::TDataSet* table)
{
    // Nothing to delete in an empty list.
    if (table->Active() && !table->IsEmpty())
        table->Delete();
}

// A table only being browsed is left as it is.
void PostPending(data::TDataSet* table)
{
    const auto state = table->State();
    if (state == data::DataSetState::Edit || state == data::DataSetState::Insert)
        table->Post();
}

} // namespace

TFrmCheckProperty::TFrmCheckProperty(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FrmCheckProperty"));
    setWindowTitle(QStringLiteral("Field Check for Field :"));
    setModal(true);
    TVirtualDataDM* v = VirtualDataDM;

    CnNamePanel = new QWidget(this);
    CnNamePanel->setObjectName(QStringLiteral("CnNamePanel"));
    // FIELDNAME of the standard check table.
    DBEdit1 = widgets::Bound<widgets::DBEdit>(CnNamePanel, "DBEdit1", v->CPStandardSrc, "FIELDNAME");
    // The check belongs to its column by this name: it is shown, not edited.
    DBEdit1->setReadOnly(true);
    DBEdit1->setFocusPolicy(Qt::NoFocus);
    ConstraintNameEdit = widgets::Bound<widgets::DBEdit>(CnNamePanel, "ConstraintNameEdit", v->CPStandardSrc, "CNNAME");
    ConstraintNameEdit->setKeyFilter(widgets::CharSet::Name);
    ConstraintNameEdit->setUpperCase(true);
    FieldDomainLabel = widgets::Label(CnNamePanel, QStringLiteral("Field Name"), DBEdit1, "FieldDomainLabel");
    ConstraintNameLabel =
        widgets::Label(CnNamePanel, QStringLiteral("Constraint Name"), ConstraintNameEdit, "ConstraintNameLabel");
    auto* names = new QGridLayout(CnNamePanel);
    names->setContentsMargins(0, 0, 0, 0);
    names->addWidget(FieldDomainLabel, 0, 0);
    names->addWidget(DBEdit1, 1, 0);
    names->addWidget(ConstraintNameLabel, 0, 1);
    names->addWidget(ConstraintNameEdit, 1, 1);
    names->setVerticalSpacing(2);
    // Both names get room for about 16 wide characters.
    const int nameWidth = fontMetrics().horizontalAdvance(QLatin1Char('W')) * 16;
    DBEdit1->setMinimumWidth(nameWidth);
    ConstraintNameEdit->setMinimumWidth(nameWidth);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Bounds.
    StandardSheet = new QWidget(PageControl1);
    StandardSheet->setObjectName(QStringLiteral("StandardSheet"));
    StandardValues = new QGroupBox(QStringLiteral("Values"), StandardSheet);
    StandardValues->setObjectName(QStringLiteral("StandardValues"));
    MinConstraintEdit = widgets::Bound<widgets::DBEdit>(StandardValues, "MinConstraintEdit", v->CPStandardSrc, "MINIMUM");
    MaxConstraintEdit = widgets::Bound<widgets::DBEdit>(StandardValues, "MaxConstraintEdit", v->CPStandardSrc, "MAXIMUM");
    auto* bounds = new QGridLayout(StandardValues);
    widgets::AddLabelledRows(bounds, StandardValues,
                             {{QStringLiteral("Min."), MinConstraintEdit, "MinLabel"},
                              {QStringLiteral("Max."), MaxConstraintEdit, "MaxLabel"}});
    bounds->setRowStretch(2, 1);
    auto* standard = new QVBoxLayout(StandardSheet);
    standard->addWidget(StandardValues);
    PageControl1->addTab(StandardSheet, QStringLiteral("Standard Parameters"));

    // Single conditions.
    ValuesSheet = new QWidget(PageControl1);
    ValuesSheet->setObjectName(QStringLiteral("ValuesSheet"));
    wwDBGrid1 = new widgets::DBGrid(ValuesSheet);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    // None stores a null value; AND, OR, AND NOT and OR NOT store 1 to 4.
    auto link = widgets::GridColumn::MappedCombo(
        QStringLiteral("LINKOPERATOR"), QStringLiteral("Link"),
        {{QVariant(), QStringLiteral("None")}, {1, QStringLiteral("AND")}, {2, QStringLiteral("OR")},
         {3, QStringLiteral("AND NOT")}, {4, QStringLiteral("OR NOT")}});
    link.width = 10;
    link.editorName = QStringLiteral("LinkOperatorCombo");
    // The operators are stored as the numbers 1 to 14 in the order listed.
    auto op = widgets::GridColumn::MappedCombo(
        QStringLiteral("OPERATOR"), QStringLiteral("Operator"),
        {{1, QStringLiteral("Field =")}, {2, QStringLiteral("Field <")}, {3, QStringLiteral("Field >")},
         {4, QStringLiteral("Field <=")}, {5, QStringLiteral("Field >=")}, {6, QStringLiteral("Field !<")},
         {7, QStringLiteral("Field !>")}, {8, QStringLiteral("Field <>")}, {9, QStringLiteral("Field !=")},
         {10, QStringLiteral("Field LIKE")}, {11, QStringLiteral("IS NULL")}, {12, QStringLiteral("IS NOT NULL")},
         {13, QStringLiteral("CONTAINING")}, {14, QStringLiteral("STARTING WITH")}});
    op.width = 10;
    op.editorName = QStringLiteral("OperaterCombo");
    // A value may be as long as the field takes; the grid scrolls sideways to it.
    wwDBGrid1->setColumns({link, op, widgets::GridColumn::Text(QStringLiteral("VALUE"), QStringLiteral("Value"), 255)});
    // Rows are deleted from the grid without a confirmation, as with the Delete button.
    wwDBGrid1->setConfirmDelete(false);
    wwDBGrid1->setDataSource(v->CheckPropValuesSrc);
    wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
    Button2 = widgets::Button(ValuesSheet, "Button2", QStringLiteral("Add"));
    Button1 = widgets::Button(ValuesSheet, "Button1", QStringLiteral("Delete"));
    auto* values = new QHBoxLayout(ValuesSheet);
    values->addWidget(wwDBGrid1, 1);
    values->addLayout(widgets::ButtonColumn({Button2, Button1}));
    PageControl1->addTab(ValuesSheet, QStringLiteral("Values"));

    // List of values.
    ListValuesSheet = new QWidget(PageControl1);
    ListValuesSheet->setObjectName(QStringLiteral("ListValuesSheet"));
    ConstraintModifier = new widgets::DBRadioGroup(QStringLiteral("Modifier"), ListValuesSheet);
    ConstraintModifier->setObjectName(QStringLiteral("ConstraintModifier"));
    // IN, NOT IN, OR IN and OR NOT IN are stored in LISTFIELDMODIFIER as 0 to 3.
    ConstraintModifier->setItems({QStringLiteral("IN"), QStringLiteral("NOT IN"), QStringLiteral("OR IN"),
                                  QStringLiteral("OR NOT IN")},
                                 {0, 1, 2, 3});
    ConstraintModifier->setDataSource(v->CPStandardSrc);
    ConstraintModifier->setDataField(QStringLiteral("LISTFIELDMODIFIER"));
    ListValues = new QGroupBox(QStringLiteral("Values"), ListValuesSheet);
    ListValues->setObjectName(QStringLiteral("ListValues"));
    CheckListValueGrid = new widgets::DBGrid(ListValues);
    CheckListValueGrid->setObjectName(QStringLiteral("CheckListValueGrid"));
    CheckListValueGrid->setColumns({widgets::GridColumn::Text(QStringLiteral("VALUE"), QStringLiteral("Value"), 38)});
    CheckListValueGrid->setConfirmDelete(false);
    CheckListValueGrid->setDataSource(v->CPListValuesSrc);
    CheckListValueGrid->horizontalHeader()->setStretchLastSection(true);
    AddNewListValue = widgets::Button(ListValues, "AddNewListValue", QStringLiteral("Add"));
    DeleteListValue = widgets::Button(ListValues, "DeleteListValue", QStringLiteral("Delete"));
    auto* list = new QHBoxLayout(ListValues);
    list->addWidget(CheckListValueGrid, 1);
    list->addLayout(widgets::ButtonColumn({AddNewListValue, DeleteListValue}));
    auto* listPage = new QHBoxLayout(ListValuesSheet);
    listPage->addWidget(ConstraintModifier, 0, Qt::AlignTop);
    listPage->addWidget(ListValues, 1);
    PageControl1->addTab(ListValuesSheet, QStringLiteral("List Values"));
    // The bounds tab is shown first.
    PageControl1->setCurrentIndex(0);

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    // OK does not accept by itself, so OkBtnClick can post first.
    const widgets::ButtonRow row = widgets::MakeButtonRow(
        this, {.ok = "OkBtn", .cancel = "AbortBtn", .help = "HelpBtn", .okAccepts = false, .parent = BottomPanel});
    OkBtn = row.ok;
    AbortBtn = row.cancel;
    HelpBtn = row.help;
    BottomPanel->setLayout(row.layout);
    row.layout->setContentsMargins(0, 0, 0, 0);
    connect(OkBtn, &QPushButton::clicked, this, &TFrmCheckProperty::OkBtnClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CnNamePanel);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(BottomPanel);
    // The window takes the size its contents ask for, smaller without the name panel.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The tabs get room for about 30 wide characters and 13 lines of text.
    PageControl1->setMinimumSize(fontMetrics().horizontalAdvance(QLatin1Char('W')) * 30,
                                 fontMetrics().height() * 13);

    setTabOrder(ConstraintNameEdit, PageControl1);
    setTabOrder(PageControl1, MinConstraintEdit);
    setTabOrder(MinConstraintEdit, MaxConstraintEdit);
    setTabOrder(MaxConstraintEdit, OkBtn);

    connect(Button2, &QPushButton::clicked, this, &TFrmCheckProperty::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TFrmCheckProperty::Button1Click);
    connect(AddNewListValue, &QPushButton::clicked, this, &TFrmCheckProperty::AddNewListValueClick);
    connect(DeleteListValue, &QPushButton::clicked, this, &TFrmCheckProperty::DeleteListValueClick);
}

TFrmCheckProperty::~TFrmCheckProperty() = default;

void TFrmCheckProperty::SetColumnCaption(const QString& column)
{
    // The column's name follows a blank, as in "Field Check for Field : PRICE".
    setWindowTitle(QStringLiteral("Field Check for Field :") + QLatin1Char(' ') + column);
}

void TFrmCheckProperty::OkBtnClick()
{
    // A failed post is shown by the application and keeps the dialog open.
    PostPending(VirtualDataDM->CheckPropsStandard);
    // List values and conditions are posted after the standard row, each only when pending.
    PostPending(VirtualDataDM->CheckPropListValues);
    PostPending(VirtualDataDM->CheckPropValues);
    accept();
}

// Puts the conditions table into insert state for a new row; OK posts it if still pending.
void TFrmCheckProperty::Button2Click() { VirtualDataDM->CheckPropValues->Insert(); }

void TFrmCheckProperty::Button1Click() { DeleteCurrent(VirtualDataDM->CheckPropValues); }

// Same as for conditions, on the list-value table.
void TFrmCheckProperty::AddNewListValueClick() { VirtualDataDM->CheckPropListValues->Insert(); }

void TFrmCheckProperty::DeleteListValueClick() { DeleteCurrent(VirtualDataDM->CheckPropListValues); }

bool ShowDomainCheckDialog(const QString& subject, QString& checkText)
{
    // Cleared first, so a cancelled dialog leaves an empty check text.
    checkText.clear();
    TVirtualDataDM* v = VirtualDataDM;
    // Only closed tables are opened; open ones keep their rows.
    for (data::TMemTable* t : {v->CheckPropsStandard, v->CheckPropListValues, v->CheckPropValues})
        if (!t->Active())
            t->Open();
    struct CloseTables {
        TVirtualDataDM* v;
        ~CloseTables()
        {
            for (data::TMemTable* t : {v->CheckPropsStandard, v->CheckPropListValues, v->CheckPropValues})
                if (t->Active())
                    t->Close();
        }
    } closeTables{v};

    TFrmCheckProperty dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Create new domain"));
    // The name field's label is changed for domains, though the panel holding it is hidden next.
    dialog.FieldDomainLabel->setText(QStringLiteral("Domain name"));
    // A domain has no column or constraint name to show, and the fixed-size layout shrinks the
    // window without the panel.
    dialog.CnNamePanel->hide();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QStringList script;
    // The script is built from the tables' posted rows for the given subject and joined into one
    // text by ScriptText.
    v->BuildDomainCheck(subject, script);
    checkText = ScriptText(script);
    return true;
}
