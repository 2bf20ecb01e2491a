#pragma once
// The binding of a control that shows one field as editable text (the memo, the
// code editor): the field is shown again when the row changes, and every edit puts
// the dataset into edit state and writes the field at once.

#include "FieldBinding.h"

namespace widgets {

class TextFieldBinding : public FieldBinding {
protected:
    // `text` reads the control's text, `setText` replaces it.
    TextFieldBinding(QObject* control, std::function<QString()> text, std::function<void(const QString&)> setText,
                     std::function<void()> updateState);
    ~TextFieldBinding();

    void showField();
    // Connected to the control's text-changed signal.
    void textWasChanged();

private:
    std::function<QString()> m_text;
    std::function<void(const QString&)> m_setText;
    bool m_loading = false; // showing the field: the change is not an edit
    bool m_writing = false; // writing the field: its change notice must not reload
};

} // namespace widgets
