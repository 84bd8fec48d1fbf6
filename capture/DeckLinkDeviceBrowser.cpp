/*
 * Makes DeckLink browsers through a replaceable factory guarded by a mutex, and tests whether the
 * API library loads.
 */
#include "capture/DeckLinkDeviceBrowser.h"

#include <dlfcn.h>

#include <mutex>

namespace {

std::mutex& deckLinkFactoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

DeckLinkDeviceBrowser::Factory& deckLinkFactory()
{
    static DeckLinkDeviceBrowser::Factory factory;
    return factory;
}

} // namespace

bool DeckLinkDeviceBrowser::isAPIInstalled()
{
    // Tested once per process, at the first call; a library installed later is noticed after a
    // restart.
    static const bool installed = [] {
        void* library = dlopen("libDeckLinkAPI.so", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        dlclose(library);
        return true;
    }();
    return installed;
}

std::shared_ptr<DeckLinkDeviceBrowser> DeckLinkDeviceBrowser::make()
{
    Factory factory;
    {
        // Copied under the lock but called outside it, so a factory that calls `setFactory` itself
        // does not deadlock.
        std::lock_guard lock(deckLinkFactoryMutex());
        factory = deckLinkFactory();
    }
    if (factory)
        return factory();
    // The wrapper over the API's interfaces is not built yet: an installed API gives no browser either.
    return nullptr;
}

void DeckLinkDeviceBrowser::setFactory(Factory factory)
{
    std::lock_guard lock(deckLinkFactoryMutex());
    deckLinkFactory() = std::move(factory);
}
