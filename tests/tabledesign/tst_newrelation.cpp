// The table dialog driven offscreen by its control names, from typing a table's
// name to the recorded change, on a real target database; the table it creates is
// undone again and the catalogue compared as `isql-fb -x` shows it.
#include "Controls.h"
#include "Pilot.h"
#include "Session.h"

#include "platform/ui/Application.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBLookupCombo.h"
#include "repository/ChangeProtocol.h"
#include "repository/DMIbMaster.h"
#include "sqltools/FrmSqlEdit.h"
#include "tabledesign/DMVirtualData.h"
#include "tabledesign/NewRelationFrm.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace testsupport;

namespace {

// Every test hands this script to its Session as the target schema. The assertions below rely on
// two things in it: D_NAME shows up in the dialog's domain list, and the existing CUSTOMER table
// makes the first create in failedCreateKeepsDesign fail.
const char* kTarget = R"(
CREATE DOMAIN D_NAME AS VARCHAR(40) NOT NULL;
CREATE TABLE CUSTOMER (ID INTEGER NOT NULL PRIMARY KEY, NAME D_NAME);
)";

// A real left click through QTest, so the button's clicked signal fires as it would for a user.
// Disabled buttons therefore do nothing, unlike the direct slot calls in messagesOfTheSubDialogs.
void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

// Picks a type in the type column's editor.
void ChooseType(widgets::DBGrid* grid, int row, const QString& type)
{
    // Column 1 is the Type column, as the header titles checked in controls() show. Editing it
    // must move focus to the editor, and the object name check makes sure it is the type list and
    // not some other widget.
    const QModelIndex cell = grid->model()->index(row, 1);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    QVERIFY2(combo, "no type editor");
    QCOMPARE(combo->objectName(), QStringLiteral("TableFieldTypes"));
    // Its list drops down as the cell is entered.
    PickFromList(combo, type);
}

// The grid takes focus first so the space key reaches it; the tests use this for the P and M
// columns (4 and 5) to set a row's primary and mandatory flags.
void ToggleCell(widgets::DBGrid* grid, int row, int column)
{
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
    QTest::keyClick(grid, Qt::Key_Space);
}

// One field row as the test types it: an empty length or precision leaves that cell untouched, and
// primary and mandatory toggle the P and M cells.
struct Column {
    Column(const QString& n, const QString& t, const QString& l = {}, const QString& p = {}, bool key = false,
           bool notNull = false)
        : name(n), type(t), length(l), precision(p), primary(key), mandatory(notNull)
    {
    }
    QString name, type, length, precision;
    bool primary, mandatory;
};

// The cells are filled in a fixed order on the new row: name, type, length, precision, then the
// two flags.
void AddColumn(TFrmNewRelation* d, const Column& c)
{
    Click(d->AddNewRelationField);
    // The row just added is taken to be the last one, so the third AddColumn call in a dialog
    // works on row 2.
    const int row = d->RelationFieldGrid->model()->rowCount() - 1;
    EditCell(d->RelationFieldGrid, row, 0, c.name);
    ChooseType(d->RelationFieldGrid, row, c.type);
    if (!c.length.isEmpty())
        EditCell(d->RelationFieldGrid, row, 2, c.length);
    if (!c.precision.isEmpty())
        EditCell(d->RelationFieldGrid, row, 3, c.precision);
    if (c.primary)
        ToggleCell(d->RelationFieldGrid, row, 4);
    if (c.mandatory)
        ToggleCell(d->RelationFieldGrid, row, 5);
}

// The fields of one change-protocol row, in the order LastRow fills them.
struct Recorded {
    int action = 0;
    QString table, field, oldSql, newSql, undo;
};

Recorded LastRow()
{
    // The cursor is left on the last change row, which is where the tests later undo from.
    data::TDataSet* q = IbMasterDM->ModellChangen;
    q->Last();
    // Every column except AKTION is read as a string. The brace list below follows Recorded's
    // member order: action, table, field, oldSql, newSql, undo.
    auto s = [q](const char* f) { return q->FieldByName(QLatin1String(f))->AsString(); };
    return {q->FieldByName(QStringLiteral("AKTION"))->AsInteger(), s("TABELLE_REL"), s("FIELDREL"), s("OLDSQL"),
            s("NEWSQL"), s("UNDOSTATEMENT")};
}

} // namespace

