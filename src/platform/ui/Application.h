#pragma once
// The application object: an exception that reaches the event loop is shown in a
// message box and dropped; the state stays as the failed operation left it.

#include <QApplication>

namespace ui {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace ui
