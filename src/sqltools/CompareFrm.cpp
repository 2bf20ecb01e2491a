#include "CompareFrm.h"

#include "DBCodeEditor.h"
#include "FrmSqlEdit.h"
#include "platform/data/FieldAccess.h"
#include "platform/fb/FbConnection.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DialogKit.h"
#include "repository/ActionCodes.h"
#include "repository/DMIbMaster.h"
#include "repository/MigrationRun.h"
#include "repository/WindowCalls.h"
#include "schema/MigrationTrial.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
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
#include <QSet>
#include <QSplitter>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <atomic>
#include <functional>

// One compare as the worker thread runs it. The window keeps it alive while the
// worker runs; the worker only reads the inputs and writes the outputs.
struct CompareJob {
    QString olderSide;
    QString newerSide;
    ddl::SideOptions olderOptions; // progress is set by the worker
    ddl::SideOptions newerOptions;
    std::atomic<bool> cancelled{false};

    ddl::SideResult older;
    ddl::SideResult newer;
    QList<ddl::Difference> differences;
    ddl::MigrationPlan plan;
    QString error; // the side that failed and why, in the words of Firebird or gbak
};

struct TCompareFrm::Result {
    QString olderSide;
    QString newerSide;
    bool olderIsTarget = false;
    ddl::Schema older;
    ddl::Schema newer;
    QList<ddl::Difference> differences;
    ddl::MigrationPlan plan;
};

namespace {

// The steps the progress bar counts.
enum Step { StepOld = 0, StepNew = 1, StepCompare = 2, StepsDone = 3 };

const char* const kSideKinds[] = {"Target database", "Version backup", "Database", "SQL script"};

// What names a side in messages and captions: the file's name, or the whole text.
QString ShortName(const QString& side)
{
    const QString name = QFileInfo(side.mid(side.lastIndexOf(QLatin1Char(':')) + 1)).fileName();
    return name.isEmpty() ? side : name;
}

// The wait cursor for the length of a scope.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QString HazardText(const ddl::Hazard& h) { return h.object + QStringLiteral(": ") + h.reason; }

QString HazardLines(const QList<ddl::Hazard>& hazards)
{
    QStringList lines;
    for (const ddl::Hazard& h : hazards)
        lines << QStringLiteral("- ") + HazardText(h);
    return lines.join(QStringLiteral("\r\n"));
}

// The target's own credentials: the target side is read as the model user.
ddl::SideOptions TargetOptions()
{
    const fb::Connection* target = IbMasterDM->DefaultDatabase;
    ddl::SideOptions o;
    o.user = target->param(fb::Connection::UserNameParam);
    o.password = target->param(fb::Connection::PasswordParam);
    return o;
}

// Reads both sides, compares them and plans the migration; stops between steps once
// cancelled. `report` is called from this (the worker's) thread.
void RunJob(CompareJob& job, const std::function<void(int, const QString&)>& report)
{
    auto load = [&](const QString& name, ddl::SideOptions options, int step, const QString& side) {
        options.progress = [&job, &report, step, side](const QString& what) {
            if (job.cancelled)
                return false;
            report(step, side + QStringLiteral(": ") + what);
            return true;
        };
        report(step, side + QStringLiteral(": ") + name);
        return ddl::LoadSide(name, options);
    };
    try {
        job.older = load(job.olderSide, job.olderOptions, StepOld, QStringLiteral("Old side"));
        if (job.cancelled)
            return;
        if (!job.older.ok) {
            job.error = QStringLiteral("The old side %1 cannot be read.\r\n\r\n%2").arg(job.olderSide, job.older.error);
            return;
        }
        job.newer = load(job.newerSide, job.newerOptions, StepNew, QStringLiteral("New side"));
        if (job.cancelled)
            return;
        if (!job.newer.ok) {
            job.error = QStringLiteral("The new side %1 cannot be read.\r\n\r\n%2").arg(job.newerSide, job.newer.error);
            return;
        }
        report(StepCompare, QStringLiteral("Comparing"));
        job.differences = ddl::CompareSchemas(job.older.schema, job.newer.schema);
        job.plan = ddl::PlanMigration(job.older.schema, job.newer.schema);
    } catch (const std::exception& e) {
        job.error = QStringLiteral("The compare failed.\r\n\r\n%1").arg(QString::fromUtf8(e.what()));
    }
}

QToolButton* ToolButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

// A read-only SQL view; lines found only on its side get a tinted background.
QsciScintilla* DefinitionView(QWidget* parent, const char* name)
{
    auto* v = new QsciScintilla(parent);
    v->setObjectName(QString::fromLatin1(name));
    SetUpCodeEditor(v, false);
    auto* lexer = new QsciLexerSQL(v);
    lexer->setDefaultFont(CodeEditorFont(v));
    lexer->setFont(CodeEditorFont(v));
    v->setLexer(lexer);
    v->setReadOnly(true);
    v->markerDefine(QsciScintilla::Background, 1);
    return v;
}

void ShowDefinition(QsciScintilla* view, const QString& text, const QString& other, const QColor& tint)
{
    view->setReadOnly(false);
    view->setText(text);
    view->setReadOnly(true);
    view->markerDeleteAll(1);
    view->setMarkerBackgroundColor(tint, 1);
    if (text.isEmpty() || other.isEmpty())
        return;
    const QStringList otherLines = other.split(QLatin1Char('\n'));
    const QSet<QString> others(otherLines.cbegin(), otherLines.cend());
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (!others.contains(lines[i]))
            view->markerAdd(i, 1);
}

} // namespace

