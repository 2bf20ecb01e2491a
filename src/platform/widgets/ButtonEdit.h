#pragma once
// A line edit with a "..." button at its right end that asks for something else
// (a dialog to pick a value). It is a DBEdit: bound to a field or used alone.
// Alt+Down and F4 press the button from the keyboard.

#include "DBEdit.h"

class QToolButton;

namespace widgets {

class ButtonEdit : public DBEdit {
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget* parent = nullptr);
    ~ButtonEdit() override;

    QToolButton* button() const { return m_button; }

signals:
    void buttonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeButton();

    QToolButton* m_button;
};

} // namespace widgets
