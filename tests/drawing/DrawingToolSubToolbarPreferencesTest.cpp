/*
 * Checks how the typed preference holders of the drawing tools read and write the stored
 * preferences. Tests either store raw values under a key and read them through a holder, or set
 * through a holder and look at the key. They cover the defaults when nothing is stored, the
 * fallbacks for values that make no sense, and what the setters leave behind. The default of a
 * setting and its fallback for a bad value can differ, so the two are tested apart.
 */
#include "drawing/DrawingToolSubToolbarPreferences.h"
#include "services/PreferenceIdentifier.h"
#include "tests/services/PreferencesTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Holders = DrawingToolSubToolbarPreferences;
using Keys = PreferenceIdentifier::DrawingTool;

// Writes the bare number under the key without going through a holder, so a test can store values
// that no enum has.
void storeInt(const char* key, qint64 value)
{
    Preferences::set(QString::fromLatin1(key), value);
}

} // namespace

using DrawingToolDefaultsTest = PreferencesFixture;

TEST_F(DrawingToolDefaultsTest, withNothingStoredTheToolsHaveTheirDefaults)
{
    EXPECT_EQ(Holders::line().lineType(), DrawingObjectLineType::solid);
    EXPECT_EQ(Holders::line().arrowType(), DrawingObjectLineArrowType::both);
    EXPECT_TRUE(Holders::line().threeD());
    EXPECT_TRUE(Holders::line().animate());
    // The fallback passed here is 0, so the 16 can only come from a default known for the key. The
    // alpha and colour checks work the same way, with 0 and an invalid colour as fallbacks.
    EXPECT_EQ(Preferences::getInt(QString::fromLatin1(Keys::Line::DrawingToolLineLineWidthV2), 0), 16);
    EXPECT_FLOAT_EQ(Preferences::getFloat(QString::fromLatin1(Keys::Line::DrawingToolLineAlphaV2), 0), 0.8f);
    EXPECT_EQ(Preferences::getColor(QString::fromLatin1(Keys::Line::DrawingToolLineColorV2), QColor()),
        QColor::fromRgbF(1, 0.5, 0));
    EXPECT_EQ(Holders::oval().drawType(), DrawingObjectDrawType::stroke);
    EXPECT_FALSE(Holders::rect().threeD());
    // With nothing stored the area is cross-hatched, while a stored number out of range reads as
    // stroke, as the next test shows.
    EXPECT_EQ(Holders::area().drawType(), DrawingObjectDrawType::crossHatched);
    EXPECT_EQ(Holders::movePlayer().arrowType(), DrawingObjectLineArrowType::end);
    EXPECT_FLOAT_EQ(Holders::movePlayer().intensity(), 30);
    EXPECT_FLOAT_EQ(
        Preferences::getFloat(QString::fromLatin1(Keys::CalloutPlayer::DrawingToolCalloutPlayerAlphaV2), 0), 1.0f);
    EXPECT_FLOAT_EQ(Holders::calloutPlayer().glowIntensity(), 15);
    EXPECT_EQ(Holders::pointer().pointerType(), DrawingObjectPointerType::arrow);
    EXPECT_EQ(Holders::text().alignment(), DrawingObjectTextAlignment::left);
    EXPECT_EQ(Holders::text().fontFamilyName(), QStringLiteral("Verdana"));
    EXPECT_EQ(Holders::spotlight().fontFamilyName(), QStringLiteral("Verdana"));
    EXPECT_TRUE(Holders::spotlight().beam());
    EXPECT_FALSE(Holders::spotlight().flag());
    EXPECT_EQ(Holders::spotlightConnector().lineType(), DrawingObjectLineType::solid);
    EXPECT_EQ(Holders::zoom().zoomShape(), DrawingObjectZoomShape::oval);
    EXPECT_FLOAT_EQ(Holders::zoom().zoomLevel(), 2);
    EXPECT_FLOAT_EQ(Holders::zoom().darken(), 0.2f);
    EXPECT_EQ(Holders::quadrant().color1(), QColor::fromRgbF(1, 0.5, 0));
    // The fill colours are optional: without a stored value the first has a colour, while the
    // second and fourth have none.
    EXPECT_FALSE(Holders::quadrant().color2());
    EXPECT_FALSE(Holders::quadrant().color4());
    EXPECT_FLOAT_EQ(Holders::quadrant().angle(), 0);
}

