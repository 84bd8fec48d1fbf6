#pragma once

#include <QString>

#include <memory>
#include <optional>

// Where credentials live instead of the plain settings file. The shared store is the desktop's Secret Service;
// without a session bus (headless runs, CI) it is an in-memory store that forgets everything at exit.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The secret stored under key, or none when there is none or the store cannot be read.
    virtual std::optional<QString> readSecret(const QString& key) = 0;
    // False when the secret could not be stored; the previous one may then still be in place.
    virtual bool writeSecret(const QString& key, const QString& secret) = 0;
    // True when no secret is stored under key afterwards.
    virtual bool removeSecret(const QString& key) = 0;

    static SecretStore& shared();
    // Replaces the shared store (start-up chooses another backend, tests start from an empty one).
    static void setShared(std::unique_ptr<SecretStore> store);
};
