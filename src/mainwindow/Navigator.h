#pragma once
// The main window's navigator: the submodels of the open model and the tables of
// the target database, each list with its incremental search; the main window
// builds it (TfrmMain::buildNavigator, in Navigator.cpp).

#include "platform/widgets/DBGrid.h"

#include <QPoint>
#include <QString>

// The table list: a press of the left button and a move past the drag distance
// drag the table under the mouse (its name as text) towards a diagram window,
// through ui::RunDrag.
class TRelationsGrid : public widgets::DBGrid {
    Q_OBJECT
public:
    explicit TRelationsGrid(QWidget* parent = nullptr);
    static const char* const TableMimeType;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint m_pressAt;
    QString m_pressedTable;
};
