// The baseline of the start-up benchmark: a QLabel window of the application's first window's size (the start
// window, 760 x 484), started as the application is (the first window's exit is preloaded into both).
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Quorlane"));
    label.setAlignment(Qt::AlignCenter);
    label.resize(760, 484);
    label.show();
    return app.exec();
}
