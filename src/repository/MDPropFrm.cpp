/*
 * Builds a dialog whose controls are bound to the current model row and edit its fields directly.
 * The two file pickers fill the database path and the backup path, and the first one also derives
 * a default backup folder. OK writes the control values into the row and then test-connects the
 * shared target connection with the login's user and password. The dialog can close only while the
 * global PropCanClose is true, and only OK or Cancel set it. This gate covers both done() and the
 * window's close event.
 */
#include "MDPropFrm.h"

#include "DMIbMaster.h"
#include "UserAdminFrm.h"
#include "platform/data/FieldAccess.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/ButtonEdit.h"
#include "platform/widgets/DBCheckBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBMemo.h"
#include "platform/widgets/DBRadioGroup.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DialogKit.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Starts false, so Escape or the title-bar close button is refused until OK or Cancel has set it.
bool PropCanClose = false;

namespace {

// The dynamic property name under which each control stores its help context number.
const char* const kHelpContext = "helpContext";

bool isPathDelimiter(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }
// The colon counts as a delimiter so a drive prefix such as "C:" is treated as a directory
// boundary.
bool isDelimiter(QChar c) { return isPathDelimiter(c) || c == QLatin1Char(':'); }

// The model row that all bound controls, file pickers and the test connection read and write.
data::TSqlQuery* model() { return IbMasterDM->tibModell; }

} // namespace

// Scans backwards to the last '/', '\\' or ':'. For "C:\x.gdb" the separator follows ':', so it is
// kept and the result is "C:\". For "x.gdb" nothing is found, i ends at -1, and the result is
// empty.
QString ExtractFileDir(const QString& path)
{
    int i = static_cast<int>(path.size()) - 1;
    while (i >= 0 && !isDelimiter(path.at(i)))
        --i;
    // "/db/x.gdb" gives "/db"; a root keeps its separator ("/x.gdb" gives "/").
    if (i > 0 && isPathDelimiter(path.at(i)) && !isDelimiter(path.at(i - 1)))
        --i;
    return path.left(i + 1);
}

