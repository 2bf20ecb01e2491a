#pragma once
// The model properties dialog: name, description, target database, backup path,
// server and protocol of the current model row, which the caller has put in edit
// state and posts or cancels afterwards. OK closes only after a test connection
// to the target database succeeded.

#include <QDialog>

class QFileDialog;
class QPushButton;

namespace widgets {
class ButtonEdit;
class DBCheckBox;
class DBEdit;
class DBMemo;
class DBRadioGroup;
} // namespace widgets

// The dialog may close only while this is true; set by OK and Cancel only.
extern bool PropCanClose;

// The directory part of a path the way the backup path is built from it: without
// its trailing separator, except where that separator is the root ("/", "C:\").
QString ExtractFileDir(const QString& path);

class TModellPropFrm : public QDialog {
    Q_OBJECT
public:
    // versionReadOnly: the version and revision of an existing model are not edited here.
    TModellPropFrm(QWidget* parent, bool versionReadOnly);
    ~TModellPropFrm() override;

    widgets::DBEdit* DBEdit1;
    widgets::DBEdit* VersionEdit;
    widgets::DBEdit* RevisionEdit;
    widgets::DBMemo* DBMemo1;
    widgets::ButtonEdit* AutoDBBtnEdit1;
    widgets::ButtonEdit* AutoDBBtnEdit2;
    widgets::DBEdit* DBEdit2;
    widgets::DBRadioGroup* DBRadioGroup1;
    widgets::DBCheckBox* DBCheckBox1;
    QPushButton* UserBtn;
    QPushButton* NewDatabaseBtn;
    QPushButton* OkBtn;
    QPushButton* AbortBtn;
    QPushButton* HelpBtn;

    void AutoDBBtnEdit1BtnClick();
    void AutoDBBtnEdit2BtnClick();
    void UserBtnClick();
    void NewDatabaseBtnClick();
    void OkBtnClick();
    void AbortBtnClick();
    // Whether the dialog may close now.
    bool FormCloseQuery() const { return PropCanClose; }

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Asks to create a missing backup directory.
    static void OfferDirectory(const QString& directory);
};
