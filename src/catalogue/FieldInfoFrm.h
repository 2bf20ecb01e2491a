#pragma once
// The columns of the current table with the declared type and domain, the type codes,
// length, scale, default and computed source of the chosen one; columns can be added and dropped from here.

#include "catalogue/DeclaredType.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
namespace widgets {
class DBCheckBox;
class DBEdit;
class DBGrid;
class DBMemo;
} // namespace widgets

class TFrmFieldsInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFieldsInfo(QWidget* parent = nullptr);

    widgets::DBGrid* FieldGrid;
    widgets::DBCheckBox* MandatoryCheck;
    QLineEdit* DeclaredEdit; // "DECIMAL(15,2) — domain D_MONEY"
    widgets::DBEdit* TypeEdit;
    widgets::DBEdit* SubtypeEdit;
    widgets::DBEdit* LengthEdit;
    widgets::DBEdit* ScaleEdit;
    widgets::DBMemo* DefaultMemo;
    widgets::DBMemo* ComputedMemo;
    QPushButton* Button1; // Add Field
    QPushButton* Button2; // Delete Field
    QPushButton* DependenciesBtn; // of the chosen column
    QPushButton* CloseBtn;
    QPushButton* HelpBtn;

    void Button1Click();
    void Button2Click();
    void ShowDeclaredType();

private:
    DatabaseCharsets m_charsets;
};

void ShowFieldsInfo();
