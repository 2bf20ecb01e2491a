/*
 * Keeps a text control and one field of a dataset in step. When the row changes, showField
 * replaces the control's text with the field's value. Each user change goes through
 * textWasChanged, which puts the dataset in edit state and writes the field. The m_loading and
 * m_writing flags stop each direction from echoing back into the other.
 */
#include "TextFieldBinding.h"

#include "DataLink.h"
#include "platform/data/DataSet.h"

#include <QScopedValueRollback>

namespace widgets {

TextFieldBinding::TextFieldBinding(QObject* control, std::function<QString()> text,
                                   std::function<void(const QString&)> setText, std::function<void()> updateState)
    : FieldBinding(control, [this] { showField(); }, std::move(updateState)), m_text(std::move(text)),
      m_setText(std::move(setText))
{
}

TextFieldBinding::~TextFieldBinding() = default;

void TextFieldBinding::showField()
{
    // While this binding writes the field, the field's change notice would call here and overwrite
    // the text being typed.
    if (m_writing || !m_link->dataSource())
        return;
    const data::TField* f = m_link->field();
    const QString value = f ? f->AsString() : QString();
    // Equal text is left alone, so no needless replace or change signal occurs.
    if (m_text() == value)
        return;
    // setText makes the control emit its change signal, and m_loading tells textWasChanged that
    // this is not an edit.
    QScopedValueRollback<bool> loading(m_loading, true);
    m_setText(value);
}

void TextFieldBinding::textWasChanged()
{
    if (m_loading)
        return;
    data::TField* f = m_link->field();
    if (!f)
        return;
    try {
        // The rollback sits inside try, so m_writing is false again before the catch calls
        // showField, which would otherwise return at once.
        QScopedValueRollback<bool> writing(m_writing, true);
        m_link->edit();
        f->setAsString(m_text());
    } catch (...) {
        // After a failed write, the control shows the field's actual value again before the error
        // is passed on.
        showField();
        throw;
    }
}

} // namespace widgets
