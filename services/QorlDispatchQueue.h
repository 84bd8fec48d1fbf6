#pragma once

#include <QString>

#include <mutex>
#include <shared_mutex>

// The named reader/writer primitive behind a lock: shared holders run side by side, an exclusive holder runs
// alone. A waiting writer closes the gate to readers that arrive after it, so a steady stream of readers
// cannot starve it and work runs in the order it was submitted.
class QorlDispatchQueue {
public:
    explicit QorlDispatchQueue(QString label);
    QorlDispatchQueue(const QorlDispatchQueue&) = delete;
    QorlDispatchQueue& operator=(const QorlDispatchQueue&) = delete;

    const QString& label() const { return m_label; }

    void lockShared();
    void unlockShared();
    void lock();
    void unlock();

    // Scoped holds, released at the end of the scope.
    class SharedHold {
    public:
        explicit SharedHold(QorlDispatchQueue& queue)
            : m_queue(queue)
        {
            m_queue.lockShared();
        }
        ~SharedHold() { m_queue.unlockShared(); }
        SharedHold(const SharedHold&) = delete;
        SharedHold& operator=(const SharedHold&) = delete;

    private:
        QorlDispatchQueue& m_queue;
    };
    class ExclusiveHold {
    public:
        explicit ExclusiveHold(QorlDispatchQueue& queue)
            : m_queue(queue)
        {
            m_queue.lock();
        }
        ~ExclusiveHold() { m_queue.unlock(); }
        ExclusiveHold(const ExclusiveHold&) = delete;
        ExclusiveHold& operator=(const ExclusiveHold&) = delete;

    private:
        QorlDispatchQueue& m_queue;
    };

private:
    QString m_label;
    std::mutex m_gate;
    std::shared_mutex m_queue;
};
