/*
 * Tests shaking, showing and hiding a window, and the hot spots of the resize cursors, with real
 * widgets and files in a temporary folder. Effects that need the event loop are awaited with
 * waitUntil.
 */
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"
#include "services/ResizeCursors.h"
#include "widgets/WindowHelpers.h"

#include <QFile>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

TEST(WindowHelpers, AShakeSwingsAShareOfTheWidthToEachSideAndEndsWhereItStarted)
{
    QWidget window;
    window.setGeometry(100, 100, 1000, 200);
    const QPoint origin = window.pos();
    QPointer<QPropertyAnimation> shake = WindowHelpers::shake(&window);
    ASSERT_TRUE(shake);
    int leftMost = origin.x();
    int rightMost = origin.x();
    // keyValueAt gives an invalid value for a step without a key frame, and toPoint turns that
    // into (0, 0). The y check against 100 therefore also demands a key at every seventh. For a
    // width of 1000, 15 pixels are 1.5 percent.
    for (int step = 0; step <= 7; ++step) {
        const QPoint at = shake->keyValueAt(step / 7.0).toPoint();
        EXPECT_EQ(at.y(), origin.y());
        leftMost = std::min(leftMost, at.x());
        rightMost = std::max(rightMost, at.x());
    }
    EXPECT_EQ(leftMost, origin.x() - 15);
    EXPECT_EQ(rightMost, origin.x() + 15);
    // The QPointer turns null when the animation is destroyed, so the final position is compared
    // only after the shake is over.
    ASSERT_TRUE(waitUntil([&] { return !shake; }));
    EXPECT_EQ(window.pos(), origin);
}

TEST(WindowHelpers, ShowingAndHidingFromAnyThreadTakeEffectOnTheMainLoop)
{
    QWidget window;
    WindowHelpers::showOnMain(&window);
    EXPECT_FALSE(window.isVisible()); // not at once, even on the main thread
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
    QThread* worker = QThread::create([&window] { WindowHelpers::hideOnMain(&window); });
    worker->start();
    // This blocks the main loop, so hideOnMain has to return without waiting for the hide itself.
    worker->wait();
    delete worker;
    ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
}

TEST(ResizeCursors, HotSpotsComeFromTheListBesideTheImage)
{
    QTemporaryDir folder;
    const auto write = [&](const char* name, const QVariantMap& list) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        EXPECT_FALSE(PropertyList::writeFile(path, list).has_value());
        return path;
    };
    struct Case {
        QVariantMap list;
        QPoint hotSpot;
    };
    // An absent key counts as 0, a real 3.0 as 3, and a text "8" as 0 without spoiling the number
    // beside it. Each case overwrites the same file, so the list has to be read anew on every
    // call.
    for (const Case& c : { Case { { { "hotx", 8 } }, QPoint(8, 0) }, Case { { { "hotx", 3.0 }, { "hoty", 12 } }, QPoint(3, 12) },
             Case { { { "hotx", QStringLiteral("8") }, { "hoty", 5 } }, QPoint(0, 5) } })
        EXPECT_EQ(ResizeCursors::hotSpot(write("cursor.plist", c.list)), c.hotSpot) << c.list.keys().join(',').toStdString();
    EXPECT_EQ(ResizeCursors::hotSpot(folder.filePath(QStringLiteral("missing.plist"))), QPoint(0, 0));
    QFile text(folder.filePath(QStringLiteral("text.plist")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a list");
    // Closing flushes the buffered text to the file before hotSpot reads it.
    text.close();
    EXPECT_EQ(ResizeCursors::hotSpot(text.fileName()), QPoint(0, 0));

    // The program's eight cursors are its pictures, with their hot spots in the middle.
    EXPECT_FALSE(ResizeCursors::fromResource(QStringLiteral("nocursor")));
    for (const QCursor* cursor : { &ResizeCursors::resizeEast(), &ResizeCursors::resizeNorth(),
             &ResizeCursors::resizeNorthEast(), &ResizeCursors::resizeSouth(), &ResizeCursors::resizeWest(),
             &ResizeCursors::resizeSouthEast(), &ResizeCursors::resizeSouthWest(), &ResizeCursors::resizeNorthWest() }) {
        EXPECT_EQ(cursor->shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor->hotSpot(), QPoint(12, 12));
    }
    // Two calls must give the same object, not equal copies.
    EXPECT_EQ(&ResizeCursors::resizeEast(), &ResizeCursors::resizeEast());
}