// Each slot builds a fresh Session on kTarget, logs in, and calls NewTableAction. ModalPilot
// handlers, keyed by a window's object name, drive each modal dialog that opens while that call
// runs.
class TestNewRelation : public QObject {
    Q_OBJECT
private slots:
    void controls();
    void nameAndKeyName();
    // Each row names a control by object name; keysRefused looks it up with findChild.
    void keysRefused_data();
    void keysRefused();
    void messagesOfTheSubDialogs();
    void cancelled();
    void typedToRecorded_data();
    void typedToRecorded();
    void failedCreateKeepsDesign();
    void subDialogs();
};

void TestNewRelation::controls()
{
    // ScriptedPrompts collects the messages the dialog would show, so the tests can compare them
    // instead of blocking on a message box.
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    s.login();
    ModalPilot pilot;
    bool seen = false;
    pilot.on(QStringLiteral("FrmNewRelation"), [&](QWidget* w) {
        auto* d = static_cast<TFrmNewRelation*>(w);
        seen = true;
        // The checks run inside a void lambda because QCOMPARE and QVERIFY expand to a plain
        // return, which cannot compile in the bool handler. A failed check also leaves only the
        // inner lambda, so RelAbort still closes the dialog.
        [&] {
            QCOMPARE(d->windowTitle(), QStringLiteral("New Relation"));
            // Before a name is typed, every sub-dialog button and Add/Delete is disabled.
            for (QPushButton* b : {d->RelIndx, d->RelChk, d->AddNewRelationField, d->DeleteRelationField,
                                   d->CheckRelationField})
                QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
            QCOMPARE(d->RelIndx->text(), QStringLiteral("Indexes"));
            QCOMPARE(d->RelChk->text(), QStringLiteral("Check"));
            QCOMPARE(d->CheckRelationField->text(), QStringLiteral("Check"));
            QCOMPARE(d->RelAbort->text(), QStringLiteral("Cancel"));
            // Masking the policy with TabFocus gives 0, so tabbing passes over the key name field.
            QCOMPARE(d->RelationPKConstraintEdit->focusPolicy() & Qt::TabFocus, 0);
            auto* model = d->RelationFieldGrid->model();
            QStringList titles;
            // Six header titles name columns 0 to 5, which AddColumn and ToggleCell address by
            // number.
            for (int c = 0; c < model->columnCount(); ++c)
                titles << model->headerData(c, Qt::Horizontal).toString();
            QCOMPARE(titles, (QStringList{QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Length"),
                                          QStringLiteral("Precision"), QStringLiteral("P"), QStringLiteral("M")}));
            QStringList types;
            // Each type is formatted as name=code; only the first nine are compared, so the list
            // may hold more after them.
            for (const TableFieldType& t : TableFieldTypes())
                types << QStringLiteral("%1=%2").arg(QString::fromLatin1(t.name)).arg(t.code);
            QCOMPARE(types.mid(0, 9), (QStringList{QStringLiteral("BLOB=1"), QStringLiteral("CHAR=2"),
                                                   QStringLiteral("DATE=3"), QStringLiteral("DECIMAL=4"),
                                                   QStringLiteral("DOUBLE=5"), QStringLiteral("FLOAT=6"),
                                                   QStringLiteral("INTEGER=7"), QStringLiteral("SMALLINT=8"),
                                                   QStringLiteral("VARCHAR=9")}));
            // The domain list is the target's domains.
            QVERIFY(d->FieldDomainLookUpCombo->findText(QStringLiteral("D_NAME")) >= 0);

            // Typing the name inserts the table row: "Add" and "Delete" come on.
            QTest::keyClicks(d->RelationNameEdit, QStringLiteral("t"));
            // One typed letter enables Add and Delete, while Indexes and both Check buttons wait
            // for a field row.
            QVERIFY(d->AddNewRelationField->isEnabled());
            QVERIFY(d->DeleteRelationField->isEnabled());
            Click(d->AddNewRelationField);
            QVERIFY(d->RelIndx->isEnabled());
            QVERIFY(d->RelChk->isEnabled());
            QVERIFY(d->CheckRelationField->isEnabled());
            // Deleting the only field row turns Indexes and table Check off again, but column
            // Check stays on.
            Click(d->DeleteRelationField);
            QVERIFY(!d->RelIndx->isEnabled());
            QVERIFY(!d->RelChk->isEnabled());
            QVERIFY(d->CheckRelationField->isEnabled());

            // Entering the type cell drops its list down; the list goes with its editor.
            Click(d->AddNewRelationField);
            // No edit() call here: focusing the grid and making the type cell current is enough to
            // open the editor and drop its list down.
            d->RelationFieldGrid->setFocus();
            d->RelationFieldGrid->setCurrentIndex(model->index(0, 1));
            QComboBox* typeList = nullptr;
            // QTRY_VERIFY repeats the check while processing events, up to its timeout, so a popup
            // opened through queued events is still found.
            QTRY_VERIFY((typeList = d->RelationFieldGrid->findChild<QComboBox*>(QStringLiteral("TableFieldTypes")))
                        && typeList->view()->isVisible());
            // Leaving for the name column hides the list together with its editor.
            d->RelationFieldGrid->setCurrentIndex(model->index(0, 0));
            QTRY_VERIFY(!typeList->view()->isVisible());
        }();
        Click(d->RelAbort);
        return true;
    });
    QString name;
    // -1 is what NewTableAction returns when the dialog is cancelled; cancelled() checks the same
    // value.
    QCOMPARE(NewTableAction(name), -1);
    // Without this flag, a dialog that never showed would let the test pass without running any
    // checks.
    QVERIFY(seen);
}

