// The change protocol on a real repository and target: recording in order, undo up
// to a chosen change and of one change (with failing and empty undo statements and
// changes another user recorded meanwhile), the update and undo scripts through
// the SQL editor, clearing the protocol, the undo window itself, and a migration
// asked for before it is taken back.
#include "Pilot.h"
#include "Session.h"

#include "platform/fb/SqlNames.h"
#include "platform/data/FieldAccess.h"
#include "platform/fb/FbStatement.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DBGrid.h"
#include "repository/ActionCodes.h"
#include "repository/ChangeProtocol.h"
#include "repository/DMIbMaster.h"
#include "repository/UndoFrm.h"
#include "sqltools/FrmSqlEdit.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <Qsci/qsciscintilla.h>

using namespace testsupport;

namespace {

// The model user works under his own name; he may create tables and drops his own.
const char* kTarget = "CREATE TABLE BASE (ID INTEGER NOT NULL PRIMARY KEY);\nGRANT CREATE TABLE TO ANNA;\n";

// Exercises the change protocol on a real repository and target. Each test opens a Session on a
// target built from kTarget, which lets kUser create tables, and logs in as kUser. Changes are
// made with MakeTable, which runs a real CREATE TABLE through RunScript and then records it, or
// are recorded directly with RecordChange. Objects() gives the TABELLE_REL column of ModellChangen
// in dataset order to compare the visible list, and TableExists reads the target's system table to
// see what an undo really did. ScriptedPrompts collects messages, questions and warnings and
// answers confirmations from confirmAnswers. ModalPilot handlers drive modal windows. Other users
// are played by writing MODELLCHANGE rows over a separate embedded repository connection.
const QString kUser = QStringLiteral("ANNA");

// True only when exactly one RDB$RELATIONS row has this name; the name is compared as given, so
// callers pass it upper case as Firebird stores it.
bool TableExists(Session& s, const QString& table)
{
    return CountIn(s.targetPath,
                   QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = '%1'").arg(table))
        == 1;
}

// Runs a change and records it as the actions do: code 40 with its undo statement.
void MakeTable(const QString& table, const QString& undo)
{
    const QStringList script{QStringLiteral("CREATE TABLE %1 (ID INTEGER);").arg(table)};
    const int ran = IbMasterDM->RunScript(&script, {.closeTarget = true, .reopenCatalogue = true});
    // A failure here returns only from this helper; the calling test goes on and fails on its own
    // later checks.
    QVERIFY2(ran == 0, IbMasterDM->LastScriptError() ? qPrintable(IbMasterDM->LastScriptError()->text()) : "");
    // The fifth argument is what the update script reads back as NEWSQL and the sixth the undo
    // statement; the middle two stay empty for a plain table.
    IbMasterDM->RecordChange(ActionCode::CreateRelation, table, QString(), QString(), script.first() + QStringLiteral("\r\n"), undo);
}

QStringList Objects()
{
    // Collects TABELLE_REL of every loaded row by index, in the order the dataset holds them.
    QStringList names;
    data::TDataSet* q = IbMasterDM->ModellChangen;
    const int f = q->FieldByName(QStringLiteral("TABELLE_REL"))->Index();
    for (int row = 0; row < q->RecordCount(); ++row)
        names << q->rowValue(row, f).toString();
    return names;
}

void SelectRow(const QString& object)
{
    // Undo and script generation work from the current row, so this moves the cursor to the named
    // object and fails with the name when it is missing.
    QVERIFY2(IbMasterDM->ModellChangen->Locate(QStringLiteral("TABELLE_REL"), object), qPrintable(object));
}

// The lines the SQL editor shows when the review step opens; the editor is cancelled.
QStringList ReviewedLines(const std::function<void()>& generate)
{
    // The handler copies the editor's lines and clicks BitBtn2, which closes the editor unchanged
    // so nothing is run.
    QStringList shown;
    bool opened = false;
    ModalPilot pilot;
    pilot.on(QStringLiteral("SqlEditFrm"), [&](QWidget* w) {
        auto* editor = static_cast<TSqlEditFrm*>(w);
        opened = true;
        shown = editor->Lines();
        QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
        return true;
    });
    generate();
    // A warning rather than a failure: the caller's comparison then fails on the empty list it
    // gets.
    if (!opened)
        qWarning("the SQL editor did not open");
    return shown;
}

} // namespace

class TestUndo : public QObject {
    Q_OBJECT
private slots:
    void nextChangeTime_data();
    void nextChangeTime();
    void recordedInOrder();
    void undoUpToCurrent_data();
    void undoUpToCurrent();
    void undoUpToCurrentStopsAtFailure();
    void undoCurrentFailing_data();
    void undoCurrentFailing();
    void newerChangesAsked_data();
    void newerChangesAsked();
    void chosenChangeGone();
    void scriptTextOf_data();
    void scriptTextOf();
    void generateScripts();
    void generateScriptOfEmptyProtocol();
    void clearUndos_data();
    void clearUndos();
    void undoWindow();
    void migrationAskedFirst_data();
    void migrationAskedFirst();
};

void TestUndo::nextChangeTime_data()
{
    // NextChangeTime answers now unless now is not after last, then last plus 1 ms. A null last
    // gives now; with last an hour ahead (clock set back) it gives last + 3600 s + 1 ms.
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("last");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime t(QDate(2026, 3, 1), QTime(10, 0, 0, 500));
    QTest::newRow("first change") << t << QDateTime() << t;
    QTest::newRow("later than the last") << t << t.addSecs(-5) << t;
    QTest::newRow("same millisecond") << t << t << t.addMSecs(1);
    QTest::newRow("clock set back") << t << t.addSecs(3600) << t.addSecs(3600).addMSecs(1);
}

void TestUndo::nextChangeTime()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, last);
    QFETCH(QDateTime, expected);
    QCOMPARE(NextChangeTime(now, last), expected);
}

