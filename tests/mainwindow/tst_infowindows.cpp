// The key, field and index information windows on a real target database: what
// they show for the current table, that they are views only, and the drops they offer.
#include "../repository/Pilot.h"
#include "Shop.h"
#include "catalogue/FieldInfoFrm.h"
#include "catalogue/IndexInfoFrm.h"
#include "catalogue/InfoFrKeyFrm.h"
#include "catalogue/InfoPKeyFrm.h"
#include "platform/widgets/DBCheckBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBMemo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace testsupport;

namespace {

void onTable(const char* table)
{
    // A failed QVERIFY here returns only from this helper; the failure is recorded, but the
    // calling test keeps running.
    QVERIFY(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), QString::fromLatin1(table)));
}

QStringList column(widgets::DBGrid* grid, int col = 0)
{
    // Collects the display text of one column for every row, column 0 by default.
    QStringList values;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        values << grid->model()->index(row, col).data().toString();
    return values;
}

QString title(widgets::DBGrid* grid, int col)
{
    // Reads the grid's horizontal header text, trailing spaces included.
    return grid->model()->headerData(col, Qt::Horizontal).toString();
}

// Clicks the row whose first column reads `text`.
void pick(widgets::DBGrid* grid, const QString& text)
{
    // Row of the first match in column 0, or -1 when the text is absent.
    const int row = column(grid).indexOf(text);
    QVERIFY2(row >= 0, qPrintable(text));
    // Clicks the centre of the cell in the viewport so the selection goes through the user's mouse
    // path; the next line checks that the current row really moved.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
    QCOMPARE(grid->currentIndex().row(), row);
}

