/*
 * Implements fields and the dataset behind them. A dataset holds every loaded row plus a filtered
 * list of the rows that are visible, a current index into that list, and an edit buffer used while
 * in Edit or Insert state. Fields own no values: each read goes through the dataset, which picks
 * the filter candidate, then the edit buffer, then the current row. Writes are converted to the
 * field's type and land only in the buffer until Post hands them to the do* hooks. State, scroll
 * and data changes are reported to attached sources unless controls are disabled. Position strings
 * encode the key values of a row so that Refresh can find that row again.
 */
#include "DataSet.h"

#include "DataSource.h"
#include "platform/fb/BoolText.h"
#include "platform/fb/FbNumeric.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QUrl>
#include <algorithm>

namespace data {

namespace {

// Converts a value written to a field into that field's type. An invalid or null input always
// gives a null value. Text input is parsed for numbers, dates and booleans.
QVariant normalize(const FieldDef& def, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (def.type) {
    case FieldType::String: {
        QString s = value.toString();
        // Text longer than a positive size is cut, so with size 5, "abcdefg" is stored as "abcde".
        if (def.size > 0 && s.size() > def.size)
            s.truncate(def.size);
        return s;
    }
    case FieldType::Memo:
        return value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()) : value.toString();
    case FieldType::Blob:
        return value.typeId() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
    case FieldType::Integer:
    case FieldType::LargeInt: {
        // Text is trimmed first. " 42 " gives 42, blank text gives null, and "4x" throws.
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            bool ok = false;
            const qlonglong v = s.toLongLong(&ok);
            if (!ok)
                throw DataSetError(QStringLiteral("'%1' is not a valid integer value").arg(s));
            return def.type == FieldType::Integer ? QVariant(static_cast<int>(v)) : QVariant(v);
        }
        // A Numeric value goes through double and the cast drops the fraction toward zero, so 2.7
        // becomes 2.
        if (value.typeId() == qMetaTypeId<fb::Numeric>())
            return def.type == FieldType::Integer ? QVariant(static_cast<int>(value.value<fb::Numeric>().toDouble()))
                                                  : QVariant(static_cast<qlonglong>(value.value<fb::Numeric>().toDouble()));
        return def.type == FieldType::Integer ? QVariant(value.toInt()) : QVariant(value.toLongLong());
    }
    case FieldType::Float:
        if (value.typeId() == qMetaTypeId<fb::Numeric>())
            return value.value<fb::Numeric>().toDouble();
        // Blank text gives null rather than 0.
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return QVariant();
        return value.toDouble();
    case FieldType::Numeric:
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return QVariant();
        // Values of any type other than blank text are kept as given.
        return value;
    case FieldType::Boolean:
        if (value.typeId() == QMetaType::QString)
            return fb::TextIsTrue(value.toString());
        return value.toBool();
    case FieldType::Date:
        if (value.typeId() == QMetaType::QString)
            return QDate::fromString(value.toString().trimmed(), Qt::ISODate);
        return value.toDate();
    case FieldType::Time:
        if (value.typeId() == QMetaType::QString)
            return QTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
        return value.toTime();
    case FieldType::DateTime:
        if (value.typeId() == QMetaType::QString)
            return QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().startOfDay();
        return value.toDateTime();
    }
    return value;
}

} // namespace

// Produces the canonical text used by AsString, Locate and position strings. Because Locate
// compares these texts, the int 5 matches the string "5". A null value gives an empty string.
QString VariantText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == qMetaTypeId<fb::Numeric>())
        return v.value<fb::Numeric>().toString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QTime)
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

QString FieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::String: return QStringLiteral("String");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::LargeInt: return QStringLiteral("LargeInt");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::Numeric: return QStringLiteral("Numeric");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Time: return QStringLiteral("Time");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::Memo: return QStringLiteral("Memo");
    case FieldType::Blob: return QStringLiteral("Blob");
    }
    return {};
}

// ------------------------------------------------------------------ TField

TField::TField(TDataSet* dataSet, int index, FieldDef def) : m_dataSet(dataSet), m_index(index), m_def(std::move(def))
{
    DisplayLabel = m_def.name;
}

// The check goes through AsVariant, so while editing it tests the buffer and not the stored row.
bool TField::IsNull() const
{
    const QVariant v = AsVariant();
    return !v.isValid() || v.isNull();
}

// Reading through the dataset means the result follows its state: the filter candidate while
// filtering, the buffer while editing, and the current row otherwise.
QVariant TField::AsVariant() const { return m_dataSet->fieldValue(m_index); }

