// The schema change actions on real databases: what each runs and records, that a
// failed run is shown and leaves nothing recorded, and that undoing the recorded
// change brings the catalogue back to what it was, compared as `isql-fb -x` shows
// it before the change and after the undo.
#include "Controls.h"
#include "Session.h"

#include "catalogue/DMRelations.h"
#include "platform/fb/FbStatement.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBRadioGroup.h"
#include "repository/ChangeProtocol.h"
#include "repository/DMIbMaster.h"
#include "tabledesign/DMVirtualData.h"
#include "tabledesign/SchemaActions.h"

#include <QProcess>
#include <QRadioButton>
#include <QtTest>

using namespace testsupport;

namespace {

const char* kShop = R"(
CREATE DOMAIN D_NAME AS VARCHAR(40) CHECK (VALUE <> '');
CREATE DOMAIN D_MONEY AS NUMERIC(15,2) DEFAULT 0 NOT NULL;
CREATE TABLE COUNTRY (CODE CHAR(2) NOT NULL, NAME D_NAME, CONSTRAINT PK_COUNTRY PRIMARY KEY (CODE));
CREATE TABLE CUSTOMER (
  ID INTEGER NOT NULL,
  NAME D_NAME NOT NULL,
  COUNTRY CHAR(2) DEFAULT 'DE',
  CITY VARCHAR(30) DEFAULT 'Berlin' NOT NULL,
  CREDIT D_MONEY,
  SINCE TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  ZIP VARCHAR(10),
  NOTE BLOB SUB_TYPE 1,
  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID),
  CONSTRAINT UQ_CUSTOMER_NAME UNIQUE (NAME, CITY),
  CONSTRAINT FK_CUSTOMER_COUNTRY FOREIGN KEY (COUNTRY) REFERENCES COUNTRY (CODE) ON UPDATE CASCADE,
  CONSTRAINT CK_CUSTOMER_ZIP CHECK (ZIP IS NULL OR ZIP <> ''));
CREATE DESCENDING INDEX IX_CUSTOMER_SINCE ON CUSTOMER (SINCE);
CREATE TABLE ORDERS (
  ORDER_NO INTEGER NOT NULL,
  CUSTOMER_ID INTEGER,
  QTY SMALLINT DEFAULT 1,
  AMOUNT NUMERIC(9,2),
  CONSTRAINT PK_ORDERS PRIMARY KEY (ORDER_NO),
  CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER (ID) ON UPDATE NO ACTION ON DELETE CASCADE,
  CONSTRAINT CK_ORDERS_QTY CHECK (QTY > 0),
  CONSTRAINT CK_ORDERS_CUSTOMER CHECK (CUSTOMER_ID > 0));
CREATE INDEX IX_ORDERS_AMOUNT ON ORDERS (AMOUNT, QTY);
CREATE UNIQUE DESCENDING INDEX IX_ORDERS_CUST ON ORDERS (CUSTOMER_ID, ORDER_NO);
COMMIT;
INSERT INTO COUNTRY VALUES ('DE', 'Germany');
INSERT INTO CUSTOMER (ID, NAME, COUNTRY) VALUES (1, 'Miller', 'DE');
INSERT INTO ORDERS (ORDER_NO, CUSTOMER_ID, QTY) VALUES (10, 1, 2);
COMMIT;
)";

// The schema as isql shows it; equal texts mean an equal catalogue.
QString Extract(const QString& path)
{
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), path});
    if (!isql.waitForFinished(120000) || isql.exitCode() != 0)
        return QStringLiteral("isql failed: ") + QString::fromUtf8(isql.readAllStandardError());
    return QString::fromUtf8(isql.readAllStandardOutput());
}

void Login(Session& s)
{
    s.addModel(QStringLiteral("Shop"), QStringLiteral("SYSDBA"), 10);
    s.connectTarget(QStringLiteral("SYSDBA"), 10);
}

void GoToTable(const QString& table)
{
    QVERIFY2(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), table), qPrintable(table));
}

struct Row {
    int action = 0;
    QString table, field, oldSql, newSql, undo;
};