void TestUndo::recordedInOrder()
{
    Session s(QString::fromLatin1(kTarget), false);
    s.login(kUser);
    // Quicker than the clock moves: each row still sorts after the one before.
    for (int i = 0; i < 20; ++i)
        IbMasterDM->RecordChange(ActionCode::CreateRelation, QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), QString(), QString(),
                                 QString(), QStringLiteral("DROP TABLE X"));
    // The rows were written behind the dataset, so it is reloaded before reading the list.
    IbMasterDM->ModellChangen->Refresh();
    QStringList expected;
    for (int i = 0; i < 20; ++i)
        expected << QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'));
    // Twenty records written faster than the clock ticks still come back in recording order;
    // zero-padded names (T00..T19) make the order easy to read.
    QCOMPARE(Objects(), expected);
    data::TDataSet* q = IbMasterDM->ModellChangen;
    q->Last();
    QCOMPARE(q->FieldByName(QStringLiteral("USRNAME"))->AsString(), kUser);
    QCOMPARE(q->FieldByName(QStringLiteral("AKTION"))->AsInteger(), 40);
    QCOMPARE(q->FieldByName(QStringLiteral("UNDOSTATEMENT"))->AsString(), QStringLiteral("DROP TABLE X"));
}

void TestUndo::undoUpToCurrent_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("remaining");
    // The chosen row and every newer one are undone, and only older rows stay; choosing T2 undoes
    // T3 then T2 and leaves T1.
    QTest::newRow("first") << "T1" << QStringList{};
    QTest::newRow("middle") << "T2" << QStringList{QStringLiteral("T1")};
    QTest::newRow("last only") << "T3" << QStringList{QStringLiteral("T1"), QStringLiteral("T2")};
}

void TestUndo::undoUpToCurrent()
{
    QFETCH(QString, chosen);
    QFETCH(QStringList, remaining);
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    s.login(kUser);
    for (const char* t : {"T1", "T2", "T3"})
        MakeTable(QString::fromLatin1(t), QStringLiteral("DROP TABLE %1").arg(QString::fromLatin1(t)));
    SelectRow(chosen);
    // 0 means every undo statement ran; the table checks below show which tables were really
    // dropped.
    QCOMPARE(IbMasterDM->Undo(UndoUpToCurrent), 0);
    QCOMPARE(Objects(), remaining);
    for (const char* t : {"T1", "T2", "T3"})
        QCOMPARE(TableExists(s, QString::fromLatin1(t)), remaining.contains(QString::fromLatin1(t)));
    // A successful undo tells the user nothing.
    QVERIFY(prompts.messages.isEmpty());
    // The target is connected again and the catalogue open.
    QVERIFY(IbMasterDM->DefaultDatabase->connected());
}