QString TField::AsString() const { return VariantText(AsVariant()); }

// The result goes through the 64-bit conversion, so Numeric values and text follow the same rules
// as AsLargeInt.
int TField::AsInteger() const { return static_cast<int>(AsLargeInt()); }

// A null value reads as 0. Text is parsed like a written Integer, so blank text gives 0 and text
// that is not a number throws.
qlonglong TField::AsLargeInt() const
{
    const QVariant v = AsVariant();
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == qMetaTypeId<fb::Numeric>())
        return static_cast<qlonglong>(v.value<fb::Numeric>().toDouble());
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return 0;
        bool ok = false;
        const qlonglong r = s.toLongLong(&ok);
        if (!ok)
            throw DataSetError(QStringLiteral("'%1' is not a valid integer value").arg(s));
        return r;
    }
    return v.toLongLong();
}

double TField::AsFloat() const
{
    const QVariant v = AsVariant();
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == qMetaTypeId<fb::Numeric>())
        return v.value<fb::Numeric>().toDouble();
    return v.toDouble();
}

bool TField::AsBoolean() const
{
    const QVariant v = AsVariant();
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString)
        return normalize(FieldDef{m_def.name, FieldType::Boolean, 0, false}, v).toBool();
    return v.toBool();
}

void TField::setAsVariant(const QVariant& value) { m_dataSet->setFieldValue(m_index, value); }

void TField::setAsString(const QString& value)
{
    // An empty text clears a field that is not text.
    if (value.isEmpty() && m_def.type != FieldType::String && m_def.type != FieldType::Memo)
        setAsVariant(QVariant());
    else
        setAsVariant(value);
}

// ------------------------------------------------------------------ TDataSet

TDataSet::TDataSet(const QString& name) : Name(name) {}

// The loop runs over a copy so that a source detaching during its callback does not upset it.
TDataSet::~TDataSet()
{
    for (TDataSource* s : std::vector<TDataSource*>(m_sources))
        s->dataSetDestroyed();
}

