/*
 * Builds the modal window over the model's change protocol: a read-only grid bound to
 * ModellChangenSrc, a three-way undo option and buttons that each pass one job to IbMasterDM or to
 * the memo window through Windows(). The constructor lays everything out and ends by calling
 * FormCreate, which picks "Undo up to current" and opens or refreshes the ModellChangen query the
 * grid shows. The undo, memo and clear buttons all act on that query and its current row.
 * ShowUndoWindow saves the catalogue positions before the window opens and restores them after it
 * closes, but only on OK with an undo option other than "Undo nothing".
 */
#include "UndoFrm.h"

#include "repository/ActionCodes.h"
#include "repository/ChangeProtocol.h"
#include "repository/DMIbMaster.h"
#include "repository/WindowCalls.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DialogKit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Shown by Button6Click, which deletes nothing unless the user confirms it.
const char* const kClearWarning =
    "Warning ! Clearing the undo list, disbaled the generating of an\r\n"
    "update script, it highly recomandet to generate an update script\r\n"
    "before you clear the undo list. Really clear undo list ?";

// Turns each entry of ActionCodeTable into a code and name pair, so the Action column shows a name
// for the code stored in AKTION.
QList<widgets::MappedItem> ActionItems()
{
    QList<widgets::MappedItem> items;
    for (const ActionCodeName& entry : ActionCodeTable())
        items << widgets::MappedItem{static_cast<int>(entry.code), QString::fromLatin1(entry.name)};
    return items;
}

} // namespace

TUndoFormular::TUndoFormular(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UndoFormular"));
    setWindowTitle(QStringLiteral("Undo Database Action on the active Modell"));

    wwDBGrid1 = new widgets::DBGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setReadOnly(true);
    wwDBGrid1->setRowSelect(true);
    wwDBGrid1->setDataSource(IbMasterDM->ModellChangenSrc);
    // The combo is read-only like the grid, and its width of 30 is counted with the Time and
    // Object widths in the window size below.
    auto action = widgets::GridColumn::MappedCombo(QStringLiteral("AKTION"), QStringLiteral("Action"), ActionItems());
    action.width = 30;
    action.readOnly = true;
    // The time shows its milliseconds, which order changes made in the same second.
    wwDBGrid1->setColumns({widgets::GridColumn::Text(QStringLiteral("AENDERUNG"), QStringLiteral("Time"), 23, true),
                           widgets::GridColumn::Text(QStringLiteral("TABELLE_REL"), QStringLiteral("Object"), 30, true),
                           action});
    wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
    wwDBGrid1->applyColumnWidths();

    UndoOption = new QGroupBox(QStringLiteral("Undo Options"), this);
    UndoOption->setObjectName(QStringLiteral("UndoOption"));
    m_options = new QButtonGroup(this);
    auto* optionLayout = new QVBoxLayout(UndoOption);
    int id = 0;
    // The button ids are the list positions 0 to 2, so checkedId is UndoOptionIndex directly; the
    // order must match the values the header gives.
    for (const char* caption : {"Undo nothing", "Undo up to current", "Undo current"}) {
        auto* b = new QRadioButton(QString::fromLatin1(caption), UndoOption);
        b->setObjectName(QStringLiteral("UndoOption%1").arg(id));
        m_options->addButton(b, id++);
        optionLayout->addWidget(b);
    }

    using widgets::Button;
    Button1 = Button(this, "Button1", QStringLiteral("View Old Sql"));
    Button2 = Button(this, "Button2", QStringLiteral("Edit Undo Sql"));
    Button3 = Button(this, "Button3", QStringLiteral("Generate Undo Script"));
    Button4 = Button(this, "Button4", QStringLiteral("Generate Update Script"));
    Button5 = Button(this, "Button5", QStringLiteral("Undo"));
    Button6 = Button(this, "Button6", QStringLiteral("Clear Undos"));
    Button7 = Button(this, "Button7", QStringLiteral("Print undo list"));
    Button7->hide();
    // A null cancel is passed, and only the ok and help buttons are kept from the row.
    const widgets::ButtonRow buttons = widgets::MakeButtonRow(this, {.cancel = nullptr});
    BitBtn1 = buttons.ok;
    BitBtn3 = buttons.help;

    connect(Button1, &QPushButton::clicked, this, &TUndoFormular::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TUndoFormular::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TUndoFormular::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TUndoFormular::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TUndoFormular::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TUndoFormular::Button6Click);

    auto* side = new QVBoxLayout;
    side->addWidget(UndoOption);
    side->addSpacing(8);
    for (QPushButton* b : {Button5, Button1, Button2, Button3, Button4, Button6, Button7})
        side->addWidget(b);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(wwDBGrid1, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons.layout);
    // The grid's width for 83 characters, the sum of the three column widths, plus 260 for the
    // side column of options and buttons.
    resize(wwDBGrid1->columnWidthFor(23 + 30 + 30, QString()) + 260, 380);

    FormCreate();
}

