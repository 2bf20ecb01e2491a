#pragma once
// The window a restore waits in: what the backup tool says, as it says it, and an
// OK button that becomes usable once the tool has ended. It cannot be closed
// before that.

#include "platform/widgets/AnimatedCaption.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TWaitRestoreFormular : public QDialog {
    Q_OBJECT
public:
    explicit TWaitRestoreFormular(QWidget* parent = nullptr);
    ~TWaitRestoreFormular() override;

    QPlainTextEdit* Messages;
    widgets::AnimatedCaption* Titler1;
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
};
