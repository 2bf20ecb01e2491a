#pragma once
// A diagram window that records what the main window and the deletions ask of it.
// Its "picture" is the set of tables and edges its submodel had when it was loaded
// or created; orphan removal drops those whose repository rows are gone, the way a
// diagram window does it (each lookup makes its submodel current first).

#include "diagrams/DiagramWindowIntf.h"
#include "repository/DMIbMaster.h"

#include <QCloseEvent>
#include <QSet>
#include <QStringList>
#include <QWidget>

namespace testsupport {

class DiagramStandIn : public QWidget, public IDiagramWindow {
public:
    static inline QStringList log;           // "Load S1", "Save S1", "Mode S1 2", ...
    static inline QSet<QString> failSaveOf;  // submodels whose save fails

    explicit DiagramStandIn(QWidget* parent) : QWidget(parent) {}

    QSet<QString> tables;
    QSet<QString> edges;

    QWidget* Window() override { return this; }
    void LoadDiagram() override
    {
        record(QStringLiteral("Load"));
        if (!makeCurrent())
            return;
        tables = column(IbMasterDM->ModellVertices, "RELATION_NAME");
        edges = column(IbMasterDM->ModellEdges, "EDGENAME");
    }
    bool SaveDiagram() override
    {
        record(QStringLiteral("Save"));
        return !failSaveOf.contains(SubmodelName());
    }
    void UpdateGraphics() override { record(QStringLiteral("Update")); }
    void SetMode(int mode) override { record(QStringLiteral("Mode"), QString::number(mode)); }
    void UseEditActor() override { record(QStringLiteral("EditActor")); }
    void UseUserActor() override { record(QStringLiteral("UserActor")); }
    void RepaintDiagram() override { record(QStringLiteral("Repaint")); }
    void RemoveOrphanVertices() override
    {
        record(QStringLiteral("OrphanVertices"));
        if (makeCurrent())
            tables &= column(IbMasterDM->ModellVertices, "RELATION_NAME");
    }
    void RemoveOrphanEdges() override
    {
        record(QStringLiteral("OrphanEdges"));
        if (makeCurrent())
            edges &= column(IbMasterDM->ModellEdges, "EDGENAME");
    }
    QWidget* OverviewTarget() override { return this; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        SaveDiagram();
        event->accept();
    }

private:
    void record(const QString& what, const QString& detail = {})
    {
        log << (detail.isEmpty() ? QStringLiteral("%1 %2").arg(what, SubmodelName())
                                 : QStringLiteral("%1 %2 %3").arg(what, SubmodelName(), detail));
    }
    bool makeCurrent()
    {
        return IbMasterDM->Submodell->Locate(QStringLiteral("SUBMODELLNAME"), SubmodelName());
    }
    static QSet<QString> column(data::TDataSet* ds, const char* field)
    {
        QSet<QString> values;
        if (!ds->Active())
            return values;
        const int index = ds->FieldByName(QString::fromLatin1(field))->Index();
        for (int row = 0; row < ds->RecordCount(); ++row)
            values.insert(ds->rowValue(row, index).toString());
        return values;
    }
};

class DiagramStandInFactory : public IDiagramWindowFactory {
public:
    DiagramStandInFactory() { SetDiagramWindowFactory(this); }
    ~DiagramStandInFactory() override { SetDiagramWindowFactory(nullptr); }
    IDiagramWindow* CreateDiagramWindow(QWidget* parent) override { return new DiagramStandIn(parent); }
};

} // namespace testsupport
