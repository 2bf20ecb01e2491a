#include "MigrationRun.h"

#include "ChangeProtocol.h"
#include "DMIbMaster.h"
#include "RunAndRecord.h"
#include "platform/data/FieldAccess.h"
#include "platform/fb/ScriptSplitter.h"
#include "schema/SchemaCompare.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kAenderung = QStringLiteral("AENDERUNG");

// A part that changed rows only (a copy between columns) leaves the catalogue as it
// was: its undo is a comment, which runs and lets the walk back go on to the parts
// before it, whose undo takes the columns the rows were copied into.
const QString kNothingToTakeBack =
    QStringLiteral("/* This part changed rows only; the parts before it take those rows back with their columns. */");

// Table and field names of a protocol row hold 63 characters: the part number stays.
QString Fit(const QString& text, const QString& suffix = QString())
{
    const qsizetype room = 63 - suffix.size();
    return (text.size() <= room ? text : text.left(room - 3) + QStringLiteral("...")) + suffix;
}

// What the protocol keeps of a part that ran: its undo, planned from the target as
// the part left it back to `before`, and what that undo would lose. `before` becomes
// the target as it is now, `undoLines` the undo line by line. A text back when the
// target cannot be read.
QString DescribePart(ddl::Schema& before, const ddl::SideOptions& target, ChangeDescription& change, QString& undo,
                     QStringList& undoLines)
{
    const ddl::SideResult after = ddl::LoadSide(IbMasterDM->DefaultDatabase->databaseName(), target);
    if (!after.ok)
        return QStringLiteral("The part ran and was committed, but the target database cannot be read to plan its "
                              "undo:\r\n%1")
            .arg(after.error);
    const ddl::MigrationPlan back = ddl::PlanMigration(after.schema, before);
    QStringList hazards;
    for (const ddl::Hazard& h : back.hazards)
        hazards << h.object + QStringLiteral(": ") + h.reason;
    QStringList olds;
    for (const ddl::Difference& d : ddl::CompareSchemas(before, after.schema))
        if (!d.oldDefinition.isEmpty())
            olds << d.oldDefinition;
    change.before = WithUndoHazards(hazards, ProtocolText(olds));
    undoLines = back.empty() ? QStringList{kNothingToTakeBack} : back.script();
    undo = ProtocolText(undoLines);
    before = after.schema;
    return QString();
}

} // namespace

QList<QList<ddl::ScriptStatement>> MigrationParts(const ddl::MigrationPlan& plan)
{
    QList<QList<ddl::ScriptStatement>> parts;
    QList<ddl::ScriptStatement> part;
    auto close = [&] {
        if (!fb::SplitScript(ddl::RenderScript(part).join(QLatin1Char('\n'))).isEmpty())
            parts << part;
        part.clear();
    };
    for (const ddl::ScriptStatement& st : plan.statements) {
        if (!st.psql && st.text.trimmed().compare(QLatin1String("COMMIT;"), Qt::CaseInsensitive) == 0)
            close();
        else
            part << st;
    }
    close();
    return parts;
}

QString MigrationBackupFile(const QDateTime& at)
{
    data::TSqlQuery* model = IbMasterDM->tibModell;
    QString folder = data::Str(model, "SAVEPATH");
    if (folder.isEmpty())
        folder = QDir::current().absoluteFilePath(QStringLiteral("Backup")) + QLatin1Char('/');
    const QString versionFile = BackupFileName(folder, data::Str(model, "DBPATH"), data::Int(model, "VERSION"),
                                               data::Int(model, "REVISION"));
    // The version backups' name with the time before ".gbk": never taken for one of them.
    return versionFile.left(versionFile.size() - 4) + at.toString(QStringLiteral("_yyyyMMdd-hhmmss")) + QStringLiteral(".gbk");
}

bool CanBackUpTarget() { return !ddl::FindTool({QStringLiteral("gbak")}).isEmpty(); }

