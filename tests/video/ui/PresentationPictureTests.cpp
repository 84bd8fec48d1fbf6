#include "video/ui/PresentationModeViewController.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

QImage filled(const QSize& size, Qt::GlobalColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// The screen's picture: each frame fitted in the middle, black bars around it, also when the next frame is of
// another shape and the old picture's place becomes a bar.
TEST(PresentationPicture, FramesSitFittedBetweenBlackBars)
{
    PresentationModeViewController screen;
    screen.resize(640, 480);
    struct Case {
        QSize size;
        Qt::GlobalColor color;
        QPoint inside, bar;
    } cases[] = {
        { QSize(320, 90), Qt::red, QPoint(320, 240), QPoint(320, 10) },   // 640 x 180 across the middle
        { QSize(320, 90), Qt::blue, QPoint(320, 240), QPoint(320, 10) },  // the same place again
        { QSize(90, 90), Qt::green, QPoint(320, 240), QPoint(20, 240) },  // 480 x 480: bars left and right
        { QSize(320, 90), Qt::yellow, QPoint(20, 240), QPoint(320, 100) }, // back across the middle
    };
    for (const Case& c : cases) {
        screen.showFrame(filled(c.size, c.color));
        const QImage shown = screen.grab().toImage();
        SCOPED_TRACE(QColor(c.color).name().toStdString());
        EXPECT_EQ(shown.pixelColor(c.inside), QColor(c.color));
        EXPECT_EQ(shown.pixelColor(c.bar), QColor(Qt::black));
    }
    screen.blank();
    EXPECT_EQ(screen.grab().toImage().pixelColor(320, 240), QColor(Qt::black));
}

} // namespace
