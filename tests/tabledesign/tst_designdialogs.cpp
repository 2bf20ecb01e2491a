// The field, foreign key, index, check, table-check and memo dialogs, driven by
// their control names on a real target database: what they let the user type,
// what they put into the working copy, the statements they lead to, and what
// Firebird makes of those statements.
#include "Controls.h"
#include "Session.h"
#include "WorkingCopy.h"

#include "catalogue/DMMixed.h"
#include "catalogue/DMRelations.h"
#include "platform/data/SqlQuery.h"
#include "platform/fb/FbStatement.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBLookupCombo.h"
#include "platform/widgets/DBMemo.h"
#include "platform/widgets/DBRadioGroup.h"
#include "repository/DMIbMaster.h"
#include "sqltools/DBCodeEditor.h"
#include "tabledesign/CheckConstTblFrm.h"
#include "tabledesign/CheckPropertyFrm.h"
#include "tabledesign/DMVirtualData.h"
#include "tabledesign/FieldEditAddFrm.h"
#include "tabledesign/ForeignKeyPropFrm.h"
#include "tabledesign/FrmExpandMemo.h"
#include "tabledesign/IndexPropFrm.h"

#include <QCheckBox>
#include <Qsci/qscilexer.h>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace testsupport;
using namespace workingcopy;

namespace {

// The target database built once for all tests: two domains for the field dialog's domain lookup,
// CUSTOMER with a primary and a unique key, WAREHOUSE with only a primary key, ORDERS with no
// foreign key and no check, and NOTES, whose column check refuses any text containing 'bad'.
const char* kSchema = R"(
CREATE DOMAIN D_QTY AS INTEGER DEFAULT 1 NOT NULL;
CREATE DOMAIN D_NOTE AS VARCHAR(80);
CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, CODE VARCHAR(10) NOT NULL, NAME VARCHAR(40),
  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID), CONSTRAINT UQ_CUSTOMER_CODE UNIQUE (CODE));
CREATE TABLE WAREHOUSE (CODE CHAR(4) NOT NULL, CITY VARCHAR(40), CONSTRAINT PK_WAREHOUSE PRIMARY KEY (CODE));
CREATE TABLE ORDERS (ID INTEGER NOT NULL, CUSTNO INTEGER, CUSTCODE VARCHAR(10), NOTE VARCHAR(40), QTY INTEGER,
  CONSTRAINT PK_ORDERS PRIMARY KEY (ID));
CREATE TABLE NOTES (ID INTEGER NOT NULL PRIMARY KEY, TXT VARCHAR(300) CHECK (TXT NOT CONTAINING 'bad'));
)";

// Value of the named field in the data set's current record, as text.
QString Str(data::TDataSet* ds, const char* field) { return ds->FieldByName(QLatin1String(field))->AsString(); }

// All values of one field, read by row index through rowValue, with no First or Next calls on the
// table.
QStringList Column(data::TDataSet* table, const char* field)
{
    QStringList values;
    const int f = table->FieldByName(QLatin1String(field))->Index();
    for (int row = 0; row < table->RecordCount(); ++row)
        values << table->rowValue(row, f).toString();
    return values;
}

// Rows of a query on a connection of its own, values joined by blanks.
QStringList Rows(const QString& path, const QString& sql)
{
    // A connection of its own sees only what the target has committed, apart from any transaction
    // the application holds open.
    auto c = EmbeddedConnection(path);
    fb::Statement st(c.get(), c->defaultTransaction());
    st.prepare(sql);
    st.execute();
    QStringList rows;
    while (st.fetch()) {
        QStringList values;
        for (int i = 0; i < st.columnCount(); ++i)
            values << st.value(i).toString().trimmed();
        rows << values.join(QLatin1Char(' '));
    }
    return rows;
}

// Runs statements on the target the way the schema change actions do.
void Run(const QStringList& script)
{
    // A result of 0 counts as success; on failure the message holds the script and the last script
    // error, if there is one. QVERIFY2 here returns from Run only, but the failure is still
    // recorded for the calling test.
    const int result = IbMasterDM->RunScript(&script, {.closeTarget = true, .reopenCatalogue = true});
    QVERIFY2(result == 0, qPrintable(script.join(QLatin1Char('\n')) + QStringLiteral("\n")
                                     + (IbMasterDM->LastScriptError() ? QString::fromUtf8(IbMasterDM->LastScriptError()->what())
                                                                      : QString())));
}

// Whether a statement on its own connection succeeds (an insert against a check).
bool Succeeds(const QString& path, const QString& sql)
{
    // Any std::exception, such as a check violation, counts as failure. Later Rows calls read what
    // a successful statement wrote, which the default test in fieldWithCheckOnFirebird relies on.
    try {
        auto c = EmbeddedConnection(path);
        RunSql(*c, sql);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The orders table loaded into the working copy as the add-foreign-key action
// leaves it: table name and columns, keys and pairs open.
void LoadOrders(TVirtualDataDM* v)
{
    // All columns get TYPE 7; the foreign key and index tests use them by name.
    OpenAll(v);
    SetTable(v, QStringLiteral("ORDERS"));
    for (const char* c : {"ID", "CUSTNO", "CUSTCODE", "NOTE", "QTY"})
        AddRow(v->RelationFields, {{"NAME", c}, {"TYPE", 7}});
}

void CloseAll(TVirtualDataDM* v)
{
    // Filters come off before the tables close, so a later open starts unfiltered.
    v->FKeyFieldProps->setFiltered(false);
    v->IndexFields->setFiltered(false);
    // All nine tables close; RelationFields, CheckPropsStandard and IndexProps then open again,
    // the state in which the next test's dialogs find the working copy.
    for (data::TMemTable* t : {v->FKeyProps, v->FKeyFieldProps, v->RelationProps, v->RelationFields, v->IndexProps,
                               v->IndexFields, v->CheckPropsStandard, v->CheckPropListValues, v->CheckPropValues})
        t->Close();
    // As the module starts.
    for (data::TMemTable* t : {v->RelationFields, v->CheckPropsStandard, v->IndexProps})
        t->Open();
}

void Shoot(QWidget* dialog, const QString& name)
{
    // Pending events run first, so the grab shows the laid-out and painted dialog; nothing is
    // saved unless RELVANE_SCREENSHOTS names a folder, where the file is name.png.
    QCoreApplication::processEvents();
    const QString folder = qEnvironmentVariable("RELVANE_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(dialog->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

// The display widths of a grid's columns, in characters, and each column at least that wide.
QList<int> Widths(widgets::DBGrid* grid)
{
    // Entry c is the width the data set column asks for, in characters; it becomes -1 when the
    // grid column is narrower than that many '0' glyphs. A comparison with a list like {41, 5, 8}
    // therefore fails on any column drawn too narrow.
    QList<int> chars;
    for (int c = 0; c < grid->dataSetModel()->columnCount(); ++c) {
        chars << grid->dataSetModel()->column(c).width;
        if (grid->columnWidth(c) < chars.last() * grid->fontMetrics().horizontalAdvance(QLatin1Char('0')))
            chars.last() = -1;
    }
    return chars;
}

// Every caption gets the width it asks for and every control lies inside the window.
void CheckLayout(QWidget* dialog)
{
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        // Hidden widgets and the inner parts of line edits are skipped.
        if (!w->isVisibleTo(dialog) || qobject_cast<QLineEdit*>(w->parentWidget()))
            continue;
        // A label or button narrower than its minimumSizeHint would clip its text.
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w))
            QVERIFY2(w->width() >= w->minimumSizeHint().width(),
                     qPrintable(QStringLiteral("%1 clipped in %2").arg(w->objectName(), dialog->objectName())));
        // A group box must be wider than its title text.
        if (auto* group = qobject_cast<QGroupBox*>(w))
            QVERIFY2(group->width() > group->fontMetrics().horizontalAdvance(group->title()),
                     qPrintable(group->objectName()));
        // geometry() is relative to the parent, so it is shifted by the parent's offset inside the
        // dialog before the containment test.
        QVERIFY2(dialog->rect().contains(w->geometry().translated(w->parentWidget()->mapTo(dialog, QPoint()))),
                 qPrintable(QStringLiteral("%1 lies outside %2").arg(w->objectName(), dialog->objectName())));
    }
}

} // namespace

