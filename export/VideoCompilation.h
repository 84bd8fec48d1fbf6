#pragma once

#include "media/MediaTime.h"
#include "media/TimeRange.h"
#include "platform/DocumentError.h"
#include "platform/Expected.h"
#include "platform/MainThreadTimer.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Angle;
class AngleVideo;
class Composition;
class CompositionTrack;
struct RemoteHighlight;

// The videos of one camera angle as one composition on the project time line: each video at its start with its
// trims, the stretches before a video and up to the end of the longest angle filled with the empty-angle picture
// (black, or the PAL test screen per "emptyAngleVideo"). The composition can then be cut to time ranges played
// back to back, which the part export and the streamed highlights of a still growing recording use.
//
// A compilation is used by one thread at a time: the main thread, or the compositor's rendering thread when an
// angle's cached composition is missing. Insert failures are shown in an alert; off the main thread they are
// logged and the alert goes up later on the main thread, so a worker never waits for it.
class VideoCompilation : public std::enable_shared_from_this<VideoCompilation> {
public:
    using Completion = std::function<void(std::shared_ptr<Composition> composition)>;
    // Runs `work` on the main thread after `delayMs`; tests put a clock of their own here.
    using RetryScheduler = std::function<void(int delayMs, std::function<void()> work)>;

    static std::shared_ptr<VideoCompilation> create();
    // Compiles the angle's videos; the common end comes from the angle's model.
    static std::shared_ptr<VideoCompilation> initForAngle(const std::shared_ptr<Angle>& angle);
    // The files end to end from 0, untrimmed; files that cannot be opened are left out.
    static std::shared_ptr<VideoCompilation> initForFiles(const QStringList& paths);
    // Only the empty-angle picture over `range`; nothing when the picture is missing.
    static std::shared_ptr<VideoCompilation> initPlaceholder(const TimeRange& range);
    // A new compilation holding the angle's cached composition (built first when missing), without an angle.
    static std::shared_ptr<VideoCompilation> compilation(const std::shared_ptr<Angle>& angle);
    // Makes angles build their cached compositions as compilations. Called once at start-up.
    static void installAngleCompositionBuilder();

    // DocumentError::VideoFileNotValid when the file has no video track or its video cannot be decoded;
    // otherwise true when the video lies in other files (a reference movie).
    static Expected<bool, DocumentFailure> isReferenceMovie(const QString& path);
    // The resource movie `name`.mov as a composition of its whole length; nothing when it is missing.
    static std::shared_ptr<Composition> resourceMovieComposition(const QString& name);

    std::shared_ptr<Composition> composition;
    std::vector<std::shared_ptr<AngleVideo>> angleVideos;
    bool retryCreating = true;
    bool isResizing = false;
    std::shared_ptr<Angle> angle;
    bool remoteHighlights = false;
    RetryScheduler retryScheduler;

    // Rebuilds `composition` from `videos` (in their order); keeps the old one when the tracks cannot be made.
    void compileAngle(std::vector<std::shared_ptr<AngleVideo>> videos);
    // `composition` cut to `ranges`, back to back in list order, with a timecode track over the whole length.
    // Nothing when a range ends more than 0.5 s past what the angle and the composition hold (with
    // `retryCreating`; a compilation of remote highlights then reloads the angle's files for the next try).
    std::shared_ptr<Composition> compositionForRanges(const std::vector<TimeRange>& ranges);
    // Tries again 1 s later on the main thread, compiling the videos anew, up to `maximumAttempts`; the
    // completion runs once, with nothing after the last attempt. The first attempt and its completion run on
    // the caller's thread.
    void compositionForRangesWithRetry(
        std::vector<TimeRange> ranges, int maximumAttempts, int attempt, Completion completion);
    // The highlights' start to end as ranges, retried; marks the compilation as one of remote highlights.
    void compileRanges(const std::vector<RemoteHighlight>& highlights, int maximumAttempts, Completion completion);

    // The resource pictures, each looked up once per compilation.
    std::shared_ptr<Composition> blackFrame();
    std::shared_ptr<Composition> testFrame();
    // The test screen when "emptyAngleVideo" is "Display as PAL testing screen", else black.
    std::shared_ptr<Composition> emptyAngleFrame();

private:
    VideoCompilation() = default;
    // The empty-angle picture scaled over `range` of `target`; nothing happens when it is missing.
    void fillWithEmptyAngle(CompositionTrack& target, const TimeRange& range, const QSize& naturalSize,
        const std::shared_ptr<Composition>& picture);
    void scheduleRetry(std::function<void()> work);

    std::mutex m_framesMutex;
    std::optional<std::shared_ptr<Composition>> m_blackFrame;
    std::optional<std::shared_ptr<Composition>> m_testFrame;
    MainThreadTimer m_retryTimer;
};
