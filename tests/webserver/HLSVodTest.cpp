#include "webserver/HLSVod.h"
#include "webserver/HighlightCompilation.h"
#include "webserver/VodTranscodeSlots.h"
#include "services/StringExtensions.h"
#include "tests/webserver/VodSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vodsupport::highlights;

// The key follows the angle and the highlights in their order; the playlist lists two-second segments of the
// highlights' total, the last one shorter.
TEST(HLSVod, keysAndPlaylists)
{
    const QUuid angle = QUuid::createUuid();
    const auto forward = highlights({ { 3, 6 }, { 12.5, 15 } });
    const auto backward = highlights({ { 12.5, 15 }, { 3, 6 } });
    EXPECT_EQ(HLSVod::keyFor(angle, forward), HLSVod::keyFor(angle, highlights({ { 3, 6 }, { 12.5, 15 } })));
    EXPECT_NE(HLSVod::keyFor(angle, forward), HLSVod::keyFor(angle, backward));
    EXPECT_NE(HLSVod::keyFor(angle, forward), HLSVod::keyFor(QUuid::createUuid(), forward));
    EXPECT_EQ(HLSVod::keyFor(angle, forward),
        sha256Hex(angle.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("3.0-6.0,12.5-15.0")));
    EXPECT_EQ(HLSVod::keyFor(angle, forward).size(), 64);

    const QString head = QStringLiteral("#EXTM3U\r\n#EXT-X-PLAYLIST-TYPE:VOD\r\n#EXT-X-TARGETDURATION:2\r\n"
                                        "#EXT-X-VERSION:9\r\n#EXT-X-MAP:URI=\"/P/k/init.mp4\"\r\n");
    const QString tail = QStringLiteral("\r\n#EXT-X-ENDLIST\r\n");
    const auto segment = [](int number, const char* duration) {
        return QStringLiteral("#EXTINF:%1,\r\n/P/k/movie-%2.mp4?index=%2\r\n").arg(QLatin1String(duration)).arg(number);
    };
    struct Case {
        std::vector<std::pair<double, double>> times;
        QString segments;
    };
    const std::vector<Case> cases {
        { { { 0, 3 }, { 10, 12.5 } }, segment(1, "2.0") + segment(2, "2.0") + segment(3, "1.5") },
        { { { 1, 5 } }, segment(1, "2.0") + segment(2, "2.0") },
        { { { 1, 3 }, { 7, 9.5 } }, segment(1, "2.0") + segment(2, "2.0") + segment(3, "0.5") },
        { { { 0, 1.2346 } }, segment(1, "1.235") },
        { {}, QString() },
    };
    for (const Case& entry : cases)
        EXPECT_EQ(QString::fromUtf8(HLSVod::playlistText(QStringLiteral("P"), QStringLiteral("k"), highlights(entry.times))),
            head + entry.segments + tail);
}

// A peer's list is bounded in number and length; highlights without a usable time are dropped.
TEST(HLSVod, theHighlightsOfARequestAreChecked)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto usable = highlights({ { 1, 2 }, { -1, 3 }, { 5, 4 }, { nan, 3 }, { 2, 2 }, { 7, 9 } });
    EXPECT_EQ(HighlightCompilation::check(usable), 0);
    ASSERT_EQ(usable.size(), 2u);
    EXPECT_EQ(usable[1].start, 7);
    auto none = highlights({ { 5, 4 } });
    EXPECT_EQ(HighlightCompilation::check(none), 400);
    auto many = highlights(std::vector<std::pair<double, double>>(1001, { 0, 1 }));
    EXPECT_EQ(HighlightCompilation::check(many), 413);
    auto thousand = highlights(std::vector<std::pair<double, double>>(1000, { 0, 1 }));
    EXPECT_EQ(HighlightCompilation::check(thousand), 0);
    auto long_ = highlights({ { 0, 3 * 3600 }, { 0, 3601 } });
    EXPECT_EQ(HighlightCompilation::check(long_), 413);
}

// Two transcoders of a project at once; a third waits for a slot, in order, and another project does not.
TEST(VodTranscodeSlots, twoPerProjectTheRestInOrder)
{
    VodTranscodeSlots queue;
    std::vector<VodTranscodeSlots::Slot> held;
    std::vector<int> started;
    for (int run = 0; run < 4; ++run)
        queue.acquire(QStringLiteral("A"), [&, run](VodTranscodeSlots::Slot slot) {
            started.push_back(run);
            held.push_back(std::move(slot));
        });
    queue.acquire(QStringLiteral("B"), [&](VodTranscodeSlots::Slot slot) { held.push_back(std::move(slot)); });
    EXPECT_EQ(started, (std::vector<int> { 0, 1 }));
    EXPECT_EQ(queue.running(QStringLiteral("A")), 2);
    EXPECT_EQ(queue.running(QStringLiteral("B")), 1);
    // Let go outside the list: a slot let go starts the next run, which stores its own.
    const auto release = [&](std::size_t count) {
        std::vector<VodTranscodeSlots::Slot> going(held.begin(), held.begin() + std::ptrdiff_t(count));
        held.erase(held.begin(), held.begin() + std::ptrdiff_t(count));
        going.clear();
    };
    release(1);
    EXPECT_EQ(started, (std::vector<int> { 0, 1, 2 }));
    release(held.size());
    EXPECT_EQ(started, (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ(queue.running(QStringLiteral("B")), 0);
    release(held.size());
    EXPECT_EQ(queue.running(QStringLiteral("A")), 0);
}
