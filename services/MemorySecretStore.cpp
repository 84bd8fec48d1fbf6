/*
 * Keeps secrets in a hash, with the mutex held through each call. Values are handed out as copies,
 * and removing an unknown key also succeeds.
 */
#include "services/MemorySecretStore.h"

std::optional<QString> MemorySecretStore::readSecret(const QString& key)
{
    std::lock_guard lock(m_mutex);
    auto found = m_secrets.constFind(key);
    if (found == m_secrets.constEnd())
        return std::nullopt;
    return *found;
}

bool MemorySecretStore::writeSecret(const QString& key, const QString& secret)
{
    std::lock_guard lock(m_mutex);
    m_secrets.insert(key, secret);
    return true;
}

bool MemorySecretStore::removeSecret(const QString& key)
{
    std::lock_guard lock(m_mutex);
    m_secrets.remove(key);
    return true;
}
