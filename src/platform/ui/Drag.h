#pragma once
// A drag that a widget has started runs here: QDrag::exec, unless a handler is
// installed. Where no real drag can run (offscreen), a test installs ScriptedDrags
// and looks at what would be dropped.

#include <Qt>
#include <functional>

class QDrag;

namespace ui {

class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void run(QDrag* drag) = 0;
};

void SetDragHandler(DragHandler* handler); // nullptr: real drags
// QDrag::exec with `actions`, or the installed handler (which may look at the drag
// until it returns; the drag goes afterwards).
void RunDrag(QDrag* drag, Qt::DropActions actions);

// For tests: installs itself, hands each drag to onDrag, puts the previous handler back.
class ScriptedDrags : public DragHandler {
public:
    ScriptedDrags();
    ~ScriptedDrags() override;
    void run(QDrag* drag) override;
    std::function<void(QDrag* drag)> onDrag;

private:
    DragHandler* m_previous;
};

} // namespace ui