void TestUndo::undoUpToCurrentStopsAtFailure()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    s.login(kUser);
    MakeTable(QStringLiteral("T1"), QStringLiteral("DROP TABLE T1"));
    MakeTable(QStringLiteral("T2"), QStringLiteral("DROP TABLE NO_SUCH_TABLE"));
    MakeTable(QStringLiteral("T3"), QStringLiteral("DROP TABLE T3"));
    SelectRow(QStringLiteral("T1"));
    // The walk goes newest first: T3 is dropped, T2's undo statement fails, and the walk stops
    // there with -1.
    QCOMPARE(IbMasterDM->Undo(UndoUpToCurrent), -1);
    // T3 is undone; the walk stops at T2, and T1, older than the failure, is kept.
    QCOMPARE(Objects(), (QStringList{QStringLiteral("T1"), QStringLiteral("T2")}));
    QVERIFY(TableExists(s, QStringLiteral("T1")));
    QVERIFY(TableExists(s, QStringLiteral("T2")));
    QVERIFY(!TableExists(s, QStringLiteral("T3")));
    // Exactly one message, naming the action and object, the failing statement and that older
    // changes were kept.
    QCOMPARE(prompts.messages.size(), 1);
    const QString message = prompts.messages.first();
    QVERIFY2(message.contains(QStringLiteral("\"Create Relation\" on T2")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("NO_SUCH_TABLE")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("every older one stay")), qPrintable(message));
    // The list stands on the row that failed.
    QCOMPARE(IbMasterDM->ModellChangen->FieldByName(QStringLiteral("TABELLE_REL"))->AsString(), QStringLiteral("T2"));
    QVERIFY(IbMasterDM->DefaultDatabase->connected());
}

void TestUndo::undoCurrentFailing_data()
{
    QTest::addColumn<QString>("undo");
    QTest::addColumn<QString>("told");
    // An empty or whitespace-only undo statement is reported as not undoable instead of being sent
    // to the server.
    QTest::newRow("failing statement") << "DROP TABLE NO_SUCH_TABLE" << "failed";
    QTest::newRow("empty statement") << "" << "cannot be undone";
    QTest::newRow("blank statement") << "  \r\n" << "cannot be undone";
}

void TestUndo::undoCurrentFailing()
{
    QFETCH(QString, undo);
    QFETCH(QString, told);
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    s.login(kUser);
    MakeTable(QStringLiteral("T1"), QStringLiteral("DROP TABLE T1"));
    MakeTable(QStringLiteral("T2"), undo);
    SelectRow(QStringLiteral("T2"));
    // A failing single undo answers -1 and leaves both the row and the table.
    QCOMPARE(IbMasterDM->Undo(UndoCurrent), -1);
    QCOMPARE(Objects(), (QStringList{QStringLiteral("T1"), QStringLiteral("T2")}));
    QVERIFY(TableExists(s, QStringLiteral("T2")));
    QCOMPARE(prompts.messages.size(), 1);
    QVERIFY2(prompts.messages.first().contains(told), qPrintable(prompts.messages.first()));
    QVERIFY2(prompts.messages.first().contains(QStringLiteral("stays in the list")), qPrintable(prompts.messages.first()));

    // With the same protocol "Undo up to current" stops at once and keeps both rows.
    prompts.messages.clear();
    SelectRow(QStringLiteral("T1"));
    // The walk from T1 starts with the newest row, T2, fails there at once, and so never reaches
    // T1.
    QCOMPARE(IbMasterDM->Undo(UndoUpToCurrent), -1);
    QCOMPARE(Objects(), (QStringList{QStringLiteral("T1"), QStringLiteral("T2")}));
    QVERIFY(TableExists(s, QStringLiteral("T1")));
}

