/*
 * Stores secrets through QtKeychain jobs, run to completion one at a time under the mutex. Reads
 * ask the service first and turn to the session's memory store when it gives no secret; writes
 * turn to that store only on failure.
 */
#include "services/KeychainSecretStore.h"

#include <QDebug>
#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {

// Jobs report on the event loop; a local loop makes the call synchronous for the caller.
void runJob(QKeychain::Job& job)
{
    // The job lives on the caller's stack, so it must not delete itself when it finishes, as jobs
    // do by default.
    job.setAutoDelete(false);
    QEventLoop loop;
    // By name: the member-pointer form refers to the job's meta-object, data of a library bound at its first call
    // (cmake/LazyLibraries.cmake).
    QObject::connect(&job, SIGNAL(finished(QKeychain::Job*)), &loop, SLOT(quit()));
    job.start();
    loop.exec();
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString& serviceName)
    : m_serviceName(serviceName)
{
}

std::optional<QString> KeychainSecretStore::readSecret(const QString& key)
{
    std::lock_guard lock(m_mutex);
    QKeychain::ReadPasswordJob job(m_serviceName);
    job.setKey(key);
    runJob(job);
    if (job.error() == QKeychain::NoError)
        return job.textData();
    // A missing entry is an ordinary answer and is not logged, but the session store is asked in
    // both cases.
    if (job.error() != QKeychain::EntryNotFound)
        qWarning().noquote() << "KeychainSecretStore :: reading" << key << "failed:" << job.errorString();
    return m_sessionFallback.readSecret(key);
}

bool KeychainSecretStore::writeSecret(const QString& key, const QString& secret)
{
    std::lock_guard lock(m_mutex);
    QKeychain::WritePasswordJob job(m_serviceName);
    job.setKey(key);
    job.setTextData(secret);
    runJob(job);
    if (job.error() == QKeychain::NoError) {
        // Drops any copy left by an earlier failed write, which a later failing read would
        // otherwise return as current.
        m_sessionFallback.removeSecret(key);
        return true;
    }
    qWarning().noquote() << "KeychainSecretStore :: storing" << key
                         << "failed, kept for this session only:" << job.errorString();
    m_sessionFallback.writeSecret(key, secret);
    return false;
}

bool KeychainSecretStore::removeSecret(const QString& key)
{
    std::lock_guard lock(m_mutex);
    QKeychain::DeletePasswordJob job(m_serviceName);
    job.setKey(key);
    runJob(job);
    // The session copy goes whatever the service answered.
    m_sessionFallback.removeSecret(key);
    if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound)
        return true;
    qWarning().noquote() << "KeychainSecretStore :: removing" << key << "failed:" << job.errorString();
    return false;
}
