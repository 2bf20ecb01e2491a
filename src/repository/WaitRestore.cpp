#include "WaitRestore.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const char* const kTitlerLines[] = {"Wait", "until", "process", "is", "finished", "", "Wait", "unitl", "process", "is",
                                    "finished"};
}

TWaitRestoreFormular::TWaitRestoreFormular(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WaitRestoreFormular"));
    setWindowTitle(QStringLiteral("Wait !"));

    Titler1 = new QLabel(this);
    Titler1->setObjectName(QStringLiteral("Titler1"));
    Titler1->setAlignment(Qt::AlignCenter);
    QFont big = Titler1->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    Titler1->setFont(big);
    Titler1->setMinimumHeight(Titler1->fontMetrics().height() + 8);

    Messages = new QPlainTextEdit(this);
    Messages->setObjectName(QStringLiteral("Messages"));
    Messages->setReadOnly(true);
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

    m_titlerTimer = new QTimer(this);
    m_titlerTimer->setInterval(600);
    connect(m_titlerTimer, &QTimer::timeout, this, [this] {
        const int count = static_cast<int>(sizeof kTitlerLines / sizeof *kTitlerLines);
        Titler1->setText(QString::fromLatin1(kTitlerLines[m_titlerLine]));
        m_titlerLine = (m_titlerLine + 1) % count;
    });
    Titler1->setText(QString::fromLatin1(kTitlerLines[0]));
    m_titlerLine = 1;
    m_titlerTimer->start();
}

TWaitRestoreFormular::~TWaitRestoreFormular() = default;

void TWaitRestoreFormular::AddLine(const QString& line)
{
    // A line always starts on a line of its own, whatever the tool left unfinished.
    const QString text = Messages->toPlainText();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        AddText(QStringLiteral("\n"));
    AddText(line + QLatin1Char('\n'));
}

void TWaitRestoreFormular::AddText(const QString& text)
{
    QTextCursor cursor = Messages->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    Messages->verticalScrollBar()->setValue(Messages->verticalScrollBar()->maximum());
}

void TWaitRestoreFormular::ProcessEnded()
{
    m_titlerTimer->stop();
    Titler1->setText(QStringLiteral("finished"));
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
    if (EndButton->isEnabled())
        event->accept();
    else
        event->ignore();
}
