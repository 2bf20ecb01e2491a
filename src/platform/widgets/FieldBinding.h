#pragma once
// What every data-aware control has in common: the link to its data source and
// field, and showing the field again (and its state) whenever either changes. The
// control names what showing and updating its state mean for it.

#include <QString>
#include <functional>

class QObject;

namespace data {
class TDataSource;
}

namespace widgets {

class DataLink;

class FieldBinding {
public:
    void setDataSource(data::TDataSource* source);
    data::TDataSource* dataSource() const;
    void setDataField(const QString& field);
    QString dataField() const;
    DataLink* dataLink() const { return m_link; }

protected:
    // The link becomes a child of `control`; `showField` and `updateState` run on
    // the link's signals and after every change of source or field.
    FieldBinding(QObject* control, std::function<void()> showField, std::function<void()> updateState);
    ~FieldBinding();
    FieldBinding(const FieldBinding&) = delete;
    FieldBinding& operator=(const FieldBinding&) = delete;

    DataLink* const m_link;

private:
    void refresh();

    std::function<void()> m_showField;
    std::function<void()> m_updateState;
};

} // namespace widgets
