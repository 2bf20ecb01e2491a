#pragma once
// The field dialog: one new column of an existing table, by type or domain, with
// default, not-null flag and an optional check. Its plain edits become one ALTER
// TABLE statement; the working copy is used only by the check dialog.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace widgets {
class DBEdit;
class DBLookupCombo;
} // namespace widgets

class TFrmFieldEditAdd : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFieldEditAdd(QWidget* parent = nullptr);
    ~TFrmFieldEditAdd() override;

    widgets::DBEdit* FieldNameEdit;
    QComboBox* FieldTypeEdit;
    widgets::DBEdit* FieldLengthEdit;
    widgets::DBEdit* FieldPrecEdit;
    QCheckBox* FieldManCheckBox;
    widgets::DBLookupCombo* DMLookUp;
    QPushButton* FieldDmCheckBtn;
    widgets::DBEdit* DefaultEdit;
    QPushButton* BitBtn1; // OK
    QPushButton* BitBtn2; // Cancel
    QPushButton* BitBtn3; // Help

    // The check clause appended to the statement and the column it was built for.
    QString CheckText() const { return FCheckText; }
    QString CheckSubject() const { return FCheckSubject; }

    void FormCreate();
    void FieldDmCheckBtnClick();

    // Statement text for the choices made so far, as confirming would hand back
    // (empty, after its message, when a VARCHAR has no length).
    QString BuildStatement(const QString& table) const;

    // OK is refused, with a message, while the entries cannot make one statement.
    void done(int result) override;

private:
    QString FCheckText;
    QString FCheckSubject;
};

// Shows the dialog for table `table`. Confirmed, `column` is the new column's
// name and `statement` the ALTER TABLE statement; `statement` is empty when there
// is nothing to run.
void ShowAddFieldDialog(const QString& table, QString& column, QString& statement);

// Whether `text`, put into a one-line statement, would end it: a ';' outside a
// quoted string, or a line break.
bool EndsStatement(const QString& text);
