#pragma once
// The window a restore waits in: what the backup tool says, as it says it, and an
// OK button that becomes usable once the tool has ended. It cannot be closed
// before that.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TWaitRestoreFormular : public QDialog {
    Q_OBJECT
public:
    explicit TWaitRestoreFormular(QWidget* parent = nullptr);
    ~TWaitRestoreFormular() override;

    QPlainTextEdit* Messages;
    QLabel* Titler1;
    QPushButton* EndButton;

    // One line of its own.
    void AddLine(const QString& line);
    // Text as the tool wrote it (pieces of lines included).
    void AddText(const QString& text);
    // The process ended: the window may be closed now.
    void ProcessEnded();

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QTimer* m_titlerTimer;
    int m_titlerLine = 0;
};
