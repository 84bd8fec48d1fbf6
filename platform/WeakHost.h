#pragma once

#include <QObject>
#include <QPointer>

// A weak reference to the host interface of a model (the project behind a timeline or a scheme): null once
// the host's object, `Host::hostObject()`, is gone, and already while it is being destroyed (its dynamic
// type is then no longer the host's), so a model freed by the host's own destruction never calls into it.
template <typename Host> class WeakHost {
public:
    WeakHost() = default;
    WeakHost(Host* host)
        : m_object(host ? host->hostObject() : nullptr)
    {
    }

    Host* get() const { return dynamic_cast<Host*>(m_object.data()); }
    Host* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    QPointer<QObject> m_object;
};
