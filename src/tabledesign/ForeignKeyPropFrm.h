#pragma once
// The foreign key dialog: name, parent table, rules and column pairs of a foreign
// key of the working copy. The parent's key columns are offered by positioning
// the table catalogue on the parent; "Linked to" chooses its primary key or a
// unique constraint.

#include <QDialog>

class QLabel;
class QPushButton;

namespace widgets {
class DBEdit;
class DBGrid;
class DBLookupCombo;
class DBRadioGroup;
} // namespace widgets

class TFrmForeignKeyRelation : public QDialog {
    Q_OBJECT
public:
    explicit TFrmForeignKeyRelation(QWidget* parent = nullptr);
    ~TFrmForeignKeyRelation() override;

    widgets::DBLookupCombo* FkParentCombo; // FKeyProps.PARENTTABLE
    widgets::DBEdit* DBEdit1;              // FKeyProps.KEYNAME
    widgets::DBGrid* wwDBGrid2;            // the foreign keys
    QPushButton* AddFKBtn;
    QPushButton* DeleteFKBtn;
    widgets::DBRadioGroup* DBRadioGroup1;  // delete rule
    widgets::DBRadioGroup* DBRadioGroup2;  // update rule
    widgets::DBRadioGroup* LinkRadio;      // parent key: primary or unique
    widgets::DBGrid* wwDBGrid1;            // the column pairs
    QPushButton* Button1;                  // delete a pair
    QPushButton* BitBtn1;                  // OK
    QPushButton* BitBtn2;                  // Cancel
    QPushButton* BitBtn3;                  // Help

    // Moves the table catalogue to `table`, whose key columns the parent column
    // editor then offers.
    void SetParentTable(const QString& table);

    void FKParentComboExit();
    void AddFKBtnClick();
    void DeleteFKBtnClick();
    void DBRadioGroup1Exit();
    void DBRadioGroup2Exit();
    void Button1Click();
    void LinkRadioClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A new foreign key to `parentTable` for the table loaded into the working copy:
// inserts its row with a proposed name. True when confirmed.
bool ShowForeignKeyDialog(const QString& parentTable);
// The foreign key already loaded into the working copy, parent fixed. True when confirmed.
bool ShowForeignKeyEditDialog(const QString& parentTable);
