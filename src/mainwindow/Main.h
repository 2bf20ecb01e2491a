#pragma once
// The main window: the multiple-document frame the diagram windows live in.

#include <QMainWindow>

class QMdiArea;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    QMdiArea* MdiArea() const { return m_mdiArea; }

private:
    QMdiArea* m_mdiArea;
};

extern TfrmMain* frmMain;
