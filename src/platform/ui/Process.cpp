/*
 * Starts an external program with QProcess from settings kept on TProcess and, while watched,
 * passes its merged output and its end to callbacks. A process that is not watched, or whose watch
 * ends while it still runs without poForceExit, moves to a static list that outlives the
 * component, collects its output and shows a message on a failed exit. Setters are ignored while
 * Active, and Start waits for the launch, so a failure is reported at once through OnStartError.
 */
#include "Process.h"

#include "Prompts.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Processes nobody watches any more. They are ours (so they are reaped), and a
// failure still reaches the user: a console tool has no window that would show it.
std::vector<QProcess*>& unwatched()
{
    // A function-local static, so the list exists on first use, also from a destructor that hands
    // a process over.
    static std::vector<QProcess*> list;
    return list;
}

QString decode(const QByteArray& bytes) { return QString::fromLocal8Bit(bytes); }

// Without a parent the process survives deletion of its TProcess; dropping every old connection
// keeps slots of the former owner from running again. The shared string gathers output for both
// lambdas.
void adopt(QProcess* p)
{
    p->setParent(nullptr);
    QObject::disconnect(p, nullptr, nullptr, nullptr);
    unwatched().push_back(p);
    auto output = std::make_shared<QString>();
    QObject::connect(p, &QProcess::readyRead, p, [p, output] { *output += decode(p->readAll()); });
    QObject::connect(p, &QProcess::finished, p, [p, output](int exitCode, QProcess::ExitStatus status) {
        *output += decode(p->readAll());
        auto& list = unwatched();
        // Off the list before deleteLater, so WaitForUnwatched sees it gone once finished has been
        // delivered.
        list.erase(std::remove(list.begin(), list.end(), p), list.end());
        p->deleteLater();
        // A crash is reported as exit code -1, together with whatever output arrived.
        if (status != QProcess::NormalExit || exitCode != 0)
            ui::ShowMessage(QStringLiteral("%1 ended with exit code %2.\n%3")
                                .arg(QFileInfo(p->program()).fileName())
                                .arg(status == QProcess::NormalExit ? exitCode : -1)
                                .arg(output->trimmed()));
    });
}

} // namespace

int ShowWindowCode(TShowWindow value)
{
    switch (value) {
    case TShowWindow::swHide: return 0;
    case TShowWindow::swMaximize: return 3;
    case TShowWindow::swMinimize: return 6;
    case TShowWindow::swRestore: return 9;
    case TShowWindow::swShow: return 5;
    case TShowWindow::swShowDefault: return 10;
    case TShowWindow::swShowMaximized: return 3;
    case TShowWindow::swShowMinimized: return 2;
    case TShowWindow::swShowMinNoActive: return 7;
    case TShowWindow::swShowNA: return 8;
    case TShowWindow::swShowNoActivate: return 4;
    case TShowWindow::swShowNormal: return 1;
    }
    return 1;
}

TProcess::TProcess(QObject* parent) : QObject(parent) {}

TProcess::~TProcess() { Stop(); }

// Needs a requested watch and a watched process; an unwatched start never sets m_process.
bool TProcess::Active() const { return m_waitOptions != TProcessOptions() && m_process; }

// Each setter is a no-op while Active, so a running watch keeps the settings it started with.
void TProcess::setAppName(const QString& value)
{
    if (!Active())
        m_appName = value;
}

void TProcess::setCommandLine(const QString& value)
{
    if (!Active())
        m_commandLine = value;
}

void TProcess::setArguments(const QStringList& value)
{
    if (!Active())
        m_arguments = value;
}

void TProcess::setDirectory(const QString& value)
{
    if (!Active())
        m_directory = value;
}

void TProcess::setShowWindow(TShowWindow value)
{
    if (!Active())
        m_showWindow = value;
}

void TProcess::setWaitOptions(TProcessOptions value)
{
    if (!Active())
        m_waitOptions = value;
}

void TProcess::setEnvironment(const QMap<QString, QString>& value)
{
    if (!Active())
        m_environment = value;
}

QString TProcess::Program() const
{
    const QString app = m_appName.trimmed();
    if (!app.isEmpty())
        return app;
    // Without an AppName the first word of the command line is the program: "tool -v x" gives
    // "tool".
    return QProcess::splitCommand(m_commandLine.trimmed()).value(0);
}

