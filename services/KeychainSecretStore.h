#pragma once

#include "services/SecretStore.h"

#include <mutex>

// Secrets as generic passwords of the desktop's Secret Service, one entry per key under the service name. Each
// call waits for the service's answer.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(const QString& serviceName);

    std::optional<QString> readSecret(const QString& key) override;
    bool writeSecret(const QString& key, const QString& secret) override;
    bool removeSecret(const QString& key) override;

private:
    QString m_serviceName;
    std::mutex m_mutex;
};