// All tests share one Session built in initTestCase, so a test that changes the target's schema or
// data undoes it at its end (dropped columns, constraints and tables, deleted rows) before the
// next test runs.
class TestDesignDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // field dialog
    void fieldStatement_data();
    void fieldStatement();
    void fieldKeys();
    void fieldVarcharNeedsLength();
    void fieldDomainCanBeTakenBack();
    void fieldWithCheckOnFirebird();
    void fieldCheckSubjectMustMatchName();
    void fieldTextThatEndsTheStatement_data();
    void fieldTextThatEndsTheStatement();

    // foreign key dialog
    void foreignKeyToPrimaryKey();
    void foreignKeyToUniqueKey();
    void foreignKeyEditAndProposals();

    // index, check, table-check and memo dialogs
    void indexDialog();
    void columnCheckDialog();
    void tableCheckDialog();
    void memoWindow();

private:
    std::unique_ptr<Session> m_session;
    std::unique_ptr<ui::ScriptedPrompts> m_prompts;
    // The module is reached through the global VirtualDataDM; this class does not own it.
    TVirtualDataDM* v() { return VirtualDataDM; }
};

// One target, built from kSchema, for the whole run.
void TestDesignDialogs::initTestCase() { m_session = std::make_unique<Session>(QString::fromLatin1(kSchema)); }

void TestDesignDialogs::cleanupTestCase() { m_session.reset(); }

void TestDesignDialogs::init()
{
    m_prompts = std::make_unique<ui::ScriptedPrompts>();
    // The constraint kind is reset before each test, as the foreign key tests move FConstraintKind
    // to 1 or 3 and compare it afterwards.
    RelationsDM->SelectConstraintKind(0);
}

void TestDesignDialogs::cleanup()
{
    // CloseAll leaves the working copy as the module starts, whatever the test filled into it.
    CloseAll(v());
    m_prompts.reset();
}

// ------------------------------------------------------------------ field dialog

void TestDesignDialogs::fieldStatement_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("precision");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<bool>("mandatory");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("expected");
    // The head ends in a bare \r, not \r\n, before the column name and type.
    const QString head = QStringLiteral("ALTER TABLE ORDERS\r    ADD QTY2 ");
    QTest::newRow("integer, default, not null") << "INTEGER" << "" << "" << "0" << true << ""
                                                << head + "INTEGER default 0  NOT NULL ;";
    QTest::newRow("varchar") << "VARCHAR" << "40" << "" << "" << false << "" << head + "VARCHAR (40);";
    QTest::newRow("char") << "CHAR" << "3" << "" << "'EUR'" << false << "" << head + "CHAR(3) default 'EUR' ;";
    // CHAR without a length still gets empty parentheses; VARCHAR is written with a blank before
    // its length and CHAR without one.
    QTest::newRow("char without length") << "CHAR" << "" << "" << "" << false << "" << head + "CHAR();";
    // BLOB leaves out the length that was typed.
    QTest::newRow("blob") << "BLOB" << "10" << "" << "" << false << "" << head + "BLOB;";
    QTest::newRow("decimal L,P") << "DECIMAL" << "9" << "2" << "" << false << "" << head + "DECIMAL(9,2);";
    QTest::newRow("decimal L") << "DECIMAL" << "9" << "" << "" << false << "" << head + "DECIMAL(9);";
    // A precision without a length gives 0 for the length.
    QTest::newRow("decimal P") << "DECIMAL" << "" << "2" << "" << false << "" << head + "DECIMAL(0,2);";
    QTest::newRow("decimal") << "DECIMAL" << "" << "" << "" << false << "" << head + "DECIMAL;";
    QTest::newRow("double writes DOUBLE PRECISION") << "DOUBLE" << "" << "" << "" << false << ""
                                                    << head + "DOUBLE PRECISION;";
    QTest::newRow("timestamp") << "TIMESTAMP" << "" << "" << "CURRENT_TIMESTAMP" << false << ""
                               << head + "TIMESTAMP default CURRENT_TIMESTAMP ;";
    QTest::newRow("bigint") << "BIGINT" << "" << "" << "" << true << "" << head + "BIGINT NOT NULL ;";
    QTest::newRow("boolean") << "BOOLEAN" << "" << "" << "" << false << "" << head + "BOOLEAN;";
    // A type typed in lower case is taken as typed, and its length is dropped.
    QTest::newRow("lower case type: as typed, no length") << "varchar" << "10" << "" << "" << false << ""
                                                          << head + "varchar;";
    // A domain replaces type, length and precision; default and NOT NULL still follow it.
    QTest::newRow("domain wins over type") << "VARCHAR" << "10" << "2" << "5" << true << "D_QTY"
                                           << head + "D_QTY default 5  NOT NULL ;";
}

void TestDesignDialogs::fieldStatement()
{
    QFETCH(QString, type);
    QFETCH(QString, length);
    QFETCH(QString, precision);
    QFETCH(QString, defaultText);
    QFETCH(bool, mandatory);
    QFETCH(QString, domain);
    QFETCH(QString, expected);
    // The handler is set up before the dialog opens: it runs on the FrmFieldEditAdd dialog once
    // ShowAddFieldDialog shows it.
    OnModal(QStringLiteral("FrmFieldEditAdd"), [&](QWidget* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Add Field"));
        Type(d, "FieldNameEdit", QStringLiteral("QTY2"));
        auto* types = Find<QComboBox>(d, "FieldTypeEdit");
        QCOMPARE(types->count(), 13);
        types->setFocus();
        // The type goes in through the combo's line edit, so texts outside the list, such as
        // lower-case varchar, can be entered.
        types->lineEdit()->clear();
        QTest::keyClicks(types->lineEdit(), type);
        Type(d, "FieldLengthEdit", length);
        Type(d, "FieldPrecEdit", precision);
        Type(d, "DefaultEdit", defaultText);
        Find<QCheckBox>(d, "FieldManCheckBox")->setChecked(mandatory);
        if (!domain.isEmpty())
            Pick(Find<QComboBox>(d, "DMLookUp"), domain);
        // BitBtn1 accepts the dialog; BitBtn2, used in fieldKeys, cancels it.
        Click(d, "BitBtn1");
    });
    QString column, statement;
    // ShowAddFieldDialog fills column and statement from what the dialog accepted.
    ShowAddFieldDialog(QStringLiteral("ORDERS"), column, statement);
    QCOMPARE(column, QStringLiteral("QTY2"));
    QCOMPARE(statement, expected);
    // A valid field shows no prompt.
    QVERIFY(m_prompts->messages.isEmpty());
}

void TestDesignDialogs::fieldKeys()
{
    OnModal(QStringLiteral("FrmFieldEditAdd"), [&](QWidget* d) {
        // Names: name characters only, upper case; length: digits only; precision: name characters.
        Type(d, "FieldNameEdit", QStringLiteral("unit price-2"));
        QCOMPARE(Find<QLineEdit>(d, "FieldNameEdit")->text(), QStringLiteral("UNITPRICE2"));
        Type(d, "FieldLengthEdit", QStringLiteral("1a2,"));
        QCOMPARE(Find<QLineEdit>(d, "FieldLengthEdit")->text(), QStringLiteral("12"));
        Type(d, "FieldPrecEdit", QStringLiteral("x2."));
        QCOMPARE(Find<QLineEdit>(d, "FieldPrecEdit")->text(), QStringLiteral("x2"));
        // Typing a default and then cancelling gives nothing to run.
        Type(d, "DefaultEdit", QStringLiteral("0"));
        Click(d, "BitBtn2");
    });
    QString column, statement;
    ShowAddFieldDialog(QStringLiteral("ORDERS"), column, statement);
    QVERIFY(column.isEmpty());
    QVERIFY(statement.isEmpty());
}