void TestNewRelation::nameAndKeyName()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    s.login();
    ModalPilot pilot;
    pilot.on(QStringLiteral("FrmNewRelation"), [&](QWidget* w) {
        auto* d = static_cast<TFrmNewRelation*>(w);
        [&] {
            d->RelationNameEdit->setFocus();
            // Lowercase typing comes out uppercase: "orders" shows as ORDERS.
            QTest::keyClicks(d->RelationNameEdit, QStringLiteral("orders"));
            QCOMPARE(d->RelationNameEdit->text(), QStringLiteral("ORDERS"));
            // Leaving the name field fills the key name as PK_ plus the table name.
            d->RelationFieldGrid->setFocus();
            QCOMPARE(d->RelationPKConstraintEdit->text(), QStringLiteral("PK_ORDERS"));
            d->RelationPKConstraintEdit->setFocus();
            d->RelationPKConstraintEdit->selectAll();
            QTest::keyClicks(d->RelationPKConstraintEdit, QStringLiteral("my_key"));
            QCOMPARE(d->RelationPKConstraintEdit->text(), QStringLiteral("MY_KEY"));
            // Leaving the name field again overwrites the hand-typed MY_KEY with PK_ORDERS, so the
            // key name always follows the table name on that exit.
            d->RelationNameEdit->setFocus();
            d->RelationFieldGrid->setFocus();
            QCOMPARE(d->RelationPKConstraintEdit->text(), QStringLiteral("PK_ORDERS"));
            // Nothing above produced a message; only the emptied name below does.
            QVERIFY(prompts.messages.isEmpty());
            // An emptied name is told, and the focus still leaves.
            d->RelationNameEdit->setFocus();
            d->RelationNameEdit->selectAll();
            QTest::keyClick(d->RelationNameEdit, Qt::Key_Backspace);
            d->RelationFieldGrid->setFocus();
            // Compared word for word with the text the dialog sends to the prompts.
            QCOMPARE(prompts.messages, QStringList{QStringLiteral("Name is needet on a new Relation")});
            // The message does not hold focus back in the emptied field.
            QVERIFY(d->RelationFieldGrid->hasFocus());
        }();
        Click(d->RelAbort);
        return true;
    });
    QString name;
    QCOMPARE(NewTableAction(name), -1);
}

