#pragma once

#include "capture/IPCapture.h"
#include "capture/IPCaptureAudioCodec.h"
#include "capture/IPCaptureClock.h"
#include "capture/IPCaptureError.h"
#include "capture/IPCaptureSoundLayout.h"
#include "capture/IPCaptureTiming.h"
#include "capture/IPCaptureVideoCodec.h"
#include "media/NetworkStreamReader.h"
#include "platform/Expected.h"
#include "platform/SerialQueue.h"

#include <QSizeF>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>


// The reader of one network camera. Made open (streams listed), it reads and decodes on a thread of its own once
// started and hands pictures and sound to its delegate from two serial queues, in decoding order. A stream silent
// for `timeout` seconds, or a failed read, is reported as lost; it then reconnects every five seconds until it
// succeeds or is stopped; a reconnection's first pictures and sound are held (a few seconds at most) until its
// lateness is judged, and handed over together on one clock. A stop ends a blocking read at once. The address may
// hold a password: it never reaches a log, which names the connection's unique ID instead.
class IPCaptureReader final : public IPCapture, public std::enable_shared_from_this<IPCaptureReader> {
public:
    static constexpr auto reconnectDelay = std::chrono::seconds(5);
    static constexpr double defaultTimeout = 5.0;
    // A picture decoded this much later than the connection's earliest: the machine cannot decode the camera's
    // pictures as fast as they come. The video packets are then read but not decoded (each counted as dropped) up
    // to the next key frame, where decoding goes on near the live edge: the pictures that are decoded stay on the
    // recording clock instead of falling ever later behind it.
    static constexpr double skipLateness = 0.5;

    // Opens the connection's address and lists its streams. `cancelled`, polled while the address opens, ends a
    // probe that another one replaced.
    static Expected<std::shared_ptr<IPCaptureReader>, IPCaptureFailure> initWithConnection(
        std::shared_ptr<NetworkCameraConnection> connection,
        std::shared_ptr<IPCaptureClock> clock = IPCaptureClock::steady(), std::function<bool()> cancelled = {});
    ~IPCaptureReader() override;

    // IPCapture
    void setDelegate(std::weak_ptr<IPCaptureDelegate> delegate) override;
    bool isRunning() const override { return m_isRunning.load(); }
    std::optional<QString> start() override;
    void requestStop() override { m_stopCapture.store(true); }
    // A stop was asked for: the reader is going, whether or not it has closed its stream yet.
    bool stopRequested() const { return m_stopCapture.load(); }
    void clearLastFrameDate() override { m_lastFrame.store(noDate); }
    std::shared_ptr<NetworkCameraConnection> connection() const override;
    double videoAvgFrameRate() const override;

    // Opens the decoders and starts the read loop. A running or stopping reader only fires its stop callback.
    // Throws IPCaptureFailure.
    void startCapture();
    // Runs once on the main thread when the reader has stopped.
    void setStopCallback(std::function<void()> callback);

    std::vector<IPCaptureVideoCodec> videoStreams() const;
    std::vector<IPCaptureAudioCodec> audioStreams() const;
    // The size of the video stream read: the connection's `selectedVideo`, the first when that lies outside.
    std::optional<QSizeF> selectedVideoStream() const;
    // A position in `audioStreams`; none (and a position outside the list) reads no sound.
    void setAudioStreamIndex(std::optional<int> position);
    int reconnectAttempts() const { return m_reconnectAttempts.load(); }
    double timeout() const { return m_timeout; }

private:
    static constexpr std::chrono::steady_clock::rep noDate = std::numeric_limits<std::chrono::steady_clock::rep>::min();

