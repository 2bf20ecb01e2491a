// The program's command-line entry points, run as a separate process.
#include "TestSupport.h"

#include <QProcess>
#include <QtTest>

using namespace testsupport;

namespace {
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program with these arguments and credentials in its environment, writes any input to
// its stdin, and returns its exit code, stdout and stderr once it ends.
Run run(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("masterkey"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForStarted();
    if (!input.isEmpty())
        p.write(input);
    // The write channel is closed even when there is no input, so a child that reads stdin (isql
    // here) sees end of input and does not wait for more.
    p.closeWriteChannel();
    // Waits at most 120000 ms, two minutes.
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void createRepository();
};

void TestCommandLine::createRepository()
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Modell.gdb"));
    const Run first = run(QStringLiteral(RELVANE_EXECUTABLE), {QStringLiteral("--create-repository"), path});
    QCOMPARE(first.exitCode, 0);
    QVERIFY(QFileInfo::exists(path));

    // isql sees every repository table and the generator.
    const Run shown = run(QStringLiteral("isql-fb"), {QStringLiteral("-q"), path},
                          "show tables;\nshow generators;\n");
    QCOMPARE(shown.exitCode, 0);
    // Each name must appear in isql's output; QVERIFY2 reports the one that is missing.
    for (const char* table : {"TIBMODELL", "MODELLUSER", "MODELVERSION", "MODELLCHANGE", "SUBMODELL",
                              "MODELLVERTICES", "MODELLEDGES", "MAKROS", "SNIPPETS", "MODELLIDGEN"})
        QVERIFY2(shown.out.contains(QString::fromLatin1(table)), table);

    // A second run leaves the file alone and says why.
    const QDateTime before = QFileInfo(path).lastModified();
    const Run second = run(QStringLiteral(RELVANE_EXECUTABLE), {QStringLiteral("--create-repository"), path});
    QVERIFY(second.exitCode != 0);
    QVERIFY2(second.err.contains(QStringLiteral("already exists")), qPrintable(second.err));
    // An unchanged modification time shows the second run did not rewrite the file.
    QCOMPARE(QFileInfo(path).lastModified(), before);
}

// Runs the test slots with no GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
