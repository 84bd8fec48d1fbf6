#pragma once

#include <QString>

#include <optional>

// What every kind of event answers, whatever it belongs to (timeline, playlist, multi-project highlights).
class EventProtocol {
public:
    virtual ~EventProtocol() = default;

    virtual QString eventName() const = 0;
    // The moment of a timed event; nothing for an untimed one.
    virtual std::optional<double> eventTime() const = 0;
    bool isTimed() const { return eventTime().has_value(); }
    // Exact, case-sensitive.
    virtual bool hasName(const QString& name) const { return eventName() == name; }
};
