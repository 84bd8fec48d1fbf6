/*
 * Exercises the mask that tells field from players by colour, from a single average up to a whole
 * frame. A helper builds an angle with a known field colour and waits for its colour cubes; the
 * tests wrap such angles in layouts, key a painted frame through them and read the alpha, where
 * low means field and high means something in front of it. Region and availability answers are
 * then checked on top, with black as a separate case.
 */
#include "subvideo/SubVideoFieldMask.h"
#include "tests/common/TestSupport.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleVideo.h"
#include "video/AngleVideoFieldColor.h"

#include <QPainter>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

const QColor maskPitch(40, 140, 50);
const QColor shirt(200, 30, 30);

std::shared_ptr<Angle> angleWithField(const QString& name)
{
    auto video = AngleVideo::placeholder(0, 60, 0, 0);
    video->fieldColor = std::make_shared<AngleVideoFieldColor>();
    video->fieldColor->items = { { 5, { maskPitch } } };
    auto angle = Angle::create(QStringLiteral("/videos"), name, QUuid::createUuid(), { video });
    // Detection finishes later, so the helper waits for the cubes before handing the angle out; a
    // test keying at once could find no colours. The wait uses EXPECT because gtest's ASSERT
    // macros need a function returning void.
    angle->detectFieldColorsAsync();
    EXPECT_TRUE(waitUntil([&] { return !angle->colorCubes().empty(); }));
    return angle;
}

// A maskPitch with a red player in its middle third.
QImage pitchWithPlayer(QSize size = QSize(90, 60))
{
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(maskPitch);
    // The painter is a temporary, so it has finished with the image before the return. At 90
    // pixels wide the player covers x 30 to 59.
    QPainter(&frame).fillRect(QRect(size.width() / 3, 0, size.width() / 3, size.height()), shirt);
    return frame;
}

} // namespace

TEST(SubVideoFieldMask, AverageAlphaAndBlackDecideField)
{
    struct Case {
        std::uint8_t blue, green, red, alpha;
        bool acceptBlack;
        bool field;
    };
    // Alpha 165 still counts as field and 166 does not. Opaque black passes only with acceptBlack,
    // and a red of 1 is already too much for it.
    for (Case c : { Case { 10, 10, 10, 165, false, true }, Case { 10, 10, 10, 166, false, false },
             Case { 0, 0, 0, 255, true, true }, Case { 0, 0, 0, 255, false, false },
             Case { 0, 0, 1, 255, true, false } }) {
        SCOPED_TRACE(testing::Message() << int(c.alpha) << " black " << c.acceptBlack);
        EXPECT_EQ(SubVideoFieldMask::averageShowsField(c.blue, c.green, c.red, c.alpha, c.acceptBlack), c.field);
    }
}

TEST(SubVideoFieldMask, KeysThePlayersOutOfTheField)
{
    auto angle = angleWithField(QStringLiteral("A"));
    AngleLayout single(QStringLiteral("A"), { AnglePosition::withNewTrackIDs(angle, 0, 0, true) });
    auto mask = SubVideoFieldMask::make(pitchWithPlayer(), single, 0, 10);
    ASSERT_TRUE(mask);
    EXPECT_LT(qAlpha(mask->pixel(5, 30)), 40); // field
    EXPECT_GT(qAlpha(mask->pixel(45, 30)), 215); // player
    // Region tests with the origin at the bottom left: the left third is field, the middle not, the whole
    // frame a third player (alpha about 85 of 255).
    EXPECT_TRUE(SubVideoFieldMask::regionShowsField(*mask, QRectF(0, 0, 0.3, 1), false));
    // 0.4 to 0.6 of 90 pixels is x 36 to 54, wholly inside the player.
    EXPECT_FALSE(SubVideoFieldMask::regionShowsField(*mask, QRectF(0.4, 0, 0.2, 1), false));
    EXPECT_TRUE(SubVideoFieldMask::regionShowsField(*mask, QRectF(0, 0, 1, 1), false));
    // An empty region has no pixels to average and counts as no field.
    EXPECT_FALSE(SubVideoFieldMask::regionShowsField(*mask, QRectF(), false));

    // A black band counts when black is accepted; an angle without field colours gives no mask.
    QImage black(90, 60, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    EXPECT_TRUE(SubVideoFieldMask::regionShowsField(black, SubVideoFieldMask::availabilityBand(), true));
    EXPECT_FALSE(SubVideoFieldMask::regionShowsField(black, SubVideoFieldMask::availabilityBand(), false));
    auto plain = Angle::create(QStringLiteral("/videos"), QStringLiteral("C"), QUuid::createUuid());
    AngleLayout unkeyed(QStringLiteral("C"), { AnglePosition::withNewTrackIDs(plain, 0, 0, true) });
    EXPECT_FALSE(SubVideoFieldMask::make(pitchWithPlayer(), unkeyed, 0, 10));
}

TEST(SubVideoFieldMask, SeveralPositionsKeyTheirOwnParts)
{
    auto keyed = angleWithField(QStringLiteral("A"));
    auto plain = Angle::create(QStringLiteral("/videos"), QStringLiteral("B"), QUuid::createUuid());
    AngleLayout sideBySide(QStringLiteral("2 angles horizontal"),
        { AnglePosition::withNewTrackIDs(keyed, 0, 0, true), AnglePosition::withNewTrackIDs(plain, 0.5, 0, false) });
    // Two units wide, so each position gets 90 of the 180 pixels; pixel 10 falls in the keyed half
    // and 170 in the other.
    sideBySide.width = 2;
    QImage frame(180, 60, QImage::Format_RGB32);
    frame.fill(maskPitch);
    auto mask = SubVideoFieldMask::make(frame, sideBySide, 0, 10);
    ASSERT_TRUE(mask);
    EXPECT_LT(qAlpha(mask->pixel(10, 30)), 40);
    EXPECT_EQ(qAlpha(mask->pixel(170, 30)), 255); // no field colours: nothing of it is field

    // Availability is measured for one position only.
    int asked = 0;
    // It answers false, so a true result below cannot have come from it.
    auto region = [&](const QRectF& band, bool acceptBlack) {
        ++asked;
        EXPECT_EQ(band, QRectF(0, 0.2, 1, 0.5));
        EXPECT_TRUE(acceptBlack);
        return false;
    };
    EXPECT_TRUE(SubVideoFieldMask::drawingUnderAvailable(&sideBySide, region));
    EXPECT_TRUE(SubVideoFieldMask::drawingUnderAvailable(nullptr, region));
    EXPECT_EQ(asked, 0);
    AngleLayout single(QStringLiteral("A"), { AnglePosition::withNewTrackIDs(keyed, 0, 0, true) });
    EXPECT_FALSE(SubVideoFieldMask::drawingUnderAvailable(&single, region));
    EXPECT_EQ(asked, 1);
}
