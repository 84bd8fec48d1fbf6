#pragma once

#include <QObject>
#include <QPointer>

// A weak reference to the host interface of a model (the project behind a timeline or a scheme): null once
// the host's object, `Host::hostObject()`, is gone.
template <typename Host> class WeakHost {
public:
    WeakHost() = default;
    WeakHost(Host* host)
        : m_host(host)
        , m_object(host ? host->hostObject() : nullptr)
    {
    }

    Host* get() const { return m_object ? m_host : nullptr; }
    Host* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    Host* m_host = nullptr;
    QPointer<QObject> m_object;
};
