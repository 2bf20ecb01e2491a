#pragma once
// Driving a diagram window with the mouse, as a user does.

#include "diagrams/DiagramFrm.h"
#include "platform/diagram/DiagramBox.h"

#include <QtTest>

namespace testsupport {

// The point of the box's viewport over the middle of the table's box; a null point
// when the diagram does not show the table.
inline QPoint ViewPointOf(TFrmDiagram* w, const QString& table)
{
    for (dc::TDCVertex* v : w->DiagramBox->Vertices())
        if (v->StyleItem(QStringLiteral("Felder"))->text == table)
            return w->DiagramBox->DiagramToView(v->BoundsRect().center());
    return {};
}

// A press on the first table's box, a move over halfway and on to the second's,
// and the release there: what draws a line with the reference tool.
inline void DragFromTo(TFrmDiagram* w, const QString& fromTable, const QString& toTable)
{
    QWidget* viewport = w->DiagramBox->viewport();
    const QPoint from = ViewPointOf(w, fromTable);
    const QPoint to = ViewPointOf(w, toTable);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, (from + to) / 2);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

} // namespace testsupport