void TestNewRelation::keysRefused_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("name") << "RelationNameEdit";
    QTest::newRow("key name") << "RelationPKConstraintEdit";
    QTest::newRow("grid") << "RelationFieldGrid";
}

void TestNewRelation::keysRefused()
{
    QFETCH(QString, control);
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    s.login();
    ModalPilot pilot;
    pilot.on(QStringLiteral("FrmNewRelation"), [&](QWidget* w) {
        auto* d = static_cast<TFrmNewRelation*>(w);
        [&] {
            d->RelationNameEdit->setFocus();
            // A table name is typed first, because the grid takes no rows until there is one.
            QTest::keyClicks(d->RelationNameEdit, QStringLiteral("T"));
            QWidget* target = d->findChild<QWidget*>(control);
            if (control == QLatin1String("RelationFieldGrid")) {
                Click(d->AddNewRelationField);
                d->RelationFieldGrid->setCurrentIndex(d->RelationFieldGrid->model()->index(0, 0));
                d->RelationFieldGrid->setFocus();
                // Keys outside the name characters open no editor either.
                QTest::keyClicks(d->RelationFieldGrid, QStringLiteral("-."));
                QVERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()));
                // Inside the grid, '-', '.' and the space are dropped but case is kept, so the
                // stored NAME reads abcd_1.
                EditCell(d->RelationFieldGrid, 0, 0, QStringLiteral("a-b.c d_1"));
                QCOMPARE(VirtualDataDM->RelationFields->FieldByName(QStringLiteral("NAME"))->AsString(),
                         QStringLiteral("abcd_1"));
                // Returns from the inner lambda only, so the dialog still gets closed below.
                return;
            }
            auto* edit = qobject_cast<QLineEdit*>(target);
            edit->setFocus();
            edit->selectAll();
            // In both line edits the same input loses '-', '.' and the space and is raised to
            // upper case: ABCD_1.
            QTest::keyClicks(edit, QStringLiteral("a-b.c d_1"));
            QCOMPARE(edit->text(), QStringLiteral("ABCD_1"));
        }();
        Click(d->RelAbort);
        return true;
    });
    QString name;
    // The result is not compared here; the rows check only how keys are filtered.
    NewTableAction(name);
}

void TestNewRelation::messagesOfTheSubDialogs()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    s.login();
    ModalPilot pilot;
    pilot.on(QStringLiteral("FrmNewRelation"), [&](QWidget* w) {
        auto* d = static_cast<TFrmNewRelation*>(w);
        // The click slots are called directly, so they run even while their buttons are disabled.
        d->RelIndxClick();
        d->RelChkClick();
        d->CheckRelationFieldClick();
        // After this name, but with no field rows, the table-level sub-dialogs give a different
        // message; column Check is not tried again.
        QTest::keyClicks(d->RelationNameEdit, QStringLiteral("T"));
        d->RelIndxClick();
        d->RelChkClick();
        Click(d->RelAbort);
        return true;
    });
    QString name;
    QCOMPARE(NewTableAction(name), -1);
    // Five messages in call order: two before the name, the column check's, and two after the
    // name.
    QCOMPARE(prompts.messages,
             (QStringList{QStringLiteral("No Relation"), QStringLiteral("No Relation"),
                          QStringLiteral("Could not create a Check Constraing with out a Field"),
                          QStringLiteral("No Relation Fields"), QStringLiteral("No Relation Fields")}));
}

