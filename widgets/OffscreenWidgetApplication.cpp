#include "widgets/OffscreenWidgetApplication.h"

#include <QApplication>
#include <QStandardPaths>

void startOffscreenWidgetApplication(const char* name)
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char* argv[] = { const_cast<char*>(name), nullptr };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings read on the way are a scratch set, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    new QApplication(argc, argv);
}
