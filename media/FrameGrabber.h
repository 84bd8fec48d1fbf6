#pragma once

#include "media/FrameMemoryBudget.h"
#include "media/MediaError.h"
#include "media/MediaTime.h"
#include "media/MediaTrack.h"
#include "media/VideoFrame.h"
#include "platform/Expected.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>

// Exact frames of a file's video: `frameAt(t)` gives the frame whose presentation interval holds
// t (zero tolerance), found from the stream's own timestamps, so variable frame rates are exact.
// Decoded frames are kept in a short ring, which makes stepping and nearby requests cheap.
//
// Times are asset times (0 is the file's time zero, its first picture). A time before the first
// frame gives the first frame, one at or after the last frame gives the last frame.
// One grabber is used by one thread at a time.
class FrameGrabber {
public:
    struct Options {
        QSize maximumSize; // empty: the natural size; else fit inside, keeping the aspect ratio
        bool appliesRotation = true; // turn pictures as the file says they are shown
        int64_t cacheBytes = int64_t(256) << 20; // decoded frames kept for stepping back, at most
        // Shared with the other decoders of a window: the ring keeps at most an equal share of it.
        // Null: the standard budget.
        std::shared_ptr<FrameMemoryBudget> memoryBudget;
        int decoderThreads = 0; // 0: two more than the cores, which seeks decode fastest with
        int conversionThreads = 0; // scaling and colour conversion into the picture; 0: one per core
        // Once the user steps back, the frames before the ring are decoded ahead of time on a second
        // decoder, so that a step back past the ring's first frame finds them ready. Costs a thread and a
        // second ring, so it is opened at the first step back only.
        bool prefetchesBackward = false;
    };
    using Result = Expected<VideoFrame, MediaError>;

    static Expected<std::unique_ptr<FrameGrabber>, MediaError> open(const QString& path);
    static Expected<std::unique_ptr<FrameGrabber>, MediaError> open(const QString& path, const Options& options);
    ~FrameGrabber();
    FrameGrabber(const FrameGrabber&) = delete;
    FrameGrabber& operator=(const FrameGrabber&) = delete;

    Result frameAt(const MediaTime& time);
    // The same, given up early (NoFrame) once `abandoned` says a later request made it useless.
    Result frameAt(const MediaTime& time, std::function<bool()> abandoned);
    // The same frame as it was decoded (`VideoFrame::decoded`: its own size and format, not turned), no picture
    // made: for a caller that scales it itself. Decoding goes on from it as after frameAt.
    Result decodedFrameAt(const MediaTime& time);
    // A quick stand-in for the frame at `time` while the user drags: the key frame before it, one picture decoded
    // after a seek (or the exact frame when it is at hand). NoFrame where decoding on reaches the exact frame as soon.
    Result keyFrameBefore(const MediaTime& time);
    // The frame after / before the one last returned; at either end the end frame again.
    // Before any request they give the first frame.
    Result nextFrame();
    Result previousFrame();
    // For playback that fell behind `time` (its clock): the frame after the one last returned, unless a key frame
    // lies after that one and at or before `time`; then decoding jumps to the last such key frame and gives it
    // (one picture decoded). Never decodes up to an exact time from the key frame before it.
    Result nextFrameCatchingUp(const MediaTime& time);
    // How often decoding was sent elsewhere since the grabber opened (seeks and key-frame jumps).
    int seekCount() const;

    // The kept frame nearest `time` (within two seconds), without decoding: a stand-in while the exact one is
    // decoded. NoFrame when none is near. Leaves the position where it was.
    Result nearestKeptFrame(const MediaTime& time);

    void setMaximumSize(const QSize& size);
    const MediaTrack& track() const;
    // Frames the ring keeps at this picture size, within the budget's share now.
    int cacheCapacity() const;
    // Bytes of decoded frames the ring (and the backward prefetch's ring) hold now.
    int64_t heldBytes() const;
    // Whether the backward prefetch's decoder is open.
    bool hasBackwardDecoder() const;
    // Gives back the decoded frames and the decoders' buffers (after a pause); the next request seeks. With
    // `keptNewest`, the newest frames decoded stay and so does the decoder where it is: a request just after
    // them decodes on without a seek.
    void releaseMemory(int keptNewest = 0);

private:
    struct Private;
    explicit FrameGrabber(std::unique_ptr<Private> d);
    // Starts decoding the frames before the ring on the second decoder; `waits` for a running job to stop.
    void prefetchBackward(bool waits = true);
    bool takePrefetched(int64_t ticks);
    void waitForPrefetch();
    void cancelPrefetch();
    // Frames a seek keeps before its target: more once the user steps back.
    int64_t framesKeptBeforeSeekTarget() const;

    std::unique_ptr<Private> d;
    // The second decoder of the backward prefetch and its running job (the index it found, -1 on failure).
    std::unique_ptr<Private> m_spare;
    std::future<int> m_prefetch;
    int64_t m_prefetchTicks = 0;
    // Tells the running prefetch to stop early: a jump or a step elsewhere made it useless.
    std::atomic<bool> m_cancelPrefetch { false };
    bool m_steppedBack = false; // the prefetch decoder is wanted
};