void TDataSet::attachSource(TDataSource* source)
{
    // Attaching the same source twice has no effect.
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void TDataSet::detachSource(TDataSource* source)
{
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

void TDataSet::fire(const Event& event)
{
    // An event that is not set is skipped.
    if (event)
        event(*this);
}

void TDataSet::notifySources(void (TDataSource::*signal)())
{
    // While controls are disabled nothing is passed on; EnableControls reports the lot.
    if (m_disableCount > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    for (TDataSource* s : std::vector<TDataSource*>(m_sources))
        (s->*signal)();
}

void TDataSet::notifyDataSetChanged() { notifySources(&TDataSource::dataSetChanged); }

void TDataSet::notifyScrolled() { notifySources(&TDataSource::scrolled); }

void TDataSet::notifyStateChanged() { notifySources(&TDataSource::stateChanged); }

// Field changes made while controls are disabled are not replayed one by one. They are folded into
// the single dataSetChanged that EnableControls sends.
void TDataSet::notifyFieldChanged(int field)
{
    if (m_disableCount > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    for (TDataSource* s : std::vector<TDataSource*>(m_sources))
        s->fieldChanged(field);
}

void TDataSet::DisableControls() { ++m_disableCount; }

// Calls nest: two DisableControls need two EnableControls before anything is reported. An extra
// call at zero is ignored.
void TDataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_changedWhileDisabled) {
        m_changedWhileDisabled = false;
        notifyDataSetChanged();
    }
}

void TDataSet::setState(DataSetState state)
{
    // Setting the same state again sends no notification.
    if (m_state == state)
        return;
    m_state = state;
    notifyStateChanged();
}

void TDataSet::checkActive() const
{
    if (!Active())
        throw DataSetError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(Name));
}

// The field objects are rebuilt only when the names (compared case-insensitively) or the types
// differ in position. A rebuild leaves any TField pointer held elsewhere dangling.
void TDataSet::buildFields(std::vector<FieldDef>& defs)
{
    bool same = defs.size() == m_fields.size();
    for (size_t i = 0; same && i < defs.size(); ++i)
        same = m_fields[i]->FieldName().compare(defs[i].name, Qt::CaseInsensitive) == 0
            && m_fields[i]->DataType() == defs[i].type;
    if (same)
        return; // keep the field objects callers may hold
    m_fields.clear();
    for (size_t i = 0; i < defs.size(); ++i)
        m_fields.push_back(std::make_unique<TField>(this, static_cast<int>(i), defs[i]));
}

void TDataSet::Open()
{
    if (Active())
        return;
    fire(BeforeOpen);
    std::vector<FieldDef> defs;
    std::vector<std::shared_ptr<Record>> rows;
    // doOpen supplies both the field definitions and the rows. Fields are built before the rows
    // become visible.
    doOpen(defs, rows);
    buildFields(defs);
    m_rows = std::move(rows);
    ++m_generation;
    // The state is set directly, not through setState, so stateChanged goes out once, after the
    // visible rows have been built.
    m_state = DataSetState::Browse;
    m_modified = false;
    rebuildVisible(false);
    notifyStateChanged();
    notifyDataSetChanged();
    fire(AfterOpen);
    // AfterScroll fires only when there is a row to stand on.
    if (!IsEmpty())
        fire(AfterScroll);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    fire(BeforeClose);
    m_buffer.clear();
    m_insertAt = -1;
    m_modified = false;
    // doClose runs while the rows are still loaded.
    doClose();
    m_rows.clear();
    m_visible.clear();
    m_current = -1;
    m_eof = m_bof = true;
    ++m_generation;
    m_state = DataSetState::Inactive;
    notifyStateChanged();
    notifyDataSetChanged();
    fire(AfterClose);
}

void TDataSet::replaceRows(std::vector<std::shared_ptr<Record>> rows)
{
    // A pending edit belongs to rows that are going away.
    m_buffer.clear();
    m_insertAt = -1;
    m_modified = false;
    // A discarded edit still moves the state back to Browse, so sources see it leave Edit or
    // Insert.
    if (m_state != DataSetState::Browse)
        setState(DataSetState::Browse);
    m_rows = std::move(rows);
    ++m_generation;
    // The position goes back to the first visible row, with scroll events.
    rebuildVisible(true);
}

// Fetches the rows again without BeforeOpen or AfterOpen. A closed dataset is left untouched.
void TDataSet::reload()
{
    if (!Active())
        return;
    std::vector<FieldDef> defs;
    std::vector<std::shared_ptr<Record>> rows;
    doOpen(defs, rows);
    buildFields(defs);
    replaceRows(std::move(rows));
}

void TDataSet::clearRows()
{
    if (Active())
        replaceRows({});
}

void TDataSet::Refresh()
{
    checkActive();
    CheckBrowseMode();
    fire(BeforeRefresh);
    // The key text is taken before reloading, because the reload moves the position to the first
    // row. If SetPosition finds no match, the dataset stays on that first row.
    const QString position = GetPosition();
    DisableControls();
    try {
        reload();
        SetPosition(position);
    } catch (...) {
        // Controls are enabled again before rethrowing, so a failed reload does not leave them
        // disabled.
        EnableControls();
        throw;
    }
    EnableControls();
    // Sources are notified even when nothing changed while they were disabled.
    notifyDataSetChanged();
    fire(AfterRefresh);
}

bool TDataSet::passesFilter(const std::shared_ptr<Record>& record)
{
    // The subclass check applies even when filtering is off. OnFilterRecord is asked only when
    // Filtered is set.
    if (!acceptRecord(*record))
        return false;
    if (!m_filtered || !OnFilterRecord)
        return true;
    bool accept = true;
    m_filtering = true;
    // While the event runs, field reads return this candidate row, not the current one.
    m_filterCandidate = record;
    try {
        OnFilterRecord(*this, accept);
    } catch (...) {
        m_filtering = false;
        m_filterCandidate.reset();
        throw;
    }
    m_filtering = false;
    m_filterCandidate.reset();
    return accept;
}

void TDataSet::rebuildVisible(bool scrollEvents)
{
    if (scrollEvents)
        fire(BeforeScroll);
    m_visible.clear();
    m_visible.reserve(m_rows.size());
    for (const auto& r : m_rows)
        if (passesFilter(r))
            m_visible.push_back(r);
    // Every rebuild goes back to the first row. BOF is set, and EOF is set only when no row
    // passes.
    m_current = m_visible.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_visible.empty();
    notifyDataSetChanged();
    notifyScrolled();
    if (scrollEvents)
        fire(AfterScroll);
}

void TDataSet::setFiltered(bool on)
{
    const bool wasOn = m_filtered;
    m_filtered = on;
    // Turning the filter off when it was already off does nothing. Turning it on again re-applies
    // it. On a closed dataset only the flag is stored.
    if (!Active() || (!on && !wasOn))
        return;
    CheckBrowseMode();
    rebuildVisible(true);
}

void TDataSet::Refilter()
{
    if (!Active())
        return;
    CheckBrowseMode();
    rebuildVisible(true);
}

TDataSet::Record* TDataSet::currentRecord() const
{
    // The current row is null at -1 and whenever the index lies past the visible rows.
    if (m_current < 0 || m_current >= static_cast<int>(m_visible.size()))
        return nullptr;
    return m_visible[static_cast<size_t>(m_current)].get();
}

TField* TDataSet::FindField(const QString& name) const
{
    for (const auto& f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    // "TABLE.COLUMN" names a column of a joined query by its own name.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the part after the last dot is tried, so "A.B.C" looks up "C". A leading dot is not
    // stripped.
    if (dot > 0)
        return FindField(name.mid(dot + 1));
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f)
        throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(Name, name));
    return f;
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (const auto& f : m_fields)
        names << f->FieldName();
    return names;
}

