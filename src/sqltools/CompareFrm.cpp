/*
 * Compares two schema "sides" and, when the old side is the target database, migrates the target
 * to the new side. Each side is a kind from the combo box plus a text. CompareBtnClick checks both
 * sides and runs ddl::DiffSides on a QThread over a shared CompareJob. Progress comes back through
 * queued calls. compareDone moves the outcome into m_result, which feeds the tree, the two
 * definition views, the hazard list and the script buttons. RunBtnClick passes a chain of gates
 * (rows, data loss, drift, trial on a copy, confirmation, backup) and then runs the plan part by
 * part; settleFailedRun offers undo or restore. m_worker and m_job describe the compare, m_running
 * and m_runCancelled the run; Cancel, reject and updateButtons all read them.
 */
#include "CompareFrm.h"

#include "DBCodeEditor.h"
#include "DifferenceTree.h"
#include "FrmSqlEdit.h"
#include "platform/data/FieldAccess.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DialogKit.h"
#include "repository/DMIbMaster.h"
#include "repository/MigrationRun.h"
#include "schema/SchemaDiff.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include <atomic>

// One compare as the worker thread runs it. The window keeps it alive while the
// worker runs; the worker only reads the inputs and writes the result.
struct CompareJob {
    // Trimmed copies of the two side texts, taken on the GUI thread before the worker starts, so
    // later edits to the fields do not reach the running compare.
    QString olderSide;
    QString newerSide;
    ddl::DiffOptions options; // progress and cancel lead back to the window and the job
    // Atomic because the GUI thread sets it (Cancel, stopWorker) while the worker reads it through
    // options.cancel.
    std::atomic<bool> cancelled{false};
    // Written only by the worker; compareDone reads it after QThread::wait(), so no lock is
    // needed.
    ddl::DiffResult result;
};

// A compare's outcome as the window shows it: the sides as read, their differences
// and the plan, and which sides they were.
struct TCompareFrm::Result : ddl::DiffResult {
    // The trimmed side texts the job compared, kept for captions and tooltips after the fields
    // have been edited.
    QString olderSide;
    QString newerSide;
    // Set in compareDone by comparing olderSide with TargetSideName() at that moment; RunBtnClick
    // also compares the name again before a run.
    bool olderIsTarget = false;
};

namespace {

// The steps the progress bar counts.
enum Step { StepOld = 0, StepNew = 1, StepCompare = 2, StepsDone = 3 };

// The kind combos are filled in this order, and their indices are compared with the SideChoice
// values and used to index this array in sidesHint, so the two orders must agree.
const char* const kSideKinds[] = {"Target database", "Version backup", "Database", "SQL script"};

// What names a side in messages and captions: the file's name, or the whole text.
QString ShortName(const QString& side)
{
    // Keeps the text after the last ':' and then its file name. For example,
    // "server/3050:/data/m.fdb" gives "/data/m.fdb" and then "m.fdb". Without a ':', lastIndexOf
    // gives -1, so the whole text is used.
    const QString name = QFileInfo(side.mid(side.lastIndexOf(QLatin1Char(':')) + 1)).fileName();
    // A text whose file name is empty, such as one ending in a separator, is shown whole.
    return name.isEmpty() ? side : name;
}

// The wait cursor for the length of a scope.
struct WaitCursor {
    // Qt stacks override cursors, so each constructor is paired with exactly one restore in the
    // destructor, which also runs on an early return.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// One hazard as "object: reason", used both in the hazard list and in message lines.
QString HazardText(const ddl::Hazard& h) { return h.object + QStringLiteral(": ") + h.reason; }

QString HazardLines(const QList<ddl::Hazard>& hazards)
{
    QStringList lines;
    for (const ddl::Hazard& h : hazards)
        lines << QStringLiteral("- ") + HazardText(h);
    // CRLF line breaks match the other texts this window shows in message boxes.
    return lines.join(QStringLiteral("\r\n"));
}

// What the window says of a compare that failed: the side and the words of Firebird,
// gbak or isql.
QString TroubleText(const CompareJob& job)
{
    const ddl::DiffResult& r = job.result;
    // Only the two side troubles name a side; any other trouble value gets the generic text below.
    const bool older = r.trouble == ddl::DiffTrouble::OlderSide;
    if (older || r.trouble == ddl::DiffTrouble::NewerSide)
        return QStringLiteral("The %1 side %2 cannot be read.\r\n\r\n%3")
            .arg(older ? QStringLiteral("old") : QStringLiteral("new"), older ? job.olderSide : job.newerSide, r.reason);
    return QStringLiteral("The compare failed.\r\n\r\n%1").arg(r.reason);
}

// A tool button with the given object name, caption and tooltip, owned by parent.
QToolButton* ToolButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

} // namespace

// ---------------------------------------------------------------- building

TCompareFrm::TCompareFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CompareFrm"));
    setWindowTitle(QStringLiteral("Compare Schemas"));
    // Both builders must run before the layout code below, which places the widgets they create.
    buildSides();
    buildResult();

    auto* layout = new QVBoxLayout(this);
    auto* sides = new QHBoxLayout;
    sides->addWidget(OldSideBox, 1);
    sides->addWidget(SwapBtn);
    sides->addWidget(NewSideBox, 1);
    layout->addLayout(sides);
    auto* run = new QHBoxLayout;
    run->addWidget(widgets::Label(this, QStringLiteral("User"), UserEdit));
    run->addWidget(UserEdit);
    run->addWidget(widgets::Label(this, QStringLiteral("Password"), PasswordEdit));
    run->addWidget(PasswordEdit);
    run->addSpacing(12);
    run->addWidget(CompareBtn);
    run->addWidget(CancelBtn);
    run->addWidget(Progress, 1);
    // Takes the room while no progress is shown.
    run->addStretch(0);
    layout->addLayout(run);
    layout->addWidget(ProgressText);
    layout->addWidget(SummaryLabel);

