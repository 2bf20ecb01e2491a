// The schema change actions on real databases: what each runs and records, that a
// failed run is shown and leaves nothing recorded, and that undoing the recorded
// change brings the catalogue back to what it was, compared as `isql-fb -x` shows
// it before the change and after the undo.
#include "CatalogueSnapshot.h"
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
#include "repository/WindowCalls.h"
#include "tabledesign/DMVirtualData.h"
#include "tabledesign/DatabaseDeletions.h"
#include "tabledesign/SchemaActions.h"

#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QtTest>

using namespace testsupport;

namespace {

// Schema that each test slot builds a fresh database from, one Session per test. It covers
// domains, a table name with spaces and lower case, reserved words used as column names, arrays, a
// trigger and a grant. The rows decide several cases: ORDERS row 10 has QTY 2 and CUSTOMER_ID 1,
// while CUSTOMER holds only ID 1. "order lines" has one row and TAG none, which is why dropping
// TAG.ID is not flagged.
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
CREATE TABLE "order lines" (
  ORDER_NO INTEGER NOT NULL,
  "POSITION" SMALLINT DEFAULT 1 NOT NULL,
  "USER" VARCHAR(31),
  CUSTOMER_ID INTEGER,
  "Qty" INTEGER,
  "Note" VARCHAR(40),
  CONSTRAINT "pk order lines" PRIMARY KEY (ORDER_NO),
  CONSTRAINT "fk lines customer" FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER (ID),
  CONSTRAINT "Qty positive" CHECK ("Qty" > 0),
  CONSTRAINT UQ_LINES_QTY UNIQUE ("Qty", CUSTOMER_ID));
CREATE INDEX "ix lines note" ON "order lines" ("Note");
CREATE TABLE TAG (ID INTEGER NOT NULL, NAME VARCHAR(10) NOT NULL, UNIQUE (NAME));
CREATE TABLE MATRIX (ID INTEGER NOT NULL PRIMARY KEY, CELLS INTEGER[4], CODES CHAR(2)[1:5, 0:3]);
CREATE TABLE AUDIT_LOG (ID INTEGER NOT NULL PRIMARY KEY, AT_TIME TIMESTAMP);
SET TERM ^;
CREATE TRIGGER AUDIT_LOG_BI FOR AUDIT_LOG BEFORE INSERT AS
BEGIN
  NEW.AT_TIME = CURRENT_TIMESTAMP;
END^
SET TERM ;^
GRANT SELECT ON AUDIT_LOG TO PUBLIC;
COMMIT;
INSERT INTO COUNTRY VALUES ('DE', 'Germany');
INSERT INTO CUSTOMER (ID, NAME, COUNTRY) VALUES (1, 'Miller', 'DE');
INSERT INTO ORDERS (ORDER_NO, CUSTOMER_ID, QTY) VALUES (10, 1, 2);
INSERT INTO "order lines" VALUES (10, 1, 'ANNA', 1, 2, 'first');
COMMIT;
)";

// Moves the current record of the Relations dataset to the named table, which the actions then
// take as their subject; a missing table is reported with its name as the failure text.
void GoToTable(const QString& table)
{
    QVERIFY2(RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), table), qPrintable(table));
}

// One protocol record, read back as plain values so a test can compare it after the dataset's
// cursor has moved on.
struct Row {
    // The AKTION code the action stored; each test pins the exact number it expects for its kind
    // of change.
    int action = 0;
    // In order: TABELLE_REL, FIELDREL, OLDSQL, NEWSQL and UNDOSTATEMENT, as LastRow reads them.
    QString table, field, oldSql, newSql, undo;
};

// The newest protocol row.
Row LastRow()
{
    // Last() leaves ModellChangen positioned on the row it returns, so a later UndoLast acts on
    // that same row.
    data::TDataSet* q = IbMasterDM->ModellChangen;
    q->Last();
    // Reads one column of the current record as a string; an empty column comes back as an empty
    // QString, which tests compare against QString().
    auto s = [q](const char* f) { return q->FieldByName(QLatin1String(f))->AsString(); };
    return {q->FieldByName(QStringLiteral("AKTION"))->AsInteger(), s("TABELLE_REL"), s("FIELDREL"), s("OLDSQL"),
            s("NEWSQL"), s("UNDOSTATEMENT")};
}

// Counts the rows the protocol dataset holds; tests expect 0 after a refused, cancelled or undone
// change.
int ProtocolRows() { return IbMasterDM->ModellChangen->RecordCount(); }

// The name Firebird gave the NOT NULL constraint of a column.
QString NotNullConstraint(const QString& path, const QString& table, const QString& column)
{
    // Opens its own embedded connection to the database file rather than going through the
    // session, so the query sees the catalogue as committed.
    auto c = EmbeddedConnection(path);
    fb::Statement st(c.get(), c->defaultTransaction());
    // For NOT NULL constraints Firebird's RDB$CHECK_CONSTRAINTS keeps the column name in
    // RDB$TRIGGER_NAME, so the join finds the constraint by table and column.
    st.prepare(QStringLiteral("select rc.rdb$constraint_name from rdb$relation_constraints rc "
                              "join rdb$check_constraints cc on cc.rdb$constraint_name = rc.rdb$constraint_name "
                              "where rc.rdb$constraint_type = 'NOT NULL' and rc.rdb$relation_name = :t "
                              "and cc.rdb$trigger_name = :c"));
    st.setParam(QStringLiteral("t"), table);
    st.setParam(QStringLiteral("c"), column);
    st.execute();
    // Catalogue names are CHAR columns padded with blanks, hence the trim; with no matching row
    // the result is empty.
    return st.fetch() ? st.value(0).toString().trimmed() : QString();
}

// Runs a script through isql as a user would, stopping at the first error: empty
// when it ran, else what isql said.
QString RunIsql(const QString& path, const QStringList& lines, const QString& scriptFile)
{
    // The script goes to a file because isql reads it with -i; Truncate keeps a rerun from leaving
    // the tail of an older, longer script.
    QFile file(scriptFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write ") + scriptFile;
    // The final newline ends the last statement's line, so isql does not meet an unterminated last
    // line.
    file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    file.close();
    QProcess isql;
    // -b makes isql stop at the first error, -q drops its banner, -i names the script, and the
    // database path comes last.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-b"), QStringLiteral("-q"), QStringLiteral("-user"),
                                          QStringLiteral("SYSDBA"), QStringLiteral("-i"), scriptFile, path});
    // Waits at most 120000 ms, two minutes; a hung isql is reported rather than blocking the test
    // run.
    if (!isql.waitForFinished(120000))
        return QStringLiteral("isql did not finish");
    const QString errors = QString::fromUtf8(isql.readAllStandardError());
    // Anything on standard error counts as a failure even with exit code 0, so a warning also
    // fails the check.
    if (isql.exitCode() != 0 || !errors.isEmpty())
        return QStringLiteral("isql exit %1: %2").arg(isql.exitCode()).arg(errors);
    return QString();
}

