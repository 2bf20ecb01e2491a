#include "FileChoice.h"

#include <QLineEdit>

namespace ui {

void ChooseFileInto(QWidget* parent, const QString& objectName, QFileDialog::AcceptMode mode,
                    const QString& filter, const QString& suffix, QLineEdit* target)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(objectName);
    dialog.setAcceptMode(mode);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        target->setText(dialog.selectedFiles().first());
}

} // namespace ui