void TestUndo::newerChangesAsked_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void TestUndo::newerChangesAsked()
{
    QFETCH(bool, answer);
    ui::ScriptedPrompts prompts;
    // The single confirmation the undo asks is answered with this row's value.
    prompts.confirmAnswers = {answer};
    Session s(QString::fromLatin1(kTarget), false);
    s.login(kUser);
    MakeTable(QStringLiteral("T1"), QStringLiteral("DROP TABLE T1"));
    SelectRow(QStringLiteral("T1"));

    // Another user of the model creates T2 and records it on a connection of his own.
    const QStringList create{QStringLiteral("CREATE TABLE T2 (ID INTEGER);")};
    QCOMPARE(IbMasterDM->RunScript(&create, {.closeTarget = true, .reopenCatalogue = true}), 0);
    {
        auto repo = EmbeddedConnection(s.repositoryPath);
        fb::Statement st(repo.get(), repo->defaultTransaction());
        // The row is dated one minute ahead, so it is newer than everything in the loaded list;
        // modellid is taken from tibmodell so the row belongs to the model.
        st.prepare(QStringLiteral("insert into modellchange (modellid, version, revision, aktion, aenderung, "
                                  "tabelle_rel, undostatement, usrname) select modellid, 0, 0, 40, "
                                  "dateadd(1 minute to current_timestamp), 'T2', 'DROP TABLE T2', 'BERT' "
                                  "from tibmodell"));
        st.execute();
        // Committed before the block ends, so the main repository connection can see the row when
        // Undo checks for newer changes.
        repo->defaultTransaction()->commit();
    }

    // Answers 0 for both Yes and No; only the tables and the list show the difference.
    QCOMPARE(IbMasterDM->Undo(UndoUpToCurrent), 0);
    QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
    // One question, giving the count of changes newer than the list showed (here 1), and no
    // message.
    QCOMPARE(prompts.questions.size(), 1);
    QVERIFY2(prompts.questions.first().startsWith(QStringLiteral("1 change(s) newer than those shown")),
             qPrintable(prompts.questions.first()));
    if (answer) {
        QCOMPARE(Objects(), QStringList{});
        QVERIFY(!TableExists(s, QStringLiteral("T1")));
        QVERIFY(!TableExists(s, QStringLiteral("T2")));
    } else {
        // Nothing undone; the list now shows the other user's change as well.
        QCOMPARE(Objects(), (QStringList{QStringLiteral("T1"), QStringLiteral("T2")}));
        QVERIFY(TableExists(s, QStringLiteral("T1")));
        QVERIFY(TableExists(s, QStringLiteral("T2")));
    }
}

void TestUndo::chosenChangeGone()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    s.login(kUser);
    MakeTable(QStringLiteral("T1"), QStringLiteral("DROP TABLE T1"));
    MakeTable(QStringLiteral("T2"), QStringLiteral("DROP TABLE T2"));
    SelectRow(QStringLiteral("T1"));
    {
        // Another user undid T1 meanwhile.
        auto repo = EmbeddedConnection(s.repositoryPath);
        // Deleted behind the dataset, so the current row still shows T1 when Undo starts.
        RunSql(*repo, QStringLiteral("delete from modellchange where tabelle_rel = 'T1';"));
    }
    // The missing row stops the undo before anything runs; T2, newer than T1, is not dropped
    // either.
    QCOMPARE(IbMasterDM->Undo(UndoUpToCurrent), -1);
    QCOMPARE(prompts.messages.size(), 1);
    QVERIFY2(prompts.messages.first().contains(QStringLiteral("no longer in the undo list")),
             qPrintable(prompts.messages.first()));
    QVERIFY(TableExists(s, QStringLiteral("T2")));
}

void TestUndo::scriptTextOf_data()
{
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("scripted");
    // ScriptTextOf adds a terminator only when the last statement is left open, and puts it before
    // a trailing line break: "DROP INDEX IX_A\r\n" becomes "DROP INDEX IX_A;\r\n".
    QTest::newRow("ended") << "DROP TABLE T;\r\n" << "DROP TABLE T;\r\n";
    QTest::newRow("dropped index") << "DROP INDEX IX_A\r\n" << "DROP INDEX IX_A;\r\n";
    // A ";" inside a string literal does not end the statement, so one is still added.
    QTest::newRow("terminator only in a string") << "INSERT INTO T VALUES (';')" << "INSERT INTO T VALUES (';');";
    // The terminator goes on a new line after the line comment; on the same line it would be part
    // of the comment.
    QTest::newRow("line comment at the end") << "DROP INDEX IX_A -- gone\r\n" << "DROP INDEX IX_A -- gone\n;\r\n";
    QTest::newRow("second statement open") << "DROP INDEX IX_A;\r\nDROP INDEX IX_B"
                                           << "DROP INDEX IX_A;\r\nDROP INDEX IX_B;";
    QTest::newRow("terminator changed and put back")
        << "SET TERM #;\r\nCREATE PROCEDURE P AS BEGIN END#\r\nSET TERM ;#\r\n"
        << "SET TERM #;\r\nCREATE PROCEDURE P AS BEGIN END#\r\nSET TERM ;#\r\n";
    QTest::newRow("blank") << "  \r\n" << "  \r\n";
    // A constraint named INTEG_ followed by digits gets a warning comment in front, since the name
    // is not stable across copies of the database.
    QTest::newRow("made-up constraint name")
        << "ALTER TABLE T\r\nDROP CONSTRAINT INTEG_12;\r\n"
        << "/* Warning: INTEG_12 is a name Firebird made up for a constraint; in another copy of the database it may "
           "belong to another constraint. */\r\nALTER TABLE T\r\nDROP CONSTRAINT INTEG_12;\r\n";
    // Lower-case and quoted names are found too and are listed upper case in one shared warning,
    // while the open last statement still gets its terminator.
    QTest::newRow("two made-up names, one open statement")
        << "ALTER TABLE T DROP CONSTRAINT integ_3;\r\nALTER TABLE T DROP CONSTRAINT \"INTEG_4\""
        << "/* Warning: INTEG_3, INTEG_4 are names Firebird made up for constraints; in another copy of the database "
           "they may belong to other constraints. */\r\n"
           "ALTER TABLE T DROP CONSTRAINT integ_3;\r\nALTER TABLE T DROP CONSTRAINT \"INTEG_4\";";
    // A name that only starts like one of these, with more after the digits, gets no warning.
    QTest::newRow("names that only look alike") << "ALTER TABLE T DROP CONSTRAINT INTEG_12X;"
                                                << "ALTER TABLE T DROP CONSTRAINT INTEG_12X;";
}

