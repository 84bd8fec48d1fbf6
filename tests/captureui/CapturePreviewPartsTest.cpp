/*
 * Checks the small pieces that capture previews are built from, each alone and without a camera:
 * signal detection, the drag payload, the tile with its meters and warning, the preview's geometry
 * and the sample view's clock. Expected values are worked out by hand from fixed sizes, colours
 * and times, so changing an input means recalculating what follows. The widget tests show a tile
 * or an outer widget first, then read positions back after each change. No state passes from one
 * test to the next.
 */
#include "capture/CapturePreviewDragData.h"
#include "capture/VideoSignal.h"
#include "capture/ui/PreviewCollectionViewitem.h"
#include "capture/ui/SampleBufferPreviewView.h"
#include "capture/ui/VerticalLevelIndicator.h"
#include "capture/ui/VideoPreviewView.h"
#include "media/CaptureSample.h"
#include "video/AngleLayout.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(CapturePreviewParts, uniformFramesHaveNoSignal)
{
    const auto filled = [](QColor color) {
        QImage image(64, 48, QImage::Format_ARGB32);
        image.fill(color);
        return image;
    };
    QImage picture = filled(Qt::black);
    // The painter is a temporary, so it ends at the semicolon and the image is no longer being
    // painted on when it is copied into the table.
    QPainter(&picture).fillRect(20, 20, 10, 10, Qt::white);
    // A stripe between the grid's columns and rows is not seen.
    QImage stripe = filled(Qt::black);
    // White covers columns 11 to 18 over the full height; a sampled column inside that range would
    // turn the expected false into true.
    QPainter(&stripe).fillRect(11, 0, 8, 48, Qt::white);
    // Within one tenth of each component counts as the same colour.
    QImage nearlyUniform = filled(QColor(130, 130, 130));
    // The largest difference is 20 in blue, about 0.078 of the 255 range. Measured against the
    // value 130 itself it would be over 0.15, so the tenth is of the full range.
    nearlyUniform.setPixelColor(20, 20, QColor(140, 135, 150));
    // The last case is cut from 15 to 23 both ways, so it holds black and white pixels and still
    // must report no signal: size alone decides there.
    const struct {
        const char* name;
        QImage image;
        bool signal;
    } cases[] = {
        { "null", QImage(), false },
        { "black", filled(Qt::black), false },
        { "blue", filled(Qt::blue), false },
        { "picture", picture, true },
        { "thin stripe", stripe, false },
        { "nearly uniform", nearlyUniform, false },
        { "smaller than the grid", QImage(picture.copy(15, 15, 9, 9)), false },
    };
    for (const auto& row : cases)
        EXPECT_EQ(showsVideoSignal(row.image), row.signal) << row.name;
}

TEST(CapturePreviewParts, dragPayloadIsExactlyEightLittleEndianBytesInRange)
{
    const QByteArray two = CapturePreviewDragData::encode(2);
    // The length is given because the literal holds zero bytes; without it the array would end
    // after the first byte.
    EXPECT_EQ(two, QByteArray("\x02\0\0\0\0\0\0\0", 8));
    // The second argument is a count, not a last index: 2 is valid among three items and refused
    // among two.
    EXPECT_EQ(CapturePreviewDragData::decode(two, 3), 2);
    EXPECT_EQ(CapturePreviewDragData::decode(two, 2), std::nullopt);
    EXPECT_EQ(CapturePreviewDragData::decode(two.left(7), 3), std::nullopt);
    // Nine bytes are refused like seven, so a longer payload is not cut down to its first eight.
    EXPECT_EQ(CapturePreviewDragData::decode(two + '\0', 3), std::nullopt);
    EXPECT_EQ(CapturePreviewDragData::decode(QByteArray(), 3), std::nullopt);
    EXPECT_EQ(CapturePreviewDragData::decode(CapturePreviewDragData::encode(-1), 3), std::nullopt);
    EXPECT_EQ(CapturePreviewDragData::decode(CapturePreviewDragData::encode(99), 3), std::nullopt);
}

