/*
 * Shows a dialog for one schema object: the objects that use it and the objects it uses, as two
 * trees beside the SQL definition of the selected entry. ShowDependencies builds a
 * ddl::ImpactIndex once, from a given schema or a freshly loaded one, resolves the object's key
 * and runs the dialog modally. The dialog keeps the index and rebuilds both trees from it whenever
 * ShowObject moves to another key. Every tree row carries its object's key under kKeyRole;
 * selecting a row shows that key's definition, and double-clicking re-roots the dialog on it.
 */
#include "DependenciesFrm.h"

#include "platform/fb/FbError.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DialogKit.h"
#include "repository/DMIbMaster.h"
#include "schema/SchemaReader.h"
#include "sqltools/DBCodeEditor.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

namespace {

constexpr int kKeyRole = Qt::UserRole;

// Columns hold the shown name, the kind text, and How, the text of the link to the parent row. Top
// rows leave How blank.
QTreeWidget* MakeTree(QWidget* parent, const char* name)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setHeaderLabels({QStringLiteral("Object"), QStringLiteral("Kind"), QStringLiteral("How")});
    tree->setUniformRowHeights(true);
    tree->setAlternatingRowColors(true);
    tree->header()->setStretchLastSection(true);
    return tree;
}

// Stacks a caption over content that takes all spare height. The caption is the content's buddy.
// When label is given, it receives the caption so the caller can retitle it later.
QWidget* Titled(QWidget* parent, const QString& title, QWidget* content, QLabel** label = nullptr)
{
    auto* box = new QWidget(parent);
    auto* caption = new QLabel(title, box);
    caption->setBuddy(content);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(content, 1);
    if (label)
        *label = caption;
    return box;
}

// Recurses depth-first, so rows nest exactly as the impact tree does. Repeated nodes keep their
// key too, so double-clicking one still opens that object.
void AddChildren(QTreeWidgetItem* parent, const ddl::ImpactNode& node)
{
    for (const ddl::ImpactNode& child : node.children) {
        const QString shown = ddl::ShownName(child.kind, child.name) + (child.repeated ? QStringLiteral(" …") : QString());
        auto* item = new QTreeWidgetItem(parent, {shown, ddl::KindDisplayName(child.kind), child.how});
        item->setData(0, kKeyRole, child.key);
        item->setToolTip(0, child.repeated ? QStringLiteral("Listed above; its own dependencies are shown there")
                                           : ddl::ShownName(child.kind, child.name));
        item->setToolTip(2, child.how);
        AddChildren(item, child);
    }
}

} // namespace

TFrmDependencies::TFrmDependencies(std::shared_ptr<const ddl::ImpactIndex> impact, const QString& key, QWidget* parent)
    : QDialog(parent), m_impact(std::move(impact))
{
    setObjectName(QStringLiteral("FrmDependencies"));
    ObjectLabel = new QLabel(this);
    ObjectLabel->setObjectName(QStringLiteral("ObjectLabel"));
    QFont bold = ObjectLabel->font();
    bold.setBold(true);
    ObjectLabel->setFont(bold);
    UsedByTree = MakeTree(this, "UsedByTree");
    UsesTree = MakeTree(this, "UsesTree");
    DefinitionView = ReadOnlySqlView(this, "DefinitionView");

    auto* trees = new QSplitter(Qt::Vertical, this);
    trees->addWidget(Titled(trees, QStringLiteral("Used by"), UsedByTree));
    trees->addWidget(Titled(trees, QStringLiteral("Uses"), UsesTree));
    auto* sides = new QSplitter(Qt::Horizontal, this);
    sides->setObjectName(QStringLiteral("DependenciesSplitter"));
    sides->addWidget(trees);
    sides->addWidget(Titled(sides, QStringLiteral("Definition"), DefinitionView, &DefinitionLabel));
    // The trees get three parts of spare width for every two given to the definition.
    sides->setStretchFactor(0, 3);
    sides->setStretchFactor(1, 2);

    for (QTreeWidget* tree : {UsedByTree, UsesTree}) {
        connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { showDefinition(item); });
        // Re-roots the dialog on the clicked object; an empty key, or the object already shown, is
        // ignored.
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
            const QString next = item->data(0, kKeyRole).toString();
            if (!next.isEmpty() && next != m_key)
                ShowObject(next);
        });
    }
    const widgets::ButtonRow row = widgets::MakeButtonRow(this, {.ok = "CloseBtn",
                                                                 .cancel = nullptr,
                                                                 .help = "HelpBtn",
                                                                 .okCaption = QStringLiteral("Close"),
                                                                 .okIcon = QStyle::SP_DialogCloseButton});
    CloseBtn = row.ok;
    HelpBtn = row.help;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ObjectLabel);
    layout->addWidget(sides, 1);
    layout->addLayout(row.layout);
    resize(960, 600);
    // Called last, because showDefinition writes to DefinitionLabel and DefinitionView, which must
    // already exist.
    ShowObject(key);
}

