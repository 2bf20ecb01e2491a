#pragma once
// Every message, confirmation and input query the program shows goes through here,
// so tests can answer for the user and read what was said.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>

namespace ui {

class PromptHandler {
public:
    virtual ~PromptHandler() = default;
    virtual void message(const QString& text) = 0;
    // Yes/No question; true for Yes.
    virtual bool confirm(const QString& text) = 0;
    // The same, for a step that cannot be taken back: shown as a warning.
    virtual bool confirmWarning(const QString& text) { return confirm(text); }
    // The same, where Yes is the safe answer and the default (take a backup first?).
    virtual bool confirmYes(const QString& text) { return confirm(text); }
    // Asks for one text; false when cancelled (value unchanged then).
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // Asks for one of `items` (or, when editable, any text, with the items offered);
    // false when cancelled. Answered as an input query unless a handler shows a list.
    virtual bool chooseItem(const QString& caption, const QString& prompt, const QStringList& items, bool editable,
                            QString& value)
    {
        Q_UNUSED(items);
        Q_UNUSED(editable);
        return inputQuery(caption, prompt, value);
    }
};

// Real Qt dialogs, parented to the active window.
class DialogPrompts : public PromptHandler {
public:
    void message(const QString& text) override;
    bool confirm(const QString& text) override;
    bool confirmWarning(const QString& text) override;
    bool confirmYes(const QString& text) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    bool chooseItem(const QString& caption, const QString& prompt, const QStringList& items, bool editable,
                    QString& value) override;
};

// For tests: records every text and answers from queues (No / cancel when empty).
class ScriptedPrompts : public PromptHandler {
public:
    ScriptedPrompts();  // installs itself
    ~ScriptedPrompts() override; // puts the previous handler back
    void message(const QString& text) override;
    bool confirm(const QString& text) override;
    bool confirmWarning(const QString& text) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;

    QList<bool> confirmAnswers;      // answers to confirm() and confirmWarning(), first first
    QList<QVariant> inputAnswers;    // a string answers, an invalid QVariant cancels
    QStringList messages;            // texts of message()
    QStringList questions;           // texts of confirm() and confirmWarning()
    QStringList warnings;            // texts of confirmWarning()
    QStringList inputPrompts;        // prompts of inputQuery()
    std::function<void(const QString&)> onMessage; // e.g. to fail a test on a surprise

private:
    PromptHandler* m_previous;
};

void SetPromptHandler(PromptHandler* handler); // nullptr: real dialogs
PromptHandler* CurrentPromptHandler();

void ShowMessage(const QString& text);
bool Confirm(const QString& text);
// Confirm with a warning's look (No is the default all the same).
bool ConfirmWarning(const QString& text);
// Confirm with Yes as the default button.
bool ConfirmYes(const QString& text);
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
bool ChooseItem(const QString& caption, const QString& prompt, const QStringList& items, bool editable, QString& value);

// Shows an exception's text the way the application's handler does.
void ShowException(const std::exception& error);

// Thrown to end an operation quietly after its message was shown (a refused edit).
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace ui