TEST(CapturePreviewParts, tileMetersStandOneAfterAnotherFromTheRightEdge)
{
    PreviewCollectionViewitem tile;
    tile.show();
    // The meter positions below are counted from this width.
    ASSERT_EQ(tile.previewView->width(), 320);
    tile.rebuildAudioIndicators();
    EXPECT_TRUE(tile.audioChannelIndicators.empty());

    tile.enabledAudioChannels = 2;
    tile.rebuildAudioIndicators();
    ASSERT_EQ(tile.audioChannelIndicators.size(), 2u);
    // Each meter takes 10 pixels from the right edge: with two, the first stands at 320 - 20 = 300
    // and the second at 320 - 10 = 310.
    EXPECT_EQ(tile.audioChannelIndicators[0]->x(), 300);
    EXPECT_EQ(tile.audioChannelIndicators[1]->x(), 310);
    for (auto* meter : tile.audioChannelIndicators) {
        EXPECT_EQ(meter->y(), 30);
        EXPECT_EQ(meter->minValue(), 0);
        EXPECT_EQ(meter->maxValue(), 50);
        EXPECT_EQ(meter->warningValue(), 30);
        EXPECT_EQ(meter->criticalValue(), 40);
        // A new meter rests below its own minimum of 0 until a level arrives.
        EXPECT_EQ(meter->value(), -20);
    }
    tile.setAudioLevel(1, 25);
    // With two meters only indexes 0 and 1 exist; levels for 3 and -1 are dropped, and neither
    // meter may end up at 45.
    tile.setAudioLevel(3, 45);
    tile.setAudioLevel(-1, 45);
    EXPECT_EQ(tile.audioChannelIndicators[0]->value(), -20);
    EXPECT_EQ(tile.audioChannelIndicators[1]->value(), 25);

    // The meters keep their distance from the right edge when the tile is wider.
    tile.previewView->resize(400, 180);
    // No rebuild is called after the resize, so the existing meters must move by themselves: 400 -
    // 20 = 380.
    EXPECT_EQ(tile.audioChannelIndicators[0]->x(), 380);
    EXPECT_EQ(tile.audioChannelIndicators[1]->x(), 390);
}

TEST(CapturePreviewParts, unknownSizesGiveTheWidescreenRatio)
{
    EXPECT_DOUBLE_EQ(PreviewCollectionViewitem::aspectRatio(0, 0), 0.5625);
    EXPECT_DOUBLE_EQ(PreviewCollectionViewitem::aspectRatio(1920, -1080), 0.5625);
    EXPECT_DOUBLE_EQ(PreviewCollectionViewitem::aspectRatio(0, 480), 0.5625);
    // A network stream that announces no height.
    EXPECT_DOUBLE_EQ(PreviewCollectionViewitem::aspectRatio(1280, 0), 0.5625);
    // The ratio is height over width, 480 / 640 = 0.75, which makes the fallback 0.5625 equal to 9
    // / 16.
    EXPECT_DOUBLE_EQ(PreviewCollectionViewitem::aspectRatio(640, 480), 0.75);
}

TEST(CapturePreviewParts, warningStateHidesThePictureUntilHidden)
{
    PreviewCollectionViewitem tile;
    tile.show();
    // Hiding a warning that was never shown must change nothing; the progress indicator appears
    // only when a shown warning is taken away.
    tile.hideWarning();
    EXPECT_FALSE(tile.isShowingWarning());
    EXPECT_TRUE(tile.progress->isHidden());

    tile.showWarning();
    EXPECT_TRUE(tile.isShowingWarning());
    EXPECT_FALSE(tile.warningText->isHidden());
    EXPECT_TRUE(tile.progress->isHidden());
    tile.hideWarning();
    EXPECT_FALSE(tile.isShowingWarning());
    EXPECT_TRUE(tile.warningText->isHidden());
    EXPECT_FALSE(tile.progress->isHidden());
}

