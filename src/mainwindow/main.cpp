#include "platform/fb/FbEnvironment.h"
#include "platform/ui/Prompts.h"

int main(int argc, char** argv)
{
    fb::EnsureEmbeddedEnvironment();
    ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Relvane"));
    return 0;
}
