#include "DGOverviewFrm.h"

#include <QCloseEvent>

TFrmDGoverview* FrmDGoverview = nullptr;

TFrmDGoverview::TFrmDGoverview(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmDGoverview"));
    setWindowTitle(QStringLiteral("Overview"));
    resize(133, 159);
}

TFrmDGoverview::~TFrmDGoverview()
{
    if (FrmDGoverview == this)
        FrmDGoverview = nullptr;
}

void TFrmDGoverview::closeEvent(QCloseEvent* event)
{
    Deactivate();
    hide();
    event->ignore();
}
