/*
 * Holds one process-wide store, created on first request. One mutex guards creation and
 * replacement, but it is released on return, so a reference from shared() lasts only until the
 * next setShared.
 */
#include "services/SecretStore.h"

#include "services/KeychainSecretStore.h"
#include "services/MemorySecretStore.h"

#include <QDBusConnection>

#include <mutex>

namespace {

std::mutex& storeMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<SecretStore>& sharedStore()
{
    static std::unique_ptr<SecretStore> store;
    return store;
}

} // namespace

SecretStore& SecretStore::shared()
{
    std::lock_guard lock(storeMutex());
    auto& store = sharedStore();
    if (!store) {
        if (QDBusConnection::sessionBus().isConnected())
            store = std::make_unique<KeychainSecretStore>(QStringLiteral("Quorlane"));
        else
            store = std::make_unique<MemorySecretStore>();
    }
    return *store;
}

void SecretStore::setShared(std::unique_ptr<SecretStore> store)
{
    std::lock_guard lock(storeMutex());
    // Setting null makes the next shared() choose a backend again.
    sharedStore() = std::move(store);
}
