/*
 * Holds process-wide switches that let a test make video encoding fail, wait or refuse pictures.
 * The setters at the end store them, and the functions in assetwritertesthooks read them back
 * where pictures are encoded or offered. Setter and reader may run on different threads, so the
 * failure count is atomic and the hold and both refusal patterns each have their own mutex. The
 * state outlives any single writer, so a test has to undo what it set.
 */
#include "media/AssetWriter.h"
#include "media/AssetWriterTestHooks.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

std::atomic<int> writerVideoFailureAfter { -1 };

// A held video encoder: pictures wait, before their encoding, until the hold ends.
struct VideoEncodingHold {
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
    int waiting = 0; // pictures waiting at the hold
};

VideoEncodingHold& videoEncodingHold()
{
    static VideoEncodingHold hold;
    return hold;
}

struct RefusalPattern {
    std::mutex mutex;
    // Empty means that nothing is refused.
    std::function<bool(std::int64_t)> refuse;
};

RefusalPattern& refusalPattern()
{
    static RefusalPattern pattern;
    return pattern;
}

RefusalPattern& keyRefusalPattern()
{
    static RefusalPattern pattern;
    return pattern;
}

bool assetWriterRefusedByPattern(RefusalPattern& pattern, std::int64_t index)
{
    // The callable runs with the mutex held, so it must not set the same pattern again: that would
    // deadlock.
    std::lock_guard lock(pattern.mutex);
    return pattern.refuse && pattern.refuse(index);
}

void setPattern(RefusalPattern& pattern, std::function<bool(std::int64_t)> refuse)
{
    std::lock_guard lock(pattern.mutex);
    pattern.refuse = std::move(refuse);
}

} // namespace

namespace assetwritertesthooks {

void waitWhileVideoEncodingHeld()
{
    auto& hold = videoEncodingHold();
    std::unique_lock lock(hold.mutex);
    ++hold.waiting;
    // Returns at once when nothing is held. The count then rises and falls under one lock, so
    // videoEncodingWaitsForTesting() never sees a picture that merely passed through.
    hold.released.wait(lock, [&] { return !hold.held; });
    --hold.waiting;
}

int videoFailureAfter()
{
    return writerVideoFailureAfter.load();
}

bool refused(std::int64_t pictureIndex)
{
    return assetWriterRefusedByPattern(refusalPattern(), pictureIndex);
}

bool keyRefused(std::int64_t keyIndex)
{
    return assetWriterRefusedByPattern(keyRefusalPattern(), keyIndex);
}

} // namespace assetwritertesthooks

void AssetWriter::setVideoFailureAfterForTesting(int pictures)
{
    writerVideoFailureAfter = pictures;
}

void AssetWriter::holdVideoEncodingForTesting(bool hold)
{
    auto& state = videoEncodingHold();
    {
        std::lock_guard lock(state.mutex);
        // Changed under the mutex so that a picture between its check and its sleep cannot miss
        // the wake-up.
        state.held = hold;
    }
    state.released.notify_all();
}

bool AssetWriter::videoEncodingWaitsForTesting()
{
    auto& state = videoEncodingHold();
    std::lock_guard lock(state.mutex);
    return state.waiting > 0;
}

void AssetWriter::setRefusalPatternForTesting(std::function<bool(std::int64_t pictureIndex)> refuse)
{
    setPattern(refusalPattern(), std::move(refuse));
}

void AssetWriter::setKeyRefusalPatternForTesting(std::function<bool(std::int64_t keyIndex)> refuse)
{
    setPattern(keyRefusalPattern(), std::move(refuse));
}
