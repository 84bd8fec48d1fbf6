/*
 * Draws an export's pictures ahead of their use on a thread of its own, with at most m_setup.depth
 * of them waiting at a time. draw renders one picture per index and pushes it to m_ready, next
 * takes them out in that order, and frames handed to giveBack return through m_spare to be drawn
 * into again. The sequence closes with one item without a frame, carrying an error or, at the end
 * time, none. m_mutex guards both lists and m_stopping, while rendering runs outside it.
 */
#include "media/ExportPictureQueue.h"

#include "media/CompositionVideoRenderer.h"
#include <algorithm>

ExportPictureQueue::ExportPictureQueue(std::unique_ptr<CompositionVideoRenderer> renderer, Setup setup)
    : m_renderer(std::move(renderer))
    , m_setup(std::move(setup))
{
    // A depth of 0 would keep draw waiting for room forever, and next with it.
    m_setup.depth = std::max(1, m_setup.depth);
    m_thread = std::thread([this] { draw(); });
}

ExportPictureQueue::~ExportPictureQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // Comes after the join, when draw no longer uses the renderer.
    m_renderer->cancelPending();
}

bool ExportPictureQueue::stopped() const
{
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

void ExportPictureQueue::push(Item item)
{
    {
        std::lock_guard lock(m_mutex);
        m_ready.push_back(std::move(item));
    }
    m_changed.notify_all();
}

void ExportPictureQueue::draw()
{
    for (int64_t index = 0;; ++index) {
        FramePointer frame;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stopping || int(m_ready.size()) < m_setup.depth; });
            if (m_stopping)
                return;
            if (!m_spare.empty()) {
                frame = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        // Called without holding the mutex, which stopped locks itself and which one thread can't
        // lock twice.
        if (m_setup.passGate)
            m_setup.passGate([this] { return stopped(); });
        if (stopped())
            return;
        // Computed from the index rather than summed up, so no error accumulates: with a frame
        // duration of 1001/30000, picture 3 is at 3003/30000.
        const MediaTime time(index * m_setup.frameDuration.value(), m_setup.frameDuration.timescale());
        if (time >= m_setup.end) {
            push({});
            return;
        }
        if (!frame) {
            frame.reset(av_frame_alloc());
            if (frame) {
                frame->format = AV_PIX_FMT_YUV420P;
                frame->width = m_setup.size.width();
                frame->height = m_setup.size.height();
                if (av_frame_get_buffer(frame.get(), 0) < 0)
                    frame.reset();
            }
        }
        // A frame given back may still be referenced by the encoder; writing makes it its own again.
        if (!frame || av_frame_make_writable(frame.get()) < 0) {
            push({ nullptr, MediaError(MediaErrorCode::EncodingFailed, m_setup.outputPath) });
            return;
        }
        if (auto error = m_renderer->renderInto(time, *frame, m_setup.outputPath)) {
            push({ nullptr, std::move(*error) });
            return;
        }
        frame->pts = index;
        push({ std::move(frame), std::nullopt });
    }
}

Expected<FramePointer, MediaError> ExportPictureQueue::next()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return !m_ready.empty(); });
    // The end, or an error, stays at the front: asking again gives it again.
    if (!m_ready.front().frame) {
        const std::optional<MediaError> error = m_ready.front().error;
        if (error)
            return *error;
        return FramePointer();
    }
    FramePointer frame = std::move(m_ready.front().frame);
    m_ready.pop_front();
    lock.unlock();
    m_changed.notify_all();
    return frame;
}

void ExportPictureQueue::giveBack(FramePointer frame)
{
    if (!frame)
        return;
    {
        std::lock_guard lock(m_mutex);
        // No wake-up is needed: draw never waits for a spare frame, it allocates one when there is
        // none.
        m_spare.push_back(std::move(frame));
    }
}
