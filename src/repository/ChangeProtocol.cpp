#include "ChangeProtocol.h"

#include "DMIbMaster.h"
#include "WindowCalls.h"
#include "platform/fb/SqlNames.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/ScriptSplitter.h"
#include "platform/ui/Prompts.h"
#include "platform/data/FieldAccess.h"
#include "schema/CatalogueSchema.h"

#include <QRegularExpression>

namespace {

const QString kAenderung = QStringLiteral("AENDERUNG");

QDateTime Time(data::TDataSet* ds) { return ds->FieldByName(kAenderung)->AsVariant().toDateTime(); }

// Names the current protocol row for a message.
QString DescribeRow(data::TDataSet* ds)
{
    const QString field = data::Str(ds, QStringLiteral("FIELDREL"));
    return QStringLiteral("\"%1\" on %2%3 (recorded %4)")
        .arg(ActionName(data::Int(ds, "AKTION")), data::Str(ds, QStringLiteral("TABELLE_REL")),
             field.isEmpty() ? QString() : QStringLiteral(", ") + field,
             Time(ds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
}

// True when nothing of the text is left open: a word after it stands as a statement
// of its own instead of joining the last one.
bool EndsTerminated(const QString& text)
{
    const QString probe = QStringLiteral("PROBE");
    const QList<fb::ScriptStatement> statements = fb::SplitScript(text + QLatin1Char('\n') + probe);
    return !statements.isEmpty() && statements.last().text == probe;
}

// The names of the form INTEG_n the text's statements use, in the order they appear.
QStringList MadeUpConstraintNames(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("(?<![\\w$])INTEG_\\d+(?![\\w$])"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const fb::ScriptStatement& statement : fb::SplitScript(text)) {
        for (auto it = word.globalMatch(statement.text); it.hasNext();) {
            const QString name = it.next().captured().toUpper();
            if (ddl::IsGeneratedConstraintName(name) && !names.contains(name))
                names << name;
        }
    }
    return names;
}

} // namespace

QString ScriptTextOf(const QString& recorded)
{
    QString text = recorded;
    if (!EndsTerminated(text)) {
        qsizetype end = text.size();
        while (end > 0 && text[end - 1].isSpace())
            --end;
        const QString body = text.left(end);
        const QString tail = text.mid(end);
        // Right after the statement, or on a line of its own after a closing line comment.
        for (const QString& terminator : {QStringLiteral(";"), QStringLiteral("\n;")}) {
            if (EndsTerminated(body + terminator)) {
                text = body + terminator + tail;
                break;
            }
        }
    }
    const QStringList names = MadeUpConstraintNames(recorded);
    if (!names.isEmpty()) {
        const QString warning = names.size() == 1
            ? QStringLiteral("/* Warning: %1 is a name Firebird made up for a constraint; in another copy of the "
                             "database it may belong to another constraint. */")
            : QStringLiteral("/* Warning: %1 are names Firebird made up for constraints; in another copy of the "
                             "database they may belong to other constraints. */");
        text = warning.arg(names.join(QStringLiteral(", "))) + QStringLiteral("\r\n") + text;
    }
    return text;
}

namespace {
const QString kHazardHeader = QStringLiteral("/* Undo loses data:");
}

QString WithUndoHazards(const QStringList& hazards, const QString& oldSql)
{
    if (hazards.isEmpty())
        return oldSql;
    QString text = kHazardHeader + QStringLiteral("\r\n");
    for (QString h : hazards)
        // A hazard's own "*/" would end the comment early.
        text += QStringLiteral("- ") + h.replace(QStringLiteral("*/"), QStringLiteral("* /")) + QStringLiteral("\r\n");
    return text + QStringLiteral("*/\r\n") + oldSql;
}

QStringList UndoHazardsOf(const QString& oldSql)
{
    QStringList hazards;
    if (!oldSql.startsWith(kHazardHeader))
        return hazards;
    const QStringList lines = oldSql.mid(kHazardHeader.size()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line == QLatin1String("*/"))
            break;
        if (line.startsWith(QLatin1String("- ")))
            hazards << line.mid(2);
    }
    return hazards;
}

QDateTime NextChangeTime(const QDateTime& now, const QDateTime& lastRecorded)
{
    QDateTime at = now;
    if (lastRecorded.isValid() && at <= lastRecorded)
        at = lastRecorded.addMSecs(1);
    return at;
}

void ChangeProtocol::Record(ActionCode action, const QString& table, const QString& field, const QString& oldSql,
                            const QString& newSql, const QString& undoStatement)
{
    // The model's last recorded change, over all its versions: the new row must sort after it.
    QDateTime last;
    {
        fb::Statement st(m_master.IBModellConnection, m_master.IbModellTransaction);
        st.prepare(QStringLiteral("select max(aenderung) from modellchange where modellid = :modellid"));
        st.setParam(QStringLiteral("modellid"), m_master.tibModell->FieldByName(QStringLiteral("MODELLID"))->AsVariant());
        st.execute();
        if (st.fetch())
            last = st.value(0).toDateTime();
    }
    data::TSqlQuery* q = m_master.ModellChangen;
    q->Insert();
    try {
        q->FieldByName(QStringLiteral("AKTION"))->setAsInteger(static_cast<int>(action));
        q->FieldByName(kAenderung)->setAsVariant(NextChangeTime(QDateTime::currentDateTime(), last));
        q->FieldByName(QStringLiteral("TABELLE_REL"))->setAsString(table);
        q->FieldByName(QStringLiteral("FIELDREL"))->setAsString(field);
        q->FieldByName(QStringLiteral("OLDSQL"))->setAsString(oldSql);
        q->FieldByName(QStringLiteral("NEWSQL"))->setAsString(newSql);
        q->FieldByName(QStringLiteral("UNDOSTATEMENT"))->setAsString(undoStatement);
        q->FieldByName(QStringLiteral("USRNAME"))->setAsString(CurrentUser);
        q->Post();
    } catch (...) {
        // A protocol left half inserted would take the next post with it.
        if (q->State() == data::DataSetState::Insert)
            q->Cancel();
        throw;
    }
}

// Another user of the model may have recorded or undone changes since the list was
// read: it is read again, and nothing newer than what was shown is undone unasked.
ChangeProtocol::Reread ChangeProtocol::readAgain(const QDateTime& chosen)
{
    data::TSqlQuery* q = m_master.ModellChangen;
    QDateTime newestShown;
    const int timeField = q->FieldByName(kAenderung)->Index();
    for (int row = 0; row < q->RecordCount(); ++row)
        newestShown = std::max(newestShown, q->rowValue(row, timeField).toDateTime());
    const QString at = q->GetPosition();
    q->Refresh();
    int newer = 0;
    for (int row = 0; row < q->RecordCount(); ++row)
        if (q->rowValue(row, timeField).toDateTime() > newestShown)
            ++newer;
    if (!q->SetPosition(at) || q->IsEmpty() || Time(q) != chosen) {
        ui::ShowMessage(QStringLiteral("The change chosen is no longer in the undo list: it was undone or cleared "
                                       "meanwhile.\r\nNothing was undone."));
        return Reread::Lost;
    }
    if (newer > 0
        && !ui::Confirm(QStringLiteral("%1 change(s) newer than those shown were recorded on this model meanwhile; "
                                       "they are in the list now.\r\nUndo all the same ?")
                            .arg(newer)))
        return Reread::Declined;
    return Reread::GoOn;
}

// A migration is many statements, committed part by part, and its undo may lose what
// the migration added: the user says yes to it first.
bool ChangeProtocol::confirmMigrations(int option, const QDateTime& chosen)
{
    data::TSqlQuery* q = m_master.ModellChangen;
    QStringList migrations;
    QStringList hazards;
    const int timeField = q->FieldByName(kAenderung)->Index();
    const int actionField = q->FieldByName(QStringLiteral("AKTION"))->Index();
    const int objectField = q->FieldByName(QStringLiteral("TABELLE_REL"))->Index();
    const int oldField = q->FieldByName(QStringLiteral("OLDSQL"))->Index();
    for (int row = 0; row < q->RecordCount(); ++row) {
        const QDateTime at = q->rowValue(row, timeField).toDateTime();
        const bool taken = option == UndoCurrent ? row == q->RecNo() : at >= chosen;
        if (!taken || q->rowValue(row, actionField).toInt() != static_cast<int>(ActionCode::ApplyMigration))
            continue;
        migrations << QStringLiteral("- ") + q->rowValue(row, objectField).toString();
        hazards << UndoHazardsOf(q->rowValue(row, oldField).toString());
    }
    if (migrations.isEmpty())
        return true;
    QString question = QStringLiteral("Take back the migration ?\r\n%1").arg(migrations.join(QStringLiteral("\r\n")));
    question += hazards.isEmpty()
        ? QStringLiteral("\r\n\r\nTaking it back loses no data.")
        : QStringLiteral("\r\n\r\nTaking it back loses data:\r\n- ") + hazards.join(QStringLiteral("\r\n- "));
    return ui::Confirm(question);
}

// Runs the current row's undo statement and, when it ran, removes the row.
bool ChangeProtocol::undoRow(QString& report)
{
    data::TSqlQuery* q = m_master.ModellChangen;
    const QString what = DescribeRow(q);
    const QString undo = data::Str(q, QStringLiteral("UNDOSTATEMENT"));
    if (undo.trimmed().isEmpty()) {
        report = QStringLiteral("The change %1 has no undo statement: it cannot be undone.").arg(what);
        return false;
    }
    const QStringList script{undo};
    if (m_master.RunScript(&script, {.closeTarget = true}) != 0) {
        const auto& error = m_master.LastScriptError();
        const QString why = error ? error->messages().join(QStringLiteral("\r\n")) : QStringLiteral("unknown error");
        report = QStringLiteral("The undo of %1 failed:\r\n%2").arg(what, why);
        return false;
    }
    try {
        q->Delete();
    } catch (const std::exception& e) {
        report = QStringLiteral("The undo of %1 ran, but its row could not be removed from the undo list:\r\n%2")
                     .arg(what, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// The undo statements run, with the target closed: 0, or -1 with the report.
int ChangeProtocol::takeBack(int option, const QDateTime& chosen, QString& report)
{
    data::TSqlQuery* q = m_master.ModellChangen;
    try {
        if (option == UndoCurrent) {
            if (undoRow(report))
                return 0;
            report += QStringLiteral("\r\nThe change stays in the list.");
            return -1;
        }
        // Newest first, down to the chosen row; the first failure stops the walk, so
        // nothing older is reversed past a change that is still in place.
        q->Last();
        for (;;) {
            const bool chosenRow = Time(q) == chosen;
            if (!undoRow(report)) {
                report += QStringLiteral("\r\nThat change and every older one stay in the list.");
                return -1;
            }
            if (chosenRow || q->IsEmpty())
                return 0;
            q->Last();
        }
    } catch (const std::exception& e) {
        report = QStringLiteral("Undo stopped: %1").arg(QString::fromUtf8(e.what()));
        return -1;
    }
}

int ChangeProtocol::Undo(int option, bool askForMigrations)
{
    if (option != UndoUpToCurrent && option != UndoCurrent)
        return 0;
    data::TSqlQuery* q = m_master.ModellChangen;
    if (!q->Active() || q->IsEmpty())
        return 0;
    // Restored after the catalogues are open again, at the end.
    CataloguePositionsKept positions;
    const QDateTime chosen = Time(q);
    switch (readAgain(chosen)) {
    case Reread::Lost:
        return -1;
    case Reread::Declined:
        return 0;
    case Reread::GoOn:
        break;
    }
    if (askForMigrations && !confirmMigrations(option, chosen))
        return 0;

    m_master.DefaultDatabase->disconnect();
    QString report;
    const int result = takeBack(option, chosen, report);
    // The list stands on the row that failed, if one did.
    const QString at = q->Active() && !q->IsEmpty() ? q->GetPosition() : QString();
    q->Refresh();
    if (!at.isEmpty())
        q->SetPosition(at);
    m_master.DefaultDatabase->connect();
    m_master.OpenAllCatalogues();
    Windows().SchemaChanged();
    if (result != 0)
        ui::ShowMessage(report);
    return result;
}

namespace {

// Collects one text column of the protocol, oldest first or newest first.
QStringList CollectTexts(data::TDataSet* q, const QString& field, bool newestFirst)
{
    QStringList texts;
    if (!q->Active())
        return texts;
    data::ControlsDisabled quiet(q);
    auto take = [&] {
        const QString text = data::Str(q, field);
        if (!text.isEmpty())
            texts << text;
    };
    if (newestFirst)
        for (q->Last(); !q->Bof(); q->Prior())
            take();
    else
        for (q->First(); !q->Eof(); q->Next())
            take();
    return texts;
}

} // namespace

// Hands the collected texts to the review step with the target closed, as the
// syntax check there runs on the script connection alone.
void ChangeProtocol::generateScript(const QString& field, bool newestFirst)
{
    data::TSqlQuery* q = m_master.ModellChangen;
    // Restored after the catalogues are open again, at the end.
    CataloguePositionsKept positions;
    m_master.DefaultDatabase->disconnect();
    const QString at = q->Active() && !q->IsEmpty() ? q->GetPosition() : QString();
    QStringList script;
    for (const QString& text : CollectTexts(q, field, newestFirst))
        script << ScriptTextOf(text);
    if (!script.isEmpty())
        script.prepend(fb::IsqlCharsetComment());
    Windows().ReviewScript(&script);
    q->Refresh();
    if (!at.isEmpty())
        q->SetPosition(at);
    m_master.DefaultDatabase->connect();
    m_master.OpenAllCatalogues();
}

void ChangeProtocol::GenerateUpdateScript() { generateScript(QStringLiteral("NEWSQL"), false); }

// Newest first, so that the script reverses the changes in the order they were made.
void ChangeProtocol::GenerateUndoScript() { generateScript(QStringLiteral("UNDOSTATEMENT"), true); }
