#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class fMP4SegmentationData;

// What a recording writer tells the engine that owns it.
class VideoWriterDelegate {
public:
    virtual ~VideoWriterDelegate() = default;
    // On the main thread, once the file was begun.
    virtual void writerStarted(const QString& path) = 0;
    // On the main thread; at construction on the constructing thread. May come more than once.
    virtual void writerFailed(const QString& error) = 0;
    // On the frame check's thread, after the time line's rate changed.
    virtual void frameRateChanged(std::int32_t rate) = 0;
    // On the lock queue: the busy encoder refused a picture handed over (it is lost to the file).
    virtual void pictureRefused() { }
    // On the lock queue: a picture came for a slot already written (it is dropped, lost to the file).
    virtual void pictureDropped() { }
    // On the lock queue: the live feed stopped after a failure; the recording goes on.
    virtual void liveFeedFailed(const QString& /*error*/) { }
    // On the lock queue: the live feed's first initialization segment made the recording's part store.
    virtual void segmentationDataCreated(
        const std::shared_ptr<fMP4SegmentationData>& /*store*/, const QString& /*path*/)
    {
    }
};
