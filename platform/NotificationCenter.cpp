/*
 * Passes named notifications to registered observers. post() collects the matching ones under the
 * mutex and calls them after releasing it, in the order they were added. The shared pointers keep
 * an observer alive if it is removed meanwhile, and its `removed` flag, read just before the call,
 * is what holds the call back.
 */
#include "platform/NotificationCenter.h"

#include "platform/Dispatch.h"

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

ObserverToken NotificationCenter::addObserver(const QString& name, const void* object, Delivery delivery, Handler handler)
{
    std::lock_guard lock(m_mutex);
    auto observer = std::make_shared<Observer>();
    // Numbering starts at 1, because a token with id 0 counts as empty.
    observer->id = m_nextId++;
    observer->name = name;
    observer->object = object;
    observer->delivery = delivery;
    observer->handler = std::move(handler);
    m_observers.push_back(observer);
    return ObserverToken{observer->id};
}

void NotificationCenter::removeObserver(ObserverToken token)
{
    std::lock_guard lock(m_mutex);
    auto found = std::find_if(m_observers.begin(), m_observers.end(),
                              [&](const auto& observer) { return observer->id == token.id; });
    // An empty token or one already removed ends here without effect.
    if (found == m_observers.end())
        return;
    (*found)->removed = true;
    m_observers.erase(found);
}

void NotificationCenter::post(const Notification& notification)
{
    // Call outside the lock on a snapshot, so handlers may add and remove observers.
    std::vector<std::shared_ptr<Observer>> matching;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& observer : m_observers) {
            if (!observer->name.isEmpty() && observer->name != notification.name)
                continue;
            if (observer->object && observer->object != notification.object)
                continue;
            matching.push_back(observer);
        }
    }
    for (const auto& observer : matching) {
        // Posted from the main thread, a MainThread observer is called at once, before post()
        // returns.
        if (observer->delivery == Delivery::MainThread && !isMainThread()) {
            // The notification is captured by copy, as the poster's own may be gone when this
            // runs. `removed` is read then, not now, so a removal in between still counts.
            runOnMain([observer, notification] {
                if (!observer->removed)
                    observer->handler(notification);
            });
        } else if (!observer->removed) {
            observer->handler(notification);
        }
    }
}
