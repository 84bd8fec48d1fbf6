#include "app/MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication::setOrganizationName(QStringLiteral("Quorlane"));
    QApplication::setApplicationName(QStringLiteral("Quorlane"));
    QApplication app(argc, argv);

    MainWindow window;
    window.show();
    return app.exec();
}
