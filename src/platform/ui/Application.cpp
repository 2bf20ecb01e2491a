/*
 * Delivers each event through QApplication::notify and turns an exception that escapes it into a
 * shown message.
 */
#include "Application.h"

#include "Prompts.h"

namespace ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowMessage(QStringLiteral("Unexpected error"));
    }
    // Reached only after a handler caught an exception; the event then counts as not handled.
    return false;
}

} // namespace ui
