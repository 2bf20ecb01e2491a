/*
 * Connects a line edit to a dataset through a DataLink. Each edit the user types calls search,
 * which moves the dataset to the first row whose chosen field starts with the text, ignoring case.
 * The outcome is reported through the searched signal. The edit is enabled only while the link is
 * active.
 */
#include "IncrementalSearchEdit.h"

#include "DataLink.h"
#include "platform/data/DataSet.h"

namespace widgets {

IncrementalSearchEdit::IncrementalSearchEdit(QWidget* parent) : QLineEdit(parent), m_link(new DataLink(this))
{
    connect(m_link, &DataLink::activeChanged, this, &IncrementalSearchEdit::updateState);
    // textEdited fires only for typing, not for setText, so text set by code never moves the
    // dataset.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { search(text); });
    setClearButtonEnabled(true);
    setPlaceholderText(tr("Search"));
}

IncrementalSearchEdit::~IncrementalSearchEdit() = default;

void IncrementalSearchEdit::setDataSource(data::TDataSource* source)
{
    m_link->setDataSource(source);
    // The new source may already be active, and activeChanged need not fire for it, so the state
    // is set here directly.
    updateState();
}

data::TDataSource* IncrementalSearchEdit::dataSource() const { return m_link->dataSource(); }

void IncrementalSearchEdit::updateState() { setEnabled(m_link->active()); }

bool IncrementalSearchEdit::search(const QString& text)
{
    data::TDataSet* ds = m_link->dataSet();
    // These early returns emit no searched signal, including the return after the clear button
    // empties the text.
    if (!ds || !ds->Active() || text.isEmpty() || m_field.isEmpty())
        return false;
    data::LocateOptions options;
    options.caseInsensitive = true;
    options.partialKey = true;
    const bool found = ds->Locate(m_field, text, options);
    emit searched(text, found);
    return found;
}

} // namespace widgets
