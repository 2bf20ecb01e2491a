#include "DBCodeEditor.h"

#include "platform/data/DataSet.h"
#include "platform/widgets/DataLink.h"

#include <QScopedValueRollback>

DBCodeEditor::DBCodeEditor(QWidget* parent) : QsciScintilla(parent), m_link(new widgets::DataLink(this))
{
    connect(m_link, &widgets::DataLink::dataChanged, this, &DBCodeEditor::showField);
    connect(m_link, &widgets::DataLink::activeChanged, this, &DBCodeEditor::updateState);
    connect(m_link, &widgets::DataLink::stateChanged, this, &DBCodeEditor::updateState);
    connect(this, &QsciScintilla::textChanged, this, &DBCodeEditor::textWasChanged);
    updateState();
}

DBCodeEditor::~DBCodeEditor() = default;

void DBCodeEditor::setDataSource(data::TDataSource* source)
{
    m_link->setDataSource(source);
    updateState();
    showField();
}

data::TDataSource* DBCodeEditor::dataSource() const { return m_link->dataSource(); }

void DBCodeEditor::setDataField(const QString& field)
{
    m_link->setFieldName(field);
    updateState();
    showField();
}

QString DBCodeEditor::dataField() const { return m_link->fieldName(); }

void DBCodeEditor::updateState()
{
    if (!m_link->dataSource())
        return;
    // An empty dataset can still be typed into: the first key inserts a row.
    const bool active = m_link->dataSet() && m_link->dataSet()->Active();
    setEnabled(active && (m_link->field() != nullptr));
    setReadOnly(!m_link->canModify());
}

void DBCodeEditor::showField()
{
    if (m_writing || !m_link->dataSource())
        return;
    const data::TField* f = m_link->field();
    const QString value = f ? f->AsString() : QString();
    if (text() == value)
        return;
    QScopedValueRollback<bool> loading(m_loading, true);
    setText(value);
}

void DBCodeEditor::textWasChanged()
{
    if (m_loading)
        return;
    data::TField* f = m_link->field();
    if (!f)
        return;
    try {
        QScopedValueRollback<bool> writing(m_writing, true);
        m_link->edit();
        f->setAsString(text());
    } catch (...) {
        showField();
        throw;
    }
}
