#pragma once

#include <optional>
#include <vector>

// What the transport state of a project window (MainVideo) asks of the window's timeline pane. The pane
// registers itself with its document while it exists.
class TimelinePane {
public:
    virtual ~TimelinePane() = default;

    // Moves the play head of the timeline view and its header.
    virtual void setCurrentVideoTime(double seconds) = 0;
    virtual void showPlayButtonPlaying() = 0;
    virtual void showPlayButtonPaused() = 0;
    virtual void showRecordButtonRecording() = 0;
    virtual void showRecordButtonIdle() = 0;
    // The time line's length in seconds (the view's and the header's) and the video's length (the header's);
    // then the pane marks itself for a redraw and schedules one.
    virtual void setTimelineExtent(double timelineTime, double maxVideoTime) = 0;
    // The header's lag of each camera's written file behind the capture, one entry per camera (nothing while
    // unknown); then the header redraws.
    virtual void setUnloadedTime(std::vector<std::optional<double>> lags) = 0;
    // Scrolls the rows so that the play head is in view.
    virtual void scrollToCurrentTime() = 0;
};
