/*
 * A global GoogleTest environment owns the one shared bus, so the accessor is valid only between
 * its set-up and its tear-down.
 */
#include "tests/desktop/DesktopBus.h"

#include <gtest/gtest.h>

namespace {

PrivateSessionBus* sharedBus = nullptr;

class DesktopBusEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        sharedBus = new PrivateSessionBus;
        ASSERT_TRUE(sharedBus->start()) << "dbus-daemon could not start a session bus";
    }
    void TearDown() override
    {
        delete sharedBus;
        sharedBus = nullptr;
    }
};

// GoogleTest takes ownership of the environment and deletes it, so nothing here does.
[[maybe_unused]] testing::Environment* const desktopBusEnvironment
    = testing::AddGlobalTestEnvironment(new DesktopBusEnvironment);

} // namespace

PrivateSessionBus& privateSessionBus()
{
    return *sharedBus;
}
