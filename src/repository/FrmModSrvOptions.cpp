/*
 * Edits the repository connection held by IbMasterDM: its database path, server and protocol.
 * FormCreate fills the edits from that live connection when the dialog is built, and OK writes
 * them back into the same connection object. The change therefore holds for the rest of the run
 * and takes effect at its next connect. The path can be typed or picked from a file dialog.
 */
#include "FrmModSrvOptions.h"

#include "DMIbMaster.h"
#include "platform/widgets/ButtonEdit.h"
#include "platform/widgets/DialogKit.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TModSrvOptionsFrm::TModSrvOptionsFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ModSrvOptionsFrm"));
    setWindowTitle(QStringLiteral("Server Options ( model )"));

    MPathEdit = new widgets::ButtonEdit(this);
    MPathEdit->setObjectName(QStringLiteral("MPathEdit"));
    // The edit's button opens the file picker in MPathEditBtnClick.
    connect(MPathEdit, &widgets::ButtonEdit::buttonClicked, this, &TModSrvOptionsFrm::MPathEditBtnClick);
    ServerEdit = new QLineEdit(this);
    ServerEdit->setObjectName(QStringLiteral("ServerEdit"));

    ProtRadio = new QGroupBox(QStringLiteral("Protocol"), this);
    ProtRadio->setObjectName(QStringLiteral("ProtRadio"));
    ProtRadioItems = new QButtonGroup(this);
    auto* radios = new QGridLayout(ProtRadio);
    const QStringList items{QStringLiteral("Local"), QStringLiteral("Net BEUI"), QStringLiteral("Novell"),
                            QStringLiteral("TCP IP")};
    // Button ids equal the list indexes 0 to 3. OkBtnClick passes them to fb::ProtocolFromCode,
    // and FormCreate matches them against the connection's protocol code. With two rows, i = 3
    // (TCP IP) lands in row 1, column 1.
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], ProtRadio);
        radio->setObjectName(QStringLiteral("ProtRadio%1").arg(i));
        ProtRadioItems->addButton(radio, i);
        // Two columns, filled column by column.
        radios->addWidget(radio, i % 2, i / 2);
    }
    // Local is the default. FormCreate replaces it when the connection's protocol code has a
    // button. Because the group is exclusive, some button is always checked, so checkedId stays in
    // 0..3.
    ProtRadioItems->button(0)->setChecked(true);

    auto* note = new QLabel(QStringLiteral("A repository other than Modell.gdb in the working directory, or one on a "
                                           "remote server, disables the automatic backup and restore."),
                            this);
    note->setObjectName(QStringLiteral("NoteLabel"));
    note->setWordWrap(true);

    // OK stores the options after checking them.
    const widgets::ButtonRow buttons =
        widgets::MakeButtonRow(this, {.ok = "OkBtn", .cancel = "AbortBtn", .okAccepts = false});
    // With okAccepts false, OK does not close the dialog by itself; OkBtnClick calls accept after
    // writing the connection.
    OkBtn = buttons.ok;
    AbortBtn = buttons.cancel;
    BitBtn3 = buttons.help;
    connect(OkBtn, &QPushButton::clicked, this, &TModSrvOptionsFrm::OkBtnClick);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Database Path"), MPathEdit);
    form->addRow(QStringLiteral("Server"), ServerEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ProtRadio);
    layout->addWidget(note);
    layout->addStretch();
    layout->addLayout(buttons.layout);
    setMinimumWidth(440);

    // Runs last because it needs the edits and the button group to exist.
    FormCreate();
}

TModSrvOptionsFrm::~TModSrvOptionsFrm() = default;

void TModSrvOptionsFrm::FormCreate()
{
    fb::Connection* repository = IbMasterDM->IBModellConnection;
    MPathEdit->setText(repository->databaseName());
    // A protocol code with no button of that id leaves Local checked.
    if (QAbstractButton* b = ProtRadioItems->button(static_cast<int>(repository->protocol())))
        b->setChecked(true);
    ServerEdit->setText(repository->param(fb::Connection::ServerParam));
}

void TModSrvOptionsFrm::MPathEditBtnClick()
{
    QFileDialog OpenDialog(this);
    OpenDialog.setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only the first selected file is used, and cancelling keeps the old text.
    if (OpenDialog.exec() == QDialog::Accepted && !OpenDialog.selectedFiles().isEmpty())
        MPathEdit->setText(OpenDialog.selectedFiles().first());
}

void TModSrvOptionsFrm::OkBtnClick()
{
    fb::Connection* repository = IbMasterDM->IBModellConnection;
    // Only a connection that goes through a server already takes a server from here.
    const bool hadServer = !repository->param(fb::Connection::ServerParam).isEmpty();
    // An empty path edit keeps the connection's current database name.
    if (!MPathEdit->text().isEmpty())
        repository->setDatabaseName(MPathEdit->text());
    repository->setProtocol(fb::ProtocolFromCode(ProtRadioItems->checkedId()));
    // Without an existing server parameter, the Server edit is ignored. For example, typing a host
    // for a local connection changes nothing.
    if (hadServer)
        repository->setParam(fb::Connection::ServerParam, ServerEdit->text());
    accept();
}