TUndoFormular::~TUndoFormular() = default;

// checkedId of the group; -1 when no button is checked, as before FormCreate sets one.
int TUndoFormular::UndoOptionIndex() const { return m_options->checkedId(); }

void TUndoFormular::SetUndoOptionIndex(int index)
{
    // An index with no button, e.g. 3 or -1, changes nothing.
    if (QAbstractButton* b = m_options->button(index))
        b->setChecked(true);
}

void TUndoFormular::FormCreate()
{
    // The window opens with "Undo up to current" chosen.
    SetUndoOptionIndex(UndoUpToCurrent);
    // The protocol as it stands now, also when another user changed it meanwhile.
    data::TSqlQuery* q = IbMasterDM->ModellChangen;
    if (q->Active())
        q->Refresh();
    else
        q->Open();
}

void TUndoFormular::Button1Click()
{
    // With no rows there is no current row for the memo window, so the click does nothing;
    // Button2Click has the same guard.
    if (!IbMasterDM->ModellChangen->IsEmpty())
        Windows().ExpandMemo(IbMasterDM->ModellChangenSrc, QStringLiteral("OLDSQL"));
}

void TUndoFormular::Button2Click()
{
    if (!IbMasterDM->ModellChangen->IsEmpty())
        Windows().ExpandMemo(IbMasterDM->ModellChangenSrc, QStringLiteral("UNDOSTATEMENT"));
}

void TUndoFormular::Button3Click() { IbMasterDM->GenerateUndoScript(); }

void TUndoFormular::Button4Click() { IbMasterDM->GenerateUpdateScript(); }

void TUndoFormular::Button5Click()
{
    const int option = UndoOptionIndex();
    // "Undo nothing" and -1 run no undo; the option is passed on so Undo knows which of the two
    // kinds to do.
    if (option == UndoUpToCurrent || option == UndoCurrent)
        IbMasterDM->Undo(option);
}

void TUndoFormular::Button6Click()
{
    if (!ui::ConfirmWarning(QString::fromLatin1(kClearWarning)))
        return;
    data::TSqlQuery* q = IbMasterDM->ModellChangen;
    data::ControlsDisabled quiet(q);
    // Deletes the current row until the query is empty or no longer active.
    while (q->Active() && !q->IsEmpty())
        q->Delete();
}

void ShowUndoWindow()
{
    // Saved before the window can change the model, so they can be put back after an undo.
    IbMasterDM->SaveCataloguePositions(positionkind::Relations);
    TUndoFormular window(QApplication::activeWindow());
    // Reads the option left checked at close, whether or not Undo was clicked.
    if (window.exec() == QDialog::Accepted && window.UndoOptionIndex() != UndoNothing)
        IbMasterDM->RestoreCataloguePositions(positionkind::Relations);
}
