// The baseline of the start-up benchmark: a QLabel window, built and started as the application is.
#include "bench/startup/FirstWindowExit.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    FirstWindowExit exit;
    app.installEventFilter(&exit);
    QLabel label(QStringLiteral("Quorlane"));
    label.show();
    return app.exec();
}
