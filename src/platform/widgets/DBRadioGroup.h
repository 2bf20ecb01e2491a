#pragma once
// A group box of radio buttons bound to one field: each item has a caption and
// the value it stores (the caption itself when no values are given). A field
// holding no item's value shows no button checked.

#include "FieldBinding.h"

#include <QGroupBox>
#include <QStringList>
#include <QVariant>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace data {
class TDataSource;
}

namespace widgets {

class DBRadioGroup : public QGroupBox, public FieldBinding {
    Q_OBJECT
public:
    explicit DBRadioGroup(QWidget* parent = nullptr);
    explicit DBRadioGroup(const QString& title, QWidget* parent = nullptr);
    ~DBRadioGroup() override;

    // `values` empty: each caption is its own value.
    void setItems(const QStringList& captions, const QVariantList& values = {});
    QStringList items() const { return m_captions; }
    QVariantList values() const;
    // Buttons are laid out column by column.
    void setColumns(int columns);
    int columns() const { return m_columns; }

    int itemIndex() const; // the checked item, -1 for none
    QRadioButton* button(int index) const;

    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }
    void setPostOnExit(bool on) { m_postOnExit = on; }
    bool postOnExit() const { return m_postOnExit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void showField();
    void updateState();
    void check(int index);
    void buttonClicked(int index);

    QButtonGroup* m_group;
    QGridLayout* m_layout;
    QList<QRadioButton*> m_buttons;
    QStringList m_captions;
    QVariantList m_values;
    int m_columns = 1;
    bool m_readOnly = false;
    bool m_postOnExit = false;
    bool m_writing = false;
};

} // namespace widgets