// The newest protocol row.
Row LastRow()
{
    data::TDataSet* q = IbMasterDM->ModellChangen;
    q->Last();
    auto s = [q](const char* f) { return q->FieldByName(QLatin1String(f))->AsString(); };
    return {q->FieldByName(QStringLiteral("AKTION"))->AsInteger(), s("TABELLE_REL"), s("FIELDREL"), s("OLDSQL"),
            s("NEWSQL"), s("UNDOSTATEMENT")};
}

int ProtocolRows() { return IbMasterDM->ModellChangen->RecordCount(); }

// Undoes the newest change alone, as the undo window's "Undo current" does.
void UndoLast()
{
    IbMasterDM->ModellChangen->Last();
    QCOMPARE(IbMasterDM->Undo(UndoCurrent), 0);
}

} // namespace

class TestSchemaActions : public QObject {
    Q_OBJECT
private slots:
    void dropTable();
    void dropTableAnsweredNo();
    void dropTableRefused();
    void dropColumn_data();
    void dropColumn();
    void dropConstraint_data();
    void dropConstraint();
    void dropConstraintNotReverseEngineered_data();
    void dropConstraintNotReverseEngineered();
    void dropIndex_data();
    void dropIndex();
    void dropIndexOwnedByConstraint();
    void changeMadeButNotRecorded();
    void addForeignKey_data();
    void addForeignKey();
    void alterForeignKey();
    void addColumn_data();
    void addColumn();
    void addIndexes();
};

void TestSchemaActions::dropTable()
{
    ui::ScriptedPrompts prompts;
    prompts.confirmAnswers = {true};
    Session s(QString::fromLatin1(kShop), false);
    Login(s);
    const QString before = Extract(s.targetPath);
    GoToTable(QStringLiteral("ORDERS"));
    QString table;
    IbMasterDM->SaveCataloguePositions(0);
    QVERIFY(DropTableAction(table));
    QCOMPARE(table, QStringLiteral("ORDERS"));
    QCOMPARE(prompts.questions.size(), 1);
    QVERIFY2(prompts.questions.first().contains(QStringLiteral("the table ORDERS")), qPrintable(prompts.questions.first()));
    QVERIFY2(prompts.questions.first().contains(QStringLiteral("data is lost")), qPrintable(prompts.questions.first()));
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'ORDERS'")),
             0);

    const Row row = LastRow();
    QCOMPARE(row.action, 42);
    QCOMPARE(row.table, QStringLiteral("ORDERS"));
    QCOMPARE(row.field, QString());
    QCOMPARE(row.newSql, QStringLiteral("DROP TABLE ORDERS;\r\n"));
    QCOMPARE(row.undo, row.oldSql);
    QVERIFY(row.undo.contains(QStringLiteral("CREATE TABLE ORDERS")));

    UndoLast();
    QCOMPARE(ProtocolRows(), 0);
    QCOMPARE(Extract(s.targetPath), before);
}

void TestSchemaActions::dropTableAnsweredNo()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kShop), false);
    Login(s);
    GoToTable(QStringLiteral("ORDERS"));
    QString table;
    QVERIFY(!DropTableAction(table));
    QCOMPARE(prompts.questions.size(), 1);
    QCOMPARE(ProtocolRows(), 0);
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from orders")), 1);
}

void TestSchemaActions::dropTableRefused()
{
    // CUSTOMER is referred to by ORDERS: Firebird refuses, the user reads why.
    ui::ScriptedPrompts prompts;
    prompts.confirmAnswers = {true};
    Session s(QString::fromLatin1(kShop), false);
    Login(s);
    GoToTable(QStringLiteral("CUSTOMER"));
    QString table;
    QVERIFY(!DropTableAction(table));
    QCOMPARE(ProtocolRows(), 0);
    QCOMPARE(prompts.messages.size(), 1);
    QVERIFY2(prompts.messages.first().contains(QStringLiteral("DROP TABLE CUSTOMER failed")),
             qPrintable(prompts.messages.first()));
}

