#include "tests/common/PictureDifference.h"
#include "tests/common/TestSupport.h"
#include "video/ui/PresentationModeViewController.h"
#include "video/ui/VideoScrollView.h"

#include <QImage>
#include <QPainter>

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

// A picture with detail everywhere, so that any shift or other scale of it shows.
QImage detailed(const QSize& size, QImage::Format format)
{
    QImage image(size, format);
    image.fill(format == QImage::Format_RGB32 ? Qt::darkBlue : Qt::transparent);
    QPainter painter(&image);
    for (int x = 0; x < size.width(); x += 7)
        painter.fillRect(x, (x * 3) % size.height(), 3, size.height() / 3, QColor::fromHsv((x * 5) % 360, 255, 255));
    return image;
}

QImage shown(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// While the screen is shown its moving picture is painted aside at the shown size and copied: the copy is what the
// screen paints itself, fitted between the bars with the drawings over it, also zoomed and scrolled.
TEST(PresentationPicture, CopiesOfPicturesPaintedAsideMatchThePictureItPaints)
{
    const QImage frame = detailed(QSize(320, 90), QImage::Format_RGB32);
    const QImage drawings = detailed(QSize(400, 300), QImage::Format_ARGB32_Premultiplied);
    struct Case {
        const char* name;
        QImage overlay;
        double magnification;
        QPointF scroll;
    } cases[] = {
        { "fitted", QImage(), 1, QPointF() },
        { "with drawings", drawings, 1, QPointF() },
        { "zoomed and scrolled", drawings, 2.5, QPointF(333, 517) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresentationModeViewController screen;
        PresentationModeViewController inPlace; // never shown: it paints every picture itself
        for (PresentationModeViewController* view : { &screen, &inPlace }) {
            view->resize(640, 480);
            (void)view->grab(); // lays out the scroll view at that size
            view->mainScrollView()->setMagnification(c.magnification, QPointF());
            view->mainScrollView()->scrollTo(c.scroll);
        }
        screen.show();
        for (int i = 0; i < 3; ++i) { // the latest wins
            for (PresentationModeViewController* view : { &screen, &inPlace }) {
                view->showFrame(i < 2 ? filled(frame.size(), Qt::red) : frame);
                view->showOverlay(c.overlay);
            }
        }
        const int copies = screen.scaledPaintCount();
        ASSERT_TRUE(waitUntil([&] { return screen.scaledPaintCount() > copies; }));
        const QImage copied = shown(screen);
        EXPECT_GT(screen.scaledPaintCount(), copies + 1) << "the grab painted the frame itself";
        const QImage painted = shown(inPlace);
        ASSERT_EQ(copied.size(), painted.size());
        EXPECT_LE(largestChannelDifference(copied, painted), 1);
        EXPECT_NE(copied.pixelColor(copied.rect().center()), QColor(Qt::red));
    }
}

} // namespace
