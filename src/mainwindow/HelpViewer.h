#pragma once
// The program's help: HTML pages shipped inside the program (":/help/<key>.html"),
// shown in one help window. A window's page is keyed by its "helpFile" property,
// else by its object name. The Help button of every dialog (the dialog kit's) and
// F1 in any window open the page of the window they belong to; InstallHelp wires them.

#include <QDialog>

class QTextBrowser;
class QPushButton;

class THelpViewer : public QDialog {
    Q_OBJECT
public:
    explicit THelpViewer(QWidget* parent = nullptr);

    QTextBrowser* HelpBrowser;
    QPushButton* BackBtn;
    QPushButton* ContentsBtn;
    QPushButton* CloseBtn;

    // Shows the page of `key`, or the contents when there is none.
    void ShowPage(const QString& key);
    // The key of the page shown ("contents" for the contents).
    QString CurrentKey() const;
};

// The key of a window's help page.
QString HelpKeyOf(const QWidget* window);
// True when the program carries a page for `key`.
bool HasHelpPage(const QString& key);
// Opens (or raises) the help window on the page of `key`.
void ShowHelp(const QString& key);
// The help window while it exists.
THelpViewer* HelpViewer();
// Makes the dialogs' Help buttons (ui::ShowHelpFor) and F1 open the pages.
void InstallHelp();