void TestDesignDialogs::fieldVarcharNeedsLength()
{
    OnModal(QStringLiteral("FrmFieldEditAdd"), [&](QWidget* d) {
        Type(d, "FieldNameEdit", QStringLiteral("TITLE"));
        // VARCHAR is picked with no length typed.
        Pick(Find<QComboBox>(d, "FieldTypeEdit"), QStringLiteral("VARCHAR"));
        Click(d, "BitBtn1");
    });
    QString column, statement;
    ShowAddFieldDialog(QStringLiteral("ORDERS"), column, statement);
    // The message is compared word for word as the dialog writes it.
    QCOMPARE(m_prompts->messages, QStringList{QStringLiteral("Length needet for a varchar definition.")});
    // The name still comes back, but no statement.
    QCOMPARE(column, QStringLiteral("TITLE"));
    QVERIFY(statement.isEmpty());
}

void TestDesignDialogs::fieldDomainCanBeTakenBack()
{
    OnModal(QStringLiteral("FrmFieldEditAdd"), [&](QWidget* d) {
        Type(d, "FieldNameEdit", QStringLiteral("PIECES"));
        Pick(Find<QComboBox>(d, "FieldTypeEdit"), QStringLiteral("SMALLINT"));
        auto* domains = Find<widgets::DBLookupCombo>(d, "DMLookUp");
        // The target's own domains, none picked at first.
        QCOMPARE(Items(domains), (QStringList{QString(), QStringLiteral("D_NOTE"), QStringLiteral("D_QTY")}));
        QCOMPARE(domains->currentText(), QString());
        Pick(domains, QStringLiteral("D_QTY"));
        QCOMPARE(domains->currentText(), QStringLiteral("D_QTY"));
        domains->setFocus();
        // Delete in the combo clears the picked domain.
        QTest::keyClick(domains, Qt::Key_Delete);
        QCOMPARE(domains->currentText(), QString());
        Pick(domains, QStringLiteral("D_NOTE"));
        Pick(domains, QString()); // the empty entry
        QCOMPARE(domains->currentText(), QString());
        Click(d, "BitBtn1");
    });
    QString column, statement;
    ShowAddFieldDialog(QStringLiteral("ORDERS"), column, statement);
    // With the domain taken back, the picked type SMALLINT is used, and nothing else was entered.
    QCOMPARE(statement, QStringLiteral("ALTER TABLE ORDERS\r    ADD PIECES SMALLINT;"));
}

