#pragma once

#include <QString>

#include <optional>
#include <vector>

// One row of the event editor: an event name, with a time (seconds on the project video) for a timed event.
struct EditEvent {
    QString name;
    std::optional<double> time;

    bool operator==(const EditEvent&) const = default;
};

using EditEventList = std::vector<EditEvent>;
