#pragma once
// Points the repository connection at another repository file, server or protocol
// for the rest of the run. Nothing is stored.

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace widgets {
class ButtonEdit;
}

class TModSrvOptionsFrm : public QDialog {
    Q_OBJECT
public:
    explicit TModSrvOptionsFrm(QWidget* parent = nullptr);
    ~TModSrvOptionsFrm() override;

    widgets::ButtonEdit* MPathEdit;
    QLineEdit* ServerEdit;
    QGroupBox* ProtRadio;
    QButtonGroup* ProtRadioItems; // ids 0 Local, 1 Net BEUI, 2 Novell, 3 TCP IP
    QPushButton* OkBtn;
    QPushButton* AbortBtn;
    QPushButton* BitBtn3;

    void FormCreate();
    void MPathEditBtnClick();
    void OkBtnClick();
};