void TestDesignDialogs::fieldWithCheckOnFirebird()
{
    bool checkSeen = false;
    OnModal(QStringLiteral("FrmFieldEditAdd"), [&](QWidget* d) {
        // Check before a name is given: refused.
        Click(d, "FieldDmCheckBtn");
        QCOMPARE(m_prompts->messages,
                 QStringList{QStringLiteral("Field name must be given to create check constraint")});
        m_prompts->messages.clear();
        Type(d, "FieldNameEdit", QStringLiteral("PRIORITY"));
        Pick(Find<QComboBox>(d, "FieldTypeEdit"), QStringLiteral("SMALLINT"));
        Type(d, "DefaultEdit", QStringLiteral("1"));
        Find<QCheckBox>(d, "FieldManCheckBox")->setChecked(true);
        // Set up before the check button is pressed: this nested handler runs on the check dialog
        // that the button opens.
        OnModal(QStringLiteral("FrmCheckProperty"), [&](QWidget* c) {
            checkSeen = true;
            // Opened from the field dialog, the check dialog works in domain mode: domain name
            // label, no constraint name panel, first page shown.
            QCOMPARE(c->windowTitle(), QStringLiteral("Create new domain"));
            QCOMPARE(Find<QLabel>(c, "FieldDomainLabel")->text(), QStringLiteral("Domain name"));
            QVERIFY(!Find<QWidget>(c, "CnNamePanel")->isVisible());
            QCOMPARE(Find<QTabWidget>(c, "PageControl1")->currentIndex(), 0);
            Type(c, "MinConstraintEdit", QStringLiteral("1"));
            Type(c, "MaxConstraintEdit", QStringLiteral("9"));
            // One condition: OR PRIORITY = 99.
            Find<QTabWidget>(c, "PageControl1")->setCurrentIndex(1);
            // Button2 adds a condition row, which the grid shows as row 0.
            Click(c, "Button2");
            auto* grid = Find<widgets::DBGrid>(c, "wwDBGrid1");
            auto* link = OpenCell<QComboBox>(grid, 0, 0);
            QVERIFY(link);
            QCOMPARE(link->objectName(), QStringLiteral("LinkOperatorCombo"));
            QCOMPARE(Items(link), (QStringList{"None", "AND", "OR", "AND NOT", "OR NOT"}));
            Pick(link, QStringLiteral("OR"));
            auto* op = OpenCell<QComboBox>(grid, 0, 1);
            QVERIFY(op);
            QCOMPARE(op->objectName(), QStringLiteral("OperaterCombo"));
            QCOMPARE(op->count(), 14);
            Pick(op, QStringLiteral("Field ="));
            TypeCell(grid, 0, 2, QStringLiteral("99"));
            // A list joined with OR: 100 and 200 are allowed too.
            Find<QTabWidget>(c, "PageControl1")->setCurrentIndex(2);
            // Modifier button 2 joins the list with OR, as the statement below shows.
            QTest::mouseClick(Find<widgets::DBRadioGroup>(c, "ConstraintModifier")->button(2), Qt::LeftButton);
            Click(c, "AddNewListValue");
            TypeCell(Find<widgets::DBGrid>(c, "CheckListValueGrid"), 0, 0, QStringLiteral("100"));
            Click(c, "AddNewListValue");
            TypeCell(Find<widgets::DBGrid>(c, "CheckListValueGrid"), 1, 0, QStringLiteral("200"));
            Click(c, "OkBtn");
        });
        // The second press, with the nested handler now waiting for the check dialog.
        Click(d, "FieldDmCheckBtn");
        Shoot(d, QStringLiteral("add-field"));
        CheckLayout(d);
        Click(d, "BitBtn1");
    });
    QString column, statement;
    ShowAddFieldDialog(QStringLiteral("ORDERS"), column, statement);
    QVERIFY(checkSeen);
    // The check lines are joined with CRLF: an empty first line, the unnamed header, the range,
    // the OR condition and the OR list, each line ending in CRLF. So after "NOT NULL " the text
    // goes on with a blank and a CRLF.
    const QString check = QStringLiteral(" \r\n CHECK ( \r\n (PRIORITY>= 1) AND (PRIORITY<= 9) \r\n OR (PRIORITY = 99 ) \r\n"
                                         " OR PRIORITY IN (100,200)\r\n)\r\n");
    QCOMPARE(statement, QStringLiteral("ALTER TABLE ORDERS\r    ADD PRIORITY SMALLINT default 1  NOT NULL ") + check
                            + QLatin1Char(';'));
    // The check tables are closed (and empty) again.
    QVERIFY(!v()->CheckPropsStandard->Active());
    QVERIFY(!v()->CheckPropValues->Active());
    QVERIFY(!v()->CheckPropListValues->Active());

    // Running the statement alters the shared target; the end of this test undoes it.
    Run({statement});
    const QString target = m_session->targetPath;
    // 7 is Firebird's type code for SMALLINT, and a null flag of 1 marks NOT NULL.
    QCOMPARE(Rows(target, QStringLiteral("SELECT F.RDB$FIELD_TYPE, RF.RDB$NULL_FLAG FROM RDB$RELATION_FIELDS RF "
                                         "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                         "WHERE RF.RDB$RELATION_NAME = 'ORDERS' AND RF.RDB$FIELD_NAME = 'PRIORITY'")),
             QStringList{QStringLiteral("7 1")});
    // ORDERS has no check in the schema, so a count of one is the new check.
    QCOMPARE(Rows(target, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS "
                                         "WHERE RDB$RELATION_NAME = 'ORDERS' AND RDB$CONSTRAINT_TYPE = 'CHECK'")),
             QStringList{QStringLiteral("1")});
    // The check does what was entered.
    QVERIFY(Succeeds(target, QStringLiteral("INSERT INTO ORDERS (ID, PRIORITY) VALUES (1, 5)")));
    QVERIFY(Succeeds(target, QStringLiteral("INSERT INTO ORDERS (ID, PRIORITY) VALUES (2, 99)")));
    QVERIFY(Succeeds(target, QStringLiteral("INSERT INTO ORDERS (ID, PRIORITY) VALUES (3, 200)")));
    // 50 is outside the range, is not 99 and is not in the list.
    QVERIFY(!Succeeds(target, QStringLiteral("INSERT INTO ORDERS (ID, PRIORITY) VALUES (4, 50)")));
    QVERIFY(Succeeds(target, QStringLiteral("INSERT INTO ORDERS (ID) VALUES (5)"))); // default 1
    QCOMPARE(Rows(target, QStringLiteral("SELECT PRIORITY FROM ORDERS WHERE ID = 5")), QStringList{"1"});
    // Rows and column are removed, so ORDERS is left as the schema made it for later tests.
    Run({QStringLiteral("DELETE FROM ORDERS;"), QStringLiteral("ALTER TABLE ORDERS DROP PRIORITY;")});
}

void TestDesignDialogs::fieldCheckSubjectMustMatchName()
{
    int refusals = 0;
    OnModal(QStringLiteral("FrmFieldEditAdd"), [&](QWidget* d) {
        Type(d, "FieldNameEdit", QStringLiteral("A"));
        Pick(Find<QComboBox>(d, "FieldTypeEdit"), QStringLiteral("INTEGER"));
        OnModal(QStringLiteral("FrmCheckProperty"), [&](QWidget* c) {
            // First check: maximum 5, made while the field is named A.
            Type(c, "MaxConstraintEdit", QStringLiteral("5"));
            Click(c, "OkBtn");
        });
        Click(d, "FieldDmCheckBtn");
        // Renamed: the check still names A, and would check another column.
        auto* name = Find<QLineEdit>(d, "FieldNameEdit");
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClicks(name, QStringLiteral("B"));
        // A second press keeps the first subject and replaces the check.
        OnModal(QStringLiteral("FrmCheckProperty"), [&](QWidget* c) {
            Type(c, "MaxConstraintEdit", QStringLiteral("7"));
            Click(c, "OkBtn");
        });
        Click(d, "FieldDmCheckBtn");
        Click(d, "BitBtn1");
        // OK with the name B is refused: the dialog stays open, and one message names A.
        QVERIFY(d->isVisible());
        // Counted here, before the name is set back to A.
        refusals = m_prompts->messages.size();
        QCOMPARE(m_prompts->messages.value(0),
                 QStringLiteral("The check was made for the field A: give the field this name again."));
        QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClicks(name, QStringLiteral("A"));
        // Named A again, OK is accepted.
        Click(d, "BitBtn1");
    });
    QString column, statement;
    ShowAddFieldDialog(QStringLiteral("ORDERS"), column, statement);
    // Only the first OK was refused.
    QCOMPARE(refusals, 1);
    // The statement holds maximum 7: the second check replaced the first, and its subject is still
    // A.
    QCOMPARE(statement,
             QStringLiteral("ALTER TABLE ORDERS\r    ADD A INTEGER \r\n CHECK ( \r\n (A<= 7) \r\n)\r\n;"));
}

void TestDesignDialogs::fieldTextThatEndsTheStatement_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<bool>("refused");
    // Semicolons inside a quoted string, even one holding a doubled quote, are accepted.
    QTest::newRow("semicolon in a string") << "VARCHAR(10)" << "'a;b'" << false;
    QTest::newRow("semicolon in a quoted quote") << "VARCHAR(10)" << "'it''s;ok'" << false;
    // These texts are refused: a semicolon after a closed string or outside quotes, a line break
    // in the default, or a semicolon in the type.
    QTest::newRow("second statement in the default") << "INTEGER" << "0; DROP TABLE CUSTOMER" << true;
    QTest::newRow("semicolon after a string") << "VARCHAR(10)" << "'a';DROP TABLE CUSTOMER" << true;
    QTest::newRow("line break in the default") << "INTEGER" << "0\nDROP TABLE CUSTOMER" << true;
    QTest::newRow("second statement in the type") << "INTEGER; DROP TABLE CUSTOMER" << "" << true;
}

void TestDesignDialogs::fieldTextThatEndsTheStatement()
{
    QFETCH(QString, type);
    QFETCH(QString, defaultText);
    QFETCH(bool, refused);
    bool stayedOpen = false;
    OnModal(QStringLiteral("FrmFieldEditAdd"), [&](QWidget* d) {
        Type(d, "FieldNameEdit", QStringLiteral("CODE2"));
        auto* types = Find<QComboBox>(d, "FieldTypeEdit");
        // setEditText and setText do not go through key presses, so each character arrives as
        // given.
        types->setEditText(type);
        Find<QLineEdit>(d, "DefaultEdit")->setText(defaultText); // pasted, line breaks and all
        Click(d, "BitBtn1");
        stayedOpen = d->isVisible();
        // A refused dialog is still open, so Cancel closes it and ends the modal loop.
        if (stayedOpen)
            Click(d, "BitBtn2");
    });
    QString column, statement;
    ShowAddFieldDialog(QStringLiteral("ORDERS"), column, statement);
    QCOMPARE(stayedOpen, refused);
    // A refusal shows exactly one message, an accepted text none.
    QCOMPARE(m_prompts->messages.size(), refused ? 1 : 0);
    if (refused) {
        QVERIFY(statement.isEmpty());
        return;
    }
    // An accepted text is run on Firebird, the column is looked up, and then it is dropped again.
    Run({statement});
    QCOMPARE(Rows(m_session->targetPath, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS "
                                                        "WHERE RDB$RELATION_NAME = 'ORDERS' AND RDB$FIELD_NAME = 'CODE2'")),
             QStringList{"1"});
    Run({QStringLiteral("ALTER TABLE ORDERS DROP CODE2;")});
}

// ------------------------------------------------------------------ foreign key dialog