// ---------------------------------------------------------------- sides of the open model

QString TargetSideName() { return IbMasterDM->DefaultDatabase->databaseName(); }

QString CurrentVersionBackup()
{
    data::TSqlQuery* model = IbMasterDM->tibModell;
    if (!model->Active() || model->IsEmpty())
        return QString();
    const QString savePath = data::Str(model, "SAVEPATH");
    const QString database = data::Str(model, "DBPATH");
    const QPair<int, int> current{data::Int(model, "VERSION"), data::Int(model, "REVISION")};
    // A new version backs the target up under the number of the version it ends, so the
    // current version's own file appears only when it ends (or when it was restored).
    QList<QPair<int, int>> candidates{current};
    data::TSqlQuery* versions = IbMasterDM->ModellVersion;
    if (versions->Active()) {
        const int v = versions->FieldByName(QStringLiteral("VERSION"))->Index();
        const int r = versions->FieldByName(QStringLiteral("REVISION"))->Index();
        for (int row = 0; row < versions->RecordCount(); ++row) {
            const QPair<int, int> at{versions->rowValue(row, v).toInt(), versions->rowValue(row, r).toInt()};
            if (at < current)
                candidates << at;
        }
    }
    std::sort(candidates.begin() + 1, candidates.end(), std::greater<>());
    for (const auto& [version, revision] : candidates) {
        const QString file = BackupFileName(savePath, database, version, revision);
        if (QFileInfo::exists(file))
            return file;
    }
    return QString();
}

// ---------------------------------------------------------------- building

TCompareFrm::TCompareFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CompareFrm"));
    setWindowTitle(QStringLiteral("Compare Schemas"));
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
    CloseBtn = bottom.ok;
    HelpBtn = bottom.help;
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    bottom.layout->insertSpacing(2, 16);
    layout->addLayout(bottom.layout);
    resize(1120, 720);

    // What changed since the version the target started from, changes made outside
    // the program included.
    const QString backup = CurrentVersionBackup();
    SetOldSide(VersionSide, backup);
    SetNewSide(TargetSide, TargetSideName());
    setBusy(false);
    clearResult(backup.isEmpty() ? QStringLiteral("No backup of this model's versions was found: choose the old side.")
                                 : QStringLiteral("Compare the version backup with the target database, or choose "
                                                  "other sides."));
}

TCompareFrm::~TCompareFrm() { stopWorker(); }

