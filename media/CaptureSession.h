#pragma once

#include "media/CaptureDeviceDescription.h"
#include "media/CaptureSample.h"
#include "media/MediaError.h"

#include <QSize>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class CaptureInputDevice;

// A running capture of at most one video and one audio device on libavdevice. Pictures are decoded (raw or
// MJPEG) and handed to the video output on the session's delivering thread, as decoded and as an ARGB32 display's
// copy no larger than the previews show them (`setPreviewSize`); while the output
// is busy, at most two pictures wait, and one arriving beyond them drops the oldest, so a slow consumer loses
// frames instead of building a backlog. Sound blocks go to the audio output on the audio
// reader's thread, none dropped. Every sample is stamped with the steady clock at its arrival.
class CaptureSession {
public:
    using VideoOutput = std::function<void(const CaptureVideoSample&)>;
    using AudioOutput = std::function<void(const CaptureAudioSample&)>;
    // Called once per dropped frame with the count since the start, on the delivering thread.
    using DropHandler = std::function<void(std::int64_t droppedFrames)>;
    // Called once when a running input stops delivering by itself (the device was unplugged, the source ended),
    // on that input's reader thread; never for a stop asked for.
    using LossHandler = std::function<void(CaptureMediaType lost)>;

    // `label` names the threads that deliver the samples.
    explicit CaptureSession(std::string label);
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // Whether the device can be opened by this build at all (its libavdevice input exists).
    static std::optional<MediaError> checkInput(const CaptureInputDevice& device);

    // Stopped sessions only. False when the device's kind already has an input, or `checkInput` fails.
    bool canAddInput(const CaptureInputDevice& device) const;
    bool addInput(std::shared_ptr<CaptureInputDevice> device);
    void removeAllInputs();
    // Drops the input of that kind; its reader, when one still runs, is stopped first.
    void removeInput(CaptureMediaType mediaType);
    std::shared_ptr<CaptureInputDevice> videoInput() const;
    std::shared_ptr<CaptureInputDevice> audioInput() const;

    // False when an output of that kind is already set.
    bool setVideoOutput(VideoOutput output, DropHandler dropped = {});
    bool setAudioOutput(AudioOutput output);
    // The largest size the pictures are shown at, asked for each picture (empty, or none set: their own). Taken at
    // the start.
    void setPreviewSize(std::function<QSize()> size);
    void removeAllOutputs();
    bool hasVideoOutput() const;
    bool hasAudioOutput() const;
    void setLossHandler(LossHandler handler);

    // Opens the inputs with their active formats and starts delivering. An input that cannot be opened is
    // left out and its error returned (video first); the session runs when any input opened.
    struct StartErrors {
        std::optional<MediaError> video;
        std::optional<MediaError> audio;
    };
    StartErrors startRunning();
    // Asks the session's threads to end without waiting for them: sessions stopped together end at once, each
    // `stopRunning` then waiting only for what is left. The session still counts as running until then.
    void requestStop();
    // Waits for the session's threads; no output is called after it returns.
    void stopRunning();
    bool isRunning() const { return m_running.load(); }
    // Since the last start.
    std::int64_t droppedFrames() const;

private:
    struct VideoStream;
    struct AudioStream;

    std::string m_label;
    mutable std::mutex m_mutex;
    std::mutex m_stopMutex; // one stop at a time: a second stop waits for the first's threads
    std::shared_ptr<CaptureInputDevice> m_videoDevice;
    std::shared_ptr<CaptureInputDevice> m_audioDevice;
    VideoOutput m_videoOutput;
    DropHandler m_dropHandler;
    AudioOutput m_audioOutput;
    LossHandler m_lossHandler;
    std::function<QSize()> m_previewSize;
    std::unique_ptr<VideoStream> m_video;
    std::unique_ptr<AudioStream> m_audio;
    std::atomic<bool> m_running { false };
    std::atomic<std::int64_t> m_droppedFrames { 0 };
};
