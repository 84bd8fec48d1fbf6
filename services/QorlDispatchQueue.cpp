#include "services/QorlDispatchQueue.h"

QorlDispatchQueue::QorlDispatchQueue(QString label)
    : m_label(std::move(label))
{
}

void QorlDispatchQueue::lockShared()
{
    std::lock_guard gate(m_gate);
    m_queue.lock_shared();
}

void QorlDispatchQueue::unlockShared()
{
    m_queue.unlock_shared();
}

void QorlDispatchQueue::lock()
{
    // Holding the gate while waiting keeps later readers out until this writer has had its turn.
    std::lock_guard gate(m_gate);
    m_queue.lock();
}

void QorlDispatchQueue::unlock()
{
    m_queue.unlock();
}
