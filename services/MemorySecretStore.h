#pragma once

#include "services/SecretStore.h"

#include <QHash>

#include <mutex>

// Secrets held for the life of the process only.
class MemorySecretStore final : public SecretStore {
public:
    std::optional<QString> readSecret(const QString& key) override;
    bool writeSecret(const QString& key, const QString& secret) override;
    bool removeSecret(const QString& key) override;

private:
    std::mutex m_mutex;
    QHash<QString, QString> m_secrets;
};
