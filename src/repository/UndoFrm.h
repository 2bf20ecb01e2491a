#pragma once
// The undo window: the change protocol of the open model's current version and
// revision, with undo back to a chosen change or of one change, the stored texts,
// the update and undo scripts, and clearing the protocol.

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;

namespace widgets {
class DBGrid;
}

class TUndoFormular : public QDialog {
    Q_OBJECT
public:
    explicit TUndoFormular(QWidget* parent = nullptr);
    ~TUndoFormular() override;

    widgets::DBGrid* wwDBGrid1;
    QGroupBox* UndoOption;
    QPushButton* Button1; // View Old Sql
    QPushButton* Button2; // Edit Undo Sql
    QPushButton* Button3; // Generate Undo Script
    QPushButton* Button4; // Generate Update Script
    QPushButton* Button5; // Undo
    QPushButton* Button6; // Clear Undos
    QPushButton* Button7; // Print undo list (hidden)
    QPushButton* BitBtn1; // OK
    QPushButton* BitBtn3; // Help

    // The checked item of "Undo Options": 0 nothing, 1 up to current, 2 current.
    int UndoOptionIndex() const;
    void SetUndoOptionIndex(int index);

    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();

private:
    QButtonGroup* m_options;
};

// The undo window, modal, from the main window's undo button.
void ShowUndoWindow();
