/*
 * Builds locks around a shared queue, so two locks given the same queue also exclude each other's
 * writes.
 */
#include "services/ReadWriteLock.h"

#include <QUuid>

namespace {
QString ownerLabel(const QString& ownerName)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return QStringLiteral("com.Quorlane.ReadWriteLock.") + ownerName + QLatin1Char('.') + uuid;
}
} // namespace

ReadWriteLock::ReadWriteLock(const QString& ownerName)
    : m_concurrentQueue(std::make_shared<QorlDispatchQueue>(ownerLabel(ownerName)))
{
}

// A null queue is replaced by a new one with an empty label, because read, write and label all
// dereference the pointer.
ReadWriteLock::ReadWriteLock(std::shared_ptr<QorlDispatchQueue> queue)
    : m_concurrentQueue(queue ? std::move(queue) : std::make_shared<QorlDispatchQueue>(QString()))
{
}

std::unique_ptr<ReadWriteLock> ReadWriteLock::withLabel(const QString& label)
{
    return std::make_unique<ReadWriteLock>(std::make_shared<QorlDispatchQueue>(label));
}
