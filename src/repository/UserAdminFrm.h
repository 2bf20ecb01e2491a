#pragma once
// The users of the current model and their rights. Only an administrator (rights
// 10) may change them; everyone else may look.

#include <QDialog>

class QPushButton;

namespace widgets {
class DBEdit;
class DBGrid;
class DBNavigator;
class DBRadioGroup;
} // namespace widgets

class TFrmUserAdmin : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUserAdmin(QWidget* parent = nullptr);
    ~TFrmUserAdmin() override;

    widgets::DBGrid* wwDBGrid1;
    widgets::DBNavigator* UsrNav;
    widgets::DBEdit* DBEdit1;
    widgets::DBEdit* DBEdit2;
    widgets::DBRadioGroup* MdAdminCheck;
    QPushButton* BitBtn1;
    QPushButton* BitBtn3;

    void FormCreate();
    void BitBtn1Click();
};
