#pragma once
// Driving dialogs as a user does: find a control by its object name, click, type,
// pick from a combo, edit a grid cell, and act on a modal dialog once it is up.

#include "platform/widgets/DBGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace testsupport {

// Runs `action` on the modal dialog named `name` once it is up (polling: a dialog
// opened from inside another one comes up later).
inline void OnModal(const QString& name, std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, action] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name)
            return;
        timer->stop();
        timer->deleteLater();
        QApplication::setActiveWindow(w);
        if (!QTest::qWaitForWindowActive(w))
            qWarning("%s did not become active", qPrintable(name));
        action(w);
        // A failed check leaves the dialog open: end it, or the test would wait forever.
        if (QTest::currentTestFailed() && w->isVisible())
            w->hide();
    });
    timer->start();
}

template <typename T>
T* Find(QWidget* dialog, const char* name)
{
    T* w = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

inline void Click(QWidget* dialog, const char* button)
{
    auto* b = Find<QAbstractButton>(dialog, button);
    QVERIFY(b);
    QVERIFY2(b->isEnabled(), button);
    QTest::mouseClick(b, Qt::LeftButton);
}

inline void Type(QWidget* dialog, const char* edit, const QString& text)
{
    auto* w = Find<QWidget>(dialog, edit);
    QVERIFY(w);
    w->setFocus();
    QTest::keyClicks(w, text);
}

// Picks the item with this text in a combo as a user does (activated follows).
inline void Pick(QComboBox* combo, const QString& text)
{
    QVERIFY(combo);
    const int at = combo->findText(text);
    QVERIFY2(at >= 0, qPrintable(text));
    combo->setCurrentIndex(at);
    emit combo->activated(at);
}

// Picks the item with this text from a combo's dropped-down list as a user does:
// the item chosen in the list, then Return.
inline void PickFromList(QComboBox* combo, const QString& text)
{
    QVERIFY(combo);
    QTRY_VERIFY(combo->view()->isVisible());
    const int at = combo->findText(text);
    QVERIFY2(at >= 0, qPrintable(text));
    combo->view()->setCurrentIndex(combo->model()->index(at, combo->modelColumn()));
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

inline QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Opens the editor of a grid cell and returns it; it has the focus.
template <typename Editor>
Editor* OpenCell(widgets::DBGrid* grid, int row, int column)
{
    const QModelIndex cell = grid->model()->index(row, column);
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    return qobject_cast<Editor*>(QApplication::focusWidget());
}

// Opens a cell's editor, types the text into it and confirms with Return.
inline void EditCell(widgets::DBGrid* grid, int row, int column, const QString& text)
{
    auto* editor = OpenCell<QLineEdit>(grid, row, column);
    QVERIFY2(editor, "no cell editor opened");
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits through its event queue
}

// Types a cell's text the way a user does: the first key opens the editor.
inline void TypeCell(widgets::DBGrid* grid, int row, int column, const QString& text)
{
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
    QTest::keyClick(grid, text.at(0).toLatin1());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY2(editor, qPrintable(text));
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits through its event queue
}

} // namespace testsupport