void TestDesignDialogs::foreignKeyToPrimaryKey()
{
    LoadOrders(v());
    OnModal(QStringLiteral("FrmForeignKeyRelation"), [&](QWidget* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Define Foreign Key"));
        // One key, parent fixed, name proposed, rules NO ACTION.
        QVERIFY(!Find<QWidget>(d, "FkParentCombo")->isEnabled());
        QCOMPARE(Find<QComboBox>(d, "FkParentCombo")->currentText(), QStringLiteral("CUSTOMER"));
        QVERIFY(!Find<QWidget>(d, "AddFKBtn")->isEnabled());
        QVERIFY(!Find<QWidget>(d, "DeleteFKBtn")->isEnabled());
        // The proposed name is the child table, _REF_ and the parent: ORDERS_REF_CUSTOMER.
        QCOMPARE(Find<QLineEdit>(d, "DBEdit1")->text(), QStringLiteral("ORDERS_REF_CUSTOMER"));
        // Both rule groups and the link kind start at index 0.
        QCOMPARE(Find<widgets::DBRadioGroup>(d, "DBRadioGroup1")->itemIndex(), 0);
        QCOMPARE(Find<widgets::DBRadioGroup>(d, "DBRadioGroup2")->itemIndex(), 0);
        QCOMPARE(Find<widgets::DBRadioGroup>(d, "LinkRadio")->itemIndex(), 0);
        // Deleting a pair of an empty list does nothing.
        Click(d, "Button1");
        // A pair: the parent's primary key column and a child column.
        auto* pairs = Find<widgets::DBGrid>(d, "wwDBGrid1");
        pairs->setFocus();
        // Insert on the grid adds a pair row.
        QTest::keyClick(pairs, Qt::Key_Insert);
        auto* parentField = OpenCell<QComboBox>(pairs, 0, 0);
        QVERIFY(parentField);
        QCOMPARE(parentField->objectName(), QStringLiteral("ParentFieldEdit"));
        // With link kind 0 the parent column list holds only ID, the column of CUSTOMER's primary
        // key.
        QCOMPARE(Items(parentField), QStringList{QStringLiteral("ID")});
        Pick(parentField, QStringLiteral("ID"));
        auto* childField = OpenCell<QComboBox>(pairs, 0, 1);
        QVERIFY(childField);
        QCOMPARE(childField->objectName(), QStringLiteral("ChildFieldEdit"));
        // The child list holds the working copy's columns, in their order.
        QCOMPARE(Items(childField), (QStringList{"ID", "CUSTNO", "CUSTCODE", "NOTE", "QTY"}));
        Pick(childField, QStringLiteral("CUSTNO"));
        // Rules, then the name: typed in lower case and with a blank, it becomes a name.
        QTest::mouseClick(Find<widgets::DBRadioGroup>(d, "DBRadioGroup1")->button(1), Qt::LeftButton);
        // DBRadioGroup1 holds the delete rule and DBRadioGroup2 the update rule, each index equal
        // to the stored rule code (1 CASCADE, 3 SET NULL), so these clicks give ON DELETE CASCADE
        // and ON UPDATE SET NULL.
        QTest::mouseClick(Find<widgets::DBRadioGroup>(d, "DBRadioGroup2")->button(3), Qt::LeftButton);
        auto* name = Find<QLineEdit>(d, "DBEdit1");
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("fk_orders cust"));
        QCOMPARE(name->text(), QStringLiteral("FK_ORDERSCUST"));
        Find<widgets::DBGrid>(d, "wwDBGrid1")->setFocus();
        Shoot(d, QStringLiteral("foreign-key"));
        CheckLayout(d);
        Click(d, "BitBtn1");
    });
    // True when the dialog was accepted.
    QVERIFY(ShowForeignKeyDialog(QStringLiteral("CUSTOMER")));
    // The dialog moved the kind from 0, set in init, to 1 for a link to the primary key.
    QCOMPARE(int(RelationsDM->FConstraintKind), 1);

    // The pair went along with the renamed key.
    QStringList clauses;
    QString keyName;
    v()->BuildForeignKeyClauses(clauses, keyName);
    QCOMPARE(keyName, QStringLiteral("FK_ORDERSCUST"));
    QCOMPARE(clauses, QStringList{QStringLiteral("         constraint FK_ORDERSCUST foreign key  (CUSTNO) references "
                                                 "CUSTOMER (ID) ON UPDATE SET NULL  ON DELETE CASCADE ;")});
    // The clause is run after its "alter table ORDERS add " head, as two entries of one script.
    Run({QStringLiteral("alter table ORDERS add "), clauses.first()});
    // RDB$CONST_NAME_UQ names the parent constraint that the key refers to, here the primary key.
    QCOMPARE(Rows(m_session->targetPath,
                  QStringLiteral("SELECT R.RDB$CONST_NAME_UQ, R.RDB$UPDATE_RULE, R.RDB$DELETE_RULE FROM RDB$REF_CONSTRAINTS R "
                                 "WHERE R.RDB$CONSTRAINT_NAME = 'FK_ORDERSCUST'")),
             QStringList{QStringLiteral("PK_CUSTOMER SET NULL CASCADE")});
    // Dropped again for later tests.
    Run({QStringLiteral("ALTER TABLE ORDERS DROP CONSTRAINT FK_ORDERSCUST;")});
}

void TestDesignDialogs::foreignKeyToUniqueKey()
{
    LoadOrders(v());
    OnModal(QStringLiteral("FrmForeignKeyRelation"), [&](QWidget* d) {
        auto* link = Find<widgets::DBRadioGroup>(d, "LinkRadio");
        // Link kind 1 offers the columns of the parent's unique key.
        QTest::mouseClick(link->button(1), Qt::LeftButton);
        QCOMPARE(link->itemIndex(), 1);
        auto* pairs = Find<widgets::DBGrid>(d, "wwDBGrid1");
        pairs->setFocus();
        QTest::keyClick(pairs, Qt::Key_Insert);
        auto* parentField = OpenCell<QComboBox>(pairs, 0, 0);
        // Only CODE, the column of UQ_CUSTOMER_CODE.
        QCOMPARE(Items(parentField), QStringList{QStringLiteral("CODE")});
        Pick(parentField, QStringLiteral("CODE"));
        Pick(OpenCell<QComboBox>(pairs, 0, 1), QStringLiteral("CUSTCODE"));
        // Update rule 1, CASCADE; the delete rule stays at 0 and reads back from Firebird as
        // RESTRICT.
        QTest::mouseClick(Find<widgets::DBRadioGroup>(d, "DBRadioGroup2")->button(1), Qt::LeftButton);
        Click(d, "BitBtn1");
    });
    QVERIFY(ShowForeignKeyDialog(QStringLiteral("CUSTOMER")));
    // The kind stays where "Unique" put it.
    QCOMPARE(int(RelationsDM->FConstraintKind), 3);
    QStringList clauses;
    QString keyName;
    v()->BuildForeignKeyClauses(clauses, keyName);
    // No name was typed, so the proposal ORDERS_REF_CUSTOMER is used.
    QCOMPARE(keyName, QStringLiteral("ORDERS_REF_CUSTOMER"));
    // value(0) gives an empty entry rather than an out-of-range access if no clause was built.
    Run({QStringLiteral("alter table ORDERS add "), clauses.value(0)});
    QCOMPARE(Rows(m_session->targetPath,
                  QStringLiteral("SELECT R.RDB$CONST_NAME_UQ, R.RDB$UPDATE_RULE, R.RDB$DELETE_RULE FROM RDB$REF_CONSTRAINTS R "
                                 "WHERE R.RDB$CONSTRAINT_NAME = 'ORDERS_REF_CUSTOMER'")),
             QStringList{QStringLiteral("UQ_CUSTOMER_CODE CASCADE RESTRICT")});
    Run({QStringLiteral("ALTER TABLE ORDERS DROP CONSTRAINT ORDERS_REF_CUSTOMER;")});

    // A parent without unique constraint offers nothing to link to.
    CloseAll(v());
    LoadOrders(v());
    OnModal(QStringLiteral("FrmForeignKeyRelation"), [&](QWidget* d) {
        QTest::mouseClick(Find<widgets::DBRadioGroup>(d, "LinkRadio")->button(1), Qt::LeftButton);
        auto* pairs = Find<widgets::DBGrid>(d, "wwDBGrid1");
        pairs->setFocus();
        QTest::keyClick(pairs, Qt::Key_Insert);
        // WAREHOUSE has only its primary key, so the unique-key list is empty.
        QCOMPARE(OpenCell<QComboBox>(pairs, 0, 0)->count(), 0);
        Click(d, "BitBtn2");
    });
    // Cancel makes the call return false.
    QVERIFY(!ShowForeignKeyDialog(QStringLiteral("WAREHOUSE")));
}