    auto* definitions = new QWidget(this);
    auto* definitionLayout = new QGridLayout(definitions);
    definitionLayout->setContentsMargins(0, 0, 0, 0);
    definitionLayout->addWidget(OldDefinitionLabel, 0, 0);
    definitionLayout->addWidget(NewDefinitionLabel, 0, 1);
    definitionLayout->addWidget(OldDefinition, 1, 0);
    definitionLayout->addWidget(NewDefinition, 1, 1);
    auto* hazards = new QWidget(this);
    auto* hazardLayout = new QVBoxLayout(hazards);
    hazardLayout->setContentsMargins(0, 0, 0, 0);
    hazardLayout->addWidget(HazardLabel);
    hazardLayout->addWidget(HazardList);
    // Definitions sit above the hazards at 3:1; the tree and this column share the width 1:3,
    // starting from 360 and 740 pixels.
    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(definitions);
    right->addWidget(hazards);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    auto* middle = new QSplitter(Qt::Horizontal, this);
    middle->setObjectName(QStringLiteral("ResultSplitter"));
    middle->addWidget(DiffTree);
    middle->addWidget(right);
    middle->setStretchFactor(0, 1);
    middle->setStretchFactor(1, 3);
    middle->setSizes({360, 740});
    layout->addWidget(middle, 1);

    // Enter compares; Close leaves the window as Escape does.
    const widgets::ButtonRow bottom =
        widgets::MakeButtonRow(this, {.ok = "CloseBtn",
                                      .cancel = nullptr,
                                      .help = "HelpBtn",
                                      .okCaption = QStringLiteral("Close"),
                                      .okIcon = QStyle::SP_DialogCloseButton,
                                      .okAccepts = false,
                                      .okDefault = false,
                                      .leading = {MigrationScriptBtn, UndoScriptBtn, AllowDataLoss, RunBtn}});
    // Close is connected to the overridden reject, so during a run it only asks for cancellation,
    // and during a compare it stops the worker before closing.
    CloseBtn = bottom.ok;
    HelpBtn = bottom.help;
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    bottom.layout->insertSpacing(2, 16);
    layout->addLayout(bottom.layout);
    resize(1120, 720);

    // What changed since the version the target started from, changes made outside
    // the program included.
    const QString backup = CurrentVersionBackup();
    // The old side is set first, then the new one; each setter calls kindChanged, which may
    // replace the text for its kind.
    SetOldSide(VersionSide, backup);
    SetNewSide(TargetSide, TargetSideName());
    // setBusy(false) hides the progress row and sets the buttons; clearResult then writes what
    // would be compared into the summary.
    setBusy(false);
    clearResult(sidesHint());
    // Until a compare shows its result, the line under the sides says what would be compared.
    for (QLineEdit* edit : {OldSide, NewSide})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            // A shown result or a running compare owns the summary line, so edits do not overwrite
            // it.
            if (!m_result && !Comparing())
                SummaryLabel->setText(sidesHint());
        });
}

// The worker's progress callback captures this, so the thread must have ended before the window is
// destroyed.
TCompareFrm::~TCompareFrm() { stopWorker(); }

void TCompareFrm::buildSides()
{
    // Builds one side box; the references let both sides share this code and store their widgets
    // in the members.
    auto side = [this](bool old, QGroupBox*& box, QComboBox*& kind, QLineEdit*& edit, QToolButton*& pick) {
        box = new QGroupBox(old ? QStringLiteral("Old side (from)") : QStringLiteral("New side (to)"), this);
        box->setObjectName(old ? QStringLiteral("OldSideBox") : QStringLiteral("NewSideBox"));
        kind = new QComboBox(box);
        kind->setObjectName(old ? QStringLiteral("OldKind") : QStringLiteral("NewKind"));
        for (const char* k : kSideKinds)
            kind->addItem(QString::fromLatin1(k));
        edit = new QLineEdit(box);
        edit->setObjectName(old ? QStringLiteral("OldSide") : QStringLiteral("NewSide"));
        edit->setPlaceholderText(QStringLiteral("a database path, host/port:path, a .gbk backup or a .sql script"));
        pick = ToolButton(box, old ? "OldBrowseBtn" : "NewBrowseBtn", QStringLiteral("..."),
                          QStringLiteral("Choose the file"));
        auto* row = new QHBoxLayout(box);
        row->addWidget(kind);
        row->addWidget(edit, 1);
        row->addWidget(pick);
        // activated fires only on a choice by the user; SetOldSide and SetNewSide call kindChanged
        // themselves after setCurrentIndex.
        connect(kind, &QComboBox::activated, this, [this, old] { kindChanged(old); });
        connect(pick, &QToolButton::clicked, this, [this, old] { browse(old); });
    };
    side(true, OldSideBox, OldKind, OldSide, OldBrowseBtn);
    side(false, NewSideBox, NewKind, NewSide, NewBrowseBtn);
    SwapBtn = ToolButton(this, "SwapBtn", QStringLiteral("<->"), QStringLiteral("Swap the sides"));
    connect(SwapBtn, &QToolButton::clicked, this, &TCompareFrm::SwapBtnClick);

    // User and password start as the target's own. sideOptions() uses them for every side that is
    // not the target.
    const ddl::SideOptions target = TargetSideOptions();
    UserEdit = new QLineEdit(target.user, this);
    UserEdit->setObjectName(QStringLiteral("UserEdit"));
    UserEdit->setToolTip(QStringLiteral("The user for a side that is a database other than the target"));
    UserEdit->setMaximumWidth(140);
    PasswordEdit = new QLineEdit(target.password, this);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordEdit->setMaximumWidth(140);

    CompareBtn = widgets::Button(this, "CompareBtn", QStringLiteral("Compare"));
    CompareBtn->setDefault(true);
    CancelBtn = widgets::Button(this, "CancelBtn", QStringLiteral("Cancel"));
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    // One unit per Step: old side, new side, compare; StepsDone (3) is full.
    Progress->setRange(0, StepsDone);
    ProgressText = new QLabel(this);
    ProgressText->setObjectName(QStringLiteral("ProgressText"));
    connect(CompareBtn, &QPushButton::clicked, this, &TCompareFrm::CompareBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TCompareFrm::CancelBtnClick);
}