void TestNewRelation::cancelled()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    s.login();
    ModalPilot pilot;
    pilot.on(QStringLiteral("FrmNewRelation"), [&](QWidget* w) {
        auto* d = static_cast<TFrmNewRelation*>(w);
        QTest::keyClicks(d->RelationNameEdit, QStringLiteral("NOTHING"));
        AddColumn(d, Column(QStringLiteral("ID"), QStringLiteral("INTEGER")));
        Click(d->RelAbort);
        return true;
    });
    QString name;
    QCOMPARE(NewTableAction(name), -1);
    // A cancelled dialog leaves no change row and creates no table in the target.
    QCOMPARE(IbMasterDM->ModellChangen->RecordCount(), 0);
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'NOTHING'")),
             0);
    // The working copy is discarded.
    QVERIFY(!VirtualDataDM->RelationProps->Active());
    QVERIFY(!VirtualDataDM->RelationFields->Active());
}

void TestNewRelation::typedToRecorded_data()
{
    // Both rows are held to the same results below, so cancelling the SQL editor still ends with
    // the table created from the reviewed script.
    QTest::addColumn<bool>("editorConfirmed");
    QTest::newRow("editor OK") << true;
    QTest::newRow("editor Cancel keeps the script") << false;
}

void TestNewRelation::typedToRecorded()
{
    QFETCH(bool, editorConfirmed);
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    s.login();
    // The catalogue extract taken before the dialog opens is what the extract after undo must
    // match.
    const QString before = IsqlExtractExact(s.targetPath);
    QStringList reviewed;
    ModalPilot pilot;
    bool filled = false;
    pilot.on(QStringLiteral("FrmNewRelation"), [&](QWidget* w) {
        auto* d = static_cast<TFrmNewRelation*>(w);
        // The dialog only comes back if running the script failed. Cancelling then ends
        // NewTableAction instead of typing the design a second time.
        if (filled) { // shown again: the run failed
            Click(d->RelAbort);
            return true;
        }
        filled = true;
        d->RelationNameEdit->setFocus();
        QTest::keyClicks(d->RelationNameEdit, QStringLiteral("orders"));
        // ID is marked primary, CUSTNO mandatory; NOTE gets length 40 and PRICE length 9 with
        // precision 2.
        AddColumn(d, Column(QStringLiteral("ID"), QStringLiteral("INTEGER"), {}, {}, true));
        AddColumn(d, Column(QStringLiteral("CUSTNO"), QStringLiteral("INTEGER"), {}, {}, false, true));
        AddColumn(d, Column(QStringLiteral("NOTE"), QStringLiteral("VARCHAR"), QStringLiteral("40")));
        AddColumn(d, Column(QStringLiteral("PRICE"), QStringLiteral("DECIMAL"), QStringLiteral("9"), QStringLiteral("2")));
        AddColumn(d, Column(QStringLiteral("WHO"), QStringLiteral("CHAR")));
        // The last column is defined on a domain, with a default.
        d->FieldDomainLookUpCombo->setCurrentIndex(d->FieldDomainLookUpCombo->findText(QStringLiteral("D_NAME")));
        // QComboBox emits activated only on user interaction, so the signal is invoked by hand
        // after setCurrentIndex. It applies D_NAME to the current row, WHO, whose CHAR type then
        // gives way to the domain in the script.
        QMetaObject::invokeMethod(d->FieldDomainLookUpCombo, "activated", Q_ARG(int, d->FieldDomainLookUpCombo->currentIndex()));
        d->DBEdit1->setFocus();
        QTest::keyClicks(d->DBEdit1, QStringLiteral("'nobody'"));
        // A screenshot is taken only when the variable names a folder, and only in the OK row. Row
        // 4 is WHO, and processEvents lets the selection repaint before the grab.
        const QString folder = qEnvironmentVariable("RELVANE_SCREENSHOTS");
        if (!folder.isEmpty() && editorConfirmed) {
            d->RelationFieldGrid->setCurrentIndex(d->RelationFieldGrid->model()->index(4, 0));
            QCoreApplication::processEvents();
            d->grab().save(QDir(folder).filePath(QStringLiteral("table-dialog.png")));
        }
        // Returning false leaves the handler in place, so a second showing reaches the check for
        // filled above.
        Click(d->RelOk);
        return false;
    });
    pilot.on(QStringLiteral("SqlEditFrm"), [&](QWidget* w) {
        auto* editor = static_cast<TSqlEditFrm*>(w);
        // The editor's lines are taken before either button is pressed, so both rows see the same
        // script.
        reviewed = editor->Lines();
        Click(editorConfirmed ? editor->BitBtn1 : editor->BitBtn2);
        return true;
    });
    QString name;
    const int created = NewTableAction(name);
    // On failure the collected messages are printed, one per line.
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
    QCOMPARE(created, 0);
    QCOMPARE(name, QStringLiteral("ORDERS"));
    // The create sits between SET TERM lines. ID and CUSTNO both become not null, one from P and
    // one from M. The primary key comes out as the named constraint PK_ORDERS taken from the key
    // name field.
    const QStringList expected{QStringLiteral("SET TERM #;"),
                               QString(),
                               QStringLiteral("CREATE TABLE ORDERS ( "),
                               QStringLiteral("       ID INTEGER not null ,"),
                               QStringLiteral("       CUSTNO INTEGER not null ,"),
                               QStringLiteral("       NOTE VARCHAR (40)  ,"),
                               QStringLiteral("       PRICE DECIMAL (9,2)  ,"),
                               QStringLiteral("       WHO D_NAME  DEFAULT 'nobody'  ,"),
                               QStringLiteral("constraint PK_ORDERS primary key (ID)"),
                               QStringLiteral(");"),
                               QString(),
                               QStringLiteral("#"),
                               QStringLiteral("SET TERM ;#"),
                               QString(),
                               QString()};
    QCOMPARE(reviewed, expected);

    const Recorded row = LastRow();
    QCOMPARE(row.action, 40);
    QCOMPARE(row.table, QStringLiteral("ORDERS"));
    QCOMPARE(row.field, QString());
    QCOMPARE(row.oldSql, QString());
    // The stored script is the 15 reviewed lines, each ending in CRLF: the join gives 14
    // separators and one more is appended.
    QCOMPARE(row.newSql, expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // The undo statement for a created table drops it by name.
    QCOMPARE(row.undo, QStringLiteral("DROP TABLE ORDERS"));
    // Five typed fields give five rows in rdb$relation_fields.
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name = 'ORDERS'")),
             5);

    // The cursor is set back on the last change row, the ORDERS creation, before UndoCurrent. The
    // extract must then be exactly what it was before.
    IbMasterDM->ModellChangen->Last();
    QCOMPARE(IbMasterDM->Undo(UndoCurrent), 0);
    QCOMPARE(IsqlExtractExact(s.targetPath), before);
}

