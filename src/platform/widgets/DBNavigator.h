#pragma once
// A row of buttons that move through a dataset and edit it: First, Prior, Next,
// Last, Insert, Delete, Edit, Post, Cancel, Refresh. Each button (objectName
// "nbFirst", "nbPrior", ...) is enabled when its action makes sense in the
// dataset's state. The buttons take no focus, so an edit keeps it while the
// user posts; what bound controls hold is written before the dataset posts.

#include <QFlags>
#include <QWidget>

class QToolButton;

namespace data {
class TDataSource;
}

namespace widgets {

class DataLink;

class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum class Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    static constexpr int ButtonCount = 10;
    static int bit(Button b) { return 1 << static_cast<int>(b); }
    static const int AllButtons = (1 << ButtonCount) - 1;

    explicit DBNavigator(QWidget* parent = nullptr);
    ~DBNavigator() override;

    void setDataSource(data::TDataSource* source);
    data::TDataSource* dataSource() const;

    // The shown buttons, as an or of bit(Button); all by default.
    void setVisibleButtons(int buttons);
    void setVisibleButtons(std::initializer_list<Button> buttons);
    int visibleButtons() const { return m_visible; }

    QToolButton* button(Button b) const { return m_buttons[static_cast<int>(b)]; }
    static QString buttonName(Button b); // "nbFirst", ...

    // Deleting asks first (ui::Confirm) unless turned off.
    void setConfirmDelete(bool on) { m_confirmDelete = on; }
    bool confirmDelete() const { return m_confirmDelete; }

    // Does what the button does (also when it is hidden or disabled).
    void doAction(Button b);

signals:
    // After a button's action ran.
    void clicked(widgets::DBNavigator::Button button);

private:
    void updateButtons();

    DataLink* m_link;
    QToolButton* m_buttons[ButtonCount] = {};
    int m_visible = AllButtons;
    bool m_confirmDelete = true;
};

} // namespace widgets