void TCompareFrm::buildResult()
{
    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setWordWrap(true);

    DiffTree = new QTreeWidget(this);
    DiffTree->setObjectName(QStringLiteral("DiffTree"));
    DiffTree->setHeaderLabels({QStringLiteral("Object"), QStringLiteral("Change")});
    DiffTree->setMinimumWidth(280);
    DiffTree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    DiffTree->setTextElideMode(Qt::ElideMiddle);
    DiffTree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    DiffTree->header()->setStretchLastSection(false);
    connect(DiffTree, &QTreeWidget::currentItemChanged, this, [this] { showDefinitions(); });
    // Takes a getter rather than a pointer because m_result is replaced or reset by every compare.
    AddDependenciesItem(DiffTree, [this]() -> const ddl::DiffResult* { return m_result.get(); });

    OldDefinitionLabel = new QLabel(QStringLiteral("Old"), this);
    OldDefinitionLabel->setObjectName(QStringLiteral("OldDefinitionLabel"));
    NewDefinitionLabel = new QLabel(QStringLiteral("New"), this);
    NewDefinitionLabel->setObjectName(QStringLiteral("NewDefinitionLabel"));
    OldDefinition = ReadOnlySqlView(this, "OldDefinition");
    NewDefinition = ReadOnlySqlView(this, "NewDefinition");

    HazardLabel = new QLabel(this);
    HazardLabel->setObjectName(QStringLiteral("HazardLabel"));
    HazardList = new QListWidget(this);
    HazardList->setObjectName(QStringLiteral("HazardList"));

    MigrationScriptBtn = widgets::Button(this, "MigrationScriptBtn", QStringLiteral("Migration Script..."));
    MigrationScriptBtn->setToolTip(QStringLiteral("The script that turns the old side into the new one, in the SQL "
                                                  "editor"));
    UndoScriptBtn = widgets::Button(this, "UndoScriptBtn", QStringLiteral("Undo Script..."));
    UndoScriptBtn->setToolTip(QStringLiteral("The script that turns the result back into the old side, in the SQL "
                                             "editor"));
    AllowDataLoss = new QCheckBox(QStringLiteral("Allow data loss"), this);
    AllowDataLoss->setObjectName(QStringLiteral("AllowDataLoss"));
    RunBtn = widgets::Button(this, "RunBtn", QStringLiteral("Run on target"));
    connect(MigrationScriptBtn, &QPushButton::clicked, this, &TCompareFrm::MigrationScriptBtnClick);
    connect(UndoScriptBtn, &QPushButton::clicked, this, &TCompareFrm::UndoScriptBtnClick);
    connect(RunBtn, &QPushButton::clicked, this, [this] { RunBtnClick(); });
}

// ---------------------------------------------------------------- sides

void TCompareFrm::SetOldSide(SideChoice kind, const QString& name)
{
    // setCurrentIndex does not emit activated, hence the explicit kindChanged.
    OldKind->setCurrentIndex(kind);
    OldSide->setText(name);
    kindChanged(true);
}

void TCompareFrm::SetNewSide(SideChoice kind, const QString& name)
{
    NewKind->setCurrentIndex(kind);
    NewSide->setText(name);
    kindChanged(false);
}

void TCompareFrm::kindChanged(bool oldSide)
{
    QComboBox* kind = oldSide ? OldKind : NewKind;
    QLineEdit* edit = oldSide ? OldSide : NewSide;
    QToolButton* browse = oldSide ? OldBrowseBtn : NewBrowseBtn;
    const QString text = edit->text().trimmed();
    // Read before the switch; the target field becomes read-only and its browse button disabled,
    // since its text always comes from TargetSideName().
    const bool target = kind->currentIndex() == TargetSide;
    switch (kind->currentIndex()) {
    case TargetSide:
        edit->setText(TargetSideName());
        break;
    case VersionSide:
        // A version side keeps a text that already names a backup; otherwise it takes the current
        // version backup, which may be empty.
        if (ddl::SideKindOf(text) != ddl::SideKind::Backup)
            edit->setText(CurrentVersionBackup());
        break;
    case DatabaseSide:
        // Also clears the target's own name, so going from Target to Database leaves an empty
        // field rather than the target again.
        if (ddl::SideKindOf(text) != ddl::SideKind::Database || text == TargetSideName())
            edit->clear();
        break;
    case ScriptSide:
        if (ddl::SideKindOf(text) != ddl::SideKind::Script)
            edit->clear();
        break;
    }
    edit->setReadOnly(target);
    browse->setEnabled(!target);
    if (!m_result && !Comparing())
        SummaryLabel->setText(sidesHint());
}