void TCompareFrm::buildSides()
{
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
        connect(kind, &QComboBox::activated, this, [this, old] { kindChanged(old); });
        connect(pick, &QToolButton::clicked, this, [this, old] { browse(old); });
    };
    side(true, OldSideBox, OldKind, OldSide, OldBrowseBtn);
    side(false, NewSideBox, NewKind, NewSide, NewBrowseBtn);
    SwapBtn = ToolButton(this, "SwapBtn", QStringLiteral("<->"), QStringLiteral("Swap the sides"));
    connect(SwapBtn, &QToolButton::clicked, this, &TCompareFrm::SwapBtnClick);

    const ddl::SideOptions target = TargetOptions();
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
    DiffTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    DiffTree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    DiffTree->header()->setStretchLastSection(false);
    connect(DiffTree, &QTreeWidget::currentItemChanged, this, [this] { showDefinitions(); });

    OldDefinitionLabel = new QLabel(QStringLiteral("Old"), this);
    OldDefinitionLabel->setObjectName(QStringLiteral("OldDefinitionLabel"));
    NewDefinitionLabel = new QLabel(QStringLiteral("New"), this);
    NewDefinitionLabel->setObjectName(QStringLiteral("NewDefinitionLabel"));
    OldDefinition = DefinitionView(this, "OldDefinition");
    NewDefinition = DefinitionView(this, "NewDefinition");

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
    const bool target = kind->currentIndex() == TargetSide;
    switch (kind->currentIndex()) {
    case TargetSide:
        edit->setText(TargetSideName());
        break;
    case VersionSide:
        if (ddl::SideKindOf(text) != ddl::SideKind::Backup)
            edit->setText(CurrentVersionBackup());
        break;
    case DatabaseSide:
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
}

void TCompareFrm::browse(bool oldSide)
{
    QComboBox* kind = oldSide ? OldKind : NewKind;
    QLineEdit* edit = oldSide ? OldSide : NewSide;
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenSideDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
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
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edit->setText(dialog.selectedFiles().first());
}

void TCompareFrm::SwapBtnClick()
{
    const int oldKind = OldKind->currentIndex();
    const QString oldName = OldSide->text();
    SetOldSide(static_cast<SideChoice>(NewKind->currentIndex()), NewSide->text());
    SetNewSide(static_cast<SideChoice>(oldKind), oldName);
}

ddl::SideOptions TCompareFrm::sideOptions() const
{
    ddl::SideOptions o;
    o.user = UserEdit->text();
    o.password = PasswordEdit->text();
    return o;
}

// ---------------------------------------------------------------- compare

bool TCompareFrm::Comparing() const { return m_worker != nullptr; }

