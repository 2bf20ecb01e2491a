#pragma once
// A combo box bound to one field that lists one column of another dataset (the
// lookup source) and stores the value of that dataset's key column into the
// field. The list follows the lookup dataset's rows without moving its cursor.
// A clearable combo starts its list with an empty entry, and Delete or Backspace
// empties it too: a value once picked can be taken back.

#include "FieldBinding.h"
#include "platform/data/DataSource.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>

namespace widgets {

class DBLookupCombo : public QComboBox, public FieldBinding {
    Q_OBJECT
public:
    explicit DBLookupCombo(QWidget* parent = nullptr);
    ~DBLookupCombo() override;

    void setLookupSource(data::TDataSource* source);
    data::TDataSource* lookupSource() const { return m_lookup; }
    // The key column whose value is stored; empty stores the shown value.
    void setLookupField(const QString& field);
    QString lookupField() const { return m_keyField; }
    // The column listed and shown.
    void setLookupDisplay(const QString& field);
    QString lookupDisplay() const { return m_listField; }

    // The stored value the shown item stands for (invalid when none is shown).
    QVariant currentKey() const { return currentData(); }

    // Whether the program lets the user change the value; a bound combo is also
    // disabled while its field is missing, whatever this says.
    void setAllowed(bool on);
    bool isAllowed() const { return m_allowed; }

    void setClearable(bool on);
    bool isClearable() const { return m_clearable; }
    // Shows nothing and, when bound, empties the field.
    void clearValue();

    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }
    void setPostOnExit(bool on) { m_postOnExit = on; }
    bool postOnExit() const { return m_postOnExit; }

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reloadItems();
    void showField();
    void updateState();
    void itemActivated(int index);

    QPointer<data::TDataSource> m_lookup;
    QList<QMetaObject::Connection> m_lookupLinks;
    QString m_keyField;
    QString m_listField;
    bool m_readOnly = false;
    bool m_clearable = false;
    bool m_allowed = true;
    bool m_postOnExit = false;
    bool m_writing = false;
};

} // namespace widgets