void TestSchemaActions::dropColumn_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("single-column foreign key and a check") << "ORDERS" << "CUSTOMER_ID";
    QTest::newRow("default and a check") << "ORDERS" << "QTY";
    QTest::newRow("domain column, not null") << "CUSTOMER" << "CREDIT";
    QTest::newRow("default, foreign key with a rule") << "CUSTOMER" << "COUNTRY";
    QTest::newRow("check constraint, in the middle") << "CUSTOMER" << "ZIP";
}

void TestSchemaActions::dropColumn()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    ui::ScriptedPrompts prompts;
    prompts.confirmAnswers = {true};
    Session s(QString::fromLatin1(kShop), false);
    Login(s);
    // A column that a plain index uses cannot be dropped: Firebird refuses.
    RunSql(*EmbeddedConnection(s.targetPath), QStringLiteral("DROP INDEX IX_ORDERS_AMOUNT; DROP INDEX IX_ORDERS_CUST;"));
    const QString before = Extract(s.targetPath);
    GoToTable(table);
    QVERIFY(RelationsDM->RelationFields->Locate(QStringLiteral("RDB$FIELD_NAME"), column));
    DropColumnAction();
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
    QVERIFY2(prompts.questions.value(0).contains(QStringLiteral("the column %1 of the table %2").arg(column, table)),
             qPrintable(prompts.questions.value(0)));
    const Row row = LastRow();
    QCOMPARE(row.action, 45);
    QCOMPARE(row.table, table);
    QCOMPARE(row.field, column);
    QCOMPARE(row.newSql, QStringLiteral("ALTER TABLE %1 DROP %2;\r\n").arg(table, column));
    QVERIFY(Extract(s.targetPath) != before);

    UndoLast();
    QCOMPARE(Extract(s.targetPath), before);
}

void TestSchemaActions::dropConstraint_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("constraint");
    QTest::addColumn<QString>("undo");
    QTest::newRow("foreign key") << "ORDERS" << "FK_ORDERS_CUSTOMER"
                                 << "ALTER TABLE ORDERS\r\n   ADD CONSTRAINT FK_ORDERS_CUSTOMER\r\n"
                                    "     foreign key  (CUSTOMER_ID)\r\n"
                                    "references CUSTOMER(ID)  on update NO ACTION on delete CASCADE;\r\n";
    QTest::newRow("primary key") << "COUNTRY" << "PK_COUNTRY"
                                 << "ALTER TABLE COUNTRY\r\n   ADD CONSTRAINT PK_COUNTRY\r\n"
                                    "     primary key  (CODE)\r\n;\r\n";
    QTest::newRow("check") << "ORDERS" << "CK_ORDERS_QTY"
                           << "ALTER TABLE ORDERS\r\nADD constraint CK_ORDERS_QTY\r\nCHECK (QTY > 0);\r\n";
}

void TestSchemaActions::dropConstraint()
{
    QFETCH(QString, table);
    QFETCH(QString, constraint);
    QFETCH(QString, undo);
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kShop), false);
    Login(s);
    if (constraint == QLatin1String("PK_COUNTRY")) // the key is referred to
        RunSql(*EmbeddedConnection(s.targetPath), QStringLiteral("ALTER TABLE CUSTOMER DROP CONSTRAINT FK_CUSTOMER_COUNTRY;"));
    const QString before = Extract(s.targetPath);
    GoToTable(table);
    RelationsDM->SelectConstraintKind(0);
    QVERIFY(RelationsDM->RelationConstraints->Locate(QStringLiteral("RDB$CONSTRAINT_NAME"), constraint));
    QString t, c;
    QVERIFY(DropConstraintAction(t, c));
    QCOMPARE(t, table);
    QCOMPARE(c, constraint);
    QVERIFY(prompts.questions.isEmpty());
    const Row row = LastRow();
    QCOMPARE(row.action, 100);
    QCOMPARE(row.field, constraint);
    QCOMPARE(row.oldSql, QString());
    QCOMPARE(row.newSql, QStringLiteral("ALTER TABLE %1\r\nDROP CONSTRAINT %2;\r\n").arg(table, constraint));
    QCOMPARE(row.undo, undo);

    UndoLast();
    QCOMPARE(Extract(s.targetPath), before);
}