void TestUndo::scriptTextOf()
{
    QFETCH(QString, recorded);
    QFETCH(QString, scripted);
    QCOMPARE(ScriptTextOf(recorded), scripted);
}

void TestUndo::generateScripts()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    s.login(kUser);
    MakeTable(QStringLiteral("T1"), QStringLiteral("DROP TABLE T1"));
    IbMasterDM->RecordChange(ActionCode::DropConstraint, QStringLiteral("BASE"), QStringLiteral("C1"), QString(),
                             QStringLiteral("ALTER TABLE BASE\r\nDROP CONSTRAINT C1;\r\n"), QString());
    IbMasterDM->RecordChange(ActionCode::DropIndex, QStringLiteral("BASE"), QStringLiteral("IX_BASE"),
                             QStringLiteral("CREATE INDEX IX_BASE ON BASE (ID);"), QStringLiteral("DROP INDEX IX_BASE\r\n"),
                             QStringLiteral("CREATE INDEX IX_BASE ON BASE (ID);"));
    MakeTable(QStringLiteral("T2"), QStringLiteral("DROP TABLE T2"));
    SelectRow(QStringLiteral("T1"));

    // Every statement ends: the recorded DROP INDEX has no terminator of its own.
    const QStringList update = ReviewedLines([] { IbMasterDM->GenerateUpdateScript(); });
    // The update script runs oldest first, after the charset comment: the DROP CONSTRAINT spans
    // its recorded two lines, and the unterminated DROP INDEX gains a ";".
    QCOMPARE(update, (QStringList{fb::IsqlCharsetComment(), QStringLiteral("CREATE TABLE T1 (ID INTEGER);"), QStringLiteral("ALTER TABLE BASE"),
                                  QStringLiteral("DROP CONSTRAINT C1;"), QStringLiteral("DROP INDEX IX_BASE;"),
                                  QStringLiteral("CREATE TABLE T2 (ID INTEGER);")}));
    // Newest first; the row without an undo statement adds nothing.
    const QStringList undo = ReviewedLines([] { IbMasterDM->GenerateUndoScript(); });
    // The undo script runs newest first, and the DROP CONSTRAINT row with an empty undo statement
    // adds no line.
    QCOMPARE(undo, (QStringList{fb::IsqlCharsetComment(), QStringLiteral("DROP TABLE T2;"), QStringLiteral("CREATE INDEX IX_BASE ON BASE (ID);"),
                                QStringLiteral("DROP TABLE T1;")}));

    // The protocol and the database are as they were, the target connected again.
    QCOMPARE(Objects(), (QStringList{QStringLiteral("T1"), QStringLiteral("BASE"), QStringLiteral("BASE"),
                                     QStringLiteral("T2")}));
    // The terminator is added only in the generated script; the stored NEWSQL keeps its original
    // text.
    QCOMPARE(CountIn(s.repositoryPath, QStringLiteral("select count(*) from modellchange where newsql = "
                                                      "'DROP INDEX IX_BASE' || ascii_char(13) || ascii_char(10)")),
             1);
    // Generating both scripts leaves the cursor where SelectRow put it.
    QCOMPARE(IbMasterDM->ModellChangen->FieldByName(QStringLiteral("TABELLE_REL"))->AsString(), QStringLiteral("T1"));
    QVERIFY(IbMasterDM->DefaultDatabase->connected());
    QVERIFY(TableExists(s, QStringLiteral("T2")));
}

