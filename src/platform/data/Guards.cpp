/*
 * Implements the guards: constructors disable controls or save positions, destructors undo it, so
 * any way out, an exception included, restores state.
 */
#include "Guards.h"

#include "DataSet.h"

namespace data {

ControlsDisabled::ControlsDisabled(std::initializer_list<TDataSet*> dataSets) : m_dataSets(dataSets)
{
    for (TDataSet* ds : std::as_const(m_dataSets))
        ds->DisableControls();
}

ControlsDisabled::~ControlsDisabled()
{
    for (TDataSet* ds : std::as_const(m_dataSets))
        ds->EnableControls();
}

PositionsKept::PositionsKept(PositionKeeper* keeper, int kind) : m_keeper(keeper), m_kind(kind)
{
    m_keeper->SavePositions(m_kind);
}

PositionsKept::~PositionsKept()
{
    // Null after Dismiss, so the saved positions are left unused.
    if (m_keeper)
        m_keeper->RestorePositions(m_kind);
}

} // namespace data
