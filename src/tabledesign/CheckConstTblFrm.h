#pragma once
// The table-check dialog: name and condition of the table-level check of the
// working copy. It does not close while only one of the two is given.

#include <QDialog>

class QPushButton;

namespace widgets {
class DBEdit;
class DBMemo;
} // namespace widgets

class TFrmTRCheck : public QDialog {
    Q_OBJECT
public:
    explicit TFrmTRCheck(QWidget* parent = nullptr);
    ~TFrmTRCheck() override;

    widgets::DBEdit* RelationNameEdit;  // RelationProps.RELATION_NAME, shown only
    widgets::DBEdit* CheckNameEdit;     // RelationProps.CNNAME
    widgets::DBMemo* CheckMemo;         // RelationProps.CHECK
    QPushButton* BitBtn1;               // OK
    QPushButton* BitBtn2;               // Cancel
    QPushButton* BitBtn3;               // Help

    // Whether the window may close now (tells the user why not).
    bool FormCloseQuery();
    void BitBtn1Click();
    void BitBtn2Click();

    void done(int result) override;
    void reject() override;
};

// Shows the table-check dialog on the working copy; true when it was closed with OK.
bool ShowTableCheckDialog();
