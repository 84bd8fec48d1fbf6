#pragma once

#include "services/SerialGroupElement.h"
#include "platform/SerialQueue.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Runs jobs strictly one after another, in the order they were added, away from the main thread. The running job
// stays first in the list until it finishes. Adding and finishing are queued on the group's own thread, in the
// order they were called, and return at once; any thread may call them.
class SerialGroup {
public:
    // `progressChanged` runs after every attempt to start a job (on the group's thread) and after cancelAll (on
    // the caller's): the progress display recounts the jobs then.
    explicit SerialGroup(std::function<void()> progressChanged = {});
    SerialGroup(const SerialGroup&) = delete;
    SerialGroup& operator=(const SerialGroup&) = delete;

    void add(std::shared_ptr<SerialGroupElement> element);
    // Removes every occurrence of the element and starts the next job when it was the running one.
    void finish(const SerialGroupElement* element);
    // Cancels every job, the running one first, and empties the group. Cancel is called after the group's lock is
    // released, so a job may call back into its group from there.
    void cancelAll();

    // Jobs waiting or running.
    std::size_t count() const;
    std::shared_ptr<SerialGroupElement> activeElement() const;

private:
    void startNext();

    mutable std::mutex m_lock;
    std::deque<std::shared_ptr<SerialGroupElement>> m_elements;
    std::shared_ptr<SerialGroupElement> m_activeElement;
    std::function<void()> m_progressChanged;
    // Last, so it is destroyed first: queued work still finds the members above.
    SerialQueue m_queue;
};
