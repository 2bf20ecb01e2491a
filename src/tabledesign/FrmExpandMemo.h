#pragma once
// The memo window: one text field of a repository query in a large SQL editor;
// OK posts the change, Cancel drops it.

#include <QDialog>

class DBCodeEditor;
class QPushButton;

namespace data {
class TDataSource;
}

class TMemoExpandFrm : public QDialog {
    Q_OBJECT
public:
    explicit TMemoExpandFrm(QWidget* parent = nullptr);
    ~TMemoExpandFrm() override;

    DBCodeEditor* DBMemo;
    QPushButton* BitBtn1; // OK
    QPushButton* BitBtn2; // Cancel
    QPushButton* BitBtn3; // Help

    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
};

// Edits field `field` of the current row of `source`'s query in the memo window.
// Nothing happens unless the dataset is a live query. True when the change was
// posted; a failed post is taken back, the row read again and the user told.
bool ExpandMemoField(data::TDataSource* source, const QString& field);
