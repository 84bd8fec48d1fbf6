#pragma once

#include "timeline/TimelineHost.h"

#include <QObject>
#include <QPointer>

// A weak reference to a timeline's host: null once the host's object is gone.
class TimelineHostRef {
public:
    TimelineHostRef() = default;
    TimelineHostRef(TimelineHost* host)
        : m_host(host)
        , m_object(host ? host->hostObject() : nullptr)
    {
    }

    TimelineHost* get() const { return m_object ? m_host : nullptr; }
    TimelineHost* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    TimelineHost* m_host = nullptr;
    QPointer<QObject> m_object;
};
