/*
 * Shows one text field of the current row of a repository query in a modal SQL editor bound to
 * that field, and turns the dialog's result into a post or a cancel of that row. ExpandMemoField
 * binds the editor first, then checks for a live, non-empty query, puts it in edit state and only
 * then runs the dialog. On OK it posts; on Cancel or a failed post it cancels, and after a failure
 * it refreshes and reports.
 */
#include "FrmExpandMemo.h"

#include "platform/data/DataSource.h"
#include "platform/data/SqlQuery.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DialogKit.h"
#include "sqltools/DBCodeEditor.h"

#include <QApplication>
#include <QVBoxLayout>

#include <Qsci/qscilexersql.h>

#include <memory>

TMemoExpandFrm::TMemoExpandFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MemoExpandFrm"));
    setModal(true);
    resize(640, 440);

    DBMemo = new DBCodeEditor(this);
    DBMemo->setObjectName(QStringLiteral("DBMemo"));
    auto* lexer = new QsciLexerSQL(DBMemo);
    lexer->setObjectName(QStringLiteral("SqlSyntax"));
    DBMemo->setLexer(lexer);
    SetUpCodeEditor(DBMemo, false);

    // Enter in the editor is a line break, not OK.
    const widgets::ButtonRow row = widgets::MakeButtonRow(this, {.okDefault = false});
    BitBtn1 = row.ok;
    BitBtn2 = row.cancel;
    BitBtn3 = row.help;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBMemo, 1);
    layout->addLayout(row.layout);
}

TMemoExpandFrm::~TMemoExpandFrm() = default;

void TMemoExpandFrm::FormShow() { DBMemo->setFocus(); }

void TMemoExpandFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus is set after the base show, once the editor is visible.
    FormShow();
}

bool ExpandMemoField(data::TDataSource* source, const QString& field)
{
    // The unique_ptr destroys the window on every return, including the early one before it is
    // shown.
    auto window = std::make_unique<TMemoExpandFrm>(QApplication::activeWindow());
    window->setWindowTitle(field);
    window->DBMemo->setDataSource(source);
    window->DBMemo->setDataField(field);
    auto* query = dynamic_cast<data::TSqlQuery*>(source ? source->DataSet() : nullptr);
    if (!query || !query->Active() || query->IsEmpty())
        return false;
    // The repository commits each posted change on its own: OK posts, Cancel drops.
    query->Edit();
    if (window->exec() != QDialog::Accepted) {
        query->Cancel();
        return false;
    }
    try {
        query->Post();
        return true;
    } catch (const std::exception&) {
        // Show only what the repository holds.
        query->Cancel();
        // A failing Refresh is swallowed so the user still gets the message below.
        try {
            query->Refresh();
        } catch (const std::exception&) {
        }
        ui::ShowMessage(QStringLiteral("An error occurs, did not update field"));
        return false;
    }
}