// The texts of a script as the SQL editor shows them, line by line.
QStringList Lines(const QStringList& texts)
{
    // \r\n is tried first in the alternation, so "A;\r\nB;" splits into ["A;", "B;"] rather than
    // leaving an empty line between them; a lone \r or \n also splits.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // Joining with \n first lets a line break that falls between two texts split in the same way
    // as a break inside one text.
    return texts.join(QLatin1Char('\n')).split(lineBreak);
}

// Positions the table first and then the index, the same order the single-action tests use.
// Returns false when either is missing, so the caller's QVERIFY fails instead of the action
// running on whatever row was current.
bool DropIndexOf(const QString& table, const QString& index)
{
    if (!RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), table)
        || !RelationsDM->RelationIndexes->Locate(QStringLiteral("RDB$INDEX_NAME"), index))
        return false;
    DropIndexAction();
    return true;
}

// Same pattern for a column: table, then field, then the action; false if either Locate fails.
bool DropColumnOf(const QString& table, const QString& column)
{
    if (!RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), table)
        || !RelationsDM->RelationFields->Locate(QStringLiteral("RDB$FIELD_NAME"), column))
        return false;
    DropColumnAction();
    return true;
}

// Table first, then the constraint selection used throughout these tests, then the constraint
// itself; any failed Locate returns false before anything is dropped.
bool DropConstraintOf(const QString& table, const QString& constraint)
{
    if (!RelationsDM->Relations->Locate(QStringLiteral("RDB$RELATION_NAME"), table))
        return false;
    RelationsDM->SelectConstraintKind(0);
    if (!RelationsDM->RelationConstraints->Locate(QStringLiteral("RDB$CONSTRAINT_NAME"), constraint))
        return false;
    // The table and constraint names the action hands back are not needed here; only its success
    // is passed on.
    QString t, c;
    return DropConstraintAction(t, c);
}

// Undoes the newest change alone, as the undo window's "Undo current" does.
void UndoLast()
{
    // Undo with UndoCurrent acts on the current protocol row, so the cursor is put on the newest
    // one first.
    IbMasterDM->ModellChangen->Last();
    // 0 is the result when the undo ran; dropConstraintNotReverseEngineered shows -1 when it
    // cannot.
    QCOMPARE(IbMasterDM->Undo(UndoCurrent), 0);
}

} // namespace

// Each slot logs into its own Session built from kShop (dropIndex appends a script first) and
// installs its own ScriptedPrompts, so no database or answers carry over between slots; each
// *_data slot feeds rows to the slot of the same name.
class TestSchemaActions : public QObject {
    Q_OBJECT
private slots:
    void dropTable_data();
    void dropTable();
    void dropTableAnsweredNo();
    void dropTableRefused();
    void dropColumn_data();
    void dropColumn();
    void dropColumnQuestion_data();
    void dropColumnQuestion();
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
    void alterForeignKey_data();
    void alterForeignKey();
    void addColumn_data();
    void addColumn();
    void addIndexes();
    void databaseDeletions_data();
    void databaseDeletions();
    void updateAndUndoScripts();
};

// drop is the statement without its line break; dropTable appends \r\n before comparing.
void TestSchemaActions::dropTable_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("drop");
    QTest::newRow("keys, checks, indexes") << "ORDERS" << "DROP TABLE ORDERS;";
    // The name holds a space and lower case, so the statement must keep it quoted.
    QTest::newRow("quoted name, reserved words as columns") << "order lines" << "DROP TABLE \"order lines\";";
    QTest::newRow("own trigger and a grant") << "AUDIT_LOG" << "DROP TABLE AUDIT_LOG;";
}

void TestSchemaActions::dropTable()
{
    QFETCH(QString, table);
    QFETCH(QString, drop);
    ui::ScriptedPrompts prompts;
    // One yes for the single confirmation the drop asks for; the test also checks that exactly one
    // question was asked.
    prompts.confirmAnswers = {true};
    Session s(QString::fromLatin1(kShop), false);
    s.login();
    // Taken before the drop so the undo can be compared with the database as it was, including
    // triggers and grants.
    const QString before = IsqlExtractExact(s.targetPath);
    GoToTable(table);
    QString dropped;
    IbMasterDM->SaveCataloguePositions(0);
    // Returns true on success and writes the dropped table's name into the out parameter, checked
    // on the next line.
    QVERIFY(DropTableAction(dropped));
    QCOMPARE(dropped, table);
    QCOMPARE(prompts.questions.size(), 1);
    // The question must name the table and warn that its data will go; value checks print the full
    // question on failure.
    QVERIFY2(prompts.questions.first().contains(QStringLiteral("the table %1").arg(table)),
             qPrintable(prompts.questions.first()));
    QVERIFY2(prompts.questions.first().contains(QStringLiteral("data is lost")), qPrintable(prompts.questions.first()));
    // Counted in the catalogue directly, independent of the program's datasets.
    QCOMPARE(CountIn(s.targetPath,
                     QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = '%1'").arg(table)),
             0);

    const Row row = LastRow();
    QCOMPARE(row.action, 42);
    QCOMPARE(row.table, table);
    QCOMPARE(row.field, QString());
    // The recorded statement ends in \r\n, e.g. "DROP TABLE ORDERS;\r\n".
    QCOMPARE(row.newSql, drop + QStringLiteral("\r\n"));
    // The undo of a table drop is the recorded old text itself, so the two columns must match.
    QCOMPARE(row.undo, row.oldSql);

    UndoLast();
    // A successful undo also removes its protocol row, leaving none.
    QCOMPARE(ProtocolRows(), 0);
    QCOMPARE(IsqlExtractExact(s.targetPath), before);
}

void TestSchemaActions::dropTableAnsweredNo()
{
    // No answers are scripted here; the test expects the single question to stop the action, with
    // nothing recorded.
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kShop), false);
    s.login();
    GoToTable(QStringLiteral("ORDERS"));
    QString table;
    QVERIFY(!DropTableAction(table));
    QCOMPARE(prompts.questions.size(), 1);
    QCOMPARE(ProtocolRows(), 0);
    // ORDERS still holds its one row, so neither the table nor its data went.
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from orders")), 1);
}

