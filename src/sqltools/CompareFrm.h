#pragma once
// The compare window: two schemas side by side. Each side is the open model's target
// database, a version backup of the model, another database or a DDL script. The
// sides are read off the GUI thread (progress shown, Cancel stops between steps);
// the differences are listed by kind of object with both definitions side by side,
// with what the migration would lose; the migration and its undo open in the SQL
// editor; and the migration runs on the target: its rows checked first, the script
// tried on a copy, a backup taken, then part by part through the script connection,
// each part a recorded change that the undo window can take back.

#include "schema/MigrationPlanner.h"
#include "schema/SchemaCompare.h"
#include "schema/SchemaSource.h"

#include <QDialog>
#include <QList>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QThread;
class QToolButton;
class QTreeWidget;
class QsciScintilla;

struct CompareJob;
struct MigrationRunResult;

class TCompareFrm : public QDialog {
    Q_OBJECT
public:
    // What a side is, as its kind box lists it.
    enum SideChoice { TargetSide = 0, VersionSide = 1, DatabaseSide = 2, ScriptSide = 3 };

    explicit TCompareFrm(QWidget* parent = nullptr);
    ~TCompareFrm() override;

    // ---- the sides: the migration turns the old side into the new one
    QGroupBox* OldSideBox;
    QComboBox* OldKind;
    QLineEdit* OldSide;
    QToolButton* OldBrowseBtn;
    QGroupBox* NewSideBox;
    QComboBox* NewKind;
    QLineEdit* NewSide;
    QToolButton* NewBrowseBtn;
    QToolButton* SwapBtn;
    QLineEdit* UserEdit;     // for the databases of the sides
    QLineEdit* PasswordEdit;
    QPushButton* CompareBtn;
    QPushButton* CancelBtn;
    QProgressBar* Progress;
    QLabel* ProgressText;

    // ---- the result
    QLabel* SummaryLabel;
    QTreeWidget* DiffTree; // kinds, and under each its objects with what changed
    QLabel* OldDefinitionLabel;
    QsciScintilla* OldDefinition;
    QLabel* NewDefinitionLabel;
    QsciScintilla* NewDefinition;
    QLabel* HazardLabel;
    QListWidget* HazardList;
    QPushButton* MigrationScriptBtn;
    QPushButton* UndoScriptBtn;
    QCheckBox* AllowDataLoss;
    QPushButton* RunBtn;
    QPushButton* HelpBtn;
    QPushButton* CloseBtn;

    // Sets a side: its kind and what names it (a path, host[/port]:path, a file).
    void SetOldSide(SideChoice kind, const QString& name);
    void SetNewSide(SideChoice kind, const QString& name);

    void CompareBtnClick();
    void CancelBtnClick();
    void SwapBtnClick();
    void MigrationScriptBtnClick();
    void UndoScriptBtnClick();
    // Runs the migration on the target; false when it was refused, cancelled or failed.
    bool RunBtnClick();

    // Closing stops a compare that runs (and waits for it to end).
    void reject() override;

    bool Comparing() const;
    // The last compare's outcome, while it stands (a run on the target ends it).
    bool HasResult() const { return m_result != nullptr; }
    const QList<ddl::Difference>& Differences() const;
    const ddl::MigrationPlan& Plan() const;

signals:
    // A compare ended: shown, failed (the user was told why) or cancelled.
    void CompareFinished();

private:
    struct Result;
    class RunningScope;
    // Progress of a run on the target: shows what is done, keeps the window alive,
    // false once Cancel was clicked.
    bool runProgress(const QString& doing);
    // The steps of a run on the target; each false (targetChanged: true) stops it, the
    // user told why.
    bool checkTargetRows(QStringList& notes);
    bool dataLossAllowed();
    bool targetChanged();
    bool tryOnCopy(QStringList& passed);
    bool confirmRun(const QStringList& passed, const QStringList& notes);
    bool backUpTarget(QString& backup);
    void settleFailedRun(const MigrationRunResult& run, const QString& backup);
    void buildSides();
    void buildResult();
    void kindChanged(bool oldSide);
    void browse(bool oldSide);
    void compareDone();
    void showResult();
    void clearResult(const QString& summary);
    // What the sides as chosen would compare, or what is missing.
    QString sidesHint() const;
    void showDefinitions();
    void updateButtons();
    void setBusy(bool busy);
    void stopWorker();
    ddl::SideOptions sideOptions() const;

    QThread* m_worker = nullptr;
    std::shared_ptr<CompareJob> m_job;
    std::unique_ptr<Result> m_result;
    bool m_running = false;      // a run on the target is going on
    bool m_runCancelled = false; // and Cancel was clicked
};

// The compare window, modal, from the Tools menu.
void ShowCompareSchemas();
