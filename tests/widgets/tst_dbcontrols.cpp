// Data-aware controls on one dataset: a grid, an edit, a check box and a
// navigator over a real Firebird table and over in-memory tables.
#include "TestSupport.h"
#include "platform/data/DataSource.h"
#include "platform/data/MemTable.h"
#include "platform/data/SqlQuery.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/FbTransaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/ButtonEdit.h"
#include "platform/widgets/DBCheckBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBLookupCombo.h"
#include "platform/widgets/DBMemo.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DBRadioGroup.h"
#include "platform/widgets/IncrementalSearchEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace testsupport;
using data::DataSetState;
using data::FieldType;
using widgets::DBNavigator;
using widgets::GridColumn;
using NavButton = widgets::DBNavigator::Button;

namespace {

// Three rows, with the generator set to 3 so the first key it hands out is 4. That is the key the
// insert step in sqlTableEditedThroughControls expects. The commit between the DDL and the inserts
// lets the inserts use the new table. Row 3 has AKTIV 0, so the check box is clear when that row
// is chosen.
const QString kSchema = QStringLiteral(
    "create table MODELL (\n"
    "  MODELLID integer not null primary key,\n"
    "  NAME varchar(31) not null,\n"
    "  AKTIV smallint,\n"
    "  SPRACHE smallint);\n"
    "create generator GEN_MODELL;\n"
    "set generator GEN_MODELL to 3;\n"
    "commit;\n"
    "insert into MODELL values (1, 'Kunden', 1, 0);\n"
    "insert into MODELL values (2, 'Artikel', 1, 1);\n"
    "insert into MODELL values (3, 'Lager', 0, 2);\n");

// Maps the codes 0 to 2 held in SPRACHE and LANG to texts for MappedCombo columns. Its first text
// differs from the first title in LanguageTable, so a test can tell a mapped column from a lookup
// column on the same code.
const QList<widgets::MappedItem> kLanguages = {
    {0, QStringLiteral("Delphi")}, {1, QStringLiteral("C++")}, {2, QStringLiteral("Java")}};

// What the database holds, read through a connection of its own.
QStringList committedRows(const QString& path)
{
    // Uses a connection and transaction of its own, so it sees only what the controls' transaction
    // has already committed. A NULL AKTIV prints as empty text, which gives rows such as "4
    // Lieferanten " with a trailing blank.
    auto c = EmbeddedConnection(path);
    c->connect();
    fb::Transaction tr(c.get());
    fb::Statement st(c.get(), &tr);
    st.prepare(QStringLiteral("select MODELLID, NAME, AKTIV from MODELL order by MODELLID"));
    st.execute();
    QStringList rows;
    while (st.fetch())
        rows << QStringLiteral("%1 %2 %3").arg(st.value(0).toString(), st.value(1).toString(), st.value(2).toString());
    // The cursor is closed before the commit that ends the read transaction.
    st.closeCursor();
    tr.commit();
    return rows;
}

// Sets fields by position, so values must follow the order the fields were added in. A shorter
// list leaves the remaining fields untouched, as LanguageTable does with its two values.
void addRow(data::TDataSet& t, const QVariantList& values)
{
    t.Append();
    for (int i = 0; i < values.size(); ++i)
        t.Fields(i)->setAsVariant(values[i]);
    t.Post();
}

// An in-memory table of people, opened and filled.
std::unique_ptr<data::TMemTable> people()
{
    // NAME is limited to 20 characters and FLAG to one, holding "T" or "F". LANG holds the codes
    // of kLanguages. "berta" is lower case so that searches can show they ignore case, and the
    // last two rows have a NULL NOTE.
    auto t = std::make_unique<data::TMemTable>(QStringLiteral("PEOPLE"));
    t->addField(QStringLiteral("ID"), FieldType::Integer);
    t->addField(QStringLiteral("NAME"), FieldType::String, 20);
    t->addField(QStringLiteral("FLAG"), FieldType::String, 1);
    t->addField(QStringLiteral("LANG"), FieldType::Integer);
    t->addField(QStringLiteral("NOTE"), FieldType::Memo);
    t->Open();
    addRow(*t, {1, QStringLiteral("Anna"), QStringLiteral("T"), 0, QStringLiteral("first")});
    addRow(*t, {2, QStringLiteral("Bernd"), QStringLiteral("F"), 1, QStringLiteral("Prefers C++")});
    addRow(*t, {3, QStringLiteral("berta"), QStringLiteral("T"), 2, QVariant()});
    addRow(*t, {4, QStringLiteral("Carl"), QStringLiteral("F"), 1, QVariant()});
    // Every test starts on the first row, RecNo 0 ("Anna"), because of this call after the
    // appends.
    t->First();
    return t;
}

// The languages the LANG column of the people looks up: the first `count` of three.
struct LanguageTable : data::TMemTable {
    // The codes run from 0 to count - 1 and index titles, so count must stay between 0 and 3.
    // clearableLookupCombo passes 2 so that it can add code 2 later.
    explicit LanguageTable(int count) : data::TMemTable(QStringLiteral("LANGS"))
    {
        addField(QStringLiteral("CODE"), FieldType::Integer);
        addField(QStringLiteral("TITLE"), FieldType::String, 20);
        Open();
        const QStringList titles{QStringLiteral("Object Pascal"), QStringLiteral("C++"), QStringLiteral("Java")};
        for (int code = 0; code < count; ++code)
            addRow(*this, {code, titles[code]});
    }
};

// The people and their languages, each with its data source.
struct PeopleAndLanguages {
    // Members are built in declaration order. The tables therefore exist before the data sources
    // take their addresses, and the sources are destroyed before the tables.
    explicit PeopleAndLanguages(int languageCount = 3) : languages(languageCount) {}
    std::unique_ptr<data::TMemTable> t = people();
    LanguageTable languages;
    data::TDataSource source{t.get()};
    data::TDataSource langSource{&languages};
};

QString currentName(data::TDataSet& t) { return t.FieldByName(QStringLiteral("NAME"))->AsString(); }

QToolButton* navButton(DBNavigator& nav, NavButton b) { return nav.button(b); }

// Walks the buttons in enum order and drops the first two characters of each name. An expected
// list therefore has to name the plain buttons in that same order.
QStringList enabledButtons(DBNavigator& nav)
{
    QStringList out;
    for (int i = 0; i < DBNavigator::ButtonCount; ++i)
        if (nav.button(static_cast<NavButton>(i))->isEnabled())
            out << DBNavigator::buttonName(static_cast<NavButton>(i)).mid(2);
    return out;
}

// QTest clicks at the widget's centre when no position is given.
void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// A check box takes clicks on its box and label only, not on the stretch beside them.
void click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// Like QTest::keyClicks, also for characters beyond ASCII (a keyboard with umlauts).
void type(QWidget* w, const QString& text)
{
    // ASCII characters go through QTest::keyClick. Any other character is sent as a press and
    // release with Key_unknown that carry only the text, which is what a line edit reads.
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

void clickCell(widgets::DBGrid& grid, int row, int column)
{
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the grid
    // frame.
    const QRect cell = grid.visualRect(grid.model()->index(row, column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
}

// Opens the cell's editor as a user would and returns it (it takes the focus).
template <typename Editor>
Editor* openEditor(widgets::DBGrid& grid, int row, int column)
{
    // Setting the current index first moves the dataset to that row before the editor opens. The
    // result is null when the focused widget is not an Editor, and callers check for that with
    // QVERIFY.
    const QModelIndex cell = grid.model()->index(row, column);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    return qobject_cast<Editor*>(QApplication::focusWidget());
}

// A form with the four controls every test binds the same way.
struct Form {
    // The window owns all five widgets through their parent, and it is destroyed together with the
    // Form.
    QWidget window;
    widgets::DBGrid* grid = new widgets::DBGrid(&window);
    widgets::DBEdit* edit = new widgets::DBEdit(&window);
    widgets::DBCheckBox* check = new widgets::DBCheckBox(QStringLiteral("Active"), &window);
    DBNavigator* nav = new DBNavigator(&window);
    QLineEdit* elsewhere = new QLineEdit(&window); // somewhere for the focus to go

    Form()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(nav);
        layout->addWidget(grid);
        layout->addWidget(edit);
        layout->addWidget(check);
        layout->addWidget(elsewhere);
        window.resize(520, 360);
        // Showing and activating the window lets focus changes and key events reach the controls.
        // Tests that rely on them also wait for the window to become active.
        window.show();
        window.activateWindow();
    }
};

} // namespace

// QTest runs the private slots in declaration order. Each slot ending in _data supplies the rows
// for the slot of the same name that follows it.
class TestDbControls : public QObject {
    Q_OBJECT
private slots:
    void sqlTableEditedThroughControls();
    void datasetMovesGridAndControls();
    void navigatorButtons_data();
    void navigatorButtons();
    void gridCellEditors();
    void keyFilters_data();
    void keyFilters();
    void gridNameColumns();
    void clearableLookupCombo();
    void incrementalSearch_data();
    void incrementalSearch();
    void valueControlsStoreTheirValues();
    void closedDatasetEmptiesAndDisablesControls();
    void refusedValuesReachTheApplication();
    void screenshot();
};

void TestDbControls::sqlTableEditedThroughControls()
{
    // ScriptedPrompts records the messages and questions the application would show, and answers
    // confirmations from confirmAnswers. Tests check messages.isEmpty() to prove no error went
    // unnoticed.
    ui::ScriptedPrompts prompts;
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("modell.fdb"));
    CreateDatabase(path, kSchema);
    auto connection = EmbeddedConnection(path);
    connection->connect();
    fb::Transaction tr(connection.get());
    // Auto-commit makes every post reach the database, which is why committedRows sees the changes
    // at once.
    tr.setAutoCommit(true);
    data::TSqlQuery query(connection.get(), &tr, QStringLiteral("QMODELL"));
    query.setSQL({QStringLiteral("select MODELLID, NAME, AKTIV, SPRACHE from MODELL order by MODELLID")});
    // The key link ties updates and deletes to MODELLID. The generator link fills MODELLID from
    // GEN_MODELL on insert, which yields 4 here.
    query.setKeyLinks({QStringLiteral("MODELLID")});
    query.setGeneratorLink(QStringLiteral("MODELLID=GEN_MODELL"));
    data::TDataSource source(&query);

    Form form;
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.grid->setColumns({GridColumn::Text(QStringLiteral("MODELLID"), QStringLiteral("Id"), 5, true),
                           GridColumn::Text(QStringLiteral("NAME"), QStringLiteral("Name"), 20),
                           GridColumn::CheckBox(QStringLiteral("AKTIV"), QStringLiteral("Active"), 1, 0),
                           GridColumn::MappedCombo(QStringLiteral("SPRACHE"), QStringLiteral("Language"), kLanguages)});
    form.grid->setDataSource(&source);
    form.edit->setDataSource(&source);
    form.edit->setDataField(QStringLiteral("NAME"));
    form.check->setDataSource(&source);
    form.check->setDataField(QStringLiteral("AKTIV"));
    // AKTIV is a smallint, so the check box maps checked and unchecked to 1 and 0 rather than to
    // booleans.
    form.check->setValueChecked(1);
    form.check->setValueUnchecked(0);
    form.nav->setDataSource(&source);
    query.Open();

    auto* model = form.grid->model();
    QCOMPARE(model->rowCount(), 3);
    // SPRACHE 2 in row 3 shows as the third text of kLanguages.
    QCOMPARE(model->index(2, 3).data().toString(), QStringLiteral("Java")); // a code shown by its name
    QCOMPARE(form.grid->currentIndex().row(), 0);
    QCOMPARE(form.edit->text(), QStringLiteral("Kunden"));

    // Choosing a row in the grid moves the dataset and the controls.
    clickCell(*form.grid, 2, 1);
    // RecNo counts from 0, so grid row 2 ("Lager") is RecNo 2.
    QCOMPARE(query.RecNo(), 2);
    QCOMPARE(form.edit->text(), QStringLiteral("Lager"));
    QVERIFY(!form.check->isChecked());

    // Typing edits the row; the grid shows it while the dataset is in edit state.
    form.edit->setFocus();
    form.edit->selectAll();
    QTest::keyClicks(form.edit, QStringLiteral("Rechnungen"));
    QCOMPARE(query.State(), DataSetState::Edit);
    QCOMPARE(currentName(query), QStringLiteral("Rechnungen"));
    QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("Rechnungen"));
    // The vertical header marks the current row with "I" in edit state, "*" in insert state and
    // "▶" in browse state, as checked later.
    QCOMPARE(model->headerData(2, Qt::Vertical).toString(), QStringLiteral("I"));
    // AKTIV was 0 for this row, so the click sets it to the checked value 1.
    click(form.check);
    QCOMPARE(query.FieldByName(QStringLiteral("AKTIV"))->AsInteger(), 1);
    QCOMPARE(model->index(2, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(navButton(*form.nav, NavButton::Post)->isEnabled());
    click(navButton(*form.nav, NavButton::Post));
    QCOMPARE(query.State(), DataSetState::Browse);
    QCOMPARE(committedRows(path),
             (QStringList{QStringLiteral("1 Kunden 1"), QStringLiteral("2 Artikel 1"), QStringLiteral("3 Rechnungen 1")}));

    // Insert: a new last row in the grid, empty controls, a key from the generator.
    click(navButton(*form.nav, NavButton::Insert));
    QCOMPARE(query.State(), DataSetState::Insert);
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(form.grid->currentIndex().row(), 3);
    QCOMPARE(model->headerData(3, Qt::Vertical).toString(), QStringLiteral("*"));
    QCOMPARE(form.edit->text(), QString());
    QCOMPARE(model->index(3, 0).data().toString(), QStringLiteral("4"));
    form.edit->setFocus();
    QTest::keyClicks(form.edit, QStringLiteral("Lieferanten"));
    // Leaving the control writes; the post button takes no focus and still sees the text.
    form.elsewhere->setFocus();
    click(navButton(*form.nav, NavButton::Post));
    QCOMPARE(query.State(), DataSetState::Browse);
    QCOMPARE(committedRows(path).last(), QStringLiteral("4 Lieferanten ")); // AKTIV left empty

    // Cancel brings back what the row had, in the edit and in the grid.
    clickCell(*form.grid, 0, 1);
    QCOMPARE(form.edit->text(), QStringLiteral("Kunden"));
    form.edit->setFocus();
    form.edit->selectAll();
    QTest::keyClicks(form.edit, QStringLiteral("Weg"));
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Weg"));
    click(navButton(*form.nav, NavButton::Cancel));
    QCOMPARE(query.State(), DataSetState::Browse);
    QCOMPARE(form.edit->text(), QStringLiteral("Kunden"));
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Kunden"));

    // A row the database refuses (NAME is NOT NULL): the error reaches the
    // application's handler and the row stays open for correction.
    click(navButton(*form.nav, NavButton::Insert));
    click(navButton(*form.nav, NavButton::Post));
    QCOMPARE(prompts.messages.size(), 1);
    QVERIFY2(prompts.messages.first().contains(QStringLiteral("NAME")), qPrintable(prompts.messages.first()));
    QCOMPARE(query.State(), DataSetState::Insert);
    click(navButton(*form.nav, NavButton::Cancel));
    // Cancel drops the unsaved row, so the count returns to the four stored rows.
    QCOMPARE(model->rowCount(), 4);
    // The same through the grid: leaving a changed new row posts it; when that
    // fails the grid goes back to the row once the error was shown.
    click(navButton(*form.nav, NavButton::Insert));
    // Clicking the check box changes the new row. Clicking another row then tries to post it, and
    // the post fails with a second message.
    click(form.check);
    clickCell(*form.grid, 0, 1);
    QCOMPARE(prompts.messages.size(), 2);
    // The grid's return to the failed row is only checked after pending events have run.
    QCoreApplication::processEvents();
    QCOMPARE(query.State(), DataSetState::Insert);
    // Row 4 is the unsaved fifth row after the four stored ones.
    QCOMPARE(form.grid->currentIndex().row(), 4);
    click(navButton(*form.nav, NavButton::Cancel));
    QCOMPARE(model->rowCount(), 4);
    prompts.messages.clear();

    // Delete asks first.
    prompts.confirmAnswers = {true};
    clickCell(*form.grid, 1, 1);
    click(navButton(*form.nav, NavButton::Delete));
    QCOMPARE(prompts.questions, QStringList{QStringLiteral("Delete record?")});
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(committedRows(path),
             (QStringList{QStringLiteral("1 Kunden 1"), QStringLiteral("3 Rechnungen 1"), QStringLiteral("4 Lieferanten ")}));
    QVERIFY(prompts.messages.isEmpty());
}

// Moves the in-memory dataset by code and checks that the grid's current row, its "▶" marker, the
// edit and the check box all follow each move.
void TestDbControls::datasetMovesGridAndControls()
{
    ui::ScriptedPrompts prompts;
    auto t = people();
    data::TDataSource source(t.get());
    Form form;
    form.grid->setDataSource(&source);
    form.edit->setDataSource(&source);
    form.edit->setDataField(QStringLiteral("NAME"));
    form.check->setDataSource(&source);
    form.check->setDataField(QStringLiteral("FLAG"));
    form.check->setValueChecked(QStringLiteral("T"));
    form.check->setValueUnchecked(QStringLiteral("F"));
    form.nav->setDataSource(&source);

    // Table: how the dataset moves -> where grid and controls must be.
    const struct {
        // Each step gives the move, the expected zero-based grid row, the NAME shown and whether
        // FLAG is "T".
        std::function<void()> move;
        int row;
        const char* name;
        bool checked;
    } steps[] = {
        {[&] { t->Next(); }, 1, "Bernd", false},
        {[&] { t->Last(); }, 3, "Carl", false},
        {[&] { t->Prior(); }, 2, "berta", true},
        {[&] { t->Locate(QStringLiteral("ID"), 1); }, 0, "Anna", true},
        {[&] { t->setRecNo(3); }, 3, "Carl", false},
        {[&] { t->First(); }, 0, "Anna", true},
    };
    for (const auto& step : steps) {
        // Steps build on each other. For example, Last goes to row 3 ("Carl", F), and the Prior
        // after it lands on row 2 ("berta", T).
        step.move();
        QCOMPARE(form.grid->currentIndex().row(), step.row);
        QCOMPARE(form.grid->model()->headerData(step.row, Qt::Vertical).toString(), QStringLiteral("▶"));
        QCOMPARE(form.edit->text(), QString::fromUtf8(step.name));
        QCOMPARE(form.check->isChecked(), step.checked);
    }
    // The grid's keyboard moves the dataset.
    form.grid->setFocus();
    QTest::keyClick(form.grid, Qt::Key_Down);
    QTest::keyClick(form.grid, Qt::Key_Down);
    QCOMPARE(t->RecNo(), 2);
    QCOMPARE(form.edit->text(), QStringLiteral("berta"));
    QVERIFY(prompts.messages.isEmpty());
}

void TestDbControls::navigatorButtons_data()
{
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("enabled");

    // States are passed as ints because the data table stores plain int columns. The test casts
    // them back when comparing.
    const int browse = int(DataSetState::Browse);
    const int insert = int(DataSetState::Insert);
    const int edit = int(DataSetState::Edit);
    // On the first row First and Prior are disabled. On the last row Next and Last are disabled.
    // Post and Cancel are enabled only while a row is being edited or inserted.
    QTest::newRow("next from first") << 0 << int(NavButton::Next) << 1 << browse
                                     << "First Prior Next Last Insert Delete Edit Refresh";
    QTest::newRow("last") << 1 << int(NavButton::Last) << 3 << browse << "First Prior Insert Delete Edit Refresh";
    QTest::newRow("prior") << 3 << int(NavButton::Prior) << 2 << browse
                           << "First Prior Next Last Insert Delete Edit Refresh";
    QTest::newRow("first") << 2 << int(NavButton::First) << 0 << browse << "Next Last Insert Delete Edit Refresh";
    // Insert from row 1 appends the new row at index 4, so Next and Last are disabled. Edit and
    // Refresh are also off while the row is unsaved.
    QTest::newRow("insert") << 1 << int(NavButton::Insert) << 4 << insert << "First Prior Insert Delete Post Cancel";
    QTest::newRow("edit") << 1 << int(NavButton::Edit) << 1 << edit
                          << "First Prior Next Last Insert Delete Post Cancel";
}

void TestDbControls::navigatorButtons()
{
    QFETCH(int, startRow);
    QFETCH(int, button);
    QFETCH(int, row);
    QFETCH(int, state);
    QFETCH(QString, enabled);
    ui::ScriptedPrompts prompts;
    auto t = people();
    data::TDataSource source(t.get());
    Form form;
    form.grid->setDataSource(&source);
    form.nav->setDataSource(&source);
    // The start row is set through the dataset before the click, so the grid and the navigator
    // begin from that row.
    t->setRecNo(startRow);
    click(navButton(*form.nav, static_cast<NavButton>(button)));
    QCOMPARE(int(t->State()), state);
    QCOMPARE(form.grid->currentIndex().row(), row);
    // The joined names must match the data column exactly, including the enum order of the
    // buttons.
    QCOMPARE(enabledButtons(*form.nav).join(QLatin1Char(' ')), enabled);
    QVERIFY(prompts.messages.isEmpty());
}

void TestDbControls::gridCellEditors()
{
    ui::ScriptedPrompts prompts;
    PeopleAndLanguages f;
    // Binds references to the fixture's members so the test reads as if they were locals.
    auto& [t, languages, source, langSource] = f;
    Form form;
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.grid->setColumns({GridColumn::Text(QStringLiteral("NAME"), QStringLiteral("Name")),
                           GridColumn::CheckBox(QStringLiteral("FLAG"), QStringLiteral("Flag"), QStringLiteral("T"),
                                                QStringLiteral("F")),
                           GridColumn::MappedCombo(QStringLiteral("LANG"), QStringLiteral("Language"), kLanguages),
                           GridColumn::LookupCombo(QStringLiteral("LANG"), QStringLiteral("Lookup"), &langSource,
                                                   QStringLiteral("TITLE"), QStringLiteral("CODE"))});
    form.grid->setDataSource(&source);
    auto* model = form.grid->model();
    // Column 2 maps code 0 through kLanguages, while column 3 looks up TITLE in the language table
    // through CODE.
    QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("Delphi"));
    QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("Object Pascal"));
    // Widths come from characters of the grid's font.
    const int digit = form.grid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // No width is passed for this column. The check expects at least 20 widths of '0', matching
    // the size 20 that NAME was declared with.
    QVERIFY(form.grid->columnWidth(0) >= 20 * digit);

