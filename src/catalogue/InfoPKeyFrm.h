#pragma once
// The primary key of the current table: its name, its index and its columns.

#include <QDialog>

class QPushButton;
namespace widgets {
class DBEdit;
class DBGrid;
} // namespace widgets

class TFrmParentKeyInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFrmParentKeyInfo(QWidget* parent = nullptr);

    widgets::DBEdit* ConstraintNameEdit;
    widgets::DBEdit* IndexNameEdit;
    widgets::DBGrid* FieldGrid;
    QPushButton* DependenciesBtn; // of the constraint
    QPushButton* CloseBtn;
    QPushButton* HelpBtn;
};

// Selects the primary-key constraint of the current table and shows it modally.
void ShowPrimaryKeyInfo();
