#pragma once
// What uses one object and what it uses, as two trees, each node with its kind and
// how it uses its parent; the definition of the chosen node beside. The schema is
// read once, set-wise, when the window opens (or given: a compare's side); a
// double-click on a node makes it the window's object.

#include "schema/Impact.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QsciScintilla;

class TFrmDependencies : public QDialog {
    Q_OBJECT
public:
    TFrmDependencies(std::shared_ptr<const ddl::ImpactIndex> impact, const QString& key, QWidget* parent = nullptr);

    // Shows another object of the same schema.
    void ShowObject(const QString& key);
    QString ObjectKey() const { return m_key; }

    QLabel* ObjectLabel;
    QTreeWidget* UsedByTree;
    QTreeWidget* UsesTree;
    QLabel* DefinitionLabel;
    QsciScintilla* DefinitionView;
    QPushButton* CloseBtn;
    QPushButton* HelpBtn;

private:
    void fill(QTreeWidget* tree, ddl::ImpactDirection direction);
    void showDefinition(const QTreeWidgetItem* item);

    std::shared_ptr<const ddl::ImpactIndex> m_impact;
    QString m_key;
};

// The window for one object (kind and stored name, "TABLE.COLUMN" for a column; a
// compare's quoted name is taken too), read from `schema` when given, else from the
// target database. An object that is not there, or a read that fails, is said.
void ShowDependencies(ddl::ObjectKind kind, const QString& name, const ddl::Schema* schema = nullptr);