    // Text: typing into a cell of another row moves there, edits and writes.
    form.grid->setFocus();
    // Opening the editor on row 1 moves the dataset there first, so RecNo is 1 before any key is
    // typed.
    auto* line = openEditor<QLineEdit>(*form.grid, 1, 0);
    QVERIFY(line);
    QCOMPARE(t->RecNo(), 1);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("Bert"));
    QTest::keyClick(line, Qt::Key_Return);
    // Return commits the editor through a queued event. Processing events writes the text, and the
    // row stays in edit state without being posted.
    QCoreApplication::processEvents(); // the view commits an editor's Return through its event queue
    QCOMPARE(t->State(), DataSetState::Edit);
    QCOMPARE(currentName(*t), QStringLiteral("Bert"));

    // An editor still open when the navigator posts is written first.
    form.nav->setDataSource(&source);
    line = openEditor<QLineEdit>(*form.grid, 2, 0);
    QVERIFY(line);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("Berit"));
    QCOMPARE(t->State(), DataSetState::Edit); // typing started the edit...
    QCOMPARE(currentName(*t), QStringLiteral("berta")); // ...the text is not written yet
    // Post writes the text still in the open editor before posting, so row 2 shows "Berit" and the
    // dataset stays on that row.
    click(navButton(*form.nav, NavButton::Post));
    QCOMPARE(t->State(), DataSetState::Browse);
    QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("Berit"));
    QCOMPARE(t->RecNo(), 2);

    // Check box: a click stores the chosen value; moving on posts the row.
    clickCell(*form.grid, 1, 1);
    QCOMPARE(t->FieldByName(QStringLiteral("FLAG"))->AsString(), QStringLiteral("T"));
    clickCell(*form.grid, 1, 1);
    QCOMPARE(t->FieldByName(QStringLiteral("FLAG"))->AsString(), QStringLiteral("F"));
    // Clicking the check box on row 3 first posts row 1 with "F", then toggles Carl's "F" to "T"
    // and leaves row 3 in edit state.
    clickCell(*form.grid, 3, 1);
    QCOMPARE(t->State(), DataSetState::Edit);
    QCOMPARE(t->RecNo(), 3);
    QCOMPARE(t->FieldByName(QStringLiteral("FLAG"))->AsString(), QStringLiteral("T"));
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Bert")); // posted on the way
    // rowValue reads the stored value of row 1, which shows that the earlier toggles were posted.
    QCOMPARE(t->rowValue(1, t->FieldByName(QStringLiteral("FLAG"))->Index()).toString(), QStringLiteral("F"));
    t->Post();

    // Mapped and lookup combos store codes.
    auto* combo = openEditor<QComboBox>(*form.grid, 0, 2);
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), QStringLiteral("Delphi"));
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(t->FieldByName(QStringLiteral("LANG"))->AsInteger(), 1);
    QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("C++"));
    combo = openEditor<QComboBox>(*form.grid, 0, 3);
    QVERIFY(combo);
    // The lookup editor lists all three titles in the language table. Down moves from code 1 to
    // code 2, and the mapped column follows.
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->currentText(), QStringLiteral("C++"));
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(t->FieldByName(QStringLiteral("LANG"))->AsInteger(), 2);
    QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("Java"));
    t->Post();

    // Keys: Insert starts a row at the end, Escape drops it, Ctrl+Delete asks and deletes.
    form.grid->setFocus();
    // The Insert key appends a row at index 4 and Escape cancels it, so the count stays at 4.
    QTest::keyClick(form.grid, Qt::Key_Insert);
    QCOMPARE(t->State(), DataSetState::Insert);
    QCOMPARE(form.grid->currentIndex().row(), 4);
    QTest::keyClick(form.grid, Qt::Key_Escape);
    QCOMPARE(t->State(), DataSetState::Browse);
    QCOMPARE(model->rowCount(), 4);
    // The first Ctrl+Delete is declined and changes nothing. The second is accepted and deletes
    // row 2, which makes Carl row 2 and the current row.
    prompts.confirmAnswers = {false, true};
    form.grid->setCurrentIndex(model->index(2, 0));
    QTest::keyClick(form.grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(model->rowCount(), 4);
    QTest::keyClick(form.grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(prompts.questions.size(), 2);
    QCOMPARE(currentName(*t), QStringLiteral("Carl"));
    QCOMPARE(form.grid->currentIndex().row(), 2);

    // Read-only: neither editors nor check boxes change anything.
    form.grid->setReadOnly(true);
    clickCell(*form.grid, 0, 1);
    QCOMPARE(t->State(), DataSetState::Browse);
    QCOMPARE(t->FieldByName(QStringLiteral("FLAG"))->AsString(), QStringLiteral("T"));
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(prompts.messages.isEmpty());
}

void TestDbControls::keyFilters_data()
{
    // The char set is stored as an int because the data table uses plain int columns.
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    const int name = int(widgets::CharSet::Name);
    const int digits = int(widgets::CharSet::Digits);
    QTest::newRow("name keeps letters, digits, underscore") << name << "Kunde_2024" << "Kunde_2024";
    // Blanks, '-', '.', '$' and '/' are dropped, so "a b-c.d$e/f" keeps only "abcdef".
    QTest::newRow("name drops blanks and signs") << name << "a b-c.d$e/f" << "abcdef";
    // The two non-ASCII letters are typed through type() and dropped, which leaves "Gre".
    QTest::newRow("name drops accented letters") << name << QStringLiteral("Grö\u00dfe") << "Gre";
    QTest::newRow("digits only") << digits << "12a-3 4" << "1234";
}

void TestDbControls::keyFilters()
{
    QFETCH(int, set);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    auto t = people();
    data::TDataSource source(t.get());
    widgets::DBEdit edit;
    edit.setDataSource(&source);
    edit.setDataField(QStringLiteral("NAME"));
    edit.setKeyFilter(static_cast<widgets::CharSet>(set));
    edit.show();
    // The edit is emptied first so that the typed keys alone make up the text.
    edit.clear();
    type(&edit, typed);
    QCOMPARE(edit.text(), kept);
    // The field matches the text after typing, so the filtered value is what the edit writes.
    QCOMPARE(currentName(*t), kept);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    // Every kept value is non-empty, so chopped(1) is the text after one Backspace.
    QCOMPARE(edit.text(), kept.chopped(1));

    // The same filter works on any widget.
    QLineEdit plain;
    // Installing the filter on a plain QLineEdit must give the same result as the DBEdit.
    widgets::KeyFilter::install(&plain, static_cast<widgets::CharSet>(set));
    type(&plain, typed);
    QCOMPARE(plain.text(), kept);
}

void TestDbControls::gridNameColumns()
{
    auto t = people();
    data::TDataSource source(t.get());
    Form form;
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    auto name = GridColumn::Text(QStringLiteral("NAME"), QStringLiteral("Name"), 20);
    // The name column takes only name characters, shows them in upper case, and names its editor
    // so the test can find it.
    name.keyFilter = widgets::CharSet::Name;
    name.upperCase = true;
    name.editorName = QStringLiteral("NameEditor");
    form.grid->setColumns({name, GridColumn::Text(QStringLiteral("NOTE"), QStringLiteral("Note"), 20)});
    form.grid->setDataSource(&source);

    // A key the column refuses opens no editor; a name character opens it, in upper case.
    form.grid->setFocus();
    form.grid->setCurrentIndex(form.grid->model()->index(1, 0));
    // '-' is outside the Name set, so the grid keeps the focus and opens no editor.
    QTest::keyClick(form.grid, '-');
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.grid)); // no editor opened
    // 'x' opens the editor and also becomes its first character, which is why the text starts with
    // "X".
    QTest::keyClick(form.grid, 'x');
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->objectName(), QStringLiteral("NameEditor"));
    // The blanks and '-' are dropped and the letters are raised, so "y z-1_" adds "YZ1_".
    QTest::keyClicks(editor, QStringLiteral("y z-1_"));
    QCOMPARE(editor->text(), QStringLiteral("XYZ1_"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits through its event queue
    QCOMPARE(t->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("XYZ1_"));
    // Other columns take any text.
    form.grid->setCurrentIndex(form.grid->model()->index(1, 1));
    // The NOTE column has no filter, so '-' opens its editor and stays as the first character of
    // "- a b".
    QTest::keyClick(form.grid, '-');
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral(" a b"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(t->FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("- a b"));
}

void TestDbControls::clearableLookupCombo()
{
    // Only two languages are loaded so that a third can be added later while the combo is open.
    PeopleAndLanguages f(2);
    auto& [t, languages, source, langSource] = f;

    // Unbound: nothing is picked by itself; the empty entry and Delete take a pick back.
    widgets::DBLookupCombo alone;
    alone.setClearable(true);
    alone.setLookupDisplay(QStringLiteral("TITLE"));
    alone.setLookupSource(&langSource);
    alone.show();
    // The clearable combo lists an empty entry in front of the two titles, which makes three
    // entries.
    QCOMPARE(alone.count(), 3);
    QCOMPARE(alone.currentText(), QString());
    // Index 2 is the second title, because index 0 is the empty entry. Adding a row reloads the
    // list, and the pick stays on that title.
    alone.setCurrentIndex(2);
    addRow(languages, {2, QStringLiteral("Java")}); // the list is read again, the pick stays
    QCOMPARE(alone.currentText(), QStringLiteral("C++"));
    alone.setFocus();
    QTest::keyClick(&alone, Qt::Key_Delete);
    QCOMPARE(alone.currentText(), QString());
    widgets::DBLookupCombo plain;
    plain.setLookupDisplay(QStringLiteral("TITLE"));
    plain.setLookupSource(&langSource);
    // A combo that is not clearable starts with no item chosen.
    QCOMPARE(plain.currentIndex(), -1);

    // Bound: clearing empties the field.
    widgets::DBLookupCombo lookup;
    lookup.setClearable(true);
    lookup.setLookupSource(&langSource);
    lookup.setLookupField(QStringLiteral("CODE"));
    lookup.setLookupDisplay(QStringLiteral("TITLE"));
    lookup.setDataSource(&source);
    lookup.setDataField(QStringLiteral("LANG"));
    lookup.show();
    // Anna has LANG 0, so the bound combo shows the title for CODE 0.
    QCOMPARE(lookup.currentText(), QStringLiteral("Object Pascal"));
    lookup.setFocus();
    // Backspace clears the pick, puts the dataset into edit state and sets LANG to NULL.
    QTest::keyClick(&lookup, Qt::Key_Backspace);
    QCOMPARE(t->State(), DataSetState::Edit);
    QVERIFY(t->FieldByName(QStringLiteral("LANG"))->IsNull());
    QCOMPARE(lookup.currentText(), QString());
    lookup.setCurrentIndex(2);
    // The test emits activated itself, as a user pick would. Index 2 is code 1 because of the
    // empty entry in front.
    emit lookup.activated(2);
    QCOMPARE(t->FieldByName(QStringLiteral("LANG"))->AsInteger(), 1);
    lookup.setCurrentIndex(0);
    // Choosing the empty entry at index 0 stores NULL again.
    emit lookup.activated(0);
    QVERIFY(t->FieldByName(QStringLiteral("LANG"))->IsNull());
    // A combo the program does not allow stays disabled through state changes.
    lookup.setAllowed(false);
    // The post changes the dataset state, but the combo that is not allowed stays disabled until
    // setAllowed(true).
    t->Post();
    QVERIFY(!lookup.isEnabled());
    lookup.setAllowed(true);
    QVERIFY(lookup.isEnabled());
}

void TestDbControls::incrementalSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");
    // A prefix is matched without regard to case. "BER" stops on "Bernd" because that row comes
    // before "berta".
    QTest::newRow("prefix, any case") << "BER" << "Bernd";
    QTest::newRow("longer prefix") << "bert" << "berta";
    QTest::newRow("upper case finds lower") << "BERT" << "berta";
    QTest::newRow("whole name") << "carl" << "Carl";
    // "B" already moved to "Bernd". "Bx" matches nothing, and the dataset stays where it was.
    QTest::newRow("no match stays") << "Bx" << "Bernd";
}

void TestDbControls::incrementalSearch()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    auto t = people();
    data::TDataSource source(t.get());
    // The grid is never shown and serves only to show that its current row follows the search.
    widgets::DBGrid grid;
    grid.setDataSource(&source);
    widgets::IncrementalSearchEdit search;
    search.setDataSource(&source);
    search.setSearchField(QStringLiteral("NAME"));
    search.show();
    QTest::keyClicks(&search, typed);
    QCOMPARE(currentName(*t), found);
    // The grid row and RecNo are both zero-based, so they can be compared directly.
    QCOMPARE(grid.currentIndex().row(), t->RecNo());
}

