#pragma once

#include "services/QorlDispatchQueue.h"

#include <QString>

#include <memory>
#include <type_traits>
#include <utility>

// Guards an owner's data: any number of reads at once, a write alone. Both block the caller until the work has
// run and return what it returns. Work must not take the same lock again: it would wait for itself.
class ReadWriteLock {
public:
    // Label "com.Quorlane.ReadWriteLock.<ownerName>.<UUID>", unique per lock.
    explicit ReadWriteLock(const QString& ownerName);
    // Around a queue made by the owner, whose label is used unchanged.
    explicit ReadWriteLock(std::shared_ptr<QorlDispatchQueue> queue);

    static std::unique_ptr<ReadWriteLock> withLabel(const QString& label);

    const std::shared_ptr<QorlDispatchQueue>& concurrentQueue() const { return m_concurrentQueue; }
    const QString& label() const { return m_concurrentQueue->label(); }

    template <typename Work> std::invoke_result_t<Work> read(Work&& work) const
    {
        QorlDispatchQueue::SharedHold hold(*m_concurrentQueue);
        return std::forward<Work>(work)();
    }

    template <typename Work> std::invoke_result_t<Work> write(Work&& work) const
    {
        QorlDispatchQueue::ExclusiveHold hold(*m_concurrentQueue);
        return std::forward<Work>(work)();
    }

private:
    std::shared_ptr<QorlDispatchQueue> m_concurrentQueue;
};