QString TCompareFrm::sidesHint() const
{
    const QString older = OldSide->text().trimmed();
    const QString newer = NewSide->text().trimmed();
    // The version kind with no backup gets the long explanation; after that the old side is named
    // before the new one when both are empty.
    if (older.isEmpty() && OldKind->currentIndex() == VersionSide)
        return QStringLiteral("No backup of this model's versions was found: choose the old side. New Version in the "
                              "model login keeps the current version as a backup to compare with later; until then "
                              "the old side can be another database or a .sql script, or swap the sides.");
    if (older.isEmpty() || newer.isEmpty())
        return QStringLiteral("Choose the %1 side.").arg(older.isEmpty() ? QStringLiteral("old") : QStringLiteral("new"));
    // For example, "Compare the version backup m.gbk with the target database m.fdb, or choose
    // other sides."
    const auto named = [](QComboBox* k, const QString& side) {
        return QStringLiteral("the %1 %2").arg(QString::fromLatin1(kSideKinds[k->currentIndex()]).toLower(), ShortName(side));
    };
    return QStringLiteral("Compare %1 with %2, or choose other sides.").arg(named(OldKind, older), named(NewKind, newer));
}

void TCompareFrm::browse(bool oldSide)
{
    QComboBox* kind = oldSide ? OldKind : NewKind;
    QLineEdit* edit = oldSide ? OldSide : NewSide;
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenSideDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Starts in the folder of the current text; the folder is used only if it exists.
    QString folder = QFileInfo(edit->text()).absolutePath();
    switch (kind->currentIndex()) {
    case VersionSide:
        dialog.setNameFilter(QStringLiteral("Backup (*.gbk *.fbk)"));
        if (edit->text().isEmpty() && IbMasterDM->tibModell->Active() && !IbMasterDM->tibModell->IsEmpty())
            folder = QFileInfo(data::Str(IbMasterDM->tibModell, "SAVEPATH") + QStringLiteral("x")).absolutePath();
        break;
    case ScriptSide:
        dialog.setNameFilter(QStringLiteral("SQL script (*.sql)"));
        break;
    default:
        dialog.setNameFilters({QStringLiteral("Firebird database (*.fdb *.gdb)"), QStringLiteral("All files (*)")});
        break;
    }
    if (QFileInfo(folder).isDir())
        dialog.setDirectory(folder);
    // The chosen file replaces the text without rerunning kindChanged; a file of the wrong kind is
    // caught by the check in CompareBtnClick.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edit->setText(dialog.selectedFiles().first());
}

void TCompareFrm::SwapBtnClick()
{
    // Saved first because SetOldSide overwrites the old kind and text, and its kindChanged may
    // rewrite the text as well.
    const int oldKind = OldKind->currentIndex();
    const QString oldName = OldSide->text();
    SetOldSide(static_cast<SideChoice>(NewKind->currentIndex()), NewSide->text());
    SetNewSide(static_cast<SideChoice>(oldKind), oldName);
}

ddl::SideOptions TCompareFrm::sideOptions() const
{
    // Only user and password are set here; target sides get TargetSideOptions() instead.
    ddl::SideOptions o;
    o.user = UserEdit->text();
    o.password = PasswordEdit->text();
    return o;
}

// ---------------------------------------------------------------- compare

bool TCompareFrm::Comparing() const { return m_worker != nullptr; }

void TCompareFrm::CompareBtnClick()
{
    // A second click while the worker runs starts nothing.
    if (Comparing())
        return;
    // Each side must be what its kind says: the kind decides how it is read.
    auto check = [](QComboBox* kind, QLineEdit* edit, const QString& side) {
        const QString text = edit->text().trimmed();
        if (text.isEmpty()) {
            const bool version = kind->currentIndex() == VersionSide;
            ui::ShowMessage(QStringLiteral("Choose the %1 side first%2").arg(side, version ? QStringLiteral(
                ": no backup of this model's versions was found (New Version in the model login makes one).") : QStringLiteral(".")));
            return false;
        }
        const ddl::SideKind read = ddl::SideKindOf(text);
        QString wrong;
        // Only these three kinds are checked; a Target side's text is always set from
        // TargetSideName().
        if (kind->currentIndex() == VersionSide && read != ddl::SideKind::Backup)
            wrong = QStringLiteral("A version backup is a .gbk or .fbk file");
        else if (kind->currentIndex() == ScriptSide && read != ddl::SideKind::Script)
            wrong = QStringLiteral("A script is a .sql file");
        else if (kind->currentIndex() == DatabaseSide && read != ddl::SideKind::Database)
            wrong = QStringLiteral("This names a backup or a script, not a database");
        if (!wrong.isEmpty()) {
            ui::ShowMessage(QStringLiteral("%1: the %2 side %3 cannot be read as chosen.").arg(wrong, side, text));
            return false;
        }
        return true;
    };
    if (!check(OldKind, OldSide, QStringLiteral("old")) || !check(NewKind, NewSide, QStringLiteral("new")))
        return;

    // Drops the previous result at once, so its script and run buttons are disabled while the
    // compare runs.
    clearResult(QString());
    auto job = std::make_shared<CompareJob>();
    job->olderSide = OldSide->text().trimmed();
    job->newerSide = NewSide->text().trimmed();
    ddl::DiffOptions& options = job->options;
    // Each side gets the target's options when it is the target, and otherwise the shared user and
    // password fields.
    options.side = OldKind->currentIndex() == TargetSide ? TargetSideOptions() : sideOptions();
    options.newerSide = NewKind->currentIndex() == TargetSide ? TargetSideOptions() : sideOptions();
    // The rows are checked, and the migration tried, when it is to run on the target.
    options.dataChecks = false;
    options.differences = true;
    // Points into the job, which the worker lambda keeps alive through its own shared_ptr.
    options.cancel = &job->cancelled;
    m_job = job;
    // Used only for identity checks, never dereferenced in the queued lambda.
    CompareJob* id = job.get();
    // Runs on the worker thread. The text is built there, and the widget update is posted to the
    // GUI thread with a queued call; Qt drops the call if the window is gone.
    options.progress = [this, id](ddl::DiffStep step, const QString& doing) {
        const QString text = step == ddl::DiffStep::ReadOlder   ? QStringLiteral("Old side: ") + doing
                             : step == ddl::DiffStep::ReadNewer ? QStringLiteral("New side: ") + doing
                                                                : doing;
        QMetaObject::invokeMethod(
            this,
            [this, id, step, text] {
                // Drops updates from a job that stopWorker or compareDone has already let go, or
                // that a newer compare has replaced.
                if (m_job.get() != id)
                    return;
                Progress->setValue(int(step));
                ProgressText->setText(text);
            },
            Qt::QueuedConnection);
    };
    // The lambda copies the shared_ptr, so the job outlives a reset of m_job while the thread
    // still runs.
    m_worker = QThread::create([job] { job->result = ddl::DiffSides(job->olderSide, job->newerSide, job->options); });
    m_worker->setObjectName(QStringLiteral("CompareWorker"));
    // finished is emitted from the worker; because this lives on the GUI thread, compareDone runs
    // there as a queued call.
    connect(m_worker, &QThread::finished, this, &TCompareFrm::compareDone);
    setBusy(true);
    // Shows the first step before the thread starts, so the row is not blank until the first
    // callback.
    Progress->setValue(StepOld);
    ProgressText->setText(QStringLiteral("Old side: %1").arg(job->olderSide));
    m_worker->start();
}