void TestNewRelation::failedCreateKeepsDesign()
{
    // CUSTOMER exists: Firebird refuses, the user reads why and finds the design as
    // he left it; he corrects the name and the table is created.
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    s.login();
    // Counts showings of the table dialog, so each pass can act on the state the earlier one left
    // behind.
    int shown = 0;
    ModalPilot pilot;
    pilot.on(QStringLiteral("FrmNewRelation"), [&](QWidget* w) {
        auto* d = static_cast<TFrmNewRelation*>(w);
        ++shown;
        if (shown == 1) {
            QTest::keyClicks(d->RelationNameEdit, QStringLiteral("CUSTOMER"));
            AddColumn(d, Column(QStringLiteral("ID"), QStringLiteral("INTEGER"), {}, {}, true));
            Click(d->RelOk);
            return false; // it comes back
        }
        if (shown == 2) {
            [&] {
                // After the refusal, the dialog comes back with the name and the single field row
                // still there, and with its buttons enabled.
                QCOMPARE(d->RelationNameEdit->text(), QStringLiteral("CUSTOMER"));
                QCOMPARE(d->RelationFieldGrid->model()->rowCount(), 1);
                QVERIFY(d->AddNewRelationField->isEnabled());
                QVERIFY(d->RelIndx->isEnabled());
            }();
            d->RelationNameEdit->setFocus();
            d->RelationNameEdit->selectAll();
            QTest::keyClicks(d->RelationNameEdit, QStringLiteral("CLIENT"));
            Click(d->RelOk);
        }
        return true;
    });
    pilot.on(QStringLiteral("SqlEditFrm"), [&](QWidget* w) {
        Click(static_cast<TSqlEditFrm*>(w)->BitBtn1);
        // The SQL editor is confirmed on both passes: once for the refused CUSTOMER script and
        // once for CLIENT.
        return false; // shown twice
    });
    QString name;
    QCOMPARE(NewTableAction(name), 0);
    QCOMPARE(name, QStringLiteral("CLIENT"));
    // Only one message appears, the server's refusal, and it names CUSTOMER.
    QCOMPARE(prompts.messages.size(), 1);
    QVERIFY2(prompts.messages.first().contains(QStringLiteral("CUSTOMER")), qPrintable(prompts.messages.first()));
    // The failed attempt records no change row; the single row belongs to CLIENT.
    QCOMPARE(IbMasterDM->ModellChangen->RecordCount(), 1);
    QCOMPARE(LastRow().table, QStringLiteral("CLIENT"));
}