void shoot(QWidget* w, const char* name)
{
    // Does nothing unless a screenshot folder is set.
    const QString folder = qEnvironmentVariable("RELVANE_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCoreApplication::processEvents();
    QVERIFY(w->grab().save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
}

} // namespace

class TestInfoWindows : public QObject {
    Q_OBJECT
private slots:
    void entryProcedures_data();
    void entryProcedures();
    void foreignKeys();
    void primaryKey();
    void fields();
    void fieldsShowTheDeclaredType();
    void viewsOnly();
    void dropColumn();
    void indexes();
    void dropIndex();
    void addFieldAndIndex();
};

void TestInfoWindows::entryProcedures_data()
{
    // The caption is checked only when non-empty and the kind only when non-zero; both are left
    // blank for the fields and index windows.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("kind");
    QTest::newRow("foreign keys") << "LONER" << "FrmInfoFrKey" << "Foreign Keys for : LONER" << 2;
    QTest::newRow("primary key") << "PARENT" << "FrmParentKeyInfo" << "Primary Key for : PARENT" << 1;
    QTest::newRow("fields") << "CHILD" << "FrmFieldsInfo" << "" << 0;
    QTest::newRow("indexes") << "CHILD" << "FrmIndexInfo" << "" << 0;
}

void TestInfoWindows::entryProcedures()
{
    QFETCH(QString, table);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(int, kind);
    // The pilot answers the modal window: it notes the caption and, where the window has a
    // ConstraintGrid, its row count, then closes it. Otherwise rows stays at -1.
    Shop shop;
    onTable(table.toLatin1().constData());
    ModalPilot pilot;
    QString shownCaption;
    int rows = -1;
    pilot.on(window, [&](QWidget* w) {
        shownCaption = w->windowTitle();
        if (auto* grid = w->findChild<widgets::DBGrid*>(QStringLiteral("ConstraintGrid")))
            rows = grid->model()->rowCount();
        QTest::mouseClick(child<QPushButton>(w, "CloseBtn"), Qt::LeftButton);
        return true;
    });
    // Starts the entry procedure that matches the window name; any other name falls through to the
    // index window.
    if (window == QLatin1String("FrmInfoFrKey"))
        ShowForeignKeyInfo();
    else if (window == QLatin1String("FrmParentKeyInfo"))
        ShowPrimaryKeyInfo();
    else if (window == QLatin1String("FrmFieldsInfo"))
        ShowFieldsInfo();
    else
        ShowIndexInfo();
    // Exactly one modal window must have been met.
    QCOMPARE(pilot.seen, QStringList{window});
    if (!caption.isEmpty())
        QCOMPARE(shownCaption, caption);
    // LONER has only a unique constraint, so the foreign-key window lists no rows.
    if (window == QLatin1String("FrmInfoFrKey"))
        QCOMPARE(rows, 0); // a table without foreign keys
    // The kind stays selected after the window closed.
    if (kind)
        QCOMPARE(int(RelationsDM->FConstraintKind), kind);
}

void TestInfoWindows::foreignKeys()
{
    Shop shop;
    // A table with two references, to two tables.
    const QStringList ddl{QStringLiteral("CREATE TABLE LINK (ID INTEGER NOT NULL PRIMARY KEY, P INTEGER, L INTEGER,"),
                          QStringLiteral("  CONSTRAINT FK_LINK_PARENT FOREIGN KEY (P) REFERENCES PARENT (ID),"),
                          QStringLiteral("  CONSTRAINT FK_LINK_LONER FOREIGN KEY (L) REFERENCES LONER (ID));")};
    // The script must return 0; onTable then finds LINK, so the catalogue has been read again
    // after the script.
    QCOMPARE(IbMasterDM->RunScript(&ddl, {.closeTarget = true, .reopenCatalogue = true}), 0);
    onTable("LINK");
    // Kind 2 is the same value entryProcedures expects after the foreign-key window.
    RelationsDM->SelectConstraintKind(2);
    TFrmInfoFrKey w;
    w.show();
    // The header text is compared exactly, trailing space included.
    QCOMPARE(title(w.ConstraintGrid, 0), QStringLiteral("Constraint "));
    QCOMPARE(title(w.ConstraintGrid, 1), QStringLiteral("Index"));
    QCOMPARE(title(w.FieldGrid, 0), QStringLiteral("Field"));
    QCOMPARE(title(w.RefFieldGrid, 0), QStringLiteral("Fields"));
    // LINK's two references give two constraint rows.
    QCOMPARE(column(w.ConstraintGrid).size(), 2);
    // Picking a constraint moves the detail grids: for FK_LINK_PARENT that is column P referencing
    // PARENT.ID, and for FK_LINK_LONER it is L referencing LONER.
    pick(w.ConstraintGrid, QStringLiteral("FK_LINK_PARENT"));
    QCOMPARE(w.RelationEdit->text(), QStringLiteral("LINK"));
    QCOMPARE(column(w.FieldGrid), QStringList{QStringLiteral("P")});
    QCOMPARE(w.RefRelationEdit->text(), QStringLiteral("PARENT"));
    QCOMPARE(column(w.RefFieldGrid), QStringList{QStringLiteral("ID")});
    pick(w.ConstraintGrid, QStringLiteral("FK_LINK_LONER"));
    QCOMPARE(column(w.FieldGrid), QStringList{QStringLiteral("L")});
    QCOMPARE(w.RefRelationEdit->text(), QStringLiteral("LONER"));
    shoot(&w, "info-foreign-keys");
}

void TestInfoWindows::primaryKey()
{
    Shop shop;
    onTable("PARENT");
    RelationsDM->SelectConstraintKind(1);
    {
        TFrmParentKeyInfo w;
        w.show();
        // The primary key is declared inline without a name, so Firebird gives the constraint an
        // INTEG_ name and its index an RDB$PRIMARY name.
        QVERIFY(w.ConstraintNameEdit->text().startsWith(QStringLiteral("INTEG_")));
        QVERIFY(w.IndexNameEdit->text().startsWith(QStringLiteral("RDB$PRIMARY")));
        QCOMPARE(column(w.FieldGrid), QStringList{QStringLiteral("ID")});
        // The single key column sits at position 0.
        QCOMPARE(column(w.FieldGrid, 1), QStringList{QStringLiteral("0")});
        QCOMPARE(title(w.FieldGrid, 1), QStringLiteral("Pos"));
        shoot(&w, "info-primary-key");
    }
    // A table without a primary key: empty fields and list.
    onTable("LONER");
    // LONER's unique constraint is not a primary key, so the window shows empty fields.
    TFrmParentKeyInfo w;
    w.show();
    QVERIFY(w.ConstraintNameEdit->text().isEmpty());
    QCOMPARE(w.FieldGrid->model()->rowCount(), 0);
}

void TestInfoWindows::fields()
{
    Shop shop;
    onTable("CHILD");
    TFrmFieldsInfo w;
    w.show();
    // The columns are listed in the order CHILD declares them.
    QCOMPARE(column(w.FieldGrid),
             (QStringList{QStringLiteral("ID"), QStringLiteral("PARENT_ID"), QStringLiteral("CODE")}));
    QCOMPARE(title(w.FieldGrid, 0), QStringLiteral("Fields"));
    pick(w.FieldGrid, QStringLiteral("CODE"));
    // CODE is NOT NULL, so it shows as mandatory; PARENT_ID is nullable, so it does not.
    QVERIFY(w.MandatoryCheck->isChecked());
    QCOMPARE(w.TypeEdit->text(), QStringLiteral("37"));
    pick(w.FieldGrid, QStringLiteral("PARENT_ID"));
    QVERIFY(!w.MandatoryCheck->isChecked());
    QCOMPARE(w.TypeEdit->text(), QStringLiteral("8"));
    QCOMPARE(w.LengthEdit->text(), QStringLiteral("4"));
    QCOMPARE(w.ScaleEdit->text(), QStringLiteral("0"));
    QVERIFY(w.Button1->isEnabled());
    shoot(&w, "info-fields");
    // The first window is closed before a second one opens on LONER.
    w.close();

    onTable("LONER");
    TFrmFieldsInfo loner;
    loner.show();
    pick(loner.FieldGrid, QStringLiteral("NOTE"));
    // The default is shown with its DEFAULT keyword; NOTE has no computed expression, while TOTAL
    // shows its expression.
    QCOMPARE(loner.DefaultMemo->toPlainText(), QStringLiteral("DEFAULT 'none'"));
    QVERIFY(loner.ComputedMemo->toPlainText().isEmpty());
    pick(loner.FieldGrid, QStringLiteral("TOTAL"));
    QVERIFY(loner.ComputedMemo->toPlainText().contains(QStringLiteral("ID * 2")));
}

void TestInfoWindows::fieldsShowTheDeclaredType()
{
    // No submodels are needed; the extra DDL adds a domain-typed column, a character-set column
    // and a scaled numeric.
    Shop shop(false, QStringLiteral("CREATE DOMAIN D_MONEY AS DECIMAL(15,2);\n"
                                    "CREATE TABLE PRICED (ID INTEGER NOT NULL, PRICE D_MONEY, NOTE VARCHAR(20),\n"
                                    "  LABEL VARCHAR(12) CHARACTER SET WIN1252, SHARE NUMERIC(5,3));\n"));
    onTable("PRICED");
    TFrmFieldsInfo loner;
    loner.show();
    // Beside the codes, the type as declared, and the domain where the column has its own.
    const QList<QPair<QString, QString>> declared{
        {QStringLiteral("PRICE"), QStringLiteral("DECIMAL(15,2) \u2014 domain D_MONEY")},
        {QStringLiteral("LABEL"), QStringLiteral("VARCHAR(12) CHARACTER SET WIN1252")},
        {QStringLiteral("NOTE"), QStringLiteral("VARCHAR(20)")},
        {QStringLiteral("ID"), QStringLiteral("INTEGER")},
        {QStringLiteral("SHARE"), QStringLiteral("NUMERIC(5,3)")},
    };
    // Each column is picked in turn, and its read-only declared-type line is compared with the
    // expected text.
    for (const auto& [name, line] : declared) {
        pick(loner.FieldGrid, name);
        QCOMPARE(loner.DeclaredEdit->text(), line);
        QVERIFY(loner.DeclaredEdit->isReadOnly());
    }
    shoot(&loner, "info-fields-declared");
}

void TestInfoWindows::viewsOnly()
{
    Shop shop;
    onTable("CHILD");
    TFrmFieldsInfo w;
    // Typing, a new default, a checkbox click, Insert and Ctrl+Delete are all tried against the
    // window; none may change data.
    w.show();
    pick(w.FieldGrid, QStringLiteral("PARENT_ID"));
    w.TypeEdit->setFocus();
    QTest::keyClicks(w.TypeEdit, QStringLiteral("99"));
    QTest::keyClick(w.TypeEdit, Qt::Key_Return);
    w.DefaultMemo->setFocus();
    QTest::keyClicks(w.DefaultMemo, QStringLiteral("DEFAULT 1"));
    QTest::mouseClick(w.MandatoryCheck, Qt::LeftButton);
    QTest::keyClick(w.FieldGrid, Qt::Key_Insert);
    QTest::keyClick(w.FieldGrid, Qt::Key_Delete, Qt::ControlModifier);
    // Neither dataset may have left browse state.
    for (data::TDataSet* ds : {static_cast<data::TDataSet*>(RelationsDM->Fields),
                               static_cast<data::TDataSet*>(RelationsDM->RelationFields)})
        QCOMPARE(ds->State(), data::DataSetState::Browse);
    QCOMPARE(w.TypeEdit->text(), QStringLiteral("8"));
    QVERIFY(!w.MandatoryCheck->isChecked());
    // Still three columns, and no prompt was raised.
    QCOMPARE(RelationsDM->RelationFields->RecordCount(), 3);
    QVERIFY(shop.prompts.messages.isEmpty());
    QVERIFY(shop.prompts.questions.isEmpty());
}

void TestInfoWindows::dropColumn()
{
    Shop shop;
    onTable("CHILD");
    {
        TFrmFieldsInfo w;
        w.show();
        // An index still uses CODE: Firebird refuses, and says why.
        pick(w.FieldGrid, QStringLiteral("CODE"));
        // Two yes answers are queued for the confirmations the drop asks for.
        shop.prompts.confirmAnswers = {true, true};
        QTest::mouseClick(w.Button2, Qt::LeftButton);
        // Firebird's refusal comes back as one message naming the column and table.
        QCOMPARE(shop.prompts.messages.size(), 1);
        QVERIFY2(shop.prompts.messages.first().startsWith(QStringLiteral("The change failed;")),
                 qPrintable(shop.prompts.messages.first()));
        QVERIFY2(shop.prompts.messages.first().contains(QStringLiteral("column CODE from table CHILD is referenced")),
                 qPrintable(shop.prompts.messages.first()));
        QCOMPARE(column(w.FieldGrid).size(), 3);
        // A failed drop records no change in the repository.
        QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from modellchange")), 0);
    }
    onTable("PARENT");
    TFrmFieldsInfo w;
    w.show();
    pick(w.FieldGrid, QStringLiteral("NAME"));
    // The message count stays at 1, so dropping NAME added no new message.
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    QCOMPARE(shop.prompts.messages.size(), 1);
    QCOMPARE(column(w.FieldGrid), QStringList{QStringLiteral("ID")});
    QCOMPARE(shop.currentTable(), QStringLiteral("PARENT"));
    // After the drop, one column of PARENT is left in the target catalogue.
    QCOMPARE(shop.targetCount(QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name = "
                                             "'PARENT'")),
             1);
    // One change row is recorded for PARENT.NAME, and its undo statement adds the column back.
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from modellchange where aktion = 45 and tabelle_rel = "
                                           "'PARENT' and fieldrel = 'NAME' and undostatement starting with "
                                           "'ALTER TABLE PARENT ADD NAME'")),
             1);
}

