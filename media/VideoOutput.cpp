/*
 * Holds the latest picture pushed, with a flag saying whether it was copied, and hands it to
 * readers through copyFrame. push replaces the picture, resets the flag and uses up a pending
 * notification request if a delegate is set. One mutex guards all of this state.
 */
#include "media/VideoOutput.h"

#include "platform/Dispatch.h"
#include "platform/SerialQueue.h"

void VideoOutput::setDelegate(std::function<void()> mediaDataWillChange, std::shared_ptr<SerialQueue> queue)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(mediaDataWillChange);
    m_queue = std::move(queue);
}

void VideoOutput::requestNotificationOfMediaDataChange(double advanceIntervalSeconds)
{
    std::lock_guard lock(m_mutex);
    m_notificationRequested = true;
    m_advanceIntervalSeconds = advanceIntervalSeconds;
}

// Callers must hold m_mutex, which is not recursive. There is no upper limit: a picture counts
// until it is replaced or cleared. One at 1.00 s lasting 0.04 s covers times from 0.98 s on.
bool VideoOutput::covers(const MediaTime& itemTime) const
{
    // Half a frame of slack: the clock and the picture's own time come from different rounding.
    if (!m_frame || !itemTime.isNumeric())
        return false;
    const double slack = m_frame->duration.isNumeric() ? m_frame->duration.seconds() / 2 : 0;
    return m_frame->time.seconds() <= itemTime.seconds() + slack;
}

bool VideoOutput::hasNewFrame(const MediaTime& itemTime) const
{
    std::lock_guard lock(m_mutex);
    return !m_copied && covers(itemTime);
}

std::optional<VideoFrame> VideoOutput::copyFrame(const MediaTime& itemTime)
{
    std::lock_guard lock(m_mutex);
    if (!covers(itemTime))
        return std::nullopt;
    m_copied = true;
    return m_frame;
}

void VideoOutput::push(const VideoFrame& frame)
{
    std::function<void()> delegate;
    std::shared_ptr<SerialQueue> queue;
    {
        std::lock_guard lock(m_mutex);
        m_frame = frame;
        m_copied = false;
        if (m_notificationRequested && m_delegate) {
            m_notificationRequested = false;
            delegate = m_delegate;
            queue = m_queue;
        }
    }
    // Dispatched after the lock is released, so the delegate can call back into this object.
    if (!delegate)
        return;
    if (queue)
        queue->async(std::move(delegate));
    else
        runOnMain(std::move(delegate));
}

void VideoOutput::clear()
{
    std::lock_guard lock(m_mutex);
    m_frame.reset();
    m_copied = false;
}
