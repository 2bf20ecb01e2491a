/*
 * Turns a compare result into a two-column tree and reads definitions back from its rows. A first
 * pass collects the tables added or removed whole, and a second pass groups every other difference
 * under a bold branch per kind. It skips columns and constraints that belong to such a table, and
 * tallies each branch's changes into its second column. Each row stores its index into
 * result.differences and a flag for a whole table. DifferenceDefinitions and the Dependencies
 * action read that index back, so they need the same result the tree was filled from.
 */
#include "DifferenceTree.h"

#include "platform/fb/SqlNames.h"
#include "repository/WindowCalls.h"
#include "schema/DdlWriter.h"
#include "schema/SchemaKinds.h"

#include <QAction>
#include <QHash>
#include <QHeaderView>
#include <QMap>
#include <QSet>
#include <QTreeWidget>

namespace {

constexpr int kIndexRole = Qt::UserRole;      // the difference's index
constexpr int kWholeRole = Qt::UserRole + 1;  // a table added or removed whole

// The table a "TABLE.PART" name belongs to, when that table is in `tables`.
bool PartOf(const QString& name, const QSet<QString>& tables)
{
    // Tries each prefix that ends before a dot: "A.B.C" tests "A" and then "A.B". The dot > 0 test
    // skips a name that starts with a dot.
    for (qsizetype dot = name.indexOf(QLatin1Char('.')); dot > 0; dot = name.indexOf(QLatin1Char('.'), dot + 1))
        if (tables.contains(name.left(dot)))
            return true;
    return false;
}

const ddl::Table* TableNamed(const ddl::Schema& schema, const QString& quoted)
{
    // Difference names hold tables in quoted form, so each table name is quoted before it is
    // compared.
    for (const ddl::Table& t : schema.tables)
        if (fb::QuoteName(t.name) == quoted)
            return &t;
    return nullptr;
}

} // namespace

void FillDifferenceTree(QTreeWidget* tree, const ddl::DiffResult& result)
{
    tree->clear();
    const QString table = ddl::DdlWord(ddl::ObjectKind::Table);
    QSet<QString> added, removed;
    // Only whole tables go in: an added table goes to added and a removed table to removed, while
    // a changed table goes in neither.
    for (const ddl::Difference& d : result.differences)
        if (d.kind == table && d.change != ddl::DiffKind::Changed)
            (d.change == ddl::DiffKind::Added ? added : removed).insert(d.name);
    const QSet<QString> parts{ddl::DdlWord(ddl::ObjectKind::Column), ddl::DdlWord(ddl::ObjectKind::Constraint)};

    QHash<QString, QTreeWidgetItem*> kinds;
    QHash<QTreeWidgetItem*, QMap<ddl::DiffKind, int>> counts;
    const QHash<ddl::DiffKind, QColor> colours{{ddl::DiffKind::Added, QColor(0x1b, 0x7a, 0x2b)},
                                              {ddl::DiffKind::Removed, QColor(0xb0, 0x20, 0x20)},
                                              {ddl::DiffKind::Changed, QColor(0x1f, 0x4f, 0xa8)}};
    for (int i = 0; i < result.differences.size(); ++i) {
        const ddl::Difference& d = result.differences[i];
        // A part is skipped only when its table went the same way. An added column "T.C" under
        // added table "T" is dropped, but a removed column of an added table, or any changed part,
        // keeps its own row.
        if (parts.contains(d.kind) && d.change != ddl::DiffKind::Changed
            && PartOf(d.name, d.change == ddl::DiffKind::Added ? added : removed))
            continue;
        // The reference creates the hash slot, so a kind's branch is made on its first difference,
        // and branches follow the order in which kinds first appear.
        QTreeWidgetItem*& group = kinds[d.kind];
        if (!group) {
            group = new QTreeWidgetItem(tree, {d.kind});
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
        }
        auto* item = new QTreeWidgetItem(group, {d.name, ddl::DiffKindText(d.change)});
        item->setData(0, kIndexRole, i);
        item->setData(0, kWholeRole, d.kind == table && d.change != ddl::DiffKind::Changed);
        item->setToolTip(0, d.kind + QLatin1Char(' ') + d.name);
        item->setForeground(1, colours.value(d.change));
        // QMap keeps the tallies in DiffKind order, so a branch reads, say, "2 added, 1 changed"
        // in a fixed order.
        ++counts[group][d.change];
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        QStringList counted;
        for (auto c = it->cbegin(); c != it->cend(); ++c)
            counted << QStringLiteral("%1 %2").arg(c.value()).arg(ddl::DiffKindText(c.key()));
        it.key()->setText(1, counted.join(QStringLiteral(", ")));
    }
    tree->expandAll();
    // The names whole where the window has the room; the rest scrolls, and the tool tip
    // and the middle of a long name tell rows apart.
    tree->resizeColumnToContents(0);
    // Caps the fitted width at the larger of 200 and three quarters of the viewport: an 800-pixel
    // viewport allows 600, and a 160-pixel one still allows 200.
    tree->setColumnWidth(0, qMin(tree->columnWidth(0), qMax(200, tree->viewport()->width() * 3 / 4)));
}

QPair<QString, QString> DifferenceDefinitions(const QTreeWidgetItem* item, const ddl::DiffResult& result)
{
    const QVariant at = item ? item->data(0, kIndexRole) : QVariant();
    // Branch rows carry no index role and so yield an empty pair, as does an index outside the
    // result.
    if (!at.isValid() || at.toInt() < 0 || at.toInt() >= result.differences.size())
        return {};
    const ddl::Difference& d = result.differences.at(at.toInt());
    if (!item->data(0, kWholeRole).toBool())
        return {d.oldDefinition, d.newDefinition};
    // The whole table as the export writes it.
    const bool added = d.change == ddl::DiffKind::Added;
    // A whole table is rebuilt from the side that holds it. If no table there matches the name,
    // the difference's own definition is used instead.
    const ddl::Schema& side = added ? result.newer : result.older;
    const ddl::Table* t = TableNamed(side, d.name);
    const QString whole = t ? ddl::TableScript(side, *t).join(QLatin1Char('\n')) : (added ? d.newDefinition : d.oldDefinition);
    // The side without the table gets an empty text.
    return added ? QPair<QString, QString>{QString(), whole} : QPair<QString, QString>{whole, QString()};
}

void AddDependenciesItem(QTreeWidget* tree, const std::function<const ddl::DiffResult*()>& result)
{
    auto* action = new QAction(QStringLiteral("&Dependencies..."), tree);
    action->setObjectName(QStringLiteral("DependenciesAct"));
    tree->addAction(action);
    tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The callback is called at click time, so the action sees the compare that stands then; when
    // it gives null, nothing happens.
    QObject::connect(action, &QAction::triggered, tree, [tree, result] {
        const ddl::DiffResult* r = result();
        const QTreeWidgetItem* item = tree->currentItem();
        const QVariant at = item ? item->data(0, kIndexRole) : QVariant();
        if (!r || !at.isValid() || at.toInt() < 0 || at.toInt() >= r->differences.size())
            return;
        const ddl::Difference& d = r->differences.at(at.toInt());
        // Maps the kind's DDL word back to its ObjectKind; a kind with no match in Kinds() opens
        // nothing.
        for (const ddl::KindInfo& k : ddl::Kinds())
            if (d.kind == QLatin1String(k.ddlWord)) {
                Windows().ShowDependencies(k.kind, d.name, d.change == ddl::DiffKind::Removed ? &r->older : &r->newer);
                return;
            }
    });
}
