/*
 * Keeps one process-wide drag handler: RunDrag runs the drag for real when none is set, else
 * passes it on, and ScriptedDrags stacks itself over the previous handler.
 */
#include "Drag.h"

#include <QDrag>

namespace ui {

namespace {
DragHandler* g_handler = nullptr;
} // namespace

void SetDragHandler(DragHandler* handler) { g_handler = handler; }

void RunDrag(QDrag* drag, Qt::DropActions actions)
{
    if (!g_handler) {
        drag->exec(actions);
        return;
    }
    g_handler->run(drag);
    // A handler's drag is never executed, so it is deleted here, once run has returned.
    drag->deleteLater();
}

ScriptedDrags::ScriptedDrags() : m_previous(g_handler) { g_handler = this; }

ScriptedDrags::~ScriptedDrags() { g_handler = m_previous; }

void ScriptedDrags::run(QDrag* drag)
{
    if (onDrag)
        onDrag(drag);
}

} // namespace ui
