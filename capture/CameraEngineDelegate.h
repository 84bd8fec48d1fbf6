#pragma once

#include "capture/CameraEngineError.h"
#include "capture/OutputFormat.h"
#include "media/CaptureSample.h"
#include "media/MediaTime.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CameraEngine;
class fMP4SegmentationData;

// How an engine reports to its owner. Video samples arrive on the delivering thread, before any recording work;
// the other reports on the main thread, except those made while the session is built or started, which arrive
// on the thread that built or started it. An owner overrides what it shows.
class CameraEngineDelegate {
public:
    virtual ~CameraEngineDelegate() = default;

    virtual void cameraEngineDidUpdateCaptureDuration(CameraEngine&, MediaTime) { }
    virtual void cameraEngineDidOutputVideoSample(CameraEngine&, const CaptureVideoSample&) { }
    virtual void cameraEngineAudioLevel(CameraEngine&, int /*channel*/, float /*level*/) { }
    // `isError` false marks an issue that capture survives.
    virtual void cameraEngineDidFail(
        CameraEngine&, CameraEngineError, const std::optional<QString>& /*underlyingError*/, bool /*isError*/)
    {
    }
    // The engine's counts of dropped or refused pictures grew (`droppedFrames`, `refusedPictures`).
    virtual void cameraEngineDroppedFrames(CameraEngine&) { }
    // No path for a recording without video.
    virtual void cameraEngineDidStartRecording(CameraEngine&, const std::optional<QString>& /*path*/) { }
    virtual void cameraEngineDidDiscardRecording(CameraEngine&, const QString& /*path*/) { }
    virtual void cameraEngineDidChangeFrameRate(CameraEngine&) { }
    // The recording at `path` has a live part store now.
    virtual void cameraEngineDidCreateSegmentationData(
        CameraEngine&, const std::shared_ptr<fMP4SegmentationData>& /*store*/, const QString& /*path*/)
    {
    }
    // Sent by the source connections after they built or rebuilt their engine, never by the engine.
    virtual void cameraEngineConnection(CameraEngine&, const QString& /*name*/, int /*audioChannels*/,
        const std::optional<QString>& /*message*/, double /*width*/, double /*height*/)
    {
    }
};

// The timeline header keeps one file-time offset per engine of the document.
class CameraEngineTimelineDelegate {
public:
    virtual ~CameraEngineTimelineDelegate() = default;
    virtual void cameraEngineFileTimeOffset(CameraEngine&, std::optional<double> seconds) = 0;
};

// What the engine asks of its recording writer: samples from the lock queue, one at a time (true: written to the
// file), lines for the recording log, and the end of the file, whose completion runs exactly once.
class CameraEngineRecordingWriter {
public:
    virtual ~CameraEngineRecordingWriter() = default;
    virtual bool appendVideoSample(const CaptureVideoSample& sample) = 0;
    virtual bool appendAudioSample(const CaptureAudioSample& sample) = 0;
    virtual void writeLogLine(const QString& /*text*/, bool /*dated*/) { }
    // From any thread: the reader, the source or the full lock queue dropped a picture while this writer records.
    // The log's count of dropped pictures is the analyst's.
    virtual void pictureDroppedBeforeWriting() { }
    virtual void finish(std::function<void()> completion) { completion(); }
    // The recording stopped at `clockTime` on the writer's clock: the file's time line is to reach it.
    virtual void endAt(double /*clockTime*/) { }
    // Turns the live feed on with the preset, or stops it.
    virtual void configureSegmentWriter(const LiveOutputPreset&) { }
    virtual void finishSegmentWriter() { }
    // The microphone is gone: the sound track ends here while the pictures go on.
    virtual void markAudioFinished() { }
    // The lost camera is back in the session.
    virtual void deviceReconnected() { }
    // The file was written to its end.
    virtual bool didComplete() const { return false; }
    // Seconds of pictures the finished file holds, its last picture's end; none before the file is finished.
    virtual std::optional<double> writtenDuration() const { return std::nullopt; }
    // Seconds of the engine's media clock where the file's time 0 lies (its first picture, as the recording clock
    // placed it); none before the first picture. Any thread.
    virtual std::optional<double> clockStart() const { return std::nullopt; }
};
