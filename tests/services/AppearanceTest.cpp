/*
 * Checks how a setting text becomes a skin, and how the skin decides the named colours and the
 * application's palette. Applying can take the text directly or read it from the preferences, and
 * it posts a notification each time. Every test that needs an Appearance makes its own, but the
 * application palette, the preferences and the notification centre are shared by the whole
 * process.
 */
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "services/Appearance.h"
#include "services/ColorExtensions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {
// Window and text colours are enough to make a desktop count as dark or light, as the "System
// preferences" cases below rely on.
QPalette desktopPalette(bool dark)
{
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(0x30, 0x30, 0x30) : QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::WindowText, dark ? QColor(Qt::white) : QColor(Qt::black));
    return palette;
}
} // namespace

TEST(Appearance, namedColoursFollowTheSkin)
{
    Appearance appearance;
    appearance.applySkin(QStringLiteral("Dark"));
    EXPECT_EQ(appearance.skin(), Appearance::Skin::dark);
    EXPECT_EQ(appearance.colors().size(), 14);
    EXPECT_EQ(hexString(appearance.color("lightGreen")), "80D94D");
    // With true as second argument the alpha follows the colour: CC is 204 of 255, or 0.8.
    EXPECT_EQ(hexString(appearance.color("transparantBackgroundColor"), true), "000000CC");
    EXPECT_NEAR(appearance.color("rowColor").alphaF(), 0.8, 1e-3);
    // rgb() leaves the alpha out, which is needed because the named colour is the system's colour
    // made partly transparent.
    EXPECT_EQ(appearance.darkRGB().value("rowColor").rgb(),
        Appearance::systemColor(Appearance::SystemColor::alternatingContentBackground, Appearance::Skin::dark).rgb());

    appearance.applySkin(QStringLiteral("Light"));
    EXPECT_EQ(appearance.skin(), Appearance::Skin::light);
    EXPECT_EQ(hexString(appearance.color("rowColor"), true), "F2F2F2CC");
    EXPECT_EQ(hexString(appearance.color("transparantBackgroundColor"), true), "FFFFFFCC");
    // System colours resolve differently per skin.
    EXPECT_NE(appearance.lightRGB().value("textColor"), appearance.darkRGB().value("textColor"));
}

TEST(Appearance, settingTextChoosesTheSkin)
{
    Appearance appearance;
    struct Case {
        const char* setting;
        bool systemDark;
        Appearance::Skin expected;
    };
    // In the first two rows the desktop is the opposite of the setting, so it cannot be what
    // decided. Unknown text gives dark even on a light desktop; only "System preferences" follows
    // the palette.
    const Case cases[] = {
        { "Light", true, Appearance::Skin::light },
        { "Dark", false, Appearance::Skin::dark },
        { "Purple", false, Appearance::Skin::dark },
        { "", false, Appearance::Skin::dark },
        { "System preferences", true, Appearance::Skin::dark },
        { "System preferences", false, Appearance::Skin::light },
    };
    for (const Case& c : cases) {
        // Has to come before applySkin, which resolves "System preferences" against this palette.
        appearance.setSystemPalette(desktopPalette(c.systemDark));
        appearance.applySkin(QString::fromLatin1(c.setting));
        EXPECT_EQ(appearance.skin(), c.expected) << c.setting << " system dark " << c.systemDark;
        ASSERT_TRUE(appearance.appearance());
        // The skin's palette becomes the application's.
        EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window),
            Appearance::paletteOf(c.expected).color(QPalette::Window));
    }
    appearance.setSystemPalette(desktopPalette(false));
    appearance.applySkin(QStringLiteral("System preferences"));
    // The colours come from the light table too, not just the value of skin().
    EXPECT_EQ(appearance.color("rowColor"), appearance.lightRGB().value("rowColor"));
}

TEST(Appearance, applyingReadsTheSettingAndPostsEveryTime)
{
    Appearance appearance;
    int posts = 0;
    // With PostingThread the block runs while the notification is being posted, so the count is
    // already right when applySkin returns.
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(NotificationName::appearanceSkinChange,
        &appearance, NotificationCenter::Delivery::PostingThread, [&](const Notification&) { ++posts; });
    Preferences::set(PreferenceIdentifier::General::skin, QStringLiteral("Light"));
    appearance.applySkin();
    EXPECT_EQ(appearance.skin(), Appearance::Skin::light);
    appearance.applySkin();
    // The second call changed nothing and still posted, so observers must cope with a notification
    // for an unchanged skin.
    EXPECT_EQ(posts, 2);
    // With the setting removed, the skin is dark again.
    Preferences::remove(PreferenceIdentifier::General::skin);
    appearance.applySkin();
    EXPECT_EQ(appearance.skin(), Appearance::Skin::dark);
    // The block refers to the local counter, so it must be gone before the test returns.
    NotificationCenter::defaultCenter().removeObserver(token);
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
    // Case matters, and unlike the display text below, an unknown text gives no skin instead of
    // the dark one.
    EXPECT_FALSE(Appearance::skinFromText("dark"));
    EXPECT_EQ(Appearance::textOf(Appearance::Skin::light), "Light");
    // Goes through the localized name instead of a fixed word, so the check holds in whatever
    // language is in use.
    EXPECT_EQ(
        Appearance::skinFromDisplayText(Appearance::localizedName(Appearance::Skin::light)), Appearance::Skin::light);
    EXPECT_EQ(Appearance::skinFromDisplayText("Whatever"), Appearance::Skin::dark);
}
