/*
 * Opens modal Qt file dialogs. ChooseFileInto writes one picked file name into a line edit.
 * ChooseFolder uses a QFileDialog subclass whose accept() also takes a folder name that does not
 * exist yet, as long as the folder it would be made in exists, and keeps that result in chosen,
 * which ChooseFolder prefers over the dialog's own selection.
 */
#include "FileChoice.h"

#include <QDir>
#include <QFileInfo>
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
    // Cancel or an empty selection leaves the target's text as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        target->setText(dialog.selectedFiles().first());
}

namespace {

// Qt's folder dialog refuses a name that does not exist yet; this one takes it when
// the folder it would be made in exists.
class FolderDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    QString chosen;

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.size() == 1) {
            const QFileInfo info(files.first());
            // Example: typing "new" while browsing an existing folder gives a path that does not
            // exist but whose parent does, so the dialog closes without Qt's own checks.
            if (!info.exists() && info.dir().exists() && !info.fileName().isEmpty()) {
                chosen = info.absoluteFilePath();
                QDialog::accept();
                return;
            }
        }
        // Every other case goes through Qt's normal checks, which may keep the dialog open, so
        // chosen is set only when it really closed accepted.
        QFileDialog::accept();
        if (result() == QDialog::Accepted && !selectedFiles().isEmpty())
            chosen = selectedFiles().first();
    }
};

} // namespace

QString ChooseFolder(QWidget* parent, const QString& objectName, const QString& caption, const QString& start)
{
    FolderDialog dialog(parent, caption, start);
    dialog.setObjectName(objectName);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Qt's own dialog: the one whose accept() is ours.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Folder:"));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // Falls back to the dialog's first selection when accept() left chosen empty.
    return dialog.chosen.isEmpty() && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : dialog.chosen;
}

} // namespace ui