QVariant TDataSet::fieldValue(int index) const
{
    const size_t i = static_cast<size_t>(index);
    // The order is: the filter candidate, then the edit buffer, then the current row. An index
    // outside the row gives null.
    if (m_filtering && m_filterCandidate)
        return const_cast<TDataSet*>(this)->resolveValue(*m_filterCandidate, index);
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        if (i < m_buffer.size())
            return const_cast<TDataSet*>(this)->resolveValue(const_cast<Record&>(m_buffer), index);
        return QVariant();
    }
    Record* r = currentRecord();
    if (!r || i >= r->size())
        return QVariant();
    return resolveValue(*r, index);
}

QVariant TDataSet::rowValue(int row, int field) const
{
    // While inserting, the pending row appears at m_insertAt and later rows shift down by one.
    // With m_insertAt 3, row 3 reads the buffer and row 5 reads visible row 4.
    if (m_state == DataSetState::Insert && row == m_insertAt)
        return fieldValue(field);
    int r = row;
    if (m_state == DataSetState::Insert && row > m_insertAt)
        --r;
    // The row being edited shows its buffer, not its stored values.
    if (r == m_current && m_state == DataSetState::Edit)
        return fieldValue(field);
    if (r < 0 || r >= static_cast<int>(m_visible.size()))
        return QVariant();
    return resolveValue(*m_visible[static_cast<size_t>(r)], field);
}

void TDataSet::setFieldValue(int index, const QVariant& value)
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw DataSetError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(Name));
    TField* f = Fields(index);
    if (f->ReadOnly())
        throw DataSetError(QStringLiteral("Field '%1' cannot be modified").arg(f->FieldName()));
    // The buffer is assumed to hold one slot per field, as Insert and Edit set it up. m_modified
    // makes a later CheckBrowseMode post the edit instead of cancelling it.
    m_buffer[static_cast<size_t>(index)] = normalize(f->def(), value);
    m_modified = true;
    notifyFieldChanged(index);
}

void TDataSet::moveTo(int index, bool events)
{
    // Moving to the current index fires no scroll events. Callers set BOF and EOF themselves after
    // the move.
    if (index == m_current)
        return;
    if (events)
        fire(BeforeScroll);
    m_current = index;
    notifyScrolled();
    if (events)
        fire(AfterScroll);
}

void TDataSet::First()
{
    checkActive();
    // Every navigation call first posts a modified edit, which may throw on a required field, or
    // cancels an unmodified one.
    CheckBrowseMode();
    moveTo(m_visible.empty() ? -1 : 0, true);
    m_bof = true;
    m_eof = m_visible.empty();
}

void TDataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    moveTo(static_cast<int>(m_visible.size()) - 1, true);
    m_eof = true;
    m_bof = m_visible.empty();
}

void TDataSet::Next()
{
    checkActive();
    CheckBrowseMode();
    // On the last row the position does not move; only EOF is set.
    if (m_current + 1 < static_cast<int>(m_visible.size())) {
        moveTo(m_current + 1, true);
        m_bof = false;
        m_eof = false;
    } else {
        m_eof = true;
    }
}

