#pragma once

// The match day of live streaming that MatchdayLiveEndTest.cpp records once for the suite, as its cases read it:
// the scenario's times, what was taken of each angle and the fixture that hands them to each case.
#include "tests/matchday/MatchdaySupport.h"
#include "tests/media/MediaFixtures.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace liveend {

constexpr double awayFrom = 4;
constexpr double awayTo = 9;
// Long enough for the Tribune camera's reader, asking again every 5 s, to have it back with seconds to spare.
constexpr double firstSeconds = 24;
constexpr double secondSeconds = 5;
// The half-time clip: a stretch of the first recording's Goal angle, a steady camera.
constexpr double clipFrom = 10;
constexpr double clipTo = 14;

// What a tablet's player took of one angle of one recording, and what the server still answered after it ended.
struct AngleStream {
    std::map<std::int64_t, matchday::LivePart> parts;
    std::map<std::int64_t, double> listed;
    std::map<std::int64_t, double> listedAt; // seconds since the recording started
    QStringList problems;
    bool endList = false;
    QByteArray endedPlaylist;
    QByteArray playlistCache;
    QByteArray partCache;
    // Parts answered whole after the end, then after the project's next recording started.
    int servedAfterEnd = 0;
    int servedAfterNextStart = 0;
    bool partsFolderGone = false;
    QString log; // the recording log of the angle's file
    QString title;
    // Seconds from the press until the recording's video joined the angle; none when it had not by the stop.
    std::optional<double> joinedAfter;
};

struct Results {
    QString failure;
    std::vector<std::vector<AngleStream>> recordings;
    // How long each recording ran, from its start to the press that paused it: a loaded machine starts it late
    // after its press.
    std::vector<double> recordedSeconds;
    // Messages the following Mac got per stop, and the starts it got.
    std::vector<int> pausesPerStop;
    std::vector<int> projectsPerStop;
    int starts = 0;
    // The capture view's rate lines once the Tribune camera was back, before the first stop.
    QStringList rateLines;
    // Per stop: the Mac had its pause while the stopped recording's files were still being finished.
    std::vector<bool> pauseBeforeFilesFinished;
    // The half-time export of the Goal angle's clip, and the recording it was cut from.
    QString halfTimeExport;
    QString goalRecording;
    // Where the Goal recording's time 0 lies on the project's time line: a camera that came later lies later.
    double goalRecordingOrigin = 0;
    // The layout the capture showed, and the one the project window shows once the project, closed in capture
    // mode, is opened again (the document's and the angle selector's).
    QString shownLayout;
    QString reopenedLayout;
    QString reopenedSelector;
};

inline Results& results()
{
    static Results found;
    return found;
}

// The angle of the camera named `title` in one recording (the angles are listed by name, not as they were added).
inline const AngleStream* angleNamed(const std::vector<AngleStream>& recording, const QString& title)
{
    const auto found = std::find_if(
        recording.begin(), recording.end(), [&](const AngleStream& angle) { return angle.title == title; });
    return found == recording.end() ? nullptr : &*found;
}

struct MatchDayLiveStream : ::testing::Test {
    // Records the match day once for the suite (MatchdayLiveEndTest.cpp).
    static void SetUpTestSuite();
    void SetUp() override
    {
        SKIP_WITHOUT_FFMPEG();
        ASSERT_TRUE(results().failure.isEmpty()) << results().failure.toStdString();
        ASSERT_EQ(results().recordings.size(), 2u);
    }
    static const std::vector<std::vector<AngleStream>>& recordings() { return results().recordings; }
    static const Results& all() { return results(); }
};

} // namespace liveend
