#pragma once
// The overview window: a small tool window beside the diagram windows. It is
// bound to one diagram box at a time and framed active while it is shown.

#include <QPointer>
#include <QWidget>

class TFrmDGoverview : public QWidget {
    Q_OBJECT
public:
    explicit TFrmDGoverview(QWidget* parent = nullptr);
    ~TFrmDGoverview() override;

    // The overview box's binding: which diagram box it shows and whether it follows it.
    void Attach(QWidget* diagramBox) { m_target = diagramBox; }
    void Activate() { m_active = m_target != nullptr; }
    void Deactivate() { m_active = false; }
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