void TDataSet::Prior()
{
    checkActive();
    CheckBrowseMode();
    if (m_current > 0) {
        moveTo(m_current - 1, true);
        m_bof = false;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void TDataSet::MoveBy(int distance)
{
    // Stepping one row at a time fires scroll events for each step. With ten rows and the current
    // index at 8, MoveBy(5) ends on row 9 with EOF set.
    for (; distance > 0 && !m_eof; --distance)
        Next();
    for (; distance < 0 && !m_bof; ++distance)
        Prior();
}

void TDataSet::setRecNo(int index)
{
    checkActive();
    CheckBrowseMode();
    // An index out of range is ignored without an error.
    if (index < 0 || index >= static_cast<int>(m_visible.size()))
        return;
    moveTo(index, true);
    m_bof = index == 0;
    m_eof = false;
}

void TDataSet::CheckBrowseMode()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::Insert()
{
    checkActive();
    CheckBrowseMode();
    if (!CanModify())
        throw DataSetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name));
    fire(BeforeInsert);
    fire(BeforeScroll);
    // The buffer starts with one null slot per field, which initRecord and OnNewRecord may fill.
    m_buffer.assign(m_fields.size(), QVariant());
    // Rows keep the order in which they were added: a new row goes to the end.
    m_insertAt = static_cast<int>(m_visible.size());
    // The state is set directly so that a failure in the hooks below can restore Browse without
    // sending stateChanged.
    m_state = DataSetState::Insert;
    try {
        initRecord(m_buffer);
        fire(OnNewRecord);
    } catch (...) {
        m_buffer.clear();
        m_insertAt = -1;
        m_state = DataSetState::Browse;
        throw;
    }
    // m_modified is cleared after the hooks run, so defaults alone do not count as a change. A
    // later CheckBrowseMode cancels such an insert.
    m_modified = false;
    notifyStateChanged();
    notifyDataSetChanged();
    notifyScrolled();
    fire(AfterInsert);
    fire(AfterScroll);
}

void TDataSet::Append() { Insert(); }

void TDataSet::Edit()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    checkActive();
    // Editing an empty dataset starts an insert instead.
    if (m_visible.empty()) {
        Insert();
        return;
    }
    if (!CanModify())
        throw DataSetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name));
    fire(BeforeEdit);
    // The buffer is a copy of the current row, so the stored row stays unchanged until Post.
    m_buffer = *currentRecord();
    m_modified = false;
    setState(DataSetState::Edit);
    fire(AfterEdit);
}

void TDataSet::Post()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    // Controls holding a change they have not written yet write it now.
    for (TDataSource* s : std::vector<TDataSource*>(m_sources))
        s->updateData();
    fire(BeforePost);
    for (const auto& f : m_fields) {
        // Required fields are checked on the buffer after the BeforePost event and before any
        // hook, so a missing value throws while still in Edit or Insert with the buffer kept.
        const QVariant& v = m_buffer[static_cast<size_t>(f->Index())];
        if (f->Required() && (!v.isValid() || v.isNull()))
            throw DataSetError(QStringLiteral("Field '%1' must have a value").arg(f->FieldName()));
    }
    if (m_state == DataSetState::Insert) {
        // The hook runs before the row is stored, so if it throws the dataset stays in Insert with
        // its buffer intact.
        doInsertRecord(m_buffer);
        auto record = std::make_shared<Record>(std::move(m_buffer));
        m_rows.push_back(record);
        // The row is placed at the insert slot, clamped in case the visible rows shrank, and
        // becomes current.
        const int at = std::clamp(m_insertAt, 0, static_cast<int>(m_visible.size()));
        m_visible.insert(m_visible.begin() + at, record);
        m_current = at;
        m_eof = m_bof = false;
    } else {
        Record* current = currentRecord();
        // The hook sees the old row and the new values before the row is overwritten.
        doUpdateRecord(*current, m_buffer);
        *current = std::move(m_buffer);
    }
    m_buffer.clear();
    m_insertAt = -1;
    m_modified = false;
    setState(DataSetState::Browse);
    notifyDataSetChanged();
    fire(AfterPost);
}

void TDataSet::Cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    fire(BeforeCancel);
    const bool wasInsert = m_state == DataSetState::Insert;
    m_buffer.clear();
    m_insertAt = -1;
    m_modified = false;
    setState(DataSetState::Browse);
    notifyDataSetChanged();
    // Only a cancelled insert removes a row from view, so only then is a scroll reported.
    if (wasInsert)
        notifyScrolled();
    fire(AfterCancel);
    if (wasInsert)
        fire(AfterScroll);
}