QStringList TProcess::ProgramArguments() const
{
    if (!m_arguments.isEmpty())
        return m_arguments;
    // With AppName empty "tool -v x" gives -v and x; with AppName set all three words are
    // arguments.
    QStringList parts = QProcess::splitCommand(m_commandLine.trimmed());
    if (m_appName.trimmed().isEmpty() && !parts.isEmpty())
        parts.removeFirst();
    return parts;
}

void TProcess::Start()
{
    if (Active())
        return;
    // Not idle until the start succeeds; output of an earlier run is dropped.
    m_idle = false;
    m_output.clear();

    auto* p = new QProcess(this);
    p->setProgram(Program());
    p->setArguments(ProgramArguments());
    const QString directory = m_directory.trimmed();
    if (!directory.isEmpty())
        p->setWorkingDirectory(directory);
    // The configured variables are added to the caller's environment, overriding same-named ones.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it)
        env.insert(it.key(), it.value());
    p->setProcessEnvironment(env);
    // Errors and output share one channel, and standard input is empty, so a tool that reads input
    // sees end of file instead of waiting.
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setStandardInputFile(QProcess::nullDevice());

    const bool watch = m_waitOptions != TProcessOptions();
    if (watch) {
        m_process = p;
        connect(p, &QProcess::readyRead, this, &TProcess::readOutput);
        connect(p, &QProcess::finished, this,
                [this](int exitCode, QProcess::ExitStatus status) { processFinished(exitCode, status); });
    }
    p->start();
    // Waiting for the start makes a program that cannot run known at once, so that
    // nobody ends up waiting for an end that never comes.
    if (!p->waitForStarted()) {
        const QString reason = QStringLiteral("%1 could not be started: %2").arg(p->program(), p->errorString());
        // Nothing stays watched after a failed start, so Active is false when OnStartError runs.
        m_process = nullptr;
        delete p;
        if (OnStartError)
            OnStartError(this, reason);
        return;
    }
    if (!watch)
        adopt(p);
    // OnIdle fires for watched and unwatched starts alike.
    m_idle = true;
    if (OnIdle)
        OnIdle(this);
}

void TProcess::readOutput()
{
    // After cleanUp there is no watched process and nothing to read.
    if (!m_process)
        return;
    const QString text = decode(m_process->readAll());
    if (text.isEmpty())
        return;
    m_output += text;
    if (OnOutput)
        OnOutput(this, text);
}

void TProcess::processFinished(int exitCode, int exitStatus)
{
    readOutput();
    const int code = exitStatus == QProcess::NormalExit ? exitCode : -1;
    // The option is read before cleanUp; OnFinished runs last, when the component is no longer
    // Active, so the handler may call Start again.
    const bool report = m_waitOptions.testFlag(poNoteExit);
    cleanUp();
    if (report && OnFinished)
        OnFinished(this, code);
}

void TProcess::Stop() { cleanUp(); }

void TProcess::cleanUp()
{
    QProcess* p = m_process;
    m_process = nullptr;
    if (!p)
        return;
    disconnect(p, nullptr, this, nullptr);
    // A finished process is only deleted later; a running one is killed and waited for with
    // poForceExit, else handed to the unwatched list.
    if (p->state() == QProcess::NotRunning) {
        p->deleteLater();
    } else if (m_waitOptions.testFlag(poForceExit)) {
        p->kill();
        p->waitForFinished();
        delete p;
    } else {
        adopt(p);
    }
}

int TProcess::UnwatchedCount() { return static_cast<int>(unwatched().size()); }

void TProcess::WaitForUnwatched()
{
    while (!unwatched().empty()) {
        QProcess* p = unwatched().front();
        // Waits without a time limit; stops if waiting fails while the process still runs, so one
        // stuck entry cannot loop forever.
        if (!p->waitForFinished(-1) && p->state() != QProcess::NotRunning)
            break;
        // Delivers the queued finished signal, so adopt's handler removes the process and shows
        // any failure; user input is held back meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // finished() took it off the list; make sure, so that this cannot spin.
        auto& list = unwatched();
        if (!list.empty() && list.front() == p)
            list.erase(list.begin());
    }
}
