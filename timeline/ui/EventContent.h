#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <variant>

class Event;
class GlobalMarker;
class Highlight;
class Row;
class Timeline;

// What a hit entry stands for. The stored value of each kind is its position.
enum class EventContentType : int {
    globalMarker = 0,
    row = 1,
    highlight = 2,
    highlightEventRow = 3,
    highlightDrag = 4,
    event = 5,
    eventRow = 6,
    eventRowOpen = 7,
    eventViewRow = 8,
    timedRow = 9,
    timedEvent = 10,
    timedEventRow = 11,
    timedEventRowOpen = 12,
};

// The drawn element of a hit entry. Entries own what they point at, so an entry whose highlight was removed
// since it was drawn still refers to a live object until its area is redrawn.
struct EventContent {
    using Object = std::variant<std::monostate, std::shared_ptr<GlobalMarker>, std::shared_ptr<Row>,
        std::shared_ptr<Highlight>, std::shared_ptr<Event>, std::shared_ptr<Timeline>, QString>;

    EventContentType type = EventContentType::row;
    Object object;
    std::optional<QString> event;
    std::optional<QString> extra;
    std::optional<bool> extraBool;

    EventContent() = default;
    EventContent(EventContentType type, Object object)
        : type(type)
        , object(std::move(object))
    {
    }

    // The object when it has that type; nothing otherwise.
    template <typename T> std::shared_ptr<T> objectAs() const
    {
        if (const auto* held = std::get_if<std::shared_ptr<T>>(&object))
            return *held;
        return nullptr;
    }
    std::optional<QString> text() const
    {
        if (const auto* held = std::get_if<QString>(&object))
            return *held;
        return std::nullopt;
    }
};