void TDataSet::Delete()
{
    checkActive();
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (m_visible.empty())
        throw DataSetError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(Name));
    CheckBrowseMode();
    if (!CanModify())
        throw DataSetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name));
    fire(BeforeDelete);
    fire(BeforeScroll);
    // The event may have moved us or removed rows; delete the row that is current now.
    if (m_visible.empty())
        return;
    // The row that follows slides into the same index; removing the last row moves the position
    // back one. With three rows, deleting index 2 leaves the position on 1. Deleting the only row
    // leaves -1, with BOF and EOF both set.
    const std::shared_ptr<Record> victim = m_visible[static_cast<size_t>(m_current)];
    doDeleteRecord(*victim);
    // The row is removed from the full list as well, so a later filter rebuild does not bring it
    // back.
    m_rows.erase(std::remove(m_rows.begin(), m_rows.end(), victim), m_rows.end());
    m_visible.erase(m_visible.begin() + m_current);
    if (m_current >= static_cast<int>(m_visible.size()))
        m_current = static_cast<int>(m_visible.size()) - 1;
    m_eof = m_visible.empty();
    m_bof = m_current <= 0;
    setState(DataSetState::Browse);
    notifyDataSetChanged();
    notifyScrolled();
    fire(AfterDelete);
    fire(AfterScroll);
}

bool TDataSet::Locate(const QString& fields, const QVariantList& values, LocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    // Field names are separated by ';' and need one value each. An unknown name throws through
    // FieldByName.
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DataSetError(QStringLiteral("Locate: %1 fields but %2 values").arg(names.size()).arg(values.size()));
    std::vector<int> idx;
    for (const QString& n : names)
        idx.push_back(FieldByName(n.trimmed())->Index());
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = 0; row < static_cast<int>(m_visible.size()); ++row) {
        Record& r = *m_visible[static_cast<size_t>(row)];
        bool match = true;
        for (size_t k = 0; match && k < idx.size(); ++k) {
            const QVariant have = resolveValue(r, idx[k]);
            const QVariant& want = values[static_cast<qsizetype>(k)];
            const bool haveNull = !have.isValid() || have.isNull();
            const bool wantNull = !want.isValid() || want.isNull();
            // A null matches only a null; a null on one side never matches a value on the other.
            if (haveNull || wantNull) {
                match = haveNull && wantNull;
                continue;
            }
            const QString a = VariantText(have);
            const QString b = VariantText(want);
            // Values are compared as VariantText. With partialKey, "Sm" matches "Smith".
            match = options.partialKey ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
        }
        // The first match from the top becomes current, with scroll events. When nothing matches,
        // the position stays where it was.
        if (match) {
            moveTo(row, true);
            m_bof = row == 0;
            m_eof = false;
            return true;
        }
    }
    return false;
}

std::vector<int> TDataSet::keyIndexes() const
{
    std::vector<int> idx;
    // Key names that match no field are skipped. If none match, every field that is not a blob is
    // used.
    for (const QString& k : m_keyFields)
        if (TField* f = FindField(k))
            idx.push_back(f->Index());
    if (idx.empty())
        for (const auto& f : m_fields)
            if (!f->isBlob())
                idx.push_back(f->Index());
    return idx;
}

QString TDataSet::GetPosition() const
{
    if (!Active() || !currentRecord())
        return QString();
    QStringList parts;
    // Each key becomes name=value with both parts percent-encoded, and a null becomes the bare
    // name. ID 7 and NAME "A&B" give "ID=7&NAME=A%26B".
    for (int i : keyIndexes()) {
        const QVariant v = fieldValue(i);
        const QByteArray name = QUrl::toPercentEncoding(Fields(i)->FieldName());
        if (!v.isValid() || v.isNull())
            parts << QString::fromLatin1(name);
        else
            parts << QString::fromLatin1(name + '=' + QUrl::toPercentEncoding(VariantText(v)));
    }
    return parts.join(QLatin1Char('&'));
}

bool TDataSet::SetPosition(const QString& position)
{
    if (!Active() || position.isEmpty())
        return false;
    QStringList names;
    QVariantList values;
    for (const QString& part : position.split(QLatin1Char('&'))) {
        const int eq = part.indexOf(QLatin1Char('='));
        const QString name = QUrl::fromPercentEncoding(part.left(eq < 0 ? part.size() : eq).toLatin1());
        // One unknown field name makes the whole string fail without moving the position.
        if (!FindField(name))
            return false;
        names << name;
        // Values come back as text and are matched through VariantText, with Locate's default
        // options.
        values << (eq < 0 ? QVariant() : QVariant(QUrl::fromPercentEncoding(part.mid(eq + 1).toLatin1())));
    }
    return Locate(names.join(QLatin1Char(';')), values);
}

} // namespace data
