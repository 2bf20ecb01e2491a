#include "DBEdit.h"

#include "DataLink.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QKeyEvent>
#include <QScopedValueRollback>

namespace widgets {

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent), FieldBinding(this, [this] { showField(); }, [this] { updateState(); })
{
    connect(this, &QLineEdit::textEdited, this, &DBEdit::textWasEdited);
    m_link->updateData = [this] { updateRecord(); };
}

DBEdit::~DBEdit() = default;

void DBEdit::setReadOnly(bool on)
{
    m_readOnly = on;
    updateState();
}

void DBEdit::setKeyFilter(CharSet set)
{
    delete m_keyFilter;
    m_keyFilter = set == CharSet::Any ? nullptr : KeyFilter::install(this, set);
}

CharSet DBEdit::keyFilter() const { return m_keyFilter ? m_keyFilter->charSet() : CharSet::Any; }

bool DBEdit::bound() const { return m_link->dataSource() != nullptr; }

void DBEdit::updateState()
{
    if (!bound()) {
        QLineEdit::setReadOnly(m_readOnly);
        return;
    }
    const data::TField* f = m_link->field();
    setEnabled(f != nullptr);
    QLineEdit::setReadOnly(m_readOnly || !m_link->canModify());
    // The field would cut a longer text anyway; stop the typing where it does.
    setMaxLength(f && f->DataType() == data::FieldType::String && f->Size() > 0 ? f->Size() : 32767);
}

void DBEdit::showField()
{
    if (m_writing || !bound())
        return;
    const data::TField* f = m_link->field();
    const QString value = f ? f->AsString() : QString();
    m_pending = false;
    // Setting the same text again would move the cursor of someone typing.
    if (text() != value)
        setText(value);
}

void DBEdit::writeField()
{
    data::TField* f = m_link->field();
    if (!f)
        return;
    QScopedValueRollback<bool> writing(m_writing, true);
    m_link->edit();
    f->setAsString(text());
    m_pending = false;
}

void DBEdit::textWasEdited(const QString& typed)
{
    if (m_upperCase && typed != typed.toUpper()) {
        const int cursor = cursorPosition();
        setText(typed.toUpper());
        setCursorPosition(cursor);
    }
    if (!bound())
        return;
    data::TField* f = m_link->field();
    if (!f)
        return;
    m_pending = true;
    try {
        QScopedValueRollback<bool> writing(m_writing, true);
        m_link->edit();
    } catch (...) {
        showField(); // the dataset refused: show what it has, then report why
        throw;
    }
    try {
        writeField();
    } catch (const data::DataSetError&) {
        // Only numbers refuse text, and one being typed is not one yet: it stays
        // pending and leaving the control (or Enter) reports it if it still is not.
        const data::FieldType t = f->DataType();
        if (t != data::FieldType::Integer && t != data::FieldType::LargeInt)
            throw;
    }
}

void DBEdit::updateRecord()
{
    if (m_pending && bound())
        writeField();
}

void DBEdit::keyPressEvent(QKeyEvent* event)
{
    if (bound() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        updateRecord();
        QLineEdit::keyPressEvent(event); // a dialog still gets Enter for its default button
        return;
    }
    if (bound() && event->key() == Qt::Key_Escape && m_pending) {
        showField();
        selectAll();
        return;
    }
    const QString text = event->text();
    if (m_upperCase && !text.isEmpty() && text != text.toUpper()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), text.toUpper(), event->isAutoRepeat(),
                        static_cast<ushort>(event->count()));
        QLineEdit::keyPressEvent(&upper);
        event->setAccepted(upper.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!bound())
        return;
    updateRecord();
    if (m_postOnExit && DataLink::leaves(event->reason()))
        m_link->postChange();
}

} // namespace widgets
