/*
 * Edits a new table's design in the VirtualDataDM working copy. RelationProps holds the name and
 * key name, RelationFields holds one row per column, and the index, column check and table check
 * sub-dialogs write to their own working tables. The dialog registers as the table dialog, so the
 * working copy can enable its initially disabled buttons through the ITableDialog calls. OK posts
 * pending edits and builds FScript once. NewTableAction opens the working tables, reviews and runs
 * the script, shows the dialog again after a failed run, and closes every working table at the
 * end. An event filter supplies the focus-out handlers and the key rules of the grid and its cell
 * editors.
 */
#include "NewRelationFrm.h"

#include "catalogue/DMMixed.h"
#include "platform/data/FieldAccess.h"
#include "platform/fb/ScriptSplitter.h"
#include "platform/fb/SqlNames.h"
#include "tabledesign/CheckConstTblFrm.h"
#include "tabledesign/CheckPropertyFrm.h"
#include "tabledesign/IndexPropFrm.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBLookupCombo.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DialogKit.h"
#include "platform/widgets/KeyFilter.h"
#include "repository/ActionCodes.h"
#include "repository/DMIbMaster.h"
#include "repository/RunAndRecord.h"
#include "repository/WindowCalls.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using data::TDataSet;

namespace {

TVirtualDataDM* V() { return VirtualDataDM; }

bool Editing(const TDataSet* ds)
{
    // Only Edit and Insert count, because Post is valid only in those states; the callers post
    // only then.
    return ds->State() == data::DataSetState::Edit || ds->State() == data::DataSetState::Insert;
}

QList<widgets::MappedItem> TypeItems()
{
    QList<widgets::MappedItem> items;
    // Each code becomes the value the type combo stores in TYPE, and each name becomes the text it
    // shows.
    for (const TableFieldType& t : TableFieldTypes())
        items << widgets::MappedItem{t.code, QString::fromLatin1(t.name)};
    return items;
}

} // namespace

const QList<TableFieldType>& TableFieldTypes()
{
    // The codes are the values stored in the TYPE column of RelationFields; the list is built
    // once, on the first call.
    static const QList<TableFieldType> types{{1, "BLOB"},     {2, "CHAR"},     {3, "DATE"},    {4, "DECIMAL"},
                                             {5, "DOUBLE"},   {6, "FLOAT"},    {7, "INTEGER"}, {8, "SMALLINT"},
                                             {9, "VARCHAR"},  {10, "TIMESTAMP"}, {11, "TIME"}, {12, "BIGINT"},
                                             {13, "BOOLEAN"}};
    return types;
}

