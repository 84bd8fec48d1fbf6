/*
 * Pins the text behind shared name constants by setting each constant against its spelled-out
 * string, so a changed value fails here though callers still compile.
 */
#include "platform/DragType.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/PasteboardType.h"
#include "widgets/InterfaceIdentifier.h"

#include <QMimeData>

#include <gtest/gtest.h>

TEST(SharedNames, notificationNamesMatchExactlyCaseIncluded)
{
    NotificationCenter center;
    int exact = 0, otherCase = 0;
    center.addObserver(NotificationName::remoteIncomingClients, nullptr, NotificationCenter::Delivery::PostingThread,
        [&](const Notification& n) {
            ++exact;
            EXPECT_EQ(n.userInfo.value(NotificationName::Key::remoteServer).toString(), "server");
        });
    center.addObserver("QorlRemoteIncomingClients", nullptr, NotificationCenter::Delivery::PostingThread,
        [&](const Notification&) { ++otherCase; });
    // Posted as a literal, so the first observer runs only if its constant has this spelling. The
    // counts are read right after, so delivery must finish within post().
    center.post("QorlRemoteincomingClients", nullptr, { { NotificationName::Key::remoteServer, "server" } });
    EXPECT_EQ(exact, 1);
    EXPECT_EQ(otherCase, 0);
}

TEST(SharedNames, dragAndPasteboardTypesAreCarriedVerbatim)
{
    QMimeData data;
    data.setData(DragType::timelineHighlight, "h");
    data.setData(PasteboardType::highlightButton, "b");
    // The prefixes differ in case, "com.Quorlane" here and "com.quorlane" below; unifying them in
    // the constants breaks these checks.
    EXPECT_TRUE(data.hasFormat("com.Quorlane.timelineHighlight"));
    EXPECT_TRUE(data.hasFormat("com.quorlane.highlight-button"));
    EXPECT_FALSE(data.hasFormat(DragType::playlistItem));
    EXPECT_EQ(QString(InterfaceIdentifier::TouchBarItem::subvideoSwithToNextAngle),
        "com.Quorlane.touchBarItem.subvideoSwithToNextAngle");
}
