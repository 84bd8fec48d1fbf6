#pragma once

#include "capture/AVCaptureDeviceVideoReconnectSettings.h"
#include "capture/CameraEngineDelegate.h"
#include "capture/CameraEngineError.h"
#include "capture/CameraDeviceWatch.h"
#include "capture/CameraRecorder.h"
#include "capture/CameraSource.h"
#include "capture/CaptureAudioLevels.h"
#include "capture/DeckLinkDeviceBrowser.h"
#include "capture/DeckLinkInputDelegate.h"
#include "capture/IPCapture.h"
#include "capture/VideoWriterDelegate.h"
#include "media/AssetWriterSettings.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CaptureDevice;
class CaptureInputDevice;
class OutputCodec;
class OutputFormat;

// The capture of one camera angle, made of three parts that each own their state: its source (`CameraSource`: an
// attached device through the capture session, a DeckLink input, or a network camera reader, and the sound
// meters), its recorder (`CameraRecorder`: the recording's life, the lock queue, the writer and its live feed) and
// its device watch (`CameraDeviceWatch`: losses and returns). Every video frame goes to the delegate on the
// delivering thread first, then to the recorder; sound goes through the recorder's lock queue synchronously. The
// engine is what its owner, the readers, the card and the writer talk to; it reports to its delegate. Destroying
// the engine stops its source and drops its delegate.
class CameraEngine final : public std::enable_shared_from_this<CameraEngine>,
                           public IPCaptureDelegate,
                           public DeckLinkInputDelegate,
                           public DeckLinkDeviceBrowserDelegate,
                           public VideoWriterDelegate {
public:
    static constexpr const char* logCategory = "Quorlane.CameraEngine";
    static constexpr const char* lockQueueLabel = "com.Quorlane.LockQueue";
    static constexpr const char* recordingQueueLabel = "com.Quorlane.RecordingQueue";
    static constexpr auto audioLevelInterval = std::chrono::milliseconds(100);
    // How long a recording with sound waits, from its first frame, for the first audio sample.
    static constexpr auto audioWait = std::chrono::seconds(5);
    static constexpr auto captureClockInterval = std::chrono::milliseconds(100);
    static constexpr std::int32_t captureDurationTimescale = 60000;
    // Pictures waiting on the lock queue for the writer, once the file is written: a second of the camera's
    // measured rate (its declared one before it is measured), within these bounds.
    static constexpr int minimumQueuedPictures = 10;
    static constexpr int maximumQueuedPictures = 120;
    static constexpr int defaultQueuedPictures = 30;
    // While the camera is lost, how often the listed devices are looked at for its return.
    static constexpr auto reconnectCheckInterval = std::chrono::milliseconds(500);

    // Builds the capture of the source (`setupSession`); reports of the build reach the delegate on this thread.
    static std::shared_ptr<CameraEngine> create(const QString& angleName, std::shared_ptr<CaptureDevice> videoDevice,
        std::shared_ptr<CaptureDevice> audioDevice, const VideoWriterSettings& videoOutputSettings,
        const std::optional<AudioWriterSettings>& audioOutputSettings, std::shared_ptr<CameraEngineDelegate> delegate,
        std::shared_ptr<CameraEngineTimelineDelegate> timelineDelegate, bool logging);
    // The engine of a recording without video: "Angle 1", no devices, nothing built.
    static std::shared_ptr<CameraEngine> createFake(
        std::shared_ptr<CameraEngineDelegate> delegate, std::shared_ptr<CameraEngineTimelineDelegate> timelineDelegate);
    ~CameraEngine() override;

    const QString angleName;

    // Whether the engine's lines go to the log.
    bool isLogging() const { return m_logging.load(); }
    void setLogging(bool logging) { m_logging = logging; }
    // A recording without video: no devices, nothing written.
    bool isFakeCapture() const { return m_fakeCapture; }
    // The recording's life now, one value; any thread.
    std::shared_ptr<const RecordingLife> recordingLife() const { return m_recorder.life(); }
    bool isCapturing() const { return recordingLife()->isCapturing(); }
    // The writer of the recording failed: nothing more is written until the next recording.
    bool hasError() const { return recordingLife()->writeFailed; }
    // The attached camera or the card is lost and not back yet.
    bool isDisconnected() const { return m_watch.isDisconnected(); }
    // The card delivers the sound as well as the pictures.
    bool usesDeckLinkOnly() const { return m_source.usesDeckLinkOnly(); }
    // The channels of sound the source delivers, metered for the analyst.
    int enabledAudioChannels() const { return m_source.enabledAudioChannels(); }
    void setEnabledAudioChannels(int channels) { m_source.setEnabledAudioChannels(channels); }
    // The running recording's pictures dropped (by the source, the reader, the lock queue or the writer's time line)
    // and those the busy encoder refused: the counts its log gives as "Pictures dropped" and "Pictures refused by
    // the busy encoder".
    std::int32_t droppedFrames() const { return m_recorder.droppedFrames(); }
    std::int32_t refusedPictures() const { return m_recorder.refusedPictures(); }
    // Set once `stopSession` was asked for: the engine delivers nothing more.
    bool isSessionStopped() const { return m_source.isSessionStopped(); }
    // Whether the recording's live feed is on (a writer made now starts it).
    bool isLiveFeedOn() const { return m_recorder.isLiveFeedOn(); }

    std::optional<double> frameRate() const;
    // How many pictures the lock queue holds for the writer before it drops the next one.
    int queuedPictureLimit() const;
    // Where `viewer` shows this engine's pictures, in device pixels (empty: it shows them no more). A network
    // camera's display copy is made at the largest such size, never larger than the stream's; without viewers at
    // the stream's own size. Any thread.
    void setPreviewSize(const void* viewer, QSize size);
    QSize previewPictureSize() const override;
    // The attached camera's identity and format at construction, to recognise and restore it after a loss.
    const std::optional<AVCaptureDeviceVideoReconnectSettings>& lostConnectionVideoDevice() const
    {
        return m_watch.lostConnectionVideoDevice();
    }
    std::shared_ptr<const OutputFormat> remoteOutput() const;
    // The live feed's preset; without a codec it encodes H.264.
    void setRemoteOutput(std::shared_ptr<const OutputFormat> preset, std::shared_ptr<const OutputCodec> codec = {});
    // The project's live output: turns the live feed on (with the live output preset) or off, in the running
    // writer and in the next one, when it changed.
    void startLiveFeed();
    void stopLiveFeed();
    std::optional<QString> filePath() const;

    std::shared_ptr<CameraEngineDelegate> delegate() const;
    void setDelegate(std::shared_ptr<CameraEngineDelegate> delegate);
    std::shared_ptr<CameraEngineTimelineDelegate> timelineDelegate() const;
    void setTimelineDelegate(std::shared_ptr<CameraEngineTimelineDelegate> delegate);
    std::shared_ptr<CaptureDevice> videoDevice() const;
    std::shared_ptr<CaptureDevice> audioDevice() const;
    VideoWriterSettings videoOutputSettings() const;
    std::optional<AudioWriterSettings> audioOutputSettings() const;
    std::shared_ptr<CameraEngineRecordingWriter> videoWriter() const;
    void setVideoWriter(std::shared_ptr<CameraEngineRecordingWriter> writer);
    // The session of an attached device; null for the other kinds and after `stopSession`.
    bool hasCaptureSession() const;
    bool isSessionRunning() const;

    void setupSession();
    // Starts the DeckLink streams and the session, each device held for configuration while the session starts.
    void startSession();
    // Lets go of its devices without stopping them: a new engine takes over the running network reader.
    void releaseDevices();
    // Stops and dismantles the capture. With a network reader it returns at once and `completion` runs from the
    // reader's thread once it stopped; otherwise `completion` runs before it returns.
    void stopSession(std::function<void()> completion = {});
    // Asks the capture of an attached device to end without waiting for it, so that several engines stopped
    // together end at once; `stopSession` must follow.
    void requestStop();

    // Entry points of the sources.
    void processVideo(const CaptureVideoSample& sample);
    void appendAudioSample(const CaptureAudioSample& sample);
    // At most one true answer per `audioLevelInterval`; called on the one thread that delivers the sound.
    bool shouldSendAudioLevels();
    // Levels of an attached microphone: one meter per channel of the device.
    void sendPreviewAudioLevels(const CaptureAudioSample& sample);
    // Levels of a DeckLink card or a network camera, from the samples, for `enabledAudioChannels` channels.
    void computeAudioLevels(const CaptureAudioSample& sample);
    void sendAudioLevel(int channel, float level);
    // The power of each channel of the last metered block of an attached microphone.
    std::vector<AudioChannelPower> lastAudioPowers() const;
    // A line of the network reader: into the engine's log, and dated into the recording log while a writer exists.
    void logMessage(const QString& message) override;

    // Recording (the recorder's), on the main thread. `completion` runs on the main thread once the
    // recording is armed; not at all for an engine already recording or a refused file.
    void prepareRecording(const QString& path, std::function<void()> completion = {});
    // Creates the file's folder; refuses a file that exists.
    bool prepareRecordingURL(const QString& path);
    // `completion` runs on the main thread once the file is finished or discarded; not at all when not recording.
    void stopRecording(std::function<void()> completion = {});
    MediaTime captureDuration() const;
    std::optional<double> fileDuration() const;
    // The length of the last recording finished into `path`, as its writer wrote it; none for another file.
    std::optional<double> finishedDuration(const QString& path) const;
    // Seconds of the media clock where the recording into `path` has its time 0 (its first picture); none for
    // another file or before its first picture.
    std::optional<double> recordingClockStart(const QString& path) const;
    // The rate the source now delivers, as the writer's frame check measured it.
    void receivedFrameRate(std::int32_t rate);
    // Seconds of the host clock for the capture clock and the writers; the steady clock unless a test sets one.
    void setMediaClock(std::function<double()> clock);
    double mediaTime() const;

    void writerStarted(const QString& path) override;
    void writerFailed(const QString& error) override;
    void frameRateChanged(std::int32_t rate) override;
    void liveFeedFailed(const QString& error) override;
    void pictureRefused() override;
    void pictureDropped() override;
    void segmentationDataCreated(const std::shared_ptr<fMP4SegmentationData>& store, const QString& path) override;

    void ipCaptureVideo(const CaptureVideoSample& sample) override;
    void ipCaptureAudio(const CaptureAudioSample& sample) override;
    void networkFrameDropped() override;
    void networkConnectionLost(bool isError) override;
    void networkReconnected() override;
    void networkCaptureStopped() override;
    void deckLinkCapturedVideo(DeckLinkDevice& device, const CaptureVideoSample& sample) override;
    void deckLinkCapturedAudio(DeckLinkDevice& device, const CaptureAudioSample& sample) override;
    void deckLinkDeviceAdded(const std::shared_ptr<DeckLinkDevice>& device) override;
    void deckLinkDeviceRemoved(const std::shared_ptr<DeckLinkDevice>& device) override;

    // Loss and return of an attached device (the device watch's), on the main thread. The session tells of
    // an input that stopped delivering by itself; while the camera is lost, every device that newly appears in
    // the listing is offered to `deviceWasConnected`, which takes it back when it is the same camera with the
    // same format. The recording goes on in the same file.
    void videoDeviceLost();
    void audioDeviceLost();
    void deviceWasConnected(const std::shared_ptr<CaptureInputDevice>& device);
    // The device now delivering the pictures: the returned one after a loss, else the connection's own.
    std::shared_ptr<CaptureInputDevice> videoInputDevice() const;

private:
    CameraEngine(const QString& angleName, std::shared_ptr<CaptureDevice> videoDevice,
        std::shared_ptr<CaptureDevice> audioDevice, const VideoWriterSettings& videoOutputSettings,
        const std::optional<AudioWriterSettings>& audioOutputSettings, std::shared_ptr<CameraEngineDelegate> delegate,
        std::shared_ptr<CameraEngineTimelineDelegate> timelineDelegate, bool logging, bool fake);
    friend class CameraRecorder;
    friend class CameraSource;
    friend class CameraDeviceWatch;

    void logInternalLine(const QString& message) const;
    void report(CameraEngineError error, const std::optional<QString>& underlying, bool isError);

    mutable std::mutex m_mutex;
    std::shared_ptr<CameraEngineDelegate> m_delegate;
    std::shared_ptr<CameraEngineTimelineDelegate> m_timelineDelegate;
    std::atomic<bool> m_logging { true };
    const bool m_fakeCapture;
    CameraSource m_source;
    CameraDeviceWatch m_watch;
    // Last: destroyed first, its lock queue running what was queued while the source and the watch still exist.
    CameraRecorder m_recorder;
};