void TestSchemaActions::dropConstraintNotReverseEngineered_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void TestSchemaActions::dropConstraintNotReverseEngineered()
{
    QFETCH(bool, answer);
    ui::ScriptedPrompts prompts;
    prompts.confirmAnswers = {answer};
    Session s(QString::fromLatin1(kShop), false);
    Login(s);
    GoToTable(QStringLiteral("CUSTOMER"));
    RelationsDM->SelectConstraintKind(0);
    QVERIFY(RelationsDM->RelationConstraints->Locate(QStringLiteral("RDB$CONSTRAINT_NAME"), QStringLiteral("UQ_CUSTOMER_NAME")));
    QString t, c;
    QCOMPARE(DropConstraintAction(t, c), answer);
    QCOMPARE(prompts.questions,
             QStringList{QStringLiteral("Could not reverse engeener constraint clause, \rmaybe it is not supported. "
                                        "Delete Constraint anywhere ?\r ! Warning ! Undo / Update function will not "
                                        "work on  this operation. ")});
    const int left = CountIn(s.targetPath, QStringLiteral("select count(*) from rdb$relation_constraints "
                                                          "where rdb$constraint_name = 'UQ_CUSTOMER_NAME'"));
    QCOMPARE(left, answer ? 0 : 1);
    QCOMPARE(ProtocolRows(), answer ? 1 : 0);
    if (!answer)
        return;
    QCOMPARE(LastRow().undo, QString());
    // Its undo cannot run: the row stays and the user is told.
    prompts.messages.clear();
    IbMasterDM->ModellChangen->Last();
    QCOMPARE(IbMasterDM->Undo(UndoCurrent), -1);
    QCOMPARE(ProtocolRows(), 1);
    QVERIFY2(prompts.messages.value(0).contains(QStringLiteral("cannot be undone")), qPrintable(prompts.messages.value(0)));
}

void TestSchemaActions::dropIndex_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("index");
    QTest::newRow("ascending, two columns") << "ORDERS" << "IX_ORDERS_AMOUNT";
    QTest::newRow("unique descending") << "ORDERS" << "IX_ORDERS_CUST";
    QTest::newRow("descending") << "CUSTOMER" << "IX_CUSTOMER_SINCE";
}

void TestSchemaActions::dropIndex()
{
    QFETCH(QString, table);
    QFETCH(QString, index);
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kShop), false);
    Login(s);
    const QString before = Extract(s.targetPath);
    GoToTable(table);
    QVERIFY(RelationsDM->RelationIndexes->Locate(QStringLiteral("RDB$INDEX_NAME"), index));
    DropIndexAction();
    QVERIFY(prompts.questions.isEmpty());
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
    const Row row = LastRow();
    QCOMPARE(row.action, 22);
    QCOMPARE(row.table, table);
    QCOMPARE(row.field, index);
    QCOMPARE(row.newSql, QStringLiteral("DROP INDEX %1\r\n").arg(index));
    QCOMPARE(row.undo, row.oldSql);
    QVERIFY(row.undo.contains(QStringLiteral("INDEX %1 ON %2").arg(index, table)));

    UndoLast();
    QCOMPARE(Extract(s.targetPath), before);
}

void TestSchemaActions::dropIndexOwnedByConstraint()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kShop), false);
    Login(s);
    GoToTable(QStringLiteral("ORDERS"));
    QVERIFY(RelationsDM->RelationIndexes->Locate(QStringLiteral("RDB$INDEX_NAME"), QStringLiteral("PK_ORDERS")));
    DropIndexAction();
    QCOMPARE(ProtocolRows(), 0);
    QCOMPARE(prompts.messages.size(), 1);
    QVERIFY2(prompts.messages.first().contains(QStringLiteral("Integrity Constraint")), qPrintable(prompts.messages.first()));
}