void TestDbControls::valueControlsStoreTheirValues()
{
    ui::ScriptedPrompts prompts;
    PeopleAndLanguages f;
    auto& [t, languages, source, langSource] = f;

    widgets::DBRadioGroup radio(QStringLiteral("Language"));
    // The second list gives the value stored for each button: 0, 1 and 2 for buttons 0 to 2.
    radio.setItems({QStringLiteral("Delphi"), QStringLiteral("C++"), QStringLiteral("Java")}, {0, 1, 2});
    radio.setDataSource(&source);
    radio.setDataField(QStringLiteral("LANG"));
    widgets::DBLookupCombo lookup;
    lookup.setLookupSource(&langSource);
    lookup.setLookupField(QStringLiteral("CODE"));
    lookup.setLookupDisplay(QStringLiteral("TITLE"));
    lookup.setDataSource(&source);
    lookup.setDataField(QStringLiteral("LANG"));
    widgets::DBMemo memo;
    memo.setDataSource(&source);
    memo.setDataField(QStringLiteral("NOTE"));
    radio.show();
    lookup.show();
    memo.show();

    // Anna's LANG 0 checks the first button and picks CODE 0. The memo shows her NOTE.
    QCOMPARE(radio.itemIndex(), 0);
    QCOMPARE(lookup.currentText(), QStringLiteral("Object Pascal"));
    QCOMPARE(memo.toPlainText(), QStringLiteral("first"));
    t->Next();
    QCOMPARE(radio.itemIndex(), 1);
    QCOMPARE(lookup.currentText(), QStringLiteral("C++"));
    QCOMPARE(memo.toPlainText(), QStringLiteral("Prefers C++"));

    // Clicking the third button stores 2 and starts the edit. The lookup combo then shows the
    // title for code 2.
    click(radio.button(2));
    QCOMPARE(t->State(), DataSetState::Edit);
    QCOMPARE(t->FieldByName(QStringLiteral("LANG"))->AsInteger(), 2);
    QCOMPARE(lookup.currentText(), QStringLiteral("Java")); // follows the field
    // Up in the lookup combo goes back to code 1, and the radio group follows the field to button
    // 1.
    QTest::keyClick(&lookup, Qt::Key_Up);
    QCOMPARE(t->FieldByName(QStringLiteral("LANG"))->AsInteger(), 1);
    QCOMPARE(radio.itemIndex(), 1);
    memo.selectAll();
    // The memo text was selected, so typing replaces it, and NOTE follows each key.
    QTest::keyClicks(&memo, QStringLiteral("line"));
    QCOMPARE(t->FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("line"));
    t->Post();

    // New lookup rows show up in the list.
    addRow(languages, {3, QStringLiteral("Rust")});
    // This combo is not clearable, so the four language rows give four entries.
    QCOMPARE(lookup.count(), 4);
    // A value no item has: nothing checked, nothing chosen.
    t->Edit();
    // Code 9 matches no button and no CODE, so both controls show nothing chosen. Cancel brings
    // back the stored value.
    t->FieldByName(QStringLiteral("LANG"))->setAsInteger(9);
    QCOMPARE(radio.itemIndex(), -1);
    QCOMPARE(lookup.currentIndex(), -1);
    t->Cancel();
    QVERIFY(prompts.messages.isEmpty());
}

