#pragma once
// What controls and detail datasets bind to: it passes on a dataset's changes.

#include <QObject>
#include <QString>

namespace data {

class TDataSet;

class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(TDataSet* dataSet = nullptr, QObject* parent = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return m_dataSet; }
    void setDataSet(TDataSet* dataSet);

    // Called by the dataset.
    void dataSetChanged() { emit DataSetChanged(); }
    void scrolled() { emit Scrolled(); }
    void stateChanged() { emit StateChanged(); }
    void fieldChanged(int field) { emit FieldChanged(field); }
    void updateData() { emit UpdateData(); }
    void dataSetDestroyed() { m_dataSet = nullptr; emit DataSetChanged(); }

signals:
    void DataSetChanged();   // opened, closed, run again, rows added or removed, filter changed
    void Scrolled();         // another row became current
    void StateChanged();     // inactive / browse / edit / insert
    void FieldChanged(int field); // a value of the current row changed
    void UpdateData();            // about to post: controls write what they hold

private:
    TDataSet* m_dataSet = nullptr;
};

} // namespace data
