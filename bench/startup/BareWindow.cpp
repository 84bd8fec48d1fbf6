// The baseline of the start-up benchmark: a QLabel window, started as the application is (the first window's
// exit is preloaded into both).
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Quorlane"));
    label.show();
    return app.exec();
}
