#pragma once
// File and folder dialogs: a chosen file name straight into an edit box, a folder
// that may still have to be made.

#include <QFileDialog>
#include <QString>

class QLineEdit;
class QWidget;

namespace ui {

// Shows a modal file dialog named `objectName` (tests find it by that name); when the
// user chooses a file, its name replaces the text of `target`.
void ChooseFileInto(QWidget* parent, const QString& objectName, QFileDialog::AcceptMode mode,
                    const QString& filter, const QString& suffix, QLineEdit* target);

// Asks for a folder in a dialog named `objectName`: an existing one, or the name of a
// new one in an existing folder (typed into the name box; it is not made here).
// Empty when cancelled.
QString ChooseFolder(QWidget* parent, const QString& objectName, const QString& caption, const QString& start);

} // namespace ui