void TestUndo::generateScriptOfEmptyProtocol()
{
    Session s(QString::fromLatin1(kTarget), false);
    s.login(kUser);
    // Either an editor opened empty or no editor at all gives no lines here, the second with a
    // warning, so both pass.
    QCOMPARE(ReviewedLines([] { IbMasterDM->GenerateUpdateScript(); }), QStringList{});
}

void TestUndo::clearUndos_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void TestUndo::clearUndos()
{
    QFETCH(bool, answer);
    ui::ScriptedPrompts prompts;
    prompts.confirmAnswers = {answer};
    Session s(QString::fromLatin1(kTarget), false);
    s.login(kUser);
    MakeTable(QStringLiteral("T1"), QStringLiteral("DROP TABLE T1"));
    MakeTable(QStringLiteral("T2"), QStringLiteral("DROP TABLE T2"));
    // A row of another revision is not in the list and stays.
    {
        auto repo = EmbeddedConnection(s.repositoryPath);
        // Revision 1 keeps this row out of the list the window clears, so it shows which rows
        // clearing may touch.
        RunSql(*repo, QStringLiteral("insert into modellchange (modellid, version, revision, aktion, tabelle_rel) "
                                     "select modellid, 0, 1, 40, 'OLD' from tibmodell;"));
    }
    TUndoFormular window;
    // Button6 is Clear Undos; the one confirmation is answered from confirmAnswers.
    QTest::mouseClick(window.Button6, Qt::LeftButton);
    QCOMPARE(prompts.questions,
             QStringList{QStringLiteral("Warning ! Clearing the undo list, disbaled the generating of an\r\n"
                                        "update script, it highly recomandet to generate an update script\r\n"
                                        "before you clear the undo list. Really clear undo list ?")});
    // Asked as a warning.
    QCOMPARE(prompts.warnings, prompts.questions);
    // Yes removes the two listed rows and keeps the other revision's row (1 of 3 left); No keeps
    // all 3.
    QCOMPARE(Objects().size(), answer ? 0 : 2);
    QCOMPARE(CountIn(s.repositoryPath, QStringLiteral("select count(*) from modellchange")), answer ? 1 : 3);
    // Clearing the list undoes nothing.
    QVERIFY(TableExists(s, QStringLiteral("T2")));
}

