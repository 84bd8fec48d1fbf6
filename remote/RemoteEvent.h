#pragma once

#include <QString>

#include <optional>

// An event of a highlight exchanged on the remote link; no time for an untimed event.
struct RemoteEvent {
    QString name;
    std::optional<double> time;
};