    IPCaptureReader(std::shared_ptr<NetworkCameraConnection> connection, std::shared_ptr<IPCaptureClock> clock,
        std::function<bool()> cancelled);
    void open();
    bool interrupted() const;
    std::shared_ptr<IPCaptureDelegate> currentDelegate() const;
    void log(const QString& message) const;
    void fixFrameRate(double detected);
    // One turn of the read loop; false ends the loop.
    bool readOnePacket();
    void decodeVideo();
    // A video packet read while the reader catches up: left undecoded, and counted as dropped.
    void leaveUndecoded();
    void deliverPicture(CaptureVideoSample sample, const MediaTime& streamTime, double host,
        const std::shared_ptr<IPCaptureDelegate>& delegate);
    // A run's first pictures wait for its first sound (a few at most): see `releaseBeforeSound`.
    void placePicture(CaptureVideoSample sample, const MediaTime& streamTime, double host,
        const std::shared_ptr<IPCaptureDelegate>& delegate);
    void releaseBeforeSound(const std::shared_ptr<IPCaptureDelegate>& delegate);
    void sendPicture(CaptureVideoSample sample, const std::shared_ptr<IPCaptureDelegate>& delegate);
    void sendSound(CaptureAudioSample sample, const std::shared_ptr<IPCaptureDelegate>& delegate);
    // Hands over what was held while a new connection's lateness was judged, moved as it was judged.
    void releaseHeld(const std::shared_ptr<IPCaptureDelegate>& delegate);
    double hostSeconds() const;
    void decodeAudio();
    void closeStream(bool notify);
    void fireStopCallback();
    void scheduleReconnect();
    void reconnect();
    void attemptReconnect();

    const std::shared_ptr<IPCaptureClock> m_clock;
    const double m_timeout;
    const std::function<bool()> m_cancelled;
    mutable std::mutex m_mutex;
    std::weak_ptr<IPCaptureDelegate> m_delegate;
    std::shared_ptr<NetworkCameraConnection> m_connection;
    std::function<void()> m_stopCallback;
    std::vector<IPCaptureVideoCodec> m_videoStreams;
    std::vector<IPCaptureAudioCodec> m_audioStreams;
    int m_videoStreamIndex = 0;
    std::optional<int> m_audioStreamIndex;
    double m_videoAvgFrameRate = 0;
    bool m_reconnectPending = false;

    std::atomic<bool> m_isRunning { false };
    std::atomic<bool> m_stopCapture { false };
    std::atomic<std::chrono::steady_clock::rep> m_lastFrame { noDate };
    std::atomic<int> m_reconnectAttempts { 0 };

    // Only the thread that reads (or the one reconnecting, while nothing reads) touches these.
    std::unique_ptr<NetworkStreamReader> m_stream;
    IPCaptureTiming m_timing;
    IPCaptureSourceClock m_sourceClock;
    IPCapturePictureTimes m_pictureTimes;
    // A connection's first picture without a time, until the next one tells it.
    struct HeldPicture {
        CaptureVideoSample sample;
        double host = 0;
    };
    std::optional<HeldPicture> m_heldPicture;
    struct WaitingPicture {
        CaptureVideoSample sample;
        MediaTime streamTime;
        double host = 0;
    };
    std::vector<WaitingPicture> m_beforeSound;
    // A new connection's pictures and sound, in their order, while its lateness is judged (`settling`).
    std::vector<std::variant<CaptureVideoSample, CaptureAudioSample>> m_settlingHeld;
    int m_settlingPictures = 0;
    std::int64_t m_frameCount = 0;
    // Catching up: video packets are left undecoded until the next key frame; how many so far.
    bool m_skippingToKey = false;
    std::int64_t m_leftUndecoded = 0;
    double m_skipLateness = 0;
    // The sound of a connection is laid end to end from its first block's time, counted in frames.
    // Sound laid end to end on the clock's times; a quarter block's slip is the times' jitter.
    IPCaptureSoundLayout m_soundLayout { NetworkStreamReader::soundSampleRate, NetworkStreamReader::soundBlockFrames / 4 };
    std::int64_t m_previousAudioPts = 0;

    std::atomic<int> m_pendingPictures { 0 };
    std::atomic<int> m_pendingSoundBlocks { 0 };
    // Last: destroyed first, delivering what was queued.
    SerialQueue m_videoQueue { "IPCapture-video" };
    SerialQueue m_audioQueue { "IPCapture-audio" };
};