void TestSchemaActions::dropTableRefused()
{
    // CUSTOMER is referred to by ORDERS: Firebird refuses, the user reads why.
    ui::ScriptedPrompts prompts;
    // The user agrees, so the refusal comes from Firebird, not from the question.
    prompts.confirmAnswers = {true};
    Session s(QString::fromLatin1(kShop), false);
    s.login();
    GoToTable(QStringLiteral("CUSTOMER"));
    QString table;
    // CUSTOMER is still referred to by foreign keys, so the drop fails and the action returns
    // false.
    QVERIFY(!DropTableAction(table));
    QCOMPARE(ProtocolRows(), 0);
    // Exactly one message, and it must name the failed statement so the user sees what ran.
    QCOMPARE(prompts.messages.size(), 1);
    QVERIFY2(prompts.messages.first().contains(QStringLiteral("DROP TABLE CUSTOMER failed")),
             qPrintable(prompts.messages.first()));
}

// Each row pairs a column with the exact statement the drop must record, without its line break.
void TestSchemaActions::dropColumn_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("drop");
    QTest::newRow("single-column foreign key and a check") << "ORDERS" << "CUSTOMER_ID"
                                                            << "ALTER TABLE ORDERS DROP CUSTOMER_ID;";
    QTest::newRow("default and a check") << "ORDERS" << "QTY" << "ALTER TABLE ORDERS DROP QTY;";
    QTest::newRow("domain column, not null") << "CUSTOMER" << "CREDIT" << "ALTER TABLE CUSTOMER DROP CREDIT;";
    QTest::newRow("default, foreign key with a rule") << "CUSTOMER" << "COUNTRY" << "ALTER TABLE CUSTOMER DROP COUNTRY;";
    QTest::newRow("check constraint, in the middle") << "CUSTOMER" << "ZIP" << "ALTER TABLE CUSTOMER DROP ZIP;";
    // POSITION and USER are reserved words, so both they and the table name are quoted in the
    // expected statement.
    QTest::newRow("reserved word, default, not null, quoted table")
        << "order lines" << "POSITION" << "ALTER TABLE \"order lines\" DROP \"POSITION\";";
    QTest::newRow("reserved word, quoted table") << "order lines" << "USER"
                                                 << "ALTER TABLE \"order lines\" DROP \"USER\";";
    // Array columns, one of them with explicit bounds in two dimensions; the undo must give them
    // back with the same bounds.
    QTest::newRow("array of integers") << "MATRIX" << "CELLS" << "ALTER TABLE MATRIX DROP CELLS;";
    QTest::newRow("array with bounds, two dimensions") << "MATRIX" << "CODES" << "ALTER TABLE MATRIX DROP CODES;";
}

void TestSchemaActions::dropColumn()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, drop);
    ui::ScriptedPrompts prompts;
    // One yes for the drop's confirmation.
    prompts.confirmAnswers = {true};
    Session s(QString::fromLatin1(kShop), false);
    s.login();
    // A column that a plain index uses cannot be dropped: Firebird refuses.
    RunSql(*EmbeddedConnection(s.targetPath), QStringLiteral("DROP INDEX IX_ORDERS_AMOUNT; DROP INDEX IX_ORDERS_CUST;"));
    // Taken after the two indexes are gone, so the undo is compared with the shop without them.
    const QString before = IsqlExtractExact(s.targetPath);
    GoToTable(table);
    // Positions the column inside the current table's fields; the action drops whichever field is
    // current.
    QVERIFY(RelationsDM->RelationFields->Locate(QStringLiteral("RDB$FIELD_NAME"), column));
    DropColumnAction();
    // No message means the drop ran and was recorded; on failure the messages are printed.
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
    // value(0) yields an empty string when no question was asked, so the check fails instead of
    // reading past the end.
    QVERIFY2(prompts.questions.value(0).contains(QStringLiteral("the column %1 of the table %2").arg(column, table)),
             qPrintable(prompts.questions.value(0)));
    const Row row = LastRow();
    QCOMPARE(row.action, 45);
    QCOMPARE(row.table, table);
    QCOMPARE(row.field, column);
    QCOMPARE(row.newSql, drop + QStringLiteral("\r\n"));
    // Proves the drop changed the schema, so the equality after the undo is meaningful.
    QVERIFY(IsqlExtractExact(s.targetPath) != before);

    UndoLast();
    QCOMPARE(IsqlExtractExact(s.targetPath), before);
}

// undoFails is true only when the column is NOT NULL, has no default and the table holds rows.
void TestSchemaActions::dropColumnQuestion_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("undoFails");
    // CUSTOMER.NAME is NOT NULL on D_NAME, a domain without a default, and CUSTOMER has the row
    // Miller, so re-adding the column cannot fill that row.
    QTest::newRow("not null on a domain without default, rows") << "CUSTOMER" << "NAME" << true;
    QTest::newRow("not null, no default, quoted table with rows") << "order lines" << "ORDER_NO" << true;
    // CITY has the default 'Berlin', so a re-added column can fill existing rows and no warning is
    // expected.
    QTest::newRow("not null with a default") << "CUSTOMER" << "CITY" << false;
    QTest::newRow("not null domain with a default") << "CUSTOMER" << "CREDIT" << false;
    QTest::newRow("nullable") << "CUSTOMER" << "ZIP" << false;
    // TAG.ID is NOT NULL without a default, but TAG has no rows, so no warning.
    QTest::newRow("not null, no default, no rows") << "TAG" << "ID" << false;
}

void TestSchemaActions::dropColumnQuestion()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(bool, undoFails);
    ui::ScriptedPrompts prompts;
    // Answering No: only the wording of the question is under test, and nothing must be recorded.
    prompts.confirmAnswers = {false};
    Session s(QString::fromLatin1(kShop), false);
    s.login();
    GoToTable(table);
    QVERIFY(RelationsDM->RelationFields->Locate(QStringLiteral("RDB$FIELD_NAME"), column));
    DropColumnAction();
    QCOMPARE(prompts.questions.size(), 1);
    const QString question = prompts.questions.first();
    QVERIFY2(question.contains(QStringLiteral("the column %1 of the table %2").arg(column, table)), qPrintable(question));
    // The warning must appear exactly when the data row says so, neither more nor less.
    QCOMPARE(question.contains(QStringLiteral("NOT NULL without a default and the table has rows: its undo will fail")),
             undoFails);
    QCOMPARE(ProtocolRows(), 0);
}

