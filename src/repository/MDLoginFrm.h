#pragma once
// The model login: connect to the repository, choose a model and a version, open
// it (restoring an older version's backup), or create a model, a version or a
// revision, edit a model's properties or delete it. Closing with OK leaves the
// target database connected under the model user's name with the catalogue open.

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace widgets {
class DBGrid;
}

class TFrmLoginMD : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLoginMD(QWidget* parent = nullptr);
    ~TFrmLoginMD() override;

    QGroupBox* LoginPanel;
    QLineEdit* UserNameEdit;
    QLineEdit* PasswordEdit;
    QLineEdit* RoleEdit;
    QPushButton* ConnectModellBtn;
    QPushButton* SrvOptBtn;
    widgets::DBGrid* wwDBGrid1;
    widgets::DBGrid* ModellVersionGrid;
    QPushButton* OpenButton;
    QPushButton* NewButton;
    QPushButton* NewVersionButton;
    QPushButton* NewRevButton;
    QPushButton* DeleteButton;
    QPushButton* EditModellButton;
    QPushButton* okBtn;
    QPushButton* AbortBtn;
    QPushButton* helpBtn;

    void FormCreate();
    void ConnectModellBtnClick();
    void OpenButtonClick();
    void NewButtonClick();
    void NewVersionButtonClick();
    void NewRevButtonClick();
    void DeleteButtonClick();
    void EditModellButtonClick();
    void SrvOptBtnClick();

private:
    // Finds the typed user among the selected model's users; false (after the
    // message) when the user is not one of them.
    bool IdentifyModelUser();
    void OpenTargetDatabase();
    void DisconnectTarget();
    void SetModelButtons(bool enabled);
    // The backup file of the model row's current version and revision.
    QString CurrentBackupFile() const;
};

// Shows the login modally; true exactly when it was closed with OK.
bool ShowModelLogin();
