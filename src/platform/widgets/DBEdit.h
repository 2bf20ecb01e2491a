#pragma once
// A line edit bound to one field of a data source. Typing puts the dataset into
// edit state and writes the field; a number still being typed ("-", "12a") is
// written once it is one, and leaving the control or pressing Enter writes what
// the edit holds, reporting a value the field refuses. Escape brings back the
// field's value when the text could not be written. Without a data source it is
// a plain line edit.

#include "FieldBinding.h"
#include "KeyFilter.h"

#include <QLineEdit>

namespace data {
class TDataSource;
}

namespace widgets {

class DBEdit : public QLineEdit, public FieldBinding {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
    ~DBEdit() override;

    // Read-only on top of what the dataset and the field allow.
    void setReadOnly(bool on);
    // Typed and pasted letters become upper case.
    void setUpperCase(bool on) { m_upperCase = on; }
    bool upperCase() const { return m_upperCase; }
    // Discards keys that would type other characters.
    void setKeyFilter(CharSet set);
    CharSet keyFilter() const;
    // Leaving the control also posts the dataset's change.
    void setPostOnExit(bool on) { m_postOnExit = on; }
    bool postOnExit() const { return m_postOnExit; }

    // Writes the text into the field when it holds an unwritten change.
    void updateRecord();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool bound() const;
    void showField();
    void updateState();
    void textWasEdited(const QString& text);
    void writeField();

    KeyFilter* m_keyFilter = nullptr;
    bool m_readOnly = false;
    bool m_upperCase = false;
    bool m_postOnExit = false;
    bool m_pending = false; // the text holds what the field does not have yet
    bool m_writing = false;
};

} // namespace widgets