namespace {

// The columns grid's popup: what uses the chosen column in the database, before it is changed.
void AddFieldDependencies(widgets::DBGrid* grid, const widgets::DBEdit* tableName, const data::TDataSet* rows)
{
    auto* action = new QAction(QStringLiteral("&Dependencies..."), grid);
    action->setObjectName(QStringLiteral("FieldDependenciesAct"));
    QObject::connect(action, &QAction::triggered, grid, [tableName, rows] {
        // The action does nothing when the column list is closed or empty or no table name is
        // typed yet; otherwise it names the column as TABLE.COLUMN.
        const QString column = rows->Active() && !rows->IsEmpty() ? data::Str(rows, "NAME") : QString();
        if (!column.isEmpty() && !tableName->text().isEmpty())
            Windows().ShowDependencies(ddl::ObjectKind::Column, tableName->text() + QLatin1Char('.') + column);
    });
    grid->addAction(action);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

} // namespace

TFrmNewRelation::TFrmNewRelation(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmNewRelation"));
    setWindowTitle(QStringLiteral("New Relation"));
    TVirtualDataDM* v = V();

    auto nameEdit = [this](const char* name, data::TDataSource* source, const char* field) {
        auto* e = new widgets::DBEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setDataSource(source);
        e->setDataField(QString::fromLatin1(field));
        return e;
    };
    RelationNameEdit = nameEdit("RelationNameEdit", v->RPropSrc, "RELATION_NAME");
    RelationNameEdit->setUpperCase(true);
    RelationNameEdit->setKeyFilter(widgets::CharSet::Name);
    RelationNameEdit->installEventFilter(this);
    RelationPKConstraintEdit = nameEdit("RelationPKConstraintEdit", v->RPropSrc, "PRIMARY_KEY_CONSTR");
    RelationPKConstraintEdit->setUpperCase(true);
    RelationPKConstraintEdit->setKeyFilter(widgets::CharSet::Name);
    // The key name is filled in from the table name when that edit is left, so it is reached only
    // by clicking.
    RelationPKConstraintEdit->setFocusPolicy(Qt::ClickFocus); // not in the tab order
    DBEdit1 = nameEdit("DBEdit1", v->RFieldsSrc, "DEFAULT");

    using widgets::Button;
    RelIndx = Button(this, "RelIndx", QStringLiteral("Indexes"));
    RelChk = Button(this, "RelChk", QStringLiteral("Check"));
    AddNewRelationField = Button(this, "AddNewRelationField", QStringLiteral("Add"));
    DeleteRelationField = Button(this, "DeleteRelationField", QStringLiteral("Delete"));
    CheckRelationField = Button(this, "CheckRelationField", QStringLiteral("Check"));
    // They stay disabled until the working copy calls EnableFieldButtons or
    // EnableIndexAndCheckButtons.
    for (QPushButton* b : {RelIndx, RelChk, AddNewRelationField, DeleteRelationField, CheckRelationField})
        b->setEnabled(false);
    // OK keeps the design's last edit before the dialog closes.
    const widgets::ButtonRow row =
        widgets::MakeButtonRow(this, {.ok = "RelOk", .cancel = "RelAbort", .help = "RelHelp", .okAccepts = false});
    RelOk = row.ok;
    RelAbort = row.cancel;
    RelHelp = row.help;

    RelationFieldGrid = new widgets::DBGrid(this);
    RelationFieldGrid->setObjectName(QStringLiteral("RelationFieldGrid"));
    RelationFieldGrid->setDataSource(v->RFieldsSrc);
    auto type = widgets::GridColumn::MappedCombo(QStringLiteral("TYPE"), QStringLiteral("Type"), TypeItems());
    type.width = 17;
    auto name = widgets::GridColumn::Text(QStringLiteral("NAME"), QStringLiteral("Name"), 24);
    auto length = widgets::GridColumn::Text(QStringLiteral("LENGTH"), QStringLiteral("Length"), 7);
    auto precision = widgets::GridColumn::Text(QStringLiteral("PRECISION"), QStringLiteral("Precision"), 7);
    auto primary = widgets::GridColumn::CheckBox(QStringLiteral("PRIMARY"), QStringLiteral("P"), 1, 0);
    primary.width = 5;
    auto mandatory = widgets::GridColumn::CheckBox(QStringLiteral("MANDANTORY"), QStringLiteral("M"), 1, 0);
    mandatory.width = 5;
    // This order puts the two check box columns at indexes 4 and 5, which the key filter in
    // eventFilter relies on.
    RelationFieldGrid->setColumns({name, type, length, precision, primary, mandatory});
    RelationFieldGrid->setConfirmDelete(true);
    RelationFieldGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    RelationFieldGrid->applyColumnWidths();
    RelationFieldGrid->horizontalHeader()->setStretchLastSection(true);
    RelationFieldGrid->installEventFilter(this);
    // The grid gets key and focus events, and the viewport reports the cell editors as they are
    // polished, so both are filtered.
    RelationFieldGrid->viewport()->installEventFilter(this);
    AddFieldDependencies(RelationFieldGrid, RelationNameEdit, v->RelationFields);

    FieldDomainLookUpCombo = new widgets::DBLookupCombo(this);
    FieldDomainLookUpCombo->setObjectName(QStringLiteral("FieldDomainLookUpCombo"));
    FieldDomainLookUpCombo->setDataSource(v->RFieldsSrc);
    FieldDomainLookUpCombo->setDataField(QStringLiteral("DOMAIN"));
    // Without MixedDM the combo has no lookup source and offers no domains.
    if (MixedDM)
        FieldDomainLookUpCombo->setLookupSource(MixedDM->DomainsSrc);
    FieldDomainLookUpCombo->setLookupDisplay(QStringLiteral("RDB$FIELD_NAME"));
    FieldDomainLookUpCombo->installEventFilter(this);

    connect(RelIndx, &QPushButton::clicked, this, &TFrmNewRelation::RelIndxClick);
    connect(RelChk, &QPushButton::clicked, this, &TFrmNewRelation::RelChkClick);
    connect(AddNewRelationField, &QPushButton::clicked, this, &TFrmNewRelation::AddNewRelationFieldClick);
    connect(DeleteRelationField, &QPushButton::clicked, this, &TFrmNewRelation::DeleteRelationFieldClick);
    connect(CheckRelationField, &QPushButton::clicked, this, &TFrmNewRelation::CheckRelationFieldClick);
    // RelOkClick runs before accept, so the edits are posted and FScript is built before exec
    // returns Accepted.
    connect(RelOk, &QPushButton::clicked, this, [this] {
        RelOkClick();
        accept();
    });

    // Layout: the table's names with its sub-dialogs on top, the columns in the
    // middle, the current column's domain and default below them.
    auto* names = new QFormLayout;
    names->addRow(QStringLiteral("Relation Name"), RelationNameEdit);
    names->addRow(QStringLiteral("P. Key Constraint"), RelationPKConstraintEdit);
    auto* top = new QHBoxLayout;
    top->addLayout(names, 1);
    top->addSpacing(24);
    top->addLayout(widgets::ButtonColumn({RelIndx, RelChk}));

    auto* fieldButtons = new QHBoxLayout;
    fieldButtons->addWidget(AddNewRelationField);
    fieldButtons->addWidget(DeleteRelationField);
    fieldButtons->addWidget(CheckRelationField);
    fieldButtons->addStretch();
    auto* columnProps = new QFormLayout;
    columnProps->addRow(QStringLiteral("Domain"), FieldDomainLookUpCombo);
    columnProps->addRow(QStringLiteral("Default"), DBEdit1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(RelationFieldGrid, 1);
    layout->addLayout(fieldButtons);
    layout->addLayout(columnProps);
    layout->addSpacing(6);
    layout->addLayout(row.layout);
    // The start width is the row header plus the six columns plus margins, and never less than
    // 560.
    int gridWidth = RelationFieldGrid->verticalHeader()->sizeHint().width() + 24;
    for (int c = 0; c < 6; ++c)
        gridWidth += RelationFieldGrid->columnWidth(c);
    resize(std::max(gridWidth + 24, 560), 460);
    setTabOrder(RelationNameEdit, RelationFieldGrid);

    // Registering makes this dialog the target of the working copy's ITableDialog calls;
    // FormCreate then marks it open.
    v->SetTableDialog(this);
    FormCreate();
}

TFrmNewRelation::~TFrmNewRelation()
{
    // Another dialog may have registered since, so only this dialog's own registration is cleared.
    if (V() && V()->TableDialog() == this)
        V()->SetTableDialog(nullptr);
}

void TFrmNewRelation::EnableFieldButtons()
{
    AddNewRelationField->setEnabled(true);
    DeleteRelationField->setEnabled(true);
}

void TFrmNewRelation::EnableIndexAndCheckButtons()
{
    RelIndx->setEnabled(true);
    RelChk->setEnabled(true);
    CheckRelationField->setEnabled(true);
}

void TFrmNewRelation::DisableIndexAndTableCheckButtons()
{
    RelIndx->setEnabled(false);
    RelChk->setEnabled(false);
}

void TFrmNewRelation::FormCreate()
{
    FScript.clear();
    V()->SetTableDialogOpen(true);
}

void TFrmNewRelation::FormClose() { V()->SetTableDialogOpen(false); }

// accept and reject both end here, so every way of closing clears the open flag.
void TFrmNewRelation::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// FormCreate empties FScript, so the next OK rebuilds the script from the corrected design instead
// of reusing the failed one.
int TFrmNewRelation::ShowAgain()
{
    FormCreate();
    return exec();
}

void TFrmNewRelation::RelationNameEditExit()
{
    TDataSet* props = V()->RelationProps;
    if (!props->Active())
        return;
    // Pulls the typed text into the record before reading it.
    RelationNameEdit->updateRecord();
    const QString name = data::Str(props, "RELATION_NAME").toUpper();
    // The message is shown but focus is not held, so the row keeps an empty name until TableReady
    // rejects it.
    if (name.isEmpty()) {
        ui::ShowMessage(QStringLiteral("Name is needet on a new Relation"));
        return;
    }
    if (!Editing(props))
        props->Edit();
    props->FieldByName(QStringLiteral("RELATION_NAME"))->setAsString(name);
    // Example: "orders" is stored as ORDERS with key name PK_ORDERS. Any key name entered earlier
    // is overwritten each time the name edit is left.
    props->FieldByName(QStringLiteral("PRIMARY_KEY_CONSTR"))->setAsString(QStringLiteral("PK_") + name);
}

void TFrmNewRelation::RelationFieldGridExit()
{
    // Posts the current column row when focus leaves the grid, so a column typed but not posted is
    // kept.
    widgets::DataLink::UpdateRecord(V()->RelationFields);
    if (Editing(V()->RelationFields))
        V()->RelationFields->Post();
}

void TFrmNewRelation::AddNewRelationFieldClick()
{
    // Appends a blank column row and moves focus to the grid so its cells can be typed into at
    // once.
    V()->RelationFields->Insert();
    RelationFieldGrid->setFocus();
}

void TFrmNewRelation::DeleteRelationFieldClick()
{
    TDataSet* fields = V()->RelationFields;
    // Nothing to delete: a button on an empty list does nothing.
    if (fields->IsEmpty())
        return;
    fields->Delete();
}

bool TFrmNewRelation::TableReady()
{
    TDataSet* props = V()->RelationProps;
    // Controls push their pending text first, so a name typed but not yet left still counts.
    widgets::DataLink::UpdateRecord(props);
    if (Editing(props))
        props->Post();
    // The sub-dialogs need a table row and at least one column; each missing part gets its own
    // message.
    if (props->IsEmpty()) {
        ui::ShowMessage(QStringLiteral("No Relation"));
        return false;
    }
    if (V()->RelationFields->IsEmpty()) {
        ui::ShowMessage(QStringLiteral("No Relation Fields"));
        return false;
    }
    return true;
}

void TFrmNewRelation::RelIndxClick()
{
    if (!TableReady())
        return;
    // However it is closed, what was entered stays in the working copy.
    ShowIndexDialog();
}

void TFrmNewRelation::RelChkClick()
{
    if (!TableReady())
        return;
    ShowTableCheckDialog();
}

void TFrmNewRelation::CheckRelationFieldClick()
{
    TDataSet* columns = V()->RelationFields;
    if (columns->IsEmpty()) {
        ui::ShowMessage(QStringLiteral("Could not create a Check Constraing with out a Field"));
        return;
    }
    // What is typed into the column row counts: its name names the check.
    widgets::DataLink::UpdateRecord(columns);
    if (Editing(columns))
        columns->Post();
    // The column's name is the key that ties the check row to this column.
    const QString column = data::Str(columns, "NAME");
    TDataSet* checks = V()->CheckPropsStandard;
    if (!checks->Active())
        checks->Open();
    // Positions the check table on the column's existing check if there is one; existed remembers
    // this for Cancel.
    const bool existed = checks->Locate(QStringLiteral("FIELDNAME"), column);
    if (!existed) {
        // A column without a check gets a new, posted row for the dialog to edit.
        checks->Insert();
        checks->Post();
    }
    TFrmCheckProperty dialog(this);
    dialog.SetColumnCaption(column);
    // Cancel takes back a check this press began; a check the column had before stays.
    if (dialog.exec() != QDialog::Accepted && !existed && checks->Locate(QStringLiteral("FIELDNAME"), column))
        checks->Delete();
}

void TFrmNewRelation::RelOkClick()
{
    // What is typed but not posted belongs to the table as well.
    for (TDataSet* ds : {static_cast<TDataSet*>(V()->RelationProps), static_cast<TDataSet*>(V()->RelationFields)}) {
        widgets::DataLink::UpdateRecord(ds);
        if (Editing(ds))
            ds->Post();
    }
    // Built once per showing; ShowAgain empties FScript so a corrected design is scripted anew.
    if (FScript.isEmpty())
        FScript = V()->BuildCreateTableScript();
}

bool TFrmNewRelation::eventFilter(QObject* watched, QEvent* event)
{
    // A focus loss counts as leaving only when DataLink::leaves accepts its reason.
    if (watched == RelationNameEdit && event->type() == QEvent::FocusOut
        && widgets::DataLink::leaves(static_cast<QFocusEvent*>(event)->reason()))
        RelationNameEditExit();
    // Keys typed into the grid: name characters only; the space still toggles the
    // check box columns.
    if (watched == RelationFieldGrid && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Columns 4 and 5 are the P and M check boxes.
        const bool checkBoxColumn = RelationFieldGrid->currentIndex().column() >= 4;
        // Example: a printable character outside the name set is swallowed, the space passes only
        // in the check box columns, and non-printing keys such as arrows and Enter always pass.
        if (text.size() == 1 && text.at(0).isPrint() && !widgets::KeyFilter::accepts(widgets::CharSet::Name, text.at(0))
            && !(checkBoxColumn && text == QLatin1String(" ")))
            return true;
    }
    // Focus moving into the grid's own cell editor is not leaving, so the row is posted only when
    // focus goes outside the grid.
    if (watched == RelationFieldGrid && event->type() == QEvent::FocusOut
        && widgets::DataLink::leaves(static_cast<QFocusEvent*>(event)->reason())
        && !RelationFieldGrid->isAncestorOf(QApplication::focusWidget()))
        RelationFieldGridExit();
    // The grid's cell editors: names only, and the type list drops down at once.
    if (watched == RelationFieldGrid->viewport() && event->type() == QEvent::ChildPolished) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (auto* combo = qobject_cast<QComboBox*>(child)) {
            // The name lets the Hide check below recognise this editor, since the filter is
            // installed on it.
            combo->setObjectName(QStringLiteral("TableFieldTypes"));
            // The grid opens the editor as the cell is entered; its list shows then too,
            // and goes when the editor does (which may be before the list was shown).
            combo->installEventFilter(this);
            // Deferred until the editor has been shown; if it is gone or has lost focus by then,
            // no list opens.
            QTimer::singleShot(0, combo, [combo] {
                if (combo->isVisible() && combo->hasFocus())
                    combo->showPopup();
            });
        } else if (auto* edit = qobject_cast<QLineEdit*>(child)) {
            widgets::KeyFilter::install(edit, widgets::CharSet::Name);
        }
    }
    if (event->type() == QEvent::Hide && watched->objectName() == QLatin1String("TableFieldTypes"))
        if (auto* combo = qobject_cast<QComboBox*>(watched))
            combo->hidePopup();
    // Focus coming back from the combo's own popup is excluded, so closing the list does not
    // reopen it.
    if (watched == FieldDomainLookUpCombo && event->type() == QEvent::FocusIn
        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        QTimer::singleShot(0, FieldDomainLookUpCombo, [this] { FieldDomainLookUpCombo->showPopup(); });
    return QDialog::eventFilter(watched, event);
}

int NewTableAction(QString& tableName)
{
    TVirtualDataDM* v = V();
    // The working tables are opened before the dialog, and the two detail tables are filtered only
    // while it is up.
    for (data::TMemTable* t : {v->CheckPropListValues, v->CheckPropValues, v->CheckPropsStandard, v->RelationProps,
                               v->RelationFields, v->IndexFields, v->FKeyFieldProps})
        t->Open();
    v->FKeyFieldProps->setFiltered(true);
    v->IndexFields->setFiltered(true);
    v->FKeyProps->Open();
    v->IndexProps->Open();

    // Stays -1 unless a run succeeds, so Cancel on the first or a later showing returns -1.
    int result = -1;
    {
        // The dialog is scoped so it is destroyed, and so unregistered, before the working tables
        // are closed below.
        TFrmNewRelation dialog(QApplication::activeWindow());
        int shown = dialog.exec();
        // Each accepted showing reviews and runs the script. A failure shows the same design
        // again, and Cancel ends the loop.
        while (shown == QDialog::Accepted) {
            tableName = data::Str(v->RelationProps, "RELATION_NAME");
            // The editor's Cancel keeps the script as generated; it is run either way.
            QStringList script = dialog.FScript;
            SplitLineBreaks(script);
            Windows().ReviewScript(&script);
            const RunAndRecordOptions options{
                .run = {.closeTarget = true, .reopenCatalogue = true},
                .failure = QStringLiteral("The table could not be created; the database is unchanged.")};
            // The DROP TABLE with the quoted name is passed with the script as the statement that
            // takes the creation back.
            if (RunAndRecord(script, QStringLiteral("DROP TABLE ") + fb::QuoteName(tableName),
                             {.action = ActionCode::CreateRelation, .object = tableName}, options)
                    .ran()) {
                result = 0;
                break;
            }
            // The design stays: the user can correct it, or cancel.
            shown = dialog.ShowAgain();
        }
    }

    // Filtering is switched off again and every table opened above is closed, whether the table
    // was created or not.
    v->FKeyFieldProps->setFiltered(false);
    v->IndexFields->setFiltered(false);
    for (data::TMemTable* t : {v->FKeyProps, v->FKeyFieldProps, v->RelationProps, v->RelationFields, v->IndexProps,
                               v->IndexFields, v->CheckPropsStandard, v->CheckPropListValues, v->CheckPropValues})
        t->Close();
    return result;
}