void TestDbControls::closedDatasetEmptiesAndDisablesControls()
{
    auto t = people();
    data::TDataSource source(t.get());
    Form form;
    form.grid->setDataSource(&source);
    form.edit->setDataSource(&source);
    form.edit->setDataField(QStringLiteral("NAME"));
    form.check->setDataSource(&source);
    form.check->setDataField(QStringLiteral("FLAG"));
    // Only the checked value is set here. Anna's "T" checks the box.
    form.check->setValueChecked(QStringLiteral("T"));
    form.nav->setDataSource(&source);
    QVERIFY(form.edit->isEnabled());
    QVERIFY(form.check->isChecked());

    // Closing empties the grid, clears and disables the bound controls, and leaves every navigator
    // button disabled.
    t->Close();
    QCOMPARE(form.grid->model()->rowCount(), 0);
    QCOMPARE(form.edit->text(), QString());
    QVERIFY(!form.edit->isEnabled());
    QVERIFY(!form.check->isEnabled());
    QVERIFY(!form.check->isChecked());
    QCOMPARE(enabledButtons(*form.nav), QStringList());

    // Opened again (empty): typing into the edit starts a new row.
    t->Open();
    QVERIFY(form.edit->isEnabled());
    QCOMPARE(enabledButtons(*form.nav), (QStringList{QStringLiteral("Insert"), QStringLiteral("Refresh")}));
    // Typing into the edit on an empty set starts an insert. With no columns set, the check
    // expects NAME, the second field of people(), in column 1.
    QTest::keyClicks(form.edit, QStringLiteral("Dora"));
    QCOMPARE(t->State(), DataSetState::Insert);
    QCOMPARE(form.grid->model()->rowCount(), 1);
    QCOMPARE(form.grid->model()->index(0, 1).data().toString(), QStringLiteral("Dora"));
}