// drop is the exact recorded text, with a break between ALTER TABLE and DROP CONSTRAINT; undo is
// the single-line statement that adds the constraint back.
void TestSchemaActions::dropConstraint_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("constraint");
    QTest::addColumn<QString>("drop");
    QTest::addColumn<QString>("undo");
    QTest::newRow("foreign key") << "ORDERS" << "FK_ORDERS_CUSTOMER"
                                 << "ALTER TABLE ORDERS\r\nDROP CONSTRAINT FK_ORDERS_CUSTOMER;\r\n"
                                 << "ALTER TABLE ORDERS ADD CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) "
                                    "REFERENCES CUSTOMER (ID) ON UPDATE NO ACTION ON DELETE CASCADE;\r\n";
    // Firebird keeps RESTRICT for rules left out; NO ACTION written back would read differently.
    QTest::newRow("foreign key without rules, quoted names")
        << "order lines" << "fk lines customer"
        << "ALTER TABLE \"order lines\"\r\nDROP CONSTRAINT \"fk lines customer\";\r\n"
        << "ALTER TABLE \"order lines\" ADD CONSTRAINT \"fk lines customer\" FOREIGN KEY (CUSTOMER_ID) "
           "REFERENCES CUSTOMER (ID);\r\n";
    // PK_COUNTRY is referred to by FK_CUSTOMER_COUNTRY, which dropConstraint removes before this
    // row runs.
    QTest::newRow("primary key") << "COUNTRY" << "PK_COUNTRY" << "ALTER TABLE COUNTRY\r\nDROP CONSTRAINT PK_COUNTRY;\r\n"
                                 << "ALTER TABLE COUNTRY ADD CONSTRAINT PK_COUNTRY PRIMARY KEY (CODE);\r\n";
    QTest::newRow("primary key, quoted name")
        << "order lines" << "pk order lines" << "ALTER TABLE \"order lines\"\r\nDROP CONSTRAINT \"pk order lines\";\r\n"
        << "ALTER TABLE \"order lines\" ADD CONSTRAINT \"pk order lines\" PRIMARY KEY (ORDER_NO);\r\n";
    QTest::newRow("check") << "ORDERS" << "CK_ORDERS_QTY" << "ALTER TABLE ORDERS\r\nDROP CONSTRAINT CK_ORDERS_QTY;\r\n"
                           << "ALTER TABLE ORDERS ADD CONSTRAINT CK_ORDERS_QTY CHECK (QTY > 0);\r\n";
    QTest::newRow("check, quoted name")
        << "order lines" << "Qty positive" << "ALTER TABLE \"order lines\"\r\nDROP CONSTRAINT \"Qty positive\";\r\n"
        << "ALTER TABLE \"order lines\" ADD CONSTRAINT \"Qty positive\" CHECK (\"Qty\" > 0);\r\n";
    QTest::newRow("unique") << "CUSTOMER" << "UQ_CUSTOMER_NAME"
                            << "ALTER TABLE CUSTOMER\r\nDROP CONSTRAINT UQ_CUSTOMER_NAME;\r\n"
                            << "ALTER TABLE CUSTOMER ADD CONSTRAINT UQ_CUSTOMER_NAME UNIQUE (NAME, CITY);\r\n";
    // The constraint's own name is plain, but the column "Qty" is mixed case and stays quoted
    // inside the column list.
    QTest::newRow("unique, quoted columns")
        << "order lines" << "UQ_LINES_QTY" << "ALTER TABLE \"order lines\"\r\nDROP CONSTRAINT UQ_LINES_QTY;\r\n"
        << "ALTER TABLE \"order lines\" ADD CONSTRAINT UQ_LINES_QTY UNIQUE (\"Qty\", CUSTOMER_ID);\r\n";
}

// No answers are scripted; for these constraints the test expects no question at all.
void TestSchemaActions::dropConstraint()
{
    QFETCH(QString, table);
    QFETCH(QString, constraint);
    QFETCH(QString, drop);
    QFETCH(QString, undo);
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kShop), false);
    s.login();
    // A primary key that a foreign key uses cannot be dropped, so the referring key goes first,
    // outside the program.
    if (constraint == QLatin1String("PK_COUNTRY")) // the key is referred to
        RunSql(*EmbeddedConnection(s.targetPath), QStringLiteral("ALTER TABLE CUSTOMER DROP CONSTRAINT FK_CUSTOMER_COUNTRY;"));
    // Taken after that removal, so the undo is compared with the state the action actually started
    // from.
    const QString before = IsqlExtractExact(s.targetPath);
    GoToTable(table);
    // The same constraint selection DropConstraintOf uses, made before the constraint is located.
    RelationsDM->SelectConstraintKind(0);
    QVERIFY(RelationsDM->RelationConstraints->Locate(QStringLiteral("RDB$CONSTRAINT_NAME"), constraint));
    QString t, c;
    // The action returns true and writes the table and constraint names into its two out
    // parameters.
    QVERIFY(DropConstraintAction(t, c));
    QCOMPARE(t, table);
    QCOMPARE(c, constraint);
    QVERIFY(prompts.questions.isEmpty());
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
    const Row row = LastRow();
    QCOMPARE(row.action, 100);
    QCOMPARE(row.table, table);
    QCOMPARE(row.field, constraint);
    // A constraint drop records no old text; its undo column holds the statement that re-creates
    // the constraint.
    QCOMPARE(row.oldSql, QString());
    QCOMPARE(row.newSql, drop);
    QCOMPARE(row.undo, undo);
    // The drop must have changed the extract, or the comparison after the undo would prove
    // nothing.
    QVERIFY(IsqlExtractExact(s.targetPath) != before);

    UndoLast();
    QCOMPARE(IsqlExtractExact(s.targetPath), before);
}

// Runs the same refused re-creation once with each answer to the question.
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
    s.login();
    // A NOT NULL constraint is not re-created by a constraint clause.
    const QString notNull = NotNullConstraint(s.targetPath, QStringLiteral("CUSTOMER"), QStringLiteral("CITY"));
    GoToTable(QStringLiteral("CUSTOMER"));
    RelationsDM->SelectConstraintKind(0);
    QVERIFY(RelationsDM->RelationConstraints->Locate(QStringLiteral("RDB$CONSTRAINT_NAME"), notNull));
    QString t, c;
    // The action's result follows the answer: true when the user goes on, false when they decline.
    QCOMPARE(DropConstraintAction(t, c), answer);
    // The question is compared character for character, spacing and \r breaks included, so any
    // change to its wording breaks this check.
    QCOMPARE(prompts.questions,
             QStringList{QStringLiteral("Could not reverse engeener constraint clause, \rmaybe it is not supported. "
                                        "Delete Constraint anywhere ?\r ! Warning ! Undo / Update function will not "
                                        "work on  this operation. ")});
    const int left = CountIn(s.targetPath, QStringLiteral("select count(*) from rdb$relation_constraints "
                                                          "where rdb$constraint_name = '%1'")
                                               .arg(notNull));
    // Declining leaves the one constraint in place; agreeing removes it.
    QCOMPARE(left, answer ? 0 : 1);
    QCOMPARE(ProtocolRows(), answer ? 1 : 0);
    if (!answer)
        return;
    // A drop that could not be re-created is recorded with an empty undo statement.
    QCOMPARE(LastRow().undo, QString());
    // Its undo cannot run: the row stays and the user is told.
    prompts.messages.clear();
    // The newest row is made current because Undo with UndoCurrent acts on the current row.
    IbMasterDM->ModellChangen->Last();
    QCOMPARE(IbMasterDM->Undo(UndoCurrent), -1);
    // A failed undo keeps its protocol row, so the count stays at 1.
    QCOMPARE(ProtocolRows(), 1);
    QVERIFY2(prompts.messages.value(0).contains(QStringLiteral("cannot be undone")), qPrintable(prompts.messages.value(0)));
}

