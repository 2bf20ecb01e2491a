#pragma once
// The indexes of the current table with their flags and columns; indexes can be
// added and dropped from here.

#include <QDialog>

class QCheckBox;
class QPushButton;
namespace widgets {
class DBCheckBox;
class DBEdit;
class DBGrid;
} // namespace widgets

class TFrmIndexInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFrmIndexInfo(QWidget* parent = nullptr);

    widgets::DBGrid* IndexGrid;
    widgets::DBCheckBox* UniqueCheck;
    QCheckBox* ActiveCheck;
    QCheckBox* UserDefinedCheck;
    widgets::DBEdit* ForeignKeyEdit;
    widgets::DBGrid* IndexFieldGrid;
    QPushButton* Button1; // Add Index
    QPushButton* Button2; // Delete Index
    QPushButton* DependenciesBtn; // of the chosen index
    QPushButton* CloseBtn;
    QPushButton* HelpBtn;

    void Button1Click();
    void Button2Click();

private:
    // "Active" and "User defined" read flags whose empty value means yes.
    void showFlags();
};

void ShowIndexInfo();