void TestDbControls::refusedValuesReachTheApplication()
{
    ui::ScriptedPrompts prompts;
    auto t = people();
    data::TDataSource source(t.get());
    Form form;
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.edit->setDataSource(&source);
    // ID is an integer field. Post-on-exit makes leaving the control post the row.
    form.edit->setDataField(QStringLiteral("ID"));
    form.edit->setPostOnExit(true);
    form.edit->setFocus();
    form.edit->selectAll();
    // A number being typed is not refused on the way...
    QTest::keyClicks(form.edit, QStringLiteral("-"));
    QTest::keyClicks(form.edit, QStringLiteral("12x"));
    QVERIFY(prompts.messages.isEmpty());
    QCOMPARE(t->FieldByName(QStringLiteral("ID"))->AsInteger(), -12);
    // ...but Enter reports what is still no number, through the application.
    QTest::keyClick(form.edit, Qt::Key_Return);
    // Enter reports the whole text "-12x" through the application's prompts as one message.
    QCOMPARE(prompts.messages, QStringList{QStringLiteral("'-12x' is not a valid integer value")});
    // Backspace removes the 'x', so leaving the control posts -12 without a second message.
    QTest::keyClick(form.edit, Qt::Key_Backspace);
    // Leaving with postOnExit posts.
    form.elsewhere->setFocus();
    QCOMPARE(t->State(), DataSetState::Browse);
    QCOMPARE(t->FieldByName(QStringLiteral("ID"))->AsInteger(), -12);
    QCOMPARE(prompts.messages.size(), 1);
}

