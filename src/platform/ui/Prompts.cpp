/*
 * Routes every prompt to one installed handler, or to built-in Qt dialogs when none is installed.
 * DialogPrompts shows modal boxes parented to the active window and titled with the display name.
 * ScriptedPrompts records texts and takes answers from queues, stacking itself over the previous
 * handler. ShowException decides which text an exception shows.
 */
#include "Prompts.h"

#include "platform/fb/FbError.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace ui {

namespace {
// The default handler, used whenever no handler is installed.
DialogPrompts g_dialogs;
PromptHandler* g_handler = nullptr;

// Null when no window of the application is active; the box is then shown without a parent.
QWidget* parentWindow() { return QApplication::activeWindow(); }
} // namespace

void DialogPrompts::message(const QString& text)
{
    QMessageBox::information(parentWindow(), QApplication::applicationDisplayName(), text);
}

bool DialogPrompts::confirm(const QString& text)
{
    // No is the default button, so Enter declines.
    return QMessageBox::question(parentWindow(), QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

bool DialogPrompts::confirmWarning(const QString& text)
{
    // Same default as confirm; only the warning icon differs.
    return QMessageBox::warning(parentWindow(), QApplication::applicationDisplayName(), text,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

bool DialogPrompts::confirmYes(const QString& text)
{
    return QMessageBox::question(parentWindow(), QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

bool DialogPrompts::inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parentWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
    // value is written only on OK, so cancel leaves the caller's text as it was.
    if (ok)
        value = answer;
    return ok;
}

bool DialogPrompts::chooseItem(const QString& caption, const QString& prompt, const QStringList& items, bool editable,
                               QString& value)
{
    QInputDialog dialog(parentWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(editable);
    // An editable choice starts with what was typed before (empty: nothing chosen yet).
    dialog.setTextValue(editable || items.contains(value) ? value : items.value(0));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

ScriptedPrompts::ScriptedPrompts() : m_previous(g_handler) { g_handler = this; }

ScriptedPrompts::~ScriptedPrompts() { g_handler = m_previous; }

void ScriptedPrompts::message(const QString& text)
{
    messages << text;
    if (onMessage)
        onMessage(text);
}

bool ScriptedPrompts::confirm(const QString& text)
{
    questions << text;
    // An empty queue answers No.
    return confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
}

bool ScriptedPrompts::confirmWarning(const QString& text)
{
    // Recorded both as a warning and as a question, and takes its answer from the same queue as
    // confirm.
    warnings << text;
    return confirm(text);
}

bool ScriptedPrompts::inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    Q_UNUSED(caption);
    inputPrompts << prompt;
    if (inputAnswers.isEmpty())
        return false;
    const QVariant answer = inputAnswers.takeFirst();
    // An invalid QVariant stands for cancel; value stays unchanged.
    if (!answer.isValid())
        return false;
    value = answer.toString();
    return true;
}

void SetPromptHandler(PromptHandler* handler) { g_handler = handler; }

// Falls back to the real dialogs, so callers never get null.
PromptHandler* CurrentPromptHandler() { return g_handler ? g_handler : &g_dialogs; }

void ShowMessage(const QString& text) { CurrentPromptHandler()->message(text); }

bool Confirm(const QString& text) { return CurrentPromptHandler()->confirm(text); }

bool ConfirmWarning(const QString& text) { return CurrentPromptHandler()->confirmWarning(text); }

bool ConfirmYes(const QString& text) { return CurrentPromptHandler()->confirmYes(text); }

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    return CurrentPromptHandler()->inputQuery(caption, prompt, value);
}

bool ChooseItem(const QString& caption, const QString& prompt, const QStringList& items, bool editable, QString& value)
{
    return CurrentPromptHandler()->chooseItem(caption, prompt, items, editable, value);
}

void ShowException(const std::exception& error)
{
    // The message of a SilentAbort was already shown, so nothing more appears.
    if (dynamic_cast<const SilentAbort*>(&error))
        return;
    // Database errors show their own text; any other exception shows what(), read as UTF-8.
    if (const auto* db = dynamic_cast<const fb::Error*>(&error)) {
        ShowMessage(db->text());
        return;
    }
    ShowMessage(QString::fromUtf8(error.what()));
}

} // namespace ui
