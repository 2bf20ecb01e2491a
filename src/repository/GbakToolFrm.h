#pragma once
// What the backup and the restore dialog share: two file edits with their file
// choices, six gbak switches in a group, OK / Cancel / Help, and the gbak process
// started with one argument per file and the login's credentials in its
// environment.

#include "platform/ui/Process.h"

#include <QDialog>
#include <QFileDialog>
#include <QList>
#include <QMap>

class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace widgets {
class ButtonEdit;
}

class TGbakToolForm : public QDialog {
    Q_OBJECT
public:
    ~TGbakToolForm() override;

    QGroupBox* OptionsGroup;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    TProcess* Process;

    // The tool looked for by fb::FindUtility.
    QString ToolName = QStringLiteral("gbak");

protected:
    struct FileField {
        const char* label;
        const char* objectName;
        // The file dialog's object name, how it opens, its filter and default suffix.
        const char* dialogName;
        QFileDialog::AcceptMode mode;
        const char* filter;
        const char* suffix;
    };
    struct Switch {
        const char* objectName;
        const char* caption;
        bool checked;
    };

    TGbakToolForm(QWidget* parent, const char* objectName, const char* title, const FileField& first,
                  const FileField& second, const char* optionsTitle, const QList<Switch>& switches);

    widgets::ButtonEdit* fileEdit(int index) const { return m_files[index]; }
    QCheckBox* switchBox(int index) const { return m_switches[index]; }
    // Lets the user pick the file of edit `index`.
    void chooseFile(int index);
    // Puts `widget` between the switches and the buttons.
    void addBody(QWidget* widget, int stretch = 0);
    void addBodyStretch();
    // Both files given, or says that they are needed.
    bool filesGiven() const;
    // Sets up the process for gbak with the two files first and then `switches`.
    void prepareGbak(const QString& first, const QString& second, const QString& switches);

private:
    QList<FileField> m_fields;
    QList<widgets::ButtonEdit*> m_files;
    QList<QCheckBox*> m_switches;
    QVBoxLayout* m_layout;
};

// Appends what a tool wrote to `view` and keeps its end in sight.
void AppendToolOutput(QPlainTextEdit* view, const QString& text);

// The full path of the tool (fb::FindUtility, or the bare name when it is not
// found), and the login's credentials as gbak reads them from its environment
// (ISC_USER, ISC_PASSWORD), so they never show on a command line.
QString GbakProgram(const QString& toolName);
QMap<QString, QString> GbakEnvironment();
