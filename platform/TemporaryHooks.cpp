/*
 * Keeps a single process-wide hook behind a mutex.
 */
#include "platform/TemporaryHooks.h"

#include <mutex>
#include <utility>

namespace {

std::mutex hookLock;
std::function<void(TemporaryHooks::Point, const QString&)> installedHook;

} // namespace

void TemporaryHooks::setForTesting(std::function<void(Point, const QString&)> hook)
{
    std::lock_guard guard(hookLock);
    installedHook = std::move(hook);
}

bool TemporaryHooks::isSet()
{
    std::lock_guard guard(hookLock);
    return bool(installedHook);
}

void TemporaryHooks::reach(Point point, const QString& temporaryPath)
{
    std::function<void(Point, const QString&)> hook;
    {
        // Only the copy is made under the lock: the hook runs after it is released, so it may call
        // setForTesting or isSet itself without deadlocking.
        std::lock_guard guard(hookLock);
        hook = installedHook;
    }
    if (hook)
        hook(point, temporaryPath);
}