void TestSchemaActions::changeMadeButNotRecorded()
{
    // The repository goes away between the run and the record: the index is gone and
    // the user learns that the change was made, not that it failed.
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kShop), false);
    Login(s);
    GoToTable(QStringLiteral("ORDERS"));
    QVERIFY(RelationsDM->RelationIndexes->Locate(QStringLiteral("RDB$INDEX_NAME"), QStringLiteral("IX_ORDERS_AMOUNT")));
    {
        auto repo = EmbeddedConnection(s.repositoryPath);
        RunSql(*repo, QStringLiteral("ALTER TABLE MODELLCHANGE ADD REFUSE_ALL INTEGER NOT NULL CHECK (REFUSE_ALL = 0);"));
    }
    DropIndexAction();
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from rdb$indices where rdb$index_name = 'IX_ORDERS_AMOUNT'")),
             0);
    QCOMPARE(prompts.messages.size(), 1);
    const QString message = prompts.messages.first();
    QVERIFY2(message.startsWith(QStringLiteral("The change was made but not recorded")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("DROP INDEX IX_ORDERS_AMOUNT")), qPrintable(message));
    QCOMPARE(CountIn(s.repositoryPath, QStringLiteral("select count(*) from modellchange")), 0);
}

// ------------------------------------------------------------------ actions with a dialog

void TestSchemaActions::addForeignKey_data()
{
    QTest::addColumn<QString>("childColumn"); // empty: the dialog is cancelled
    QTest::addColumn<bool>("created");
    QTest::newRow("created") << "CUSTOMER_ID" << true;
    QTest::newRow("cancelled") << "" << false;
    // QTY 2 has no customer 2: Firebird refuses the key.
    QTest::newRow("refused by the data") << "QTY" << false;
}

void TestSchemaActions::addForeignKey()
{
    QFETCH(QString, childColumn);
    QFETCH(bool, created);
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kShop), false);
    RunSql(*EmbeddedConnection(s.targetPath), QStringLiteral("ALTER TABLE ORDERS DROP CONSTRAINT FK_ORDERS_CUSTOMER;"));
    Login(s);
    const QString before = Extract(s.targetPath);
    GoToTable(QStringLiteral("ORDERS"));
    OnModal(QStringLiteral("FrmForeignKeyRelation"), [&](QWidget* d) {
        if (childColumn.isEmpty()) {
            Click(d, "BitBtn2");
            return;
        }
        auto* pairs = Find<widgets::DBGrid>(d, "wwDBGrid1");
        pairs->setFocus();
        QTest::keyClick(pairs, Qt::Key_Insert);
        Pick(OpenCell<QComboBox>(pairs, 0, 0), QStringLiteral("ID"));
        Pick(OpenCell<QComboBox>(pairs, 0, 1), childColumn);
        Click(d, "BitBtn1");
    });
    QString name;
    const QString result = AddForeignKeyAction(name, QStringLiteral("CUSTOMER"));
    QCOMPARE(result, name);
    // The catalogue stands where it stood.
    QCOMPARE(RelationsDM->Relations->FieldByName(QStringLiteral("RDB$RELATION_NAME"))->AsString(), QStringLiteral("ORDERS"));
    const int keys = CountIn(s.targetPath, QStringLiteral("select count(*) from rdb$relation_constraints where "
                                                          "rdb$constraint_name = 'ORDERS_REF_CUSTOMER'"));
    if (!created) {
        QVERIFY(result.isEmpty());
        QCOMPARE(keys, 0);
        QCOMPARE(ProtocolRows(), 0);
        // A refusal is shown with Firebird's words; a cancel says nothing.
        QCOMPARE(prompts.messages.size(), childColumn.isEmpty() ? 0 : 1);
        if (!childColumn.isEmpty())
            QVERIFY2(prompts.messages.first().contains(QStringLiteral("FOREIGN KEY")), qPrintable(prompts.messages.first()));
        return;
    }
    QCOMPARE(result, QStringLiteral("ORDERS_REF_CUSTOMER"));
    QCOMPARE(keys, 1);
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
    const Row row = LastRow();
    QCOMPARE(row.action, 120);
    QCOMPARE(row.table, QStringLiteral("ORDERS"));
    QCOMPARE(row.field, QStringLiteral("ORDERS_REF_CUSTOMER"));
    QCOMPARE(row.oldSql, QString());
    QCOMPARE(row.newSql, QStringLiteral("ALTER TABLE ORDERS ADD \r\n         constraint ORDERS_REF_CUSTOMER foreign key  "
                                        "(CUSTOMER_ID) references CUSTOMER (ID);\r\n"));
    QCOMPARE(row.undo, QStringLiteral("ALTER TABLE ORDERS DROP CONSTRAINT ORDERS_REF_CUSTOMER;"));

    UndoLast();
    QCOMPARE(ProtocolRows(), 0);
    QCOMPARE(Extract(s.targetPath), before);
}