TEST(CapturePreviewParts, previewKeepsTheLargestRectangleOfItsRatioCentred)
{
    QWidget outer;
    outer.resize(1000, 1000);
    outer.show();
    // Created without a parent; applyConstraints puts it into the outer widget, which then deletes
    // it.
    auto* preview = new VideoPreviewView(nullptr);
    preview->applyConstraints(&outer, 0.5625);
    EXPECT_EQ(preview->parentWidget(), &outer);
    EXPECT_EQ(preview->width(), 1000);
    // 1000 * 0.5625 is half a pixel off a whole number, hence the tolerance of 1.
    EXPECT_NEAR(preview->height(), 562.5, 1);
    EXPECT_NEAR(preview->geometry().center().y(), 500, 1);

    outer.resize(1000, 400);
    // Height is now the limit: 400 / 0.5625 = 711.1. The preview follows the outer widget's resize
    // without a second applyConstraints.
    EXPECT_NEAR(preview->width(), 711.1, 1);
    EXPECT_EQ(preview->height(), 400);
    EXPECT_NEAR(preview->geometry().center().x(), 500, 1);

    // Two updates in a row show that the later ratio replaces the earlier: 400 / 0.5 = 800 wide,
    // where a leftover ratio of 1 would hold it to 400.
    preview->updateAspectConstraint(1);
    preview->updateAspectConstraint(0.5);
    EXPECT_EQ(preview->aspectRatio(), 0.5);
    EXPECT_EQ(preview->width(), 800);
    ASSERT_EQ(preview->views().size(), 1u);
    EXPECT_EQ(preview->views()[0]->geometry(), preview->rect());

    VideoPreviewView loose(nullptr);
    // A ratio that is not a number is refused before anything changes, so the view gets neither a
    // parent nor a ratio.
    loose.applyConstraints(&outer, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(loose.parentWidget(), nullptr);
    EXPECT_EQ(loose.aspectRatio(), std::nullopt);
}

TEST(CapturePreviewParts, layoutPositionsPlaceThePicturesWithTheFirstOnTop)
{
    auto layout = std::make_shared<AngleLayout>();
    layout->width = 2;
    layout->height = 1;
    AnglePosition second;
    // Positions are fractions of the whole layout: 0.5 of 1000 pixels puts the second picture at x
    // = 500.
    second.x = 0.5;
    layout->positions = { AnglePosition(), second };
    QWidget outer;
    outer.resize(1000, 500);
    outer.show();
    auto* preview = new VideoPreviewView(layout);
    preview->applyConstraints(&outer, 0.5);
    ASSERT_EQ(preview->views().size(), 2u);
    EXPECT_EQ(preview->views()[0]->geometry(), QRect(0, 0, 500, 500));
    EXPECT_EQ(preview->views()[1]->geometry(), QRect(500, 0, 500, 500));
    const auto children = preview->children();
    // Qt paints later children over earlier ones, so the first picture needs the higher index to
    // lie on top.
    EXPECT_GT(children.indexOf(preview->views()[0]), children.indexOf(preview->views()[1]));
    preview->flushAll();
}

TEST(CapturePreviewParts, frameMoreThanASecondOffTheClockResyncsAndFlushes)
{
    double host = 500;
    SampleBufferPreviewView view;
    // The clock reads the captured variable, so the test moves time by changing host and never
    // waits.
    view.setHostClock([&] { return host; });
    const auto frame = [](double seconds, QColor color) {
        CaptureVideoSample sample;
        sample.image = QImage(16, 9, QImage::Format_ARGB32);
        sample.image.fill(color);
        sample.time = MediaTime::fromSeconds(seconds, 1000000000);
        return sample;
    };
    // The clock starts at zero: the first live frame moves it.
    view.enqueue(frame(100, Qt::red));
    EXPECT_EQ(view.clockResyncs(), 1);
    // The view's clock takes the frame's time, not the host's 500; from here it advances with the
    // host.
    EXPECT_NEAR(view.clockTime(), 100, 1e-6);
    host += 0.04;
    // The clock now reads 100.04, so this frame is 0.5 seconds ahead: within the limit, and shown
    // at once without a resync.
    view.enqueue(frame(100.54, Qt::green));
    EXPECT_EQ(view.clockResyncs(), 1);
    EXPECT_EQ(view.currentImage().pixelColor(0, 0), QColor(Qt::green));
    view.enqueue(frame(101.54, Qt::blue));
    // 101.54 against a clock still at 100.04 is 1.5 seconds off, over the limit, so the clock
    // jumps to the frame.
    EXPECT_EQ(view.clockResyncs(), 2);
    EXPECT_NEAR(view.clockTime(), 101.54, 1e-6);
    EXPECT_EQ(view.currentImage().pixelColor(0, 0), QColor(Qt::blue));
    view.flush();
    EXPECT_TRUE(view.currentImage().isNull());
}
