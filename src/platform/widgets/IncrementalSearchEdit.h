#pragma once
// A search box over a dataset: as the user types, the dataset moves to the first
// row whose search field starts with the text, without regard to case. A text
// that matches nothing leaves the dataset where it is.

#include <QLineEdit>

namespace data {
class TDataSource;
}

namespace widgets {

class DataLink;

class IncrementalSearchEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit IncrementalSearchEdit(QWidget* parent = nullptr);
    ~IncrementalSearchEdit() override;

    void setDataSource(data::TDataSource* source);
    data::TDataSource* dataSource() const;
    void setSearchField(const QString& field) { m_field = field; }
    QString searchField() const { return m_field; }

    // Searches for `text` now; true when a row was found.
    bool search(const QString& text);

signals:
    void searched(const QString& text, bool found);

private:
    void updateState();

    DataLink* m_link;
    QString m_field;
};

} // namespace widgets
