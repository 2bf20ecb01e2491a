#pragma once
// Guards for what a step changes for its own sake and must put back on every way
// out, an exception included: the controls that stop following datasets while rows
// are walked or rewritten, and the row positions a change moves away from.

#include <QList>
#include <initializer_list>

namespace data {

class TDataSet;

// DisableControls on each dataset now, EnableControls on every way out.
class ControlsDisabled {
public:
    explicit ControlsDisabled(TDataSet* dataSet) : ControlsDisabled({dataSet}) {}
    ControlsDisabled(std::initializer_list<TDataSet*> dataSets);
    ~ControlsDisabled();
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    QList<TDataSet*> m_dataSets;
};

// What keeps row positions by kind (the program's master data module).
class PositionKeeper {
public:
    virtual ~PositionKeeper() = default;
    virtual void SavePositions(int kind) = 0;
    virtual void RestorePositions(int kind) = 0;
};

// The positions of `kind` saved now and restored on every way out, unless the step
// went through and the rows are to stay where it left them (Dismiss).
class PositionsKept {
public:
    PositionsKept(PositionKeeper* keeper, int kind);
    ~PositionsKept();
    void Dismiss() { m_keeper = nullptr; }
    PositionsKept(const PositionsKept&) = delete;
    PositionsKept& operator=(const PositionsKept&) = delete;

private:
    PositionKeeper* m_keeper;
    int m_kind;
};

} // namespace data
