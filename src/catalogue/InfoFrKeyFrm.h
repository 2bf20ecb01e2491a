#pragma once
// The foreign keys of the current table: each key with its index, its columns,
// the table it refers to and the referenced columns.

#include <QDialog>

class QPushButton;
namespace widgets {
class DBEdit;
class DBGrid;
} // namespace widgets

class TFrmInfoFrKey : public QDialog {
    Q_OBJECT
public:
    explicit TFrmInfoFrKey(QWidget* parent = nullptr);

    widgets::DBGrid* ConstraintGrid;
    widgets::DBEdit* RelationEdit;
    widgets::DBGrid* FieldGrid;
    widgets::DBEdit* RefRelationEdit;
    widgets::DBGrid* RefFieldGrid;
    QPushButton* DependenciesBtn; // of the constraint
    QPushButton* CloseBtn;
    QPushButton* HelpBtn;
};

// Selects the foreign-key constraints of the current table and shows them modally.
void ShowForeignKeyInfo();
