#pragma once
// A multi-line text edit bound to one field (a memo blob or a long string).
// Typing puts the dataset into edit state and writes the field at once.

#include "TextFieldBinding.h"

#include <QPlainTextEdit>

namespace data {
class TDataSource;
}

namespace widgets {

class DBMemo : public QPlainTextEdit, public TextFieldBinding {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    ~DBMemo() override;

    void setReadOnly(bool on);
    void setPostOnExit(bool on) { m_postOnExit = on; }
    bool postOnExit() const { return m_postOnExit; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateState();

    bool m_readOnly = false;
    bool m_postOnExit = false;
};

} // namespace widgets
