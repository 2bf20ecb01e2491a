#pragma once
// The index dialog: the indexes of the working copy with their sort order and
// uniqueness, and the columns of the current index in key order. Everything
// entered stays in the working copy however the dialog is closed.

#include <QDialog>

class QGroupBox;
class QPushButton;

namespace widgets {
class DBGrid;
}

class TFrmIndexProp : public QDialog {
    Q_OBJECT
public:
    explicit TFrmIndexProp(QWidget* parent = nullptr);
    ~TFrmIndexProp() override;

    QGroupBox* IndexGroup;                  // "List of Indexes"
    widgets::DBGrid* IndexNameGrid;         // IndexProps
    QPushButton* AddIdxBtn;
    QPushButton* DeleteIdxBtn;
    QGroupBox* ColumnGroup;                 // "List of Columns"
    widgets::DBGrid* IndexColumnNameGrid;   // IndexFields; its editor is wwDBLookupCombo1
    QPushButton* AddIndexColumnBtn;
    QPushButton* DeleteIndexColumnBtn;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    void AddIdxBtnClick();
    void DeleteIdxBtnClick();
    void AddIndexColumnBtnClick();
    void DeleteIndexColumnBtnClick();
};

// Shows the index dialog on the working copy; true when it was closed with OK.
bool ShowIndexDialog();
