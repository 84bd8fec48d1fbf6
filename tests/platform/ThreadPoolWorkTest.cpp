#include "platform/ThreadPoolWork.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <atomic>

// Qt's raster engine splits a large fill over Qt's global pool and waits for the pieces on the painting thread:
// with every thread of the application's pool held, a paint on the main thread still ends (before, behind held
// work, it waited until that work gave up).
TEST(ThreadPoolWork, APaintDoesNotWaitForTheApplicationsWork)
{
    const int threads = QThread::idealThreadCount();
    std::atomic<bool> release = false;
    std::atomic<int> started = 0;
    std::atomic<int> gaveUp = 0;
    for (int index = 0; index < threads; ++index) {
        startOnThreadPool([&] {
            ++started;
            const QDeadlineTimer deadline(scaledMs(5000));
            while (!release && !deadline.hasExpired())
                QThread::msleep(1);
            if (!release)
                ++gaveUp;
        });
    }
    ASSERT_TRUE(waitUntil([&] { return started.load() == threads; }));

    QImage image(2000, 2000, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(10, 20, 30, 128));
    }
    release = true;
    ASSERT_TRUE(waitForThreadPool());
    EXPECT_EQ(gaveUp.load(), 0);
    EXPECT_NE(image.pixel(1000, 1000), QColor(Qt::white).rgb());
}
