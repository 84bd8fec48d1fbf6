#pragma once

#include "media/MediaTime.h"
#include "media/VideoFrame.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class SerialQueue;

// A tap on the pictures of a player item: the player hands every picture it shows to each output added to its
// current item, so an owner can pull the frame of an item time and draw it itself. The owner asks to be told of
// the next new picture (once per request) and is told on its own queue. Pushed from the main thread, read from
// any thread.
class VideoOutput {
public:
    VideoOutput() = default;
    VideoOutput(const VideoOutput&) = delete;
    VideoOutput& operator=(const VideoOutput&) = delete;

    // `mediaDataWillChange` runs on `queue` (on the main thread without one) after a request.
    void setDelegate(std::function<void()> mediaDataWillChange, std::shared_ptr<SerialQueue> queue);
    // The delegate hears of the next picture once; `advanceIntervalSeconds` is kept for the owner's reference
    // (pictures arrive as they are shown, never ahead).
    void requestNotificationOfMediaDataChange(double advanceIntervalSeconds);

    // A picture for `itemTime` exists that was not copied since it arrived.
    bool hasNewFrame(const MediaTime& itemTime) const;
    // The picture on show at `itemTime` (also when copied before); nothing before the first one, or when the
    // latest picture begins after `itemTime` (a seek back whose frame has not come yet).
    std::optional<VideoFrame> copyFrame(const MediaTime& itemTime);

    // The player's side; also clears the output when the item is replaced.
    void push(const VideoFrame& frame);
    void clear();

private:
    bool covers(const MediaTime& itemTime) const;

    mutable std::mutex m_mutex;
    std::optional<VideoFrame> m_frame;
    bool m_copied = false;
    bool m_notificationRequested = false;
    double m_advanceIntervalSeconds = 0;
    std::function<void()> m_delegate;
    std::shared_ptr<SerialQueue> m_queue;
};
