/*
 * Shows the program's HTML help pages from the resources in one shared viewer, g_viewer, and
 * routes the dialog kit's Help buttons and F1 to it. A window's page key is its helpFile property,
 * or else its object name. ShowPage falls back to the contents page for a key without a file.
 * ShowHelp rebuilds the viewer when the modal widget it has to belong to has changed. InstallHelp
 * registers the page provider and one application-wide event filter.
 */
#include "HelpViewer.h"

#include "platform/ui/Help.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// A QPointer becomes null on its own when the viewer is destroyed, for example with its parent
// dialog, so the tests in ShowHelp see that it is gone.
QPointer<THelpViewer> g_viewer;
const QString kContents = QStringLiteral("contents");

QString pagePath(const QString& key) { return QStringLiteral(":/help/%1.html").arg(key); }

// The help pages of the dialog kit's Help buttons.
class Pages : public ui::HelpPages {
public:
    void ShowPageOf(QWidget* window) override { ShowHelp(HelpKeyOf(window)); }
};

// F1 wherever it is pressed.
class HelpWiring : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The application-wide filter sees events for every object, but only an F1 key press on a
        // widget counts.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1
            && watched->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            // The main window's Contents action carries F1 itself.
            if (window && window != g_viewer && !window->inherits("QMainWindow")) {
                ShowHelp(HelpKeyOf(window));
                // Consumed here, so the widget never sees this F1 itself.
                return true;
            }
        }
        return false;
    }
};

} // namespace

THelpViewer::THelpViewer(QWidget* parent) : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Relvane Help"));
    HelpBrowser = new QTextBrowser(this);
    HelpBrowser->setObjectName(QStringLiteral("HelpBrowser"));
    // Links stay inside the browser, and relative pages and images resolve against the help
    // resources.
    HelpBrowser->setOpenExternalLinks(false);
    HelpBrowser->setSearchPaths({QStringLiteral(":/help")});
    BackBtn = new QPushButton(QStringLiteral("Back"), this);
    BackBtn->setObjectName(QStringLiteral("BackBtn"));
    ContentsBtn = new QPushButton(QStringLiteral("Contents"), this);
    ContentsBtn->setObjectName(QStringLiteral("ContentsBtn"));
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    for (QPushButton* b : {BackBtn, ContentsBtn, CloseBtn})
        b->setAutoDefault(false);
    BackBtn->setEnabled(false);
    connect(BackBtn, &QPushButton::clicked, HelpBrowser, &QTextBrowser::backward);
    // Back is enabled only while the browser has history to go back to.
    connect(HelpBrowser, &QTextBrowser::backwardAvailable, BackBtn, &QPushButton::setEnabled);
    connect(ContentsBtn, &QPushButton::clicked, this, [this] { ShowPage(kContents); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
    connect(HelpBrowser, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(QStringLiteral("Relvane Help - %1").arg(HelpBrowser->documentTitle())); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BackBtn);
    buttons->addWidget(ContentsBtn);
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(HelpBrowser, 1);
    layout->addLayout(buttons);
    resize(640, 560);
}

void THelpViewer::ShowPage(const QString& key)
{
    // An empty or unknown key, one with no ":/help/<key>.html", opens the contents page.
    const QString page = HasHelpPage(key) ? key : kContents;
    HelpBrowser->setSource(QUrl(QStringLiteral("qrc") + pagePath(page)));
}

QString THelpViewer::CurrentKey() const
{
    const QString path = HelpBrowser->source().path();
    // Takes the file name without its extension. A source path of "/help/tables.html" gives
    // "tables".
    return path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
}

QString HelpKeyOf(const QWidget* window)
{
    if (!window)
        return kContents;
    const QString file = window->property("helpFile").toString();
    return file.isEmpty() ? window->objectName() : file;
}

bool HasHelpPage(const QString& key) { return !key.isEmpty() && QFile::exists(pagePath(key)); }

void ShowHelp(const QString& key)
{
    // Under a modal dialog the help must be that dialog's own window, or the dialog
    // would block it; otherwise it belongs to no window and outlives them.
    QWidget* modal = QApplication::activeModalWidget();
    // When the viewer itself is the modal widget, its own parent stays the owner, so the viewer is
    // not rebuilt under itself.
    if (g_viewer && modal == g_viewer)
        modal = g_viewer->parentWidget();
    // A viewer owned by a different window is destroyed. A new one is then made under the current
    // modal widget, or with no parent when nothing is modal.
    if (g_viewer && g_viewer->parentWidget() != modal)
        delete g_viewer;
    if (!g_viewer) {
        g_viewer = new THelpViewer(modal);
    }
    g_viewer->ShowPage(key);
    g_viewer->show();
    g_viewer->raise();
    g_viewer->activateWindow();
}

THelpViewer* HelpViewer() { return g_viewer; }

void InstallHelp()
{
    static Pages pages;
    ui::SetHelpPages(&pages);
    // The static pointer keeps repeated calls from installing a second filter. The filter is owned
    // by the application object.
    static HelpWiring* wiring = nullptr;
    if (!wiring) {
        wiring = new HelpWiring(qApp);
        qApp->installEventFilter(wiring);
    }
}
