#pragma once
// The table dialog: a new table's name, key name and columns, and through its
// sub-dialogs the indexes, column checks and table check, all in the working copy.
// NewTableAction shows it, reviews the generated script, creates the table and
// records the change.

#include "tabledesign/DMVirtualData.h"

#include <QDialog>
#include <QStringList>

class QPushButton;

namespace widgets {
class DBEdit;
class DBGrid;
class DBLookupCombo;
} // namespace widgets

class TFrmNewRelation : public QDialog, public ITableDialog {
    Q_OBJECT
public:
    explicit TFrmNewRelation(QWidget* parent = nullptr);
    ~TFrmNewRelation() override;

    widgets::DBEdit* RelationNameEdit;
    widgets::DBEdit* RelationPKConstraintEdit;
    QPushButton* RelIndx;
    QPushButton* RelChk;
    widgets::DBGrid* RelationFieldGrid;
    QPushButton* AddNewRelationField;
    QPushButton* DeleteRelationField;
    QPushButton* CheckRelationField;
    widgets::DBLookupCombo* FieldDomainLookUpCombo;
    widgets::DBEdit* DBEdit1;
    QPushButton* RelOk;
    QPushButton* RelAbort;
    QPushButton* RelHelp;

    // The script OK built; empty until then.
    QStringList FScript;

    // ITableDialog
    void EnableFieldButtons() override;
    void EnableIndexAndCheckButtons() override;
    void DisableIndexAndTableCheckButtons() override;

    void RelIndxClick();
    void AddNewRelationFieldClick();
    void DeleteRelationFieldClick();
    void RelOkClick();
    void FormCreate();
    void RelationNameEditExit();
    void CheckRelationFieldClick();
    void RelChkClick();
    void FormClose();
    void RelationFieldGridExit();

    // Shows the dialog again on the same working copy after a failed run: the
    // script is built anew at the next OK.
    int ShowAgain();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Posts the table row and says why the table's sub-dialogs cannot open yet.
    bool TableReady();
};

// The type names of the type column and the codes they store.
struct TableFieldType {
    int code;
    const char* name;
};
const QList<TableFieldType>& TableFieldTypes();

// Designs and creates a new table. -1 when the dialog was cancelled or the table
// could not be created, 0 when it was; the name is the one the dialog confirmed.
int NewTableAction(QString& tableName);