void TestSchemaActions::alterForeignKey()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kShop), false);
    Login(s);
    const QString before = Extract(s.targetPath);
    GoToTable(QStringLiteral("ORDERS"));
    RelationsDM->SelectConstraintKind(2);
    QVERIFY(RelationsDM->RelationConstraints->Locate(QStringLiteral("RDB$CONSTRAINT_NAME"),
                                                     QStringLiteral("FK_ORDERS_CUSTOMER")));
    bool seen = false;
    OnModal(QStringLiteral("FrmForeignKeyRelation"), [&](QWidget* d) {
        seen = true;
        // The key is dropped and added by its name: the name cannot change.
        QVERIFY(Find<QLineEdit>(d, "DBEdit1")->isReadOnly());
        QCOMPARE(Find<QLineEdit>(d, "DBEdit1")->text(), QStringLiteral("FK_ORDERS_CUSTOMER"));
        QVERIFY(!Find<QWidget>(d, "FkParentCombo")->isEnabled());
        QCOMPARE(Find<widgets::DBGrid>(d, "wwDBGrid1")->model()->rowCount(), 1);
        // ON DELETE CASCADE becomes SET NULL.
        auto* onDelete = Find<widgets::DBRadioGroup>(d, "DBRadioGroup1");
        QCOMPARE(onDelete->itemIndex(), 1);
        QTest::mouseClick(onDelete->button(3), Qt::LeftButton);
        Click(d, "BitBtn1");
    });
    AlterForeignKeyAction();
    QVERIFY(seen);
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from rdb$ref_constraints where rdb$constraint_name = "
                                                  "'FK_ORDERS_CUSTOMER' and rdb$delete_rule = 'SET NULL'")),
             1);
    const Row row = LastRow();
    QCOMPARE(row.action, 121);
    QCOMPARE(row.table, QStringLiteral("ORDERS"));
    QCOMPARE(row.field, QStringLiteral("FK_ORDERS_CUSTOMER"));
    const QString old = QStringLiteral("ALTER TABLE ORDERS\r\n   ADD CONSTRAINT FK_ORDERS_CUSTOMER\r\n"
                                       "     foreign key  (CUSTOMER_ID)\r\n"
                                       "references CUSTOMER(ID)  on update NO ACTION on delete CASCADE;\r\n");
    QCOMPARE(row.oldSql, old);
    QCOMPARE(row.newSql, QStringLiteral("ALTER TABLE ORDERS DROP CONSTRAINT FK_ORDERS_CUSTOMER;\r\n\r\n"
                                        "ALTER TABLE ORDERS ADD \r\n         constraint FK_ORDERS_CUSTOMER foreign key  "
                                        "(CUSTOMER_ID) references CUSTOMER (ID) ON DELETE SET NULL ;\r\n"));
    QCOMPARE(row.undo, QStringLiteral("ALTER TABLE ORDERS DROP CONSTRAINT FK_ORDERS_CUSTOMER;\r\f     ") + old);

    UndoLast();
    QCOMPARE(Extract(s.targetPath), before);
}

void TestSchemaActions::addColumn_data()
{
    QTest::addColumn<QString>("column"); // empty: the dialog is cancelled
    QTest::addColumn<bool>("notNull");
    QTest::addColumn<bool>("created");
    QTest::newRow("created") << "REMARK" << false << true;
    QTest::newRow("cancelled") << "" << false << false;
    // The table has rows: a NOT NULL column without a default is refused.
    QTest::newRow("not null on a table with rows") << "REMARK" << true << false;
}

