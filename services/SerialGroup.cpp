/*
 * Keeps a list of jobs with at most one active. add and finish change the list on the serial queue
 * and then call startNext, while cancelAll works at once on the caller's thread. The lock is
 * released before any job method or the progress callback runs, since the mutex is not recursive
 * and they may ask for count().
 */
#include "services/SerialGroup.h"

#include <algorithm>
#include <vector>

SerialGroup::SerialGroup(std::function<void()> progressChanged)
    : m_progressChanged(std::move(progressChanged))
    , m_queue("com.Quorlane.SerialGroup")
{
}

void SerialGroup::add(std::shared_ptr<SerialGroupElement> element)
{
    if (!element)
        return;
    m_queue.async([this, element = std::move(element)] {
        {
            std::lock_guard lock(m_lock);
            m_elements.push_back(element);
        }
        startNext();
    });
}

void SerialGroup::finish(const SerialGroupElement* element)
{
    // The pointer is only compared, never dereferenced.
    m_queue.async([this, element] {
        {
            std::lock_guard lock(m_lock);
            std::erase_if(m_elements, [element](const auto& queued) { return queued.get() == element; });
            if (m_activeElement.get() == element)
                m_activeElement.reset();
        }
        startNext();
    });
}

void SerialGroup::cancelAll()
{
    std::deque<std::shared_ptr<SerialGroupElement>> cancelled;
    {
        // The running job is cleared with the list: a job added meanwhile must not wait behind a stale one.
        std::lock_guard lock(m_lock);
        // The local list keeps the jobs alive until each has been cancelled.
        cancelled.swap(m_elements);
        m_activeElement.reset();
    }
    for (const auto& element : cancelled)
        element->cancel();
    if (m_progressChanged)
        m_progressChanged();
}

std::size_t SerialGroup::count() const
{
    std::lock_guard lock(m_lock);
    return m_elements.size();
}

std::shared_ptr<SerialGroupElement> SerialGroup::activeElement() const
{
    std::lock_guard lock(m_lock);
    return m_activeElement;
}

void SerialGroup::startNext()
{
    std::shared_ptr<SerialGroupElement> next;
    {
        std::lock_guard lock(m_lock);
        // With A active, adding B starts nothing; finish(A) removes A, and then B is at the front
        // and starts.
        if (!m_activeElement && !m_elements.empty()) {
            m_activeElement = m_elements.front();
            next = m_activeElement;
        }
    }
    if (next)
        next->start();
    if (m_progressChanged)
        m_progressChanged();
}
