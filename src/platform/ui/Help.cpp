/*
 * Forwards a help request to the one installed page provider, for the top-level window of the
 * widget.
 */
#include "Help.h"

#include <QWidget>

namespace ui {

namespace {
HelpPages* g_pages = nullptr;
} // namespace

void SetHelpPages(HelpPages* pages) { g_pages = pages; }

void ShowHelpFor(QWidget* widget)
{
    if (g_pages && widget)
        g_pages->ShowPageOf(widget->window());
}

} // namespace ui
