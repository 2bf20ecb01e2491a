#include "MigrationRun.h"

#include "ChangeProtocol.h"
#include "DMIbMaster.h"
#include "RunAndRecord.h"
#include "platform/data/FieldAccess.h"
#include "platform/fb/ScriptSplitter.h"
#include "schema/SchemaCompare.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>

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

QString TargetSideName() { return IbMasterDM->DefaultDatabase->databaseName(); }

ddl::SideOptions TargetSideOptions()
{
    const fb::Connection* target = IbMasterDM->DefaultDatabase;
    ddl::SideOptions o;
    o.user = target->param(fb::Connection::UserNameParam);
    o.password = target->param(fb::Connection::PasswordParam);
    return o;
}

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

QString MigrationRunResult::outcomeText(const QString& backup) const
{
    const QString backupSaid = backup.isEmpty() ? QStringLiteral("No backup was taken before the run.")
                                                : QStringLiteral("Backup taken before the run: %1").arg(backup);
    if (ok())
        return (partsRun == 1 ? QStringLiteral("The migration ran on the target database and is in the undo list as one "
                                               "change.")
                              : QStringLiteral("The migration ran on the target database and is in the undo list as %1 "
                                               "changes, one per part.")
                                    .arg(partsRun))
            + QStringLiteral(" Compare again to see where the target stands.\n") + backupSaid;
    QString text = stopped ? QStringLiteral("The migration was cancelled before part %1 of %2.").arg(partsRun + 1).arg(parts)
                           : QStringLiteral("Part %1 of %2 of the migration failed:\r\n%3")
                                 .arg(failedPart + 1)
                                 .arg(parts)
                                 .arg(failure);
    if (!failedStatement.isEmpty())
        text += QStringLiteral("\r\n\r\nThe statement:\r\n%1").arg(failedStatement);
    text += QStringLiteral("\r\n\r\n");
    if (partsRun == 0 && !committedUnrecorded)
        text += QStringLiteral("Nothing of the migration stayed: the target database is unchanged.");
    else if (partsRun > 0)
        text += QStringLiteral("Part(s) 1 to %1 ran, were committed and are in the undo list.").arg(partsRun);
    if (committedUnrecorded)
        text += QStringLiteral(" Part %1 stays in the target database but is not in the undo list.").arg(failedPart + 1);
    return text + QStringLiteral("\r\n") + backupSaid;
}

ddl::TrialResult TryOnTargetCopy(const ddl::Schema& older, const ddl::Schema& newer, const ddl::MigrationPlan& plan,
                                 const std::function<bool(const QString&)>& progress,
                                 const std::function<void(ddl::TrialStep)>& passed)
{
    ddl::TrialOptions options;
    options.side = TargetSideOptions();
    options.side.progress = progress;
    options.copy = ddl::TrialCopy::Metadata;
    options.charset = QString::fromLatin1(IbMasterDM->ScriptConnection->characterSet());
    options.passed = passed;
    return ddl::RunTrial(TargetSideName(), older, newer, plan, options);
}

qsizetype TargetDrift(const ddl::Schema& older, QString& error)
{
    const ddl::SideResult now = ddl::LoadSide(TargetSideName(), TargetSideOptions());
    if (!now.ok) {
        error = now.error;
        return -1;
    }
    return ddl::CompareSchemas(older, now.schema).size();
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

bool RestoreTargetBeforeRun(const MigrationRunResult& run, const QString& backup, QString& reopenError)
{
    // gbak cannot replace a database this program still has attachments to.
    for (fb::Connection* c : {IbMasterDM->ScriptConnection, IbMasterDM->DefaultDatabase}) {
        try {
            if (c->connected())
                c->disconnect();
        } catch (const std::exception&) {
        }
    }
    const bool restored = Windows().Restore(TargetSideName(), backup);
    // What the parts recorded is no longer in the target.
    if (restored)
        ForgetMigrationParts(run);
    try {
        if (!IbMasterDM->DefaultDatabase->connected())
            IbMasterDM->DefaultDatabase->connect();
        IbMasterDM->OpenAllCatalogues();
    } catch (const std::exception& e) {
        reopenError = QString::fromUtf8(e.what());
    }
    return restored;
}