void TestDbControls::screenshot()
{
    PeopleAndLanguages f;
    auto& [t, languages, source, langSource] = f;

    QWidget window;
    window.setWindowTitle(QStringLiteral("Data controls"));
    auto* layout = new QVBoxLayout(&window);
    auto* nav = new DBNavigator(&window);
    nav->setDataSource(&source);
    auto* search = new widgets::IncrementalSearchEdit(&window);
    search->setDataSource(&source);
    search->setSearchField(QStringLiteral("NAME"));
    auto* top = new QHBoxLayout;
    top->addWidget(nav);
    top->addStretch();
    top->addWidget(search);
    layout->addLayout(top);
    auto* grid = new widgets::DBGrid(&window);
    grid->setColumns({GridColumn::Text(QStringLiteral("ID"), QStringLiteral("Id"), 4, true),
                      GridColumn::Text(QStringLiteral("NAME"), QStringLiteral("Name"), 14),
                      GridColumn::CheckBox(QStringLiteral("FLAG"), QStringLiteral("Flag"), QStringLiteral("T"),
                                           QStringLiteral("F")),
                      GridColumn::MappedCombo(QStringLiteral("LANG"), QStringLiteral("Language"), kLanguages)});
    grid->setDataSource(&source);
    // The grid is sized to the header plus five default rows, which is room for the four people
    // and the new-row line.
    grid->setFixedHeight(grid->horizontalHeader()->sizeHint().height()
                         + 5 * grid->verticalHeader()->defaultSectionSize());
    layout->addWidget(grid);
    auto* fields = new QFormLayout;
    auto* edit = new widgets::DBEdit(&window);
    edit->setDataSource(&source);
    edit->setDataField(QStringLiteral("NAME"));
    edit->setKeyFilter(widgets::CharSet::Name);
    fields->addRow(QStringLiteral("Name"), edit);
    // This ButtonEdit is bound to nothing and only shows fixed text.
    auto* pick = new widgets::ButtonEdit(&window);
    pick->setText(QStringLiteral("RDB$DATABASE"));
    fields->addRow(QStringLiteral("Table"), pick);
    auto* lookup = new widgets::DBLookupCombo(&window);
    lookup->setLookupSource(&langSource);
    lookup->setLookupField(QStringLiteral("CODE"));
    lookup->setLookupDisplay(QStringLiteral("TITLE"));
    lookup->setDataSource(&source);
    lookup->setDataField(QStringLiteral("LANG"));
    fields->addRow(QStringLiteral("Lookup"), lookup);
    auto* check = new widgets::DBCheckBox(QStringLiteral("Flag set"), &window);
    check->setDataSource(&source);
    check->setDataField(QStringLiteral("FLAG"));
    check->setValueChecked(QStringLiteral("T"));
    check->setValueUnchecked(QStringLiteral("F"));
    fields->addRow(QString(), check);
    auto* memo = new widgets::DBMemo(&window);
    memo->setDataSource(&source);
    memo->setDataField(QStringLiteral("NOTE"));
    memo->setFixedHeight(48);
    fields->addRow(QStringLiteral("Note"), memo);
    auto* radio = new widgets::DBRadioGroup(QStringLiteral("Language"), &window);
    radio->setItems({QStringLiteral("Delphi"), QStringLiteral("C++"), QStringLiteral("Java")}, {0, 1, 2});
    radio->setColumns(3);
    radio->setDataSource(&source);
    radio->setDataField(QStringLiteral("LANG"));
    layout->addLayout(fields);
    layout->addWidget(radio);
    window.resize(460, 440);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The second person is shown so the image holds values that differ from the first row.
    t->Next();

    const QImage image = window.grab().toImage();
    QVERIFY(!image.isNull());
    // grab() returns device pixels, so the image size is the window size times the device pixel
    // ratio.
    QCOMPARE(image.size(), window.size() * window.devicePixelRatio());
    // Saved only when asked for: a test run does not write into the source tree.
    const QString folder = qEnvironmentVariable("RELVANE_SCREENSHOTS");
    // The image is written only when the variable names a folder, and it is saved there as
    // dbcontrols.png.
    if (!folder.isEmpty())
        QVERIFY(image.save(folder + QStringLiteral("/dbcontrols.png")));
}

int main(int argc, char** argv)
{
    // The application object is created before the test object so that widgets and prompts have an
    // application while the slots run.
    ui::Application app(argc, argv);
    TestDbControls test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dbcontrols.moc"
