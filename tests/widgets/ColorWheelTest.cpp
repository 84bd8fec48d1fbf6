#include "widgets/ColorWheel.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// Hue distance on the circle, in turns.
double hueDistance(double a, double b)
{
    const double d = std::abs(a - b);
    return std::min(d, 1 - d);
}

} // namespace

TEST(ColorWheel, colorsAndPlacesRoundTripWithinOnePixelOverTheDisc)
{
    ColorWheel wheel;
    wheel.resize(200, 200);
    const double radius = 100;
    // One pixel of the disc, in hue near the rim and in saturation anywhere.
    for (int h = 0; h < 24; ++h) {
        for (const double saturation : { 0.25, 0.6, 1.0 }) {
            const double hue = h / 24.0;
            const QColor color = QColor::fromHsvF(static_cast<float>(hue), static_cast<float>(saturation), 1);
            const auto place = wheel.positionForColor(color);
            ASSERT_TRUE(place);
            // Hue counter-clockwise from the right, saturation outwards.
            EXPECT_NEAR(std::hypot(place->x() - 100, place->y() - 100), saturation * radius, 0.01);
            const auto picked = wheel.colorAtPoint(*place);
            ASSERT_TRUE(picked) << h << " " << saturation;
            const QColor back = picked->toHsv();
            EXPECT_LE(hueDistance(back.hsvHueF(), hue), 1.0 / (2 * 3.14159 * saturation * radius) + 1.0 / 360)
                << h << " " << saturation;
            EXPECT_NEAR(back.hsvSaturationF(), saturation, 1.0 / radius + 1.0 / 255);
            EXPECT_NEAR(back.valueF(), 1, 1.0 / 255);
            EXPECT_EQ(wheel.currentPosition(), place);
        }
    }
    // Red lies right, a quarter turn (yellow-green) up.
    EXPECT_EQ(*wheel.positionForColor(Qt::red), QPointF(200, 100));
    const auto up = *wheel.positionForColor(QColor::fromHsvF(0.25f, 1, 1));
    EXPECT_NEAR(up.x(), 100, 0.01);
    EXPECT_NEAR(up.y(), 0, 0.01);
}

TEST(ColorWheel, theDiscIsPaintedWhatColorAtPointAnswersAndOutsideItNothingIsPicked)
{
    ColorWheel wheel;
    wheel.resize(200, 200);
    wheel.setValue(0.6);
    const QImage disc = wheel.disc();
    ASSERT_EQ(disc.size(), QSize(200, 200));
    for (const QPoint p : { QPoint(150, 100), QPoint(100, 40), QPoint(60, 150), QPoint(100, 100), QPoint(185, 120) }) {
        const auto picked = wheel.colorAtPoint(QPointF(p) + QPointF(0.5, 0.5));
        ASSERT_TRUE(picked);
        const QColor painted = disc.pixelColor(p);
        EXPECT_NEAR(painted.redF(), picked->redF(), 3.0 / 255) << p.x() << "," << p.y();
        EXPECT_NEAR(painted.greenF(), picked->greenF(), 3.0 / 255) << p.x() << "," << p.y();
        EXPECT_NEAR(painted.blueF(), picked->blueF(), 3.0 / 255) << p.x() << "," << p.y();
    }
    // The corners are no part of the disc: nothing is picked and the marker stays.
    const auto before = wheel.currentPosition();
    EXPECT_FALSE(wheel.colorAtPoint(QPointF(3, 3)));
    EXPECT_EQ(wheel.currentPosition(), before);

    // The disc is rendered once per brightness, not per paint.
    const qint64 key = wheel.disc().cacheKey();
    wheel.repaint();
    EXPECT_EQ(wheel.disc().cacheKey(), key);
    wheel.setValue(0.3);
    EXPECT_NE(wheel.disc().cacheKey(), key);
}