void TestSchemaActions::dropIndex_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("index");
    // The test appends \r\n before comparing with the recorded text.
    QTest::addColumn<QString>("drop"); // kept without a terminator
    // Appended to kShop when the database is built, so the index starts out in a prepared state.
    QTest::addColumn<QString>("before"); // run on the shop first
    QTest::newRow("ascending, two columns") << "ORDERS" << "IX_ORDERS_AMOUNT" << "DROP INDEX IX_ORDERS_AMOUNT" << "";
    QTest::newRow("unique descending") << "ORDERS" << "IX_ORDERS_CUST" << "DROP INDEX IX_ORDERS_CUST" << "";
    QTest::newRow("descending") << "CUSTOMER" << "IX_CUSTOMER_SINCE" << "DROP INDEX IX_CUSTOMER_SINCE" << "";
    QTest::newRow("quoted names") << "order lines" << "ix lines note" << "DROP INDEX \"ix lines note\"" << "";
    // Makes the index inactive and gives it a comment with a non-ASCII letter and a doubled quote,
    // both of which the undo must bring back.
    QTest::newRow("inactive, with a comment beyond ASCII")
        << "ORDERS" << "IX_ORDERS_AMOUNT" << "DROP INDEX IX_ORDERS_AMOUNT"
        << "ALTER INDEX IX_ORDERS_AMOUNT INACTIVE;\nCOMMENT ON INDEX IX_ORDERS_AMOUNT IS 'Beträge, it''s sorted';\n";
}

void TestSchemaActions::dropIndex()
{
    QFETCH(QString, table);
    QFETCH(QString, index);
    QFETCH(QString, drop);
    QFETCH(QString, before);
    ui::ScriptedPrompts prompts;
    // The row's extra script runs right after kShop, so this index state exists before login.
    Session s(QString::fromLatin1(kShop) + before, false);
    s.login();
    const QString extract = IsqlExtractExact(s.targetPath);
    // isql -x shows neither an index's state nor its comment: the catalogue does.
    const QStringList catalogue = CatalogueSnapshot(s.targetPath);
    GoToTable(table);
    QVERIFY(RelationsDM->RelationIndexes->Locate(QStringLiteral("RDB$INDEX_NAME"), index));
    DropIndexAction();
    // An index drop asks nothing and must show no message.
    QVERIFY(prompts.questions.isEmpty());
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
    const Row row = LastRow();
    QCOMPARE(row.action, 22);
    QCOMPARE(row.table, table);
    QCOMPARE(row.field, index);
    QCOMPARE(row.newSql, drop + QStringLiteral("\r\n"));
    // As with a table drop, the undo of an index drop is the recorded old text.
    QCOMPARE(row.undo, row.oldSql);

    UndoLast();
    QCOMPARE(IsqlExtractExact(s.targetPath), extract);
    // Equal snapshots show the undo restored the inactive state and the comment, which the extract
    // alone does not show.
    QCOMPARE(CatalogueSnapshot(s.targetPath), catalogue);
}

void TestSchemaActions::dropIndexOwnedByConstraint()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kShop), false);
    s.login();
    GoToTable(QStringLiteral("ORDERS"));
    // PK_ORDERS is the index that backs the primary key of ORDERS.
    QVERIFY(RelationsDM->RelationIndexes->Locate(QStringLiteral("RDB$INDEX_NAME"), QStringLiteral("PK_ORDERS")));
    DropIndexAction();
    // The drop is refused, so nothing is recorded.
    QCOMPARE(ProtocolRows(), 0);
    QCOMPARE(prompts.messages.size(), 1);
    // One message, which must mention the integrity constraint that owns the index.
    QVERIFY2(prompts.messages.first().contains(QStringLiteral("Integrity Constraint")), qPrintable(prompts.messages.first()));
}

void TestSchemaActions::changeMadeButNotRecorded()
{
    // The repository goes away between the run and the record: the index is gone and
    // the user learns that the change was made, not that it failed.
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kShop), false);
    s.login();
    GoToTable(QStringLiteral("ORDERS"));
    QVERIFY(RelationsDM->RelationIndexes->Locate(QStringLiteral("RDB$INDEX_NAME"), QStringLiteral("IX_ORDERS_AMOUNT")));
    {
        // A separate connection to the repository, closed at the end of the block, before the
        // action runs.
        auto repo = EmbeddedConnection(s.repositoryPath);
        // MODELLCHANGE is still empty, so the NOT NULL column can be added; any insert that leaves
        // it unset then fails, so recording the change fails.
        RunSql(*repo, QStringLiteral("ALTER TABLE MODELLCHANGE ADD REFUSE_ALL INTEGER NOT NULL CHECK (REFUSE_ALL = 0);"));
    }
    DropIndexAction();
    // The index is gone: the DROP itself ran before recording failed.
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from rdb$indices where rdb$index_name = 'IX_ORDERS_AMOUNT'")),
             0);
    QCOMPARE(prompts.messages.size(), 1);
    const QString message = prompts.messages.first();
    // The message must open by saying the change was made, not that it failed.
    QVERIFY2(message.startsWith(QStringLiteral("The change was made but not recorded")), qPrintable(message));
    // The message quotes the statement that ran, so the user knows what to apply or record by
    // hand.
    QVERIFY2(message.contains(QStringLiteral("DROP INDEX IX_ORDERS_AMOUNT")), qPrintable(message));
    // Counted with SQL directly on the repository, independent of the program's dataset.
    QCOMPARE(CountIn(s.repositoryPath, QStringLiteral("select count(*) from modellchange")), 0);
}

// ------------------------------------------------------------------ actions with a dialog