void TestInfoWindows::indexes()
{
    Shop shop;
    onTable("CHILD");
    TFrmIndexInfo w;
    w.show();
    // CHILD has three indexes: its primary key's, the foreign key's and IX_CHILD_CODE.
    QCOMPARE(column(w.IndexGrid).size(), 3);
    QCOMPARE(title(w.IndexGrid, 0), QStringLiteral("Index"));
    pick(w.IndexGrid, QStringLiteral("IX_CHILD_CODE"));
    QVERIFY(!w.UniqueCheck->isChecked());
    QVERIFY(w.ActiveCheck->isChecked());
    QVERIFY(w.UserDefinedCheck->isChecked());
    QVERIFY(w.ForeignKeyEdit->text().isEmpty());
    QCOMPARE(column(w.IndexFieldGrid), QStringList{QStringLiteral("CODE")});
    // A named constraint's index carries the constraint's name.
    pick(w.IndexGrid, QStringLiteral("FK_CHILD_PARENT"));
    // The foreign key's row shows the referenced primary key's index, which has a generated
    // RDB$PRIMARY name.
    QVERIFY(w.ForeignKeyEdit->text().startsWith(QStringLiteral("RDB$PRIMARY")));
    QCOMPARE(column(w.IndexFieldGrid), QStringList{QStringLiteral("PARENT_ID")});
    // The primary key's index name is generated, so it is found by prefix; value(0) gives an empty
    // string if none is listed.
    const QString pkIndex = column(w.IndexGrid).filter(QStringLiteral("RDB$PRIMARY")).value(0);
    pick(w.IndexGrid, pkIndex);
    QVERIFY(w.UniqueCheck->isChecked());
    QVERIFY(w.Button1->isEnabled());
    shoot(&w, "info-indexes");
}

