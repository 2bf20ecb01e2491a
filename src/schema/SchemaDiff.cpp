/*
 * Runs one compare of two sides as a fixed chain of steps: an optional check that a trial copy can
 * be made, reading OLD then NEW, comparing and planning, checking OLD's rows, and an optional
 * trial on a copy. Each step either passes or ends the run with the result filled so far. Diff
 * holds the options by reference and fills one DiffResult that every step writes into. trouble()
 * is the one place that marks a failure, and it turns any failure that happens during a cancel
 * into Cancelled. proceed() reports each step and tests the cancel flag, and sideOptions() sends
 * the readers' progress through it. DiffSides wraps the run so that an unexpected exception
 * becomes a Compare trouble.
 */
#include "SchemaDiff.h"

#include "platform/fb/FbError.h"

namespace ddl {

// Formats each planned hazard as "object: reason", in the plan's order; the list is empty when the
// plan has no hazards.
QStringList DiffResult::hazardLines() const
{
    QStringList lines;
    for (const Hazard& h : plan.hazards)
        lines << QStringLiteral("%1: %2").arg(h.object, h.reason);
    return lines;
}

QStringList DiffResult::findingLines() const
{
    QStringList lines;
    // Takes the text of every finding in the order the checks returned them; what each text says
    // is up to DataFinding::text.
    for (const DataFinding& f : findings)
        lines << f.text();
    return lines;
}

// One finding with a positive row count is enough to refuse. An empty list, or findings that all
// have zero rows, do not refuse.
bool DiffResult::refusedByData() const
{
    for (const DataFinding& f : findings)
        if (f.rows > 0)
            return true;
    return false;
}

QStringList CheckOlderRows(const QString& older, const SideOptions& side, const MigrationPlan& plan,
                           QList<DataFinding>& findings)
{
    // On success, findings is replaced by the checks' results and no lines are returned. On
    // fb::Error, findings is left as it was and the error's messages come back, or "unknown error"
    // when it has none, so callers only need to test whether the list is empty.
    try {
        findings = RunDataChecks(older, side.user, side.password, plan.dataChecks);
    } catch (const fb::Error& e) {
        return e.messages().isEmpty() ? QStringList{QStringLiteral("unknown error")} : e.messages();
    }
    return {};
}

namespace {

// One compare as it goes: the options, where it stands, and the result so far.
class Diff {
public:
    // The options are held by reference, so they must outlive run(); the progress lambdas made by
    // sideOptions also capture this.
    Diff(const QString& older, const QString& newer, const DiffOptions& options)
        : m_olderName(older), m_newerName(newer), m_options(options)
    {
    }
    DiffResult run();

private:
    // The run counts as watched when anyone listens or can cancel. Only then are the sides read
    // one at a time, so that progress and cancel can act between them.
    bool watched() const { return m_options.progress || m_options.side.progress || m_options.cancel; }
    bool cancelled() const { return m_options.cancel && m_options.cancel->load(); }
    // Says the step and whether to go on.
    bool proceed(DiffStep step, const QString& doing) const;
    SideOptions sideOptions(DiffStep step, const SideOptions& credentials) const;
    bool readSides();
    bool checkRows();
    bool tryOnCopy();
    bool trouble(DiffTrouble trouble, const QString& error, const QString& reason);

