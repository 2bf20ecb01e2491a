#pragma once
// The submodel properties dialog: names the submodel row being inserted. The name
// becomes the diagram window's object name, so only name characters are taken,
// and OK is refused for a name that is empty, too long or used in the model.

#include <QDialog>

class QLabel;
class QPushButton;

namespace widgets {
class DBEdit;
}

class TFrmSubmodelPrp : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSubmodelPrp(QWidget* parent = nullptr);
    ~TFrmSubmodelPrp() override;

    QLabel* Label1;
    widgets::DBEdit* DBEdit1;
    QPushButton* OKBtn;
    QPushButton* AbortBtn;
    QPushButton* HelpBtn;

    // Checks the typed name; shows why and answers false when it cannot be used.
    bool NameIsUsable();
    static const int MaxNameLength = 40;

private:
    void OKBtnClick();
};
