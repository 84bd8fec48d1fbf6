/*
 * Checks that date texts keep their fixed form whatever the default locale, that seconds are
 * truncated and that the clock is shared between threads. The date tests change the process-wide
 * default locale, so their fixture saves and restores it; the clock test needs no fixture.
 */
#include "services/AbsoluteTime.h"
#include "services/DateExtensions.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <thread>

namespace {

struct DateStrings : ::testing::Test {
    QLocale saved;
    // A default-constructed QLocale is a copy of the current default, so it has to be taken before
    // a test sets another.
    void SetUp() override { saved = QLocale(); }
    void TearDown() override { QLocale::setDefault(saved); }
};

TEST_F(DateStrings, HttpDatesReadTheSameInEveryLanguage)
{
    const QDateTime noon(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);
    for (QLocale::Language language : { QLocale::English, QLocale::German, QLocale::Japanese }) {
        QLocale::setDefault(QLocale(language));
        EXPECT_EQ(httpDateString(noon), QStringLiteral("Mon, 01 Jan 2024 12:00:00 GMT"));
    }
    // Another zone of the same instant gives the same text.
    EXPECT_EQ(
        httpDateString(noon.toTimeZone(QTimeZone("Asia/Tokyo"))), QStringLiteral("Mon, 01 Jan 2024 12:00:00 GMT"));
}

TEST_F(DateStrings, FileStampsAndFixedPatterns)
{
    // The weekday name "Sat" below depends on the language, so English is set first.
    QLocale::setDefault(QLocale(QLocale::English));
    const QDateTime local(QDate(2026, 3, 7), QTime(9, 5, 4, 321), Qt::LocalTime);
    EXPECT_EQ(fileStampString(local), QStringLiteral("2026-03-07 09.05.04"));
    // The fraction has four digits: 321 ms is written as 3210.
    EXPECT_EQ(fileStampMillisString(local), QStringLiteral("2026-03-07 09.05.04.3210"));
    EXPECT_EQ(timestampString(local), QStringLiteral("2026-03-07 09:05:04"));
    EXPECT_EQ(
        dateString(local, QStringLiteral("EEE dd.MM.yy HH:mm:ss.SSS")), QStringLiteral("Sat 07.03.26 09:05:04.321"));
    EXPECT_TRUE(dateString(local, DateStyle::none).isEmpty());
    // With no date style and the time asked for, only the short time remains.
    EXPECT_EQ(dateString(local, DateStyle::none, true), shortTimeString(local));
    EXPECT_TRUE(shortDateTimeString(local).endsWith(shortTimeString(local)));
}

TEST_F(DateStrings, SecondsSince1970AreCutOffTowardZero)
{
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    EXPECT_EQ(secondsSince1970(epoch.addMSecs(1900)), 1);
    // Rounding down would give -2 for -1.9 s; cutting off gives -1.
    EXPECT_EQ(secondsSince1970(epoch.addMSecs(-1900)), -1);
    EXPECT_EQ(secondsSince1970(epoch), 0);
}

TEST(AbsoluteTime, HostTimesAreNanosecondsOfTheMonotonicClock)
{
    // Both threads may make the first call to shared at once and must get the same object. Each
    // writes its own slot, which is read only after the joins.
    const AbsoluteTime* seen[2] = {};
    std::thread a([&] { seen[0] = &AbsoluteTime::shared(); });
    std::thread b([&] { seen[1] = &AbsoluteTime::shared(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_DOUBLE_EQ(AbsoluteTime::shared().seconds(2'500'000'000u), 2.5);
    const std::uint64_t before = AbsoluteTime::now();
    // Two readings in a row may be equal, so the clock is only required not to go back.
    EXPECT_GE(AbsoluteTime::now(), before);
}

} // namespace