TModellPropFrm::TModellPropFrm(QWidget* parent, bool versionReadOnly) : QDialog(parent)
{
    setObjectName(QStringLiteral("ModellPropFrm"));
    setWindowTitle(QStringLiteral("Modell properties"));
    data::TDataSource* source = IbMasterDM->tibModellSrc;

    // Binds one control to a column of the model row. A help context of 0 means no help property
    // is set.
    auto bound = [this, source](auto* control, const char* name, const char* column, int helpContext) {
        control->setObjectName(QString::fromLatin1(name));
        control->setDataSource(source);
        control->setDataField(QString::fromLatin1(column));
        if (helpContext)
            control->setProperty(kHelpContext, helpContext);
        return control;
    };
    DBEdit1 = bound(new widgets::DBEdit(this), "DBEdit1", "MODELLNAME", 163);
    VersionEdit = bound(new widgets::DBEdit(this), "VersionEdit", "VERSION", 173);
    RevisionEdit = bound(new widgets::DBEdit(this), "RevisionEdit", "REVISION", 183);
    // With versionReadOnly true, the version and revision fields can be shown but not changed.
    VersionEdit->setReadOnly(versionReadOnly);
    RevisionEdit->setReadOnly(versionReadOnly);
    DBMemo1 = bound(new widgets::DBMemo(this), "DBMemo1", "DESCRIPTION", 193);
    DBMemo1->setTabChangesFocus(true);
    // Sized to four text lines plus 12 pixels of frame.
    DBMemo1->setFixedHeight(DBMemo1->fontMetrics().lineSpacing() * 4 + 12);
    AutoDBBtnEdit1 = bound(new widgets::ButtonEdit(this), "AutoDBBtnEdit1", "DBPATH", 203);
    AutoDBBtnEdit2 = bound(new widgets::ButtonEdit(this), "AutoDBBtnEdit2", "SAVEPATH", 213);
    DBEdit2 = bound(new widgets::DBEdit(this), "DBEdit2", "SERVER", 0);
    // The stored IBPROTOCOL value is the button's position, 0 to 3, in the order listed.
    DBRadioGroup1 = bound(new widgets::DBRadioGroup(QStringLiteral("Protocol"), this), "DBRadioGroup1", "IBPROTOCOL", 0);
    DBRadioGroup1->setItems({QStringLiteral("Local"), QStringLiteral("Net BEUI"), QStringLiteral("Novell"),
                             QStringLiteral("TCP IP")},
                            {0, 1, 2, 3});
    DBRadioGroup1->setColumns(4);
    DBCheckBox1 = bound(new widgets::DBCheckBox(QStringLiteral("IB Server is Version 5.6 or higher"), this),
                        "DBCheckBox1", "IBVERSION", 0);
    // IBVERSION holds 1 when checked and 0 when unchecked.
    DBCheckBox1->setValueChecked(1);
    DBCheckBox1->setValueUnchecked(0);

    UserBtn = widgets::Button(this, "UserBtn", QStringLiteral("User"));
    UserBtn->setProperty(kHelpContext, 223);
    NewDatabaseBtn = widgets::Button(this, "NewDatabaseBtn", QStringLiteral("New Database"));
    // OK checks the paths before the dialog closes; Cancel lets it close unchecked.
    const widgets::ButtonRow buttons = widgets::MakeButtonRow(this, {.ok = "OkBtn",
                                                                     .cancel = "AbortBtn",
                                                                     .help = "HelpBtn",
                                                                     .okAccepts = false,
                                                                     .cancelRejects = false,
                                                                     .leading = {UserBtn, NewDatabaseBtn}});
    OkBtn = buttons.ok;
    AbortBtn = buttons.cancel;
    HelpBtn = buttons.help;
    HelpBtn->setProperty(kHelpContext, 153);

    auto* versions = new QHBoxLayout;
    versions->addWidget(VersionEdit);
    versions->addSpacing(12);
    versions->addWidget(widgets::Label(this, QStringLiteral("Inital Revision"), RevisionEdit));
    versions->addWidget(RevisionEdit);
    // Wide enough for ten digits plus a 12-pixel margin.
    const int numberWidth = VersionEdit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12;
    VersionEdit->setMaximumWidth(numberWidth);
    RevisionEdit->setMaximumWidth(numberWidth);
    versions->addStretch();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), DBEdit1);
    form->addRow(QStringLiteral("Inital Version"), versions);
    form->addRow(QStringLiteral("Desc."), DBMemo1);
    form->addRow(QStringLiteral("Location"), AutoDBBtnEdit1);
    form->addRow(QStringLiteral("Backup Path"), AutoDBBtnEdit2);
    form->addRow(QStringLiteral("Server"), DBEdit2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(DBRadioGroup1);
    layout->addWidget(DBCheckBox1);
    layout->addSpacing(6);
    layout->addLayout(buttons.layout);
    setMinimumWidth(520);

    connect(AutoDBBtnEdit1, &widgets::ButtonEdit::buttonClicked, this, &TModellPropFrm::AutoDBBtnEdit1BtnClick);
    connect(AutoDBBtnEdit2, &widgets::ButtonEdit::buttonClicked, this, &TModellPropFrm::AutoDBBtnEdit2BtnClick);
    connect(UserBtn, &QPushButton::clicked, this, &TModellPropFrm::UserBtnClick);
    connect(NewDatabaseBtn, &QPushButton::clicked, this, &TModellPropFrm::NewDatabaseBtnClick);
    connect(OkBtn, &QPushButton::clicked, this, &TModellPropFrm::OkBtnClick);
    connect(AbortBtn, &QPushButton::clicked, this, &TModellPropFrm::AbortBtnClick);
}

TModellPropFrm::~TModellPropFrm() = default;

// Does nothing when the path is already an existing directory. Otherwise it asks first and creates
// the whole path, including any missing parents.
void TModellPropFrm::OfferDirectory(const QString& directory)
{
    if (QFileInfo(directory).isDir())
        return;
    if (ui::Confirm(QStringLiteral("Backup directory does not exists. Create ?")))
        QDir().mkpath(directory);
}

