#pragma once
// What the four information windows share on top of the dialog kit: read-only
// lists and edits bound to the table catalogue, and the Close / Help row. The
// windows are views: nothing typed into them reaches a catalogue query.

#include "catalogue/DependenciesFrm.h"
#include "catalogue/DMRelations.h"
#include "platform/data/FieldAccess.h"
#include "platform/widgets/DBCheckBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBMemo.h"
#include "platform/widgets/DialogKit.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace infokit {

inline widgets::DBGrid* grid(QWidget* parent, const char* name, data::TDataSource* source,
                             const QList<widgets::GridColumn>& columns)
{
    return widgets::MakeGrid(parent, name, source, columns, widgets::GridUse::List);
}

inline widgets::GridColumn column(const char* field, const char* title, int width)
{
    return widgets::GridColumn::Text(QString::fromLatin1(field), QString::fromLatin1(title), width, true);
}

inline widgets::DBEdit* edit(QWidget* parent, const char* name, data::TDataSource* source, const char* field)
{
    auto* e = widgets::Bound<widgets::DBEdit>(parent, name, source, field);
    e->setReadOnly(true);
    return e;
}

inline widgets::DBMemo* memo(QWidget* parent, const char* name, data::TDataSource* source, const char* field)
{
    auto* m = widgets::Bound<widgets::DBMemo>(parent, name, source, field);
    m->setReadOnly(true);
    return m;
}

// A flag of the catalogue (1 checked, 0 not) that the window only shows.
inline widgets::DBCheckBox* flag(QWidget* parent, const char* name, const QString& caption, data::TDataSource* source,
                                 const char* field)
{
    auto* box = new widgets::DBCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDataSource(source);
    box->setDataField(QString::fromLatin1(field));
    box->setValueChecked(1);
    box->setValueUnchecked(0);
    box->setReadOnly(true);
    return box;
}

// Close and Help at the right; `extra` buttons first, at the left.
inline QHBoxLayout* buttonRow(QDialog* dialog, QPushButton*& closeBtn, QPushButton*& helpBtn,
                              const QList<QWidget*>& extra = {})
{
    const widgets::ButtonRow row = widgets::MakeButtonRow(dialog, {.ok = "CloseBtn",
                                                                   .cancel = nullptr,
                                                                   .help = "HelpBtn",
                                                                   .okCaption = QStringLiteral("Close"),
                                                                   .okIcon = QStyle::SP_DialogCloseButton,
                                                                   .leading = extra});
    closeBtn = row.ok;
    helpBtn = row.help;
    return row.layout;
}

// "Dependencies...": the Dependencies window of the chosen row's object, `kind` named by
// `field` of `rows` (a column or a constraint with the current table's name before it).
inline QPushButton* dependenciesButton(QDialog* dialog, ddl::ObjectKind kind, data::TDataSet* rows, const char* field)
{
    QPushButton* button = widgets::Button(dialog, "DependenciesBtn", QStringLiteral("Dependencies..."));
    QObject::connect(button, &QPushButton::clicked, dialog, [kind, rows, field] {
        if (!rows->Active() || rows->IsEmpty())
            return;
        QString name = data::Str(rows, field);
        if (kind == ddl::ObjectKind::Column || kind == ddl::ObjectKind::Constraint)
            name = data::Str(RelationsDM->Relations, "RDB$RELATION_NAME") + QLatin1Char('.') + name;
        ShowDependencies(kind, name);
    });
    return button;
}

} // namespace infokit
