/*
 * Implements the in-memory table's opening and its master/detail filtering. doOpen copies the
 * field definitions and records the master's link values and generation. The link's signals call
 * masterChanged, which compares those with the master's current row and rebuilds the visible rows
 * only when something differs. acceptRecord decides which stored rows are shown, and initRecord
 * copies the master's link values into a new row. The destructor clears the link, because the
 * signal lambdas capture this.
 */
#include "MemTable.h"

namespace data {

namespace {
// Null and invalid count as equal to each other and unequal to any value; other values compare by
// their text, so an int 5 and a string "5" match.
bool same(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    return a.toString() == b.toString();
}
} // namespace

TMemTable::TMemTable(const QString& name) : TDataSet(name) {}

TMemTable::~TMemTable() { clearMasterLink(); }

void TMemTable::addField(const QString& name, FieldType type, int size)
{
    m_defs.push_back(FieldDef{name, type, size, false});
}

void TMemTable::doOpen(std::vector<FieldDef>& defs, std::vector<std::shared_ptr<Record>>& rows)
{
    defs = m_defs;
    // Opening starts empty; running an open table again (Refresh) keeps its rows.
    if (Active())
        rows = allRecords();
    else
        rows.clear();
    m_lastMasterValues = masterValues();
    // Zero when there is no master dataset, the same value masterChanged computes in that case, so
    // an unchanged absent master is not taken for a change.
    m_lastMasterGeneration = m_master && m_master->DataSet() ? m_master->DataSet()->Generation() : 0;
}

void TMemTable::setMasterLink(TDataSource* master, const QString& masterFields, const QString& detailFields)
{
    for (const auto& c : m_masterLinks)
        QObject::disconnect(c);
    m_masterLinks.clear();
    m_master = master;
    m_masterFields = masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_detailFields = detailFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (m_master) {
        // The master is the context object, so these connections also end when the master is
        // destroyed.
        m_masterLinks << QObject::connect(m_master, &TDataSource::Scrolled, m_master, [this] { masterChanged(); });
        m_masterLinks << QObject::connect(m_master, &TDataSource::DataSetChanged, m_master, [this] { masterChanged(); });
        m_masterLinks << QObject::connect(m_master, &TDataSource::FieldChanged, m_master, [this](int) { masterChanged(); });
        // There is no context object here; when the master is destroyed the pointer is dropped,
        // and the other methods then treat the table as having no master.
        m_masterLinks << QObject::connect(m_master, &QObject::destroyed, [this] {
            m_master = nullptr;
            m_masterLinks.clear();
        });
    }
    m_lastMasterValues = masterValues();
    // Reset to zero, so a master whose generation is not zero counts as changed at its next
    // signal.
    m_lastMasterGeneration = 0;
    if (Active())
        rebuildVisible(true);
}

QVariantList TMemTable::masterValues() const
{
    QVariantList values;
    TDataSet* master = m_master ? m_master->DataSet() : nullptr;
    for (const QString& name : m_masterFields) {
        TField* f = master && master->Active() ? master->FindField(name) : nullptr;
        values << (f ? f->AsVariant() : QVariant());
    }
    return values;
}

void TMemTable::masterChanged()
{
    if (!Active())
        return;
    const QVariantList values = masterValues();
    TDataSet* master = m_master ? m_master->DataSet() : nullptr;
    const quint64 generation = master ? master->Generation() : 0;
    // Example: the master moves from a row whose link column holds 7 to one holding 8, and the
    // generation is the same; the values differ, so the rows are rebuilt. A signal that leaves
    // both the same returns here.
    bool unchanged = generation == m_lastMasterGeneration && values.size() == m_lastMasterValues.size();
    for (qsizetype i = 0; unchanged && i < values.size(); ++i)
        unchanged = same(values[i], m_lastMasterValues[i]);
    if (unchanged)
        return;
    m_lastMasterValues = values;
    m_lastMasterGeneration = generation;
    CheckBrowseMode();
    rebuildVisible(true);
}

bool TMemTable::acceptRecord(const Record& record) const
{
    TDataSet* master = m_master ? m_master->DataSet() : nullptr;
    if (!master || m_detailFields.isEmpty())
        return true;
    // A closed master has no current row: nothing belongs to it.
    if (!master->Active())
        return false;
    // Pairs are matched by position, and extra names on the longer side are ignored. The detail
    // column is found by name in the definitions, ignoring case.
    for (qsizetype i = 0; i < m_detailFields.size() && i < m_masterFields.size(); ++i) {
        const int index = [&] {
            for (size_t k = 0; k < m_defs.size(); ++k)
                if (m_defs[k].name.compare(m_detailFields[i], Qt::CaseInsensitive) == 0)
                    return static_cast<int>(k);
            return -1;
        }();
        TField* mf = master->FindField(m_masterFields[i]);
        // A detail or master name that cannot be found rejects every row.
        if (index < 0 || !mf)
            return false;
        if (!same(record[static_cast<size_t>(index)], mf->AsVariant()))
            return false;
    }
    return true;
}

void TMemTable::initRecord(Record& record)
{
    TDataSet* master = m_master ? m_master->DataSet() : nullptr;
    if (!master || !master->Active())
        return;
    // This runs only while the master is open. Names missing on either side are skipped, and those
    // fields keep the new row's value.
    for (qsizetype i = 0; i < m_detailFields.size() && i < m_masterFields.size(); ++i) {
        TField* mine = FindField(m_detailFields[i]);
        TField* theirs = master->FindField(m_masterFields[i]);
        if (mine && theirs)
            record[static_cast<size_t>(mine->Index())] = theirs->AsVariant();
    }
}

} // namespace data