void TFrmDependencies::ShowObject(const QString& key)
{
    m_key = key;
    // This root serves only the caption and the title; fill builds each direction's tree again.
    const ddl::ImpactNode root = m_impact->tree(key, ddl::ImpactDirection::UsedBy, false);
    const QString shown = ddl::KindDisplayName(root.kind) + QLatin1Char(' ') + ddl::ShownName(root.kind, root.name);
    ObjectLabel->setText(shown);
    setWindowTitle(QStringLiteral("Dependencies of %1").arg(shown));
    fill(UsedByTree, ddl::ImpactDirection::UsedBy);
    fill(UsesTree, ddl::ImpactDirection::Uses);
    // The top row is the object itself, so the definition pane opens on it.
    UsedByTree->setCurrentItem(UsedByTree->topLevelItem(0));
    showDefinition(UsedByTree->topLevelItem(0));
}

void TFrmDependencies::fill(QTreeWidget* tree, ddl::ImpactDirection direction)
{
    tree->clear();
    const ddl::ImpactNode root = m_impact->tree(m_key, direction, false);
    auto* top = new QTreeWidgetItem(tree, {ddl::ShownName(root.kind, root.name), ddl::KindDisplayName(root.kind)});
    top->setData(0, kKeyRole, root.key);
    AddChildren(top, root);
    tree->expandAll();
    for (int column : {0, 1}) {
        tree->resizeColumnToContents(column);
        // Adds two average character widths of slack past the content, for example 14 pixels when
        // the average is 7.
        tree->setColumnWidth(column, tree->columnWidth(column) + tree->fontMetrics().averageCharWidth() * 2);
    }
}

void TFrmDependencies::showDefinition(const QTreeWidgetItem* item)
{
    const QString key = item ? item->data(0, kKeyRole).toString() : QString();
    // Scintilla ignores text changes while read-only, so the view is writable only around setText.
    DefinitionView->setReadOnly(false);
    DefinitionView->setText(key.isEmpty() ? QString() : m_impact->definition(key));
    DefinitionView->setReadOnly(true);
    // With no item, the view is emptied and the caption stays plain; otherwise the caption reads
    // the kind, then the name, from columns 1 and 0.
    DefinitionLabel->setText(item ? QStringLiteral("Definition of %1 %2").arg(item->text(1), item->text(0))
                                  : QStringLiteral("Definition"));
}

void ShowDependencies(ddl::ObjectKind kind, const QString& name, const ddl::Schema* schema)
{
    std::shared_ptr<const ddl::ImpactIndex> impact;
    try {
        // One read of the whole catalogue, set-wise; the trees come from it.
        impact = std::make_shared<const ddl::ImpactIndex>(schema ? *schema : ddl::LoadSchema(IbMasterDM->DefaultDatabase));
    } catch (const fb::Error& e) {
        ui::ShowMessage(QStringLiteral("The schema could not be read:\n%1").arg(e.text()));
        return;
    } catch (const std::exception& e) {
        ui::ShowMessage(QStringLiteral("The schema could not be read:\n%1").arg(QString::fromUtf8(e.what())));
        return;
    }
    // resolve is tried only when keyOf finds nothing for this kind and name.
    std::optional<QString> key = impact->keyOf(kind, name);
    if (!key)
        key = impact->resolve(name, kind);
    if (!key) {
        ui::ShowMessage(QStringLiteral("There is no %1 %2.").arg(ddl::KindDisplayName(kind), name));
        return;
    }
    // The dialog holds its own share of the index. The dialog lives on the stack, so it is
    // destroyed as soon as exec returns and this function ends.
    TFrmDependencies window(impact, *key, QApplication::activeWindow());
    window.exec();
}