TEST(ColorWheel, aPressOnTheDiscReportsTheOpaqueColourThereAndAColourMovesTheMarker)
{
    ColorWheel wheel;
    wheel.resize(200, 200);
    QSignalSpy picked(&wheel, &ColorWheel::colorPicked);
    QTest::mousePress(&wheel, Qt::LeftButton, {}, QPoint(199, 100));
    ASSERT_EQ(picked.size(), 1);
    const QColor red = picked.at(0).at(0).value<QColor>();
    EXPECT_NEAR(red.redF(), 1, 0.01);
    EXPECT_NEAR(red.greenF(), 0, 0.05);
    EXPECT_EQ(red.alphaF(), 1);
    QTest::mouseRelease(&wheel, Qt::LeftButton, {}, QPoint(199, 100));
    QTest::mousePress(&wheel, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(picked.size(), 1);

    wheel.setColor(QColor::fromHsvF(0.5f, 0.5f, 0.2f));
    wheel.updatePositionFromColor();
    ASSERT_TRUE(wheel.currentPosition());
    EXPECT_NEAR(wheel.currentPosition()->x(), 50, 0.01);
    EXPECT_NEAR(wheel.currentPosition()->y(), 100, 0.01);
    wheel.setColor(std::nullopt);
    wheel.updatePositionFromColor();
    EXPECT_FALSE(wheel.currentPosition());
}

// A marker move repaints only the marker's old and new places: painted over the picture before the move, that
// part gives the same picture as a whole repaint (no marker left behind, none missing).
TEST(ColorWheel, aMarkerMoveRepaintsItsOldAndNewPlacesOnly)
{
    ColorWheel wheel;
    wheel.resize(200, 200);
    QImage picture(200, 200, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&wheel](QImage& target, const QRect& area) {
        QPainter painter(&target);
        if (!area.isEmpty())
            painter.setClipRect(area);
        wheel.paint(painter, area);
    };
    ASSERT_TRUE(wheel.colorAtPoint(QPointF(150, 100)));
    paint(picture, QRect());
    // A step of a drag, a jump and a move to the rim, where the marker reaches past the widget.
    for (const QPointF to : { QPointF(153.4, 101.6), QPointF(60, 150), QPointF(199.5, 100) }) {
        const QPointF from = *wheel.currentPosition();
        ASSERT_TRUE(wheel.colorAtPoint(to));
        const QRect dirty = wheel.markerRect(from) | wheel.markerRect(to);
        if (QLineF(from, to).length() < 5) {
            EXPECT_LE(dirty.width() * dirty.height(), 30 * 30);
        }
        paint(picture, dirty);
        QImage whole(200, 200, QImage::Format_ARGB32_Premultiplied);
        paint(whole, QRect());
        EXPECT_EQ(picture, whole) << to.x() << "," << to.y();
    }
    // Through the widget's own paint: a render of just the marker's place matches too.
    QImage rendered = picture.copy();
    const QRect place = wheel.markerRect(*wheel.currentPosition());
    wheel.render(&rendered, place.topLeft(), QRegion(place));
    EXPECT_EQ(rendered, picture);
}

// The wheel keeps its picture composed between paints: after marker moves and changes of brightness, size and
// palette, a whole paint gives what a new wheel in the same state paints.
TEST(ColorWheel, theKeptPictureFollowsMarkerBrightnessSizeAndPalette)
{
    const auto picture = [](ColorWheel& wheel) {
        QImage image(wheel.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        wheel.paint(painter);
        return image;
    };
    const auto fresh = [&picture](const ColorWheel& like) {
        ColorWheel wheel;
        wheel.setPalette(like.palette());
        wheel.resize(like.size());
        wheel.setValue(like.value());
        if (like.currentPosition()) {
            EXPECT_TRUE(wheel.colorAtPoint(*like.currentPosition()));
        }
        return picture(wheel);
    };
    ColorWheel wheel;
    wheel.resize(200, 200);
    ASSERT_TRUE(wheel.colorAtPoint(QPointF(150, 100)));
    (void)picture(wheel);
    // Overlapping drag steps, then a jump: nothing of the earlier markers stays behind.
    for (const QPointF to : { QPointF(155.2, 103.7), QPointF(158, 108), QPointF(40, 60) }) {
        ASSERT_TRUE(wheel.colorAtPoint(to));
        EXPECT_EQ(picture(wheel), fresh(wheel)) << to.x() << "," << to.y();
    }
    wheel.setValue(0.4);
    EXPECT_EQ(picture(wheel), fresh(wheel));
    // Wider than tall: margins beside the disc, the marker over the disc's new place.
    wheel.resize(260, 200);
    EXPECT_EQ(picture(wheel), fresh(wheel));
    QPalette palette = wheel.palette();
    palette.setColor(wheel.backgroundRole(), QColor(30, 60, 90));
    wheel.setPalette(palette);
    const QImage dark = picture(wheel);
    EXPECT_EQ(dark.pixelColor(5, 100), QColor(30, 60, 90));
    EXPECT_EQ(dark, fresh(wheel));
    wheel.setColor(std::nullopt);
    wheel.updatePositionFromColor();
    EXPECT_EQ(picture(wheel), fresh(wheel));
}
