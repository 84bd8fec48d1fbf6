#pragma once

#include <memory>

class Angles;
class QObject;
class RemoteDispatch;
class TimelinePane;
class VideoPane;

// What the main video's transport needs of the project whose window it drives: the project implements it.
// Main thread.
class MainVideoHost {
public:
    virtual ~MainVideoHost();

    // Its lifetime is the host's.
    virtual QObject* hostObject() = 0;

    // The window's panes; null while absent.
    virtual VideoPane* videoPane() const = 0;
    virtual TimelinePane* timelinePane() const = 0;
    // The project's angles; null before it has any.
    virtual std::shared_ptr<Angles> mainVideoAngles() const = 0;
    // Stores the angle layout in use and saves (at the end of a recording).
    virtual void storeCurrentAngleLayout() = 0;
    virtual void refreshTimeline(bool redraw) = 0;
    // In capture mode the play head follows the recording, not the user.
    virtual bool captureMode() const = 0;
    // The latest end of any highlight of the timeline; 0 without highlights.
    virtual double latestHighlightEnd() const = 0;
    // A recording round of the project's cameras starts or stops (nothing happens outside capture).
    virtual void startRecordingRound() = 0;
    virtual void stopRecordingRound() = 0;
    // Where play and record changes go to the companion apps; always present.
    virtual const std::shared_ptr<RemoteDispatch>& remoteDispatch() const = 0;
};
