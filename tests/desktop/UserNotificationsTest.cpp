/*
 * Posts a plain banner and one for a finished file, then checks what the recording server on the
 * private bus received.
 */
#include "services/UserNotifications.h"
#include "tests/desktop/DesktopBus.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(UserNotifications, BannersReachTheServerOfTheSessionBus)
{
    PrivateSessionBus& bus = privateSessionBus();
    bus.notifications.received.clear();
    UserNotifications::post("Error exporting", "Could not export: Match 12");
    UserNotifications::postOpenURL("Finished exporting", "/tmp/exports/Match 12.mov");
    // Banners pass through the bus daemon and arrive after the calls return. The list was cleared
    // first, so a count of two means exactly these.
    ASSERT_TRUE(waitUntil([&] { return bus.notifications.received.size() == 2; }));
    EXPECT_EQ(bus.notifications.received[0].title, "Error exporting");
    EXPECT_EQ(bus.notifications.received[0].body, "Could not export: Match 12");
    EXPECT_TRUE(bus.notifications.received[0].actions.isEmpty());
    EXPECT_EQ(bus.notifications.received[1].title, "Finished exporting");
    // Only the file name of the posted path appears in the body, not its folder.
    EXPECT_EQ(bus.notifications.received[1].body, "To: Match 12.mov");
    // The default action is what a click on the banner invokes.
    EXPECT_TRUE(bus.notifications.received[1].actions.contains("default"));
    EXPECT_EQ(UserNotifications::lastTitle(), "Finished exporting");
}

} // namespace
