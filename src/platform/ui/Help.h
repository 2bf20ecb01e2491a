#pragma once
// Help buttons and F1 open the help page of the window they belong to. The pages
// and their viewer are the program's (mainwindow/HelpViewer), which installs itself
// here, so that the dialogs of every layer can offer Help. With nothing installed,
// Help opens nothing.

class QWidget;

namespace ui {

class HelpPages {
public:
    virtual ~HelpPages() = default;
    // Shows the page of `window` (a top-level widget).
    virtual void ShowPageOf(QWidget* window) = 0;
};

void SetHelpPages(HelpPages* pages); // nullptr: none
// The page of the window `widget` belongs to.
void ShowHelpFor(QWidget* widget);

} // namespace ui
