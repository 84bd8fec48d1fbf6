#include "platform/ThreadPoolWork.h"
#include "tests/common/HangWatch.h"
#include "tests/common/KilledLeftovers.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Defined only in the test programs that link the windows.
[[gnu::weak]] void installTestWindows();

int main(int argc, char** argv)
{
    // A run that only makes the leftovers of a killed process (KilledLeftovers::make) ends in there.
    KilledLeftovers::makeWhenAsked(argc, argv);
    prepareTestEnvironment();
    QApplication app(argc, argv);
    // The desktop Trash lives in the data folder, which a fresh machine's test home lacks.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // Programs that link the windows install them (tests/common/TestWindows.cpp).
    if (installTestWindows)
        installTestWindows();
    ::testing::InitGoogleTest(&argc, argv);
    installHangWatch();
    const int result = RUN_ALL_TESTS();
    // Pooled threads still waiting while the statics are destroyed race with their destruction.
    waitForThreadPool();
    return result;
}
