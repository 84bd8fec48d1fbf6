#pragma once

#include "capture/CameraEngineDelegate.h"
#include "capture/RecordingLife.h"
#include "media/AssetWriterSettings.h"
#include "media/MediaTime.h"
#include "platform/SerialQueue.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class CameraEngine;
class OutputCodec;
class OutputFormat;
class QTimer;
class USBDeviceLock;

// The recording half of an engine: its recording's life, the lock queue that feeds the writer, the writer's
// creation and end, its live feed, the capture clock and the file-duration check. The sources offer it every
// picture and block of sound; what it does with one is decided from one snapshot of the life.
class CameraRecorder {
public:
    CameraRecorder(CameraEngine& engine, const VideoWriterSettings& videoOutputSettings,
        const std::optional<AudioWriterSettings>& audioOutputSettings);
    ~CameraRecorder();
    CameraRecorder(const CameraRecorder&) = delete;
    CameraRecorder& operator=(const CameraRecorder&) = delete;

    // The recording's life now; any thread.
    std::shared_ptr<const RecordingLife> life() const;

    VideoWriterSettings videoOutputSettings() const;
    std::optional<AudioWriterSettings> audioOutputSettings() const;
    // The channels the source delivers, as the source was set up with them.
    void setAudioChannels(int channels);

    bool prepareRecordingURL(const QString& path);
    void prepareRecording(const QString& path, std::function<void()> completion);
    void stopRecording(std::function<void()> completion);
    // A test stands in a writer of its own.
    void setVideoWriter(std::shared_ptr<CameraEngineRecordingWriter> writer);

    // From the delivering thread, after the preview has it.
    void offerPicture(const CaptureVideoSample& sample);
    // From the one thread that delivers the sound; returns once the lock queue took it.
    void offerSound(const CaptureAudioSample& sample);

    int queuedPictureLimit() const;
    // The recording's pictures dropped (by the source, the reader, the full lock queue or the writer's time line)
    // and refused by the busy encoder, as its log counts them.
    std::int32_t droppedFrames() const { return m_droppedFrames.load(); }
    std::int32_t refusedPictures() const { return m_refusedPictures.load(); }
    // Counts a picture the source dropped, for the writer's log too.
    void countDroppedFrame();
    // A picture lost while a writer records: counted, the analyst told. Dropped by the network reader or the full
    // lock queue (the writer told too), by the writer's time line (a slot already written), or refused by the busy
    // encoder.
    enum class Loss { droppedBeforeWriting, droppedByWriter, refused };
    void pictureLost(Loss loss);

    MediaTime captureDuration() const;
    std::optional<double> fileDuration() const;
    std::optional<double> finishedDuration(const QString& path) const;
    // Seconds of the media clock where the recording into `path` has its time 0: the running writer's, or the one
    // it had when it finished; none for another file or before its first picture.
    std::optional<double> recordingClockStart(const QString& path) const;
    void receivedFrameRate(std::int32_t rate);
    void setMediaClock(std::function<double()> clock);
    double mediaTime() const;

    std::shared_ptr<const OutputFormat> remoteOutput() const;
    void setRemoteOutput(std::shared_ptr<const OutputFormat> preset, std::shared_ptr<const OutputCodec> codec);
    bool isLiveFeedOn() const { return m_liveFeed.load(); }
    void startLiveFeed();
    void stopLiveFeed();
    // The lost camera is back: the writer bridges the gap and its live feed starts again when it was on.
    void deviceReconnected();
    // The microphone is gone: the file's sound ends here.
    void audioLost();
    // A line into the running recording's log.
    void writeLogLine(const QString& message, bool dated) const;

    void writerStarted(const QString& path);
    void writerFailed(const QString& error);
    void liveFeedFailed(const QString& error);
    void segmentationDataCreated(const std::shared_ptr<fMP4SegmentationData>& store, const QString& path);

private:
    // The one place the life changes: `next` makes the next value from the current one (none: no change), and the
    // value is published whole. Returns whether it changed; `after` gets the life after the call.
    bool change(const std::function<std::optional<RecordingLife>(const RecordingLife&)>& next,
        std::shared_ptr<const RecordingLife>* after = nullptr);
    // Runs `work` on the main thread while the engine exists.
    void onMain(std::function<void()> work) const;
    void recordPicture(const CaptureVideoSample& sample, double arrived);
    void recordSound(const CaptureAudioSample& sample);
    std::shared_ptr<const RecordingLife> startWriter(const CaptureAudioSample* audio);
    void writeDeviceLines(CameraEngineRecordingWriter& writer);
    void audioWaitExpired(int generation);
    void startCaptureTimer(std::optional<double> from = std::nullopt);
    // The capture clock's reading now: from the file's time 0 once the writer placed it (it moves earlier while
    // the first pictures tell that the first came late), so that the clock and the file agree.
    MediaTime captureClockReading() const;
    void setCaptureDuration(const MediaTime& duration);
    void startFileDurationCheck();
    void checkFileDuration();
    void startFakeRecording();
    void recordingFinished(int generation, const std::optional<QString>& path,
        const std::shared_ptr<CameraEngineRecordingWriter>& writer, std::function<void()> completion);
    LiveOutputPreset liveOutputPreset() const;
    void turnLiveFeed(bool on);
    void setWritersLiveFeed(CameraEngineRecordingWriter& writer, bool on);

    CameraEngine& m_engine;
    mutable std::mutex m_lifeMutex;
    std::shared_ptr<const RecordingLife> m_life;

    mutable std::mutex m_mutex;
    VideoWriterSettings m_videoOutputSettings;
    std::optional<AudioWriterSettings> m_audioOutputSettings;
    // Sound given up on in the last recording; expected again in the next.
    std::optional<AudioWriterSettings> m_droppedAudioOutputSettings;
    std::shared_ptr<const OutputFormat> m_remoteOutput;
    std::shared_ptr<const OutputCodec> m_remoteOutputCodec;
    std::function<double()> m_clock;
    MediaTime m_captureDuration = MediaTime::zero();
    std::optional<double> m_fileDuration;
    std::optional<std::pair<QString, double>> m_finishedDuration;
    std::optional<std::pair<QString, double>> m_finishedClockStart;
    // Whether the live feed is on: a writer made now starts it.
    std::atomic<bool> m_liveFeed { false };
    // Held while the feed is turned on or off and while a new writer is taken, so that a writer being made, which
    // read the feed before, is told of a change exactly once: by the turn, or by its taking.
    std::mutex m_liveFeedMutex;
    std::atomic<std::int32_t> m_droppedFrames { 0 };
    std::atomic<std::int32_t> m_refusedPictures { 0 };
    // Pictures handed to the lock queue that it has not taken yet.
    std::atomic<int> m_queuedPictures { 0 };
    // The rate the writer's frame check last measured; 0 before it measured one.
    std::atomic<std::int32_t> m_measuredFrameRate { 0 };
    // Set while the full lock queue drops pictures, so that an episode is logged once.
    std::atomic<bool> m_queueDropping { false };

    // Of the main thread: the capture clock and the file-duration check.
    double m_captureStartTime = 0;
    bool m_lockCheckFileDuration = false;
    std::unique_ptr<QTimer> m_captureTimer;
    std::unique_ptr<QTimer> m_checkTimer;
    // Of the lock queue: the USB camera's lock while it records.
    std::unique_ptr<USBDeviceLock> m_usbLock;
    // Last: destroyed first, running what was queued while the fields it uses still exist.
    SerialQueue m_lockQueue;
};