void TestSchemaActions::addForeignKey_data()
{
    QTest::addColumn<QString>("childColumn"); // empty: the dialog is cancelled
    QTest::addColumn<bool>("created");
    // ORDERS row 10 has CUSTOMER_ID 1, which matches customer 1, so the key can be created.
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
    // Run before login, so the catalogue the session loads does not show this key and the dialog
    // adds it anew.
    RunSql(*EmbeddedConnection(s.targetPath), QStringLiteral("ALTER TABLE ORDERS DROP CONSTRAINT FK_ORDERS_CUSTOMER;"));
    s.login();
    // Taken without FK_ORDERS_CUSTOMER, so after the undo the new key must be gone again.
    const QString before = IsqlExtractExact(s.targetPath);
    GoToTable(QStringLiteral("ORDERS"));
    // The handler runs when the dialog of that name opens during AddForeignKeyAction: BitBtn2
    // cancels, BitBtn1 confirms.
    OnModal(QStringLiteral("FrmForeignKeyRelation"), [&](QWidget* d) {
        if (childColumn.isEmpty()) {
            Click(d, "BitBtn2");
            return;
        }
        auto* pairs = Find<widgets::DBGrid>(d, "wwDBGrid1");
        pairs->setFocus();
        // Insert adds a column pair; cell (0,0) takes the parent column ID of CUSTOMER and cell
        // (0,1) the child column of ORDERS.
        QTest::keyClick(pairs, Qt::Key_Insert);
        Pick(OpenCell<QComboBox>(pairs, 0, 0), QStringLiteral("ID"));
        Pick(OpenCell<QComboBox>(pairs, 0, 1), childColumn);
        Click(d, "BitBtn1");
    });
    QString name;
    // CUSTOMER is the parent table; the table made current by GoToTable becomes the child.
    const QString result = AddForeignKeyAction(name, QStringLiteral("CUSTOMER"));
    // The returned name and the out parameter must agree in every case, empty ones included.
    QCOMPARE(result, name);
    // The catalogue stands where it stood.
    QCOMPARE(RelationsDM->Relations->FieldByName(QStringLiteral("RDB$RELATION_NAME"))->AsString(), QStringLiteral("ORDERS"));
    // Counts the key under the name the test expects the action to use.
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
    // The created key is named ORDERS_REF_CUSTOMER, the name the count above looked for.
    QCOMPARE(result, QStringLiteral("ORDERS_REF_CUSTOMER"));
    QCOMPARE(keys, 1);
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
    const Row row = LastRow();
    QCOMPARE(row.action, 120);
    QCOMPARE(row.table, QStringLiteral("ORDERS"));
    QCOMPARE(row.field, QStringLiteral("ORDERS_REF_CUSTOMER"));
    QCOMPARE(row.oldSql, QString());
    // Compared exactly, including the blanks after ADD and the double blank before
    // "(CUSTOMER_ID)".
    QCOMPARE(row.newSql, QStringLiteral("ALTER TABLE ORDERS ADD \r\n         constraint ORDERS_REF_CUSTOMER foreign key  "
                                        "(CUSTOMER_ID) references CUSTOMER (ID);\r\n"));
    // Unlike the recorded new text, this undo statement carries no trailing \r\n.
    QCOMPARE(row.undo, QStringLiteral("ALTER TABLE ORDERS DROP CONSTRAINT ORDERS_REF_CUSTOMER;"));

    UndoLast();
    // The undo removes the protocol row as well as the key.
    QCOMPARE(ProtocolRows(), 0);
    QCOMPARE(IsqlExtractExact(s.targetPath), before);
}

// old is the key as the action writes it out; newSql drops the key and adds it back with ON DELETE
// SET NULL; undo drops it and re-creates the original.
void TestSchemaActions::alterForeignKey_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("deleteRule"); // as the dialog shows it
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("newSql");
    QTest::addColumn<QString>("undo");
    // The undo's two statements are separated by \r\f followed by blanks, and the test expects
    // exactly that separator.
    QTest::newRow("rules") << "ORDERS" << "FK_ORDERS_CUSTOMER" << 1
                           << "ALTER TABLE ORDERS\r\n   ADD CONSTRAINT FK_ORDERS_CUSTOMER\r\n"
                              "     foreign key  (CUSTOMER_ID)\r\n"
                              "references CUSTOMER(ID)  on update NO ACTION on delete CASCADE;\r\n"
                           << "ALTER TABLE ORDERS DROP CONSTRAINT FK_ORDERS_CUSTOMER;\r\n\r\n"
                              "ALTER TABLE ORDERS ADD \r\n         constraint FK_ORDERS_CUSTOMER foreign key  "
                              "(CUSTOMER_ID) references CUSTOMER (ID) ON DELETE SET NULL ;\r\n"
                           << "ALTER TABLE ORDERS DROP CONSTRAINT FK_ORDERS_CUSTOMER;\r\f     "
                              "ALTER TABLE ORDERS ADD CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) "
                              "REFERENCES CUSTOMER (ID) ON UPDATE NO ACTION ON DELETE CASCADE;\r\n";
    // The old text reads a rule left out as NO ACTION; the undo leaves it out again.
    QTest::newRow("no rules, quoted names")
        << "order lines" << "fk lines customer" << 0
        << "ALTER TABLE \"order lines\"\r\n   ADD CONSTRAINT \"fk lines customer\"\r\n"
           "     foreign key  (CUSTOMER_ID)\r\n"
           "references CUSTOMER(ID)  on update NO ACTION on delete NO ACTION;\r\n"
        << "ALTER TABLE \"order lines\" DROP CONSTRAINT \"fk lines customer\";\r\n\r\n"
           "ALTER TABLE \"order lines\" ADD \r\n         constraint \"fk lines customer\" foreign key  "
           "(CUSTOMER_ID) references CUSTOMER (ID) ON DELETE SET NULL ;\r\n"
        << "ALTER TABLE \"order lines\" DROP CONSTRAINT \"fk lines customer\";\r\f     "
           "ALTER TABLE \"order lines\" ADD CONSTRAINT \"fk lines customer\" FOREIGN KEY (CUSTOMER_ID) "
           "REFERENCES CUSTOMER (ID);\r\n";
}

// Drives the dialog to change only the delete rule, then checks the catalogue, the protocol and
// the undo.
void TestSchemaActions::alterForeignKey()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(int, deleteRule);
    QFETCH(QString, old);
    QFETCH(QString, newSql);
    QFETCH(QString, undo);
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kShop), false);
    s.login();
    const QString before = IsqlExtractExact(s.targetPath);
    GoToTable(table);
    // A different constraint selection from the drop tests, made before the foreign key is
    // located.
    RelationsDM->SelectConstraintKind(2);
    QVERIFY(RelationsDM->RelationConstraints->Locate(QStringLiteral("RDB$CONSTRAINT_NAME"), key));
    // Set inside the handler, so the test can tell that the dialog opened at all.
    bool seen = false;
    OnModal(QStringLiteral("FrmForeignKeyRelation"), [&](QWidget* d) {
        seen = true;
        // The key is dropped and added by its name: the name cannot change.
        QVERIFY(Find<QLineEdit>(d, "DBEdit1")->isReadOnly());
        QCOMPARE(Find<QLineEdit>(d, "DBEdit1")->text(), key);
        QVERIFY(!Find<QWidget>(d, "FkParentCombo")->isEnabled());
        // One grid row, for the key's single column pair.
        QCOMPARE(Find<widgets::DBGrid>(d, "wwDBGrid1")->model()->rowCount(), 1);
        // The delete rule becomes SET NULL.
        auto* onDelete = Find<widgets::DBRadioGroup>(d, "DBRadioGroup1");
        // The radio group must start on the key's current delete rule, given as deleteRule by the
        // data row.
        QCOMPARE(onDelete->itemIndex(), deleteRule);
        // Chooses the fourth button; the catalogue check below expects the rule SET NULL
        // afterwards.
        QTest::mouseClick(onDelete->button(3), Qt::LeftButton);
        Click(d, "BitBtn1");
    });
    AlterForeignKeyAction();
    QVERIFY(seen);
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
    // The catalogue must show SET NULL for this key, whatever the protocol says.
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from rdb$ref_constraints where rdb$constraint_name = "
                                                  "'%1' and rdb$delete_rule = 'SET NULL'")
                                       .arg(key)),
             1);
    const Row row = LastRow();
    QCOMPARE(row.action, 121);
    QCOMPARE(row.table, table);
    QCOMPARE(row.field, key);
    QCOMPARE(row.oldSql, old);
    QCOMPARE(row.newSql, newSql);
    QCOMPARE(row.undo, undo);

    UndoLast();
    QCOMPARE(IsqlExtractExact(s.targetPath), before);
}

