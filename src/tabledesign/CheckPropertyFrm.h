#pragma once
// The check dialog: one column check of the working copy, as bounds, single
// conditions and a list of values. The table dialog runs it for a column of a new
// table; the field dialog runs it for a column still to be added, and takes the
// check text built from what was entered.

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace widgets {
class DBEdit;
class DBGrid;
class DBRadioGroup;
} // namespace widgets

class TFrmCheckProperty : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCheckProperty(QWidget* parent = nullptr);
    ~TFrmCheckProperty() override;

    QWidget* CnNamePanel;
    QLabel* FieldDomainLabel;
    widgets::DBEdit* DBEdit1;             // CheckPropsStandard.FIELDNAME, shown only
    QLabel* ConstraintNameLabel;
    widgets::DBEdit* ConstraintNameEdit;  // CheckPropsStandard.CNNAME
    QTabWidget* PageControl1;
    QWidget* StandardSheet;
    QGroupBox* StandardValues;
    widgets::DBEdit* MinConstraintEdit;
    widgets::DBEdit* MaxConstraintEdit;
    QWidget* ValuesSheet;
    widgets::DBGrid* wwDBGrid1;           // CheckPropValues
    QPushButton* Button2;                 // Add
    QPushButton* Button1;                 // Delete
    QWidget* ListValuesSheet;
    widgets::DBRadioGroup* ConstraintModifier;
    QGroupBox* ListValues;
    widgets::DBGrid* CheckListValueGrid;  // CheckPropListValues
    QPushButton* AddNewListValue;
    QPushButton* DeleteListValue;
    QWidget* BottomPanel;
    QPushButton* OkBtn;
    QPushButton* AbortBtn;
    QPushButton* HelpBtn;

    // The check of a column of the table being designed.
    void SetColumnCaption(const QString& column);

    void OkBtnClick();
    void Button2Click();
    void Button1Click();
    void AddNewListValueClick();
    void DeleteListValueClick();
};

// Runs the check dialog for a new column named `subject`: opens the check tables
// where they are closed, and closes them again at the end, which empties them.
// On OK `checkText` is the check built for `subject` (empty when nothing was
// entered); the result tells whether it was confirmed.
bool ShowDomainCheckDialog(const QString& subject, QString& checkText);
