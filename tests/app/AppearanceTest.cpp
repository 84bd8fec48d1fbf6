/*
 * Checks the named colours under both skins, how a skin text changes the skin, and what unknown
 * names and texts give. The first two tests each build their own Appearance, so no skin carries
 * over between them.
 */
#include "app/Appearance.h"
#include "services/ColorExtensions.h"

#include <gtest/gtest.h>

TEST(Appearance, namedColoursFollowTheSkin)
{
    Appearance appearance;
    EXPECT_EQ(appearance.skin(), Appearance::Skin::dark);
    EXPECT_EQ(appearance.colors().size(), 14);
    EXPECT_EQ(hexString(appearance.color("lightGreen")), "80D94D");
    EXPECT_EQ(hexString(appearance.color("transparantBackgroundColor"), true), "000000CC");
    EXPECT_NEAR(appearance.color("rowColor").alphaF(), 0.8, 1e-3);

    appearance.applySkinPreference("Light");
    EXPECT_EQ(appearance.skin(), Appearance::Skin::light);
    EXPECT_EQ(hexString(appearance.color("rowColor"), true), "F2F2F2CC");
    EXPECT_EQ(hexString(appearance.color("transparantBackgroundColor"), true), "FFFFFFCC");
    // System colours resolve differently per skin.
    EXPECT_NE(appearance.lightRGB().value("textColor"), appearance.darkRGB().value("textColor"));

    // The skin is light by now while a new Appearance starts dark, so a light result shows that an
    // unrecognised text leaves the current skin as it was and does not reset it.
    appearance.applySkinPreference("Purple");
    EXPECT_EQ(appearance.skin(), Appearance::Skin::light);
}

TEST(Appearance, unknownNameGivesYellow)
{
    Appearance appearance;
    EXPECT_EQ(appearance.color("noSuchColor"), QColor(Qt::yellow));
}

TEST(Appearance, skinText)
{
    EXPECT_EQ(Appearance::skinFromText("Dark"), Appearance::Skin::dark);
    EXPECT_EQ(Appearance::skinFromText("Light"), Appearance::Skin::light);
    EXPECT_FALSE(Appearance::skinFromText("dark"));
    EXPECT_EQ(Appearance::textOf(Appearance::Skin::light), "Light");
}