// newSql and undo are the exact recorded texts; an empty newSql means nothing may be created or
// recorded.
void TestSchemaActions::addColumn_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column"); // empty: the dialog is cancelled
    QTest::addColumn<bool>("notNull");
    QTest::addColumn<QString>("newSql"); // empty: nothing is created
    QTest::addColumn<QString>("undo");
    // The recorded statement separates its lines with a bare \r and carries no trailing line
    // break.
    QTest::newRow("created") << "ORDERS" << "REMARK" << false << "ALTER TABLE ORDERS\r    ADD REMARK VARCHAR (30);"
                             << "ALTER TABLE ORDERS DROP REMARK;";
    // VALUE is a reserved word, so it is quoted as a column name too.
    QTest::newRow("reserved word, quoted table")
        << "order lines" << "VALUE" << false << "ALTER TABLE \"order lines\"\r    ADD \"VALUE\" VARCHAR (30);"
        << "ALTER TABLE \"order lines\" DROP \"VALUE\";";
    QTest::newRow("cancelled") << "ORDERS" << "" << false << "" << "";
    // The table has rows: a NOT NULL column without a default is refused.
    QTest::newRow("not null on a table with rows") << "ORDERS" << "REMARK" << true << "" << "";
}

void TestSchemaActions::addColumn()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(bool, notNull);
    QFETCH(QString, newSql);
    QFETCH(QString, undo);
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kShop), false);
    s.login();
    const QString before = IsqlExtractExact(s.targetPath);
    // The action moves to the table it is given, and back.
    GoToTable(QStringLiteral("COUNTRY"));
    OnModal(QStringLiteral("FrmFieldEditAdd"), [&](QWidget* d) {
        if (column.isEmpty()) {
            Click(d, "BitBtn2");
            return;
        }
        // Fills name, type and length; the length is typed as text.
        Type(d, "FieldNameEdit", column);
        Pick(Find<QComboBox>(d, "FieldTypeEdit"), QStringLiteral("VARCHAR"));
        Type(d, "FieldLengthEdit", QStringLiteral("30"));
        // The checkbox is clicked only for the NOT NULL row, which Firebird must refuse on ORDERS.
        if (notNull)
            QTest::mouseClick(Find<QAbstractButton>(d, "FieldManCheckBox"), Qt::LeftButton);
        Click(d, "BitBtn1");
    });
    AddColumnAction(table);
    // After the action the cursor is back on COUNTRY, whatever happened.
    QCOMPARE(RelationsDM->Relations->FieldByName(QStringLiteral("RDB$RELATION_NAME"))->AsString(), QStringLiteral("COUNTRY"));
    if (newSql.isEmpty()) {
        QCOMPARE(ProtocolRows(), 0);
        QCOMPARE(IsqlExtractExact(s.targetPath), before);
        // A cancel shows nothing; a refusal shows one message.
        QCOMPARE(prompts.messages.size(), column.isEmpty() ? 0 : 1);
        return;
    }
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
    const Row row = LastRow();
    QCOMPARE(row.action, 44);
    QCOMPARE(row.table, table);
    QCOMPARE(row.field, column);
    QCOMPARE(row.oldSql, QString());
    QCOMPARE(row.newSql, newSql);
    QCOMPARE(row.undo, undo);
    QVERIFY(IsqlExtractExact(s.targetPath) != before);

    UndoLast();
    QCOMPARE(IsqlExtractExact(s.targetPath), before);
}