void TCompareFrm::CancelBtnClick()
{
    // During a run on the target, Cancel only sets the flag that runProgress and beforePart poll;
    // otherwise it flags the compare job.
    if (m_running) {
        m_runCancelled = true;
        ProgressText->setText(QStringLiteral("Cancelling..."));
        return;
    }
    if (m_job)
        m_job->cancelled = true;
    if (Comparing())
        ProgressText->setText(QStringLiteral("Cancelling..."));
}

void TCompareFrm::stopWorker()
{
    if (!m_worker)
        return;
    // Flags the job, disconnects so that compareDone never runs for this thread, then blocks until
    // DiffSides returns.
    m_job->cancelled = true;
    m_worker->disconnect(this);
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    // With m_job empty, queued progress calls see a different id and do nothing.
    m_job.reset();
}

void TCompareFrm::reject()
{
    // A run on the target ends first: it cancels where it can (the trial, the backup).
    if (m_running) {
        // The window stays open; the run stops at its next check, and Close or Escape works once
        // it has ended.
        m_runCancelled = true;
        return;
    }
    stopWorker();
    QDialog::reject();
}

void TCompareFrm::compareDone()
{
    // A compare stopped by closing the window may still report its end.
    if (!m_worker)
        return;
    // finished can arrive before the thread has fully ended; wait() makes the delete below sound.
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    // Moving out leaves m_job empty, so late progress calls are dropped and Cancel no longer
    // touches this job.
    const std::shared_ptr<CompareJob> job = std::move(m_job);
    setBusy(false);
    // Either the window's cancel flag or the result's own cancelled state counts as cancelled.
    if (job->cancelled || job->result.cancelled()) {
        clearResult(QStringLiteral("The compare was cancelled."));
    } else if (job->result.outcome == ddl::DiffOutcome::Trouble) {
        clearResult(QStringLiteral("The compare failed."));
        ui::ShowMessage(TroubleText(*job));
    } else {
        // The result is moved out of the job, and the job is released when this function returns.
        m_result = std::make_unique<Result>(Result{std::move(job->result), job->olderSide, job->newerSide,
                                                   job->olderSide == TargetSideName()});
        showResult();
    }
    // Emitted on every outcome: cancelled, failed or shown.
    emit CompareFinished();
}

void TCompareFrm::setBusy(bool busy)
{
    // Close is not in this list, so the window can still be left while busy; Cancel is enabled
    // exactly when these are disabled.
    for (QWidget* w : {static_cast<QWidget*>(OldSideBox), static_cast<QWidget*>(NewSideBox),
                       static_cast<QWidget*>(SwapBtn), static_cast<QWidget*>(UserEdit),
                       static_cast<QWidget*>(PasswordEdit), static_cast<QWidget*>(CompareBtn)})
        w->setEnabled(!busy);
    CancelBtn->setEnabled(busy);
    Progress->setVisible(busy);
    ProgressText->setVisible(busy);
    // updateButtons reads Comparing() and m_running, so callers change those first: m_worker is
    // set before setBusy(true), and RunningScope sets m_running before it.
    updateButtons();
}

// ---------------------------------------------------------------- the result

const QList<ddl::Difference>& TCompareFrm::Differences() const
{
    // With no result, callers get an empty static list instead of a dangling reference.
    static const QList<ddl::Difference> none;
    return m_result ? m_result->differences : none;
}

const ddl::MigrationPlan& TCompareFrm::Plan() const
{
    static const ddl::MigrationPlan none;
    return m_result ? m_result->plan : none;
}

void TCompareFrm::clearResult(const QString& summary)
{
    // Reset first so that showDefinitions and updateButtons below see no result.
    m_result.reset();
    DiffTree->clear();
    HazardList->clear();
    HazardLabel->setText(QStringLiteral("Hazards"));
    OldDefinitionLabel->setText(QStringLiteral("Old"));
    NewDefinitionLabel->setText(QStringLiteral("New"));
    showDefinitions();
    SummaryLabel->setText(summary);
    updateButtons();
}

