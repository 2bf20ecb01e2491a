/*
 * Shows a backup tool's output while it runs and keeps the window open until ProcessEnded is
 * called. The caller feeds text through AddLine or AddText, both ending in AppendToolOutput on the
 * Messages box; ProcessEnded stops the caption and enables EndButton. reject and closeEvent both
 * read EndButton's enabled state, so that state alone decides whether the window may go.
 */
#include "WaitRestore.h"

#include "GbakToolFrm.h"
#include "platform/widgets/AnimatedCaption.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The flags ask for a title bar without the usual window buttons; Escape and closing are held back
// by reject and closeEvent.
TWaitRestoreFormular::TWaitRestoreFormular(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WaitRestoreFormular"));
    setWindowTitle(QStringLiteral("Wait !"));

    Titler1 = new widgets::AnimatedCaption({QStringLiteral("Wait"), QStringLiteral("until"), QStringLiteral("process"),
                                            QStringLiteral("is"), QStringLiteral("finished"), QString(),
                                            QStringLiteral("Wait"), QStringLiteral("unitl"), QStringLiteral("process"),
                                            QStringLiteral("is"), QStringLiteral("finished")},
                                           1.4, this);
    Titler1->setObjectName(QStringLiteral("Titler1"));

    Messages = new QPlainTextEdit(this);
    Messages->setObjectName(QStringLiteral("Messages"));
    Messages->setReadOnly(true);
    // No wrapping and a fixed-width font keep the tool's columns lined up.
    Messages->setLineWrapMode(QPlainTextEdit::NoWrap);
    Messages->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    EndButton = new QPushButton(QStringLiteral("OK"), this);
    EndButton->setObjectName(QStringLiteral("EndButton"));
    EndButton->setEnabled(false);
    EndButton->setDefault(true);
    connect(EndButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(EndButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Titler1);
    layout->addWidget(Messages, 1);
    layout->addLayout(buttons);
    resize(560, 340);

    Titler1->start();
}

TWaitRestoreFormular::~TWaitRestoreFormular() = default;

void TWaitRestoreFormular::AddLine(const QString& line)
{
    // A line always starts on a line of its own, whatever the tool left unfinished.
    const QString text = Messages->toPlainText();
    // Example: with "abc" already shown, AddLine("done") adds "\n" first and then "done\n"; with
    // empty or newline-ended text only "done\n" is added.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        AddText(QStringLiteral("\n"));
    AddText(line + QLatin1Char('\n'));
}

void TWaitRestoreFormular::AddText(const QString& text)
{
    AppendToolOutput(Messages, text);
}

void TWaitRestoreFormular::ProcessEnded()
{
    Titler1->stop(QStringLiteral("finished"));
    EndButton->setEnabled(true);
    EndButton->setFocus();
}

void TWaitRestoreFormular::reject()
{
    // Escape ends the window only once the process has ended, like the OK button.
    if (EndButton->isEnabled())
        QDialog::reject();
}

void TWaitRestoreFormular::closeEvent(QCloseEvent* event)
{
    // Closing is ignored until ProcessEnded has enabled EndButton.
    if (EndButton->isEnabled())
        event->accept();
    else
        event->ignore();
}