    const QString m_olderName;
    const QString m_newerName;
    const DiffOptions& m_options;
    DiffResult m_result;
};

// The flag is tested again after the callback, so a cancel set while the step was being reported
// also stops this step. A false answer makes the caller end the run as Cancelled.
bool Diff::proceed(DiffStep step, const QString& doing) const
{
    if (cancelled())
        return false;
    if (m_options.progress)
        m_options.progress(step, doing);
    return !cancelled();
}

// The readers' progress goes to the compare's, under the step of the side.
SideOptions Diff::sideOptions(DiffStep step, const SideOptions& credentials) const
{
    SideOptions o = credentials;
    // With nobody watching, the credentials' own progress is kept as given.
    if (!watched())
        return o;
    // Reports under this step and tests the cancel flag first, then asks m_options.side.progress,
    // whichever credentials were passed in; either one can stop the reader by returning false.
    o.progress = [this, step](const QString& doing) {
        if (!proceed(step, doing))
            return false;
        return !m_options.side.progress || m_options.side.progress(doing);
    };
    return o;
}

bool Diff::trouble(DiffTrouble trouble, const QString& error, const QString& reason)
{
    // Always returns false, so callers can write return trouble(...). Cancelled wins when the flag
    // is set or when a side's reason equals CancelledText(); error and reason then both become
    // that text. For example, an OLD read that fails with the cancel text ends as Cancelled rather
    // than OlderSide.
    m_result.outcome = DiffOutcome::Trouble;
    // A side that failed because the compare was cancelled: cancelled, not failed.
    m_result.trouble = cancelled() || reason == CancelledText() ? DiffTrouble::Cancelled : trouble;
    m_result.error = m_result.trouble == DiffTrouble::Cancelled ? CancelledText() : error;
    m_result.reason = m_result.trouble == DiffTrouble::Cancelled ? CancelledText() : reason;
    return false;
}

bool Diff::readSides()
{
    const SideOptions& newerCredentials = m_options.newerSide ? *m_options.newerSide : m_options.side;
    SideResult older;
    SideResult newer;
    // Both sides can be loaded together by LoadSides only when nobody watches and NEW has no
    // credentials of its own; otherwise each side is loaded with its own credentials and the
    // wrapped progress.
    if (!watched() && !m_options.newerSide) {
        SidePair sides = LoadSides(m_olderName, m_newerName, m_options.side);
        older = std::move(sides.older);
        newer = std::move(sides.newer);
    } else {
        if (!proceed(DiffStep::ReadOlder, m_olderName))
            return trouble(DiffTrouble::Cancelled, QString(), QString());
        older = LoadSide(m_olderName, sideOptions(DiffStep::ReadOlder, m_options.side));
        // NEW is not read once OLD has failed, so newer stays default-built and the OLD failure is
        // the one reported below.
        if (older.ok && !proceed(DiffStep::ReadNewer, m_newerName))
            return trouble(DiffTrouble::Cancelled, QString(), QString());
        if (older.ok)
            newer = LoadSide(m_newerName, sideOptions(DiffStep::ReadNewer, newerCredentials));
    }
    // error carries the side prefix and reason carries the bare text; OLD is tested first.
    if (!older.ok)
        return trouble(DiffTrouble::OlderSide, QStringLiteral("OLD: %1").arg(older.error), older.error);
    if (!newer.ok)
        return trouble(DiffTrouble::NewerSide, QStringLiteral("NEW: %1").arg(newer.error), newer.error);
    // A cancel that arrives after both sides have loaded still ends the run as Cancelled, before
    // any schema is kept.
    if (cancelled())
        return trouble(DiffTrouble::Cancelled, QString(), QString());
    m_result.older = std::move(older.schema);
    m_result.newer = std::move(newer.schema);
    return true;
}

bool Diff::checkRows()
{
    // Rows are checked only when asked, only when OLD is a database, and only when the plan has
    // checks; a skipped check counts as passing.
    if (!m_options.dataChecks || SideKindOf(m_olderName) != SideKind::Database || m_result.plan.dataChecks.isEmpty())
        return true;
    if (!proceed(DiffStep::CheckRows, QStringLiteral("Checking the rows of OLD")))
        return trouble(DiffTrouble::Cancelled, QString(), QString());
    // The checks use OLD's credentials even when NEW has its own; the error lines are joined into
    // one multi-line reason.
    const QString error = CheckOlderRows(m_olderName, m_options.side, m_result.plan, m_result.findings)
                              .join(QLatin1Char('\n'));
    if (!error.isEmpty())
        return trouble(DiffTrouble::CheckRows,
                       QStringLiteral("OLD: cannot check the rows of %1:\n%2").arg(m_olderName, error), error);
    return true;
}

bool Diff::tryOnCopy()
{
    // The trial options are copied so that their side can carry OLD's credentials and the wrapped
    // progress without changing the caller's options.
    TrialOptions trial = *m_options.trial;
    trial.side = sideOptions(DiffStep::Trial, m_options.side);
    if (!proceed(DiffStep::Trial, TrialStepDoing(TrialStep::CopyBuilt)))
        return trouble(DiffTrouble::Cancelled, QString(), QString());
    // The trial result is kept even when it fails, so the caller can see where the trial broke.
    m_result.trial = RunTrial(m_olderName, m_result.older, m_result.newer, m_result.plan, trial);
    if (!m_result.trial->ok)
        return trouble(DiffTrouble::Trial, m_result.trial->failureText(), m_result.trial->message);
    return true;
}

DiffResult Diff::run()
{
    // Before anything is read: a trial that cannot be made fails at once.
    if (m_options.trial) {
        // This test runs before anything is read, so a copy that cannot be made costs no reading.
        const QString refusal = TrialRefusal(m_olderName, m_options.trial->copy);
        if (!refusal.isEmpty()) {
            trouble(DiffTrouble::TrialRefused, refusal, refusal);
            return std::move(m_result);
        }
    }
    if (!readSides())
        return std::move(m_result);
    if (!proceed(DiffStep::Compare, QStringLiteral("Comparing"))) {
        trouble(DiffTrouble::Cancelled, QString(), QString());
        return std::move(m_result);
    }
    // The object-by-object list is made only on request; the plan is always made.
    if (m_options.differences)
        m_result.differences = CompareSchemas(m_result.older, m_result.newer);
    m_result.plan = PlanMigration(m_result.older, m_result.newer);
    // An empty plan ends the run as Same, with no row checks and no trial.
    if (m_result.plan.empty()) {
        m_result.outcome = DiffOutcome::Same;
        return std::move(m_result);
    }
    if (!checkRows())
        return std::move(m_result);
    // Hazards stop the run unless data loss is allowed, but findings with rows refuse the
    // migration even then. For example, with allowDataLoss set and one check finding 3 rows, the
    // outcome is still Hazards and no trial runs.
    if ((!m_result.plan.hazards.isEmpty() && !m_options.allowDataLoss) || m_result.refusedByData()) {
        m_result.outcome = DiffOutcome::Hazards;
        return std::move(m_result);
    }
    if (m_options.trial && !tryOnCopy())
        return std::move(m_result);
    // Reached only after every step that was asked for has passed.
    m_result.outcome = DiffOutcome::Differences;
    return std::move(m_result);
}

} // namespace

DiffResult DiffSides(const QString& older, const QString& newer, const DiffOptions& options)
{
    try {
        // run() reports expected failures itself. Only an exception that escapes it lands here,
        // and the partial result is dropped: the returned result has the default Trouble outcome
        // and no plan or schemas.
        return Diff(older, newer, options).run();
    } catch (const std::exception& e) {
        // Reading, comparing and planning answer with results; this is the unforeseen.
        DiffResult failed;
        failed.trouble = DiffTrouble::Compare;
        failed.error = failed.reason = QString::fromUtf8(e.what());
        return failed;
    }
}

} // namespace ddl