void TModellPropFrm::AutoDBBtnEdit1BtnClick()
{
    QFileDialog Opendb(this);
    Opendb.setObjectName(QStringLiteral("Opendb"));
    Opendb.setAcceptMode(QFileDialog::AcceptOpen);
    Opendb.setFileMode(QFileDialog::ExistingFile);
    Opendb.setNameFilter(QStringLiteral("Interbase Database (*.gdb)"));
    Opendb.setDefaultSuffix(QStringLiteral("gdb"));
    // Only an accepted dialog with a selection changes DBPATH. The backup default below is
    // computed either way, from whatever DBPATH holds.
    if (Opendb.exec() == QDialog::Accepted && !Opendb.selectedFiles().isEmpty())
        model()->FieldByName(QStringLiteral("DBPATH"))->setAsString(Opendb.selectedFiles().first());
    // For example, "/db/x.gdb" gives "/db/Backup/".
    const QString directory = ExtractFileDir(data::Str(model(), "DBPATH"))
        + QStringLiteral("/Backup/");
    // The check reads the edit's text, not the field, so a backup path the user already entered is
    // never overwritten.
    if (AutoDBBtnEdit2->text().isEmpty()) {
        model()->FieldByName(QStringLiteral("SAVEPATH"))->setAsString(directory);
        OfferDirectory(directory);
    }
}

void TModellPropFrm::AutoDBBtnEdit2BtnClick()
{
    QFileDialog SaveBkp(this);
    SaveBkp.setObjectName(QStringLiteral("SaveBkp"));
    SaveBkp.setAcceptMode(QFileDialog::AcceptSave);
    SaveBkp.setNameFilter(QStringLiteral("Interbase Backup (*.gbk)"));
    SaveBkp.setDefaultSuffix(QStringLiteral("gbk"));
    if (SaveBkp.exec() != QDialog::Accepted || SaveBkp.selectedFiles().isEmpty())
        return;
    const QString name = SaveBkp.selectedFiles().first();
    model()->FieldByName(QStringLiteral("SAVEPATH"))->setAsString(name);
    OfferDirectory(name);
}

void TModellPropFrm::UserBtnClick()
{
    TFrmUserAdmin users(this);
    users.exec();
}

void TModellPropFrm::NewDatabaseBtnClick()
{
    // Pushes the pending control edits into the row, so AssignModelDatabase reads the values just
    // typed.
    widgets::DataLink::UpdateRecord(model());
    fb::Connection* target = IbMasterDM->DefaultDatabase;
    // The connection is closed before its parameters change. It is closed again after creation, so
    // it is left disconnected.
    target->disconnect();
    target->setParam(fb::Connection::UserNameParam, CurrentUser);
    target->setParam(fb::Connection::PasswordParam, LoginPassword);
    // Created where the test connection and the login will look for it.
    AssignModelDatabase(target, model());
    target->createDatabase();
    target->disconnect();
}

void TModellPropFrm::OkBtnClick()
{
    fb::Connection* target = IbMasterDM->DefaultDatabase;
    // Any std::exception from writing the row, connecting or disconnecting counts as a failed
    // check.
    try {
        widgets::DataLink::UpdateRecord(model());
        target->disconnect();
        target->setParam(fb::Connection::UserNameParam, CurrentUser);
        target->setParam(fb::Connection::PasswordParam, LoginPassword);
        // The test connection is read-only when the model user's ADMINR value is below 5.
        target->setReadOnly(data::Int(IbMasterDM->ModellUser, "ADMINR") < 5);
        AssignModelDatabase(target, model());
        // Connecting and disconnecting straight away only proves the settings reach the database.
        // Nothing stays open.
        target->connect();
        target->disconnect();
        PropCanClose = true;
    } catch (const std::exception&) {
        // Wrong data: stay open until it is corrected or the dialog is cancelled.
        PropCanClose = false;
        // A failure while closing the connection is swallowed, so it cannot escape the handler a
        // second time.
        try {
            target->disconnect();
        } catch (const std::exception&) {
        }
    }
    // accept() goes through done(), which checks the same flag again.
    if (PropCanClose)
        accept();
}

void TModellPropFrm::AbortBtnClick()
{
    // The flag must be set before reject(), because reject() goes through the done() gate below.
    PropCanClose = true;
    reject();
}

// accept(), reject() and the Escape key all end here. While the flag is false, the call is dropped
// and the dialog stays open.
void TModellPropFrm::done(int result)
{
    if (FormCloseQuery())
        QDialog::done(result);
}

// Covers closing from the window frame, which does not pass through done(). Ignoring the event
// keeps the dialog open.
void TModellPropFrm::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        QDialog::closeEvent(event);
    else
        event->ignore();
}
