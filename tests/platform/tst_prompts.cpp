// The prompts seam and the application's exception handler.
#include "platform/fb/FbError.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/Prompts.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

// Qt Test runs each private slot as a test function, and a slot ending in _data supplies the rows
// that the slot of the same name without the suffix reads through QFETCH.
class TestPrompts : public QObject {
    Q_OBJECT
private slots:
    void scriptedAnswers();
    void realQuestionsDefaultToNo_data();
    void realQuestionsDefaultToNo();
    void exceptionInEventLoopIsShownAndDropped();
    void folderDialogTakesANewFolder_data();
    void folderDialogTakesANewFolder();
};

void TestPrompts::scriptedAnswers()
{
    // While this object lives, the ui:: calls below are answered from its queues: Confirm takes
    // confirmAnswers in order and answers No once the queue is empty, InputQuery takes
    // inputAnswers, and every text shown or asked is recorded in order.
    ui::ScriptedPrompts prompts;
    prompts.confirmAnswers = {true};
    prompts.inputAnswers = {QStringLiteral("typed"), QVariant()};
    ui::ShowMessage(QStringLiteral("hello"));
    QVERIFY(ui::Confirm(QStringLiteral("first?")));
    QVERIFY(!ui::Confirm(QStringLiteral("second?"))); // nothing queued: No
    QString value = QStringLiteral("old");
    QVERIFY(ui::InputQuery(QStringLiteral("cap"), QStringLiteral("p1"), value));
    QCOMPARE(value, QStringLiteral("typed"));
    // The second queued answer is a null QVariant, so the query reports a cancel and value keeps
    // "typed" from the first answer.
    QVERIFY(!ui::InputQuery(QStringLiteral("cap"), QStringLiteral("p2"), value));
    QCOMPARE(value, QStringLiteral("typed"));
    QCOMPARE(prompts.messages, QStringList{QStringLiteral("hello")});
    QCOMPARE(prompts.questions, (QStringList{QStringLiteral("first?"), QStringLiteral("second?")}));
    QCOMPARE(prompts.inputPrompts, (QStringList{QStringLiteral("p1"), QStringLiteral("p2")}));
}

using Ask = std::function<bool(const QString&)>;
// Registering the std::function type lets a QTest data column hold it and QFETCH read it back.
Q_DECLARE_METATYPE(Ask)

void TestPrompts::realQuestionsDefaultToNo_data()
{
    QTest::addColumn<Ask>("ask");
    QTest::addColumn<int>("icon");
    QTest::newRow("question") << Ask(ui::Confirm) << int(QMessageBox::Question);
    QTest::newRow("warning") << Ask(ui::ConfirmWarning) << int(QMessageBox::Warning);
}

// The real message boxes: the icon says what kind of question it is, and Enter
// answers No.
void TestPrompts::realQuestionsDefaultToNo()
{
    QFETCH(Ask, ask);
    QFETCH(int, icon);
    // With no handler set, Confirm and ConfirmWarning show real QMessageBox dialogs, which this
    // test answers by key press.
    ui::SetPromptHandler(nullptr);
    int shownIcon = -1;
    // The zero-delay timer fires only once ask() below is blocked in the box's modal event loop,
    // so it must be queued first; it then finds the box as the active modal widget, records its
    // icon and presses Return.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        shownIcon = int(box->icon());
        QTest::keyClick(box, Qt::Key_Return);
    });
    // Return activates the box's default button, so a false result means that default is No.
    QVERIFY(!ask(QStringLiteral("Really?")));
    QCOMPARE(shownIcon, icon);
}

void TestPrompts::exceptionInEventLoopIsShownAndDropped()
{
    // prompts collects whatever the application's exception handler shows to the user.
    ui::ScriptedPrompts prompts;
    QPushButton fails;
    QPushButton quiet;
    int state = 0;
    connect(&fails, &QPushButton::clicked, this, [&] {
        state = 1;
        throw fb::Error(QStringLiteral("table is in use"));
    });
    connect(&quiet, &QPushButton::clicked, this, [] { throw ui::SilentAbort(); });
    // Each click emits clicked and the slot throws inside event dispatch; the test only gets past
    // these calls if ui::Application catches the exception instead of letting it end the program.
    QTest::mouseClick(&fails, Qt::LeftButton);
    QTest::mouseClick(&quiet, Qt::LeftButton);
    QCOMPARE(state, 1);
    // Exactly one message: the fb::Error text is shown, while the SilentAbort is dropped without
    // any message.
    QCOMPARE(prompts.messages, QStringList{QStringLiteral("table is in use")});
}

void TestPrompts::folderDialogTakesANewFolder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen"); // relative to the start folder; "" for none
    QTest::newRow("a new folder") << "site" << "site";
    // "old" is made inside the start folder before the dialog opens; the other typed names do not
    // exist yet.
    QTest::newRow("an existing folder") << "old" << "old";
    QTest::newRow("a new folder in an existing one") << "old/site" << "old/site";
}

// What the user types into the folder dialog's name box, and Enter.
void TestPrompts::folderDialogTakesANewFolder()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QTemporaryDir start;
    QVERIFY(QDir(start.path()).mkdir(QStringLiteral("old")));
    // As above, the timer acts only once the folder dialog is running modally inside ChooseFolder.
    QTimer::singleShot(0, this, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog && dialog->objectName() == QLatin1String("FolderDialog"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(typed);
        // Typing an existing folder name and pressing Enter opens that folder rather than closing
        // the dialog.
        QTest::keyClick(name, Qt::Key_Return);
        // An existing folder is opened first, then chosen as it stands.
        if (QApplication::activeModalWidget() == dialog) {
            name->clear();
            QTest::keyClick(name, Qt::Key_Return);
        }
    });
    const QString result = ui::ChooseFolder(nullptr, QStringLiteral("FolderDialog"), QStringLiteral("Folder"), start.path());
    // cleanPath on both sides, so separators and a trailing slash do not affect the comparison.
    QCOMPARE(QDir::cleanPath(result), QDir::cleanPath(QDir(start.path()).filePath(chosen)));
    // Nothing is made by asking.
    QCOMPARE(QFileInfo::exists(result), chosen == QLatin1String("old"));
}

int main(int argc, char** argv)
{
    // The test needs ui::Application rather than a plain QApplication, because the event-loop test
    // depends on its exception handling and the dialogs need a GUI application.
    ui::Application app(argc, argv);
    TestPrompts test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_prompts.moc"
