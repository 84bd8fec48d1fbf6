#pragma once

#include "services/MemorySecretStore.h"
#include "services/SecretStore.h"

#include <mutex>

// Secrets as generic passwords of the desktop's Secret Service, one entry per key under the service name. Each
// call waits for the service's answer. When the service refuses a write (none running, locked), the secret is
// kept in memory for this session instead of being lost or written anywhere in the clear.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(const QString& serviceName);

    std::optional<QString> readSecret(const QString& key) override;
    // False when the secret is kept for this session only.
    bool writeSecret(const QString& key, const QString& secret) override;
    bool removeSecret(const QString& key) override;

private:
    QString m_serviceName;
    std::mutex m_mutex;
    MemorySecretStore m_sessionFallback;
};
