#pragma once
// A multi-line text edit bound to one field (a memo blob or a long string).
// Typing puts the dataset into edit state and writes the field at once.

#include <QPlainTextEdit>

namespace data {
class TDataSource;
}

namespace widgets {

class DataLink;

class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    ~DBMemo() override;

    void setDataSource(data::TDataSource* source);
    data::TDataSource* dataSource() const;
    void setDataField(const QString& field);
    QString dataField() const;
    DataLink* dataLink() const { return m_link; }

    void setReadOnly(bool on);
    void setPostOnExit(bool on) { m_postOnExit = on; }
    bool postOnExit() const { return m_postOnExit; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();
    void updateState();
    void textWasChanged();

    DataLink* m_link;
    bool m_readOnly = false;
    bool m_postOnExit = false;
    bool m_loading = false;
    bool m_writing = false;
};

} // namespace widgets
