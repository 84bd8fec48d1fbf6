/*
 * Checks that a menu item's check mark follows a boolean setting and lets go of it when the key is
 * changed or cleared. A change may reach the item after Preferences::set has returned, so the
 * tests wait with waitUntil for an expected change and let the event loop run for a while where
 * none may come.
 */
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SelectableMenuItem.h"
#include "tests/common/TestSupport.h"
#include "tests/services/PreferencesTestSupport.h"

using P = PreferenceIdentifier;

namespace {
using SelectableMenuItemTest = PreferencesFixture;
}

TEST_F(SelectableMenuItemTest, checkMarkFollowsTheBoundSetting)
{
    const QString key = P::Playback::showAngleNameOnVideo;
    Preferences::set(key, true);
    SelectableMenuItem item(QStringLiteral("Show angle name"));
    item.setPreference(key);
    EXPECT_TRUE(item.isChecked());

    Preferences::set(key, false);
    EXPECT_TRUE(waitUntil([&] { return !item.isChecked(); }));
    Preferences::set(key, true);
    EXPECT_TRUE(waitUntil([&] { return item.isChecked(); }));
}

TEST_F(SelectableMenuItemTest, nonBooleanSettingShowsNoMark)
{
    SelectableMenuItem item(QStringLiteral("Skin"));
    // Checked by hand first, so the test shows the mark being removed.
    item.setChecked(true);
    item.setPreference(QString(P::General::skin));
    EXPECT_FALSE(item.isChecked());
}

TEST_F(SelectableMenuItemTest, changingOrClearingTheKeyStopsFollowingTheOldOne)
{
    const QString first = P::Playback::showAngleNameOnVideo;
    const QString second = P::Playback::autoRewindVideo;
    SelectableMenuItem item(QStringLiteral("Item"));
    // The registered defaults have the first setting off and the second on, so the mark shows
    // which key the item is bound to.
    item.setPreference(first);
    EXPECT_FALSE(item.isChecked());

    item.setPreference(second);
    EXPECT_TRUE(item.isChecked());
    Preferences::set(first, false);
    Preferences::set(second, false);
    EXPECT_TRUE(waitUntil([&] { return !item.isChecked(); }));
    // The two settings now differ, so an observer left on the old key would turn the mark on.
    Preferences::set(first, true);
    spinEventLoop(50);
    EXPECT_FALSE(item.isChecked());

    Preferences::set(second, true);
    EXPECT_TRUE(waitUntil([&] { return item.isChecked(); }));
    // Clearing the key ends the observation but keeps the last mark, which is why the item stays
    // checked below.
    item.setPreference(std::nullopt);
    EXPECT_FALSE(item.isObservingPreference());
    Preferences::set(second, false);
    spinEventLoop(50);
    EXPECT_TRUE(item.isChecked());
}