// The dialog's three sub-dialogs: a column check (a cancelled first press leaves no
// check), the table's indexes and its table check all reach the created table, and
// undo takes the whole table back.
void TestNewRelation::subDialogs()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    s.login();
    const QString before = IsqlExtractExact(s.targetPath);
    ModalPilot pilot;
    // Counts showings of the column check dialog. The first and third are cancelled, and only the
    // second enters bounds.
    int checkPresses = 0;
    QStringList checksAfterCancel;
    pilot.on(QStringLiteral("FrmNewRelation"), [&](QWidget* w) {
        auto* d = static_cast<TFrmNewRelation*>(w);
        d->RelationNameEdit->setFocus();
        QTest::keyClicks(d->RelationNameEdit, QStringLiteral("parts"));
        AddColumn(d, Column(QStringLiteral("ID"), QStringLiteral("INTEGER"), {}, {}, true));
        AddColumn(d, Column(QStringLiteral("LOW"), QStringLiteral("INTEGER")));
        AddColumn(d, Column(QStringLiteral("HIGH"), QStringLiteral("INTEGER")));
        AddColumn(d, Column(QStringLiteral("QTY"), QStringLiteral("INTEGER")));
        Click(d->CheckRelationField); // cancelled
        // Read straight after the cancelled first press, to prove that cancelling stored no column
        // check.
        data::TDataSet* checks = VirtualDataDM->CheckPropsStandard;
        for (checks->First(); !checks->Eof(); checks->Next())
            checksAfterCancel << checks->FieldByName(QStringLiteral("FIELDNAME"))->AsString();
        Click(d->CheckRelationField); // 1 to 9
        Click(d->CheckRelationField); // shown again and cancelled: the check stays
        Click(d->RelIndx);
        Click(d->RelChk);
        Click(d->RelOk);
        return true;
    });
    QString checkTitle;
    QStringList boundsShownAgain;
    pilot.on(QStringLiteral("FrmCheckProperty"), [&](QWidget* c) {
        // Press 1 records the title, press 3 records the bounds shown again; both cancel. Press 2
        // falls through and enters 1 to 9.
        if (++checkPresses != 2) {
            if (checkPresses == 1)
                checkTitle = c->windowTitle();
            else
                boundsShownAgain << child<QLineEdit>(c, "MinConstraintEdit")->text()
                                 << child<QLineEdit>(c, "MaxConstraintEdit")->text();
            QTest::mouseClick(child<QPushButton>(c, "AbortBtn"), Qt::LeftButton);
            return true;
        }
        QTest::keyClicks(child<QLineEdit>(c, "MinConstraintEdit"), QStringLiteral("1"));
        QTest::keyClicks(child<QLineEdit>(c, "MaxConstraintEdit"), QStringLiteral("9"));
        QTest::mouseClick(child<QPushButton>(c, "OkBtn"), Qt::LeftButton);
        return true;
    });
    // Adds the index IX_PARTS_QTY over the QTY column before confirming.
    pilot.on(QStringLiteral("FrmIndexProp"), [&](QWidget* d) {
        auto* indexes = Find<widgets::DBGrid>(d, "IndexNameGrid");
        Click(d, "AddIdxBtn");
        TypeCell(indexes, 0, 0, QStringLiteral("IX_PARTS_QTY"));
        Click(d, "AddIndexColumnBtn");
        Pick(OpenCell<QComboBox>(Find<widgets::DBGrid>(d, "IndexColumnNameGrid"), 0, 0), QStringLiteral("QTY"));
        indexes->setCurrentIndex(indexes->model()->index(0, 0));
        Click(d, "OkBtn");
        return true;
    });
    // The table check CK_PARTS_RANGE requires LOW <= HIGH.
    pilot.on(QStringLiteral("FrmTRCheck"), [&](QWidget* d) {
        Type(d, "CheckNameEdit", QStringLiteral("CK_PARTS_RANGE"));
        Type(d, "CheckMemo", QStringLiteral("LOW <= HIGH"));
        Click(d, "BitBtn1");
        return true;
    });
    pilot.on(QStringLiteral("SqlEditFrm"), [&](QWidget* w) {
        Click(static_cast<TSqlEditFrm*>(w)->BitBtn1);
        return true;
    });
    QString name;
    QCOMPARE(NewTableAction(name), 0);
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
    // Three presses reached the check dialog, the first of them cancelled before anything was
    // stored.
    QCOMPARE(checkPresses, 3);
    // The title names QTY, the last field added and so the current row when Check was pressed.
    QCOMPARE(checkTitle, QStringLiteral("Field Check for Field : QTY"));
    // The third showing shows the bounds 1 and 9 again, and its cancel leaves the stored check in
    // place.
    QCOMPARE(boundsShownAgain, (QStringList{QStringLiteral("1"), QStringLiteral("9")}));
    QVERIFY2(checksAfterCancel.isEmpty(), qPrintable(checksAfterCancel.join(QLatin1Char(' '))));
    QCOMPARE(name, QStringLiteral("PARTS"));
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from rdb$indices where rdb$index_name = 'IX_PARTS_QTY'")),
             1);
    // Two CHECK constraints: the column check on QTY and the table check.
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from rdb$relation_constraints where rdb$relation_name "
                                                  "= 'PARTS' and rdb$constraint_type = 'CHECK'")),
             2);
    // The checks hold.
    auto refused = [&](const QString& sql) {
        // Any std::exception from running the statement counts as a refusal.
        try {
            RunSql(*EmbeddedConnection(s.targetPath), sql);
            return false;
        } catch (const std::exception&) {
            return true;
        }
    };
    // QTY 10 is outside 1 to 9, and the next insert has LOW 3 above HIGH 2. Only the third insert,
    // which meets both checks, may succeed; it reuses ID 1 because the first two were refused.
    QVERIFY(refused(QStringLiteral("INSERT INTO PARTS (ID, LOW, HIGH, QTY) VALUES (1, 1, 2, 10)")));
    QVERIFY(refused(QStringLiteral("INSERT INTO PARTS (ID, LOW, HIGH, QTY) VALUES (1, 3, 2, 5)")));
    QVERIFY(!refused(QStringLiteral("INSERT INTO PARTS (ID, LOW, HIGH, QTY) VALUES (1, 1, 2, 5)")));
    // The accepted row is removed before undo drops the table.
    RunSql(*EmbeddedConnection(s.targetPath), QStringLiteral("DELETE FROM PARTS"));

    // Undoing the one creation row removes the table together with its index and checks, which the
    // extract comparison proves.
    IbMasterDM->ModellChangen->Last();
    QCOMPARE(IbMasterDM->Undo(UndoCurrent), 0);
    QCOMPARE(IsqlExtractExact(s.targetPath), before);
}

int main(int argc, char** argv)
{
    // The application object must exist before any widget is made; qExec then runs the private
    // slots in declaration order.
    ui::Application app(argc, argv);
    TestNewRelation test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_newrelation.moc"
