#pragma once
// The connection of one control to a data source: follows the dataset's signals
// and tells the control when to show its value again, when the dataset opened or
// closed and when its edit state changed. A control that holds a change it has
// not written yet (an open grid editor, a half-typed number) registers a writer,
// so anything about to post can first collect those changes with UpdateRecord.

#include "platform/data/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace data {
class TDataSet;
class TField;
} // namespace data

namespace widgets {

class DataLink : public QObject {
    Q_OBJECT
public:
    explicit DataLink(QObject* parent = nullptr);
    ~DataLink() override;

    void setDataSource(data::TDataSource* source);
    data::TDataSource* dataSource() const { return m_source; }
    data::TDataSet* dataSet() const;

    // Optional: the field a control shows.
    void setFieldName(const QString& name);
    const QString& fieldName() const { return m_fieldName; }
    // Null while the dataset is closed or has no such field.
    data::TField* field() const;

    bool active() const;
    bool editing() const; // edit or insert state
    // The dataset and the field may be changed.
    bool canModify() const;

    // Puts the dataset into edit state (inserting into an empty one); errors propagate.
    void edit();
    // Posts a change the dataset holds (what leaving a control with postOnExit does).
    void postChange();
    // Whether a focus change of this reason counts as leaving the control: a popup
    // menu or another application taking the focus does not.
    static bool leaves(Qt::FocusReason reason);

    // Writes what the control holds into the field when it holds an unwritten
    // change; the control knows whether it does.
    std::function<void()> updateData;
    void updateRecord();

    // Lets every control bound to `dataSet` write its pending change; call before Post.
    static void UpdateRecord(data::TDataSet* dataSet);

signals:
    void activeChanged(bool active);
    void stateChanged();
    // The shown value may be stale: another row, new rows, a changed field.
    void dataChanged();

private:
    void sourceDataSetChanged();
    void sourceStateChanged();
    void sourceFieldChanged(int field);
    void checkActive();

    QPointer<data::TDataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    QString m_fieldName;
    bool m_active = false;
};

} // namespace widgets
