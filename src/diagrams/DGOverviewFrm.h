#pragma once
// The overview window: a small tool window beside the diagram windows.

#include <QWidget>

class TFrmDGoverview : public QWidget {
    Q_OBJECT
public:
    explicit TFrmDGoverview(QWidget* parent = nullptr);
    ~TFrmDGoverview() override;
};

extern TFrmDGoverview* FrmDGoverview;