void TCompareFrm::CompareBtnClick()
{
    if (Comparing())
        return;
    // Each side must be what its kind says: the kind decides how it is read.
    auto check = [](QComboBox* kind, QLineEdit* edit, const QString& side) {
        const QString text = edit->text().trimmed();
        if (text.isEmpty()) {
            ui::ShowMessage(QStringLiteral("Choose the %1 side first.").arg(side));
            return false;
        }
        const ddl::SideKind read = ddl::SideKindOf(text);
        QString wrong;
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

    clearResult(QString());
    auto job = std::make_shared<CompareJob>();
    job->olderSide = OldSide->text().trimmed();
    job->newerSide = NewSide->text().trimmed();
    job->olderOptions = OldKind->currentIndex() == TargetSide ? TargetOptions() : sideOptions();
    job->newerOptions = NewKind->currentIndex() == TargetSide ? TargetOptions() : sideOptions();
    m_job = job;
    CompareJob* id = job.get();
    auto report = [this, id](int step, const QString& text) {
        QMetaObject::invokeMethod(
            this,
            [this, id, step, text] {
                if (m_job.get() != id)
                    return;
                Progress->setValue(step);
                ProgressText->setText(text);
            },
            Qt::QueuedConnection);
    };
    m_worker = QThread::create([job, report] { RunJob(*job, report); });
    m_worker->setObjectName(QStringLiteral("CompareWorker"));
    connect(m_worker, &QThread::finished, this, &TCompareFrm::compareDone);
    setBusy(true);
    Progress->setValue(StepOld);
    ProgressText->setText(QStringLiteral("Old side: %1").arg(job->olderSide));
    m_worker->start();
}

void TCompareFrm::CancelBtnClick()
{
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
    m_job->cancelled = true;
    m_worker->disconnect(this);
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    m_job.reset();
}

void TCompareFrm::reject()
{
    // A run on the target ends first: it cancels where it can (the trial, the backup).
    if (m_running) {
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
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    const std::shared_ptr<CompareJob> job = std::move(m_job);
    setBusy(false);
    if (job->cancelled) {
        clearResult(QStringLiteral("The compare was cancelled."));
    } else if (!job->error.isEmpty()) {
        clearResult(QStringLiteral("The compare failed."));
        ui::ShowMessage(job->error);
    } else {
        m_result = std::make_unique<Result>();
        m_result->olderSide = job->olderSide;
        m_result->newerSide = job->newerSide;
        m_result->olderIsTarget = job->olderSide == TargetSideName();
        m_result->older = std::move(job->older.schema);
        m_result->newer = std::move(job->newer.schema);
        m_result->differences = std::move(job->differences);
        m_result->plan = std::move(job->plan);
        showResult();
    }
    emit CompareFinished();
}

void TCompareFrm::setBusy(bool busy)
{
    for (QWidget* w : {static_cast<QWidget*>(OldSideBox), static_cast<QWidget*>(NewSideBox),
                       static_cast<QWidget*>(SwapBtn), static_cast<QWidget*>(UserEdit),
                       static_cast<QWidget*>(PasswordEdit), static_cast<QWidget*>(CompareBtn)})
        w->setEnabled(!busy);
    CancelBtn->setEnabled(busy);
    Progress->setVisible(busy);
    ProgressText->setVisible(busy);
    updateButtons();
}

// ---------------------------------------------------------------- the result

const QList<ddl::Difference>& TCompareFrm::Differences() const
{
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
    DiffTree->clear();
    QHash<QString, QTreeWidgetItem*> kinds;
    QHash<QTreeWidgetItem*, QMap<ddl::DiffKind, int>> counts;
    const QHash<ddl::DiffKind, QColor> colours{{ddl::DiffKind::Added, QColor(0x1b, 0x7a, 0x2b)},
                                              {ddl::DiffKind::Removed, QColor(0xb0, 0x20, 0x20)},
                                              {ddl::DiffKind::Changed, QColor(0x1f, 0x4f, 0xa8)}};
    for (int i = 0; i < r.differences.size(); ++i) {
        const ddl::Difference& d = r.differences[i];
        QTreeWidgetItem*& group = kinds[d.kind];
        if (!group) {
            group = new QTreeWidgetItem(DiffTree, {d.kind});
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
        }
        auto* item = new QTreeWidgetItem(group, {d.name, ddl::DiffKindText(d.change)});
        item->setData(0, Qt::UserRole, i);
        item->setForeground(1, colours.value(d.change));
        ++counts[group][d.change];
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        QStringList parts;
        for (auto c = it->cbegin(); c != it->cend(); ++c)
            parts << QStringLiteral("%1 %2").arg(c.value()).arg(ddl::DiffKindText(c.key()));
        it.key()->setText(1, parts.join(QStringLiteral(", ")));
    }
    DiffTree->expandAll();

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
    if (QTreeWidgetItem* first = DiffTree->topLevelItemCount() ? DiffTree->topLevelItem(0)->child(0) : nullptr)
        DiffTree->setCurrentItem(first);
    updateButtons();
}

void TCompareFrm::showDefinitions()
{
    const QTreeWidgetItem* item = DiffTree->currentItem();
    const QVariant at = item ? item->data(0, Qt::UserRole) : QVariant();
    if (!m_result || !at.isValid()) {
        ShowDefinition(OldDefinition, QString(), QString(), Qt::white);
        ShowDefinition(NewDefinition, QString(), QString(), Qt::white);
        return;
    }
    const ddl::Difference& d = m_result->differences.at(at.toInt());
    ShowDefinition(OldDefinition, d.oldDefinition, d.newDefinition, QColor(0xff, 0xe0, 0xe0));
    ShowDefinition(NewDefinition, d.newDefinition, d.oldDefinition, QColor(0xdc, 0xf5, 0xdc));
}

void TCompareFrm::updateButtons()
{
    const bool planned = m_result && !m_result->plan.empty() && !Comparing() && !m_running;
    MigrationScriptBtn->setEnabled(planned);
    UndoScriptBtn->setEnabled(planned);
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
    explicit RunningScope(TCompareFrm* window) : m_window(window) { begin(); }
    ~RunningScope() { end(); }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
    void begin()
    {
        if (m_on)
            return;
        m_on = true;
        m_window->m_running = true;
        m_window->m_runCancelled = false;
        m_window->setBusy(true);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    void end()
    {
        if (!m_on)
            return;
        m_on = false;
        QApplication::restoreOverrideCursor();
        m_window->m_running = false;
        m_window->Progress->setRange(0, StepsDone);
        m_window->setBusy(false);
    }

private:
    TCompareFrm* m_window;
    bool m_on = false;
};

bool TCompareFrm::RunBtnClick()
{
    if (!m_result || Comparing() || m_running || m_result->plan.empty())
        return false;
    const Result& r = *m_result;
    if (!r.olderIsTarget || r.olderSide != TargetSideName()) {
        ui::ShowMessage(QStringLiteral("The migration turns the old side into the new one: it runs on the target only "
                                       "when the old side is the target database."));
        return false;
    }
    const ddl::SideOptions target = TargetOptions();

    // The rows first: a step that rows of the target would break is not run at all,
    // whatever may be lost otherwise. The checks only read.
    QStringList notes;
    if (!r.plan.dataChecks.isEmpty()) {
        QList<ddl::DataFinding> findings;
        try {
            const WaitCursor wait;
            findings = ddl::RunDataChecks(TargetSideName(), target.user, target.password, r.plan.dataChecks);
        } catch (const fb::Error& e) {
            ui::ShowMessage(QStringLiteral("The rows of the target database cannot be checked, so the migration does "
                                           "not run.\r\n\r\n%1")
                                .arg(e.messages().join(QStringLiteral("\r\n"))));
            return false;
        }
        QStringList breaking;
        for (const ddl::DataFinding& f : findings)
            (f.error.isEmpty() && f.rows > 0 ? breaking : notes) << f.text();
        if (!breaking.isEmpty()) {
            QString text = QStringLiteral("Rows of the target database would break the migration, so it does not run:"
                                          "\r\n%1")
                               .arg(breaking.join(QStringLiteral("\r\n")));
            if (!notes.isEmpty())
                text += QStringLiteral("\r\n\r\nThese checks could not run:\r\n") + notes.join(QStringLiteral("\r\n"));
            ui::ShowMessage(text + QStringLiteral("\r\n\r\nChange those rows (or the new side) and compare again."));
            return false;
        }
    }
    if (!r.plan.hazards.isEmpty() && !AllowDataLoss->isChecked()) {
        ui::ShowMessage(QStringLiteral("The migration loses data, so it is refused:\r\n%1\r\n\r\nTick \"Allow data "
                                       "loss\" to run it all the same.")
                            .arg(HazardLines(r.plan.hazards)));
        return false;
    }
    // The script was planned against the target as it was read: someone may have
    // changed it since.
    ddl::SideResult now;
    {
        const WaitCursor wait;
        now = ddl::LoadSide(TargetSideName(), target);
    }
    if (!now.ok) {
        ui::ShowMessage(QStringLiteral("The target database cannot be read, so the migration does not run.\r\n\r\n%1")
                            .arg(now.error));
        return false;
    }
    const qsizetype drift = ddl::CompareSchemas(r.older, now.schema).size();
    if (drift > 0) {
        ui::ShowMessage(QStringLiteral("The target database changed since the compare (%1 difference(s)): compare "
                                       "again before running the migration.")
                            .arg(drift));
        return false;
    }

    // The migration and its undo on a copy of the target's schema first: a script
    // Firebird refuses fails there, not half-way through the target.
    RunningScope running(this);
    ddl::TrialOptions trialOptions;
    trialOptions.side = target;
    trialOptions.copy = ddl::TrialCopy::Metadata;
    // As the run goes: through the script connection, in its character set.
    trialOptions.charset = QString::fromLatin1(IbMasterDM->ScriptConnection->characterSet());
    trialOptions.side.progress = [this](const QString& doing) { return runProgress(doing); };
    int step = 0;
    trialOptions.passed = [this, &step](ddl::TrialStep) { Progress->setValue(++step); };
    Progress->setRange(0, int(ddl::TrialStep::EqualsOlder) + 1);
    Progress->setValue(0);
    const ddl::TrialResult trial = ddl::RunTrial(r.olderSide, r.older, r.newer, r.plan, trialOptions);
    if (!trial.ok) {
        running.end();
        ui::ShowMessage(trial.message == ddl::CancelledText()
                            ? QStringLiteral("The trial on a copy was cancelled; the migration does not run.")
                            : QStringLiteral("The trial on a copy of the target's schema failed, so the migration "
                                             "does not run.\r\n\r\n%1")
                                  .arg(trial.failureText()));
        return false;
    }
    QStringList passed;
    for (ddl::TrialStep s : trial.passed)
        passed << ddl::TrialStepPassed(s);
    running.end();

    const QList<QList<ddl::ScriptStatement>> parts = MigrationParts(r.plan);
    QString question = QStringLiteral("Run the migration on the target database %1 ?\r\n%2 statement(s) in %3 "
                                      "part(s); each part is committed and goes into the undo list as a change of "
                                      "its own.\r\nThe trial on a copy passed: %4.")
                           .arg(TargetSideName())
                           .arg(r.plan.statements.size())
                           .arg(parts.size())
                           .arg(passed.join(QStringLiteral(", ")));
    if (!r.plan.undoHazards.isEmpty())
        question += QStringLiteral("\r\n\r\nTaking it back loses data:\r\n") + HazardLines(r.plan.undoHazards);
    if (!notes.isEmpty())
        question += QStringLiteral("\r\n\r\nThese checks of the rows could not run:\r\n") + notes.join(QStringLiteral("\r\n"));
    if (!ui::Confirm(question))
        return false;

    // A backup first, so that a run that stops half-way can be taken back as a whole.
    QString backup;
    if (CanBackUpTarget()) {
        const QString file = MigrationBackupFile(QDateTime::currentDateTime());
        if (ui::ConfirmYes(QStringLiteral("Back up the target database with gbak before the migration runs ?\r\n"
                                          "The backup goes to %1")
                               .arg(file))) {
            running.begin();
            ProgressText->setText(QStringLiteral("Backing up the target database to %1").arg(file));
            Progress->setRange(0, 0);
            ddl::SideOptions options = target;
            options.progress = [this](const QString&) { return runProgress(QString()); };
            const QString error = BackupTarget(TargetSideName(), file, options);
            running.end();
            if (!error.isEmpty()) {
                ui::ShowMessage(QStringLiteral("The backup of the target database failed, so the migration does not "
                                               "run.\r\n\r\n%1")
                                    .arg(error));
                return false;
            }
            backup = file;
        }
    } else if (!ui::Confirm(QStringLiteral("gbak was not found, so the target database cannot be backed up before "
                                           "the migration runs.\r\nRun the migration without a backup ?"))) {
        return false;
    }

    // Back where they were when the catalogues are open again, whatever the run did.
    CataloguePositionsKept positions;
    MigrationRunOptions options;
    options.object = QStringLiteral("Migration to %1").arg(ShortName(r.newerSide));
    options.target = target;
    running.begin();
    Progress->setRange(0, int(parts.size()));
    options.beforePart = [this](int part, int count) {
        Progress->setValue(part);
        ProgressText->setText(QStringLiteral("Running part %1 of %2").arg(part + 1).arg(count));
        QCoreApplication::processEvents();
        // Cancel stops between parts: what ran stays committed and recorded.
        return !m_runCancelled;
    };
    const MigrationRunResult run = RunMigrationParts(r.older, r.plan, options);
    running.end();
    const QString backupSaid = backup.isEmpty() ? QStringLiteral("No backup was taken before the run.")
                                                : QStringLiteral("Backup taken before the run: %1").arg(backup);
    if (run.ok()) {
        clearResult((run.partsRun == 1 ? QStringLiteral("The migration ran on the target database and is in the undo "
                                                        "list as one change.")
                                       : QStringLiteral("The migration ran on the target database and is in the undo "
                                                        "list as %1 changes, one per part.")
                                             .arg(run.partsRun))
                    + QStringLiteral(" Compare again to see where the target stands.\n") + backupSaid);
        return true;
    }

    // What stays, what failed and what can be done about it.
    QString text = run.stopped ? QStringLiteral("The migration was cancelled before part %1 of %2.")
                                     .arg(run.partsRun + 1)
                                     .arg(run.parts)
                               : QStringLiteral("Part %1 of %2 of the migration failed:\r\n%3")
                                     .arg(run.failedPart + 1)
                                     .arg(run.parts)
                                     .arg(run.failure);
    if (!run.failedStatement.isEmpty())
        text += QStringLiteral("\r\n\r\nThe statement:\r\n%1").arg(run.failedStatement);
    text += QStringLiteral("\r\n\r\n");
    if (run.partsRun == 0 && !run.committedUnrecorded)
        text += QStringLiteral("Nothing of the migration stayed: the target database is unchanged.");
    else if (run.partsRun > 0)
        text += QStringLiteral("Part(s) 1 to %1 ran, were committed and are in the undo list.").arg(run.partsRun);
    if (run.committedUnrecorded)
        text += QStringLiteral(" Part %1 stays in the target database but is not in the undo list.").arg(run.failedPart + 1);
    ui::ShowMessage(text + QStringLiteral("\r\n") + backupSaid);
    if (run.committedUnrecorded && !run.unrecordedUndo.isEmpty()) {
        // Nothing may be lost: the user gets that part's undo to keep.
        QStringList keep = run.unrecordedUndo;
        ReviewScript(&keep);
    }
    QString outcome = QStringLiteral("The migration failed part-way: compare again.");
    bool settled = false;
    if (run.partsRun > 0 && !run.committedUnrecorded
        && ui::Confirm(QStringLiteral("Take back the %1 part(s) that ran, newest first, with their undo from the undo "
                                      "list ?")
                           .arg(run.partsRun))) {
        settled = UndoMigrationParts(run) == 0;
        if (settled)
            outcome = QStringLiteral("The migration failed; the parts that ran were taken back.");
    }
    if (!settled && !backup.isEmpty()
        && ui::Confirm(QStringLiteral("Restore the target database from the backup %1, taken before the run ?\r\n"
                                      "gbak replaces the target database with it.")
                           .arg(backup))) {
        // gbak cannot replace a database this program still has attachments to.
        for (fb::Connection* c : {IbMasterDM->ScriptConnection, IbMasterDM->DefaultDatabase}) {
            try {
                if (c->connected())
                    c->disconnect();
            } catch (const std::exception&) {
            }
        }
        if (Windows().Restore(TargetSideName(), backup)) {
            // What the parts recorded is no longer in the target.
            ForgetMigrationParts(run);
            outcome = QStringLiteral("The migration failed; the target database was restored from %1.").arg(backup);
        }
        try {
            if (!IbMasterDM->DefaultDatabase->connected())
                IbMasterDM->DefaultDatabase->connect();
            IbMasterDM->OpenAllCatalogues();
        } catch (const std::exception& e) {
            ui::ShowMessage(QStringLiteral("The target database cannot be opened again:\r\n%1").arg(QString::fromUtf8(e.what())));
        }
    }
    if (run.partsRun > 0 || run.committedUnrecorded)
        clearResult(outcome);
    return false;
}

bool TCompareFrm::runProgress(const QString& doing)
{
    if (!doing.isEmpty())
        ProgressText->setText(doing);
    QCoreApplication::processEvents();
    return !m_runCancelled;
}

// ---------------------------------------------------------------- the window

void ShowCompareSchemas()
{
    TCompareFrm window(QApplication::activeWindow());
    window.exec();
}
