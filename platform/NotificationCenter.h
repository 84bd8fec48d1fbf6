#pragma once

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A named notification: `object` is the sender's identity (used for filtering, never
// dereferenced by the centre), `userInfo` carries the details.
struct Notification {
    QString name;
    const void* object = nullptr;
    QVariantMap userInfo;
};

struct ObserverToken {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// Process-wide broadcast of named notifications between subsystems.
// Observers are called on the posting thread or queued to the main thread, as they ask.
// An observer may remove itself, or others, while it is being called; once removed on
// the main thread it is not called again.
class NotificationCenter {
public:
    enum class Delivery { PostingThread, MainThread };
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // An empty `name` observes every name; a null `object` every sender.
    ObserverToken addObserver(const QString& name, const void* object, Delivery delivery, Handler handler);
    ObserverToken addObserver(const QString& name, const void* object, Handler handler)
    {
        return addObserver(name, object, Delivery::MainThread, std::move(handler));
    }
    void removeObserver(ObserverToken token);

    void post(const Notification& notification);
    void post(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {})
    {
        post(Notification{name, object, userInfo});
    }

private:
    struct Observer {
        std::uint64_t id;
        QString name;
        const void* object;
        Delivery delivery;
        Handler handler;
        std::atomic<bool> removed = false;
    };

    std::mutex m_mutex;
    std::vector<std::shared_ptr<Observer>> m_observers;
    std::uint64_t m_nextId = 1;
};