void TestInfoWindows::dropIndex()
{
    Shop shop;
    onTable("CHILD");
    TFrmIndexInfo w;
    w.show();
    // An index a constraint owns cannot go.
    pick(w.IndexGrid, QStringLiteral("FK_CHILD_PARENT"));
    // The index belongs to a constraint, so the drop fails with one message that quotes the
    // statement and Firebird's reason; all three indexes stay.
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    QCOMPARE(shop.prompts.messages.size(), 1);
    QVERIFY2(shop.prompts.messages.first().contains(QStringLiteral("DROP INDEX FK_CHILD_PARENT")),
             qPrintable(shop.prompts.messages.first()));
    QVERIFY2(shop.prompts.messages.first().contains(QStringLiteral("Integrity Constraint")),
             qPrintable(shop.prompts.messages.first()));
    QCOMPARE(column(w.IndexGrid).size(), 3);
    pick(w.IndexGrid, QStringLiteral("IX_CHILD_CODE"));
    // Dropping IX_CHILD_CODE adds no message and leaves two rows.
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    QCOMPARE(shop.prompts.messages.size(), 1);
    QCOMPARE(column(w.IndexGrid).size(), 2);
    QCOMPARE(shop.currentTable(), QStringLiteral("CHILD"));
    QCOMPARE(shop.targetCount(QStringLiteral("select count(*) from rdb$indices where rdb$index_name = 'IX_CHILD_CODE'")),
             0);
    // The stored statement ends with CR LF, so the comparison appends those two characters.
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from modellchange where aktion = 22 and fieldrel = "
                                           "'IX_CHILD_CODE' and newsql = 'DROP INDEX IX_CHILD_CODE' || ascii_char(13) "
                                           "|| ascii_char(10)")),
             1);
}

