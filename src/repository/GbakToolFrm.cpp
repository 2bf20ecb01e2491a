/*
 * Shared base for gbak dialogs. It builds two file edits, a grid of option checkboxes and a button
 * row from what a subclass passes, and owns a TProcess that runs gbak. A subclass inserts its own
 * widgets between the options and the buttons with addBody, checks filesGiven, and calls
 * prepareGbak to set program, arguments and environment before starting the process. The free
 * functions locate the gbak binary and hand the login's user and password to it through ISC_USER
 * and ISC_PASSWORD.
 */
#include "GbakToolFrm.h"

#include "DMIbMaster.h"
#include "platform/fb/FbEnvironment.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/ButtonEdit.h"
#include "platform/widgets/DialogKit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

QString GbakProgram(const QString& toolName)
{
    const QString found = fb::FindUtility(toolName);
    // When fb::FindUtility finds nothing, the bare name, e.g. "gbak", is returned for the launch
    // to resolve.
    return found.isEmpty() ? toolName : found;
}

QMap<QString, QString> GbakEnvironment()
{
    QMap<QString, QString> env;
    // Without IbMasterDM the user stays empty. An empty user or password is left out of the map
    // rather than exported as an empty variable.
    const QString user = IbMasterDM ? IbMasterDM->IBModellConnection->param(fb::Connection::UserNameParam) : QString();
    if (!user.isEmpty())
        env.insert(QStringLiteral("ISC_USER"), user);
    if (!LoginPassword.isEmpty())
        env.insert(QStringLiteral("ISC_PASSWORD"), LoginPassword);
    return env;
}

void AppendToolOutput(QPlainTextEdit* view, const QString& text)
{
    QTextCursor cursor = view->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    // textCursor returns a copy, so moving it to the end does not move the user's cursor. Setting
    // the scroll bar to its maximum keeps the newest output visible.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

TGbakToolForm::TGbakToolForm(QWidget* parent, const char* objectName, const char* title, const FileField& first,
                             const FileField& second, const char* optionsTitle, const QList<Switch>& switches)
    : QDialog(parent), m_fields{first, second}
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(QString::fromLatin1(title));

    auto* files = new QGridLayout;
    files->setVerticalSpacing(4);
    for (int i = 0; i < m_fields.size(); ++i) {
        auto* edit = new widgets::ButtonEdit(this);
        edit->setObjectName(QString::fromLatin1(m_fields[i].objectName));
        // i is captured by value, so each button opens the chooser for its own field.
        connect(edit, &widgets::ButtonEdit::buttonClicked, this, [this, i] { chooseFile(i); });
        m_files << edit;
    }
    // Each file's label above its edit.
    widgets::AddLabelledRows(files, this,
                             {{QString::fromLatin1(m_fields[0].label), m_files[0], nullptr, true},
                              {QString::fromLatin1(m_fields[1].label), m_files[1], nullptr, true}});

    OptionsGroup = new QGroupBox(QString::fromLatin1(optionsTitle), this);
    OptionsGroup->setObjectName(QStringLiteral("OptionsGroup"));
    auto* options = new QGridLayout(OptionsGroup);
    for (const Switch& s : switches) {
        auto* box = new QCheckBox(QString::fromLatin1(s.caption), OptionsGroup);
        box->setObjectName(QString::fromLatin1(s.objectName));
        box->setChecked(s.checked);
        // The index is taken before appending. Switches fill three rows column by column, so the
        // fifth switch (i = 4) goes to row 1, column 1.
        const int i = static_cast<int>(m_switches.size());
        options->addWidget(box, i % 3, i / 3);
        m_switches << box;
    }

    // OK starts gbak: each dialog connects it to its own run.
    const widgets::ButtonRow buttons = widgets::MakeButtonRow(this, {.okAccepts = false});
    BitBtn1 = buttons.ok;
    BitBtn2 = buttons.cancel;
    BitBtn3 = buttons.help;
    m_layout = new QVBoxLayout(this);
    m_layout->addLayout(files);
    m_layout->addWidget(OptionsGroup);
    m_layout->addLayout(buttons.layout);
    setMinimumWidth(480);

    // The process is a child of the dialog and is shown in a normal window when started.
    Process = new TProcess(this);
    Process->setObjectName(QStringLiteral("Process"));
    Process->setShowWindow(TShowWindow::swShowNormal);
}

TGbakToolForm::~TGbakToolForm() = default;

void TGbakToolForm::chooseFile(int index)
{
    const FileField& f = m_fields[index];
    ui::ChooseFileInto(this, QString::fromLatin1(f.dialogName), f.mode, QString::fromLatin1(f.filter),
                       QString::fromLatin1(f.suffix), m_files[index]);
}

// Inserting at count() - 1 puts the widget just before the last layout item, the button row, so
// successive calls stack in call order below the options.
void TGbakToolForm::addBody(QWidget* widget, int stretch) { m_layout->insertWidget(m_layout->count() - 1, widget, stretch); }

void TGbakToolForm::addBodyStretch() { m_layout->insertStretch(m_layout->count() - 1); }

bool TGbakToolForm::filesGiven() const
{
    // Only emptiness is checked. Either edit being empty shows the message and returns false;
    // whether the files exist is not checked.
    if (m_files[0]->text().isEmpty() || m_files[1]->text().isEmpty()) {
        ui::ShowMessage(QStringLiteral(" Need Data File and Backup File to perform restore"));
        return false;
    }
    return true;
}

void TGbakToolForm::prepareGbak(const QString& first, const QString& second, const QString& switches)
{
    Process->setAppName(GbakProgram(ToolName));
    // The switches string is split on blanks with empty parts skipped, so "-v  -t" yields two
    // arguments, while each file path stays a single argument.
    Process->setCommandLine(first + QLatin1Char(' ') + second + QLatin1Char(' ') + switches);
    // One argument per file, so that blanks in a path do not split it.
    Process->setArguments(QStringList{first, second} + switches.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    // The credentials come from GbakEnvironment at preparation time, so a later login changes them
    // only for the next prepareGbak.
    Process->setEnvironment(GbakEnvironment());
}
