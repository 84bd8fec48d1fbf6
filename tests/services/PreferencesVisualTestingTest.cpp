/*
 * Checks how the visual-testing environment variables change what Preferences returns and which
 * window sizes and settings VisualTesting offers, and the form of its timestamp. Each block
 * switches the mode through ScopedEnvironment, whose destructor puts the variables back, so the
 * blocks of one test do not affect each other. The first test uses the fixture because it stores
 * settings; the others ask VisualTesting directly.
 */
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/VisualTesting.h"
#include "tests/services/PreferencesTestSupport.h"

#include <QColor>

using P = PreferenceIdentifier;

namespace {
using PreferencesVisualTestingTest = PreferencesFixture;
}

TEST_F(PreferencesVisualTestingTest, presetsReplaceStoredValuesExceptTheUsersOwn)
{
    // These values differ from the presets and the registered defaults, so each expectation below
    // shows which source answered: for the skin, "Light" is the stored value and "Dark" the
    // default.
    Preferences::set(P::Export::exportQuality, QStringLiteral("HD 1080"));
    Preferences::set(P::General::skin, QStringLiteral("Light"));
    Preferences::set(P::General::acceptedGeneralConditionsVersion, qlonglong(4));
    Preferences::set(P::Overlay::Event::overlayEventTextColor, QColor(Qt::blue));

    {
        ScopedEnvironment mode("VisualTesting", "YES");
        // A null value clears the variable, so the presets must be found without a named set.
        ScopedEnvironment type("VisualTestingType", nullptr);
        EXPECT_EQ(Preferences::get(P::Export::exportQuality, QVariant()), QStringLiteral("Custom"));
        // The fallbacks here are the opposite of the expected answers, so a preset that is not
        // found fails the test.
        EXPECT_TRUE(Preferences::getBool(P::Export::Video::videoExportSize, false));
        EXPECT_FALSE(Preferences::getBool(P::Export::Audio::audioExportEnabled, true));
        // No preset: the registered default, whatever the user stored; archived defaults still decode.
        EXPECT_EQ(Preferences::get(P::General::skin, QVariant()), QStringLiteral("Dark"));
        EXPECT_EQ(
            Preferences::getColor(P::Overlay::Event::overlayEventTextColor, Qt::black), QColor::fromRgbF(1, 1, 1, 1));
        // The accepted version is the user's own: the stored 4 comes through even with the mode
        // on.
        EXPECT_EQ(Preferences::getInt(P::General::acceptedGeneralConditionsVersion, 0), 4);
    }
    // The mode needs the exact text "YES". With it off, the stored values show again, so the
    // presets only covered them and did not overwrite them.
    for (const char* other : { "yes", "1", "" }) {
        SCOPED_TRACE(other);
        ScopedEnvironment mode("VisualTesting", other);
        EXPECT_EQ(Preferences::get(P::Export::exportQuality, QVariant()), QStringLiteral("HD 1080"));
        EXPECT_EQ(Preferences::get(P::General::skin, QVariant()), QStringLiteral("Light"));
    }
}

TEST(VisualTestingTest, sizesComeFromTheNamedSetThenTheDefaultSet)
{
    const VisualTesting& testing = VisualTesting::shared();
    {
        ScopedEnvironment mode("VisualTesting", "YES");
        ScopedEnvironment type("VisualTestingType", "TimelineViewTest");
        EXPECT_EQ(testing.presetSize("TimelineViewController"), QSizeF(1600, 800));
        // A prefix ending in a dot does not matter: both forms of the name find the same size.
        EXPECT_EQ(testing.presetSize("Quorlane.TimelineViewController"), QSizeF(1600, 800));
        EXPECT_EQ(testing.presetSize("MainWindowController"), QSizeF(1600, 1000));
        EXPECT_EQ(testing.presetSize("PreferencesWindowController"), std::nullopt);
    }
    {
        ScopedEnvironment mode("VisualTesting", "YES");
        // An unknown set name leaves just the default set, which has a size for the export window
        // but none for the timeline.
        ScopedEnvironment type("VisualTestingType", "NoSuchTest");
        EXPECT_EQ(testing.presetSize("ExportWindowController"), QSizeF(700, 500));
        EXPECT_EQ(testing.presetSize("TimelineViewController"), std::nullopt);
        EXPECT_EQ(testing.presetSetting(P::Export::exportQuality), QVariant(QStringLiteral("Custom")));
    }
    {
        ScopedEnvironment mode("VisualTesting", "yes");
        EXPECT_EQ(testing.presetSize("MainWindowController"), std::nullopt);
        EXPECT_EQ(testing.presetSetting(P::Export::exportQuality), std::nullopt);
    }
}

TEST(VisualTestingTest, timestampCarriesVersionAndTime)
{
    const QString stamp = VisualTesting::timestampString();
    EXPECT_TRUE(stamp.startsWith(QStringLiteral(" - "))) << stamp.toStdString();
    // The leading separator makes field 0 empty and field 1 the version, so the time starts at
    // field 2. The hyphens inside the date have no spaces around them and do not split it.
    const QString time = stamp.section(QStringLiteral(" - "), 2);
    EXPECT_TRUE(QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()) << stamp.toStdString();
}
