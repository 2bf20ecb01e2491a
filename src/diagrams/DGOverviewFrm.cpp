/*
 * A small tool window kept above other windows, holding an overview box of one diagram box. Attach
 * binds it to that box; a QPointer notices when the box is destroyed, and a destroyed handler
 * unbinds the overview. Activate is only active while a target exists. Closing hides the window,
 * and the destructor clears the global FrmDGoverview when it points here.
 */
#include "DGOverviewFrm.h"

#include "platform/diagram/DiagramBox.h"
#include "platform/diagram/OverviewBox.h"

#include <QCloseEvent>
#include <QVBoxLayout>

// Null until assigned; the destructor resets it so no dangling pointer remains.
TFrmDGoverview* FrmDGoverview = nullptr;

TFrmDGoverview::TFrmDGoverview(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmDGoverview"));
    setWindowTitle(QStringLiteral("Overview"));
    resize(133, 159);
    DCOverviewBox = new dc::TDCOverviewBox(this);
    DCOverviewBox->setObjectName(QStringLiteral("DCOverviewBox"));
    DCOverviewBox->ZoomMin = 0;
    DCOverviewBox->ZoomMax = 0;
    DCOverviewBox->ActiveFrameColor = Qt::red;
    DCOverviewBox->InactiveFrameColor = Qt::black;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DCOverviewBox);
}

TFrmDGoverview::~TFrmDGoverview()
{
    // Clears the global only when it still refers to this window.
    if (FrmDGoverview == this)
        FrmDGoverview = nullptr;
}

void TFrmDGoverview::Attach(QWidget* diagramBox)
{
    // Drops the previous box's connections, so its later destruction no longer resets this window.
    if (m_target)
        disconnect(m_target, nullptr, this, nullptr);
    m_target = diagramBox;
    // qobject_cast yields null for a widget that is not a diagram box; the overview then shows
    // nothing while m_target is still set.
    auto* box = qobject_cast<dc::TDCDiagramBox*>(diagramBox);
    DCOverviewBox->setDiagram(box);
    if (diagramBox)
        connect(diagramBox, &QObject::destroyed, this, [this] {
            // The QPointer m_target clears itself; this handler resets the active state and the
            // overview's diagram.
            m_active = false;
            DCOverviewBox->setActive(false);
            DCOverviewBox->setDiagram(nullptr);
        });
    // Attaching null also turns off the active frame.
    if (!m_target)
        Deactivate();
}

void TFrmDGoverview::Activate()
{
    // Activate stays inactive without a target.
    m_active = m_target != nullptr;
    DCOverviewBox->setActive(m_active);
}

void TFrmDGoverview::Deactivate()
{
    m_active = false;
    DCOverviewBox->setActive(false);
}

void TFrmDGoverview::closeEvent(QCloseEvent* event)
{
    Deactivate();
    hide();
    // Ignoring the event keeps the window alive, so FrmDGoverview stays valid after a close.
    event->ignore();
}
