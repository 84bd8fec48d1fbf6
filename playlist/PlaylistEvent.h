#pragma once

#include "timeline/EventProtocol.h"

#include <QString>

#include <memory>
#include <optional>

class PlaylistHighlight;

// An event of a playlist item: a name and, for a timed event, seconds on the video time line. The item's list owns
// its events; `highlight` points back weakly.
class PlaylistEvent : public EventProtocol {
public:
    PlaylistEvent(QString name, std::optional<double> time, std::weak_ptr<PlaylistHighlight> highlight)
        : name(std::move(name))
        , time(time)
        , highlight(std::move(highlight))
    {
    }

    QString eventName() const override { return name; }
    std::optional<double> eventTime() const override { return time; }

    QString name;
    std::optional<double> time;
    std::weak_ptr<PlaylistHighlight> highlight;
};
