#pragma once

#include <QString>

#include <memory>

class Timeline;

// A named moment of the whole timeline (kick-off, half time). The timeline's list owns its markers; creating one
// does not add it there.
class GlobalMarker : public std::enable_shared_from_this<GlobalMarker> {
public:
    GlobalMarker(QString name, double time, std::weak_ptr<Timeline> timeline);

    bool isVisible = true;
    QString name;
    // Seconds from the start of the project video.
    double time = 0;
    bool selected = false;
    std::weak_ptr<Timeline> timeline;

    // Undoable ("Move global marker"): adds delta to the time, unclamped. Without timeline or document the time
    // still moves and nothing is recorded. Neither marks the timeline changed nor refreshes: callers do.
    void move(double delta);
};