void TestDesignDialogs::foreignKeyEditAndProposals()
{
    LoadOrders(v());
    // A key already in the working copy, with stored update rule 1 and delete rule 3.
    AddRow(v()->FKeyProps, {{"KEYNAME", "FK_ORDERS_WH"}, {"PARENTTABLE", "WAREHOUSE"}, {"UPDATERULE", 1},
                            {"DELETERULE", 3}});
    AddRow(v()->FKeyFieldProps, {{"PFIELDNAME", "CODE"}, {"CFIELDNAME", "CUSTCODE"}});
    OnModal(QStringLiteral("FrmForeignKeyRelation"), [&](QWidget* d) {
        QVERIFY(!Find<QWidget>(d, "FkParentCombo")->isEnabled());
        QVERIFY(!Find<QWidget>(d, "AddFKBtn")->isEnabled());
        QCOMPARE(Find<QLineEdit>(d, "DBEdit1")->text(), QStringLiteral("FK_ORDERS_WH"));
        // The radio indexes equal the stored codes: delete 3 in DBRadioGroup1, update 1 in
        // DBRadioGroup2.
        QCOMPARE(Find<widgets::DBRadioGroup>(d, "DBRadioGroup1")->itemIndex(), 3);
        QCOMPARE(Find<widgets::DBRadioGroup>(d, "DBRadioGroup2")->itemIndex(), 1);
        QCOMPARE(Find<widgets::DBGrid>(d, "wwDBGrid1")->model()->rowCount(), 1);
        // The parent combo takes its value and offers the tables.
        auto* parent = Find<QComboBox>(d, "FkParentCombo");
        QCOMPARE(parent->currentText(), QStringLiteral("WAREHOUSE"));
        QVERIFY(Items(parent).contains(QStringLiteral("CUSTOMER")));

        // What "Add" does (its button is off in both uses): a new key whose name is
        // proposed when the parent combo is left.
        auto* dialog = static_cast<TFrmForeignKeyRelation*>(d);
        dialog->AddFKBtnClick();
        // Add enables the parent combo for the new key.
        QVERIFY(parent->isEnabled());
        Pick(parent, QStringLiteral("CUSTOMER"));
        // Picking a parent moves RelationsDM's Relations to that table.
        QCOMPARE(Str(RelationsDM->Relations, "RDB$RELATION_NAME"), QStringLiteral("CUSTOMER"));
        Find<QLineEdit>(d, "DBEdit1")->setFocus(); // leaves the combo
        // The name proposed on leaving the combo carries an FK_ prefix, unlike the
        // ORDERS_REF_CUSTOMER of the add dialog.
        QCOMPARE(Find<QLineEdit>(d, "DBEdit1")->text(), QStringLiteral("FK_ORDERS_REF_CUSTOMER"));
        // Deleting the new key leaves only the key loaded before.
        dialog->DeleteFKBtnClick();
        QCOMPARE(Column(v()->FKeyProps, "KEYNAME"), QStringList{QStringLiteral("FK_ORDERS_WH")});
        Click(d, "BitBtn1");
    });
    QVERIFY(ShowForeignKeyEditDialog(QStringLiteral("WAREHOUSE")));
    QStringList clauses;
    QString keyName;
    v()->BuildForeignKeyClauses(clauses, keyName);
    // The loaded key comes out with its rules and its pair unchanged.
    QCOMPARE(clauses, QStringList{QStringLiteral("         constraint FK_ORDERS_WH foreign key  (CUSTCODE) references "
                                                 "WAREHOUSE (CODE) ON UPDATE CASCADE  ON DELETE SET NULL ;")});
}

// ------------------------------------------------------------------ index dialog

void TestDesignDialogs::indexDialog()
{
    LoadOrders(v());
    OnModal(QStringLiteral("FrmIndexProp"), [&](QWidget* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Indexes of Table : ORDERS"));
        // Delete on empty lists does nothing.
        Click(d, "DeleteIdxBtn");
        Click(d, "DeleteIndexColumnBtn");
        auto* indexes = Find<widgets::DBGrid>(d, "IndexNameGrid");
        // Name, descending and unique columns, in characters; a -1 would mark a column drawn
        // narrower.
        QCOMPARE(Widths(indexes), (QList<int>{41, 5, 8}));
        QCOMPARE(Widths(Find<widgets::DBGrid>(d, "IndexColumnNameGrid")), QList<int>{56});
        Click(d, "AddIdxBtn");
        // The name column takes name characters only, in upper case.
        TypeCell(indexes, 0, 0, QStringLiteral("ix-orders note"));
        QCOMPARE(Str(v()->IndexProps, "NAME"), QStringLiteral("IXORDERSNOTE"));
        // Desc and Unique are check boxes storing 1.
        indexes->setCurrentIndex(indexes->model()->index(0, 1));
        QTest::keyClick(indexes, Qt::Key_Space);
        indexes->setCurrentIndex(indexes->model()->index(0, 2));
        QTest::keyClick(indexes, Qt::Key_Space);
        QCOMPARE(Str(v()->IndexProps, "SORT"), QStringLiteral("1"));
        QCOMPARE(Str(v()->IndexProps, "UNIQUE"), QStringLiteral("1"));

        auto* columns = Find<widgets::DBGrid>(d, "IndexColumnNameGrid");
        for (const char* column : {"NOTE", "QTY"}) {
            Click(d, "AddIndexColumnBtn");
            // Each added column row is the last one; its cell editor is a lookup combo of the
            // table's columns.
            auto* field = OpenCell<QComboBox>(columns, columns->model()->rowCount() - 1, 0);
            QVERIFY(field);
            QCOMPARE(field->objectName(), QStringLiteral("wwDBLookupCombo1"));
            Pick(field, QString::fromLatin1(column));
        }
        // Renamed once its columns are there: they stay with it.
        TypeCell(indexes, 0, 0, QStringLiteral("IX_ORDERS_NOTE"));
        v()->IndexProps->CheckBrowseMode(); // moving on posts the name
        QCOMPARE(Column(v()->IndexFields, "FIELDNAME"), (QStringList{"NOTE", "QTY"}));

        // A second index, its last column deleted: it stays, without columns.
        Click(d, "AddIdxBtn");
        TypeCell(indexes, 1, 0, QStringLiteral("IX_EMPTY"));
        Click(d, "AddIndexColumnBtn");
        // Row 0 of the columns grid, which now shows only IX_EMPTY's columns.
        Pick(OpenCell<QComboBox>(columns, 0, 0), QStringLiteral("ID"));
        Click(d, "DeleteIndexColumnBtn");
        QCOMPARE(columns->model()->rowCount(), 0);
        QCOMPARE(indexes->model()->rowCount(), 2);
        QCOMPARE(indexes->model()->index(1, 0).data().toString(), QStringLiteral("IX_EMPTY"));
        // Back to the first index before the screenshot.
        indexes->setCurrentIndex(indexes->model()->index(0, 0));
        Shoot(d, QStringLiteral("indexes"));
        CheckLayout(d);
        Click(d, "OkBtn");
    });
    QVERIFY(ShowIndexDialog());
    QStringList script, drops;
    // IX_EMPTY, without columns, gets no statement; the first entry is the empty line before the
    // create.
    v()->BuildIndexStatements(script, &drops);
    QCOMPARE(script, (QStringList{QString(), "CREATE UNIQUE DESCENDING INDEX IX_ORDERS_NOTE ON ORDERS(NOTE,QTY);"}));
    QCOMPARE(drops, QStringList{"DROP INDEX IX_ORDERS_NOTE;"});
    Run(script);
    // RDB$UNIQUE_FLAG 1 marks a unique index and RDB$INDEX_TYPE 1 a descending one; the segments
    // come in column order.
    QCOMPARE(Rows(m_session->targetPath, QStringLiteral("SELECT I.RDB$UNIQUE_FLAG, I.RDB$INDEX_TYPE, S.RDB$FIELD_NAME "
                                                        "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = "
                                                        "I.RDB$INDEX_NAME WHERE I.RDB$INDEX_NAME = 'IX_ORDERS_NOTE' "
                                                        "ORDER BY S.RDB$FIELD_POSITION")),
             (QStringList{"1 1 NOTE", "1 1 QTY"}));
    // The drop list removes the index from the target again.
    Run(drops);

    // Cancel keeps what was entered.
    OnModal(QStringLiteral("FrmIndexProp"), [&](QWidget* d) {
        Click(d, "AddIdxBtn");
        // Row 2 is the third index, after IX_ORDERS_NOTE and IX_EMPTY.
        TypeCell(Find<widgets::DBGrid>(d, "IndexNameGrid"), 2, 0, QStringLiteral("IX_KEPT"));
        Click(d, "CancelBtn");
    });
    // Cancel returns false but leaves the rows in place.
    QVERIFY(!ShowIndexDialog());
    // Posts the pending IX_KEPT row so that it is read below.
    v()->IndexProps->CheckBrowseMode();
    QCOMPARE(Column(v()->IndexProps, "NAME"), (QStringList{"IX_ORDERS_NOTE", "IX_EMPTY", "IX_KEPT"}));
}

