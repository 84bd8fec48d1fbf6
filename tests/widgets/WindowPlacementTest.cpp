/*
 * Runs WindowPlacement::fitted over a table of windows and compares the client rectangle it
 * returns with the expected one. A second check adds the frame back and asks that the whole lies
 * in the area, where the minimum height allows it.
 */
#include "widgets/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

struct Placement {
    const char* what;
    QRect client;
    QMargins frame;
    QSize minimum;
    QRect area;
    QRect expected;
};

// A laptop screen with a panel at the top, as most desktops have one.
const QRect laptop(0, 27, 1366, 741);
const QMargins openboxFrame(1, 20, 1, 1);
const QMargins tallTitle(10, 37, 10, 10);

} // namespace

TEST(WindowPlacement, TheWholeFrameLiesInTheAvailableArea)
{
    // QRect's bottom is inclusive, so the laptop area ends at y 27 + 741 - 1 = 767. In the second
    // case the border takes 1 and the last of 600 rows lies 599 below the first, which puts the
    // top at 767 - 1 - 599 = 167. A minimum of {} is QSize(-1, -1).
    const Placement cases[] = {
        { "already inside stays", QRect(100, 100, 640, 400), openboxFrame, {}, laptop, QRect(100, 100, 640, 400) },
        { "placed low goes up by the bottom border too", QRect(0, 400, 960, 600), openboxFrame, {}, laptop,
            QRect(1, 767 - 1 - 599, 960, 600) },
        { "a tall title bar pushes it further up", QRect(0, 400, 960, 600), tallTitle, {}, laptop,
            QRect(10, 767 - 10 - 599, 960, 600) },
        { "a frame saved on a larger screen shrinks to the area", QRect(100, 60, 1600, 950), openboxFrame, {}, laptop,
            QRect(1, 47, 1364, 720) },
        { "its title bar is not hidden under the panel", QRect(200, 10, 640, 400), openboxFrame, {}, laptop,
            QRect(200, 47, 640, 400) },
        { "off the right edge comes back", QRect(1200, 100, 600, 400), openboxFrame, {}, laptop,
            QRect(1366 - 1 - 600, 100, 600, 400) },
        { "never smaller than its minimum; the title bar's corner stays", QRect(0, 300, 640, 900), openboxFrame,
            QSize(600, 800), laptop, QRect(1, 47, 640, 800) },
        { "a second screen to the right keeps its own area", QRect(1300, 900, 800, 500), tallTitle, {},
            QRect(1366, 0, 1920, 1080), QRect(1376, 1080 - 10 - 500, 800, 500) },
        { "no window manager: no frame", QRect(0, 500, 960, 600), QMargins(), {}, QRect(0, 0, 1366, 768),
            QRect(0, 168, 960, 600) },
    };
    for (const Placement& one : cases) {
        const QRect placed = WindowPlacement::fitted(one.client, one.frame, one.minimum, one.area);
        EXPECT_EQ(placed, one.expected) << one.what;
        // With a minimum height of 800 the frame cannot fit, as the area leaves 741 - 20 - 1 = 720
        // for the client, so containment is not asked there.
        if (one.minimum.height() <= one.area.height() - one.frame.top() - one.frame.bottom()) {
            EXPECT_TRUE(one.area.contains(placed.marginsAdded(one.frame))) << one.what;
        }
    }
}