// Adds two indexes through the dialog, only one of them with a column, and expects a single
// recorded change.
void TestSchemaActions::addIndexes()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kShop), false);
    s.login();
    const QString before = IsqlExtractExact(s.targetPath);
    GoToTable(QStringLiteral("ORDERS"));
    OnModal(QStringLiteral("FrmIndexProp"), [&](QWidget* d) {
        // The table's own indexes are not offered: the dialog adds new ones.
        auto* indexes = Find<widgets::DBGrid>(d, "IndexNameGrid");
        // The new-index grid starts empty although ORDERS already has indexes.
        QCOMPARE(indexes->model()->rowCount(), 0);
        auto* columns = Find<widgets::DBGrid>(d, "IndexColumnNameGrid");
        Click(d, "AddIdxBtn");
        // Row 0 of the index grid takes the name; its column is chosen in the column grid after
        // AddIndexColumnBtn.
        TypeCell(indexes, 0, 0, QStringLiteral("IX_ORDERS_QTY"));
        Click(d, "AddIndexColumnBtn");
        Pick(OpenCell<QComboBox>(columns, 0, 0), QStringLiteral("QTY"));
        // An index without columns is left out of both scripts.
        Click(d, "AddIdxBtn");
        TypeCell(indexes, 1, 0, QStringLiteral("IX_EMPTY"));
        // The current row moves back to the first index before OK is pressed.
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
    // Only IX_ORDERS_QTY appears, written as ASCENDING, with a leading \r\n; IX_EMPTY is absent.
    QCOMPARE(row.newSql, QStringLiteral("\r\nCREATE ASCENDING INDEX IX_ORDERS_QTY ON ORDERS(QTY);\r\n"));
    // The undo drops just the index that was created.
    QCOMPARE(row.undo, QStringLiteral("DROP INDEX IX_ORDERS_QTY;\r\n"));
    QCOMPARE(CountIn(s.targetPath, QStringLiteral("select count(*) from rdb$indices where rdb$index_name = 'IX_ORDERS_QTY'")),
             1);
    // The working copy is closed again.
    QVERIFY(!VirtualDataDM->IndexProps->Active());

    UndoLast();
    QCOMPARE(IsqlExtractExact(s.targetPath), before);
}

// ------------------------------------------------------------------ deletions and scripts

void TestSchemaActions::databaseDeletions_data()
{
    // An empty constraint means the whole table is deleted; otherwise the named foreign key of
    // that table.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("constraint"); // empty: the table is deleted
    QTest::addColumn<QString>("drop");
    // Here the expected text already ends in \r\n, since it is compared as it stands.
    QTest::newRow("table") << "order lines" << "" << "DROP TABLE \"order lines\";\r\n";
    QTest::newRow("foreign key") << "order lines" << "fk lines customer"
                                 << "ALTER TABLE \"order lines\"\r\nDROP CONSTRAINT \"fk lines customer\";\r\n";
}

void TestSchemaActions::databaseDeletions()
{
    // As the navigator and the diagrams delete: by name.
    QFETCH(QString, table);
    QFETCH(QString, constraint);
    QFETCH(QString, drop);
    ui::ScriptedPrompts prompts;
    // One yes for the single confirmation.
    prompts.confirmAnswers = {true};
    Session s(QString::fromLatin1(kShop), false);
    s.login();
    const QString before = IsqlExtractExact(s.targetPath);
    // No catalogue row is selected first: both calls take the names as arguments.
    QVERIFY(constraint.isEmpty() ? DeleteRelationFromDataBase(table) : DeleteForeignKeyFromDataBase(table, constraint));
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
    const Row row = LastRow();
    QCOMPARE(row.table, table);
    // For a table deletion the recorded field is empty, matching the empty constraint.
    QCOMPARE(row.field, constraint);
    QCOMPARE(row.newSql, drop);
    QVERIFY(IsqlExtractExact(s.targetPath) != before);

    UndoLast();
    QCOMPARE(IsqlExtractExact(s.targetPath), before);
}

// Makes eight changes, then checks that the update script turns a copy of the original into the
// changed database and that the undo script turns the changed database back.
void TestSchemaActions::updateAndUndoScripts()
{
    ui::ScriptedPrompts prompts;
    // Three yes answers: the two column drops and the table drop ask, while index and constraint
    // drops ask nothing, as the tests above show.
    prompts.confirmAnswers = {true, true, true};
    Session s(QString::fromLatin1(kShop), false);
    ScriptedWindowCalls windows; // after the session, which installs the program's windows
    // The database as it was before the changes, made from the same script.
    const QString copy = s.folder.file(QStringLiteral("copy.fdb"));
    // Built from the same script, so before any change it matches the target, which the comparison
    // below confirms.
    CreateDatabase(copy, QString::fromLatin1(kShop));
    s.login();
    const QString before = IsqlExtractExact(s.targetPath);
    QCOMPARE(IsqlExtract(copy), IsqlExtract(s.targetPath));

    GoToTable(QStringLiteral("TAG"));
    RelationsDM->SelectConstraintKind(3);
    // TAG's UNIQUE (NAME) was declared without a name, so the current constraint should carry a
    // generated INTEG_ name.
    const QString unnamed = RelationsDM->RelationConstraints->FieldByName(QStringLiteral("RDB$CONSTRAINT_NAME"))->AsString();
    QVERIFY2(unnamed.startsWith(QStringLiteral("INTEG_")), qPrintable(unnamed));

    // Eight changes: two index drops, two column drops, three constraint drops and one table drop,
    // which the protocol count confirms.
    QVERIFY(DropIndexOf(QStringLiteral("ORDERS"), QStringLiteral("IX_ORDERS_AMOUNT")));
    QVERIFY(DropIndexOf(QStringLiteral("order lines"), QStringLiteral("ix lines note")));
    QVERIFY(DropColumnOf(QStringLiteral("ORDERS"), QStringLiteral("QTY")));
    QVERIFY(DropConstraintOf(QStringLiteral("TAG"), unnamed));
    // The foreign key and the POSITION column of "order lines" are dropped before the table
    // itself, so the scripts must keep that order.
    QVERIFY(DropConstraintOf(QStringLiteral("order lines"), QStringLiteral("fk lines customer")));
    QVERIFY(DropColumnOf(QStringLiteral("order lines"), QStringLiteral("POSITION")));
    QVERIFY(DropConstraintOf(QStringLiteral("CUSTOMER"), QStringLiteral("UQ_CUSTOMER_NAME")));
    GoToTable(QStringLiteral("order lines"));
    QString dropped;
    QVERIFY(DropTableAction(dropped));
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
    // One protocol row per change: 2 + 2 + 3 + 1 = 8.
    QCOMPARE(ProtocolRows(), 8);

    // The update script makes the copy what the database is now.
    IbMasterDM->GenerateUpdateScript();
    QCOMPARE(windows.reviewed.size(), 1);
    const QStringList update = Lines(windows.reviewed.last());
    QVERIFY(update.contains(QStringLiteral("DROP INDEX IX_ORDERS_AMOUNT;")));
    // The warning is expected two lines above the DROP CONSTRAINT line; if that line is missing,
    // indexOf gives -1, the index becomes -3, and value() returns an empty string, so the check
    // fails instead of crashing.
    const qsizetype warning = update.indexOf(QStringLiteral("DROP CONSTRAINT %1;").arg(unnamed)) - 2;
    QVERIFY2(update.value(warning).startsWith(QStringLiteral("/* Warning: %1 is a name Firebird made up").arg(unnamed)),
             qPrintable(update.join(QLatin1Char('\n'))));
    // Stops at the first error, so every statement of the update script must run on the original
    // schema.
    const QString updateRun = RunIsql(copy, update, s.folder.file(QStringLiteral("update.sql")));
    QVERIFY2(updateRun.isEmpty(), qPrintable(updateRun));
    // After the update the copy must match the changed database.
    QCOMPARE(IsqlExtract(copy), IsqlExtract(s.targetPath));

    // The undo script brings the database back to what it was.
    IbMasterDM->GenerateUndoScript();
    // The undo script is the second text handed to the review window.
    QCOMPARE(windows.reviewed.size(), 2);
    // The program's connection to the target is dropped before isql opens the same file.
    IbMasterDM->DefaultDatabase->disconnect();
    const QString undoRun = RunIsql(s.targetPath, Lines(windows.reviewed.last()), s.folder.file(QStringLiteral("undo.sql")));
    QVERIFY2(undoRun.isEmpty(), qPrintable(undoRun));
    // The undo script alone must bring the database back to the extract taken before the eight
    // changes.
    QCOMPARE(IsqlExtractExact(s.targetPath), before);
}

int main(int argc, char** argv)
{
    // The application object is built first so that the dialogs and widgets the tests open can be
    // created.
    ui::Application app(argc, argv);
    TestSchemaActions test;
    // Runs the private slots in declaration order, each *_data slot feeding its test.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_schemaactions.moc"
