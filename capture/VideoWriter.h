#pragma once

#include "capture/CameraEngineDelegate.h"
#include "capture/OutputFormat.h"
#include "capture/RecordingClock.h"
#include "capture/RecordingLog.h"
#include "capture/RecordingTimeline.h"
#include "capture/SegmentAssetWriter.h"
#include "capture/VideoWriterDelegate.h"
#include "media/AssetWriter.h"
#include "media/AssetWriterSettings.h"
#include "media/MediaTime.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class fMP4SegmentationData;

// How a `VideoWriter` keeps time and where its work runs; tests give it a clock of their own.
struct VideoWriterOptions {
    // Seconds of the host clock; the steady clock when unset.
    std::function<double()> clock;
    // The engine's lock queue, where the samples come from: the once-a-second frame check and every change of the
    // live feed run there. When unset the frame check runs on the timer's thread and the live feed's changes on
    // the calling thread, which the caller then serialises with its appends.
    std::function<void(std::function<void()>)> lockQueue;
    // False leaves the frame check and the live feed's hold to the caller (`checkFrameRate`, `holdLivePicture`).
    bool frameCheckTimer = true;
    // The live feed from the start, with the live output preset.
    bool startSegmentWriter = false;
    LiveOutputPreset liveOutput;
};

// The recorder of one angle: a fragmented QuickTime movie (5 s fragments) and its recording log. Every picture
// and every sound goes where its own time puts it on the recording clock, which starts with the first picture
// (`RecordingClock` maps the source's clock onto it, `RecordingTimeline` lays the file's pictures on the frame
// rate's slots and the sound end to end with silence for gaps). A key frame opens every second of the clock. With
// a whole-number expected frame rate a frame check once a second also watches what the source really delivers
// and tells the engine of a lower rate and of its return. Samples come from the engine's lock queue; a sample
// the encoder is not ready for is refused, never waited for: a picture leaves the one before it on screen, a
// sound becomes silence; a second's key frame still goes in, into the queue's small reserve.
//
// A camera's absence is held by the picture before, written again as a key frame at each second of it.
// With the live feed on, a `SegmentAssetWriter` encodes the same samples again, on the same slots of the clock,
// into one-second segments
// (VideoWriterLiveFeed.cpp): the first initialization segment creates the angle's part store, each media segment
// becomes its next part, and any failure stops only the feed.
class VideoWriter final : public CameraEngineRecordingWriter,
                          public SegmentAssetWriterDelegate,
                          public std::enable_shared_from_this<VideoWriter> {
public:
    // Frame checks evaluated together before the rate changes.
    static constexpr std::size_t frameCheckWindow = 5;

    using Options = VideoWriterOptions;

    // Never null. A file that cannot be created leaves the writer without a file writer (`creationError`), and a
    // video input that cannot be added tells `delegate` at once; either way nothing is ever written.
    static std::shared_ptr<VideoWriter> create(const QString& path, std::optional<double> expectedFrameRate,
        const VideoWriterSettings& videoSettings, const std::optional<AudioWriterSettings>& audioSettings,
        std::weak_ptr<VideoWriterDelegate> delegate, Options options = {});
    ~VideoWriter() override;

    bool appendVideoSample(const CaptureVideoSample& sample) override;
    bool appendAudioSample(const CaptureAudioSample& sample) override;
    void writeLogLine(const QString& text, bool dated) override;
    void pictureDroppedBeforeWriting() override;
    // Finishes the file, or discards it when the pictures it was handed cover under 1 s; `completion` runs exactly
    // once. The pictures handed over count, not only those the encoder took: a busy encoder refuses some, and
    // the file's time line then ends short of what the camera delivered.
    void finish(std::function<void()> completion) override;
    // At a known frame rate the file is made to reach the stop: frames the source still had on their way, or a
    // busy encoder refused, or a camera away at the stop, would leave it short of the recording clock. The last
    // picture is held to the stop (a key frame at each second of an absence), and the sound runs on to it as silence.
    void endAt(double clockTime) override;
    bool didComplete() const override;
    std::optional<double> writtenDuration() const override;
    std::optional<double> clockStart() const override;

    // Counts the pictures handed over per second since the last check (the first check only starts the count).
    void checkFrameRate();
    // Before the file is finished: `endAt`'s hold of the last picture.
    void holdLastPictureToTheEnd();
    // The picture before written again into a gap ahead of `next` (a camera's absence), a key frame at each of
    // its whole seconds; `finishing`: the end's, taken even by a full queue. Refused: one was, and ended the run.
    enum class Repeats { none, written, refused };
    Repeats repeatLastPictureBefore(const RecordingTimeline::Picture& next, bool finishing = false);
    // Evaluates the frame counts five at a time and switches the rate where they say so.
    void setReceivedFrames(std::vector<std::int32_t> frames);
    void switchFrameRate(std::int32_t rate);
    // The lost video device is back: the rate watched returns to the one first asked for.
    void deviceReconnected() override;
    // Through the lock queue: no sound is taken after it.
    void markAudioFinished() override;

    // Live feed. Both go through the lock queue. A new preset while a segment writer runs applies to the next one.
    void configureSegmentWriter(const LiveOutputPreset& preset) override;
    void finishSegmentWriter() override;
    void handleSegment(const SegmentAssetWriter& writer, const QByteArray& data, AssetWriter::SegmentType type,
        const std::optional<AssetWriter::SegmentReport>& report) override;
    void failSegmentWriter(const SegmentAssetWriter& writer, SegmentAssetWriterError error) override;
    // Read on the lock queue (or where the caller serialises the feed).
    std::shared_ptr<SegmentAssetWriter> segmentWriter() const { return m_segmentWriter; }
    // On the lock queue, a few times a second: while the camera sends nothing the live feed gets the picture before
    // at each whole second of the clock as it passes, as the file gets it when the camera is back, so that a
    // player following live sees a part each second through a camera's absence.
    void holdLivePicture();
    static constexpr double liveHoldAfter = 0.5;

    const std::optional<QString>& creationError() const { return m_creationError; }
    bool hasVideoInput() const { return m_videoInputAdded; }
    bool hasAudioInput() const { return m_audioInputAdded; }
    bool hasLog() const { return bool(m_log); }
    bool hasFrameCheckTimer() const { return m_hasTimer; }
    bool isReadyForMoreMediaData(bool video) const;
    std::optional<AssetWriter::Status> fileWriterStatus() const;
    std::optional<std::int32_t> timeScale() const;
    std::optional<double> expectedFrameRate() const;
    std::vector<std::int32_t> receivedFrames() const;

private:
    VideoWriter(const QString& path, const VideoWriterSettings& videoSettings,
        const std::optional<AudioWriterSettings>& audioSettings, std::weak_ptr<VideoWriterDelegate> delegate,
        Options options);
    double now() const;
    void log(const QString& text, bool dated = true);
    // Counted in the log at the end, and told to the engine at once.
    void countRefusedPicture();
    void postStarted();
    void postFailed(const QString& error);
    // Seconds of the recording clock of a sample that arrived at `arrival`; the first picture starts the clock.
    double clockTime(RecordingClock::Kind kind, const MediaTime& source, double arrival);
    void startFrameCheckTimer();
    void stopFrameCheckTimer();
    // With the timing lock held; the rate to tell the delegate of, when it changed.
    std::optional<std::int32_t> evaluateReceivedFrames();
    std::optional<std::int32_t> switchFrameRateLocked(std::int32_t rate);
    void notifyFrameRate(std::optional<std::int32_t> rate);
    // Interleaved float samples in the recording's channel count.
    std::vector<float> audioSamples(const CaptureAudioSample& sample) const;
    void onLockQueue(std::function<void()> work);
    // The live feed's steps, on the lock queue.
    void configureSegmentWriterNow(const LiveOutputPreset& preset);
    void startSegmentWriterIfNeeded();
    // `stopped` runs once the live feed's writer has ended (at once when there is none).
    void finishSegmentWriterNow(std::function<void()> stopped = {});
    void segmentWriterStopped(const std::shared_ptr<SegmentAssetWriter>& writer);
    void receiveSegment(
        const QByteArray& data, AssetWriter::SegmentType type, const std::optional<AssetWriter::SegmentReport>& report);
    void liveFeedFailed(const QString& error, const QString& logLine);

    const QString m_path;
    const VideoWriterSettings m_videoSettings;
    std::optional<AudioWriterSettings> m_audioSettings;
    const std::weak_ptr<VideoWriterDelegate> m_delegate;
    const Options m_options;
    std::shared_ptr<AssetWriter> m_fileWriter;
    std::unique_ptr<RecordingLog> m_log;
    std::optional<QString> m_creationError;
    bool m_videoInputAdded = false;
    bool m_audioInputAdded = false;
    bool m_didReceiveVideo = false;
    bool m_finished = false;
    bool m_audioEnded = false;
    std::optional<MediaTime> m_videoSourceTime;
    std::optional<MediaTime> m_firstVideoSourceTime;
    std::optional<MediaTime> m_firstAudioSourceTime;
    std::optional<MediaTime> m_lastVideoTime;
    RecordingClock m_clock;
    std::unique_ptr<RecordingTimeline> m_timeline;
    // Seconds of the host clock where the recording clock starts: the first picture's. Published for other
    // threads (NaN: none yet).
    std::optional<double> m_clockStart;
    std::atomic<double> m_publishedClockStart { std::numeric_limits<double>::quiet_NaN() };
    // How far the last picture's slot lies from its own time: the sound moves with it, so that a picture and the
    // sound taken with it stay together however the pictures fall on the frame rate's slots.
    double m_slotShift = 0;
    // How far the pictures handed over while writing reach on the recording clock, each with its duration.
    MediaTime m_receivedVideoSpan = MediaTime::zero();
    // Pictures handed over while writing that the encoder's full queue turned away: lost to the file.
    std::int64_t m_refusedPictures = 0;
    std::atomic<std::int64_t> m_droppedBeforeWriting { 0 };
    QImage m_lastPicture;
    // Its decoded form, when that is what the file encodes.
    std::shared_ptr<const AVFrame> m_lastDecoded;
    std::optional<double> m_endTime;

    // The live feed, changed on the lock queue only.
    bool m_startSegmentWriter = false;
    std::shared_ptr<SegmentAssetWriter> m_segmentWriter;
    std::optional<VideoWriterSettings> m_videoOutputSettingsSegmentWriter;
    std::optional<AudioWriterSettings> m_audioOutputSettingsSegmentWriter;
    std::shared_ptr<fMP4SegmentationData> m_segmentationData;
    // The part store of a feed that ended, still served; finished before a new feed of this file makes its own.
    std::shared_ptr<fMP4SegmentationData> m_endedSegmentationData;
    // The host time the last picture came in, and the last picture the live feed held for the camera.
    std::optional<double> m_lastPictureArrival;
    std::optional<MediaTime> m_liveHeldTo;

    // The time line, shared by the appends and the frame check.
    mutable std::mutex m_timingMutex;
    double m_realStartTime = 0;
    std::optional<std::int32_t> m_originalTimeScaleRequested;
    std::optional<std::int32_t> m_timeScale;
    std::optional<double> m_expectedFrameRate;
    std::vector<std::int32_t> m_receivedFrames;
    bool m_rateTold = false;
    // Pictures handed over since the last frame check, and when that was.
    std::int32_t m_picturesSinceCheck = 0;
    std::optional<double> m_lastCheck;
    bool m_didSetUpTimer = false;

    // The frame check's timer: a thread ticking ten times a second from its start until stopped, holding the live
    // picture at each tick and checking the frame rate at every tenth. Its state outlives the writer, which the
    // thread holds only weakly.
    struct TimerState;
    bool m_hasTimer = false;
    std::shared_ptr<TimerState> m_timerState;
    std::thread m_timer;
};