void TCompareFrm::showResult()
{
    const Result& r = *m_result;
    FillDifferenceTree(DiffTree, r);

    // The captions show short names, and the tooltips the full side texts.
    OldDefinitionLabel->setText(QStringLiteral("Old: %1").arg(ShortName(r.olderSide)));
    NewDefinitionLabel->setText(QStringLiteral("New: %1").arg(ShortName(r.newerSide)));
    OldDefinitionLabel->setToolTip(r.olderSide);
    NewDefinitionLabel->setToolTip(r.newerSide);

    HazardList->clear();
    for (const ddl::Hazard& h : r.plan.hazards)
        HazardList->addItem(HazardText(h));
    HazardLabel->setText(r.plan.hazards.isEmpty()
                             ? QStringLiteral("Hazards: none, the migration keeps every row")
                             : QStringLiteral("Hazards: what the migration loses (%1)").arg(r.plan.hazards.size()));

    if (r.differences.isEmpty())
        SummaryLabel->setText(QStringLiteral("No differences: the two sides are alike."));
    else
        SummaryLabel->setText(QStringLiteral("%1 difference(s); the migration has %2 statement(s), its undo %3.")
                                  .arg(r.differences.size())
                                  .arg(r.plan.statements.size())
                                  .arg(r.plan.undoStatements.size()));
    // Selects the first child of the first top-level item, which fires currentItemChanged and
    // shows its definitions; with no items or no child, nothing is selected.
    if (QTreeWidgetItem* first = DiffTree->topLevelItemCount() ? DiffTree->topLevelItem(0)->child(0) : nullptr)
        DiffTree->setCurrentItem(first);
    updateButtons();
}

void TCompareFrm::showDefinitions()
{
    const QTreeWidgetItem* item = DiffTree->currentItem();
    const QVariant at = item ? item->data(0, Qt::UserRole) : QVariant();
    // Items without UserRole data, or no result at all, empty both views.
    if (!m_result || !at.isValid()) {
        ShowMarkedLines(OldDefinition, QString(), QString(), Qt::white);
        ShowMarkedLines(NewDefinition, QString(), QString(), Qt::white);
        return;
    }
    // Each side is marked against the other: red tint on the old view, green on the new.
    const auto [older, newer] = DifferenceDefinitions(item, *m_result);
    ShowMarkedLines(OldDefinition, older, newer, QColor(0xff, 0xe0, 0xe0));
    ShowMarkedLines(NewDefinition, newer, older, QColor(0xdc, 0xf5, 0xdc));
}

void TCompareFrm::updateButtons()
{
    // The script buttons need a non-empty plan and neither a compare nor a run in progress.
    const bool planned = m_result && !m_result->plan.empty() && !Comparing() && !m_running;
    MigrationScriptBtn->setEnabled(planned);
    UndoScriptBtn->setEnabled(planned);
    // The plan turns the old side into the new one, so it can run only when the old side is the
    // target.
    const bool onTarget = planned && m_result->olderIsTarget;
    RunBtn->setEnabled(onTarget);
    AllowDataLoss->setEnabled(onTarget);
    RunBtn->setToolTip(!planned || onTarget
                           ? QStringLiteral("Checks the target's rows, tries the migration on a copy, backs the "
                                            "target up and runs the migration part by part, each part a change of "
                                            "the undo list")
                           : QStringLiteral("The migration turns the old side into the new one: it runs on the target "
                                            "only when the old side is the target database (swap the sides to take "
                                            "the target to the other side)."));
}

// ---------------------------------------------------------------- scripts and the run

void TCompareFrm::MigrationScriptBtnClick()
{
    if (!m_result)
        return;
    // Copied into a local list because ReviewScript takes a pointer to the list.
    QStringList lines = m_result->plan.script();
    ReviewScript(&lines);
}

void TCompareFrm::UndoScriptBtnClick()
{
    if (!m_result)
        return;
    QStringList lines = m_result->plan.undoScript();
    ReviewScript(&lines);
}

