/*
 * Runs a script through the data module's script connection and, when it ran, writes one change
 * protocol row for it, classing the outcome as Failed, NotDescribed, NotRecorded or Recorded. The
 * user hears of a failure only when options.tell is on.
 */
#include "RunAndRecord.h"

#include "WindowCalls.h"
#include "platform/ui/Prompts.h"

QString ProtocolText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

namespace {

QString ScriptErrorText()
{
    const auto& error = IbMasterDM->LastScriptError();
    return error ? error->messages().join(QStringLiteral("\r\n")) : QStringLiteral("unknown error");
}

QString RefusedStatement()
{
    const fb::ScriptExecutor* executor = IbMasterDM->SqlScript;
    const int at = executor->failedStatement();
    // The executor's failed index is checked against its statement list; a negative or
    // out-of-range index gives an empty text.
    return at >= 0 && at < executor->statements().size() ? executor->statements()[at].text : QString();
}

} // namespace

RunAndRecordResult RunAndRecord(const QStringList& statements, const QString& undo, const ChangeDescription& change,
                                const RunAndRecordOptions& options)
{
    RunAndRecordResult result;
    if (IbMasterDM->RunScript(&statements, options.run) != 0) {
        result.error = ScriptErrorText();
        result.failedStatement = RefusedStatement();
        if (options.tell)
            ui::ShowMessage(options.failure + QStringLiteral("\r\n\r\n") + result.error);
        return result;
    }
    // Announced once the script ran, before recording, as the schema changed whether or not the
    // row gets written.
    Windows().SchemaChanged();
    ChangeDescription described = change;
    result.undo = undo;
    if (options.afterRun) {
        // afterRun edits a copy of the description and result.undo in place; any nonempty text
        // stops before recording.
        const QString why = options.afterRun(described, result.undo);
        if (!why.isEmpty()) {
            result.outcome = RunOutcome::NotDescribed;
            result.error = why;
            if (options.tell)
                ui::ShowMessage(why);
            return result;
        }
    }
    result.statementText = described.statementText.value_or(ProtocolText(statements));
    try {
        IbMasterDM->RecordChange(described.action, described.object, described.detail, described.before,
                                 result.statementText, result.undo);
        result.recordedAt = IbMasterDM->ModellChangen->FieldByName(QStringLiteral("AENDERUNG"))->AsVariant().toDateTime();
        result.outcome = RunOutcome::Recorded;
    } catch (const std::exception& e) {
        // The script already ran and committed, so a refused row is NotRecorded, not Failed.
        result.outcome = RunOutcome::NotRecorded;
        result.error = QString::fromUtf8(e.what());
        if (options.tell)
            ui::ShowMessage(QStringLiteral("The change was made but not recorded in the change protocol, so the undo "
                                           "list cannot reverse it.\r\n\r\n%1\r\n\r\nStatement run:\r\n%2")
                                .arg(result.error, result.statementText));
    }
    return result;
}
