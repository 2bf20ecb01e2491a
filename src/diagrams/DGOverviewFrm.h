#pragma once
// The overview window: a small tool window beside the diagram windows. It is
// bound to one diagram box at a time and framed active while it is shown.

#include <QPointer>
#include <QWidget>

namespace dc {
class TDCOverviewBox;
}

class TFrmDGoverview : public QWidget {
    Q_OBJECT
public:
    explicit TFrmDGoverview(QWidget* parent = nullptr);
    ~TFrmDGoverview() override;

    dc::TDCOverviewBox* DCOverviewBox;

    // The overview box's binding: which diagram box it shows and whether it follows it.
    // A box that is destroyed unbinds itself.
    void Attach(QWidget* diagramBox);
    void Activate();
    void Deactivate();
    QWidget* Target() const { return m_target; }
    bool IsActive() const { return m_active && m_target; }

protected:
    // Closing only hides it.
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> m_target;
    bool m_active = false;
};

extern TFrmDGoverview* FrmDGoverview;
