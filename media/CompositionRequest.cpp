/*
 * Carries one frame request from requester to compositor and brings back a single outcome. All the
 * finish calls lead to one place that stores the first outcome under the mutex, wakes waiters and
 * then runs the callback. Once stored, the outcome does not change, which is why it can be read
 * after the lock is released.
 */
#include "media/CompositionRequest.h"

CompositionRequest::CompositionRequest(MediaTime compositionTime,
    std::shared_ptr<const VideoCompositionInstruction> instruction, std::map<std::int32_t, SourceFrame> sources)
    : m_time(compositionTime)
    , m_instruction(std::move(instruction))
    , m_sources(std::move(sources))
{
}

const CompositionRequest::SourceFrame* CompositionRequest::sourceFrame(std::int32_t trackID) const
{
    auto found = m_sources.find(trackID);
    // An entry with a null image counts as no frame, so a compositor needs only the pointer check.
    return found == m_sources.end() || found->second.image.isNull() ? nullptr : &found->second;
}

void CompositionRequest::finish(QImage image, VideoColorDescription colors)
{
    settle(Rendered { std::move(image), colors });
}

void CompositionRequest::finishCancelled()
{
    settle(Cancelled {});
}

void CompositionRequest::finishWithError(Error error)
{
    settle(std::move(error));
}

void CompositionRequest::settle(Outcome outcome)
{
    std::function<void(const Outcome&)> completion;
    {
        std::lock_guard lock(m_mutex);
        if (m_outcome)
            return;
        m_outcome = std::move(outcome);
        // Moved out so that it runs without the lock and may itself call isFinished() or
        // waitForOutcome(). What it captured is also released after the call.
        completion = std::move(m_completion);
    }
    m_finished.notify_all();
    if (completion)
        completion(*m_outcome);
}

bool CompositionRequest::isFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_outcome.has_value();
}

CompositionRequest::Outcome CompositionRequest::waitForOutcome() const
{
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [this] { return m_outcome.has_value(); });
    return *m_outcome;
}

void CompositionRequest::setCompletion(std::function<void(const Outcome&)> completion)
{
    std::unique_lock lock(m_mutex);
    // If the outcome is already there, settle() has run and will not call back, so the callback
    // runs here on the caller's thread.
    if (m_outcome) {
        lock.unlock();
        completion(*m_outcome);
        return;
    }
    m_completion = std::move(completion);
}