void TestUndo::undoWindow()
{
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    s.login(kUser);
    MakeTable(QStringLiteral("CUSTOMER"), QStringLiteral("DROP TABLE CUSTOMER"));
    IbMasterDM->RecordChange(ActionCode::CreateForeignKey, QStringLiteral("BASE"), QStringLiteral("FK_BASE_REF_CUSTOMER"), QString(),
                             QStringLiteral("ALTER TABLE BASE ADD ..."), QStringLiteral("ALTER TABLE BASE DROP CONSTRAINT X;"));
    IbMasterDM->RecordChange(ActionCode::DropIndex, QStringLiteral("BASE"), QStringLiteral("IX_BASE"), QString(), QString(), QString());
    IbMasterDM->RecordChange(ActionCode::ActivateTrigger, QStringLiteral("BASE"), QString(), QString(), QString(), QString());
    // An action code with no caption; the grid is expected to show its number instead.
    IbMasterDM->RecordChange(static_cast<ActionCode>(999), QStringLiteral("BASE"), QString(), QString(), QString(), QString());

    TUndoFormular window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Undo Database Action on the active Modell"));
    QCOMPARE(window.UndoOption->title(), QStringLiteral("Undo Options"));
    QStringList options;
    for (QRadioButton* b : window.UndoOption->findChildren<QRadioButton*>())
        options << b->text();
    QCOMPARE(options, (QStringList{QStringLiteral("Undo nothing"), QStringLiteral("Undo up to current"),
                                   QStringLiteral("Undo current")}));
    // The second option, "Undo up to current", is selected when the window opens.
    QCOMPARE(window.UndoOptionIndex(), 1);
    const QList<QPair<const char*, const char*>> buttons{
        {"Button1", "View Old Sql"},         {"Button2", "Edit Undo Sql"}, {"Button3", "Generate Undo Script"},
        {"Button4", "Generate Update Script"}, {"Button5", "Undo"},        {"Button6", "Clear Undos"},
        {"Button7", "Print undo list"}};
    for (const auto& [name, caption] : buttons)
        QCOMPARE(child<QPushButton>(&window, name)->text(), QString::fromLatin1(caption));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Button7 exists with its caption but is not shown.
    QVERIFY(!window.Button7->isVisible());

    auto* model = window.wwDBGrid1->model();
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Time"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Object"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Action"));
    QStringList actions;
    for (int row = 0; row < model->rowCount(); ++row)
        actions << model->index(row, 2).data().toString();
    // The Action column turns each code into its caption, in recording order.
    QCOMPARE(actions, (QStringList{QStringLiteral("Create Relation"), QStringLiteral("Create Foreign Key"),
                                   QStringLiteral("Drop Index"), QStringLiteral("activate / deactivate Trigger"),
                                   QStringLiteral("999")}));
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("CUSTOMER"));

    // "Undo nothing" with the Undo button does nothing.
    window.SetUndoOptionIndex(UndoNothing);
    QTest::mouseClick(window.Button5, Qt::LeftButton);
    // With "Undo nothing" the Undo button removes no row and drops no table.
    QCOMPARE(IbMasterDM->ModellChangen->RecordCount(), 5);
    QVERIFY(TableExists(s, QStringLiteral("CUSTOMER")));

    // "Undo current" on the first row drops the table and takes the row out of the grid.
    window.wwDBGrid1->setCurrentIndex(model->index(0, 0));
    window.SetUndoOptionIndex(UndoCurrent);
    QTest::mouseClick(window.Button5, Qt::LeftButton);
    QVERIFY(!TableExists(s, QStringLiteral("CUSTOMER")));
    // The undone row leaves the grid and the window stays open.
    QCOMPARE(model->rowCount(), 4);
    QVERIFY(window.isVisible());

    // "Edit Undo Sql" opens the row's undo statement in the memo window, and OK
    // stores the edit; "View Old Sql" shows the old text the same way.
    window.wwDBGrid1->setCurrentIndex(model->index(0, 0));
    // With the first row gone, row 0 is the foreign-key change, checked here by its stored action
    // code before its undo statement is edited.
    QCOMPARE(IbMasterDM->ModellChangen->FieldByName(QStringLiteral("AKTION"))->AsInteger(), 120);
    {
        ModalPilot pilot;
        QString shown;
        pilot.on(QStringLiteral("MemoExpandFrm"), [&shown](QWidget* d) {
            auto* memo = child<QsciScintilla>(d, "DBMemo");
            shown = memo->text();
            memo->setText(QStringLiteral("ALTER TABLE BASE DROP CONSTRAINT FK_BASE_REF_CUSTOMER;"));
            QTest::mouseClick(child<QPushButton>(d, "BitBtn1"), Qt::LeftButton);
            return true;
        });
        QTest::mouseClick(window.Button2, Qt::LeftButton);
        QCOMPARE(shown, QStringLiteral("ALTER TABLE BASE DROP CONSTRAINT X;"));
    }
    // The edit made in the memo window and confirmed with OK is stored in the repository row.
    QCOMPARE(CountIn(s.repositoryPath, QStringLiteral("select count(*) from modellchange where aktion = 120 and "
                                                      "undostatement = 'ALTER TABLE BASE DROP CONSTRAINT "
                                                      "FK_BASE_REF_CUSTOMER;'")),
             1);

    // The window as a user sees it, with a few changes of a working day.
    MakeTable(QStringLiteral("ORDERS"), QStringLiteral("DROP TABLE ORDERS"));
    IbMasterDM->RecordChange(ActionCode::AddField, QStringLiteral("ORDERS"), QStringLiteral("QTY"), QString(),
                             QStringLiteral("ALTER TABLE ORDERS ADD QTY INTEGER;"),
                             QStringLiteral("ALTER TABLE ORDERS DROP QTY;"));
    IbMasterDM->RecordChange(ActionCode::DropRelation, QStringLiteral("OLD_INVOICES"), QString(), QString(), QString(), QString());
    // The cursor goes to the newest row with "Undo up to current" selected, and pending events are
    // processed so the window is painted before it is grabbed.
    IbMasterDM->ModellChangen->Last();
    window.SetUndoOptionIndex(UndoUpToCurrent);
    QCoreApplication::processEvents();
    // A screenshot is saved only when this environment variable names a folder; otherwise the test
    // ends here.
    const QString folder = qEnvironmentVariable("RELVANE_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(window.grab().save(QDir(folder).filePath(QStringLiteral("undo-window.png"))));
}

