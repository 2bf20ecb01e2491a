#pragma once
// A file dialog whose chosen name goes straight into an edit box.

#include <QFileDialog>
#include <QString>

class QLineEdit;
class QWidget;

namespace ui {

// Shows a modal file dialog named `objectName` (tests find it by that name); when the
// user chooses a file, its name replaces the text of `target`.
void ChooseFileInto(QWidget* parent, const QString& objectName, QFileDialog::AcceptMode mode,
                    const QString& filter, const QString& suffix, QLineEdit* target);

} // namespace ui