void TestSchemaActions::addColumn()
{
    QFETCH(QString, column);
    QFETCH(bool, notNull);
    QFETCH(bool, created);
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kShop), false);
    Login(s);
    const QString before = Extract(s.targetPath);
    // The action moves to the table it is given, and back.
    GoToTable(QStringLiteral("COUNTRY"));
    OnModal(QStringLiteral("FrmFieldEditAdd"), [&](QWidget* d) {
        if (column.isEmpty()) {
            Click(d, "BitBtn2");
            return;
        }
        Type(d, "FieldNameEdit", column);
        Pick(Find<QComboBox>(d, "FieldTypeEdit"), QStringLiteral("VARCHAR"));
        Type(d, "FieldLengthEdit", QStringLiteral("30"));
        if (notNull)
            QTest::mouseClick(Find<QAbstractButton>(d, "FieldManCheckBox"), Qt::LeftButton);
        Click(d, "BitBtn1");
    });
    AddColumnAction(QStringLiteral("ORDERS"));
    QCOMPARE(RelationsDM->Relations->FieldByName(QStringLiteral("RDB$RELATION_NAME"))->AsString(), QStringLiteral("COUNTRY"));
    if (!created) {
        QCOMPARE(ProtocolRows(), 0);
        QCOMPARE(Extract(s.targetPath), before);
        QCOMPARE(prompts.messages.size(), column.isEmpty() ? 0 : 1);
        return;
    }
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
    const Row row = LastRow();
    QCOMPARE(row.action, 44);
    QCOMPARE(row.table, QStringLiteral("ORDERS"));
    QCOMPARE(row.field, QStringLiteral("REMARK"));
    QCOMPARE(row.oldSql, QString());
    QCOMPARE(row.newSql, QStringLiteral("ALTER TABLE ORDERS\r    ADD REMARK VARCHAR (30);"));
    QCOMPARE(row.undo, QStringLiteral("ALTER TABLE ORDERS DROP REMARK;"));
    QVERIFY(Extract(s.targetPath) != before);

    UndoLast();
    QCOMPARE(Extract(s.targetPath), before);
}

void TestSchemaActions::addIndexes()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kShop), false);
    Login(s);
    const QString before = Extract(s.targetPath);
    GoToTable(QStringLiteral("ORDERS"));
    OnModal(QStringLiteral("FrmIndexProp"), [&](QWidget* d) {
        // The table's own indexes are not offered: the dialog adds new ones.
        auto* indexes = Find<widgets::DBGrid>(d, "IndexNameGrid");
        QCOMPARE(indexes->model()->rowCount(), 0);
        auto* columns = Find<widgets::DBGrid>(d, "IndexColumnNameGrid");
        Click(d, "AddIdxBtn");
        TypeCell(indexes, 0, 0, QStringLiteral("IX_ORDERS_QTY"));
        Click(d, "AddIndexColumnBtn");
        Pick(OpenCell<QComboBox>(columns, 0, 0), QStringLiteral("QTY"));
        // An index without columns is left out of both scripts.
        Click(d, "AddIdxBtn");
        TypeCell(indexes, 1, 0, QStringLiteral("IX_EMPTY"));
        indexes->setCurrentIndex(indexes->model()->index(0, 0));
        Click(d, "OkBtn");
    });
    AddIndexesAction();
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
    const Row row = LastRow();
    QCOMPARE(row.action, 20);
    QCOMPARE(row.table, QStringLiteral("ORDERS"));
    QCOMPARE(row.field, QString());
    QCOMPARE(row.oldSql, QString());
    QCOMPARE(row.newSql, QStringLiteral("\r\nCREATE ASCENDING INDEX IX_ORDERS_QTY ON ORDERS(QTY);\r\n"));
    QCOMPARE(row.undo, QStringLiteral("DROP INDEX IX_ORDERS_QTY;\r\n"));
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from rdb$indices where rdb$index_name = 'IX_ORDERS_QTY'")),
             1);
    // The working copy is closed again.
    QVERIFY(!VirtualDataDM->IndexProps->Active());

    UndoLast();
    QCOMPARE(Extract(s.targetPath), before);
}

int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
    TestSchemaActions test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_schemaactions.moc"
