/*
 * Checks how a single angle position reacts to menu values, passes through its dictionary form and
 * describes itself. Menu values arrive as variants, and one of the wrong kind leaves the position
 * as it was, whereas a wrong or missing entry in a dictionary refuses the whole position.
 */
#include "services/AnglePositionPreset.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

TEST(AnglePositionPreset, menuCommandsChangeTheirField)
{
    AnglePositionPreset position = AnglePositionPreset::make(1, true, QPointF(40, 30));
    EXPECT_EQ(position.rectValue(), QRectF(40, 30, 160, 90));
    // Scaling keeps the corner and sets the size from the standard 160 by 90: a factor of 0.5
    // gives 80 by 45.
    position.changeScale(0.5);
    EXPECT_EQ(position.rectValue(), QRectF(40, 30, 80, 45));
    EXPECT_FLOAT_EQ(position.scale, 0.5f);
    // A number given as text is ignored, not converted.
    position.changeScale(QStringLiteral("0.25"));
    EXPECT_FLOAT_EQ(position.scale, 0.5f);

    AnglePositionPreset bare;
    bare.changeScale(0.25);
    // Without a rectangle the corner is taken as the origin, and 0.25 of 160 by 90 is 40 by 22.5.
    EXPECT_EQ(bare.rectValue(), QRectF(0, 0, 40, 22.5));

    position.toggleAudio();
    position.toggleAudio();
    EXPECT_TRUE(position.audio);

    position.selectAngle(3);
    EXPECT_EQ(position.angle, 3);
    // None of these is taken: one is fractional, one is beyond a 16-bit angle, whose maximum is
    // 32767, and one is text.
    for (const QVariant& ignored : { QVariant(2.5), QVariant(70000), QVariant(QStringLiteral("4")) })
        position.selectAngle(ignored);
    EXPECT_EQ(position.angle, 3);
}

TEST(AnglePositionPreset, theExportedFormRoundTripsAndRefusesWrongKinds)
{
    AnglePositionPreset position = AnglePositionPreset::make(2, false, QPointF(10, 20));
    position.x = 0.25f;
    position.zIndex = 3;
    EXPECT_EQ(AnglePositionPreset::fromDictionary(position.dictionaryRepresentation()), position);

    // Through JSON: whole numbers come back as integers and are still numbers.
    const auto json = QJsonDocument::fromJson(R"({"x": 1, "y": 0.5, "scale": 1, "audio": true, "angle": 2, "zIndex": 0,
        "rect": {"x": 0, "y": 0, "width": 160, "height": 90}})");
    const auto read = AnglePositionPreset::fromDictionary(json.toVariant().toMap());
    ASSERT_TRUE(read);
    EXPECT_FLOAT_EQ(read->x, 1);
    EXPECT_EQ(read->angle, 2);

    // Text is refused even where it could be converted to a number.
    QVariantMap textAngle = json.toVariant().toMap();
    textAngle.insert(QStringLiteral("angle"), QStringLiteral("2"));
    EXPECT_FALSE(AnglePositionPreset::fromDictionary(textAngle));
    QVariantMap missing = json.toVariant().toMap();
    missing.remove(QStringLiteral("zIndex"));
    EXPECT_FALSE(AnglePositionPreset::fromDictionary(missing));

    // A width that is not finite is written as 0 and read back so.
    AnglePositionPreset infinite = position;
    // JSON has no way to write infinity, so a value like this could not survive an export as it
    // is.
    infinite.rect = QRectF(0, 0, std::numeric_limits<double>::infinity(), 90);
    const auto back = AnglePositionPreset::fromDictionary(infinite.dictionaryRepresentation());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rectValue().width(), 0);
}

TEST(AnglePositionPreset, debugDescription)
{
    AnglePositionPreset position;
    position.angle = 2;
    position.y = 1;
    position.scale = 0.5;
    position.audio = true;
    // Whole values keep one decimal, and the rectangle and z-index are not part of the text.
    EXPECT_EQ(position.debugDescription(), QStringLiteral("angle: 2, x: 0.0, y: 1.0, scale: 0.5, audio: enabled"));
}