// "Add Field" and "Add Index" design the new column and index in their dialogs and
// record them; the windows show them at once.
void TestInfoWindows::addFieldAndIndex()
{
    Shop shop;
    onTable("PARENT");
    ModalPilot pilot;
    // Fills the add-field dialog: the name REMARK, type VARCHAR and length 20, then confirms.
    pilot.on(QStringLiteral("FrmFieldEditAdd"), [](QWidget* d) {
        auto* name = child<QLineEdit>(d, "FieldNameEdit");
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("REMARK"));
        auto* type = child<QComboBox>(d, "FieldTypeEdit");
        type->setCurrentIndex(type->findText(QStringLiteral("VARCHAR")));
        // Setting the index by code does not emit activated, so it is emitted by hand to run the
        // dialog's reaction to the choice.
        emit type->activated(type->currentIndex());
        auto* length = child<QLineEdit>(d, "FieldLengthEdit");
        length->setFocus();
        QTest::keyClicks(length, QStringLiteral("20"));
        QTest::mouseClick(child<QPushButton>(d, "BitBtn1"), Qt::LeftButton);
        return true;
    });
    {
        TFrmFieldsInfo w;
        w.show();
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        // Confirmation succeeded only if no message was raised; the new column then shows at once
        // as the third row.
        QVERIFY2(shop.prompts.messages.isEmpty(), qPrintable(shop.prompts.messages.join('\n')));
        QCOMPARE(column(w.FieldGrid), (QStringList{QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("REMARK")}));
    }
    // Exactly one change row is recorded for the added column.
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from modellchange where aktion = 44 and tabelle_rel = "
                                           "'PARENT' and fieldrel = 'REMARK'")),
             1);

    // A second handler on the same pilot answers the index dialog.
    pilot.on(QStringLiteral("FrmIndexProp"), [](QWidget* d) {
        QTest::mouseClick(child<QPushButton>(d, "AddIdxBtn"), Qt::LeftButton);
        auto* indexes = child<widgets::DBGrid>(d, "IndexNameGrid");
        indexes->setFocus();
        indexes->setCurrentIndex(indexes->model()->index(0, 0));
        // Typing 'I' on the grid opens the cell editor with that first letter; the rest typed into
        // the editor completes the name, e.g. "I" + "X_PARENT_REMARK" = "IX_PARENT_REMARK".
        QTest::keyClick(indexes, 'I');
        if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            QTest::keyClicks(editor, QStringLiteral("X_PARENT_REMARK"));
            QTest::keyClick(editor, Qt::Key_Return);
        }
        // Pending events are run before the column button is clicked.
        QCoreApplication::processEvents();
        QTest::mouseClick(child<QPushButton>(d, "AddIndexColumnBtn"), Qt::LeftButton);
        auto* columns = child<widgets::DBGrid>(d, "IndexColumnNameGrid");
        const QModelIndex cell = columns->model()->index(0, 0);
        columns->setFocus();
        columns->setCurrentIndex(cell);
        columns->edit(cell);
        // The column cell opens a combo editor; REMARK is chosen and activated emitted by hand, as
        // above.
        if (auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget())) {
            combo->setCurrentIndex(combo->findText(QStringLiteral("REMARK")));
            emit combo->activated(combo->currentIndex());
        }
        // The current row goes back to the new index before OK is clicked.
        indexes->setCurrentIndex(indexes->model()->index(0, 0));
        QTest::mouseClick(child<QPushButton>(d, "OkBtn"), Qt::LeftButton);
        return true;
    });
    TFrmIndexInfo w;
    w.show();
    // Button1 opens the index dialog answered above; the new index must then appear in the window
    // and in the target catalogue.
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QVERIFY2(shop.prompts.messages.isEmpty(), qPrintable(shop.prompts.messages.join('\n')));
    QVERIFY2(column(w.IndexGrid).contains(QStringLiteral("IX_PARENT_REMARK")), qPrintable(column(w.IndexGrid).join(' ')));
    QCOMPARE(shop.targetCount(QStringLiteral("select count(*) from rdb$indices where rdb$index_name = 'IX_PARENT_REMARK'")),
             1);
    // Exactly one change row is recorded on PARENT.
    QCOMPARE(shop.repoCount(QStringLiteral("select count(*) from modellchange where aktion = 20 and tabelle_rel = "
                                           "'PARENT'")),
             1);
    // The navigator's current table is still PARENT.
    QCOMPARE(shop.currentTable(), QStringLiteral("PARENT"));
}

int main(int argc, char** argv)
{
    // The program's own application object is built before any widget; QTest then runs every slot
    // in declaration order.
    ui::Application app(argc, argv);
    TestInfoWindows test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_infowindows.moc"