QString BackupTarget(const QString& database, const QString& file, const ddl::SideOptions& options)
{
    const QString program = ddl::FindTool({QStringLiteral("gbak")});
    if (program.isEmpty())
        return QStringLiteral("gbak was not found.");
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("The folder %1 cannot be made.").arg(info.absolutePath());
    // The program has the target open: gbak shares this process's Firebird environment.
    const ddl::ChildRun run = ddl::RunChild(program, {QStringLiteral("-b"), database, info.absoluteFilePath()},
                                            info.absolutePath(), nullptr, QStringLiteral("Backing up %1").arg(database),
                                            options, true);
    if (run.ran() && info.exists())
        return QString();
    const QString words = ddl::GbakWords(run).trimmed();
    if (!words.isEmpty())
        return words;
    return run.cancelled ? ddl::CancelledText() : QStringLiteral("gbak ended with %1").arg(run.exitCode);
}

MigrationRunResult RunMigrationParts(const ddl::Schema& older, const ddl::MigrationPlan& plan,
                                     const MigrationRunOptions& options)
{
    MigrationRunResult result;
    const QList<QList<ddl::ScriptStatement>> parts = MigrationParts(plan);
    result.parts = static_cast<int>(parts.size());
    ddl::Schema before = older;
    for (int i = 0; i < parts.size(); ++i) {
        if (options.beforePart && !options.beforePart(i, result.parts)) {
            result.stopped = true;
            break;
        }
        const ChangeDescription change{
            .action = ActionCode::ApplyMigration,
            .object = result.parts > 1
                ? Fit(options.object, QStringLiteral(" (part %1 of %2)").arg(i + 1).arg(result.parts))
                : Fit(options.object),
            .detail = Fit(QStringLiteral("%1 statement(s)").arg(parts[i].size()))};
        // The target is closed for the run: the catalogue may hold what the part drops.
        // It opens again once, after the last part.
        QStringList undoLines;
        const RunAndRecordOptions run{.run = {.closeTarget = true},
                                      .tell = false,
                                      .afterRun = [&](ChangeDescription& c, QString& undo) {
                                          return DescribePart(before, options.target, c, undo, undoLines);
                                      }};
        const RunAndRecordResult ran = RunAndRecord(ddl::RenderScript(parts[i]), QString(), change, run);
        if (!ran.recorded()) {
            result.failedPart = i;
            result.failure = ran.error;
            result.failedStatement = ran.failedStatement;
            result.committedUnrecorded = ran.ran();
            if (ran.outcome == RunOutcome::NotRecorded) {
                result.unrecordedUndo = undoLines;
                result.failure = QStringLiteral("The part ran and was committed, but it could not be recorded in the "
                                                "change protocol:\r\n%1")
                                     .arg(ran.error);
            }
            break;
        }
        result.recorded << ran.recordedAt;
        ++result.partsRun;
    }
    // Open again whatever happened: the catalogue shows the target as it now is.
    try {
        if (!IbMasterDM->DefaultDatabase->connected())
            IbMasterDM->DefaultDatabase->connect();
        IbMasterDM->OpenAllCatalogues();
    } catch (const std::exception&) {
        // The target's server may be gone; the catalogue opens again once it is back.
    }
    return result;
}

namespace {

bool LocateChange(const QDateTime& at)
{
    data::TSqlQuery* q = IbMasterDM->ModellChangen;
    return q->Active() && q->Locate(kAenderung, at);
}

} // namespace

int UndoMigrationParts(const MigrationRunResult& run)
{
    if (run.recorded.isEmpty())
        return 0;
    IbMasterDM->ModellChangen->Refresh();
    if (!LocateChange(run.recorded.first()))
        return -1;
    // "Undo up to current" from the first part: the newest part first.
    return IbMasterDM->Undo(UndoUpToCurrent, false);
}

void ForgetMigrationParts(const MigrationRunResult& run)
{
    data::TSqlQuery* q = IbMasterDM->ModellChangen;
    q->Refresh();
    for (const QDateTime& at : run.recorded)
        if (LocateChange(at))
            q->Delete();
}