// ------------------------------------------------------------------ check dialog, column mode

void TestDesignDialogs::columnCheckDialog()
{
    OpenAll(v());
    // A table with a named primary key; ID is its key column.
    SetTable(v(), QStringLiteral("SHIPMENT"), QStringLiteral("PK_SHIPMENT"));
    AddRow(v()->RelationFields, {{"NAME", "ID"}, {"TYPE", 7}, {"PRIMARY", 1}});
    AddRow(v()->RelationFields, {{"NAME", "STATUS"}, {"TYPE", 2}, {"LENGTH", 1}});
    // What the table dialog does for the column check: a new check row for the current column.
    v()->CheckPropsStandard->Insert();
    // Created directly, not through OnModal, so the test drives it after show() and reads its
    // result.
    TFrmCheckProperty dialog;
    dialog.SetColumnCaption(QStringLiteral("STATUS"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Field Check for Field : STATUS"));
    // Link, operator and value columns; the value column asks for 255 characters.
    QCOMPARE(Widths(dialog.wwDBGrid1), (QList<int>{10, 10, 255}));
    QCOMPARE(Widths(dialog.CheckListValueGrid), QList<int>{38});
    // The column is shown, not edited: the check would lose its column.
    QCOMPARE(dialog.DBEdit1->text(), QStringLiteral("STATUS"));
    QVERIFY(dialog.DBEdit1->isReadOnly());
    // The proposed name joins CK_, the table name shortened to SHIPME, and the column.
    QCOMPARE(dialog.ConstraintNameEdit->text(), QStringLiteral("CK_SHIPME_STATUS"));
    dialog.ConstraintNameEdit->setFocus();
    dialog.ConstraintNameEdit->selectAll();
    QTest::keyClicks(dialog.ConstraintNameEdit, QStringLiteral("ck_ship status"));
    QCOMPARE(dialog.ConstraintNameEdit->text(), QStringLiteral("CK_SHIPSTATUS"));
    // Conditions: STATUS <> 'X' AND NOT STATUS IS NULL, and a list NOT IN ('Q').
    dialog.PageControl1->setCurrentIndex(1);
    for (int row = 0; row < 2; ++row) {
        QTest::mouseClick(dialog.Button2, Qt::LeftButton);
        // Row 0 gets link None and operator !=, row 1 AND NOT and IS NULL, which takes no value.
        Pick(OpenCell<QComboBox>(dialog.wwDBGrid1, row, 0), row == 0 ? QStringLiteral("None") : QStringLiteral("AND NOT"));
        Pick(OpenCell<QComboBox>(dialog.wwDBGrid1, row, 1), row == 0 ? QStringLiteral("Field !=") : QStringLiteral("IS NULL"));
    }
    TypeCell(dialog.wwDBGrid1, 0, 2, QStringLiteral("'X'"));
    // "Field !=" is stored as operator 9 and written as <>.
    QVERIFY(v()->CheckPropValues->Locate(QStringLiteral("OPERATOR"), 9));
    // A third row, deleted again.
    QTest::mouseClick(dialog.Button2, Qt::LeftButton);
    // Button1 deletes the current row, the third one just added.
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    QCOMPARE(dialog.wwDBGrid1->model()->rowCount(), 2);
    dialog.PageControl1->setCurrentIndex(2);
    // Modifier button 1 is NOT IN.
    QTest::mouseClick(dialog.ConstraintModifier->button(1), Qt::LeftButton);
    QTest::mouseClick(dialog.AddNewListValue, Qt::LeftButton);
    TypeCell(dialog.CheckListValueGrid, 0, 0, QStringLiteral("'Q'"));
    Shoot(&dialog, QStringLiteral("column-check"));
    CheckLayout(&dialog);
    QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    // OK accepts and posts both check tables, leaving them in Browse.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(v()->CheckPropsStandard->State(), data::DataSetState::Browse);
    QCOMPARE(v()->CheckPropValues->State(), data::DataSetState::Browse);

    // The full new-table script, since SHIPMENT does not exist on the target yet.
    const QStringList script = v()->BuildCreateTableScript();
    const QString text = ScriptText(script);
    QVERIFY2(text.contains(QStringLiteral(" CONSTRAINT CK_SHIPSTATUS CHECK (\r\n (STATUS <> 'X' )  AND NOT (STATUS IS NULL  ) "
                                          "\r\n AND STATUS NOT IN ('Q')\r\n)")),
             qPrintable(text));
    Run(script);
    const QString target = m_session->targetPath;
    QCOMPARE(Rows(target, QStringLiteral("SELECT RDB$CONSTRAINT_TYPE FROM RDB$RELATION_CONSTRAINTS WHERE "
                                         "RDB$CONSTRAINT_NAME = 'CK_SHIPSTATUS'")),
             QStringList{"CHECK"});
    // 'A' passes; 'X' fails the <> condition and 'Q' the NOT IN list.
    QVERIFY(Succeeds(target, QStringLiteral("INSERT INTO SHIPMENT VALUES (1, 'A')")));
    QVERIFY(!Succeeds(target, QStringLiteral("INSERT INTO SHIPMENT VALUES (2, 'X')")));
    QVERIFY(!Succeeds(target, QStringLiteral("INSERT INTO SHIPMENT VALUES (3, 'Q')")));
    // The table is dropped for later tests.
    Run({QStringLiteral("DROP TABLE SHIPMENT;")});
}

// ------------------------------------------------------------------ table-check dialog

void TestDesignDialogs::tableCheckDialog()
{
    OpenAll(v());
    SetTable(v(), QStringLiteral("PRICES"));
    AddRow(v()->RelationFields, {{"NAME", "LOW"}, {"TYPE", 7}});
    AddRow(v()->RelationFields, {{"NAME", "HIGH"}, {"TYPE", 7}});

    // Both empty: closes and writes no check.
    OnModal(QStringLiteral("FrmTRCheck"), [&](QWidget* d) { Click(d, "BitBtn1"); });
    // Closing with both fields empty counts as accepted: true, and no message.
    QVERIFY(ShowTableCheckDialog());
    QVERIFY(m_prompts->messages.isEmpty());

    bool shot = false;
    OnModal(QStringLiteral("FrmTRCheck"), [&](QWidget* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Edit table related check constraint"));
        // The table name is shown but cannot be edited.
        QVERIFY(!Find<QWidget>(d, "RelationNameEdit")->isEnabled());
        QCOMPARE(Find<QLineEdit>(d, "RelationNameEdit")->text(), QStringLiteral("PRICES"));
        // A name without a condition: OK posts it, and then neither OK nor Cancel closes.
        Type(d, "CheckNameEdit", QStringLiteral("ck_prices range"));
        QCOMPARE(Find<QLineEdit>(d, "CheckNameEdit")->text(), QStringLiteral("CK_PRICESRANGE"));
        Click(d, "BitBtn1");
        QVERIFY(d->isVisible());
        Click(d, "BitBtn2");
        QVERIFY(d->isVisible());
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(d->isVisible());
        // One "No Check defined" per attempt: OK, Cancel and Escape.
        QCOMPARE(m_prompts->messages, QStringList(3, QStringLiteral("No Check defined")));
        m_prompts->messages.clear();
        // A condition without a name: refused the other way.
        auto* name = Find<QLineEdit>(d, "CheckNameEdit");
        name->setFocus();
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        Type(d, "CheckMemo", QStringLiteral("LOW <= HIGH"));
        Click(d, "BitBtn1");
        QVERIFY(d->isVisible());
        QCOMPARE(m_prompts->messages, QStringList{QStringLiteral("Name for Check Constraint is missing")});
        Type(d, "CheckNameEdit", QStringLiteral("CK_PRICES_RANGE"));
        Shoot(d, QStringLiteral("table-check"));
        CheckLayout(d);
        shot = true;
        Click(d, "BitBtn1");
    });
    QVERIFY(ShowTableCheckDialog());
    QVERIFY(shot);
    // Name and condition land in RelationProps as CNNAME and CHECK, the fields the new-table
    // script takes the table check from.
    QCOMPARE(Str(v()->RelationProps, "CNNAME"), QStringLiteral("CK_PRICES_RANGE"));
    QCOMPARE(Str(v()->RelationProps, "CHECK"), QStringLiteral("LOW <= HIGH"));

    // Cancel drops an edit not yet posted.
    OnModal(QStringLiteral("FrmTRCheck"), [&](QWidget* d) {
        Type(d, "CheckMemo", QStringLiteral(" AND LOW >= 0"));
        Click(d, "BitBtn2");
    });
    // Cancel returns false, and the stored condition stays as it was.
    QVERIFY(!ShowTableCheckDialog());
    QCOMPARE(Str(v()->RelationProps, "CHECK"), QStringLiteral("LOW <= HIGH"));

    const QStringList script = v()->BuildCreateTableScript();
    Run(script);
    const QString target = m_session->targetPath;
    QCOMPARE(Rows(target, QStringLiteral("SELECT RDB$CONSTRAINT_TYPE FROM RDB$RELATION_CONSTRAINTS WHERE "
                                         "RDB$CONSTRAINT_NAME = 'CK_PRICES_RANGE'")),
             QStringList{"CHECK"});
    // LOW 1 and HIGH 2 pass LOW <= HIGH; 3 and 2 do not.
    QVERIFY(Succeeds(target, QStringLiteral("INSERT INTO PRICES VALUES (1, 2)")));
    QVERIFY(!Succeeds(target, QStringLiteral("INSERT INTO PRICES VALUES (3, 2)")));
    Run({QStringLiteral("DROP TABLE PRICES;")});
}

// ------------------------------------------------------------------ memo window

void TestDesignDialogs::memoWindow()
{
    // A live query on the target's NOTES table, whose check refuses "bad".
    Run({QStringLiteral("INSERT INTO NOTES VALUES (1, 'ALTER TABLE ORDERS DROP CONSTRAINT FK_ORDERS_CUSTOMER;');")});
    // The row inserted above holds an ALTER statement only as text for the memo; it is never run.
    fb::Connection* target = IbMasterDM->DefaultDatabase;
    fb::Transaction transaction(target);
    // Autocommit makes each post visible at once to the separate connection that stored() uses.
    transaction.setAutoCommit(true);
    data::TSqlQuery notes(target, &transaction, QStringLiteral("Notes"));
    notes.setSQL({QStringLiteral("SELECT * FROM NOTES")});
    notes.setKeyLinks({QStringLiteral("ID")});
    // ExpandMemoField works on this data source and the field named in the call.
    data::TDataSource source(&notes);
    notes.Open();
    const QString path = m_session->targetPath;
    const QString kUndo = QStringLiteral("ALTER TABLE ORDERS ADD CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTNO) "
                                         "REFERENCES CUSTOMER (ID) ON UPDATE CASCADE ON DELETE SET NULL;");
    // Reads the stored text on a connection of its own, so it shows only what was committed.
    auto stored = [&] { return Rows(path, QStringLiteral("SELECT TXT FROM NOTES WHERE ID = 1")).value(0); };

    // OK posts what was typed.
    OnModal(QStringLiteral("MemoExpandFrm"), [&](QWidget* d) {
        auto* memo = Find<DBCodeEditor>(d, "DBMemo");
        QCOMPARE(memo->text(), QStringLiteral("ALTER TABLE ORDERS DROP CONSTRAINT FK_ORDERS_CUSTOMER;"));
        // The memo has the focus when the window opens.
        QCOMPARE(QApplication::focusWidget(), memo);
        QVERIFY(memo->lexer() && QString::fromLatin1(memo->lexer()->language()) == QLatin1String("SQL"));
        memo->selectAll();
        QTest::keyClicks(memo, kUndo);
        Shoot(d, QStringLiteral("memo"));
        Click(d, "BitBtn1");
    });
    QVERIFY(ExpandMemoField(&source, QStringLiteral("TXT")));
    // OK posted and committed the typed text.
    QCOMPARE(stored(), kUndo);
    // Browse, so no edit is left pending.
    QCOMPARE(notes.State(), data::DataSetState::Browse);

    // Cancel drops it.
    OnModal(QStringLiteral("MemoExpandFrm"), [&](QWidget* d) {
        auto* memo = Find<DBCodeEditor>(d, "DBMemo");
        memo->selectAll();
        QTest::keyClicks(memo, QStringLiteral("dropped"));
        Click(d, "BitBtn2");
    });
    // Cancel returns false; both the database and the query still hold kUndo.
    QVERIFY(!ExpandMemoField(&source, QStringLiteral("TXT")));
    QCOMPARE(stored(), kUndo);
    QCOMPARE(Str(&notes, "TXT"), kUndo);

    // A post the database refuses: told, taken back, and the row shows what is stored.
    OnModal(QStringLiteral("MemoExpandFrm"), [&](QWidget* d) {
        auto* memo = Find<DBCodeEditor>(d, "DBMemo");
        memo->selectAll();
        // The text contains "bad", which the NOTES column check refuses.
        QTest::keyClicks(memo, QStringLiteral("a bad text"));
        Click(d, "BitBtn1");
    });
    // The post fails: false, one message, the edit taken back and the row showing kUndo again.
    QVERIFY(!ExpandMemoField(&source, QStringLiteral("TXT")));
    QCOMPARE(m_prompts->messages, QStringList{QStringLiteral("An error occurs, did not update field")});
    QCOMPARE(notes.State(), data::DataSetState::Browse);
    QCOMPARE(Str(&notes, "TXT"), kUndo);
    QCOMPARE(stored(), kUndo);
    // The query is closed before the last case.
    notes.Close();

    // Not a live query: nothing is shown.
    OpenAll(v());
    QVERIFY(!ExpandMemoField(v()->RPropSrc, QStringLiteral("CHECK")));
}

// QTEST_MAIN with a full application, since the dialogs are shown on screen.
QTEST_MAIN(TestDesignDialogs)
#include "tst_designdialogs.moc"