// The window while the run goes on: busy, Cancel live; ended on every way out.
class TCompareFrm::RunningScope {
public:
    // Sets m_running before setBusy so that updateButtons disables the scripts and the run;
    // m_runCancelled is cleared for this run.
    explicit RunningScope(TCompareFrm* window) : m_window(window)
    {
        m_window->m_running = true;
        m_window->m_runCancelled = false;
        m_window->setBusy(true);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~RunningScope() { end(); }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
    // Idempotent through m_on: callers end the scope before showing messages, and the destructor
    // covers every early return.
    void end()
    {
        if (!m_on)
            return;
        m_on = false;
        QApplication::restoreOverrideCursor();
        m_window->m_running = false;
        // Puts back the compare range, since a run changes it (0..parts, or 0..0 for the busy
        // indicator).
        m_window->Progress->setRange(0, StepsDone);
        m_window->setBusy(false);
    }

private:
    TCompareFrm* m_window;
    bool m_on = true;
};

bool TCompareFrm::RunBtnClick()
{
    // Checked again because this can be called without the button, whose enabled state already
    // reflects these conditions.
    if (!m_result || Comparing() || m_running || m_result->plan.empty())
        return false;
    const Result& r = *m_result;
    // The target name is read again, because the target may be a different database than at
    // compare time.
    if (!r.olderIsTarget || r.olderSide != TargetSideName()) {
        ui::ShowMessage(QStringLiteral("The migration turns the old side into the new one: it runs on the target only "
                                       "when the old side is the target database."));
        return false;
    }
    // The rows first: a step that rows of the target would break is not run at all,
    // whatever may be lost otherwise. Then what is lost, then whether the target is
    // still as it was read, then the trial on a copy.
    QStringList notes;
    QStringList passed;
    // The gates short-circuit in this order; targetChanged returns true both for drift and for an
    // unreadable target, and either stops the run.
    if (!checkTargetRows(notes) || !dataLossAllowed() || targetChanged() || !tryOnCopy(passed)
        || !confirmRun(passed, notes))
        return false;
    // Stays empty when gbak is missing or the backup was declined; later messages and the restore
    // offer depend on this.
    QString backup;
    if (!backUpTarget(backup))
        return false;

    // Back where they were when the catalogues are open again, whatever the run did.
    CataloguePositionsKept positions;
    MigrationRunOptions options;
    options.object = QStringLiteral("Migration to %1").arg(ShortName(r.newerSide));
    options.target = TargetSideOptions();
    RunningScope running(this);
    // One progress unit per part of the plan.
    Progress->setRange(0, int(MigrationParts(r.plan).size()));
    // part is 0-based: part 0 of 3 shows "Running part 1 of 3". processEvents lets a Cancel click
    // arrive before the next part starts.
    options.beforePart = [this](int part, int count) {
        Progress->setValue(part);
        ProgressText->setText(QStringLiteral("Running part %1 of %2").arg(part + 1).arg(count));
        QCoreApplication::processEvents();
        // Cancel stops between parts: what ran stays committed and recorded.
        return !m_runCancelled;
    };
    const MigrationRunResult run = RunMigrationParts(r.older, r.plan, options);
    // Ended before any message, so the wait cursor and the busy state are gone while the user
    // reads it.
    running.end();
    if (!run.ok()) {
        settleFailedRun(run, backup);
        return false;
    }
    // The target has changed, so the shown differences and plan no longer apply.
    clearResult(run.outcomeText(backup));
    return true;
}

bool TCompareFrm::checkTargetRows(QStringList& notes)
{
    const ddl::MigrationPlan& plan = m_result->plan;
    // A plan with no data checks passes without reading the target.
    if (plan.dataChecks.isEmpty())
        return true;
    QList<ddl::DataFinding> findings;
    QStringList error;
    {
        const WaitCursor wait;
        // The wait cursor covers only the check; a non-empty error list means the rows could not
        // be read.
        error = ddl::CheckOlderRows(TargetSideName(), TargetSideOptions(), plan, findings);
    }
    if (!error.isEmpty()) {
        ui::ShowMessage(QStringLiteral("The rows of the target database cannot be checked, so the migration does "
                                       "not run.\r\n\r\n%1")
                            .arg(error.join(QStringLiteral("\r\n"))));
        return false;
    }
    QStringList breaking;
    for (const ddl::DataFinding& f : findings)
        (f.error.isEmpty() && f.rows > 0 ? breaking : notes) << f.text();
    if (breaking.isEmpty())
        return true;
    QString text = QStringLiteral("Rows of the target database would break the migration, so it does not run:\r\n%1")
                       .arg(breaking.join(QStringLiteral("\r\n")));
    if (!notes.isEmpty())
        text += QStringLiteral("\r\n\r\nThese checks could not run:\r\n") + notes.join(QStringLiteral("\r\n"));
    ui::ShowMessage(text + QStringLiteral("\r\n\r\nChange those rows (or the new side) and compare again."));
    return false;
}

bool TCompareFrm::dataLossAllowed()
{
    const ddl::MigrationPlan& plan = m_result->plan;
    // Passes when the plan has no hazards or the user has ticked Allow data loss.
    if (plan.hazards.isEmpty() || AllowDataLoss->isChecked())
        return true;
    ui::ShowMessage(QStringLiteral("The migration loses data, so it is refused:\r\n%1\r\n\r\nTick \"Allow data "
                                   "loss\" to run it all the same.")
                        .arg(HazardLines(plan.hazards)));
    return false;
}

// The script was planned against the target as it was read: someone may have changed
// it since.
bool TCompareFrm::targetChanged()
{
    QString error;
    qsizetype drift = 0;
    {
        const WaitCursor wait;
        drift = TargetDrift(m_result->older, error);
    }
    // drift < 0 means the target could not be read, and drift > 0 counts new differences. Both
    // stop the run, since true from this function means "do not run".
    if (drift < 0)
        ui::ShowMessage(QStringLiteral("The target database cannot be read, so the migration does not run.\r\n\r\n%1")
                            .arg(error));
    else if (drift > 0)
        ui::ShowMessage(QStringLiteral("The target database changed since the compare (%1 difference(s)): compare again "
                                       "before running the migration.")
                            .arg(drift));
    return drift != 0;
}

// The migration and its undo on a copy of the target's schema first: a script
// Firebird refuses fails there, not half-way through the target.
bool TCompareFrm::tryOnCopy(QStringList& passed)
{
    const Result& r = *m_result;
    // Makes Cancel live during the trial; runProgress polls the flag and keeps events flowing.
    RunningScope running(this);
    int step = 0;
    // One unit per trial step up to EqualsOlder; each step callback moves the bar one unit.
    Progress->setRange(0, int(ddl::TrialStep::EqualsOlder) + 1);
    Progress->setValue(0);
    const ddl::TrialResult trial = TryOnTargetCopy(
        r.older, r.newer, r.plan, [this](const QString& doing) { return runProgress(doing); },
        [this, &step](ddl::TrialStep) { Progress->setValue(++step); });
    running.end();
    if (!trial.ok) {
        // A cancelled trial is recognised by its message text and gets its own wording.
        ui::ShowMessage(trial.message == ddl::CancelledText()
                            ? QStringLiteral("The trial on a copy was cancelled; the migration does not run.")
                            : QStringLiteral("The trial on a copy of the target's schema failed, so the migration "
                                             "does not run.\r\n\r\n%1")
                                  .arg(trial.failureText()));
        return false;
    }
    for (ddl::TrialStep s : trial.passed)
        passed << ddl::TrialStepPassed(s);
    return true;
}

bool TCompareFrm::confirmRun(const QStringList& passed, const QStringList& notes)
{
    const ddl::MigrationPlan& plan = m_result->plan;
    QString question = QStringLiteral("Run the migration on the target database %1 ?\r\n%2 statement(s) in %3 "
                                      "part(s); each part is committed and goes into the undo list as a change of "
                                      "its own.\r\nThe trial on a copy passed: %4.")
                           .arg(TargetSideName())
                           .arg(plan.statements.size())
                           .arg(MigrationParts(plan).size())
                           .arg(passed.join(QStringLiteral(", ")));
    if (!plan.undoHazards.isEmpty())
        question += QStringLiteral("\r\n\r\nTaking it back loses data:\r\n") + HazardLines(plan.undoHazards);
    if (!notes.isEmpty())
        question += QStringLiteral("\r\n\r\nThese checks of the rows could not run:\r\n") + notes.join(QStringLiteral("\r\n"));
    return ui::Confirm(question);
}

// A backup first, so that a run that stops half-way can be taken back as a whole.
// False when the run is not to go on; `backup` is the file when one was taken.
bool TCompareFrm::backUpTarget(QString& backup)
{
    // Without gbak, the user chooses between running with no backup (true, backup left empty) and
    // stopping.
    if (!CanBackUpTarget())
        return ui::Confirm(QStringLiteral("gbak was not found, so the target database cannot be backed up before the "
                                          "migration runs.\r\nRun the migration without a backup ?"));
    const QString file = MigrationBackupFile(QDateTime::currentDateTime());
    // Declining the backup returns true: the run goes on, and backup stays empty.
    if (!ui::ConfirmYes(QStringLiteral("Back up the target database with gbak before the migration runs ?\r\n"
                                       "The backup goes to %1")
                            .arg(file)))
        return true;
    RunningScope running(this);
    ProgressText->setText(QStringLiteral("Backing up the target database to %1").arg(file));
    // A 0..0 range shows a busy indicator, since gbak reports no step count.
    Progress->setRange(0, 0);
    ddl::SideOptions options = TargetSideOptions();
    // Ignores gbak's text; only polls the cancel flag and processes events.
    options.progress = [this](const QString&) { return runProgress(QString()); };
    const QString error = BackupTarget(TargetSideName(), file, options);
    running.end();
    if (!error.isEmpty()) {
        ui::ShowMessage(QStringLiteral("The backup of the target database failed, so the migration does not run."
                                       "\r\n\r\n%1")
                            .arg(error));
        return false;
    }
    backup = file;
    return true;
}

// What stays, what failed and what can be done about it: the parts that ran taken
// back, or the target restored from the backup, or left as it is.
void TCompareFrm::settleFailedRun(const MigrationRunResult& run, const QString& backup)
{
    // The outcome is shown first, before any offer below.
    ui::ShowMessage(run.outcomeText(backup));
    // A part that committed but is not in the undo list cannot be taken back from it, so its undo
    // script is handed to the user for review.
    if (run.committedUnrecorded && !run.unrecordedUndo.isEmpty()) {
        // Nothing may be lost: the user gets that part's undo to keep.
        QStringList keep = run.unrecordedUndo;
        ReviewScript(&keep);
    }
    QString outcome = QStringLiteral("The migration failed part-way: compare again.");
    bool settled = false;
    // Taking back through the undo list is offered only when parts ran and every one of them was
    // recorded.
    if (run.partsRun > 0 && !run.committedUnrecorded
        && ui::Confirm(QStringLiteral("Take back the %1 part(s) that ran, newest first, with their undo from the undo "
                                      "list ?")
                           .arg(run.partsRun))) {
        // UndoMigrationParts returning 0 is treated as success.
        settled = UndoMigrationParts(run) == 0;
        if (settled)
            outcome = QStringLiteral("The migration failed; the parts that ran were taken back.");
    }
    // The restore is offered only when undo was not done or did not succeed, and only if a backup
    // was taken.
    if (!settled && !backup.isEmpty()
        && ui::Confirm(QStringLiteral("Restore the target database from the backup %1, taken before the run ?\r\n"
                                      "gbak replaces the target database with it.")
                           .arg(backup))) {
        QString reopenError;
        if (RestoreTargetBeforeRun(run, backup, reopenError))
            outcome = QStringLiteral("The migration failed; the target database was restored from %1.").arg(backup);
        // A reopen error is reported whether or not the restore itself succeeded.
        if (!reopenError.isEmpty())
            ui::ShowMessage(QStringLiteral("The target database cannot be opened again:\r\n%1").arg(reopenError));
    }
    // The result is cleared only when the target may have changed; if nothing ran, the plan still
    // applies and stays shown.
    if (run.partsRun > 0 || run.committedUnrecorded)
        clearResult(outcome);
}

bool TCompareFrm::runProgress(const QString& doing)
{
    // An empty text keeps the current line, as the backup's callback does.
    if (!doing.isEmpty())
        ProgressText->setText(doing);
    QCoreApplication::processEvents();
    // false tells the caller to stop; this is how Cancel reaches the trial and the backup.
    return !m_runCancelled;
}

// ---------------------------------------------------------------- the window

void ShowCompareSchemas()
{
    // Modal and on the stack; the destructor stops any compare still running once exec() returns.
    TCompareFrm window(QApplication::activeWindow());
    window.exec();
}
