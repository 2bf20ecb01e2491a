#pragma once
// A check box bound to one field: checking it stores the checked value (1, "T",
// true, ...), unchecking the unchecked value. A field holding neither shows
// unchecked.

#include "FieldBinding.h"

#include <QCheckBox>
#include <QVariant>

namespace data {
class TDataSource;
}

namespace widgets {

class DBCheckBox : public QCheckBox, public FieldBinding {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    explicit DBCheckBox(const QString& text, QWidget* parent = nullptr);
    ~DBCheckBox() override;

    void setValueChecked(const QVariant& value);
    QVariant valueChecked() const { return m_checked; }
    void setValueUnchecked(const QVariant& value);
    QVariant valueUnchecked() const { return m_unchecked; }

    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }
    void setPostOnExit(bool on) { m_postOnExit = on; }
    bool postOnExit() const { return m_postOnExit; }

protected:
    void nextCheckState() override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();
    void updateState();

    QVariant m_checked = true;
    QVariant m_unchecked = false;
    bool m_readOnly = false;
    bool m_postOnExit = false;
    bool m_writing = false;
};

} // namespace widgets