TEST_F(DrawingToolDefaultsTest, storedValuesOutOfRangeReadAsTheFallbacks)
{
    struct Case {
        const char* key;
        qint64 stored;
        // A function and not a value, because the holder must be read after the case has stored
        // its number. Results are plain integers so that different enums fit in one table.
        std::function<int()> read;
        int expected;
    };
    // Valid numbers stand among the bad ones to show where the range ends: 0 is a real pointer
    // type, while -1 and 5 fall back to arrow; 1 is a real zoom shape and 2 is not. A bad arrow
    // type reads as none, although the line's default is both.
    const Case cases[] = {
        { Keys::Shape::Oval::DrawingToolShapeOvalDrawTypeV2, 7, [] { return rawValue(Holders::oval().drawType()); },
            rawValue(DrawingObjectDrawType::stroke) },
        { Keys::Area::DrawingToolShapeAreaDrawTypeV2, -1, [] { return rawValue(Holders::area().drawType()); },
            rawValue(DrawingObjectDrawType::stroke) },
        { Keys::Pointer::DrawingToolPointerTypeV2, 5, [] { return rawValue(Holders::pointer().pointerType()); },
            rawValue(DrawingObjectPointerType::arrow) },
        { Keys::Pointer::DrawingToolPointerTypeV2, -1, [] { return rawValue(Holders::pointer().pointerType()); },
            rawValue(DrawingObjectPointerType::arrow) },
        { Keys::Pointer::DrawingToolPointerTypeV2, 0, [] { return rawValue(Holders::pointer().pointerType()); },
            rawValue(DrawingObjectPointerType::hotzone) },
        { Keys::Line::DrawingToolLineLineTypeV2, 3, [] { return rawValue(Holders::line().lineType()); },
            rawValue(DrawingObjectLineType::solid) },
        { Keys::MovePlayer::DrawingToolMovePlayerLineTypeV2, 2,
            [] { return rawValue(Holders::movePlayer().lineType()); }, rawValue(DrawingObjectLineType::hidden) },
        { Keys::Line::DrawingToolLineArrowTypeV2, 4, [] { return rawValue(Holders::line().arrowType()); },
            rawValue(DrawingObjectLineArrowType::none) },
        { Keys::Zoom::DrawingToolZoomShapeV2, 2, [] { return rawValue(Holders::zoom().zoomShape()); },
            rawValue(DrawingObjectZoomShape::oval) },
        { Keys::Zoom::DrawingToolZoomShapeV2, 1, [] { return rawValue(Holders::zoom().zoomShape()); },
            rawValue(DrawingObjectZoomShape::rect) },
    };
    for (const auto& c : cases) {
        // Cases that share a key run one after the other on the same store, and each overwrites
        // the number left by the one before.
        storeInt(c.key, c.stored);
        EXPECT_EQ(c.read(), c.expected) << c.key << " " << c.stored;
    }
    // A value of another stored kind reads as that kind's zero before the rules apply.
    Preferences::set(QString::fromLatin1(Keys::Pointer::DrawingToolPointerTypeV2), QStringLiteral("cross"));
    // The text reads as 0, and 0 is a valid pointer type, so the result is hotzone and not the
    // arrow used for numbers out of range.
    EXPECT_EQ(Holders::pointer().pointerType(), DrawingObjectPointerType::hotzone);
}

TEST_F(DrawingToolDefaultsTest, alignmentIsReadByItsExactText)
{
    // The match is case-sensitive: "Center" is unknown and reads as left, just as the empty text
    // does.
    const std::pair<QString, DrawingObjectTextAlignment> cases[]
        = { { "Center", DrawingObjectTextAlignment::left }, { "center", DrawingObjectTextAlignment::center },
              { "right", DrawingObjectTextAlignment::right }, { "", DrawingObjectTextAlignment::left } };
    for (const auto& [stored, expected] : cases) {
        Preferences::set(QString::fromLatin1(Keys::Text::DrawingToolTextAlignmentV2), stored);
        EXPECT_EQ(Holders::text().alignment(), expected) << stored.toStdString();
    }
    Holders::text().setAlignment(DrawingObjectTextAlignment::right);
    EXPECT_EQ(Preferences::getString(QString::fromLatin1(Keys::Text::DrawingToolTextAlignmentV2), {}), "right");
}

TEST_F(DrawingToolDefaultsTest, settersWriteThroughTheRegistry)
{
    Holders::line().setArrowType(DrawingObjectLineArrowType::start);
    // The fallback of -1 is no arrow type, so reading 1 shows that the setter wrote the key.
    EXPECT_EQ(Preferences::getInt(QString::fromLatin1(Keys::Line::DrawingToolLineArrowTypeV2), -1), 1);
    Holders::rect().setDrawType(DrawingObjectDrawType::inverted);
    EXPECT_EQ(Holders::rect().drawType(), DrawingObjectDrawType::inverted);
    EXPECT_EQ(Holders::oval().drawType(), DrawingObjectDrawType::stroke) << "each shape has its own key";
    Holders::spotlight().setFlag(true);
    EXPECT_TRUE(Holders::spotlight().flag());
    Holders::zoom().setBlur(0.5f);
    EXPECT_FLOAT_EQ(Holders::zoom().blur(), 0.5f);
    Holders::movePlayer().setGlowIntensity(4);
    EXPECT_FLOAT_EQ(Holders::movePlayer().glowIntensity(), 4);

    // Quadrant fills: a faint colour stays a colour, none is stored as clear and reads back as none.
    const QColor faint = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.001f);
    Holders::quadrant().setColor2(faint);
    ASSERT_TRUE(Holders::quadrant().color2());
    EXPECT_NEAR(Holders::quadrant().color2()->alphaF(), 0.001, 1e-4);
    // The first colour has a default, so clearing it must leave a stored value; with the key
    // merely absent, the default would come back.
    Holders::quadrant().setColor1(std::nullopt);
    EXPECT_FALSE(Holders::quadrant().color1());
    // Red is opaque, so an alpha of 0 can't be the fallback and must come from the stored clear
    // colour.
    EXPECT_EQ(
        Preferences::getColor(QString::fromLatin1(Keys::Quadrant::DrawingToolQuadrantColor1), Qt::red).alpha(), 0);
}
