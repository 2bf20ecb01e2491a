#pragma once
// Answers the table dialog in tests that start it from a window: a table with one
// key column, confirmed and its script confirmed in the SQL editor, or cancelled.

#include "../repository/Pilot.h"
#include "Controls.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBEdit.h"
#include "tabledesign/NewRelationFrm.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

namespace testsupport {

// Answers the table dialog: a table `name` with the one key column ID INTEGER,
// confirmed, and the script confirmed in the SQL editor; or cancelled.
inline void designTable(ModalPilot& pilot, const QString& name, bool confirm = true)
{
    pilot.on(QStringLiteral("FrmNewRelation"), [name, confirm](QWidget* w) {
        auto* d = static_cast<TFrmNewRelation*>(w);
        d->RelationNameEdit->setFocus();
        QTest::keyClicks(d->RelationNameEdit, name);
        QTest::mouseClick(d->AddNewRelationField, Qt::LeftButton);
        EditCell(d->RelationFieldGrid, 0, 0, QStringLiteral("ID"));
        const QModelIndex type = d->RelationFieldGrid->model()->index(0, 1);
        d->RelationFieldGrid->setCurrentIndex(type);
        d->RelationFieldGrid->edit(type);
        // The type's list drops down as its cell is entered.
        if (auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget()))
            PickFromList(combo, QStringLiteral("INTEGER"));
        d->RelationFieldGrid->setCurrentIndex(d->RelationFieldGrid->model()->index(0, 4));
        QTest::keyClick(d->RelationFieldGrid, Qt::Key_Space);
        QTest::mouseClick(confirm ? d->RelOk : d->RelAbort, Qt::LeftButton);
        // A refused design must not leave the test waiting.
        if (d->isVisible())
            QTest::mouseClick(d->RelAbort, Qt::LeftButton);
        return true;
    });
    pilot.on(QStringLiteral("SqlEditFrm"), [](QWidget* w) {
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        return true;
    });
}

} // namespace testsupport
