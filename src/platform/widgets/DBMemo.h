#pragma once
// A multi-line text edit bound to one field (a memo blob or a long string).
// Typing puts the dataset into edit state and writes the field at once.

#include "FieldBinding.h"

#include <QPlainTextEdit>

namespace data {
class TDataSource;
}

namespace widgets {

class DBMemo : public QPlainTextEdit, public FieldBinding {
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
    void showField();
    void updateState();
    void textWasChanged();

    bool m_readOnly = false;
    bool m_postOnExit = false;
    bool m_loading = false;
    bool m_writing = false;
};

} // namespace widgets
