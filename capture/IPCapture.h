#pragma once

#include "media/CaptureSample.h"

#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class NetworkCameraConnection;

// What a network camera reader hands to its capture engine, on the reader's own threads.
class IPCaptureDelegate {
public:
    virtual ~IPCaptureDelegate() = default;
    virtual void ipCaptureVideo(const CaptureVideoSample& sample) = 0;
    virtual void ipCaptureAudio(const CaptureAudioSample& sample) = 0;
    // A line for the recording log.
    virtual void logMessage(const QString& message) = 0;
    // A picture came back in time and was left out.
    virtual void networkFrameDropped() = 0;
    // Reading stopped without a stop request; the reader reconnects on its own.
    virtual void networkConnectionLost(bool isError) = 0;
    // On the main thread.
    virtual void networkReconnected() = 0;
    // The reader has stopped after `requestStop`.
    virtual void networkCaptureStopped() = 0;
    // The largest size the pictures are shown at (device pixels); empty: the stream's own. Read for every picture.
    virtual QSize previewPictureSize() const = 0;
};

// A network camera reader (RTSP, RTMP, SRT through FFmpeg) as the capture engine and the source model use it;
// IPCaptureReader is the reader.
class IPCapture {
public:
    virtual ~IPCapture() = default;

    virtual void setDelegate(std::weak_ptr<IPCaptureDelegate> delegate) = 0;
    virtual bool isRunning() const = 0;
    // Opens the stream and starts reading; the error's text when it cannot.
    virtual std::optional<QString> start() = 0;
    // Sets the stop flag; the reader stops on its own thread and then tells its delegate.
    virtual void requestStop() = 0;
    virtual void clearLastFrameDate() = 0;
    virtual std::shared_ptr<NetworkCameraConnection> connection() const = 0;
    // Frames per second the stream announces; 0 when unknown.
    virtual double videoAvgFrameRate() const = 0;

    // The warning of a camera whose measured rate differs: "25/30.00 fps (⚠️ inconsistent fps)".
    QString checkFrameRate(int receivedFrameRate) const;
};