void TestUndo::migrationAskedFirst_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QString>("question"); // empty: nothing asked
    // With "up to" M1 both migrations are taken back and named, and only M2 recorded a hazard, so
    // one question lists both names and M2's loss.
    const QString both = QStringLiteral("Take back the migration ?\r\n- M1\r\n- M2\r\n\r\nTaking it back loses "
                                        "data:\r\n- TABLE M2: its rows go");
    // Every migration taken back is named, with what its undo loses.
    QTest::newRow("up to a migration, No") << int(UndoUpToCurrent) << "M1" << false
                                           << QStringList{QStringLiteral("M1"), QStringLiteral("T1"), QStringLiteral("M2")}
                                           << both;
    // Yes takes back M2, T1 and M1 alike, leaving an empty list.
    QTest::newRow("up to a migration, Yes") << int(UndoUpToCurrent) << "M1" << true << QStringList{} << both;
    QTest::newRow("one migration without hazards") << int(UndoCurrent) << "M1" << true
                                                   << QStringList{QStringLiteral("T1"), QStringLiteral("M2")}
                                                   << QStringLiteral("Take back the migration ?\r\n- M1\r\n\r\n"
                                                                     "Taking it back loses no data.");
    // Other changes are taken back as before, unasked.
    QTest::newRow("another change") << int(UndoCurrent) << "T1" << false
                                    << QStringList{QStringLiteral("M1"), QStringLiteral("M2")} << QString();
}

// A migration taken back through the undo list is asked for first, with what its undo
// loses as recorded in front of its OLDSQL; No leaves the list and the target as they are.
void TestUndo::migrationAskedFirst()
{
    QFETCH(int, option);
    QFETCH(QString, chosen);
    QFETCH(bool, answer);
    QFETCH(QStringList, remaining);
    QFETCH(QString, question);
    ui::ScriptedPrompts prompts;
    Session s(QString::fromLatin1(kTarget), false);
    s.login(kUser);
    // The hazards are written in front of an empty OLDSQL with WithUndoHazards; the undo statement
    // drops the migration's table.
    auto migration = [](const QString& table, const QStringList& hazards) {
        const QStringList script{QStringLiteral("CREATE TABLE %1 (ID INTEGER);").arg(table)};
        QCOMPARE(IbMasterDM->RunScript(&script, {.closeTarget = true, .reopenCatalogue = true}), 0);
        IbMasterDM->RecordChange(ActionCode::ApplyMigration, table, QStringLiteral("1 statement(s)"),
                                 WithUndoHazards(hazards, QString()), script.first() + QStringLiteral("\r\n"),
                                 QStringLiteral("DROP TABLE %1;\r\n").arg(table));
    };
    migration(QStringLiteral("M1"), {});
    MakeTable(QStringLiteral("T1"), QStringLiteral("DROP TABLE T1"));
    migration(QStringLiteral("M2"), {QStringLiteral("TABLE M2: its rows go")});
    // Right after recording, the current row is M2's, whose OLDSQL gives back its one hazard.
    QCOMPARE(UndoHazardsOf(data::Str(IbMasterDM->ModellChangen, QStringLiteral("OLDSQL"))),
             QStringList{QStringLiteral("TABLE M2: its rows go")});
    SelectRow(chosen);
    // Queued after setup, so the answer goes to the undo's question, if one is asked.
    prompts.confirmAnswers << answer;
    // Answers 0 also when the migration question gets No; the list and tables then stay as they
    // were.
    QCOMPARE(IbMasterDM->Undo(option), 0);
    // An empty expected text means no question at all, as for the plain table row.
    QCOMPARE(prompts.questions, question.isEmpty() ? QStringList() : QStringList{question});
    QCOMPARE(Objects(), remaining);
    for (const char* t : {"M1", "T1", "M2"})
        QCOMPARE(TableExists(s, QString::fromLatin1(t)), remaining.contains(QString::fromLatin1(t)));
    QVERIFY(prompts.messages.isEmpty());
}

int main(int argc, char** argv)
{
    // The undo window and the modal windows are widgets, so an application object exists for the
    // whole run before qExec runs the slots.
    ui::Application app(argc, argv);
    TestUndo test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_undo.moc"
