#pragma once
// Runs an external program (gbak) as a separate process, optionally watches it to
// its end and reports the exit code. Everything the process reports arrives on the
// UI thread through the event loop, so handlers may touch windows directly.
//
// A process started with empty WaitOptions is not watched: it runs on while the
// program continues, and the component is idle again at once.

#include <QFlags>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QProcess;

// How the new process's window is shown; the codes are the window-show codes of the
// same names. A console tool on this platform has no window of its own, so the value
// is kept and reported (ShowWindowCode) but changes nothing.
enum class TShowWindow {
    swHide,
    swMaximize,
    swMinimize,
    swRestore,
    swShow,
    swShowDefault,
    swShowMaximized,
    swShowMinimized,
    swShowMinNoActive,
    swShowNA,
    swShowNoActivate,
    swShowNormal,
};
int ShowWindowCode(TShowWindow value);

enum TProcessOption {
    poNoteExit = 0x1,  // wait for the end and report it (OnFinished)
    poForceExit = 0x2, // when the watch ends before the process does, kill the process
};
Q_DECLARE_FLAGS(TProcessOptions, TProcessOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TProcessOptions)

class TProcess : public QObject {
    Q_OBJECT
public:
    explicit TProcess(QObject* parent = nullptr);
    ~TProcess() override; // Stop()

    // True while a started process is being watched (WaitOptions not empty).
    bool Active() const;
    // Set once the started process is running.
    bool Idle() const { return m_idle; }

    // Setting any of these while Active is ignored.
    QString AppName() const { return m_appName; }
    void setAppName(const QString& value);
    // The arguments as one text (or the whole command line when AppName is empty).
    QString CommandLine() const { return m_commandLine; }
    void setCommandLine(const QString& value);
    // The arguments one by one; when given they are passed instead of CommandLine,
    // so that a file name with blanks stays one argument.
    QStringList Arguments() const { return m_arguments; }
    void setArguments(const QStringList& value);
    QString Directory() const { return m_directory; }
    void setDirectory(const QString& value);
    TShowWindow ShowWindow() const { return m_showWindow; }
    void setShowWindow(TShowWindow value);
    TProcessOptions WaitOptions() const { return m_waitOptions; }
    void setWaitOptions(TProcessOptions value);
    // Variables added to the caller's environment for the new process only
    // (credentials travel here, never on a command line).
    QMap<QString, QString> Environment() const { return m_environment; }
    void setEnvironment(const QMap<QString, QString>& value);

    // The program and the arguments Start would pass now.
    QString Program() const;
    QStringList ProgramArguments() const;

    // Starts the program as configured; nothing happens while Active.
    void Start();
    // Ends the watch at once: the process is killed when WaitOptions has poForceExit,
    // else it runs on unwatched.
    void Stop();

    // Everything the watched process wrote (output and errors), as far as it arrived.
    QString Output() const { return m_output; }

    // The process ended (only with poNoteExit); a crash reports -1.
    std::function<void(TProcess* sender, int exitCode)> OnFinished;
    // The process is running.
    std::function<void(TProcess* sender)> OnIdle;
    // Text the watched process wrote, as it arrives.
    std::function<void(TProcess* sender, const QString& text)> OnOutput;
    // The program could not be started (why, as the system says it).
    std::function<void(TProcess* sender, const QString& reason)> OnStartError;

    // Processes started without a watch that are still running; main waits for them
    // before the program ends, so that a backup is never cut off.
    static int UnwatchedCount();
    static void WaitForUnwatched();

private:
    void readOutput();
    void processFinished(int exitCode, int exitStatus);
    void cleanUp();

    QString m_appName;
    QString m_commandLine;
    QStringList m_arguments;
    QString m_directory;
    TShowWindow m_showWindow = TShowWindow::swShowNormal;
    TProcessOptions m_waitOptions;
    QMap<QString, QString> m_environment;
    bool m_idle = false;
    QPointer<QProcess> m_process; // the watched process, none when idle
    QString m_output;
};
